#pragma once
// The messages tab's root screen (stands in until the message list is built). Leaving it
// clears the tab's new-message badge, and while the phone does not let the app alert a row at
// the top opens the notifications help, as the real screen does.
#include "app/PlaceholderViewController.h"

namespace kv {

class MessageViewController : public PlaceholderViewController {
 public:
  MessageViewController() : PlaceholderViewController("消息", "消息列表正在建设中") {}
  std::string className() const override { return "MessageViewController"; }
  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;
};

}  // namespace kv
