/*
 * Runs the home tab's root screen: a two-page horizontal pager holding the topic grid and the
 * following timeline, kept in step with a two-segment title. Title taps scroll the pager through
 * titleViewSegmentChange. The pager's scroll callbacks and PagerLiftWatcher move the title back
 * when the person drags, flagged by isDraggingSwitchView_. Notifications registered in the
 * constructor reload pages, switch to the following page, or follow a photo upload with a banner
 * held weakly in uploadBanner_. Most handlers call view() first so the parts built in viewDidLoad
 * exist.
 */
#include "feeds/home/HomeViewController.h"

#include "Managers/AppConstants.h"
#include "Managers/GlobalManager.h"
#include "feeds/topic/TopicDetailViewController.h"
#include "onboarding/AppIntroGameView.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/weak_bind.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/gestures/gesture_recognizer.h"
#include "publish/PhotoUploadFollowing.h"
#include "services/analytics/analytics_reporter.h"

namespace kv {

namespace {

void reportEvent(const char* name) { svc::AnalyticsReporter::shared()->event(name); }

// Tells of a finger lifted from the pager without ever claiming a touch: a finger that stopped
// a title's scroll right where it stood moves nothing, so no scroll event says where it rests.
class PagerLiftWatcher : public ui::GestureRecognizer {
 public:
  // The watcher neither cancels nor delays the pager's touches, so the pager's own scrolling works
  // as if it were absent.
  explicit PagerLiftWatcher(std::function<void()> lifted) : lifted_(std::move(lifted)) {
    setCancelsTouchesInView(false);
    setDelaysTouchesEnded(false);
  }

 protected:
  void touchesEnded(const ui::TouchSet&, const ui::Event&) override {
    // It fails at once so it never claims the gesture; it only reports the lift.
    setState(State::Failed);
    if (lifted_) lifted_();
  }
  // A cancelled touch is not a lift, so no callback is made.
  void touchesCancelled(const ui::TouchSet&, const ui::Event&) override { setState(State::Failed); }

 private:
  std::function<void()> lifted_;
};

}  // namespace

HomeViewController::HomeViewController() {
  // The tokens go with this screen, so no observer outlives it.
  auto center = fnd::NotificationCenter::defaultCenter();
  // Each handler is a pointer to a member, called on the raw this pointer; the returned token is
  // kept in observers_.
  auto observe = [&](const char* name, void (HomeViewController::*handler)(const fnd::Notification&)) {
    observers_.push_back(center->addObserver(
        name, [this, handler](const fnd::Notification& notification) { (this->*handler)(notification); }));
  };
  observe(notificationPhotoUpload, &HomeViewController::photoUploadNotification);
  observe(NotificationHomeFollowSelected, &HomeViewController::homeFollowSelectedNotification);
  observe(NotificationTabBarItemDoubleTap, &HomeViewController::tabBarItemDoubleTapNotification);
  observe(notificationLoginSuccess, &HomeViewController::loginSuccessNotification);
  observe(notificationLogoutSuccess, &HomeViewController::logoutSuccessNotification);
}

void HomeViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  const gfx::Rect area = view()->bounds();

  titleView_ = std::make_shared<HomeNavigationTitleView>(std::vector<std::string>{kTopicTitle, kFollowTitle});
  titleView_->setFrame({0, 0, area.width(), 44});
  titleView_->addAction(this, ui::ControlEvent::ValueChanged,
                        fnd::weakBind(this, [](HomeViewController& self, ui::Control& sender) {
                          self.titleViewSegmentChange(static_cast<svc::SegmentedControl&>(sender));
                        }));
  navigationItem()->setTitleView(titleView_);
  // Set without sending the action; the pager already starts at offset 0, the topic page.
  titleView_->setSelectedSegmentIndex(0);

  homeContentView_ = std::make_shared<HomeContentView>(area);
  const double w = homeContentView_->frame().width(), h = homeContentView_->frame().height();
  // Two pages side by side: with a 375-wide view the content is 750 wide, and the following page
  // starts at x 375.
  homeContentView_->setContentSize({2 * w, h});
  // shared_from_this requires the controller to be owned by a shared_ptr before its view loads.
  homeContentView_->setDelegate(std::static_pointer_cast<HomeViewController>(shared_from_this()));
  view()->addSubview(homeContentView_);
  homeContentView_->addGestureRecognizer(
      std::make_shared<PagerLiftWatcher>(fnd::weakBind(this, &HomeViewController::pagerTouchLifted)));

