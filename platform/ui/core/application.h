#pragma once
// The application object: the app's life cycle as the phone drives it (launch, active,
// inactive, background, terminate), the delegate that hears about it, opened URLs, the icon
// badge, the notification permission and registration, and a few app-wide flags.
//
// There is no phone here: the shell, the automation script and tests drive the life cycle with
// launch(), resignActive(), enterBackground() and so on, and hand in what the phone would (a
// URL to open, a push payload). The phone's notification permission is a stand-in: granted or
// denied, from the settings key "device.notificationPermission" ("granted", the default, or
// "denied") unless a test sets it.
//
// Main thread only. Every life-cycle step calls the delegate first, then posts its
// notification on the default centre with the application as the object.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/result.h"
#include "platform/foundation/url.h"
#include "platform/foundation/value.h"
#include "platform/ui/core/window.h"

namespace ui {

class Application;

enum class ApplicationState { Active, Inactive, Background };

// Notification names of the life cycle.
inline constexpr const char* kApplicationDidFinishLaunchingNotification = "UIApplicationDidFinishLaunchingNotification";
inline constexpr const char* kApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
inline constexpr const char* kApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
inline constexpr const char* kApplicationWillEnterForegroundNotification =
    "UIApplicationWillEnterForegroundNotification";
inline constexpr const char* kApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
inline constexpr const char* kApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";

// The launch options key holding the push payload that launched the app.
inline constexpr const char* kLaunchOptionsRemoteNotificationKey = "UIApplicationLaunchOptionsRemoteNotificationKey";

// The deepest nesting of records and lists a push payload read from text may have (the
// payload itself is level 1). Payloads are copied and walked recursively, so an unbounded one
// would be a way to overflow the stack.
inline constexpr int kMaxRemoteNotificationPayloadDepth = 64;
// The domain of the errors of parseRemoteNotificationPayload.
inline constexpr const char* kPayloadErrorDomain = "ui.payload";

// Reads a push payload handed in as JSON text (by a script, or on the command line): a JSON
// object nested at most kMaxRemoteNotificationPayloadDepth levels. Otherwise an error in
// kPayloadErrorDomain saying what is wrong: text that is not JSON (with the byte where it
// stops), a number JSON allows but a double cannot hold, too deep a nesting (found before the
// text is read into values), or a value that is not an object. Never throws. Any thread.
fnd::Result<fnd::Value> parseRemoteNotificationPayload(std::string_view text);

// The kinds of alert the user lets the app use (flags, or-ed together).
using UserNotificationTypes = unsigned;
namespace UserNotificationType {
inline constexpr UserNotificationTypes None = 0;
inline constexpr UserNotificationTypes Badge = 1u << 0;
inline constexpr UserNotificationTypes Sound = 1u << 1;
inline constexpr UserNotificationTypes Alert = 1u << 2;
}  // namespace UserNotificationType

struct UserNotificationSettings {
  UserNotificationTypes types = UserNotificationType::None;
  friend bool operator==(const UserNotificationSettings&, const UserNotificationSettings&) = default;
};

// The phone's answer to the app's request to notify the user.
enum class NotificationPermission { Granted, Denied };

// A notification the app scheduled on the phone for later.
struct LocalNotification {
  double fireDate = 0;  // seconds on the wall clock (fnd::Date)
  std::string alertBody;
  fnd::Value userInfo;
};

// What the application tells the app. Every method has a default that does nothing (or says
// yes to launching, no to a URL). Main thread.
class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;

  // The app starts; `options` is an object (empty, or holding e.g. the launching push payload
  // under kLaunchOptionsRemoteNotificationKey). Returns whether the launch went well.
  virtual bool didFinishLaunchingWithOptions(Application& app, const fnd::Value& options) { return true; }
  virtual void willResignActive(Application& app) {}
  virtual void didEnterBackground(Application& app) {}
  virtual void willEnterForeground(Application& app) {}
  virtual void didBecomeActive(Application& app) {}
  virtual void willTerminate(Application& app) {}
  // Another app (or a link) opens `url` in this app. Returns whether the app handled it.
  virtual bool openURL(Application& app, const fnd::URL& url, const std::string& sourceApplication,
                       const fnd::Value& annotation) {
    return false;
  }
  // The answer to registerUserNotificationSettings: the settings now in force.
  virtual void didRegisterUserNotificationSettings(Application& app, const UserNotificationSettings& settings) {}
  // The answer to registerForRemoteNotifications: the device token (32 bytes) ...
  virtual void didRegisterForRemoteNotificationsWithDeviceToken(Application& app, const fnd::Data& deviceToken) {}
  // ... or why there is none.
  virtual void didFailToRegisterForRemoteNotificationsWithError(Application& app, const fnd::Error& error) {}
  // A push arrived (while the app runs, in any state).
  virtual void didReceiveRemoteNotification(Application& app, const fnd::Value& userInfo) {}
};

class Application : public std::enable_shared_from_this<Application> {
 public:
  // Error codes of the domain "ui.Application".
  enum ErrorCode : long { remoteNotificationsNotAllowed = 1 };

