/*
 * Wires the following page. The constructor gives the base list a HomeFollowViewModel as the
 * collection view's source and delegate, starts the loading animation and refresh, and subscribes
 * to picture deletions. requestData, insertNewPictureModel and the deletion handler each hand this
 * whole view to a shared picture-list helper.
 */
#include "feeds/home/HomeFollowView.h"

#include "Managers/AppConstants.h"
#include "feeds/cells/PictureListRows.h"
#include "feeds/cells/TimelineViewCell.h"

namespace kv {

std::vector<ListCellClass> HomeFollowView::registerClasses() {
  return {ListCellClass::of<TimelineViewCell>(HomeFollowViewModel::kCellIdentifier)};
}

HomeFollowView::HomeFollowView(const gfx::Rect& frame) {
  auto model = std::make_shared<HomeFollowViewModel>();
  initCollectionViewWithFrame<HomeFollowView>(frame, model);
  // The model object is both source and delegate, so counts, cells, sizes and taps all come from
  // the same rows.
  collectionView()->setDataSource(model);
  collectionView()->setDelegate(model);
  const gfx::EdgeInsets insets{64, 0, 49, 0};
  collectionView()->setContentInset(insets);
  collectionView()->setScrollIndicatorInsets(insets);
  showRequsetLoadingAnimating();
  addRefreshWithType(2, true);
  // The token goes with this view, so the observer never outlives it.
  deleteObserver_ = fnd::NotificationCenter::defaultCenter()->addObserver(
      NotificationDeletePicture,
      [this](const fnd::Notification& notification) { deletePictureNotification(notification); });
}

void HomeFollowView::requestData() { reloadPictureList(*this); }

void HomeFollowView::insertNewPictureModel(const std::shared_ptr<PictureModel>& picture) {
  insertPictureFirst(*this, picture);
}

void HomeFollowView::deletePictureNotification(const fnd::Notification& notification) {
  removeDeletedPicture(*this, notification);
}

}  // namespace kv
