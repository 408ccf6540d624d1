#pragma once
// The messages tab's root screen (stands in until the message list is built). Leaving it
// clears the tab's new-message badge, as the real screen does. Under the bar, while the phone
// does not let the app alert, a row opens the notifications help; then the screen's note, and
// the friends' activity list fills the rest (the message list will hold that list as its second
// page); until then a row tap opens nothing.
#include <memory>

#include "app/PlaceholderViewController.h"
#include "feeds/cells/HomeActivityView.h"
#include "messages/PushHelpRow.h"

namespace kv {

class MessageViewController : public PlaceholderViewController {
 public:
  MessageViewController() : PlaceholderViewController("消息", "消息列表正在建设中") {}
  std::string className() const override { return "MessageViewController"; }
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;
  void viewWillDisappear(bool animated) override;

  const std::shared_ptr<HomeActivityView>& activityView() const { return activityView_; }

 private:
  std::shared_ptr<PushHelpRow> helpRow_;
  std::shared_ptr<HomeActivityView> activityView_;
};

}  // namespace kv