  // The application of the current environment (a fresh one after each environment set-up).
  static std::shared_ptr<Application> shared();

  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The delegate, owned by the application.
  const std::shared_ptr<ApplicationDelegate>& delegate() const { return delegate_; }
  void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }

  // --- Life cycle ---

  // Inactive until launched, then as the steps below leave it.
  ApplicationState applicationState() const { return state_; }
  bool isLaunched() const { return launched_; }
  bool isTerminated() const { return terminated_; }

  // Launches once: didFinishLaunchingWithOptions (a non-object `options` counts as empty) and
  // its notification, with the options as its user info, while inactive; then becomes active.
  // Returns the delegate's answer (true without a delegate); false and nothing done when the
  // app was launched before.
  bool launch(const fnd::Value& options = fnd::Value::object());
  // The steps below return whether they did anything. They do nothing before the launch, after
  // termination, or from a state they do not start from.
  // Active -> inactive (a call, a system sheet): willResignActive.
  bool resignActive();
  // Inactive (resigning first when active) -> background: didEnterBackground.
  bool enterBackground();
  // Background -> inactive: willEnterForeground.
  bool enterForeground();
  // Inactive (entering the foreground first from the background) -> active: didBecomeActive.
  bool becomeActive();
  // The app ends: willTerminate; every later step does nothing.
  bool terminate();

  // --- URLs ---

  // The phone opens `url` in this app on behalf of `sourceApplication`: the delegate's openURL.
  // False (delegate not asked) for a text that is not an absolute URL, before the launch or
  // after termination.
  bool handleOpenURL(const std::string& url, const std::string& sourceApplication = "",
                     const fnd::Value& annotation = {});
  // Asks the phone to open `url`. A URL of one of the app's own schemes (ownURLSchemes) comes
  // back to the app, as a phone hands it: handleOpenURL, later on the run loop, with the app's
  // bundle identifier as the source. Any other opens outside the app (a browser, the store, the
  // phone's settings, another app); there is no other app here: it is recorded in openedURLs().
  // False (nothing done) for a text that is not an absolute URL.
  bool openURL(const std::string& url);
  const std::vector<std::string>& openedURLs() const { return openedURLs_; }
  // The URL schemes the app declares as its own, as a phone app declares its URL types: the
  // "CFBundleURLSchemes" of each entry of "CFBundleURLTypes" in the main bundle's info
  // dictionary, in lower case. Empty when it declares none.
  static std::vector<std::string> ownURLSchemes();
  // The phone's settings page for this app, for openURL.
  static constexpr const char* kOpenSettingsURL = "app-settings:";

  // --- Badge and notifications ---

  // The number on the app icon. Setting it needs the Badge type in the current user
  // notification settings, as on the phone; otherwise it is left alone and false returned.
  std::int64_t applicationIconBadgeNumber() const { return badgeNumber_; }
  bool setApplicationIconBadgeNumber(std::int64_t number);

  // The phone's answer to notification requests: the test override when set, else the settings
  // key "device.notificationPermission". It may change while the app runs (the user changes it
  // in the phone's settings); what follows it is read at once.
  NotificationPermission notificationPermission() const;
  // Sets or (none) clears the test override.
  void setNotificationPermission(std::optional<NotificationPermission> permission) { permissionOverride_ = permission; }

  // Asks to notify the user with `settings.types`. On the next turn of the run loop the
  // delegate gets the settings in force: the types asked for while permitted, none while denied.
  void registerUserNotificationSettings(UserNotificationSettings settings);
  // The settings in force: none until the first registration has been answered; then the types
  // last asked for while the permission is granted, none while it is denied.
  UserNotificationSettings currentUserNotificationSettings() const;
  // Asks for a device token for pushes. On the next turn of the run loop, while permitted the
  // delegate gets the token (32 bytes, the same for the same sandbox home); while denied it gets
  // the error remoteNotificationsNotAllowed.
  void registerForRemoteNotifications();
  // Whether remote notifications were registered for and the permission is granted now.
  bool isRegisteredForRemoteNotifications() const;
  // The phone delivers a push: the delegate's didReceiveRemoteNotification. False (not
  // delivered) unless the app runs and is registered for remote notifications.
  bool deliverRemoteNotification(const fnd::Value& userInfo);

  // Local notifications the app has waiting on the phone (none is ever fired here).
  void scheduleLocalNotification(LocalNotification notification);
  const std::vector<LocalNotification>& scheduledLocalNotifications() const { return localNotifications_; }
  void cancelAllLocalNotifications() { localNotifications_.clear(); }

  // --- Windows and flags ---

  // The key window, or null.
  std::shared_ptr<Window> keyWindow() const { return Window::keyWindow(); }
  // Whether the status bar's network spinner shows. A plain flag: the app sets it from the
  // HTTP client's activity.
  bool isNetworkActivityIndicatorVisible() const { return networkActivityIndicatorVisible_; }
  void setNetworkActivityIndicatorVisible(bool visible) { networkActivityIndicatorVisible_ = visible; }

 private:
  Application() = default;

  bool running() const { return launched_ && !terminated_; }
  void post(const char* name, fnd::Value userInfo = {});
  fnd::Data deviceToken() const;

  std::shared_ptr<ApplicationDelegate> delegate_;
  ApplicationState state_ = ApplicationState::Inactive;
  bool launched_ = false;
  bool terminated_ = false;

  std::vector<std::string> openedURLs_;
  std::int64_t badgeNumber_ = 0;

  std::optional<NotificationPermission> permissionOverride_;
  std::optional<UserNotificationTypes> requestedTypes_;  // answered registration
  bool remoteRequested_ = false;
  std::vector<LocalNotification> localNotifications_;

  bool networkActivityIndicatorVisible_ = false;
};

}  // namespace ui
