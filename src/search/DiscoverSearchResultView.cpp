/*
 * Builds the result list and forwards kind and keyword changes to its SearchViewModel. The
 * constructor wires the model as data source and delegate and requests nothing. Each setter
 * restarts the search at page 1.
 */
#include "search/DiscoverSearchResultView.h"

#include "base/EmptyState.h"
#include "search/SearchResultViewCell.h"

namespace kv {

std::vector<ListCellClass> DiscoverSearchResultView::registerClasses() {
  return {ListCellClass::of<SearchResultViewCell>(SearchViewModel::kCellIdentifier)};
}

DiscoverSearchResultView::DiscoverSearchResultView(const gfx::Rect& frame, long searchType,
                                                   const gfx::EdgeInsets& contentInset) {
  auto model = std::make_shared<SearchViewModel>();
  model->setSearchType(searchType);
  initTableViewWithFrame<DiscoverSearchResultView>(frame, model);
  auto table = tableView();
  table->setDataSource(model);
  table->setDelegate(model);
  table->setContentInset(contentInset);
  table->setScrollIndicatorInsets(contentInset);
  table->setRowHeight(kRowHeight);
  showRequsetLoadingAnimating();
  showEmptyTextPlaceholder(kEmptyText);
  addRefreshWithType(1, false);
}

std::shared_ptr<SearchViewModel> DiscoverSearchResultView::searchViewModel() const {
  return std::static_pointer_cast<SearchViewModel>(viewModel());
}

void DiscoverSearchResultView::setSearchType(long type) {
  searchType_ = type;
  auto model = searchViewModel();
  // The check is against the model's kind, not searchType_, so passing the initial kind again
  // sends nothing.
  if (model->searchType() == type) return;
  // Rows are cleared and the table reloaded before the new request, so the old kind's rows never
  // show under the new kind.
  model->dataSource().clear();
  tableView()->reloadData();
  startLoadingAnimating(*tableView());
  model->setIsLoadMore(false);
  // Changing the model's kind also advances its generation, so an answer still due for the old
  // kind is ignored.
  model->setSearchType(type);
  model->requestData();
}

void DiscoverSearchResultView::setKeywords(Text keywords) {
  keywords_ = keywords;
  auto model = searchViewModel();
  if (model->dataSource().empty()) startLoadingAnimating(*tableView());
  model->setKeywords(std::move(keywords));
}

}  // namespace kv
