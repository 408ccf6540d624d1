/*
 * Computes a flow layout in prepare and caches each section's frame, header, footer, lines and
 * item rects for one viewport size; the queries read only that cache. The setters normalise their
 * input and invalidate the cache only when the stored value changes. "Main" means the scroll axis
 * and "cross" the other one, and make, mainStart and mainEnd map those to x and y, so one code
 * path serves both directions. ordered_ records whether sections and lines keep going forward
 * along the main axis, and layoutAttributesForElementsInRect relies on it to binary-search the
 * cache.
 */
#include "platform/ui/lists/collection_view_flow_layout.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/lists/collection_view.h"

namespace ui {

namespace {

// How far an item may overshoot a line and still count as fitting.
constexpr double kFitTolerance = 1e-9;

// finiteOrZero keeps negative values, because spacings and insets may be negative. extentOf also
// turns negatives into 0, for sizes.
double finiteOrZero(double v) { return std::isfinite(v) ? v : 0; }
double extentOf(double v) { return std::isfinite(v) && v > 0 ? v : 0; }
gfx::Size sizeOf(gfx::Size s) { return {extentOf(s.width), extentOf(s.height)}; }
gfx::EdgeInsets insetsOf(gfx::EdgeInsets in) {
  return {finiteOrZero(in.top), finiteOrZero(in.left), finiteOrZero(in.bottom), finiteOrZero(in.right)};
}

}  // namespace

// --- Values ------------------------------------------------------------------------------------

void CollectionViewFlowLayout::setItemSize(gfx::Size size) {
  // For example, {-5, NaN} becomes {0, 0}. A value that is equal after normalising does not
  // invalidate.
  size = sizeOf(size);
  if (size == itemSize_) return;
  itemSize_ = size;
  invalidateLayout();
}

void CollectionViewFlowLayout::setMinimumLineSpacing(double spacing) {
  spacing = finiteOrZero(spacing);
  if (spacing == lineSpacing_) return;
  lineSpacing_ = spacing;
  invalidateLayout();
}

void CollectionViewFlowLayout::setMinimumInteritemSpacing(double spacing) {
  spacing = finiteOrZero(spacing);
  if (spacing == interitemSpacing_) return;
  interitemSpacing_ = spacing;
  invalidateLayout();
}

void CollectionViewFlowLayout::setSectionInset(gfx::EdgeInsets inset) {
  inset = insetsOf(inset);
  if (inset == sectionInset_) return;
  sectionInset_ = inset;
  invalidateLayout();
}

void CollectionViewFlowLayout::setHeaderReferenceSize(gfx::Size size) {
  size = sizeOf(size);
  if (size == headerSize_) return;
  headerSize_ = size;
  invalidateLayout();
}

void CollectionViewFlowLayout::setFooterReferenceSize(gfx::Size size) {
  size = sizeOf(size);
  if (size == footerSize_) return;
  footerSize_ = size;
  invalidateLayout();
}

void CollectionViewFlowLayout::setScrollDirection(CollectionViewScrollDirection direction) {
  if (direction == direction_) return;
  direction_ = direction;
  invalidateLayout();
}

// --- Axes --------------------------------------------------------------------------------------

gfx::Rect CollectionViewFlowLayout::make(double cross, double main, double crossLength, double mainLength) const {
  // When scrolling is vertical, cross maps to x and main to y; when horizontal, the two are
  // swapped.
  if (direction_ == CollectionViewScrollDirection::Vertical) return gfx::Rect(cross, main, crossLength, mainLength);
  return gfx::Rect(main, cross, mainLength, crossLength);
}

double CollectionViewFlowLayout::mainStart(const gfx::Rect& r) const {
  return direction_ == CollectionViewScrollDirection::Vertical ? r.y() : r.x();
}

double CollectionViewFlowLayout::mainEnd(const gfx::Rect& r) const {
  return direction_ == CollectionViewScrollDirection::Vertical ? r.maxY() : r.maxX();
}

// --- Computing ---------------------------------------------------------------------------------

void CollectionViewFlowLayout::invalidateLayout() {
  // Clearing valid_ makes the next prepare recompute even when the viewport has not changed.
  valid_ = false;
  if (collectionView_) collectionView_->setNeedsLayout();
}

void CollectionViewFlowLayout::prepare(const FlowLayoutContent& content) {
  const gfx::Size viewport = content.flowViewportSize();
  if (isValidFor(viewport)) return;
  viewport_ = viewport;
  sections_.clear();
  const int count = std::max(0, content.flowNumberOfSections());
  sections_.resize(size_t(count));
  // position runs along the main axis across all sections and ends as the content length. ordered_
  // starts true, and layoutSection clears it when it meets a negative spacing or inset.
  double position = 0;
  ordered_ = true;
  for (int s = 0; s < count; ++s) layoutSection(content, s, position, sections_[size_t(s)]);
  const bool vertical = direction_ == CollectionViewScrollDirection::Vertical;
  const double cross = std::max(0.0, vertical ? viewport.width : viewport.height);
  contentSize_ = vertical ? gfx::Size{cross, position} : gfx::Size{position, cross};
  valid_ = true;
}

void CollectionViewFlowLayout::layoutSection(const FlowLayoutContent& content, int index, double& position,
                                             Section& out) {
  const bool vertical = direction_ == CollectionViewScrollDirection::Vertical;
  const double viewportCross = std::max(0.0, vertical ? viewport_.width : viewport_.height);
  auto mainOf = [&](gfx::Size s) { return vertical ? s.height : s.width; };
  auto crossOf = [&](gfx::Size s) { return vertical ? s.width : s.height; };

  // A per-section answer overrides the layout's own value. Insets keep their sign after
  // normalising.
  const gfx::EdgeInsets inset = insetsOf(content.flowInsetForSection(index).value_or(sectionInset_));
  const double insetCrossStart = vertical ? inset.left : inset.top;
  const double insetCrossEnd = vertical ? inset.right : inset.bottom;
  const double insetMainStart = vertical ? inset.top : inset.left;
  const double insetMainEnd = vertical ? inset.bottom : inset.right;
  const double lineSpacing = finiteOrZero(content.flowMinimumLineSpacing(index).value_or(lineSpacing_));
  const double spacing = finiteOrZero(content.flowMinimumInteritemSpacing(index).value_or(interitemSpacing_));
  // This can be negative when the insets exceed the viewport. Each line then holds one item.
  const double available = viewportCross - insetCrossStart - insetCrossEnd;

  const double sectionStart = position;
  // Only the header's extent along the main axis is used; it always spans the whole viewport
  // across.
  const double headerExtent = mainOf(sizeOf(content.flowReferenceSizeForHeader(index).value_or(headerSize_)));
  if (headerExtent > 0) {
    out.header = make(0, position, viewportCross, headerExtent);
    position += headerExtent;
  }
  position += insetMainStart;

  const int itemCount = std::max(0, content.flowNumberOfItems(index));
  std::vector<gfx::Size> sizes(static_cast<size_t>(itemCount));
  for (int i = 0; i < itemCount; ++i)
    sizes[size_t(i)] = sizeOf(content.flowSizeForItem(IndexPath{index, i}).value_or(itemSize_));

  // Fill the lines.
  for (int i = 0; i < itemCount;) {
    // Greedy fill, for example: available 320, spacing 10, items 100 wide. The widths add up as
    // 100, then 210, then 320 ≤ 320, so that fits; the next would reach 430, so the line holds 3.
    double used = crossOf(sizes[size_t(i)]);
    int j = i + 1;
    while (j < itemCount && used + spacing + crossOf(sizes[size_t(j)]) <= available + kFitTolerance)
      used += spacing + crossOf(sizes[size_t(j++)]);
    out.lines.push_back(Line{0, 0, i, j - i});
    i = j;
  }

  out.items.resize(size_t(itemCount));
  for (size_t l = 0; l < out.lines.size(); ++l) {
    Line& line = out.lines[l];
    const bool last = l + 1 == out.lines.size();
    double extent = 0, crossSum = 0;
    for (int i = line.first; i < line.first + line.count; ++i) {
      extent = std::max(extent, mainOf(sizes[size_t(i)]));
      crossSum += crossOf(sizes[size_t(i)]);
    }
    // For a line of more than one item this is never below -kFitTolerance, because the fill loop
    // adds items only when they fit. So only a lone item that is too wide lands in the branch
    // below.
    double leftOver = available - crossSum - spacing * (line.count - 1);
    int slots = line.count;
    if (leftOver < -kFitTolerance) {
      slots = 0;  // a lone item wider than the line: at the start, no spreading
    } else if (last) {
      // Fill up with imagined copies of the last item so the line keeps the grid's columns.
      const double step = crossOf(sizes[size_t(line.first + line.count - 1)]) + spacing;
      // Example: available 320, spacing 10, a last line holding one item of 100. leftOver is 220
      // and step is 110, so more is 2 and leftOver drops to 0. slots becomes 3 and extra is 0, so
      // the item sits at the left. With a 200-wide item, step is 210 > 120, slots stays 1 and the
      // item is centred, 60 from the start.
      if (step > 0 && leftOver + kFitTolerance >= step) {
        const double more = std::floor((leftOver + kFitTolerance) / step);
        leftOver -= more * step;
        // The cap keeps the int conversion in range when step is tiny.
        slots += int(std::min(more, 1e9));
      }
    }
    // Example of a non-last line: two items of 100 in 320 with spacing 10. leftOver is 110 and
    // slots is 2, so extra is 110. The second item starts at 100 + 10 + 110 = 220 and ends at 320.
    const double offset = slots == 1 ? leftOver / 2 : 0;
    const double extra = slots > 1 ? leftOver / (slots - 1) : 0;
    double cross = insetCrossStart + offset;
    for (int i = line.first; i < line.first + line.count; ++i) {
      const gfx::Size s = sizes[size_t(i)];
      out.items[size_t(i)] = make(cross, position + (extent - mainOf(s)) / 2, crossOf(s), mainOf(s));
      cross += crossOf(s) + spacing + extra;
    }
    // These values let layoutAttributesForElementsInRect skip whole lines by their main-axis
    // range.
    line.start = position;
    line.extent = extent;
    position += extent;
    // The last line is followed by the inset's end, not by line spacing.
    if (!last) position += lineSpacing;
    // A negative line spacing lets the next line start before this one ends, which breaks the
    // ordering the range search relies on.
    if (lineSpacing < 0) ordered_ = false;
  }

  position += insetMainEnd;
  // A negative main-axis inset lets lines or the next section reach back over earlier content.
  if (insetMainStart < 0 || insetMainEnd < 0) ordered_ = false;
  const double footerExtent = mainOf(sizeOf(content.flowReferenceSizeForFooter(index).value_or(footerSize_)));
  if (footerExtent > 0) {
    out.footer = make(0, position, viewportCross, footerExtent);
    position += footerExtent;
  }
  // The section frame spans from the header's start to the footer's end, across the full viewport.
  out.frame = make(0, sectionStart, viewportCross, position - sectionStart);
}

// --- Results -----------------------------------------------------------------------------------

int CollectionViewFlowLayout::numberOfItems(int section) const {
  // Returning 0 for an out-of-range section also makes layoutAttributesForItem reject that section
  // before sections_ is indexed.
  if (section < 0 || section >= numberOfSections()) return 0;
  return int(sections_[size_t(section)].items.size());
}

gfx::Rect CollectionViewFlowLayout::frameOfSection(int section) const {
  if (section < 0 || section >= numberOfSections()) return {};
  return sections_[size_t(section)].frame;
}

std::optional<CollectionViewLayoutAttributes> CollectionViewFlowLayout::layoutAttributesForItem(
    const IndexPath& indexPath) const {
  if (indexPath.item() < 0 || indexPath.item() >= numberOfItems(indexPath.section)) return std::nullopt;
  return CollectionViewLayoutAttributes{CollectionViewLayoutAttributes::Category::Cell,
                                        {},
                                        indexPath,
                                        sections_[size_t(indexPath.section)].items[size_t(indexPath.item())]};
}

std::optional<CollectionViewLayoutAttributes> CollectionViewFlowLayout::layoutAttributesForSupplementaryView(
    std::string_view kind, const IndexPath& indexPath) const {
  if (indexPath.section < 0 || indexPath.section >= numberOfSections()) return std::nullopt;
  const Section& s = sections_[size_t(indexPath.section)];
  const std::optional<gfx::Rect>* frame = nullptr;
  // The kind is matched by its characters, so any other string gives nothing.
  if (kind == CollectionElementKindSectionHeader) frame = &s.header;
  else if (kind == CollectionElementKindSectionFooter) frame = &s.footer;
  if (!frame || !frame->has_value()) return std::nullopt;
  return CollectionViewLayoutAttributes{CollectionViewLayoutAttributes::Category::SupplementaryView, std::string(kind),
                                        IndexPath{indexPath.section, 0}, **frame};
}

std::vector<CollectionViewLayoutAttributes> CollectionViewFlowLayout::layoutAttributesForElementsInRect(
    const gfx::Rect& rect) const {
  std::vector<CollectionViewLayoutAttributes> out;
  const bool vertical = direction_ == CollectionViewScrollDirection::Vertical;
  // Without negative spacings or insets, sections and lines lie in order along the scroll axis:
  // skip those ending before the rect and stop at the first starting after it.
  const double lo = ordered_ ? (vertical ? rect.minY() : rect.minX()) : -INFINITY;
  const double hi = ordered_ ? (vertical ? rect.maxY() : rect.maxX()) : INFINITY;
  using Category = CollectionViewLayoutAttributes::Category;
  // partition_point needs the predicate to hold for a prefix only, which is true while section
  // ends never go back.
  auto firstSection = std::partition_point(sections_.begin(), sections_.end(),
                                           [&](const Section& s) { return mainEnd(s.frame) <= lo; });
  for (auto it = firstSection; it != sections_.end() && mainStart(it->frame) < hi; ++it) {
    const int section = int(it - sections_.begin());
    if (it->header && it->header->intersects(rect))
      out.push_back(
          {Category::SupplementaryView, std::string(CollectionElementKindSectionHeader), {section, 0}, *it->header});
    auto firstLine = std::partition_point(it->lines.begin(), it->lines.end(),
                                          [&](const Line& l) { return l.start + l.extent <= lo; });
    for (auto line = firstLine; line != it->lines.end() && line->start < hi; ++line)
      for (int i = line->first; i < line->first + line->count; ++i)
        if (it->items[size_t(i)].intersects(rect))
          out.push_back({Category::Cell, {}, {section, i}, it->items[size_t(i)]});
    if (it->footer && it->footer->intersects(rect))
      out.push_back(
          {Category::SupplementaryView, std::string(CollectionElementKindSectionFooter), {section, 0}, *it->footer});
  }
  return out;
}

}  // namespace ui
