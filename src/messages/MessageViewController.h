#pragma once
// The messages tab's root screen: the user's own messages and the friends' activity side by
// side in a pager, switched by the "消息" / "动态" title in the navigation bar (a title tap
// scrolls the pager; a drag that lands on a page selects its title). While the phone does not
// let the app alert, the message list starts with a row that leads to the notifications help;
// it goes once the registration reports notifications allowed. Leaving the screen clears the
// tab's new-message badge; a double tap on the messages tab scrolls the message list to its
// top. A login loads the activity again from its first page (the message list reloads itself):
// what the previous account's friends did went with its session. It listens from the moment it
// is made. Main thread only.
#include <memory>
#include <vector>

#include "base/BaseViewController.h"
#include "feeds/cells/HomeActivityView.h"
#include "feeds/home/HomeNavigationTitleView.h"
#include "messages/MessageContentView.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/lists/scroll_view.h"

namespace kv {

class MessageViewController : public BaseViewController, public ui::ScrollViewDelegate {
 public:
  static constexpr char kMessageTitle[] = "消息";
  static constexpr char kActivityTitle[] = "动态";
  static constexpr char kPageName[] = "消息view";
  static constexpr char kActivityEvent[] = "watchingActivities";
  static constexpr char kPushHelpTitle[] = "没有收到评论和赞的提醒？点击这里设置";
  static constexpr double kPushHelpHeight = 40;

  MessageViewController();
  std::string className() const override { return "MessageViewController"; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // --- Page switching ---

  void titleViewSegmentChange(svc::SegmentedControl& sender);
  void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
  // On a page (not between two) the title follows a drag and the activity page is reported.
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;

  // --- Notifications ---

  void tabBarItemDoubleTapNotification(const fnd::Notification& notification);
  void registerForRemotePushNotification(const fnd::Notification& notification);

  // The push-help row, made on first use; a tap opens the notifications help.
  const std::shared_ptr<ui::Button>& headerButton();
  void headerButtonPressed();

  // --- Parts (none before the view loaded) ---

  const std::shared_ptr<HomeNavigationTitleView>& titleView() const { return titleView_; }
  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<MessageContentView>& messageView() const { return messageView_; }
  const std::shared_ptr<HomeActivityView>& activityView() const { return activityView_; }
  bool isDraggingSwitchView() const { return isDraggingSwitchView_; }

 private:
  void handleActivityViewCellSelectAction();

  std::shared_ptr<HomeNavigationTitleView> titleView_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<MessageContentView> messageView_;
  std::shared_ptr<HomeActivityView> activityView_;
  std::shared_ptr<ui::Button> headerButton_;
  bool isDraggingSwitchView_ = false;
  std::vector<fnd::ObserverToken> observers_;
};

}  // namespace kv
