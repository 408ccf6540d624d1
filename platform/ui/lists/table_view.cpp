/*
 * Shows sections of rows inside a scroll view, asking a data source for counts, titles and cells,
 * and asking a delegate for heights, header views and touch responses. Setters and data changes
 * set needsReload_, and the next layout or read runs reloadNow, which rebuilds the per-section
 * geometry (heights, rowTops) and then lays out what is in view. layoutVisibleContent keeps cells
 * only for rows in view (visible_), plus cells made ahead in the scroll direction (prepared_), and
 * returns every other cell to per-identifier reuse pools. Batched insert, delete and reload calls
 * map old index paths to new ones so that cells and the selection follow their rows. Touches drive
 * highlight and selection, and a left swipe opens a delete button. laying_ keeps layout from
 * re-entering itself through data source callbacks.
 */
#include "platform/ui/lists/table_view.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "platform/foundation/weak_bind.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/gestures/touch_dispatcher.h"

namespace ui {

namespace {

// Default heights: a plain section gets a header or footer only when it has a title, while a
// grouped section always gets the gap and adds kGroupedTitleRoom when titled, e.g. 18 + 20 = 38
// for a titled grouped header.
constexpr double kPlainHeaderHeight = 22;
constexpr double kGroupedGap = 18;
constexpr double kGroupedTitleRoom = 20;
constexpr double kUpdateDuration = 0.3;

// Keeps a height only if it is finite and not negative, so NaN, infinity and -5 all become the
// fallback while 0 is kept, e.g. sane(-5, 44) is 44.
double sane(double v, double fallback) { return std::isfinite(v) && v >= 0 ? v : fallback; }

// Every failed batch update reports under this one domain and code; only the message tells the
// failures apart.
fnd::Error tableUpdateError(std::string message) { return fnd::Error{"ui.table", 1, std::move(message)}; }

}  // namespace

// --- Default section header and footer ---------------------------------------------------------

TableViewHeaderFooterView::TableViewHeaderFooterView(TableViewStyle style, std::string title, bool header)
    : style_(style), header_(header), label_(std::make_shared<Label>()) {
  label_->setText(std::move(title));
  // Plain headers get a filled background and a bold label; grouped ones set no background and use
  // a smaller, lighter label.
  if (style == TableViewStyle::Plain) {
    setBackgroundColor(gfx::Color::rgb(247, 247, 247));
    label_->setFont(gfx::Font::boldSystemFont(14));
    label_->setTextColor(gfx::Color::rgb(51, 51, 51));
  } else {
    label_->setFont(gfx::Font::systemFont(13));
    label_->setTextColor(gfx::Color::rgb(109, 109, 114));
  }
  addSubview(label_);
}

// The label is inset 15 on each side. Plain style centers it vertically, rounded. Grouped headers
// sit 7 above the bottom edge and grouped footers 7 below the top edge, so titles hug the rows.
// E.g. height 38 and label 16: plain y = 11, grouped header y = 15, grouped footer y = 7.
void TableViewHeaderFooterView::layoutSubviews() {
  const gfx::Rect b = bounds();
  const double h = label_->sizeThatFits({b.width() - 30, 0}).height;
  double y = std::round((b.height() - h) / 2);
  if (style_ == TableViewStyle::Grouped) y = header_ ? b.height() - 7 - h : 7;
  label_->setFrame({15, y, std::max(0.0, b.width() - 30), h});
}

// --- Swipe gate: the swipe begins only over a row that offers an edit ---------------------------

class TableView::SwipeGate : public GestureRecognizerDelegate {
 public:
  explicit SwipeGate(TableView& table) : table_(table) {}
  // The swipe may start only where canSwipeAt accepts the touch point, measured in the table's
  // coordinates.
  bool shouldBegin(GestureRecognizer& r) override { return table_.canSwipeAt(r.locationInView(&table_)); }

 private:
  TableView& table_;  // owns this object
};

// --- Set-up ------------------------------------------------------------------------------------

TableView::TableView(const gfx::Rect& frame, TableViewStyle style)
    : ScrollView(frame),
      style_(style),
      sectionHeaderHeight_(style == TableViewStyle::Plain ? kPlainHeaderHeight : kGroupedGap),
      sectionFooterHeight_(style == TableViewStyle::Plain ? kPlainHeaderHeight : kGroupedGap) {
  setBackgroundColor(style == TableViewStyle::Plain ? gfx::Color::whiteColor() : kGroupedBackgroundColor);
  setAlwaysBounceVertical(true);
  setShowsHorizontalScrollIndicator(false);
  // The gate is kept in a member so the table holds it for as long as the recognizer is configured
  // with it.
  swipeGate_ = std::make_shared<SwipeGate>(*this);
  // The recognizer is created here but only attached in attachTableGestures, once the table moves
  // into a superview or window.
  swipe_ = std::make_shared<SwipeGestureRecognizer>(
      [this](GestureRecognizer& r) { handleSwipe(static_cast<SwipeGestureRecognizer&>(r)); });
  swipe_->setDirection(SwipeDirection::Left);
  swipe_->setDelegate(swipeGate_);
}

TableView::~TableView() = default;

// Both move hooks attach the swipe; whichever runs first adds it.
void TableView::didMoveToSuperview() {
  ScrollView::didMoveToSuperview();
  attachTableGestures();
}

void TableView::didMoveToWindow() {
  ScrollView::didMoveToWindow();
  attachTableGestures();
}

void TableView::attachTableGestures() {
  // The view() check keeps the recognizer from being added twice when both hooks fire.
  if (!swipe_->view()) addGestureRecognizer(swipe_);
}

// Held weakly, so the table never owns its data source. The reload is only flagged and runs at the
// next layout or read.
void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
  dataSource_ = std::move(dataSource);
  needsReload_ = true;
  setNeedsLayout();
}

// The same object also becomes the scroll view's delegate. Locking first means an already-expired
// delegate leaves the scroll view with an empty one.
void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate) {
  tableDelegate_ = delegate;
  ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
  needsReload_ = true;
  setNeedsLayout();
}

// --- Cells and reuse ---------------------------------------------------------------------------

void TableView::registerCellFactory(const std::string& identifier, CellFactory factory) {
  // Passing an empty factory removes the registration for that identifier.
  if (factory) factories_[identifier] = std::move(factory);
  else factories_.erase(identifier);
}

