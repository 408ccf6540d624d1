#pragma once
// One list of the discover screen: a collection of cards (DiscoverListViewCell) over its own
// DiscoverViewModel of `viewType`, under the 108 points of navigation and segment bars and above
// the tab bar, with pull-down refresh, load-more and the kind's empty text. It starts loading
// when made. Main thread only.
#include <memory>
#include <vector>

#include "base/BaseListView.h"
#include "feeds/discover/DiscoverViewModel.h"

namespace kv {

class DiscoverListView : public BaseListView {
 public:
  static constexpr gfx::EdgeInsets kContentInset{108, 0, 59, 0};

  static std::vector<ListCellClass> registerClasses();

  DiscoverListView(const gfx::Rect& frame, long viewType);
  std::string className() const override { return "DiscoverListView"; }

  std::shared_ptr<DiscoverViewModel> discoverViewModel() const {
    return std::static_pointer_cast<DiscoverViewModel>(viewModel());
  }
  // Loads the first page again.
  void reloadFirstPage();
};

}  // namespace kv
