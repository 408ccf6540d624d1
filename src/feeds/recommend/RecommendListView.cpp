/*
 * Builds the related-content list and keeps it in step with deletions made elsewhere. Registration
 * supplies the grid tile, the topic or user card and the section header. The constructor makes one
 * RecommendViewModel and sets it as both the collection's data source and its delegate. It then
 * applies the 64-point top inset and starts the loading background. A delete-picture notification
 * removes the matching row from that view model first, then deletes just that item from the
 * collection.
 */
#include "feeds/recommend/RecommendListView.h"

#include "Managers/AppConstants.h"
#include "feeds/cells/TimelineGridCell.h"
#include "feeds/recommend/RecommendSectionHeaderView.h"
#include "feeds/recommend/RecommendSectionViewCell.h"
#include "platform/ui/lists/collection_view_flow_layout.h"

namespace kv {

// Only the header is registered under the section-header element kind; the other two are plain
// item cells.
std::vector<ListCellClass> RecommendListView::registerClasses() {
  return {ListCellClass::of<TimelineGridCell>(RecommendViewModel::kGridCellIdentifier),
          ListCellClass::of<RecommendSectionViewCell>(RecommendSectionViewCell::kReuseIdentifier),
          ListCellClass::of<RecommendSectionHeaderView>(RecommendSectionHeaderView::kReuseIdentifier,
                                                        std::string(ui::CollectionElementKindSectionHeader))};
}

RecommendListView::RecommendListView(const gfx::Rect& frame, std::shared_ptr<RecommendModel> recommend) {
  auto model = std::make_shared<RecommendViewModel>(std::move(recommend));
  initCollectionViewWithFrame<RecommendListView>(frame, model);
  auto collection = collectionView();
  collection->setDataSource(model);
  collection->setDelegate(model);
  collection->setContentInset(kContentInset);
  collection->setScrollIndicatorInsets(kContentInset);
  showRequsetLoadingAnimating();
  // The token goes with this view, so the observer never outlives it.
  deleteToken_ = fnd::NotificationCenter::defaultCenter()->addObserver(
      NotificationDeletePicture,
      [this](const fnd::Notification& notification) { deletePictureNotification(notification); });
}

std::shared_ptr<RecommendListView> RecommendListView::create(const gfx::Rect& frame,
                                                             std::shared_ptr<RecommendModel> recommend) {
  std::shared_ptr<RecommendListView> view(new RecommendListView(frame, std::move(recommend)));
  // This runs in create rather than in the constructor, so it acts on a view already held by a
  // shared_ptr.
  view->addRefreshWithType(2, true);
  return view;
}

void RecommendListView::deletePictureNotification(const fnd::Notification& notification) {
  auto deleted = notification.objectAs<PictureModel>();
  if (!deleted || !deleted->picid) return;
  // The view model drops the row before the collection deletes it, so the item count the
  // collection reads afterwards is already one less. When no picture has that id, the collection
  // is left alone.
  if (auto row = recommendViewModel()->removeFirstPictureWithId(deleted->picid))
    (void)collectionView()->deleteItemsAtIndexPaths(
        {ui::IndexPath::forItem(*row, RecommendViewModel::kPictureSection)});
}

}  // namespace kv
