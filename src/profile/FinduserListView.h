#pragma once
// One user list of the find-users screen: a table of SearchResultViewCell rows 55 points high
// over its own SearchViewModel of one kind (4 nearby, 3 newest), inset for the navigation bar
// and the switch bar, with the loading background, pull-down refresh and load-more; it loads
// its first page as it is made. Main thread only.
#include <memory>
#include <vector>

#include "base/BaseListView.h"
#include "search/SearchViewModel.h"

namespace kv {

class FinduserListView : public BaseListView {
 public:
  static constexpr double kRowHeight = 55;

  static std::vector<ListCellClass> registerClasses();

  // The list on `frame` of search kind `viewType`.
  FinduserListView(const gfx::Rect& frame, long viewType);
  std::string className() const override { return "FinduserListView"; }

  std::shared_ptr<SearchViewModel> searchViewModel() const;
};

}  // namespace kv
