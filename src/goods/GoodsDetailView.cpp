/*
 * The goods page's list view. It registers the list, grid and header classes under the view
 * model's identifiers, and makes a GoodsDetailViewModel for the picture. That model serves as the
 * collection's data source and delegate. create adds refresh once the view is owned. A
 * picture-deletion notification removes the matching row from both the model and the collection.
 */
#include "goods/GoodsDetailView.h"

#include "Managers/AppConstants.h"
#include "feeds/cells/TimelineGridCell.h"
#include "feeds/cells/TimelineViewCell.h"
#include "goods/GoodsDetailHeaderView.h"

namespace kv {

std::vector<ListCellClass> GoodsDetailView::registerClasses() {
  return {ListCellClass::of<TimelineViewCell>(GoodsDetailViewModel::kListCellIdentifier),
          ListCellClass::of<TimelineGridCell>(GoodsDetailViewModel::kGridCellIdentifier),
          ListCellClass::of<GoodsDetailHeaderView>(GoodsDetailViewModel::kHeaderIdentifier,
                                                   std::string(ui::CollectionElementKindSectionHeader))};
}

GoodsDetailView::GoodsDetailView(const gfx::Rect& frame, const Text& pictureId) {
  auto model = std::make_shared<GoodsDetailViewModel>(pictureId);
  initCollectionViewWithFrame<GoodsDetailView>(frame, model);
  auto collection = collectionView();
  collection->setDataSource(model);
  collection->setDelegate(model);
  const gfx::EdgeInsets insets{kTopInset, 0, 0, 0};
  collection->setContentInset(insets);
  collection->setScrollIndicatorInsets(insets);
  showRequsetLoadingAnimating();
  // The token goes with this view, so the observer never outlives it.
  deleteToken_ = fnd::NotificationCenter::defaultCenter()->addObserver(
      NotificationDeletePicture,
      [this](const fnd::Notification& notification) { deletePictureNotification(notification); });
}

std::shared_ptr<GoodsDetailView> GoodsDetailView::create(const gfx::Rect& frame, const Text& pictureId) {
  // The constructor is private, so create builds the view with new rather than make_shared.
  std::shared_ptr<GoodsDetailView> view(new GoodsDetailView(frame, pictureId));
  // Called only after the shared_ptr owns the view, matching the header's first-page-once-owned
  // rule.
  view->addRefreshWithType(2, true);
  return view;
}

void GoodsDetailView::deletePictureNotification(const fnd::Notification& notification) {
  auto deleted = notification.objectAs<PictureModel>();
  // Deleted pictures without an id are ignored.
  if (!deleted || !deleted->picid) return;
  // The collection is told only when the model actually removed a row, so the item count stays in
  // step. The row is in section 0.
  if (auto row = goodsViewModel()->removeFirstPictureWithId(deleted->picid))
    (void)collectionView()->deleteItemsAtIndexPaths({ui::IndexPath::forItem(*row, 0)});
}

}  // namespace kv
