/*
 * Builds the goods list. create constructs the view and only then runs commonInit, because
 * shared_from_this cannot work inside a constructor. commonInit makes the table with this view as
 * source and delegate, then copies in the non-null goods. It then either reloads the table or adds
 * the loading and empty-text placeholders. Row count, cells and taps are then all served from that
 * filtered copy.
 */
#include "feeds/feature/FeaturesGoodsView.h"

#include "Managers/GlobalManager.h"
#include "base/EmptyState.h"
#include "feeds/feature/FeatureListTable.h"
#include "feeds/feature/FeaturesGoodsCell.h"
#include "web/KVWebViewController.h"

namespace kv {

std::shared_ptr<FeaturesGoodsView> FeaturesGoodsView::create(const gfx::Rect& frame,
                                                             const ModelList<GoodsModel>& goodsData) {
  // Plain new because the constructor is private, which also forces every instance through create
  // and so through commonInit.
  std::shared_ptr<FeaturesGoodsView> view(new FeaturesGoodsView(frame));
  view->commonInit(goodsData);
  return view;
}

void FeaturesGoodsView::commonInit(const ModelList<GoodsModel>& goodsData) {
  auto self = std::static_pointer_cast<FeaturesGoodsView>(shared_from_this());
  tableView_ = makeFeatureListTable(bounds(), self);
  tableView_->setSeparatorColor(gfx::Color::whiteColor());
  tableView_->setRowHeight(kRowHeight);
  tableView_->registerClass<FeaturesGoodsCell>(kCellIdentifier);
  addSubview(tableView_);
  // No separators after the last row.
  tableView_->setTableFooterView(std::make_shared<ui::View>());

  // Null entries are dropped here, so every model dereferenced in didSelectRowAtIndexPath is
  // non-null.
  for (const auto& goods : goodsData)
    if (goods) dataSource_.push_back(goods);
  if (!dataSource_.empty()) {
    tableView_->reloadData();
  } else {
    // With no goods, reloadData is skipped and the placeholders show over a table whose count
    // stays zero.
    addEmptyDataLoadingView(*tableView_);
    addEmptyTextPlaceholder(*tableView_, kEmptyText);
  }
}

int FeaturesGoodsView::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(dataSource_.size()); }

std::shared_ptr<ui::TableViewCell> FeaturesGoodsView::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                            const ui::IndexPath& indexPath) {
  auto cell = std::static_pointer_cast<FeaturesGoodsCell>(
      tableView.dequeueReusableCellWithIdentifier(kCellIdentifier, indexPath));
  cell->setGoodsModel(dataSource_.at(static_cast<size_t>(indexPath.row)));
  return cell;
}

void FeaturesGoodsView::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  // at() throws std::out_of_range for a row index beyond the filtered list.
  const auto& goods = dataSource_.at(static_cast<size_t>(indexPath.row));
  // Only a web page opens: a link of another kind (or none) is not handed to the web view.
  if (auto web = makeGoodsShopPage(*goods)) GlobalManager::sharedManager()->pushOnCurrentNavigation(web);
}

}  // namespace kv
