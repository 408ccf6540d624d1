/*
 * Builds the profile screen around a ProfileContentView and pushes the screens that the page's
 * header items ask for. viewDidLoad looks at the navigation stack depth once to decide whether the
 * screen is the tab root. Only the tab root takes the signed-in user's model and observes the
 * user-model and tab double-tap notifications. A pushed profile instead gets a title, no extended
 * edges and a shorter frame. viewWillAppear reads the depth again on every appearance to set the
 * status bar and the bar's visibility, and it opens the analytics page view that viewWillDisappear
 * closes.
 */
#include "profile/ProfileViewController.h"

#include "Managers/AccountManager.h"
#include "Managers/AppConstants.h"
#include "Managers/GlobalManager.h"
#include "base/ScreenRouter.h"
#include "platform/foundation/weak_bind.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/core/window.h"
#include "profile/EditInfoViewController.h"
#include "profile/FinduserViewController.h"
#include "profile/RelationViewController.h"
#include "profile/ScoreChartsViewController.h"
#include "services/analytics/analytics_reporter.h"

namespace kv {

namespace {

// Index of the profile tab in the app's tab bar; the double-tap handler scrolls only while this
// tab is selected.
constexpr size_t kProfileTab = 4;
// The status bar and the navigation bar above a pushed profile.
constexpr double kProfileBarsHeight = 44 + 20;

// Counts the controllers on the stack that holds `controller`, or returns 0 when there is no
// navigation controller; 1 means `controller` is the root.
size_t stackDepth(const ui::ViewController& controller) {
  auto navigation = controller.navigationController();
  return navigation ? navigation->viewControllers().size() : 0;
}

}  // namespace

ProfileViewController::ProfileViewController() = default;

ProfileViewController::ProfileViewController(std::shared_ptr<UserModel> userModel) : ProfileViewController() {
  setUserModel(std::move(userModel));
}

void ProfileViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setLeftBackItem();
  gfx::Rect frame = view()->bounds();
  // A depth of 1 marks the tab root, and a pushed profile sees 2 or more; the value is decided
  // here once and never updated.
  isTabRoot_ = stackDepth(*this) == 1;
  if (isTabRoot_) {
    // The tab root drops any model it was given and uses the signed-in user's model as it stands
    // at load time.
    userModel_ = AccountManager::sharedManager()->userModel();
    auto center = fnd::NotificationCenter::defaultCenter();
    updateUserToken_ = center->addObserver(NotificationUpdateUserModel,
                                           fnd::weakBind(this, &ProfileViewController::updateUserModelNotification));
    doubleTapToken_ = center->addObserver(NotificationTabBarItemDoubleTap,
                                          fnd::weakBind(this, &ProfileViewController::tabBarItemDoubleTapNotification));
  } else {
    setEdgesForExtendedLayout(ui::RectEdge::None);
    // A pushed profile with no model or no username starts with an empty title; the content view's
    // user-name action can set the title later.
    setTitle(userModel_ ? userModel_->username.value_or("") : "");
    // Takes the 64 points of the two bars off the height, so a view 667 high gives a page 603 high
    // that starts below them.
    frame = {0, 0, frame.width(), frame.height() - kProfileBarsHeight};
  }
  // Made only after isTabRoot_ and userModel_ are settled, because the content view takes both.
  contentView_ = std::make_shared<ProfileContentView>(frame, userModel_, isTabRoot_);
  view()->addSubview(contentView_);
  contentView_->setItemClickAction(fnd::weakBind(this, &ProfileViewController::hanleItemClickAction));
  contentView_->setUserNameAction(
      fnd::weakBind(this, [](ProfileViewController& screen, const std::string& name) { screen.setTitle(name); }));
  // Starts the first loads only once the view is added and both actions are set.
  contentView_->loadFirstPages();
}

void ProfileViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // Reads the depth anew instead of using isTabRoot_; below 2 (the root, or no navigation
  // controller) hides the bar and uses the light status bar.
  const bool root = stackDepth(*this) < 2;
  if (auto window = ui::Window::keyWindow())
    window->setStatusBarStyle(root ? ui::StatusBarStyle::LightContent : ui::StatusBarStyle::Default);
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(root, animated);
  svc::AnalyticsReporter::shared()->beginLogPageView(kPageName);
}

void ProfileViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  svc::AnalyticsReporter::shared()->endLogPageView(kPageName);
}

void ProfileViewController::pushScreen(const ui::ViewControllerPtr& screen) {
  auto navigation = navigationController();
  // Does nothing when there is no navigation controller or when the factory gave no screen.
  if (!navigation || !screen) return;
  screen->setHidesBottomBarWhenPushed(true);
  (void)navigation->pushViewController(screen, true);
}

void ProfileViewController::hanleItemClickAction(long item, const ModelPtr& object) {
  // Null when the object is not a UserModel; the follow lists then get an empty Text.
  const auto user = std::dynamic_pointer_cast<UserModel>(object);
  switch (item) {
    case kProfileHeaderItemEdit: pushScreen(std::make_shared<EditInfoViewController>()); break;
    case kProfileHeaderItemScore: pushScreen(std::make_shared<ScoreChartsViewController>()); break;
    case kProfileHeaderItemFollowing:
    case kProfileHeaderItemFans:
      pushScreen(std::make_shared<RelationViewController>(
          user ? user->didudozed : Text(),
          item == kProfileHeaderItemFans ? RelationViewController::kFans : RelationViewController::kFollowing));
      break;
    case kProfileHeaderItemTag:
      // A tag item needs a TagModel object, a recommend model built from it and the router; if any
      // is missing, nothing is pushed.
      if (auto tag = std::dynamic_pointer_cast<TagModel>(object))
        if (auto recommend = RecommendModelWithTag(*tag); recommend && ScreenRouter::shared())
          pushScreen(ScreenRouter::shared()->recommendScreen(recommend));
      break;
    case kProfileHeaderItemFindUsers: pushScreen(std::make_shared<FinduserViewController>()); break;
    case kProfileHeaderItemSettings:
      if (auto router = ScreenRouter::shared()) pushScreen(router->settingsScreen());
      break;
    default: break;
  }
}

void ProfileViewController::updateUserModelNotification(const fnd::Notification& notification) {
  if (!contentView_) return;
  // Only a payload that holds an fnd::Value is applied; any other payload is ignored.
  if (const auto* fields = std::any_cast<fnd::Value>(&notification.object)) contentView_->updateUserData(*fields);
}

void ProfileViewController::tabBarItemDoubleTapNotification() {
  auto tabs = GlobalManager::appTabBarController();
  // Double taps are ignored before the page exists or while another tab is selected.
  if (contentView_ && tabs && tabs->selectedIndex() == kProfileTab) contentView_->scrollsToTop();
}

}  // namespace kv
