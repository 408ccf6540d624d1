/*
 * Builds one find-users list: a SearchViewModel set to the given search kind, handed to a table of
 * SearchResultViewCell rows, which shows its loading background and gets its refresh controls as
 * it is made.
 */
#include "profile/FinduserListView.h"

#include "profile/SegmentedPagerView.h"
#include "search/SearchResultViewCell.h"

namespace kv {

std::vector<ListCellClass> FinduserListView::registerClasses() {
  return {ListCellClass::of<SearchResultViewCell>(SearchViewModel::kCellIdentifier)};
}

FinduserListView::FinduserListView(const gfx::Rect& frame, long viewType) {
  auto model = std::make_shared<SearchViewModel>();
  // The kind is set before the model goes to the table.
  model->setSearchType(viewType);
  initTableViewWithFrame<FinduserListView>(frame, model);
  setUpTable(model, SegmentedPagerView::kListTopInset, kRowHeight);
  showRequsetLoadingAnimating();
  addRefreshWithType(2, true);
}

std::shared_ptr<SearchViewModel> FinduserListView::searchViewModel() const {
  // The model given in the constructor is a SearchViewModel, which this static cast relies on.
  return std::static_pointer_cast<SearchViewModel>(viewModel());
}

}  // namespace kv
