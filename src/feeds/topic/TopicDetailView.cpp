/*
 * Wires a topic's picture list to its view model, which becomes the list's data source and
 * delegate and so decides cells, sizes and the header. This view only sets the insets, loading
 * animation, empty text and refresh, and listens for deleted pictures. Both public constructors
 * build the view model, from a topic or from an id, and hand it to the private constructor.
 */
#include "feeds/topic/TopicDetailView.h"

#include "Managers/AppConstants.h"
#include "feeds/cells/PictureListRows.h"
#include "feeds/cells/TimelineGridCell.h"
#include "feeds/cells/TimelineViewCell.h"
#include "feeds/topic/TopicDetailHeaderView.h"

namespace kv {

// Registers the card cell, the grid cell and the section header under the identifiers the view
// model later dequeues them with.
std::vector<ListCellClass> TopicDetailView::registerClasses() {
  return {ListCellClass::of<TimelineViewCell>(TopicDetailViewModel::kTimelineCellIdentifier),
          ListCellClass::of<TimelineGridCell>(TopicDetailViewModel::kGridCellIdentifier),
          ListCellClass::of<TopicDetailHeaderView>(TopicDetailViewModel::kHeaderIdentifier,
                                                   std::string(ui::CollectionElementKindSectionHeader))};
}

TopicDetailView::TopicDetailView(const gfx::Rect& frame, std::shared_ptr<TopicModel> topicModel)
    : TopicDetailView(frame, std::make_shared<TopicDetailViewModel>(std::move(topicModel))) {}

TopicDetailView::TopicDetailView(const gfx::Rect& frame, Text topicId)
    : TopicDetailView(frame, std::make_shared<TopicDetailViewModel>(std::move(topicId))) {}

TopicDetailView::TopicDetailView(const gfx::Rect& frame, std::shared_ptr<TopicDetailViewModel> model) {
  initCollectionViewWithFrame<TopicDetailView>(frame, model);
  collectionView()->setDataSource(model);
  collectionView()->setDelegate(model);
  // The 64-point top inset is the same offset at which the controller places the sort chooser.
  const gfx::EdgeInsets insets{64, 0, 0, 0};
  collectionView()->setContentInset(insets);
  collectionView()->setScrollIndicatorInsets(insets);
  showRequsetLoadingAnimating();
  showEmptyTextPlaceholder(kEmptyText);
  addRefreshWithType(2, true);
  // The token goes with this view, so the observer never outlives it.
  deleteObserver_ = fnd::NotificationCenter::defaultCenter()->addObserver(
      NotificationDeletePicture,
      [this](const fnd::Notification& notification) { deletePictureNotification(notification); });
}

void TopicDetailView::requestWithSortType(unsigned long sortType) { topicViewModel()->requestWithSortType(sortType); }

void TopicDetailView::insertNewPictureModel(const std::shared_ptr<PictureModel>& picture) {
  insertPictureFirst(*this, picture);
}

void TopicDetailView::deletePictureNotification(const fnd::Notification& notification) {
  removeDeletedPicture(*this, notification);
}

}  // namespace kv