// A pooled cell comes first, the last one enqueued, and only pooled cells get prepareForReuse.
// Without a pool entry the registered factory makes a new cell, and with neither the result is
// nullptr.
std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
  auto pool = reusePool_.find(identifier);
  if (pool != reusePool_.end() && !pool->second.empty()) {
    auto cell = std::move(pool->second.back());
    pool->second.pop_back();
    cell->prepareForReuse();
    return cell;
  }
  auto factory = factories_.find(identifier);
  if (factory == factories_.end()) return nullptr;
  return factory->second(identifier);
}

// Also places the cell at the row's rect when the row exists. An unknown row gives an empty rect
// and leaves the frame as it is. Called during layout, the ensureLoaded inside
// rectForRowAtIndexPath does nothing because laying_ is set.
std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier,
                                                                            const IndexPath& indexPath) {
  auto cell = dequeueReusableCellWithIdentifier(identifier);
  if (cell) {
    const gfx::Rect r = rectForRowAtIndexPath(indexPath);
    if (!r.isEmpty()) cell->setFrame(r);
  }
  return cell;
}

// Press and swipe state tied to this cell is cleared first, so a reused cell carries no stale
// highlight or open delete button. Alpha is reset because fading cells reach 0. Cells with an
// empty identifier are not pooled and go once their last owner drops them.
void TableView::enqueue(const std::shared_ptr<TableViewCell>& cell) {
  if (!cell) return;
  if (pressed_.lock() == cell) unhighlightPressed();
  if (swiped_.lock() == cell) endSwipe(false);
  cell->removeFromSuperview();
  cell->setIndexPath(std::nullopt);
  cell->setAlpha(1);
  if (!cell->reuseIdentifier().empty()) reusePool_[cell->reuseIdentifier()].push_back(cell);
}

// The data source's cell wins; a missing data source or a null answer both fall back to the blank
// cell below.
std::shared_ptr<TableViewCell> TableView::makeCell(const IndexPath& path) {
  std::shared_ptr<TableViewCell> cell;
  if (auto ds = dataSource()) cell = ds->cellForRowAtIndexPath(*this, path);
  // A data source without a cell for the row still gets a row, empty.
  if (!cell) cell = std::make_shared<TableViewCell>();
  return cell;
}

// Precondition: path.section must exist in sections_, because it is indexed without a check. Plain
// style draws only a bottom line. Grouped style also draws a top line on row 0 and a full-width
// bottom line on the last row.
void TableView::configureCell(TableViewCell& cell, const IndexPath& path) {
  cell.setIndexPath(path);
  cell.setDefaultSeparatorInset(separatorInset_);
  TableViewCell::SeparatorLook look;
  look.color = separatorColor_;
  look.bottom = separatorStyle_ != TableViewSeparatorStyle::None;
  if (style_ == TableViewStyle::Grouped && look.bottom) {
    const int rows = int(sections_[size_t(path.section)].heights.size());
    look.top = path.row == 0;
    look.bottomFullWidth = path.row == rows - 1;
  }
  cell.setSeparatorLook(look);
}

// --- Geometry ----------------------------------------------------------------------------------

void TableView::setRowHeight(double height) {
  // An invalid height falls back to kDefaultRowHeight. Each geometry setter forces a full reload.
  rowHeight_ = sane(height, kDefaultRowHeight);
  needsReload_ = true;
  setNeedsLayout();
}

void TableView::setEstimatedRowHeight(double height) {
  // Invalid input becomes 0, and askEstimate ignores a table-wide estimate of 0, so this turns
  // estimates off.
  estimatedRowHeight_ = sane(height, 0);
  needsReload_ = true;
  setNeedsLayout();
}

void TableView::setSectionHeaderHeight(double height) {
  // Unlike the row height, an invalid section height keeps the previous value.
  sectionHeaderHeight_ = sane(height, sectionHeaderHeight_);
  needsReload_ = true;
  setNeedsLayout();
}

void TableView::setSectionFooterHeight(double height) {
  sectionFooterHeight_ = sane(height, sectionFooterHeight_);
  needsReload_ = true;
  setNeedsLayout();
}

// Without a pending reload the change applies at once. contentTop reads the new header's own frame
// height, so every section shifts by it, and the header's width is forced to the table's.
void TableView::setTableHeaderView(ViewPtr view) {
  if (view == tableHeaderView_) return;
  if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
  tableHeaderView_ = std::move(view);
  if (tableHeaderView_) addSubview(tableHeaderView_);
  if (!needsReload_) {
    placeSections();
    layoutTableHeaderAndFooter();
    layoutVisibleContent();
  }
}

// Redraw is needed because drawRect draws filler separators only when there is no footer. Visible
// rows are not re-laid out, since a footer below the sections moves none of them.
void TableView::setTableFooterView(ViewPtr view) {
  if (view == tableFooterView_) return;
  if (tableFooterView_) tableFooterView_->removeFromSuperview();
  tableFooterView_ = std::move(view);
  if (tableFooterView_) addSubview(tableFooterView_);
  setNeedsDisplay();
  if (!needsReload_) {
    placeSections();
    layoutTableHeaderAndFooter();
  }
}

// Inserted at index 0 so it stays behind cells, which are placed above it. layoutSubviews and
// contentOffsetDidChange reset its frame to the bounds, so it stays fixed while content scrolls.
void TableView::setBackgroundView(ViewPtr view) {
  if (view == backgroundView_) return;
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(view);
  if (backgroundView_) {
    insertSubview(backgroundView_, 0);
    backgroundView_->setFrame(bounds());
  }
}

// The separator setters restyle the visible cells directly, without a reload; prepared cells are
// restyled the next time prepareAhead runs.
void TableView::setSeparatorStyle(TableViewSeparatorStyle style) {
  separatorStyle_ = style;
  setNeedsDisplay();
  for (auto& [path, cell] : visible_) configureCell(*cell, path);
}

void TableView::setSeparatorColor(gfx::Color color) {
  separatorColor_ = color;
  setNeedsDisplay();
  for (auto& [path, cell] : visible_) configureCell(*cell, path);
}

void TableView::setSeparatorInset(const gfx::EdgeInsets& insets) {
  separatorInset_ = insets;
  setNeedsDisplay();
  for (auto& [path, cell] : visible_) configureCell(*cell, path);
}

// Sections start below the table header, whose height comes from its own frame.
double TableView::contentTop() const { return tableHeaderView_ ? tableHeaderView_->frame().height() : 0; }

// Where the table footer goes and where plain filler separators start; with no sections that is
// just below the header.
double TableView::sectionsBottom() const { return sections_.empty() ? contentTop() : sections_.back().bottom(); }

bool TableView::rowExists(const IndexPath& p) const {
  return sectionExists(p.section) && p.row >= 0 && p.row < int(sections_[size_t(p.section)].heights.size());
}

