#pragma once
// The application's delegate: builds the window and the five-tab shell at launch, runs the
// launch configuration, offers a publish that an earlier launch or session did not finish (at
// launch, and when an account becomes known later), and hands the system's life-cycle, push and
// opened-URL callbacks to the managers that own them. Main thread only.
#include <memory>

#include "platform/foundation/observer_token.h"
#include "platform/ui/core/application.h"
#include "platform/ui/core/window.h"

namespace kv {

class KVTabBarController;

class AppDelegate : public ui::ApplicationDelegate {
 public:
  // The delegate of the current application, or none when the application has another (or none).
  static std::shared_ptr<AppDelegate> shared();

  // The one window; none before launch.
  const std::shared_ptr<ui::Window>& window() const { return window_; }
  // The root tab bar, built with its five tabs on first read.
  const std::shared_ptr<KVTabBarController>& tabBarController();

  bool didFinishLaunchingWithOptions(ui::Application& app, const fnd::Value& options) override;
  void willResignActive(ui::Application& app) override;
  void didEnterBackground(ui::Application& app) override;
  void willEnterForeground(ui::Application& app) override;
  void didBecomeActive(ui::Application& app) override;
  void willTerminate(ui::Application& app) override;
  bool openURL(ui::Application& app, const fnd::URL& url, const std::string& sourceApplication,
               const fnd::Value& annotation) override;
  void didRegisterUserNotificationSettings(ui::Application& app, const ui::UserNotificationSettings& settings) override;
  void didRegisterForRemoteNotificationsWithDeviceToken(ui::Application& app, const fnd::Data& deviceToken) override;
  void didFailToRegisterForRemoteNotificationsWithError(ui::Application& app, const fnd::Error& error) override;
  void didReceiveRemoteNotification(ui::Application& app, const fnd::Value& userInfo) override;

 private:
  // The signed-in account's publish that an earlier launch or session handed over and did not
  // finish, on the home screen's banner with its retry: at launch, and whenever an account
  // becomes known later in the run.
  void offerKeptPublish();

  std::shared_ptr<ui::Window> window_;
  std::shared_ptr<KVTabBarController> tabBarController_;
  fnd::ObserverToken accountObserver_;
};

}  // namespace kv
