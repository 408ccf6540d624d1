/*
 * A scroll view that shows cells and supplementary views placed by a flow layout. The layout asks
 * the flow* methods, which forward to the data source and delegate. update() prepares the layout,
 * sets the content size and lets placeViews add, move or recycle the views whose frames meet the
 * bounds. Shown views sit in visible_, keyed by kind and index path, while cells just past the
 * edge the content is moving towards wait in prepared_. Inserts, deletes and reloads collect into
 * a Batch that apply() maps from old to new positions and animates; any mismatch with the data
 * source reloads everything and returns an error.
 */
#include "platform/ui/lists/collection_view.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/foundation/weak_bind.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/core/touch.h"

namespace ui {

namespace {

// Passes of update() that a data source asking for more work may cause, at most.
constexpr int kMaxUpdatePasses = 8;

fnd::Error updateError(std::string message) { return fnd::Error{"ui.collection_view", 1, std::move(message)}; }

std::string describe(IndexPath p) { return "(" + std::to_string(p.section) + ", " + std::to_string(p.item()) + ")"; }

}  // namespace

CollectionView::CollectionView(const gfx::Rect& frame, std::shared_ptr<CollectionViewFlowLayout> layout)
    : ScrollView(frame), layout_(layout ? std::move(layout) : std::make_shared<CollectionViewFlowLayout>()) {
  // The back-pointer lets the layout ask this view's flow* methods.
  layout_->collectionView_ = this;
  layout_->invalidateLayout();
}

CollectionView::~CollectionView() {
  // The pointer is cleared only if the layout still points here.
  if (layout_->collectionView_ == this) layout_->collectionView_ = nullptr;
}

// --- Data source, delegate, background -------------------------------------------------------

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource) {
  dataSource_ = std::move(dataSource);
  reloadData();
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> delegate) {
  delegate_ = delegate;
  // The same delegate also receives the scroll callbacks. The layout is invalidated because the
  // delegate supplies sizes and spacings.
  ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
  invalidateLayout();
}

void CollectionView::setBackgroundView(ViewPtr view) {
  // The old background is removed only if it is still a subview of this list.
  if (view == backgroundView_) return;
  if (backgroundView_ && backgroundView_->superview() == this) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(view);
  if (!backgroundView_) return;
  // Index 0 puts it behind every other subview.
  insertSubview(backgroundView_, 0);
  layoutBackgroundView();
}

void CollectionView::layoutBackgroundView() {
  // The frame is set to bounds, and this runs again on each offset change.
  if (backgroundView_ && backgroundView_->superview() == this) backgroundView_->setFrame(bounds());
}

// --- The layout's questions ------------------------------------------------------------------

gfx::Size CollectionView::flowViewportSize() const {
  const gfx::Size b = bounds().size;
  const gfx::EdgeInsets& in = contentInset();
  // The viewport excludes the content inset, clamped at 0. Example: 320 wide with left and right
  // insets of 10 gives 300.
  return {std::max(0.0, b.width - in.left - in.right), std::max(0.0, b.height - in.top - in.bottom)};
}

int CollectionView::flowNumberOfSections() const {
  auto ds = dataSource();
  // Negative counts from the data source clamp to 0; with no data source the list is empty.
  return ds ? std::max(0, ds->numberOfSectionsInCollectionView(self())) : 0;
}

int CollectionView::flowNumberOfItems(int section) const {
  auto ds = dataSource();
  return ds ? std::max(0, ds->numberOfItemsInSection(self(), section)) : 0;
}

std::optional<gfx::Size> CollectionView::flowSizeForItem(const IndexPath& indexPath) const {
  auto d = collectionDelegate();
  // nullopt when there is no delegate or the delegate gives no size.
  return d ? d->sizeForItemAtIndexPath(self(), *layout_, indexPath) : std::nullopt;
}

std::optional<gfx::EdgeInsets> CollectionView::flowInsetForSection(int section) const {
  auto d = collectionDelegate();
  return d ? d->insetForSectionAtIndex(self(), *layout_, section) : std::nullopt;
}

std::optional<double> CollectionView::flowMinimumLineSpacing(int section) const {
  auto d = collectionDelegate();
  return d ? d->minimumLineSpacingForSectionAtIndex(self(), *layout_, section) : std::nullopt;
}

std::optional<double> CollectionView::flowMinimumInteritemSpacing(int section) const {
  auto d = collectionDelegate();
  return d ? d->minimumInteritemSpacingForSectionAtIndex(self(), *layout_, section) : std::nullopt;
}

