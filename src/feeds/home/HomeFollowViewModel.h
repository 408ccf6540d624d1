#pragma once
// The following timeline's rows (PictureModel, newest first) and their loading from "timeline":
// the first page, newer pictures on a pull-down (put on top) and older ones on a load-more
// (appended), paged by the rows' times. Signed in, the rows are the account's own timeline:
// they go when its session ends, and a page asked for in an ended session is dropped. It serves
// the list's collection view as data source and layout delegate: one picture card per row. Main
// thread only.
#include <memory>

#include "base/BaseViewModel.h"
#include "models/CoreModels.h"
#include "network/KVHTTPRequest.h"
#include "platform/ui/lists/collection_view.h"

namespace kv {

class HomeFollowViewModel : public BaseViewModel,
                            public ui::CollectionViewDataSource,
                            public ui::CollectionViewDelegate,
                            public std::enable_shared_from_this<HomeFollowViewModel> {
 public:
  static constexpr char kCellIdentifier[] = "HomeFollowTimelineViewCell";
  static constexpr double kTimeoutInterval = 20;

  HomeFollowViewModel() { setHoldsAccountData(true); }

  // One GET of "timeline": the sign-in parameters when signed in, "page" and, for a pull-down
  // or load-more with rows, "time" and "pull_type". Reports the rows appended (load-more), put
  // on top (pull-down) or replacing the list, nothing new for an empty answer, or the failure;
  // the rows stay on failure.
  void requestData() override;

  // The request object, made by the first request and kept; no cache window, so answers never
  // come from the answer cache first.
  const std::shared_ptr<KVHTTPRequest>& request() const { return request_; }

  // The picture of row `index`, or none.
  std::shared_ptr<PictureModel> pictureAt(int index) const;
  // Every row as a picture, in order.
  ModelList<PictureModel> pictures() const;

  int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
  std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                 const ui::IndexPath& indexPath) override;
  void didSelectItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;
  std::optional<gfx::Size> sizeForItemAtIndexPath(ui::CollectionView& collectionView,
                                                  ui::CollectionViewFlowLayout& layout,
                                                  const ui::IndexPath& indexPath) override;
  std::optional<gfx::EdgeInsets> insetForSectionAtIndex(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                                        int) override {
    return gfx::EdgeInsets{10, 0, 10, 0};
  }
  std::optional<double> minimumLineSpacingForSectionAtIndex(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                                            int) override {
    return 20;
  }
  std::optional<double> minimumInteritemSpacingForSectionAtIndex(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                                                 int) override {
    return 10;
  }

 private:
  std::shared_ptr<KVHTTPRequest> request_;
};

}  // namespace kv
