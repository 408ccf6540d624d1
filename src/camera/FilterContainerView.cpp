/*
 * Builds the filter strip, a horizontal collection view with one item per entry of the shared
 * filter table, sized for either the 480-point-tall screen or any other. Use create() rather than
 * the constructor alone: the view must be handed to the list as data source and delegate through a
 * shared_ptr, and none exists while the constructor runs. The list then asks
 * numberOfItemsInSection and cellForItemAtIndexPath for its items, each cell filled from
 * filterEntries(). A tap goes through didSelectItemAtIndexPath to the stored block.
 */
#include "camera/FilterContainerView.h"

#include <cmath>
#include <limits>

#include "platform/ui/core/screen.h"

namespace kv {

namespace {

// True only when the main screen is 480 points tall, compared within machine epsilon rather than
// with ==; a 568-point screen is 88 away, so false.
bool smallScreen() {
  return std::abs(ui::Screen::main().bounds().size.height - 480) < std::numeric_limits<double>::epsilon();
}

}  // namespace

const std::vector<fnd::Value>& FilterContainerView::filterEntries() {
  // A function-local static set by a lambda is built once, on the first call, and C++11 makes that
  // initialisation thread-safe; every caller gets the same vector, and the table's order is the
  // item order of the list.
  static const std::vector<fnd::Value> entries = [] {
    const std::pair<const char*, const char*> table[] = {
        {"filter_normal", "无"},      {"filter_amaro", "天青"},     {"filter_rise", "拾夏"},
        {"filter_hudson", "朝雨"},    {"filter_xproii", "琉璃"},    {"filter_sierra", "婉清"},
        {"filter_lomofi", "菁菁"},    {"filter_earlybird", "夏阳"}, {"filter_sutro", "晚秋"},
        {"filter_toaster", "落霞"},   {"filter_brannan", "素秋"},   {"filter_inkwell", "白驹"},
        {"filter_walden", "春光"},    {"filter_hefe", "花间"},      {"filter_valencia", "流岚"},
        {"filter_nashville", "木槿"}, {"filter_1977", "海棠"},      {"filter_lordkelvin", "绚烂"},
    };
    std::vector<fnd::Value> list;
    // Each pair becomes an object {"image": resource name, "text": title}, the two keys the cell
    // reads back.
    for (const auto& [image, text] : table) list.push_back({{"image", image}, {"text", text}});
    return list;
  }();
  return entries;
}

FilterContainerView::FilterContainerView(const gfx::Rect& frame) : ui::View(frame) {
  const bool small = smallScreen();
  auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
  layout->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
  // On the small screen items are 71 × 104 with 5-point spacing and insets; otherwise 100 × 145
  // with 10. The item width equals FilterContainerViewCell::thumbnailSide(), so the thumbnail
  // spans the cell.
  layout->setItemSize(small ? gfx::Size{71, 104} : gfx::Size{100, 145});
  layout->setMinimumLineSpacing(small ? 5 : 10);
  layout->setSectionInset(small ? gfx::EdgeInsets{5, 5, 0, 5} : gfx::EdgeInsets{15, 10, 0, 10});
  // Sized to bounds() and flexible in both directions, so the list follows this view's frame.
  listView_ = std::make_shared<ui::CollectionView>(bounds(), layout);
  listView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
  listView_->setBackgroundColor(FilterContainerViewCell::backgroundColour());
  listView_->setShowsHorizontalScrollIndicator(false);
  // Must match the identifier cellForItemAtIndexPath dequeues with.
  listView_->registerClass<FilterContainerViewCell>(kCellIdentifier);
  addSubview(listView_);
}

std::shared_ptr<FilterContainerView> FilterContainerView::create(const gfx::Rect& frame) {
  auto view = std::make_shared<FilterContainerView>(frame);
  view->listView_->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(view));
  view->listView_->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(view));
  // Runs after the data source and delegate are set; selectedIndex_ is already 0, so this mainly
  // selects the first item on the list.
  view->setSelectedIndex(0);
  return view;
}

void FilterContainerView::setSelectedIndex(long index) {
  selectedIndex_ = index;
  // The index is narrowed to int and given to the list unchecked, selecting with animation and no
  // scroll.
  listView_->selectItemAtIndexPath(ui::IndexPath::forItem(int(index), 0), true, ui::CollectionViewScrollPosition::None);
}

int FilterContainerView::numberOfItemsInSection(ui::CollectionView&, int) { return int(filterEntries().size()); }

std::shared_ptr<ui::CollectionViewCell> FilterContainerView::cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                                    const ui::IndexPath& indexPath) {
  auto cell = collectionView.dequeueReusableCellWithReuseIdentifier<FilterContainerViewCell>(kCellIdentifier,
                                                                                             indexPath);
  // Checks the item against the 18-entry table, so an index outside 0 to 17 returns the dequeued
  // cell unchanged instead of reading past the vector.
  if (cell && indexPath.item() >= 0 && size_t(indexPath.item()) < filterEntries().size())
    cell->setFilterAttributes(filterEntries()[size_t(indexPath.item())]);
  return cell;
}

void FilterContainerView::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath) {
  // With no block set a tap does nothing here.
  if (filterSelectedBlock_) filterSelectedBlock_(indexPath.item());
}

}  // namespace kv