  topicView_ = std::make_shared<HomeTopicView>(gfx::Rect{0, 0, w, h});
  followView_ = std::make_shared<HomeFollowView>(gfx::Rect{w, 0, w, h});
  homeContentView_->addSubview(topicView_);
  homeContentView_->addSubview(followView_);

  handleTopicViewCellSelectAction();
  handleFollowViewCellSelectAction();
  reportEvent(kTopicEvent);
}

void HomeViewController::handleTopicViewCellSelectAction() {
  auto weak = fnd::weakFrom(this);
  topicView_->setDidSelectCellAction([weak](const ui::IndexPath& indexPath, const RowList& topics) {
    auto self = weak.lock();
    if (!self || indexPath.item() < 0 || static_cast<size_t>(indexPath.item()) >= topics.size()) return;
    // Rows that are not topics, or a screen with no navigation controller, push nothing.
    auto topic = std::dynamic_pointer_cast<TopicModel>(topics[indexPath.item()]);
    auto navigation = self->navigationController();
    if (!topic || !navigation) return;
    auto page = std::make_shared<TopicDetailViewController>(topic);
    page->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(page, true);
  });
}

void HomeViewController::handleFollowViewCellSelectAction() {
  followView_->setDidSelectCellAction([](const ui::IndexPath& indexPath, const RowList& rows) {
    ModelList<PictureModel> pictures;
    // Only picture rows are passed on; the tapped item's index is handed over unchanged.
    for (const auto& row : rows)
      if (auto picture = std::dynamic_pointer_cast<PictureModel>(row)) pictures.push_back(picture);
    GlobalManager::sharedManager()->pushPictureDetailViewWithDataSource(pictures, indexPath.item());
  });
}

void HomeViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // appIntroView_ stays set, so the intro is added at most once per controller. Without a tab-bar
  // controller nothing is added, and the check runs again on the next appearance.
  if (!appIntroView_ && !fnd::UserDefaults::standard()->boolForKey(UDKeyNameShowAppIntroGame)) {
    if (auto tabs = tabBarController()) {
      appIntroView_ = AppIntroGameView::init();
      appIntroView_->setFrame(tabs->view()->bounds());
      tabs->view()->addSubview(appIntroView_);
    }
  }
  svc::AnalyticsReporter::shared()->beginLogPageView(kPageName);
}

void HomeViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  svc::AnalyticsReporter::shared()->endLogPageView(kPageName);
}

// --- Page switching ------------------------------------------------------------------------

void HomeViewController::titleViewSegmentChange(svc::SegmentedControl& sender) {
  const int index = sender.selectedSegmentIndex();
  // Cleared so that the scroll this animation causes does not set the title again from
  // scrollViewDidScroll.
  isDraggingSwitchView_ = false;
  reportEvent(index == 1 ? kTimelineEvent : kTopicEvent);
  // Index 1 on a 375-wide pager scrolls to offset 375.
  homeContentView_->setContentOffset({index * homeContentView_->frame().width(), 0}, true);
}

void HomeViewController::scrollViewWillBeginDragging(ui::ScrollView&) { isDraggingSwitchView_ = true; }

void HomeViewController::scrollViewWillBeginDecelerating(ui::ScrollView&) { isDraggingSwitchView_ = true; }

void HomeViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
  if (!followView_ || scrollView.frame().width() <= 0) return;
  // The check is on the exact page fraction: offset 187.5 of 375 gives 0.5, which is between
  // pages, so the timeline stops scrolling; 375 gives 1, the following page.
  const double p = scrollView.contentOffset().x / scrollView.frame().width();
  if (p != 0 && p != 1) {
    followView_->collectionView()->setScrollEnabled(false);
    return;
  }
  const int page = static_cast<int>(p);
  if (isDraggingSwitchView_) titleView_->setSelectedSegmentIndex(page, true);
  followView_->collectionView()->setScrollEnabled(true);
  reportEvent(page == 1 ? kTimelineEvent : kTopicEvent);
}