std::optional<gfx::Size> CollectionView::flowReferenceSizeForHeader(int section) const {
  auto d = collectionDelegate();
  return d ? d->referenceSizeForHeaderInSection(self(), *layout_, section) : std::nullopt;
}

std::optional<gfx::Size> CollectionView::flowReferenceSizeForFooter(int section) const {
  auto d = collectionDelegate();
  return d ? d->referenceSizeForFooterInSection(self(), *layout_, section) : std::nullopt;
}

// --- Registration and reuse ------------------------------------------------------------------

void CollectionView::registerCellFactory(const std::string& identifier, CellFactory make) {
  // Registering an identifier again replaces its factory.
  cellClasses_[identifier] = std::move(make);
}

void CollectionView::registerSupplementaryViewFactory(std::string_view kind, const std::string& identifier,
                                                      SupplementaryViewFactory make) {
  supplementaryClasses_[{std::string(kind), identifier}] = std::move(make);
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCellWithReuseIdentifier(
    const std::string& identifier, const IndexPath& indexPath) {
  // Cells are queued under an empty kind, the same kind visible_ keys use for cells.
  auto& queue = reuseQueues_[{std::string(), identifier}];
  if (!queue.empty()) {
    auto cell = std::static_pointer_cast<CollectionViewCell>(queue.back());
    queue.pop_back();
    // Alpha is reset because leaving views were faded to 0 before being queued.
    cell->setAlpha(1);
    cell->prepareForReuse();
    return cell;
  }
  auto make = cellClasses_.find(identifier);
  if (make == cellClasses_.end() || !make->second) return nullptr;
  // A new cell is made with its current layout frame, or an empty rect when the layout does not
  // know the item.
  const auto attributes = layout_->layoutAttributesForItem(indexPath);
  auto cell = make->second(attributes ? attributes->frame : gfx::Rect());
  // The identifier is stamped so enqueue can route the view back to this queue.
  if (cell) cell->reuseIdentifier_ = identifier;
  return cell;
}

std::shared_ptr<CollectionReusableView> CollectionView::dequeueReusableSupplementaryViewOfKind(
    std::string_view kind, const std::string& identifier, const IndexPath& indexPath) {
  const std::pair<std::string, std::string> key{std::string(kind), identifier};
  auto& queue = reuseQueues_[key];
  if (!queue.empty()) {
    auto view = queue.back();
    queue.pop_back();
    view->setAlpha(1);
    view->prepareForReuse();
    return view;
  }
  auto make = supplementaryClasses_.find(key);
  if (make == supplementaryClasses_.end() || !make->second) return nullptr;
  const auto attributes = layout_->layoutAttributesForSupplementaryView(kind, indexPath);
  auto view = make->second(attributes ? attributes->frame : gfx::Rect());
  if (view) view->reuseIdentifier_ = identifier;
  return view;
}

void CollectionView::enqueue(const std::shared_ptr<CollectionReusableView>& view, const std::string& kind) {
  // The view leaves the tree even when it has no queue.
  view->removeFromSuperview();
  // A view the data source made by hand has no queue to go back to.
  if (!view->reuseIdentifier().empty()) reuseQueues_[{kind, view->reuseIdentifier()}].push_back(view);
}

// --- Placing the views -----------------------------------------------------------------------

void CollectionView::reloadData() {
  // The reload is deferred to the next update. Selection and the touched item are cleared because
  // their index paths may no longer exist.
  needsReload_ = true;
  selected_.clear();
  touchedItem_.reset();
  layout_->invalidateLayout();
  setNeedsLayout();
}

void CollectionView::invalidateLayout() { layout_->invalidateLayout(); }

void CollectionView::layoutSubviews() {
  ScrollView::layoutSubviews();
  layoutBackgroundView();
  update();
}

void CollectionView::contentOffsetDidChange(gfx::Point) {
  layoutBackgroundView();
  update();
}

void CollectionView::update(Transition* transition) {
  // A call from inside an update, for example from a data source callback, only requests another
  // pass.
  if (updating_) {
    updateAgain_ = true;
    return;
  }
  auto keep = weak_from_this().lock();  // the data source may let the view go
  updating_ = true;
  // At most kMaxUpdatePasses passes run. A data source still asking for more after that waits for
  // the next update.
  for (int pass = 0; pass < kMaxUpdatePasses; ++pass) {
    updateAgain_ = false;
    if (needsReload_) {
      needsReload_ = false;
      // Every shown view goes back to its queue and prepared cells are dropped, so everything is
      // asked for afresh.
      for (auto& [key, view] : visible_) enqueue(view, key.kind);
      visible_.clear();
      dropPrepared();
      layout_->invalidateLayout();
    }
    layout_->prepare(*this);
    const gfx::Size oldContentSize = contentSize();
    setContentSize(layout_->contentSize());
    // Content that shrank under a resting view: come back inside it.
    if (contentSize() != oldContentSize && !isDragging() && !isDecelerating() && !isTracking()) {
      // Example: content height falls to 800 with bounds 600 tall, so max y is 200 and an offset
      // of 500 becomes 200.
      const gfx::Point o = contentOffset(), max = maximumContentOffset();
      if (o.x > max.x || o.y > max.y) setContentOffset({std::min(o.x, max.x), std::min(o.y, max.y)});
    }
    placeViews(transition);
    if (!updateAgain_) break;
  }
  updating_ = false;
}

void CollectionView::placeViews(Transition* transition) {
  // Only elements whose frames meet the current bounds are wanted.
  const auto elements = layout_->layoutAttributesForElementsInRect(bounds());
  std::set<Key> wanted;
  for (const auto& a : elements) wanted.insert(Key{a.kind, a.indexPath});

  for (auto it = visible_.begin(); it != visible_.end();) {
    if (wanted.count(it->first)) {
      ++it;
      continue;
    }
    // During a transition a leaving view stays in the tree to fade out; otherwise it is queued at
    // once.
    if (transition) transition->leaving.emplace_back(it->second, it->first.kind);
    else enqueue(it->second, it->first.kind);
    it = visible_.erase(it);
  }

  for (const auto& a : elements) {
    const Key key{a.kind, a.indexPath};
    if (auto it = visible_.find(key); it != visible_.end()) {
      // With a transition, frame changes are recorded so they animate instead of jumping.
      if (it->second->frame() != a.frame) {
        if (transition) transition->moved.emplace_back(it->second, a.frame);
        else it->second->setFrame(a.frame);
      }
      continue;
    }
    std::shared_ptr<CollectionReusableView> view;
    // A cell prepared ahead is taken instead of asking the data source again.
    if (auto ready = prepared_.find(a.indexPath); a.isCell() && ready != prepared_.end()) {
      view = std::move(ready->second);
      prepared_.erase(ready);
    } else {
      view = makeView(a);
    }
    // Nothing to show, or (a data source fault) a view already shown for another element.
    if (!view || visible_.count(key) ||
        std::any_of(visible_.begin(), visible_.end(), [&](const auto& e) { return e.second == view; }))
      continue;
    view->setFrame(a.frame);
    // Under a transition new views start transparent and animateTransition fades them in.
    view->setAlpha(transition ? 0 : 1);
    if (a.isCell()) {
      auto cell = std::static_pointer_cast<CollectionViewCell>(view);
      // A reused cell is shown unhighlighted, with the selection taken from selected_.
      if (cell->isHighlighted()) cell->setHighlighted(false);
      const bool selected = selected_.count(a.indexPath) > 0;
      if (cell->isSelected() != selected) cell->setSelected(selected);
      if (auto d = collectionDelegate()) d->willDisplayCell(*this, *cell, a.indexPath);
    }
    visible_[key] = view;
    insertElementView(view);
    if (transition) transition->appeared.push_back(view);
  }
  // Prepared cells are dropped during a transition because their frames are changing.
  if (transition) dropPrepared();
  else prepareAhead();
}

void CollectionView::dropPrepared() {
  for (auto& [path, cell] : prepared_) enqueue(cell, "");
  prepared_.clear();
}

void CollectionView::prepareAhead() {
  const gfx::Rect area = bounds();
  // Example: the previous origin was (0,100) and it is now (0,300), so dy is 200 and the direction
  // is down (0,1). With no movement the last direction is kept.
  const gfx::Point from = std::exchange(preparedFrom_, area.origin);
  const double dx = area.minX() - from.x, dy = area.minY() - from.y;
  if (dx != 0 || dy != 0)
    preparedTowards_ = std::abs(dy) >= std::abs(dx) ? gfx::Point{0, dy > 0 ? 1.0 : -1.0}
                                                    : gfx::Point{dx > 0 ? 1.0 : -1.0, 0};
  // Half a screen beyond the edge the content last came in from; none before the first scroll.
  gfx::Rect ahead;
  // The ahead area is half a viewport beyond the leading edge. Before any scroll both direction
  // parts are 0, so it stays empty.
  if (preparedTowards_.y != 0)
    ahead = {area.minX(), preparedTowards_.y > 0 ? area.maxY() : area.minY() - area.height() / 2, area.width(),
             area.height() / 2};
  else if (preparedTowards_.x != 0)
    ahead = {preparedTowards_.x > 0 ? area.maxX() : area.minX() - area.width() / 2, area.minY(), area.width() / 2,
             area.height()};
  std::map<IndexPath, std::shared_ptr<CollectionViewCell>> next;
  std::vector<CollectionViewLayoutAttributes> wanted;
  if (!ahead.isEmpty()) {
    for (const auto& a : layout_->layoutAttributesForElementsInRect(ahead)) {
      // Cells already shown are never prepared.
      if (!a.isCell() || visible_.count(Key{"", a.indexPath})) continue;
      if (auto it = prepared_.find(a.indexPath); it != prepared_.end()) {
        it->second->setFrame(a.frame);
        next[a.indexPath] = std::move(it->second);
        prepared_.erase(it);
      } else {
        wanted.push_back(a);
      }
    }
  }
  // Those no longer ahead go back first, so the data source can have them again.
  dropPrepared();
  // Cells still ahead keep their place in prepared_; new ones are asked for below.
  prepared_ = std::move(next);
  for (const auto& a : wanted) {
    auto ds = dataSource();
    if (!ds) break;
    auto cell = ds->cellForItemAtIndexPath(*this, a.indexPath);
    // A cell the data source hands back that is already shown or prepared is ignored.
    if (!cell || std::any_of(visible_.begin(), visible_.end(), [&](const auto& e) { return e.second == cell; }) ||
        std::any_of(prepared_.begin(), prepared_.end(), [&](const auto& e) { return e.second == cell; }))
      continue;
    cell->setFrame(a.frame);
    // The cell is laid out now, while idle, so the work is done before it scrolls in.
    cell->layoutIfNeeded();
    prepared_[a.indexPath] = std::move(cell);
  }
  // Drawing is deferred to idle time. The closure holds only a weak reference and returns whatever
  // is prepared when it runs.
  if (!wanted.empty())
    drawAheadWhenIdle([weak = fnd::weakFrom(this)] {
      std::vector<std::shared_ptr<View>> cells;
      if (auto self = weak.lock())
        for (const auto& [path, cell] : self->prepared_) cells.push_back(cell);
      return cells;
    });
}

std::shared_ptr<CollectionReusableView> CollectionView::makeView(const CollectionViewLayoutAttributes& attributes) {
  auto ds = dataSource();
  if (!ds) return nullptr;
  // Cells and supplementary views come from different data source methods; there is no factory
  // fallback here.
  if (attributes.isCell()) return ds->cellForItemAtIndexPath(*this, attributes.indexPath);
  return ds->viewForSupplementaryElementOfKind(*this, attributes.kind, attributes.indexPath);
}

void CollectionView::insertElementView(const std::shared_ptr<CollectionReusableView>& view) {
  // Above the background view, below whatever else was added to the list (refresh controls).
  const bool behind = backgroundView_ && backgroundView_->superview() == this;
  insertSubview(view, behind ? 1 : 0);
}

// --- Updates ---------------------------------------------------------------------------------

fnd::Status CollectionView::insertItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths) {
  // Each call joins an open performBatchUpdates batch, or is applied at once as a one-change
  // batch.
  return queue([&](Batch& b) { b.insertedItems.insert(indexPaths.begin(), indexPaths.end()); });
}

