/*
 * Builds the shell and hands system callbacks to the managers. Launch runs in order: router
 * install, window, crash reporter, production API and configuration. Then the lazily built tab bar
 * becomes the root, the window is shown, a kept publish is offered, and an observer offers it
 * again on each sign-in. Any launching push is handled half a second later. While the app is
 * active a push only badges the messages tab and requests a reload; otherwise the push manager
 * handles it.
 */
#include "app/AppDelegate.h"

#include <cstdio>

#include "Managers/APNSPushManager.h"
#include "Managers/AppConstants.h"
#include "Managers/GPSManager.h"
#include "Managers/ShareManager.h"
#include "Managers/UploadManager.h"
#include "app/AppConfigureManager.h"
#include "app/AppScreenRouter.h"
#include "app/KVTabBarController.h"
#include "base/KVNavigationController.h"
#include "discover/DiscoverViewController.h"
#include "feeds/home/HomeViewController.h"
#include "messages/MessageViewController.h"
#include "network/KVNetworkConfigManager.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/core/screen.h"
#include "profile/ProfileViewController.h"
#include "services/crash_reporter/crash_reporter.h"
#include "services/social/social_service.h"
#include "tags/TagDataManager.h"

namespace kv {

namespace {

// The crash reporter starts this long after its key is given.
constexpr double kCrashReporterStartDelay = 1.0;
// A launching push is handled this long after launch, once the shell is on screen.
constexpr double kLaunchPushDelay = 0.5;

// A navigation controller of the shell holding `root`, with the tab item of `image`.
ui::ViewControllerPtr tab(ui::ViewControllerPtr root, const char* image, const char* selectedImage) {
  // When root is null, as for the camera slot, or no navigation controller results, a
  // CenterPlaceholderViewController takes the tab; either way the tab item gets both images.
  ui::ViewControllerPtr controller =
      root ? ui::NavigationController::withRootViewController<KVNavigationController>(std::move(root)) : nullptr;
  if (!controller) controller = std::make_shared<CenterPlaceholderViewController>();
  controller->setTabBarItem(std::make_shared<KVTabBarItem>(gfx::Image::named(image), gfx::Image::named(selectedImage)));
  return controller;
}

}  // namespace

std::shared_ptr<AppDelegate> AppDelegate::shared() {
  // Null when the application's delegate is some other type.
  return std::dynamic_pointer_cast<AppDelegate>(ui::Application::shared()->delegate());
}

const std::shared_ptr<KVTabBarController>& AppDelegate::tabBarController() {
  // Built once; later calls return the same controller.
  if (!tabBarController_) {
    auto controller = std::make_shared<KVTabBarController>();
    // Tab order fixes the indices: home 0, discover 1, camera placeholder 2, messages 3, profile
    // 4. offerKeptPublish depends on home being first.
    controller->setViewControllers({
        tab(std::make_shared<HomeViewController>(), "tabbar_home_normal", "tabbar_home_selected"),
        tab(std::make_shared<DiscoverViewController>(), "tabbar_discover_normal", "tabbar_discover_selected"),
        tab(nullptr, "tabbar_camera_normal", "tabbar_camera_selected"),
        tab(std::make_shared<MessageViewController>(), "tabbar_message_normal", "tabbar_message_selected"),
        tab(std::make_shared<ProfileViewController>(), "tabbar_profile_normal", "tabbar_profile_selected"),
    });
    tabBarController_ = controller;
  }
  return tabBarController_;
}

bool AppDelegate::didFinishLaunchingWithOptions(ui::Application&, const fnd::Value& options) {
  // Managers and screens open screens through the router from here on.
  AppScreenRouter::installIfNeeded();
  // Sized to the main screen, and not shown until makeKeyAndVisible, after the root is set.
  window_ = std::make_shared<ui::Window>(ui::Screen::main().bounds());
  window_->setBackgroundColor(gfx::Color::whiteColor());
  window_->setStatusBarHidden(false);

  svc::CrashReporter::shared()->startWithApiKey(crashReporterApiKey(), kCrashReporterStartDelay);
  // The network layer and the service keys are both set to production.
  KVNetworkConfigManager::sharedManager()->setTestAPI(false);
  AppConfigureManager::sharedManager()->configureWithTestEnvironment(false);

  window_->setRootViewController(tabBarController());
  window_->makeKeyAndVisible();
  // Offered here for an account already known at launch; the observer registered next repeats this
  // on each sign-in notification, and its token is kept in accountObserver_.
  offerKeptPublish();
  // An account known only later (signed in through any road, or found again by the quiet
  // re-login) gets its offer then.
  accountObserver_ = fnd::NotificationCenter::defaultCenter()->addObserver(
      notificationAccountSignedIn, [this](const fnd::Notification&) { offerKeptPublish(); });

  fnd::Value payload;
  // The payload is taken only from a dictionary that holds the remote-notification key; otherwise
  // it stays null and the delayed block does nothing.
  if (options.is_object() && options.contains(ui::kLaunchOptionsRemoteNotificationKey)) {
    payload = options[ui::kLaunchOptionsRemoteNotificationKey];
  }
  // By then the root screen is installed and the screens the payload opens can be pushed.
  fnd::RunLoop::main().postDelayed(kLaunchPushDelay, [payload = std::move(payload)] {
    if (!payload.is_null()) APNSPushManager::sharedManager()->handleRemoteNotification(payload);
  });
  return true;
}

void AppDelegate::offerKeptPublish() {
  auto uploads = UploadManager::sharedManager();
  // False from restoreKeptPublish means there is nothing to offer.
  if (!uploads->restoreKeptPublish()) return;
  // Reaches the home screen as the root of the first tab's navigation controller; if the shell is
  // shaped otherwise, the offer is skipped.
  auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(tabBarController()->viewControllers().front());
  auto home = navigation ? std::dynamic_pointer_cast<HomeViewController>(navigation->viewControllers().front())
                         : nullptr;
  if (!home) return;
  // A photo that fails to load is passed as nullptr, and the offer is still made.
  auto photo = gfx::Image::fromFile(*uploads->filePath());
  home->offerKeptUpload(photo ? *photo : nullptr);
}

void AppDelegate::willResignActive(ui::Application&) {}

void AppDelegate::didEnterBackground(ui::Application&) {}

void AppDelegate::willEnterForeground(ui::Application&) {
  // Each return to the foreground refreshes location and tag data.
  GPSManager::sharedManager()->updateLoaction();
  TagDataManager::sharedManager()->updateTagData();
}

void AppDelegate::didBecomeActive(ui::Application& app) {
  svc::SocialService::shared()->applicationDidBecomeActive();
  // Becoming active clears the app badge and cancels every pending local notification.
  APNSPushManager::sharedManager()->setApplicationBadgeNumber(0);
  app.cancelAllLocalNotifications();
}

void AppDelegate::willTerminate(ui::Application&) {}

bool AppDelegate::openURL(ui::Application&, const fnd::URL& url, const std::string&, const fnd::Value&) {
  // Every opened URL goes to ShareManager, and its answer is returned as whether the URL was
  // handled.
  return ShareManager::sharedManager()->handleOpenURL(url);
}

void AppDelegate::didRegisterUserNotificationSettings(ui::Application& app, const ui::UserNotificationSettings&) {
  // Remote registration is requested only after the user notification settings are registered.
  app.registerForRemoteNotifications();
}

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(ui::Application&, const fnd::Data& deviceToken) {
  auto push = APNSPushManager::sharedManager();
  push->registerForRemoteNotificationsWithDeviceToken(deviceToken);
  // The device token is always passed on; the register notification is posted only when system
  // notifications are on.
  if (push->systemNotificationsEnabled()) {
    fnd::NotificationCenter::defaultCenter()->post(NotificationRegisterForRemotePush);
  }
}

void AppDelegate::didFailToRegisterForRemoteNotificationsWithError(ui::Application&, const fnd::Error& error) {
  std::fprintf(stderr, "didFailToRegisterForRemoteNotificationsWithError %s\n", error.message.c_str());
}

void AppDelegate::didReceiveRemoteNotification(ui::Application& app, const fnd::Value& userInfo) {
  // When the app is not active, the push manager handles the payload at once, which can open the
  // screens the payload names.
  if (app.applicationState() != ui::ApplicationState::Active) {
    APNSPushManager::sharedManager()->handleRemoteNotification(userInfo);
    return;
  }
  // While the user is in the app a push never takes them elsewhere: the messages tab is marked
  // and the message list reloads.
  tabBarController()->addNewMessageBadge();
  fnd::NotificationCenter::defaultCenter()->post(NotificationRequestMessageData);
}

}  // namespace kv
