#include "pin/GoodsSearchViewModel.h"

#include "Managers/GPSManager.h"
#include "models/ListModels.h"
#include "network/KVHTTPRequest.h"
#include "pin/GoodsSearchViewCell.h"

namespace kv {

fnd::ObserverToken GoodsSearchViewModel::observeIsWillBeginDragging(FlagObserver fn, fnd::ObserveOption option) {
  return isWillBeginDragging_.observe(std::move(fn), option);
}

void GoodsSearchViewModel::requestWithKeywords(Text keywords, long goodsType) {
  keywords_ = std::move(keywords);
  goodsType_ = goodsType;
  setIsLoadMore(false);
  requestData();
}

void GoodsSearchViewModel::requestData() {
  // A new first page ends the paging of the rows shown: a load-more started meanwhile would
  // ask for a page of the old search, and its answer would drop the new one's.
  if (!isLoadMore()) {
    if (auto action = loadMoreEnabledAction()) action(false);
  }
  fnd::Value parameters = pagingParameters(false);
  parameters["type"] = goodsType_;
  if (keywords_ && !keywords_->empty()) parameters["keyword"] = *keywords_;
  const svc::LocationCoordinate2D here = GPSManager::sharedManager()->coordinate2D();
  parameters["longitude"] = here.longitude;
  parameters["latitude"] = here.latitude;

  if (!request_) {
    request_ = std::make_shared<KVHTTPRequest>(ModelClassTable{{kEndpoint, &GoodsDataModel::classInfo()}});
    request_->setTimeoutInterval(kRequestTimeout);
    request_->setTimeinFromCache(kCacheWindow);
  }

  // The generation, not a cancel, keeps an earlier answer out: a cancelled GET is still
  // answered from the answer cache, and a cached answer arrives before this call returns.
  const unsigned long generation = ++generation_;
  std::weak_ptr<GoodsSearchViewModel> weak = weak_from_this();
  auto current = [weak, generation]() -> std::shared_ptr<GoodsSearchViewModel> {
    auto self = weak.lock();
    return self && self->generation_ == generation ? self : nullptr;
  };
  request_->getRequest<GoodsDataModel>(
      kEndpoint, parameters,
      [current](const std::shared_ptr<GoodsDataModel>& page) {
        if (auto self = current()) self->applyAnswer(page);
      },
      [current](const fnd::Error& error) {
        if (auto self = current()) self->applyFailure(error);
      });
}

void GoodsSearchViewModel::applyAnswer(const ModelPtr& answer) {
  RowList rows;
  if (auto page = std::dynamic_pointer_cast<GoodsDataModel>(answer)) rows.assign(page->data.begin(), page->data.end());
  if (rows.empty() && !isLoadMore()) {
    // An empty first page: the list shows that nothing was found, not an earlier search's rows.
    dataSource().clear();
    report(kListReload);
    if (auto action = loadMoreEnabledAction()) action(false);
    return;
  }
  const bool fullPage = rows.size() >= kFullPage;
  applyPage(std::move(rows), fullPage, false, false);
}

int GoodsSearchViewModel::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(dataSource().size()); }

std::shared_ptr<ui::TableViewCell> GoodsSearchViewModel::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                               const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<GoodsSearchViewCell>(
      tableView.dequeueReusableCellWithIdentifier(kCellIdentifier, indexPath));
  if (!cell || indexPath.row < 0 || indexPath.row >= static_cast<int>(dataSource().size())) return cell;
  cell->setGoodsModel(std::dynamic_pointer_cast<GoodsModel>(dataSource()[indexPath.row]));
  return cell;
}

void GoodsSearchViewModel::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
  if (auto action = didSelectItemAtIndexPathAction()) action(indexPath, dataSource());
}

void GoodsSearchViewModel::scrollViewWillBeginDragging(ui::ScrollView&) { isWillBeginDragging_.set(true); }

}  // namespace kv