fnd::Status CollectionView::deleteItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths) {
  return queue([&](Batch& b) { b.deletedItems.insert(indexPaths.begin(), indexPaths.end()); });
}

fnd::Status CollectionView::reloadItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths) {
  return queue([&](Batch& b) { b.reloadedItems.insert(indexPaths.begin(), indexPaths.end()); });
}

fnd::Status CollectionView::insertSections(const std::set<int>& sections) {
  return queue([&](Batch& b) { b.insertedSections.insert(sections.begin(), sections.end()); });
}

fnd::Status CollectionView::deleteSections(const std::set<int>& sections) {
  return queue([&](Batch& b) { b.deletedSections.insert(sections.begin(), sections.end()); });
}

fnd::Status CollectionView::reloadSections(const std::set<int>& sections) {
  return queue([&](Batch& b) { b.reloadedSections.insert(sections.begin(), sections.end()); });
}

fnd::Status CollectionView::queue(const std::function<void(Batch&)>& change) {
  if (batch_) {
    change(*batch_);
    return {};
  }
  Batch batch;
  change(batch);
  return apply(std::move(batch));
}

fnd::Status CollectionView::performBatchUpdates(const std::function<void()>& updates,
                                                std::function<void(bool finished)> completion) {
  // A nested call runs its updates into the outer batch. Its completion waits for the outer batch.
  if (batch_) {
    if (updates) updates();
    if (completion) batch_->completions.push_back(std::move(completion));
    return {};
  }
  auto keep = weak_from_this().lock();
  batch_ = Batch();
  if (updates) updates();
  // batch_ is cleared before apply, so update calls made during apply or from completions are
  // handled as fresh changes.
  Batch batch = std::move(*batch_);
  batch_.reset();
  if (completion) batch.completions.push_back(std::move(completion));
  return apply(std::move(batch));
}