// Delegate answer first, else rowHeight_; an invalid answer such as NaN or -1 also becomes
// rowHeight_.
double TableView::askRowHeight(const IndexPath& path) {
  std::optional<double> h;
  if (auto d = tableDelegate()) h = d->heightForRowAtIndexPath(*this, path);
  return sane(h.value_or(rowHeight_), rowHeight_);
}

// Delegate estimate first, then estimatedRowHeight_ if it is above 0. An invalid value counts as
// none, which makes rebuildSections measure that row at once. A delegate estimate of 0 is
// accepted.
std::optional<double> TableView::askEstimate(const IndexPath& path) {
  std::optional<double> e;
  if (auto d = tableDelegate()) e = d->estimatedHeightForRowAtIndexPath(*this, path);
  if (!e && estimatedRowHeight_ > 0) e = estimatedRowHeight_;
  if (e && !(std::isfinite(*e) && *e >= 0)) e.reset();
  return e;
}

// Negative section and row counts are clamped to 0. A row with an estimate stores it with measured
// = 0 and is asked for its real height only when it comes into view (measureVisibleRows). A row
// without one is asked here.
void TableView::rebuildSections() {
  auto ds = dataSource();
  auto dl = tableDelegate();
  const int count = ds ? std::max(0, ds->numberOfSectionsInTableView(*this)) : 0;
  sections_.assign(size_t(count), Section{});
  for (int s = 0; s < count; ++s) {
    Section& sec = sections_[size_t(s)];
    const int rows = std::max(0, ds->numberOfRowsInSection(*this, s));
    sec.headerTitle = ds->titleForHeaderInSection(*this, s);
    sec.footerTitle = ds->titleForFooterInSection(*this, s);
    // E.g. a grouped section with a header title and base 18 gets 38, and an untitled one gets 18;
    // a plain untitled section gets 0.
    auto defaultHeight = [&](const std::optional<std::string>& title, double base) {
      if (style_ == TableViewStyle::Plain) return title ? base : 0.0;
      return base + (title ? kGroupedTitleRoom : 0.0);
    };
    std::optional<double> header = dl ? dl->heightForHeaderInSection(*this, s) : std::nullopt;
    std::optional<double> footer = dl ? dl->heightForFooterInSection(*this, s) : std::nullopt;
    // A delegate height overrides the default; an invalid one becomes 0, which hides that header
    // or footer.
    sec.headerHeight = sane(header.value_or(defaultHeight(sec.headerTitle, sectionHeaderHeight_)), 0);
    sec.footerHeight = sane(footer.value_or(defaultHeight(sec.footerTitle, sectionFooterHeight_)), 0);
    sec.heights.resize(size_t(rows));
    sec.measured.resize(size_t(rows));
    for (int r = 0; r < rows; ++r) {
      const IndexPath path{s, r};
      if (auto estimate = askEstimate(path)) {
        sec.heights[size_t(r)] = *estimate;
        sec.measured[size_t(r)] = 0;
      } else {
        sec.heights[size_t(r)] = askRowHeight(path);
        sec.measured[size_t(r)] = 1;
      }
    }
  }
  placeSections();
}

// Stacks sections from contentTop down. E.g. contentTop 0, header 22, rows {44, 60}: rowsTop 22,
// rowTops {22, 66}, rowsBottom 126. The content width follows the bounds, and the table footer's
// height is added below the last section.
void TableView::placeSections() {
  setNeedsDisplay();  // the empty rows' separators start below the sections
  double y = contentTop();
  for (Section& sec : sections_) {
    sec.top = y;
    sec.rowsTop = y + sec.headerHeight;
    sec.rowTops.resize(sec.heights.size());
    double r = sec.rowsTop;
    for (size_t i = 0; i < sec.heights.size(); ++i) {
      sec.rowTops[i] = r;
      r += sec.heights[i];
    }
    sec.rowsBottom = r;
    y = sec.bottom();
  }
  const double footer = tableFooterView_ ? tableFooterView_->frame().height() : 0;
  setContentSize({bounds().width(), y + footer});
}

// Returns the half-open range [first, last) of rows meeting the area. The binary search relies on
// rowTops rising, which holds because every stored height is non-negative. E.g. rowTops {22, 66},
// heights {44, 60}, area 50..100: first 0, last 2. A row that only touches the area's top is left
// out.
std::pair<int, int> TableView::visibleRowRange(const Section& sec, const gfx::Rect& area) const {
  const int n = int(sec.heights.size());
  // The first row whose bottom is below the area's top, then every row starting above its end.
  int lo = 0, hi = n;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (sec.rowTops[size_t(mid)] + sec.heights[size_t(mid)] > area.minY()) hi = mid;
    else lo = mid + 1;
  }
  int last = lo;
  while (last < n && sec.rowTops[size_t(last)] < area.maxY()) ++last;
  return {lo, last};
}

void TableView::measureVisibleRows() {
  // Row by row from the first in view, each measured row moving the next ones, until the view
  // is full: rows that a measured row pushes out of view are not asked.
  const gfx::Rect area = bounds();
  for (size_t s = 0; s < sections_.size(); ++s) {
    Section& sec = sections_[s];
    // Sections wholly above the view are skipped. The loop stops at the first section starting
    // below it, since later ones lie further down.
    if (sec.rowsBottom <= area.minY()) continue;
    if (sec.top >= area.maxY()) break;
    const int n = int(sec.heights.size());
    const int first = visibleRowRange(sec, area).first;
    double y = first < n ? sec.rowTops[size_t(first)] : sec.rowsBottom;
    bool changed = false;
    for (int r = first; r < n && y < area.maxY(); ++r) {
      if (!sec.measured[size_t(r)]) {
        sec.heights[size_t(r)] = askRowHeight({int(s), r});
        sec.measured[size_t(r)] = 1;
        changed = true;
      }
      y += sec.heights[size_t(r)];
    }
    // Real heights replace estimates, so every later row and section moves. Re-placing here lets
    // the next sections in this loop see their new tops, while the area stays fixed.
    if (changed) placeSections();
  }
}

// --- Layout ------------------------------------------------------------------------------------

void TableView::ensureLoaded() {
  // Readers call this so they see current data before any layout. It is skipped during layout so a
  // reload never runs inside the data source's own callbacks.
  if (needsReload_ && !laying_) reloadNow();
}

// A pending reload returns early because reloadNow does its own header, footer and cell layout. A
// width change only re-places sections so that the content width follows the bounds.
void TableView::layoutSubviews() {
  ScrollView::layoutSubviews();
  if (backgroundView_) backgroundView_->setFrame(bounds());
  if (needsReload_) {
    reloadNow();
    return;
  }
  if (contentSize().width != bounds().width()) placeSections();
  layoutTableHeaderAndFooter();
  layoutVisibleContent();
}