void HomeViewController::pagerTouchLifted() {
  const auto& pager = *homeContentView_;
  // While the pager is dragging or decelerating, scrollViewDidScroll will handle the landing, so
  // only a finger that left it standing still is handled here.
  if (pager.isDragging() || pager.isDecelerating() || pager.frame().width() <= 0) return;
  const double p = pager.contentOffset().x / pager.frame().width();
  if ((p == 0 || p == 1) && titleView_->selectedSegmentIndex() != static_cast<int>(p))
    titleView_->setSelectedSegmentIndex(static_cast<int>(p), true);
}

void HomeViewController::selectSegmentSendingAction(int index) {
  titleView_->setSelectedSegmentIndex(index);
  // Sending ValueChanged runs titleViewSegmentChange, which scrolls the pager as a tap would.
  titleView_->sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
}

// --- Notifications -------------------------------------------------------------------------

void HomeViewController::homeFollowSelectedNotification(const fnd::Notification&) {
  view();
  selectSegmentSendingAction(1);
}

void HomeViewController::tabBarItemDoubleTapNotification(const fnd::Notification&) {
  auto tabs = GlobalManager::appTabBarController();
  // Only when the app's tab bar shows the home tab and the view has loaded.
  if (!tabs || tabs->selectedIndex() != 0 || !titleView_) return;
  if (titleView_->selectedSegmentIndex() == 0) topicView_->scrollsToTop();
  else if (titleView_->selectedSegmentIndex() == 1) followView_->scrollsToTop();
}

void HomeViewController::loginSuccessNotification(const fnd::Notification&) { reloadPages(); }

void HomeViewController::logoutSuccessNotification(const fnd::Notification&) { reloadPages(); }

void HomeViewController::reloadPages() {
  // Pages not made yet load the new account's data when they are.
  if (!followView_) return;
  followView_->requestData();
  topicView_->requestData();
}

double HomeViewController::uploadProgressUnit() { return PhotoUploadFollowing::progressUnit(); }

std::shared_ptr<PhotoUploadProgressView> HomeViewController::uploadBanner() const {
  auto banner = uploadBanner_.lock();
  // A banner that has left the following page counts as none, so a new run does not replace it.
  return banner && followView_ && banner->superview() == followView_.get() ? banner : nullptr;
}

void HomeViewController::photoUploadNotification(const fnd::Notification& notification) {
  // A photo that creates a topic is followed by the discover screen.
  if (fnd::UserDefaults::standard()->boolForKey(UDKeyNameCreateTopic)) return;
  followUpload(PhotoUploadFollowing::photoOf(notification));
}

void HomeViewController::followUpload(gfx::ImagePtr photo) {
  view();
  auto tabs = GlobalManager::appTabBarController();
  if (!tabs) tabs = tabBarController();
  // With no tab-bar controller at all, home counts as selected.
  const bool homeSelected = !tabs || tabs->selectedIndex() == 0;
  // A screen pushed over home is in front: home shows nothing of the upload.
  if (auto navigation = navigationController(); homeSelected && navigation && navigation->viewControllers().size() > 1)
    return;
  if (!homeSelected) {
    tabs->setSelectedIndex(0);
    // The action is sent only when the following segment is not already selected. On the home tab
    // it is always sent, so the pager scrolls to the following page even if its title was already
    // chosen.
    if (titleView_->selectedSegmentIndex() != 1) selectSegmentSendingAction(1);
  } else {
    selectSegmentSendingAction(1);
  }
  showUploadBanner(std::move(photo));
}

void HomeViewController::offerKeptUpload(gfx::ImagePtr photo) {
  view();
  // The person may be anywhere (a login card opens over any screen): they stay there, and the
  // offer waits on the following page, which home shows when they come back.
  selectSegmentSendingAction(1);
  showUploadBanner(std::move(photo));
}

void HomeViewController::showUploadBanner(gfx::ImagePtr photo) {
  // One banner at a time: a new publish takes the place of the one followed before.
  auto self = std::static_pointer_cast<HomeViewController>(shared_from_this());
  // The current banner is passed so the new run can take its place. The callback holds a shared
  // pointer to this screen and puts a successful picture at the top of the following page.
  uploadBanner_ = PhotoUploadFollowing::follow(
      followView_, std::move(photo), uploadBanner(),
      [self](const std::shared_ptr<PictureModel>& picture) { self->followView_->insertNewPictureModel(picture); });
}

}  // namespace kv
