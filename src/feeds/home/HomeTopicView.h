#pragma once
// The home screen's topic page: a grid of topic tiles in three groups (featured, followed,
// recommended) under the 64-point bar and above the 49-point tab bar, with pull-down refresh
// and, under the followed group, a button for more of it. The host decides, through
// didSelectCellAction (given the index path and the tapped group's topics), what a tap opens.
// Main thread only.
#include <memory>
#include <vector>

#include "base/BaseListView.h"
#include "feeds/home/HomeTopicViewModel.h"

namespace kv {

class HomeTopicView : public BaseListView {
 public:
  static std::vector<ListCellClass> registerClasses();

  // Starts loading all groups at once.
  explicit HomeTopicView(const gfx::Rect& frame);
  std::string className() const override { return "HomeTopicView"; }

  // Loads all groups again from the first page.
  void requestData();

  std::shared_ptr<HomeTopicViewModel> topicViewModel() const {
    return std::static_pointer_cast<HomeTopicViewModel>(viewModel());
  }
};

}  // namespace kv