// A drag closes an open delete button with animation. Cells follow every offset change unless a
// reload is pending or layout is already running.
void TableView::contentOffsetDidChange(gfx::Point) {
  if (backgroundView_) backgroundView_->setFrame(bounds());
  if (isDragging() && !swiped_.expired()) endSwipe(true);
  if (!needsReload_ && !laying_) layoutVisibleContent();
}

void TableView::layoutTableHeaderAndFooter() {
  const double w = bounds().width();
  if (tableHeaderView_) tableHeaderView_->setFrame({0, 0, w, tableHeaderView_->frame().height()});
  if (tableFooterView_) tableFooterView_->setFrame({0, sectionsBottom(), w, tableFooterView_->frame().height()});
}

// The guard makes nested calls from data source or delegate callbacks return at once. Done clears
// laying_ on every exit path, including exceptions. Rows already shown keep their cell; rows newly
// in view are collected in fresh and filled after the leftovers are enqueued.
void TableView::layoutVisibleContent(bool animated) {
  if (laying_) return;
  laying_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{laying_};
  auto keep = weak_from_this().lock();  // the data source may let the table go

  measureVisibleRows();
  const gfx::Rect area = bounds();
  std::map<IndexPath, std::shared_ptr<TableViewCell>> next;
  std::vector<std::pair<std::shared_ptr<TableViewCell>, IndexPath>> fresh;
  for (size_t s = 0; s < sections_.size(); ++s) {
    const Section& sec = sections_[s];
    if (sec.rowsBottom <= area.minY() || sec.rowsTop >= area.maxY()) continue;
    auto [first, last] = visibleRowRange(sec, area);
    for (int r = first; r < last; ++r) {
      const IndexPath path{int(s), r};
      auto it = visible_.find(path);
      if (it != visible_.end()) {
        next[path] = it->second;
        visible_.erase(it);
      } else {
        fresh.push_back({nullptr, path});
      }
    }
  }
  // Cells out of view first, so the data source can have them again.
  for (auto& [path, cell] : visible_) enqueue(cell);
  visible_.clear();
  // A cell made ahead by prepareAhead is used before the data source is asked again.
  for (auto& [cell, path] : fresh) {
    if (auto ready = prepared_.find(path); ready != prepared_.end()) {
      cell = std::move(ready->second);
      prepared_.erase(ready);
    } else {
      cell = makeCell(path);
    }
    next[path] = cell;
  }
  visible_ = std::move(next);

  const double w = area.width();
  std::vector<std::pair<std::shared_ptr<TableViewCell>, gfx::Rect>> moving;
  for (auto& [path, cell] : visible_) {
    const Section& sec = sections_[size_t(path.section)];
    const gfx::Rect rect{0, sec.rowTops[size_t(path.row)], w, sec.heights[size_t(path.row)]};
    configureCell(*cell, path);
    // A cell counts as new when it is one of the objects just placed in fresh, compared by
    // pointer. Only new cells get their frame set directly, their selection state, willDisplayCell
    // and a place in the view tree.
    const bool isNew = std::any_of(fresh.begin(), fresh.end(), [&shown = cell](auto& f) { return f.first == shown; });
    if (isNew) {
      cell->setFrame(rect);
      cell->setSelected(selected_ == path, false);
      if (auto d = tableDelegate()) d->willDisplayCell(*this, *cell, path);
      if (cell->superview() != this) {
        // New cells go just above the background view, or at the back, so headers and footers stay
        // above rows.
        if (backgroundView_ && backgroundView_->superview() == this) insertSubviewAbove(cell, backgroundView_.get());
        else insertSubview(cell, 0);
      }
      // When animated, new cells fade in from 0 and kept cells slide to their new frames within
      // one animation.
      if (animated) cell->setAlpha(0);
    } else if (cell->frame() != rect) {
      if (animated) moving.push_back({cell, rect});
      else cell->setFrame(rect);
    }
  }
  if (animated) {
    View::animate(kUpdateDuration, [&] {
      for (auto& [cell, rect] : moving) cell->setFrame(rect);
      for (auto& [cell, path] : fresh) cell->setAlpha(1);
    });
  }
  placeHeadersAndFooters();
  // Animated layout drops prepared cells because row positions are changing; otherwise cells just
  // beyond the view are made ahead.
  if (animated) dropPrepared();
  else prepareAhead();
}

// Every prepared cell returns to its pool, which also clears any press or swipe tied to it.
void TableView::dropPrepared() {
  for (auto& [path, cell] : prepared_) enqueue(cell);
  prepared_.clear();
}

// The direction comes from the offset change since the last call, and exchange records the new
// offset. E.g. bounds y 300, height 600: moving down prepares 900..1200, moving up prepares
// 0..300. preparedDown_ stays empty until the first non-zero change, so nothing is prepared before
// the first scroll.
void TableView::prepareAhead() {
  const gfx::Rect area = bounds();
  const double dy = area.minY() - std::exchange(preparedFrom_, area.minY());
  if (dy != 0) preparedDown_ = dy > 0;
  // Half a screen beyond the edge the rows last came in from; none before the first scroll.
  std::vector<IndexPath> wanted;
  std::map<IndexPath, std::shared_ptr<TableViewCell>> next;
  if (preparedDown_) {
    const gfx::Rect ahead{area.minX(), *preparedDown_ ? area.maxY() : area.minY() - area.height() / 2, area.width(),
                          area.height() / 2};
    for (size_t s = 0; s < sections_.size(); ++s) {
      const Section& sec = sections_[s];
      if (sec.rowsBottom <= ahead.minY() || sec.rowsTop >= ahead.maxY()) continue;
      auto [first, last] = visibleRowRange(sec, ahead);
      for (int r = first; r < last; ++r) {
        const IndexPath path{int(s), r};
        // Rows already visible need no prepared cell; cells still ahead are carried over rather
        // than asked for again.
        if (visible_.count(path)) continue;
        if (auto it = prepared_.find(path); it != prepared_.end()) {
          next[path] = std::move(it->second);
          prepared_.erase(it);
        } else {
          wanted.push_back(path);
        }
      }
    }
  }
  // Those no longer ahead go back first, so the data source can have them again.
  dropPrepared();
  prepared_ = std::move(next);
  for (const IndexPath& path : wanted) {
    auto ds = dataSource();
    if (!ds) break;
    auto cell = ds->cellForRowAtIndexPath(*this, path);
    // A cell object already visible or already prepared is skipped, so one cell is never held for
    // two rows.
    if (!cell || std::any_of(visible_.begin(), visible_.end(), [&](const auto& e) { return e.second == cell; }) ||
        std::any_of(prepared_.begin(), prepared_.end(), [&](const auto& e) { return e.second == cell; }))
      continue;
    prepared_[path] = std::move(cell);
  }
  const double w = area.width();
  // Prepared cells get their frame, separators and layout now, but are not added as subviews here.
  for (auto& [path, cell] : prepared_) {
    const Section& sec = sections_[size_t(path.section)];
    cell->setFrame({0, sec.rowTops[size_t(path.row)], w, sec.heights[size_t(path.row)]});
    configureCell(*cell, path);
    cell->layoutIfNeeded();
  }
  if (!wanted.empty())
    drawAheadWhenIdle([weak = fnd::weakFrom(this)] {
      std::vector<std::shared_ptr<View>> cells;
      if (auto self = weak.lock())
        for (const auto& [path, cell] : self->prepared_) cells.push_back(cell);
      return cells;
    });
}