fnd::Status CollectionView::apply(Batch b) {
  auto keep = weak_from_this().lock();
  // With a reload waiting, everything is read afresh anyway.
  if (needsReload_) {
    update();
    // Completions still run, through an empty transition.
    animateTransition({}, std::move(b.completions));
    return {};
  }

  // Old counts come from the layout's last prepared state, new counts from the data source.
  const int oldSections = layout_->numberOfSections();
  std::vector<int> oldCounts(static_cast<size_t>(oldSections));
  for (int s = 0; s < oldSections; ++s) oldCounts[size_t(s)] = layout_->numberOfItems(s);
  const int newSections = flowNumberOfSections();

  // Any inconsistency reloads everything, still runs the completions, and returns the message as
  // an error.
  auto fail = [&](std::string message) -> fnd::Status {
    reloadData();
    update();
    animateTransition({}, std::move(b.completions));
    return updateError(std::move(message));
  };

  // Sections: the old ones that stay fill, in order, the new places not taken by insertions.
  for (int s : b.deletedSections)
    if (s < 0 || s >= oldSections) return fail("deleting section " + std::to_string(s) + " out of range");
  for (int s : b.reloadedSections)
    if (s < 0 || s >= oldSections) return fail("reloading section " + std::to_string(s) + " out of range");
  for (int s : b.insertedSections)
    if (s < 0 || s >= newSections) return fail("inserting section " + std::to_string(s) + " out of range");
  // Example: 5 old sections, deleting {1} and inserting {0,2} must leave 6.
  if (newSections != oldSections - int(b.deletedSections.size()) + int(b.insertedSections.size()))
    return fail("the data source has " + std::to_string(newSections) + " sections, the update leaves " +
                std::to_string(oldSections - int(b.deletedSections.size()) + int(b.insertedSections.size())));
  std::vector<int> sectionMap(static_cast<size_t>(oldSections), -1), newToOld(static_cast<size_t>(newSections), -1);
  {
    int old = 0;
    // Example: 4 old and 4 new sections, deleting {1} and inserting {0}. New 0 is inserted, new 1
    // takes old 0, new 2 takes old 2 and new 3 takes old 3, so sectionMap is [1,-1,2,3].
    for (int n = 0; n < newSections; ++n) {
      if (b.insertedSections.count(n)) continue;
      while (b.deletedSections.count(old)) ++old;
      sectionMap[size_t(old)] = n;
      newToOld[size_t(n)] = old;
      ++old;
    }
  }
  // A section that is replaced or new takes its items as they come.
  auto freshOld = [&](int s) { return sectionMap[size_t(s)] < 0 || b.reloadedSections.count(s) > 0; };
  auto freshNew = [&](int n) { return newToOld[size_t(n)] < 0 || b.reloadedSections.count(newToOld[size_t(n)]) > 0; };

  std::vector<std::set<int>> deletedIn(static_cast<size_t>(oldSections)), insertedIn(static_cast<size_t>(newSections));
  // Deletions and reloads are checked against the old counts. Only deletions in surviving sections
  // shape the item map.
  for (const auto& set : {&b.deletedItems, &b.reloadedItems})
    for (IndexPath p : *set) {
      if (p.section < 0 || p.section >= oldSections || p.item() < 0 || p.item() >= oldCounts[size_t(p.section)])
        return fail((set == &b.deletedItems ? "deleting item " : "reloading item ") + describe(p) + " out of range");
      if (set == &b.deletedItems && !freshOld(p.section)) deletedIn[size_t(p.section)].insert(p.item());
    }
  std::vector<int> newCounts(static_cast<size_t>(newSections));
  for (int n = 0; n < newSections; ++n) newCounts[size_t(n)] = flowNumberOfItems(n);
  // Insertions are checked against the new counts.
  for (IndexPath p : b.insertedItems) {
    if (p.section < 0 || p.section >= newSections || p.item() < 0 || p.item() >= newCounts[size_t(p.section)])
      return fail("inserting item " + describe(p) + " out of range");
    if (!freshNew(p.section)) insertedIn[size_t(p.section)].insert(p.item());
  }

  // Items of the sections that stay: the old ones that stay fill the new places in order.
  std::vector<std::vector<int>> itemMap(static_cast<size_t>(oldSections));
  for (int s = 0; s < oldSections; ++s) {
    if (freshOld(s)) continue;
    const int n = sectionMap[size_t(s)];
    // Example: 5 old items, deleting {1,3} and inserting {0} must leave 4.
    const int expected = oldCounts[size_t(s)] - int(deletedIn[size_t(s)].size()) + int(insertedIn[size_t(n)].size());
    if (newCounts[size_t(n)] != expected)
      return fail("section " + std::to_string(n) + " has " + std::to_string(newCounts[size_t(n)]) +
                  " items, the update leaves " + std::to_string(expected));
    auto& map = itemMap[size_t(s)];
    map.assign(size_t(oldCounts[size_t(s)]), -1);
    int old = 0;
    // Example: 5 old items, deleting {1}, inserting {0}, 5 new. New 0 is inserted and new 1 to 4
    // take old 0, 2, 3 and 4, so the map is [1,-1,2,3,4].
    for (int i = 0; i < newCounts[size_t(n)]; ++i) {
      if (insertedIn[size_t(n)].count(i)) continue;
      while (deletedIn[size_t(s)].count(old)) ++old;
      map[size_t(old++)] = i;
    }
  }
  auto mapItem = [&](IndexPath p) -> std::optional<IndexPath> {
    // nullopt for items in deleted or reloaded sections and for deleted items.
    if (p.section < 0 || p.section >= oldSections || freshOld(p.section)) return std::nullopt;
    const auto& map = itemMap[size_t(p.section)];
    if (p.item() < 0 || p.item() >= int(map.size()) || map[size_t(p.item())] < 0) return std::nullopt;
    return IndexPath{sectionMap[size_t(p.section)], map[size_t(p.item())]};
  };

  // The shown views follow their items; those of deleted and replaced ones leave.
  dropPrepared();
  Transition transition;
  std::map<Key, std::shared_ptr<CollectionReusableView>> moved;
  for (auto& [key, view] : visible_) {
    std::optional<Key> to;
    if (key.kind.empty()) {
      // Reloaded items leave, so a fresh cell is asked for.
      if (auto p = mapItem(key.indexPath); p && !b.reloadedItems.count(key.indexPath)) to = Key{"", *p};
    } else if (key.indexPath.section < oldSections && !freshOld(key.indexPath.section)) {
      // Supplementary views are keyed by section with item 0 and follow their section.
      to = Key{key.kind, IndexPath{sectionMap[size_t(key.indexPath.section)], 0}};
    }
    if (to) moved[*to] = view;
    else transition.leaving.emplace_back(view, key.kind);
  }
  visible_ = std::move(moved);
  std::set<IndexPath> selected;
  for (IndexPath p : selected_)
    if (auto q = mapItem(p)) selected.insert(*q);
  selected_ = std::move(selected);
  // The touched item follows its item, or is dropped if the item went away.
  if (touchedItem_) touchedItem_ = mapItem(*touchedItem_);

  layout_->invalidateLayout();
  // Passing the transition makes placeViews record moves, arrivals and departures instead of
  // applying them.
  update(&transition);
  animateTransition(std::move(transition), std::move(b.completions));
  return {};
}

