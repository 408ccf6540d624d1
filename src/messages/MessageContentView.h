#pragma once
// The message list of the messages tab: a table of message rows under a 64-point bar and above
// a 49-point tab bar, with the loading background, the empty text "暂无消息数据", pull-down and
// load-more. It loads its first page on its own only while a user is signed in; the
// new-message notice brings newer messages on top without the pull-down's animation, and a
// login empties the list at once and loads the new user's first page. It listens for as long as
// it lives. Main thread only.
#include <memory>
#include <vector>

#include "base/BaseListView.h"
#include "messages/MessageViewModel.h"
#include "platform/foundation/notification_center.h"

namespace kv {

class MessageContentView : public BaseListView {
 public:
  static constexpr char kEmptyText[] = "暂无消息数据";

  static std::vector<ListCellClass> registerClasses();

  explicit MessageContentView(const gfx::Rect& frame);
  std::string className() const override { return "MessageContentView"; }

  void requestMessageDataNotification(const fnd::Notification& notification);
  void loginSuccessNotification(const fnd::Notification& notification);

  std::shared_ptr<MessageViewModel> messageViewModel() const {
    return std::static_pointer_cast<MessageViewModel>(viewModel());
  }

 private:
  std::vector<fnd::ObserverToken> observers_;
};

}  // namespace kv