// The first pass removes views for sections that no longer exist, have zero height or are out of
// view. The second creates views for sections in view. A null entry stays in the map, so the
// delegate is not asked again while that section remains in view.
void TableView::placeHeadersAndFooters() {
  const gfx::Rect area = bounds();
  const double w = area.width();
  auto dl = tableDelegate();
  auto update = [&](std::map<int, ViewPtr>& views, bool header) {
    for (auto it = views.begin(); it != views.end();) {
      const int s = it->first;
      bool keepIt = sectionExists(s);
      if (keepIt) {
        const Section& sec = sections_[size_t(s)];
        const double h = header ? sec.headerHeight : sec.footerHeight;
        keepIt = h > 0 && sec.top < area.maxY() && sec.bottom() > area.minY();
      }
      if (!keepIt) {
        if (it->second) it->second->removeFromSuperview();
        it = views.erase(it);
      } else {
        ++it;
      }
    }
    for (size_t s = 0; s < sections_.size(); ++s) {
      const Section& sec = sections_[s];
      const double h = header ? sec.headerHeight : sec.footerHeight;
      if (h <= 0 || sec.top >= area.maxY() || sec.bottom() <= area.minY()) continue;
      gfx::Rect rect{0, header ? sec.top : sec.rowsBottom, w, h};
      // Plain tables keep the header of the section at the top in view.
      if (header && style_ == TableViewStyle::Plain) {
        const double top = area.minY() + contentInset().top;
        // Plain headers stick to the top of the view but stop at the section's bottom. E.g. top
        // 100, bottom 400, h 22, inset 0: minY 250 puts the header at y 250, and minY 390 puts it
        // at 378, pushed up by the next section.
        rect.origin.y = std::max(sec.top, std::min(top, sec.bottom() - h));
      }
      auto it = views.find(int(s));
      if (it == views.end()) {
        ViewPtr view = dl ? (header ? dl->viewForHeaderInSection(*this, int(s))
                                    : dl->viewForFooterInSection(*this, int(s)))
                          : nullptr;
        const auto& title = header ? sec.headerTitle : sec.footerTitle;
        if (!view && title) view = std::make_shared<TableViewHeaderFooterView>(style_, *title, header);
        it = views.emplace(int(s), view).first;
      }
      if (!it->second) continue;
      it->second->setFrame(rect);
      if (it->second->superview() != this) addSubview(it->second);
      // Brought to front so rows and other headers scroll beneath the sticky header.
      if (header && style_ == TableViewStyle::Plain) bringSubviewToFront(it->second.get());
    }
  };
  update(headers_, true);
  update(footers_, false);
}

// Draws filler separators below the last section, spaced by rowHeight_, but only in plain style,
// with separators on and no table footer. The rowHeight_ < 1 check keeps the loop from taking tiny
// steps.
void TableView::drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) {
  if (style_ != TableViewStyle::Plain || separatorStyle_ == TableViewSeparatorStyle::None || tableFooterView_ ||
      rowHeight_ < 1)
    return;
  const double t = 1 / Screen::main().scale();
  context.setFillColor(separatorColor_);
  // The line width runs from the left inset to the dirty rect's right edge minus the right inset,
  // never negative.
  const double left = separatorInset_.left, width = std::max(0.0, rect.maxX() - separatorInset_.right - left);
  for (double y = sectionsBottom() + rowHeight_; y - t < rect.maxY(); y += rowHeight_)
    if (y > rect.minY()) context.fillRect({left, y - t, width, t});
}

// --- Reading -----------------------------------------------------------------------------------

int TableView::numberOfSections() {
  ensureLoaded();
  return int(sections_.size());
}

int TableView::numberOfRowsInSection(int section) {
  ensureLoaded();
  return sectionExists(section) ? int(sections_[size_t(section)].heights.size()) : 0;
}

gfx::Rect TableView::rectForSection(int section) {
  ensureLoaded();
  if (!sectionExists(section)) return {};
  const Section& sec = sections_[size_t(section)];
  return {0, sec.top, bounds().width(), sec.bottom() - sec.top};
}

gfx::Rect TableView::rectForRowAtIndexPath(const IndexPath& path) {
  ensureLoaded();
  if (!rowExists(path)) return {};
  const Section& sec = sections_[size_t(path.section)];
  return {0, sec.rowTops[size_t(path.row)], bounds().width(), sec.heights[size_t(path.row)]};
}

gfx::Rect TableView::rectForHeaderInSection(int section) {
  ensureLoaded();
  if (!sectionExists(section)) return {};
  const Section& sec = sections_[size_t(section)];
  return {0, sec.top, bounds().width(), sec.headerHeight};
}