void CollectionView::animateTransition(Transition transition, std::vector<std::function<void(bool)>> completions) {
  // The leaving views stay in the tree while they fade, then go back to their queues.
  for (const auto& [view, kind] : transition.leaving)
    if (auto cell = std::dynamic_pointer_cast<CollectionViewCell>(view); cell && cell->isHighlighted())
      cell->setHighlighted(false);
  std::weak_ptr<View> weak = weak_from_this();
  View::animate(
      kUpdateDuration, 0, AnimationOption::AllowUserInteraction,
      [&] {
        for (auto& [view, frame] : transition.moved) view->setFrame(frame);
        for (auto& view : transition.appeared) view->setAlpha(1);
        for (auto& [view, kind] : transition.leaving) view->setAlpha(0);
      },
      [weak, leaving = std::move(transition.leaving), completions = std::move(completions)](bool finished) {
        if (auto self = std::static_pointer_cast<CollectionView>(weak.lock())) {
          for (const auto& [view, kind] : leaving) {
            // A leaving view that has since been moved to another superview is left alone. One
            // shown again by a later update stays.
            if (view->superview() != self.get()) continue;
            const bool shown = std::any_of(self->visible_.begin(), self->visible_.end(),
                                           [&gone = view](const auto& e) { return e.second == gone; });
            if (!shown) self->enqueue(view, kind);
          }
        }
        // Completions run with the animation's finished flag even if the list itself is gone.
        for (const auto& completion : completions)
          if (completion) completion(finished);
      });
}

