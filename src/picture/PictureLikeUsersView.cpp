/*
 * Registers the single user-row cell class and builds the likers table on a new view model for the
 * picture. The constructor sets the table up and starts the loading animation.
 */
#include "picture/PictureLikeUsersView.h"

#include "search/SearchResultViewCell.h"

namespace kv {

std::vector<ListCellClass> PictureLikeUsersView::registerClasses() {
  return {ListCellClass::of<SearchResultViewCell>(PictureLikeUsersViewModel::kCellIdentifier)};
}

PictureLikeUsersView::PictureLikeUsersView(const gfx::Rect& frame, const Text& pictureId) {
  auto model = std::make_shared<PictureLikeUsersViewModel>(pictureId);
  initTableViewWithFrame<PictureLikeUsersView>(frame, model);
  setUpTable(model, kTopInset, kRowHeight);
  showRequsetLoadingAnimating();
}

std::shared_ptr<PictureLikeUsersView> PictureLikeUsersView::create(const gfx::Rect& frame, const Text& pictureId) {
  std::shared_ptr<PictureLikeUsersView> view(new PictureLikeUsersView(frame, pictureId));
  // Refresh is added here, after the shared_ptr owns the view, and not in the constructor.
  view->addRefreshWithType(2, true);
  return view;
}

}  // namespace kv