gfx::Rect TableView::rectForFooterInSection(int section) {
  ensureLoaded();
  if (!sectionExists(section)) return {};
  const Section& sec = sections_[size_t(section)];
  return {0, sec.rowsBottom, bounds().width(), sec.footerHeight};
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(gfx::Point point) {
  ensureLoaded();
  // Points outside the table's width hit no row.
  if (point.x < 0 || point.x >= bounds().width()) return std::nullopt;
  for (size_t s = 0; s < sections_.size(); ++s) {
    const Section& sec = sections_[s];
    if (point.y < sec.rowsTop || point.y >= sec.rowsBottom) continue;
    // A 1e-9-high probe finds the row containing y. A point exactly on a boundary belongs to the
    // lower row, and a zero-height row cannot be hit.
    auto [first, last] = visibleRowRange(sec, {0, point.y, 1, 1e-9});
    if (first < last) return IndexPath{int(s), first};
  }
  return std::nullopt;
}

std::vector<IndexPath> TableView::indexPathsForRowsInRect(const gfx::Rect& rect) {
  ensureLoaded();
  std::vector<IndexPath> out;
  for (size_t s = 0; s < sections_.size(); ++s) {
    const Section& sec = sections_[s];
    if (sec.rowsBottom <= rect.minY() || sec.rowsTop >= rect.maxY()) continue;
    auto [first, last] = visibleRowRange(sec, rect);
    for (int r = first; r < last; ++r) out.push_back({int(s), r});
  }
  return out;
}

// Layout runs first, so the answer matches what is on screen. Rows out of view give nullptr, even
// when a prepared cell exists for them.
std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& path) {
  ensureLoaded();
  layoutVisibleContent();
  auto it = visible_.find(path);
  return it == visible_.end() ? nullptr : it->second;
}

// Only visible cells are searched, and without ensureLoaded, so a pending reload is not applied
// first.
std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) {
  for (auto& [path, c] : visible_)
    if (c.get() == &cell) return path;
  return std::nullopt;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() {
  ensureLoaded();
  layoutVisibleContent();
  std::vector<std::shared_ptr<TableViewCell>> out;
  for (auto& [path, cell] : visible_) out.push_back(cell);
  return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
  ensureLoaded();
  layoutVisibleContent();
  std::vector<IndexPath> out;
  for (auto& [path, cell] : visible_) out.push_back(path);
  return out;
}

ViewPtr TableView::headerViewForSection(int section) {
  ensureLoaded();
  layoutVisibleContent();
  auto it = headers_.find(section);
  return it == headers_.end() ? nullptr : it->second;
}

ViewPtr TableView::footerViewForSection(int section) {
  ensureLoaded();
  layoutVisibleContent();
  auto it = footers_.find(section);
  return it == footers_.end() ? nullptr : it->second;
}

// --- Changes -----------------------------------------------------------------------------------

void TableView::reloadData() {
  // Inside layout the reload waits for the next layout pass; otherwise it runs at once.
  needsReload_ = true;
  if (laying_) setNeedsLayout();
  else reloadNow();
}

void TableView::reloadNow() {
  // Cleared first so that ensureLoaded calls made by data source callbacks during the rebuild do
  // not reload again.
  needsReload_ = false;
  auto keep = weak_from_this().lock();
  endSwipe(false);
  unhighlightPressed();
  for (auto& [path, cell] : visible_) enqueue(cell);
  visible_.clear();
  dropPrepared();
  // leaving_ is emptied before its cells are enqueued, so fade completions that run later find
  // nothing and return early.
  const auto leaving = std::move(leaving_);
  leaving_.clear();
  for (auto& cell : leaving) enqueue(cell);
  for (auto* views : {&headers_, &footers_}) {
    for (auto& [s, view] : *views)
      if (view) view->removeFromSuperview();
    views->clear();
  }
  // A reload forgets the selection, because row identities are no longer known.
  selected_.reset();
  rebuildSections();
  layoutTableHeaderAndFooter();
  layoutVisibleContent();
}

void TableView::beginUpdates() { ++updateDepth_; }

// An endUpdates without a matching begin succeeds and does nothing. Only the outermost end applies
// the batch. The batch is moved out and reset first, so changes made by callbacks during the apply
// start a new batch.
fnd::Status TableView::endUpdates() {
  if (updateDepth_ == 0) return {};
  if (--updateDepth_ > 0) return {};
  Batch batch = std::move(batch_);
  batch_ = Batch{};
  return applyBatch(std::move(batch));
}

// Outside begin/end each call applies on its own. Inside, calls accumulate, and the batch animates
// if any call asked for animation. The sets merge duplicate paths.
fnd::Status TableView::addToBatch(const std::function<void(Batch&)>& add, TableViewRowAnimation animation) {
  const bool animated = animation != TableViewRowAnimation::None;
  if (updateDepth_ > 0) {
    add(batch_);
    batch_.animated = batch_.animated || animated;
    return {};
  }
  Batch batch;
  add(batch);
  batch.animated = animated;
  return applyBatch(std::move(batch));
}

fnd::Status TableView::insertSections(const std::set<int>& sections, TableViewRowAnimation animation) {
  return addToBatch([&](Batch& b) { b.insertSections.insert(sections.begin(), sections.end()); }, animation);
}

fnd::Status TableView::deleteSections(const std::set<int>& sections, TableViewRowAnimation animation) {
  return addToBatch([&](Batch& b) { b.deleteSections.insert(sections.begin(), sections.end()); }, animation);
}

fnd::Status TableView::reloadSections(const std::set<int>& sections, TableViewRowAnimation animation) {
  return addToBatch([&](Batch& b) { b.reloadSections.insert(sections.begin(), sections.end()); }, animation);
}

fnd::Status TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation) {
  return addToBatch([&](Batch& b) { b.insertRows.insert(paths.begin(), paths.end()); }, animation);
}

fnd::Status TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation) {
  return addToBatch([&](Batch& b) { b.deleteRows.insert(paths.begin(), paths.end()); }, animation);
}

fnd::Status TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation) {
  return addToBatch([&](Batch& b) { b.reloadRows.insert(paths.begin(), paths.end()); }, animation);
}

