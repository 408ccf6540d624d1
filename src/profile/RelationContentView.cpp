/*
 * Builds the follow or fan list. The constructor makes its own RelationViewModel and gives it to
 * the base list view as the table's model, then sets the loading background, the empty text and
 * refresh. relationViewModel reads that same model back.
 */
#include "profile/RelationContentView.h"

#include "profile/RelationViewController.h"
#include "search/SearchResultViewCell.h"

namespace kv {

std::vector<ListCellClass> RelationContentView::registerClasses() {
  return {ListCellClass::of<SearchResultViewCell>(RelationViewModel::kCellIdentifier)};
}

RelationContentView::RelationContentView(const gfx::Rect& frame, Text didudozEd, long relationType) {
  auto model = std::make_shared<RelationViewModel>(std::move(didudozEd), relationType);
  initTableViewWithFrame<RelationContentView>(frame, model);
  setUpTable(model, kTopInset, kRowHeight);
  showRequsetLoadingAnimating();
  // Any type other than kFans gets the following text, not only kFollowing.
  showEmptyTextPlaceholder(relationType == RelationViewController::kFans ? kFansEmptyText : kFollowingEmptyText);
  addRefreshWithType(2, true);
}

std::shared_ptr<RelationViewModel> RelationContentView::relationViewModel() const {
  return std::static_pointer_cast<RelationViewModel>(viewModel());
}

}  // namespace kv
