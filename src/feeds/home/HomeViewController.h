#pragma once
// The home tab's root screen: the topic groups and the following timeline side by side in a
// pager, switched by the "话题" / "关注" title in the navigation bar (a title tap scrolls the
// pager; a drag that lands on a page selects its title). Until the intro has been finished once
// ("UDKeyNameShowAppIntroGame" NO) it lays the intro over the whole tab-bar screen as it
// appears, at most once per screen. It follows a publish: brings the following page forward,
// shows the upload banner over it and, on success, puts the new picture on top and offers the
// success card. Login and logout reload both pages, the home-following push shows the following
// page, and a double tap on the home tab scrolls the page shown to its top. It listens from the
// moment it is made. Main thread only.
#include <memory>

#include "base/BaseViewController.h"
#include "feeds/home/HomeContentView.h"
#include "feeds/home/HomeFollowView.h"
#include "feeds/home/HomeNavigationTitleView.h"
#include "feeds/home/HomeTopicView.h"
#include "platform/foundation/notification_center.h"
#include "platform/graphics/image.h"
#include "platform/ui/lists/scroll_view.h"

namespace kv {

class AppIntroGameView;
class PhotoUploadProgressView;

class HomeViewController : public BaseViewController, public ui::ScrollViewDelegate {
 public:
  static constexpr char kTitle[] = "每日专题";
  static constexpr char kTopicTitle[] = "话题";
  static constexpr char kFollowTitle[] = "关注";
  static constexpr char kPageName[] = "首页话题/关注/动态页面";
  static constexpr char kTopicEvent[] = "watchingTopic";
  static constexpr char kTimelineEvent[] = "watchingTimeline";

  HomeViewController();
  std::string className() const override { return "HomeViewController"; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // --- Page switching ---

  // The title's value changed: the pager scrolls to the chosen page, animated.
  void titleViewSegmentChange(svc::SegmentedControl& sender);
  void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
  // The pager settles by itself (after a drag, or a finger that stopped a title's scroll on its
  // way): the page it lands on is the person's choice, as after a drag.
  void scrollViewWillBeginDecelerating(ui::ScrollView& scrollView) override;
  // Between pages the timeline cannot scroll; on a page it can again, the page's event is
  // reported and, after a drag or a settle, the title follows.
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;

  // --- Notifications ---

  void photoUploadNotification(const fnd::Notification& notification);
  // Follows the upload of `photo` on the following page as a publish notification does: home's
  // tab is brought forward, unless a screen pushed over home is in front.
  void followUpload(gfx::ImagePtr photo);
  // Offers the kept publish of `photo` (one not finished in an earlier launch or session,
  // whatever kind it is) on the following page, failed with its retry, wherever the person is;
  // no tab or screen changes.
  void offerKeptUpload(gfx::ImagePtr photo);
  void homeFollowSelectedNotification(const fnd::Notification& notification);
  void tabBarItemDoubleTapNotification(const fnd::Notification& notification);
  void loginSuccessNotification(const fnd::Notification& notification);
  void logoutSuccessNotification(const fnd::Notification& notification);

  // The seconds of the banner's last run on this screen (ceil(W / 320) in single precision):
  // twice that to the waiting edge, once that to the end.
  static double uploadProgressUnit();

  // --- Parts (none before the view loaded) ---

  const std::shared_ptr<AppIntroGameView>& appIntroView() const { return appIntroView_; }
  const std::shared_ptr<HomeNavigationTitleView>& titleView() const { return titleView_; }
  const std::shared_ptr<HomeContentView>& homeContentView() const { return homeContentView_; }
  const std::shared_ptr<HomeTopicView>& topicView() const { return topicView_; }
  const std::shared_ptr<HomeFollowView>& followView() const { return followView_; }
  bool isDraggingSwitchView() const { return isDraggingSwitchView_; }
  // The banner of the publish followed last, while it is on the following page.
  std::shared_ptr<PhotoUploadProgressView> uploadBanner() const;

 private:
  void handleTopicViewCellSelectAction();
  void handleFollowViewCellSelectAction();
  void reloadPages();
  // The banner of the newest run on the following page, in place of any before it.
  void showUploadBanner(gfx::ImagePtr photo);
  // A finger left the pager; one that stopped it on a page leaves the title there.
  void pagerTouchLifted();
  // Selects `index` and runs the value-changed action as a tap would.
  void selectSegmentSendingAction(int index);

  std::shared_ptr<AppIntroGameView> appIntroView_;
  std::shared_ptr<HomeNavigationTitleView> titleView_;
  std::shared_ptr<HomeContentView> homeContentView_;
  bool isDraggingSwitchView_ = false;
  std::shared_ptr<HomeTopicView> topicView_;
  std::shared_ptr<HomeFollowView> followView_;
  std::weak_ptr<PhotoUploadProgressView> uploadBanner_;
  std::vector<fnd::ObserverToken> observers_;
};

}  // namespace kv
