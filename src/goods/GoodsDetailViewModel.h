#pragma once
// The goods page's data: the goods record of the latest answer (for the header) and the
// pictures the goods item is pinned in, page by page from "goods_detail", shown as picture
// cards (list style, 0) or grid tiles (grid style, 1; the style at creation). It serves the
// collection view as data source and flow-layout delegate; the header section exists only while
// there are pictures. A page of twenty turns load-more on. Main thread only.
#include <memory>
#include <optional>

#include "base/BaseViewModel.h"
#include "models/CoreModels.h"
#include "network/KVHTTPRequest.h"
#include "platform/ui/lists/collection_view.h"

namespace kv {

enum GoodsDetailStyle : long { kGoodsDetailStyleList = 0, kGoodsDetailStyleGrid = 1 };

class GoodsDetailViewModel : public BaseViewModel,
                             public ui::CollectionViewDataSource,
                             public ui::CollectionViewDelegate,
                             public std::enable_shared_from_this<GoodsDetailViewModel> {
 public:
  static constexpr char kListCellIdentifier[] = "GoodsDetailListCellIdentifier";
  static constexpr char kGridCellIdentifier[] = "GoodsDetailGridCellIdentifier";
  static constexpr char kHeaderIdentifier[] = "GoodsDetailSectionHeaderIdentifier";
  static constexpr double kTimeoutInterval = 20;
  static constexpr double kCacheWindow = 60;
  static constexpr size_t kFullPage = 20;

  explicit GoodsDetailViewModel(Text pictureId) : pictureId_(std::move(pictureId)) {}

  const Text& pictureId() const { return pictureId_; }
  long styleType() const { return styleType_; }
  // The record of the latest answer that held one (its "picid" set to the page's picture); none
  // before.
  const std::shared_ptr<GoodsModel>& goodsModel() const { return goodsModel_; }
  const std::shared_ptr<KVHTTPRequest>& request() const { return request_; }
  std::shared_ptr<PictureModel> pictureAt(int index) const;
  ModelList<PictureModel> pictures() const;

  // GET page pageNum (page 1 unless loading more): the sign-in parameters only when signed in,
  // "page" and "picid". The answer is applied as the load it was sent as.
  void requestData() override;
  // Shows the pictures in style `style`: a load when there are none yet, else a reload.
  void changeTopicStyle(long style);

  int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
  std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                 const ui::IndexPath& indexPath) override;
  std::shared_ptr<ui::CollectionReusableView> viewForSupplementaryElementOfKind(
      ui::CollectionView& collectionView, std::string_view kind, const ui::IndexPath& indexPath) override;
  void didSelectItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;
  std::optional<gfx::Size> sizeForItemAtIndexPath(ui::CollectionView& collectionView,
                                                  ui::CollectionViewFlowLayout& layout,
                                                  const ui::IndexPath& indexPath) override;
  std::optional<gfx::EdgeInsets> insetForSectionAtIndex(ui::CollectionView& collectionView,
                                                        ui::CollectionViewFlowLayout& layout, int section) override;
  std::optional<double> minimumLineSpacingForSectionAtIndex(ui::CollectionView& collectionView,
                                                            ui::CollectionViewFlowLayout& layout, int section) override;
  std::optional<double> minimumInteritemSpacingForSectionAtIndex(ui::CollectionView& collectionView,
                                                                 ui::CollectionViewFlowLayout& layout,
                                                                 int section) override;
  std::optional<gfx::Size> referenceSizeForHeaderInSection(ui::CollectionView& collectionView,
                                                           ui::CollectionViewFlowLayout& layout, int section) override;

 private:
  Text pictureId_;
  long styleType_ = kGoodsDetailStyleGrid;
  std::shared_ptr<GoodsModel> goodsModel_;
  std::shared_ptr<KVHTTPRequest> request_;
};

}  // namespace kv
