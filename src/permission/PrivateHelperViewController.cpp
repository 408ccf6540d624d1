/*
 * Runs the permission-help screen. The constructor subscribes to foreground returns, and
 * viewDidLoad builds a PrivateHelperView over the whole view. On each return to the foreground,
 * the controller checks permissionGranted and pops itself if it is the top screen of its
 * navigation controller. helperView_ exists only after the view has loaded, so helperView() forces
 * that load before handing it out.
 */
#include "permission/PrivateHelperViewController.h"

#include "Managers/APNSPushManager.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/core/application.h"
#include "platform/ui/core/window.h"
#include "services/photo_library/photo_library.h"

namespace kv {

PrivateHelperViewController::PrivateHelperViewController(int privateType)
    : privateType_(privateType),
      // The token goes with this screen, so the observer never outlives it.
      foregroundObserver_(fnd::NotificationCenter::defaultCenter()->addObserver(
          ui::kApplicationWillEnterForegroundNotification,
          [this](const fnd::Notification& notification) { appEnterForegroundNotification(notification); })) {}

std::shared_ptr<PrivateHelperView> PrivateHelperViewController::helperView() {
  // view() loads the view on first use, which is what sets helperView_. Returning the member
  // without this call could hand out null.
  view();
  return helperView_;
}

void PrivateHelperViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setLeftBackItem();
  setTitle(kTitle);
  if (privateType_ != PrivateTypeNotifications) view()->setBackgroundColor(kDarkBackgroundColor);
  helperView_ = std::make_shared<PrivateHelperView>(view()->bounds(), privateType_);
  helperView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
  view()->addSubview(helperView_);
}

void PrivateHelperViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // The bar is hidden before the help view is asked to lay out again, so that layout already sees
  // the hidden bar and shifts the texts up.
  if (privateType_ != PrivateTypeNotifications)
    if (auto window = ui::Window::keyWindow()) window->setStatusBarHidden(true);
  helperView()->setNeedsLayout();  // its texts follow the status bar
}

void PrivateHelperViewController::appEnterForegroundNotification(const fnd::Notification&) {
  if (!permissionGranted()) return;
  auto navigation = navigationController();
  // Only this screen leaves: when another screen lies over it, the return finds nothing to do.
  if (!navigation || navigation->topViewController().get() != this) return;
  // The pop may drop the navigation controller's reference to this controller. Holding one here
  // keeps it alive until its own callback returns.
  auto keepAlive = shared_from_this();
  navigation->popViewController(true);
}

bool PrivateHelperViewController::permissionGranted() const {
  // Every type except notifications, the camera included, counts as granted only when the photo
  // library's status is Authorized.
  if (privateType_ == PrivateTypeNotifications) return APNSPushManager::sharedManager()->systemNotificationsEnabled();
  return svc::PhotoLibrary::shared()->authorizationStatus() == svc::PhotoAuthorizationStatus::Authorized;
}

}  // namespace kv