fnd::Status TableView::applyBatch(Batch batch) {
  // Never shown yet: there is nothing to move, only the new state to read.
  if (needsReload_ || laying_) {
    reloadData();
    return {};
  }
  auto keep = weak_from_this().lock();
  auto ds = dataSource();
  // Old counts come from the stored geometry, new counts from the data source. Delete and reload
  // indices refer to old sections, insert indices to new ones.
  const int oldSections = int(sections_.size());
  std::vector<int> oldRows;
  for (const Section& sec : sections_) oldRows.push_back(int(sec.heights.size()));
  const int newSections = ds ? std::max(0, ds->numberOfSectionsInTableView(*this)) : 0;

  auto fail = [&](std::string message) -> fnd::Status {
    // On any mismatch the table still reloads, so it shows the data source's state even though the
    // error is returned.
    reloadNow();
    return tableUpdateError(std::move(message));
  };

  // Sections: the survivors keep their order and fill the places no insertion takes.
  for (int s : batch.deleteSections)
    if (s < 0 || s >= oldSections) return fail("deleting section " + std::to_string(s) + " that does not exist");
  for (int s : batch.reloadSections)
    if (s < 0 || s >= oldSections) return fail("reloading section " + std::to_string(s) + " that does not exist");
  for (int s : batch.insertSections)
    if (s < 0 || s >= newSections) return fail("inserting section " + std::to_string(s) + " beyond the new count");
  // E.g. 3 old sections, delete {1}, insert {0}: 0 maps to 1, 1 is dropped, 2 maps to 2; survivors
  // 2 plus 1 inserted must equal the new count 3.
  std::vector<int> sectionMap(size_t(oldSections), -1);
  {
    int next = 0;
    for (int s = 0; s < oldSections; ++s) {
      if (batch.deleteSections.count(s)) continue;
      while (batch.insertSections.count(next)) ++next;
      sectionMap[size_t(s)] = next++;
    }
    int survivors = 0;
    for (int m : sectionMap) survivors += m >= 0;
    if (survivors + int(batch.insertSections.size()) != newSections)
      return fail("the data source has " + std::to_string(newSections) + " sections, the changes give " +
                  std::to_string(survivors + int(batch.insertSections.size())));
  }

  // Rows of each surviving section that is not reloaded as a whole.
  std::map<IndexPath, IndexPath> rowMap;
  for (int s = 0; s < oldSections; ++s) {
    const int ns = sectionMap[size_t(s)];
    // Rows of deleted or reloaded sections are not mapped, so all their cells leave.
    if (ns < 0 || batch.reloadSections.count(s)) continue;
    const int newRows = std::max(0, ds->numberOfRowsInSection(*this, ns));
    std::set<int> deleted, inserted;
    // Row deletions use old section numbers and row insertions new ones, matching how the section
    // indices were checked.
    for (const IndexPath& p : batch.deleteRows)
      if (p.section == s) {
        if (p.row < 0 || p.row >= oldRows[size_t(s)])
          return fail("deleting row " + std::to_string(p.row) + " of section " + std::to_string(s) +
                      " that does not exist");
        deleted.insert(p.row);
      }
    for (const IndexPath& p : batch.insertRows)
      if (p.section == ns) {
        if (p.row < 0 || p.row >= newRows)
          return fail("inserting row " + std::to_string(p.row) + " beyond the rows of section " + std::to_string(ns));
        inserted.insert(p.row);
      }
    const int expected = oldRows[size_t(s)] - int(deleted.size()) + int(inserted.size());
    if (expected != newRows)
      return fail("section " + std::to_string(ns) + " has " + std::to_string(newRows) + " rows, the changes give " +
                  std::to_string(expected));
    // E.g. 4 old rows, delete {1}, insert {0}: row 0 maps to 1, row 2 to 2, row 3 to 3. Reloaded
    // rows get no mapping, so their cells leave and new ones are made.
    int next = 0;
    for (int r = 0; r < oldRows[size_t(s)]; ++r) {
      if (deleted.count(r)) continue;
      while (inserted.count(next)) ++next;
      if (!batch.reloadRows.count({s, r})) rowMap[{s, r}] = {ns, next};
      ++next;
    }
  }

  // Swipe, press and prepared cells refer to old paths, so they are cleared before the visible
  // cells are re-keyed.
  endSwipe(false);
  unhighlightPressed();
  dropPrepared();
  // Cells of surviving rows move with them; the others leave.
  std::map<IndexPath, std::shared_ptr<TableViewCell>> moved;
  std::vector<std::shared_ptr<TableViewCell>> gone;
  for (auto& [path, cell] : visible_) {
    auto to = rowMap.find(path);
    if (to != rowMap.end()) moved[to->second] = cell;
    else gone.push_back(cell);
  }
  visible_ = std::move(moved);
  // The selection follows its row, or is cleared if the row was deleted or reloaded.
  if (selected_) {
    auto to = rowMap.find(*selected_);
    selected_ = to == rowMap.end() ? std::nullopt : std::optional<IndexPath>(to->second);
  }
  // Headers and footers are all discarded and asked for again, since their section numbers may
  // have shifted.
  for (auto* views : {&headers_, &footers_}) {
    for (auto& [s, view] : *views)
      if (view) view->removeFromSuperview();
    views->clear();
  }

  rebuildSections();
  layoutTableHeaderAndFooter();
  layoutVisibleContent(batch.animated);
  // Without animation, leaving cells return to the pool at once. With it, they fade out and are
  // pooled when the fade completes, while leaving_ holds them until then.
  for (auto& cell : gone) {
    if (!batch.animated) {
      enqueue(cell);
      continue;
    }
    cell->setIndexPath(std::nullopt);
    leaving_.push_back(cell);
    std::weak_ptr<View> weakTable = weak_from_this();
    // The cell is held weakly (leaving_ keeps it): its layer holds this animation.
    View::animate(
        kUpdateDuration, [&] { cell->setAlpha(0); },
        [weakTable, weakCell = std::weak_ptr<TableViewCell>(cell)](bool) {
          auto table = std::static_pointer_cast<TableView>(weakTable.lock());
          auto cell = weakCell.lock();
          if (!table || !cell) return;
          auto it = std::find(table->leaving_.begin(), table->leaving_.end(), cell);
          // If the cell is no longer in leaving_ it was already pooled, and enqueuing it again
          // would put it in the pool twice.
          if (it == table->leaving_.end()) return;  // a reload took it already
          table->leaving_.erase(it);
          table->enqueue(cell);
        });
  }
  return {};
}

// --- Selection ---------------------------------------------------------------------------------

void TableView::setAllowsSelection(bool allows) {
  allowsSelection_ = allows;
  // Disallowing selection clears a pending press but keeps the current selection.
  if (!allows) unhighlightPressed();
}

