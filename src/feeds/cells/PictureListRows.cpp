/*
 * Applies outside publish and delete events to a picture list's rows and its collection view. Each
 * change is made to dataSource() first and then told to the collection view at the same index, so
 * the view's item count stays in step with the rows.
 */
#include "feeds/cells/PictureListRows.h"

namespace kv {

void reloadPictureList(BaseListView& list) {
  auto model = list.viewModel();
  // The refresh type and the load-more flag are reset before the request, so the answer replaces
  // the rows.
  model->setRefreshType(kRefreshPlain);
  model->setIsLoadMore(false);
  model->requestData();
}

void insertPictureFirst(BaseListView& list, const std::shared_ptr<PictureModel>& picture) {
  if (!picture) {
    reloadPictureList(list);
    return;
  }
  auto& rows = list.viewModel()->dataSource();
  // A publish retried after the program ended may be on the server, and so in the list, already.
  if (picture->picid)
    for (const auto& row : rows)
      if (auto shown = std::dynamic_pointer_cast<PictureModel>(row); shown && shown->picid == picture->picid) return;
  // The row goes in before the view is told, so the insert finds one more row than before.
  rows.insert(rows.begin(), picture);
  (void)list.collectionView()->insertItemsAtIndexPaths({ui::IndexPath::forItem(0, 0)});
}

void removeDeletedPicture(BaseListView& list, const fnd::Notification& notification) {
  auto deleted = notification.objectAs<PictureModel>();
  if (!deleted || !deleted->picid) return;
  auto& rows = list.viewModel()->dataSource();
  for (size_t i = 0; i < rows.size(); ++i) {
    auto picture = std::dynamic_pointer_cast<PictureModel>(rows[i]);
    // Rows that are not pictures are passed over, and the loop stops at the first match, so any
    // later duplicate stays.
    if (!picture || picture->picid != deleted->picid) continue;
    rows.erase(rows.begin() + static_cast<long>(i));
    (void)list.collectionView()->deleteItemsAtIndexPaths({ui::IndexPath::forItem(static_cast<int>(i), 0)});
    return;
  }
}

}  // namespace kv
