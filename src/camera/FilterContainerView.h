#pragma once
// The camera's filter menu: a horizontal strip of the eighteen filters under the square photo,
// each a thumbnail with its title in the order of the filter types, the chosen one framed in
// red. A tap reports the filter's index through filterSelectedBlock; the owner makes it the
// camera's filter. Main thread only. Made with create().
#include <functional>
#include <memory>
#include <vector>

#include "camera/FilterContainerViewCell.h"
#include "platform/ui/lists/collection_view.h"

namespace kv {

class FilterContainerView : public ui::View, public ui::CollectionViewDataSource, public ui::CollectionViewDelegate {
 public:
  static constexpr const char* kCellIdentifier = "FilterCellIdentifier";
  // The strip's height the camera gives it: 109 on a 480-point-tall screen, else 160.
  static constexpr double kHeight = 160, kSmallHeight = 109;

  // initWithFrame:: the menu with item 0 selected.
  static std::shared_ptr<FilterContainerView> create(const gfx::Rect& frame);
  explicit FilterContainerView(const gfx::Rect& frame);
  std::string className() const override { return "FilterContainerView"; }

  // The eighteen entries in type order, {"image", "text"}: built once, shared by every menu.
  static const std::vector<fnd::Value>& filterEntries();
  const std::vector<fnd::Value>& filterDataSource() const { return filterEntries(); }

  using FilterSelectedBlock = std::function<void(long index)>;
  const FilterSelectedBlock& filterSelectedBlock() const { return filterSelectedBlock_; }
  void setFilterSelectedBlock(FilterSelectedBlock block) { filterSelectedBlock_ = std::move(block); }

  // The index last given to setSelectedIndex (a tap does not change it).
  long selectedIndex() const { return selectedIndex_; }
  // Stores the index and selects its item, animated, without scrolling.
  void setSelectedIndex(long index);

  const std::shared_ptr<ui::CollectionView>& listView() const { return listView_; }

  // The list.
  int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
  std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                 const ui::IndexPath& indexPath) override;
  void didSelectItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;

 private:
  FilterSelectedBlock filterSelectedBlock_;
  long selectedIndex_ = 0;
  std::shared_ptr<ui::CollectionView> listView_;
};

}  // namespace kv
