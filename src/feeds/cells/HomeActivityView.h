#pragma once
// The friends' activity list: a table of activity rows under a 64-point bar and above a
// 49-point tab bar, with the loading background, the empty text "暂无动态数据", pull-down and
// load-more. It loads its first page on its own only while a user is signed in; the host calls
// requestData to load it anew and decides, through didSelectCellAction, what a row tap opens.
// Main thread only.
#include <memory>
#include <vector>

#include "base/BaseListView.h"
#include "feeds/cells/HomeActivityViewModel.h"

namespace kv {

class HomeActivityView : public BaseListView {
 public:
  static constexpr char kEmptyText[] = "暂无动态数据";

  static std::vector<ListCellClass> registerClasses();

  explicit HomeActivityView(const gfx::Rect& frame);
  std::string className() const override { return "HomeActivityView"; }

  // Loads from the first page again, as a plain load.
  void requestData();

  std::shared_ptr<HomeActivityViewModel> activityViewModel() const {
    return std::static_pointer_cast<HomeActivityViewModel>(viewModel());
  }
};

}  // namespace kv
