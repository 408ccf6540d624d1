#include "feeds/home/HomeFollowView.h"

#include "Managers/GlobalManager/AppConstants.h"
#include "feeds/cells/TimelineViewCell.h"

namespace kv {

std::vector<ListCellClass> HomeFollowView::registerClasses() {
  return {ListCellClass::of<TimelineViewCell>(HomeFollowViewModel::kCellIdentifier)};
}

HomeFollowView::HomeFollowView(const gfx::Rect& frame) {
  auto model = std::make_shared<HomeFollowViewModel>();
  initCollectionViewWithFrame<HomeFollowView>(frame, model);
  collectionView()->setDataSource(model);
  collectionView()->setDelegate(model);
  const gfx::EdgeInsets insets{64, 0, 49, 0};
  collectionView()->setContentInset(insets);
  collectionView()->setScrollIndicatorInsets(insets);
  showRequsetLoadingAnimating();
  addRefreshWithType(2, true);
  // The token goes with this view, so the observer never outlives it.
  deleteObserver_ = fnd::NotificationCenter::defaultCenter()->addObserver(
      NotificationDeletePicture, [this](const fnd::Notification& notification) { deletePictureNotification(notification); });
}

void HomeFollowView::requestData() {
  auto model = viewModel();
  model->setRefreshType(kRefreshPlain);
  model->setIsLoadMore(false);
  model->requestData();
}

void HomeFollowView::insertNewPictureModel(const std::shared_ptr<PictureModel>& picture) {
  if (!picture) {
    requestData();
    return;
  }
  auto& rows = viewModel()->dataSource();
  rows.insert(rows.begin(), picture);
  (void)collectionView()->insertItemsAtIndexPaths({ui::IndexPath::forItem(0, 0)});
}

void HomeFollowView::deletePictureNotification(const fnd::Notification& notification) {
  auto deleted = notification.objectAs<PictureModel>();
  if (!deleted || !deleted->picid) return;
  auto& rows = viewModel()->dataSource();
  for (size_t i = 0; i < rows.size(); ++i) {
    auto picture = std::dynamic_pointer_cast<PictureModel>(rows[i]);
    if (!picture || picture->picid != deleted->picid) continue;
    rows.erase(rows.begin() + static_cast<long>(i));
    (void)collectionView()->deleteItemsAtIndexPaths({ui::IndexPath::forItem(static_cast<int>(i), 0)});
    return;
  }
}

}  // namespace kv
