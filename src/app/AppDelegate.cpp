#include "app/AppDelegate.h"

#include "app/KVNavigationController.h"
#include "app/KVTabBarController.h"
#include "discover/DiscoverViewController.h"
#include "feeds/home/HomeViewController.h"
#include "messages/MessageViewController.h"
#include "profile/ProfileViewController.h"

namespace kv {

namespace {

// A navigation controller of the shell holding `root`, with the tab item of `image`.
ui::ViewControllerPtr tab(ui::ViewControllerPtr root, const char* image, const char* selectedImage) {
  ui::ViewControllerPtr controller =
      root ? ui::NavigationController::withRootViewController<KVNavigationController>(std::move(root)) : nullptr;
  if (!controller) controller = std::make_shared<CenterPlaceholderViewController>();
  controller->setTabBarItem(std::make_shared<KVTabBarItem>(gfx::Image::named(image), gfx::Image::named(selectedImage)));
  return controller;
}

}  // namespace

std::shared_ptr<AppDelegate> AppDelegate::shared() {
  return std::dynamic_pointer_cast<AppDelegate>(ui::Application::shared()->delegate());
}

const std::shared_ptr<KVTabBarController>& AppDelegate::tabBarController() {
  if (!tabBarController_) {
    auto controller = std::make_shared<KVTabBarController>();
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

bool AppDelegate::didFinishLaunchingWithOptions(ui::Application&, const fnd::Value&) { return true; }
void AppDelegate::willResignActive(ui::Application&) {}
void AppDelegate::didEnterBackground(ui::Application&) {}
void AppDelegate::willEnterForeground(ui::Application&) {}
void AppDelegate::didBecomeActive(ui::Application&) {}
void AppDelegate::willTerminate(ui::Application&) {}
bool AppDelegate::openURL(ui::Application&, const fnd::URL&, const std::string&, const fnd::Value&) { return false; }
void AppDelegate::didRegisterUserNotificationSettings(ui::Application&, const ui::UserNotificationSettings&) {}
void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(ui::Application&, const fnd::Data&) {}
void AppDelegate::didFailToRegisterForRemoteNotificationsWithError(ui::Application&, const fnd::Error&) {}
void AppDelegate::didReceiveRemoteNotification(ui::Application&, const fnd::Value&) {}

}  // namespace kv
