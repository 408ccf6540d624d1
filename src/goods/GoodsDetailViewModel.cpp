/*
 * Fetches pages of pictures for one picture id from "goods_detail" and serves them to a collection
 * view as list cards or grid tiles, chosen by styleType_. requestData builds the parameters,
 * creates one request object on first use and reuses it, and passes each answer to applyPage
 * together with the page request captured when it was sent. The goods record taken from answers
 * fills the section header, whose style control calls back into changeTopicStyle. The layout
 * methods return sizes, insets and spacing for the current style. Callbacks hold the model weakly,
 * so a model released before its answer arrives ignores it.
 */
#include "goods/GoodsDetailViewModel.h"

#include "Managers/AccountManager.h"
#include "base/ScreenSize.h"
#include "feeds/cells/TimelineGridCell.h"
#include "feeds/cells/TimelineViewCell.h"
#include "goods/GoodsDetailHeaderView.h"
#include "models/ListModels.h"
#include "platform/ui/core/screen.h"

namespace kv {

namespace {

constexpr char kEndpoint[] = "goods_detail";

}  // namespace

// A null result covers both an out-of-range index and a row that is not a PictureModel.
std::shared_ptr<PictureModel> GoodsDetailViewModel::pictureAt(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= dataSource().size()) return nullptr;
  return std::dynamic_pointer_cast<PictureModel>(dataSource()[static_cast<size_t>(index)]);
}

// Rows of other types are dropped, so positions in this list need not match item indices.
ModelList<PictureModel> GoodsDetailViewModel::pictures() const {
  ModelList<PictureModel> out;
  for (const auto& row : dataSource())
    if (auto picture = std::dynamic_pointer_cast<PictureModel>(row)) out.push_back(picture);
  return out;
}

void GoodsDetailViewModel::requestData() {
  // A fresh load always restarts at page 1, while load-more keeps the current page number.
  if (!isLoadMore()) setPageNum(1);
  fnd::Value parameters = fnd::Value::object();
  auto account = AccountManager::sharedManager();
  parameters.update(account->signInParameters());
  parameters["page"] = pageNum();
  parameters["picid"] = pictureId_.value_or("");
  // The request is built once, so its class table, 20 s timeout and 60 s cache window apply to
  // every later page.
  if (!request_) {
    request_ = std::make_shared<KVHTTPRequest>(ModelClassTable{{kEndpoint, &GoodsDataModel::classInfo()}});
    request_->setTimeoutInterval(kTimeoutInterval);
    request_->setTimeinFromCache(kCacheWindow);
  }
  // The page state is captured before sending, so the answer is applied to the load it belongs to
  // even if another load starts meanwhile.
  const PageRequest sent = pageRequest();
  std::weak_ptr<GoodsDetailViewModel> weak = weak_from_this();
  request_->getRequest<GoodsDataModel>(
      kEndpoint, parameters,
      [weak, sent](const std::shared_ptr<GoodsDataModel>& answer) {
        auto self = weak.lock();
        if (!self) return;
        // An answer without goods keeps the previous record.
        if (answer->goods) {
          self->goodsModel_ = answer->goods;
          self->goodsModel_->picid = self->pictureId_;
        }
        const auto& pictures = answer->pictures;
        // With kFullPage at 20, a page of 20 pictures passes true and a page of 19 passes false.
        self->applyPage(sent, RowList(pictures.begin(), pictures.end()), pictures.size() >= kFullPage);
      },
      [weak](const fnd::Error& error) {
        if (auto self = weak.lock()) self->applyFailure(error);
      });
}

void GoodsDetailViewModel::changeTopicStyle(long style) {
  styleType_ = style;
  // With no rows there is nothing to restyle, so a load starts; otherwise only a reload is
  // reported.
  if (dataSource().empty()) requestData();
  else report(kListReload);
}

int GoodsDetailViewModel::numberOfItemsInSection(ui::CollectionView&, int) {
  return static_cast<int>(dataSource().size());
}

std::shared_ptr<ui::CollectionViewCell> GoodsDetailViewModel::cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                                     const ui::IndexPath& indexPath) {
  // Any style other than list falls through to the grid cell.
  if (styleType_ == kGoodsDetailStyleList) {
    auto cell = collectionView.dequeueReusableCellWithReuseIdentifier<TimelineViewCell>(kListCellIdentifier, indexPath);
    if (cell) cell->setPicture(pictureAt(indexPath.item()));
    return cell;
  }
  auto cell = collectionView.dequeueReusableCellWithReuseIdentifier<TimelineGridCell>(kGridCellIdentifier, indexPath);
  if (cell) cell->setPictureModel(pictureAt(indexPath.item()));
  return cell;
}

std::shared_ptr<ui::CollectionReusableView> GoodsDetailViewModel::viewForSupplementaryElementOfKind(
    ui::CollectionView& collectionView, std::string_view kind, const ui::IndexPath& indexPath) {
  if (kind != ui::CollectionElementKindSectionHeader) return nullptr;
  auto header = std::dynamic_pointer_cast<GoodsDetailHeaderView>(
      collectionView.dequeueReusableSupplementaryViewOfKind(kind, kHeaderIdentifier, indexPath));
  if (!header) return header;
  header->setGoodsModel(goodsModel_);
  std::weak_ptr<GoodsDetailViewModel> weak = weak_from_this();
  // The captured weak pointer keeps the header from holding the model alive.
  header->setGoodsStyleChangeAction([weak](int index) {
    if (auto self = weak.lock()) self->changeTopicStyle(index);
  });
  return header;
}

void GoodsDetailViewModel::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath) {
  if (auto action = didSelectItemAtIndexPathAction()) action(indexPath, dataSource());
}

std::optional<gfx::Size> GoodsDetailViewModel::sizeForItemAtIndexPath(ui::CollectionView&,
                                                                      ui::CollectionViewFlowLayout&,
                                                                      const ui::IndexPath& indexPath) {
  // On a 375-wide screen, list cards are 355 wide, and a missing row is measured as an empty
  // PictureModel.
  if (styleType_ != kGoodsDetailStyleList) return TimelineGridCell::itemSize();
  auto picture = pictureAt(indexPath.item());
  return gfx::Size{screenWidth() - 20,
                   TimelineViewCell::heighForCelltWithPictureModel(picture ? *picture : PictureModel())};
}

std::optional<gfx::EdgeInsets> GoodsDetailViewModel::insetForSectionAtIndex(ui::CollectionView&,
                                                                            ui::CollectionViewFlowLayout&, int) {
  return styleType_ == kGoodsDetailStyleList ? gfx::EdgeInsets{10, 0, 10, 0} : gfx::EdgeInsets{10, 10, 10, 10};
}

std::optional<double> GoodsDetailViewModel::minimumLineSpacingForSectionAtIndex(ui::CollectionView&,
                                                                                ui::CollectionViewFlowLayout&, int) {
  return styleType_ == kGoodsDetailStyleList ? 20 : 10;
}

std::optional<double> GoodsDetailViewModel::minimumInteritemSpacingForSectionAtIndex(ui::CollectionView&,
                                                                                     ui::CollectionViewFlowLayout&,
                                                                                     int) {
  return 10;
}

std::optional<gfx::Size> GoodsDetailViewModel::referenceSizeForHeaderInSection(ui::CollectionView&,
                                                                               ui::CollectionViewFlowLayout&, int) {
  // A zero size hides the header until the first pictures arrive.
  if (dataSource().empty()) return gfx::Size{0, 0};
  return gfx::Size{screenWidth(), GoodsDetailHeaderView::HeightForHeaderWithGoodsModel(goodsModel_)};
}

}  // namespace kv