// --- What is there ---------------------------------------------------------------------------

int CollectionView::numberOfSections() {
  // Each query brings pending changes up to date first. Inside an update it reads the layout as it
  // stands, to avoid re-entering.
  if (!updating_) update();
  return layout_->numberOfSections();
}

int CollectionView::numberOfItemsInSection(int section) {
  if (!updating_) update();
  return layout_->numberOfItems(section);
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() {
  if (!updating_) update();
  std::vector<std::shared_ptr<CollectionViewCell>> cells;
  for (const auto& [key, view] : visible_)
    if (key.kind.empty()) cells.push_back(std::static_pointer_cast<CollectionViewCell>(view));
  return cells;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() {
  if (!updating_) update();
  std::vector<IndexPath> paths;
  for (const auto& [key, view] : visible_)
    if (key.kind.empty()) paths.push_back(key.indexPath);
  return paths;
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(const IndexPath& indexPath) {
  if (!updating_) update();
  auto it = visible_.find(Key{"", indexPath});
  return it == visible_.end() ? nullptr : std::static_pointer_cast<CollectionViewCell>(it->second);
}

std::shared_ptr<CollectionReusableView> CollectionView::supplementaryViewForElementKind(std::string_view kind,
                                                                                        const IndexPath& indexPath) {
  if (!updating_) update();
  // Supplementary views are keyed by section alone, so the item in indexPath is ignored.
  auto it = visible_.find(Key{std::string(kind), IndexPath{indexPath.section, 0}});
  return it == visible_.end() ? nullptr : it->second;
}

std::optional<CollectionViewLayoutAttributes> CollectionView::layoutAttributesForItemAtIndexPath(
    const IndexPath& indexPath) {
  if (!updating_) update();
  return layout_->layoutAttributesForItem(indexPath);
}

std::optional<CollectionViewLayoutAttributes> CollectionView::layoutAttributesForSupplementaryElementOfKind(
    std::string_view kind, const IndexPath& indexPath) {
  if (!updating_) update();
  return layout_->layoutAttributesForSupplementaryView(kind, indexPath);
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(gfx::Point point) {
  if (!updating_) update();
  // A 1x1 rect around the point narrows the layout's search; the first cell whose frame contains
  // the point wins.
  for (const auto& a : layout_->layoutAttributesForElementsInRect(gfx::Rect(point.x - 0.5, point.y - 0.5, 1, 1)))
    if (a.isCell() && a.frame.contains(point)) return a.indexPath;
  return std::nullopt;
}

// Validating forces a pending update through numberOfSections.
bool CollectionView::validIndexPath(const IndexPath& indexPath) {
  return indexPath.section >= 0 && indexPath.section < numberOfSections() && indexPath.item() >= 0 &&
         indexPath.item() < numberOfItemsInSection(indexPath.section);
}

// --- Selection and scrolling -----------------------------------------------------------------

std::vector<IndexPath> CollectionView::indexPathsForSelectedItems() const {
  return std::vector<IndexPath>(selected_.begin(), selected_.end());
}

void CollectionView::setCellSelected(const IndexPath& indexPath, bool selected) {
  if (auto it = visible_.find(Key{"", indexPath}); it != visible_.end()) {
    auto cell = std::static_pointer_cast<CollectionViewCell>(it->second);
    if (cell->isSelected() != selected) cell->setSelected(selected);
  }
}

void CollectionView::selectItemAtIndexPath(std::optional<IndexPath> indexPath, bool animated,
                                           CollectionViewScrollPosition position) {
  if (indexPath && !validIndexPath(*indexPath)) return;
  // The set is copied because it is erased while walking it. This path notifies no delegate.
  const auto others = selected_;
  for (IndexPath p : others)
    if (p != indexPath) {
      selected_.erase(p);
      setCellSelected(p, false);
    }
  if (!indexPath) return;
  selected_.insert(*indexPath);
  setCellSelected(*indexPath, true);
  scrollToItemAtIndexPath(*indexPath, position, animated);
}

void CollectionView::deselectItemAtIndexPath(const IndexPath& indexPath, bool) {
  if (!selected_.erase(indexPath)) return;
  setCellSelected(indexPath, false);
}

std::optional<gfx::Point> CollectionView::offsetForItem(const IndexPath& indexPath,
                                                        CollectionViewScrollPosition position) {
  // None, an invalid path or an item unknown to the layout gives no offset.
  if (position == CollectionViewScrollPosition::None || !validIndexPath(indexPath)) return std::nullopt;
  const auto attributes = layout_->layoutAttributesForItem(indexPath);
  if (!attributes) return std::nullopt;
  const gfx::Rect f = attributes->frame;
  const gfx::EdgeInsets& in = contentInset();
  const gfx::Size b = bounds().size;
  gfx::Point o = contentOffset();
  switch (position) {
    // Example: an item at minY 400 with top inset 20 gives y 380, before clamping.
    case CollectionViewScrollPosition::Top: o.y = f.minY() - in.top; break;
    case CollectionViewScrollPosition::CenteredVertically:
      o.y = f.midY() - in.top - (b.height - in.top - in.bottom) / 2;
      break;
    // Example: maxY 900, height 600 and bottom inset 10 gives y 310.
    case CollectionViewScrollPosition::Bottom: o.y = f.maxY() - b.height + in.bottom; break;
    case CollectionViewScrollPosition::Left: o.x = f.minX() - in.left; break;
    case CollectionViewScrollPosition::CenteredHorizontally:
      o.x = f.midX() - in.left - (b.width - in.left - in.right) / 2;
      break;
    case CollectionViewScrollPosition::Right: o.x = f.maxX() - b.width + in.right; break;
    case CollectionViewScrollPosition::None: break;
  }
  const gfx::Point min = minimumContentOffset(), max = maximumContentOffset();
  // The result is clamped to the scrollable range, so edge items may not reach the asked position.
  return gfx::Point{std::clamp(o.x, min.x, max.x), std::clamp(o.y, min.y, max.y)};
}

void CollectionView::scrollToItemAtIndexPath(const IndexPath& indexPath, CollectionViewScrollPosition position,
                                             bool animated) {
  if (auto offset = offsetForItem(indexPath, position)) setContentOffset(*offset, animated);
}

// --- Touches ---------------------------------------------------------------------------------

void CollectionView::touchesBegan(const TouchSet& touches, const Event* event) {
  // Only one touch is tracked at a time. Other touches, and touches landing on no item, pass to
  // ScrollView.
  if (touch_.lock() || touches.empty()) return ScrollView::touchesBegan(touches, event);
  const auto item = indexPathForItemAtPoint(touches.front()->locationInView(this));
  if (!item) return ScrollView::touchesBegan(touches, event);
  touch_ = touches.front();
  touchedItem_ = item;
  // Only an item whose cell is shown is highlighted.
  if (auto cell = cellForItemAtIndexPath(*item)) cell->setHighlighted(true);
}

void CollectionView::touchesMoved(const TouchSet& touches, const Event* event) {
  auto touch = touch_.lock();
  // Moves of the tracked touch are swallowed and leave the highlight as it is.
  if (!touch || std::find(touches.begin(), touches.end(), touch) == touches.end())
    return ScrollView::touchesMoved(touches, event);
}

void CollectionView::touchesEnded(const TouchSet& touches, const Event* event) {
  auto touch = touch_.lock();
  if (!touch || std::find(touches.begin(), touches.end(), touch) == touches.end())
    return ScrollView::touchesEnded(touches, event);
  auto keep = weak_from_this().lock();  // the delegate may let the view go
  const auto item = touchedItem_;
  touch_.reset();
  touchedItem_.reset();
  if (!item) return;
  // The highlight clears whether or not the item ends up selected.
  if (auto cell = cellForItemAtIndexPath(*item)) cell->setHighlighted(false);
  // Lifted off the item it came down on: no selection.
  if (indexPathForItemAtPoint(touch->locationInView(this)) != item) return;

  auto d = collectionDelegate();
  const auto others = selected_;
  // A tap selects a single item. The others are deselected with delegate notice, and didSelect
  // fires even if the item was already selected.
  for (IndexPath p : others) {
    if (p == *item) continue;
    selected_.erase(p);
    setCellSelected(p, false);
    if (d) d->didDeselectItemAtIndexPath(*this, p);
  }
  selected_.insert(*item);
  setCellSelected(*item, true);
  if (d) d->didSelectItemAtIndexPath(*this, *item);
}

void CollectionView::touchesCancelled(const TouchSet& touches, const Event* event) {
  auto touch = touch_.lock();
  if (!touch || std::find(touches.begin(), touches.end(), touch) == touches.end())
    return ScrollView::touchesCancelled(touches, event);
  const auto item = touchedItem_;
  touch_.reset();
  touchedItem_.reset();
  // A cancel clears the highlight and selects nothing.
  if (item)
    if (auto cell = cellForItemAtIndexPath(*item)) cell->setHighlighted(false);
}

}  // namespace ui