// An unknown path is ignored, and nullopt clears the selection. No delegate callbacks are sent;
// only a touch sends those.
void TableView::selectRowAtIndexPath(std::optional<IndexPath> indexPath, bool animated,
                                     TableViewScrollPosition position) {
  ensureLoaded();
  if (indexPath && !rowExists(*indexPath)) return;
  if (selected_ && selected_ != indexPath) {
    if (auto it = visible_.find(*selected_); it != visible_.end()) it->second->setSelected(false, animated);
  }
  selected_ = indexPath;
  if (!indexPath) return;
  if (auto it = visible_.find(*indexPath); it != visible_.end()) it->second->setSelected(true, animated);
  if (position != TableViewScrollPosition::None) scrollToRowAtIndexPath(*indexPath, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& indexPath, bool animated) {
  // Only the selected row can be deselected; any other path is ignored.
  if (selected_ != indexPath) return;
  selected_.reset();
  if (auto it = visible_.find(indexPath); it != visible_.end()) it->second->setSelected(false, animated);
}

// Top, Middle and Bottom align the row inside the inset area. None scrolls the least needed to
// show the whole row, e.g. room 600, offset 0, row 700..744 gives y = 144, and a row already fully
// shown causes no scroll. The result is clamped to the scroll limits.
void TableView::scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position, bool animated) {
  ensureLoaded();
  if (!rowExists(indexPath)) return;
  const gfx::Rect row = rectForRowAtIndexPath(indexPath);
  const gfx::EdgeInsets in = contentInset();
  const double room = bounds().height() - in.top - in.bottom;
  const double top = contentOffset().y + in.top;
  double y = contentOffset().y;
  switch (position) {
    case TableViewScrollPosition::Top: y = row.minY() - in.top; break;
    case TableViewScrollPosition::Middle: y = row.midY() - in.top - room / 2; break;
    case TableViewScrollPosition::Bottom: y = row.maxY() - in.top - room; break;
    case TableViewScrollPosition::None:
      if (row.minY() < top) y = row.minY() - in.top;
      else if (row.maxY() > top + room) y = row.maxY() - in.top - room;
      break;
  }
  const gfx::Point min = minimumContentOffset(), max = maximumContentOffset();
  const gfx::Point target{contentOffset().x, std::clamp(y, min.y, max.y)};
  if (target != contentOffset()) setContentOffset(target, animated);
}

void TableView::unhighlightPressed() {
  if (auto cell = pressed_.lock()) cell->setHighlighted(false, false);
  pressed_.reset();
  pressTouch_ = nullptr;
}

// Only one press is tracked at a time; extra touches are ignored until it ends.
void TableView::touchesBegan(const TouchSet& touches, const Event*) {
  if (touches.empty() || pressTouch_) return;
  // The first touch after a swipe only puts the delete button away.
  if (!swiped_.expired()) {
    endSwipe(true);
    // Marks the press so that its touchesEnded selects nothing.
    pressClosedSwipe_ = true;
    return;
  }
  if (!allowsSelection_) return;
  const auto& touch = touches.front();
  auto path = indexPathForRowAtPoint(touch->locationInView(this));
  if (!path) return;
  auto it = visible_.find(*path);
  if (it == visible_.end()) return;
  pressed_ = it->second;
  pressTouch_ = touch.get();
  pressStart_ = touch->locationInWindow;
  it->second->setHighlighted(true, false);
}

void TableView::touchesMoved(const TouchSet& touches, const Event*) {
  auto cell = pressed_.lock();
  if (!cell) return;
  for (const auto& t : touches) {
    if (t.get() != pressTouch_) continue;
    // A finger that slides off the row, or further than a tap may, selects nothing.
    const gfx::Point p = t->locationInWindow;
    // Both the cell bounds and the tap slop are checked; the distance is measured in window
    // coordinates from where the press began.
    if (!cell->pointInside(t->locationInView(cell.get())) ||
        std::hypot(p.x - pressStart_.x, p.y - pressStart_.y) > TouchDispatcher::kTapSlop)
      unhighlightPressed();
  }
}

// Selection happens on lift, not on press. It reads the cell's current index path, which a batch
// update may have moved. Tapping the selected row again sends didSelect without a deselect.
void TableView::touchesEnded(const TouchSet& touches, const Event*) {
  if (pressClosedSwipe_) {
    pressClosedSwipe_ = false;
    return;
  }
  auto cell = pressed_.lock();
  const bool ours = std::any_of(touches.begin(), touches.end(), [&](auto& t) { return t.get() == pressTouch_; });
  if (!cell || !ours) return;
  unhighlightPressed();
  const auto path = cell->indexPath();
  if (!path || !allowsSelection_) return;
  auto keep = weak_from_this().lock();
  auto d = tableDelegate();
  if (selected_ && selected_ != path) {
    const IndexPath old = *selected_;
    deselectRowAtIndexPath(old, false);
    if (d) d->didDeselectRowAtIndexPath(*this, old);
  }
  selected_ = path;
  cell->setSelected(true, false);
  if (d) d->didSelectRowAtIndexPath(*this, *path);
}

void TableView::touchesCancelled(const TouchSet&, const Event*) {
  // A cancelled touch also clears the swipe-closing mark, so the next tap can select.
  pressClosedSwipe_ = false;
  unhighlightPressed();
}

// --- Swipe to delete ---------------------------------------------------------------------------

bool TableView::canSwipeAt(gfx::Point point) {
  // The data source must allow editing and the style must be Delete, the default when there is no
  // delegate; only rows with a visible cell qualify.
  auto path = indexPathForRowAtPoint(point);
  auto ds = dataSource();
  if (!path || !ds || !ds->canEditRowAtIndexPath(*this, *path)) return false;
  auto d = tableDelegate();
  const auto style = d ? d->editingStyleForRowAtIndexPath(*this, *path) : TableViewCellEditingStyle::Delete;
  return style == TableViewCellEditingStyle::Delete && visible_.count(*path);
}

void TableView::handleSwipe(SwipeGestureRecognizer& swipe) {
  // Only a finished swipe opens the button; any button already open elsewhere is closed first.
  if (swipe.state() != GestureRecognizer::State::Ended) return;
  auto path = indexPathForRowAtPoint(swipe.locationInView(this));
  if (!path) return;
  auto it = visible_.find(*path);
  if (it == visible_.end()) return;
  endSwipe(false);
  auto d = tableDelegate();
  std::optional<std::string> title = d ? d->titleForDeleteConfirmationButtonForRowAtIndexPath(*this, *path)
                                       : std::nullopt;
  auto cell = it->second;
  std::weak_ptr<View> weakTable = weak_from_this();
  std::weak_ptr<TableViewCell> weakCell = cell;
  cell->showDeleteConfirmation(
      title.value_or("Delete"),
      [weakTable, weakCell] {
        auto table = std::static_pointer_cast<TableView>(weakTable.lock());
        auto cell = weakCell.lock();
        if (!table || !cell) return;
        const auto row = cell->indexPath();
        table->endSwipe(false);
        if (!row) return;
        if (auto ds = table->dataSource()) ds->commitEditingStyle(*table, TableViewCellEditingStyle::Delete, *row);
      },
      true);
  swiped_ = cell;
}

// swiped_ is cleared before hiding, so code that reacts during the hide sees no open swipe.
void TableView::endSwipe(bool animated) {
  auto cell = swiped_.lock();
  swiped_.reset();
  if (cell) cell->hideDeleteConfirmation(animated);
}

std::optional<IndexPath> TableView::indexPathForDeleteConfirmation() {
  auto cell = swiped_.lock();
  return cell ? cell->indexPath() : std::nullopt;
}

}  // namespace ui
