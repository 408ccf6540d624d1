#pragma once
// The app's side of remote notifications: whether the system lets the app alert, the
// permission request, the device token and the user's push switch in the push-installation
// registry (the switch travels as the channel list ["enable"] or ["disable"]), the badge, and
// the screens a push payload opens. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/value.h"
#include "platform/ui/core/application.h"

namespace kv {

class APNSPushManager : public std::enable_shared_from_this<APNSPushManager> {
 public:
  // The channel lists of the push switch.
  static constexpr const char kChannelEnable[] = "enable";
  static constexpr const char kChannelDisable[] = "disable";
  // How long a camera push waits before it opens the camera, in seconds.
  static constexpr double kCameraDelay = 0.1;

  // The one manager of the current environment, made on first use.
  static std::shared_ptr<APNSPushManager> sharedManager();

  // Loads the user's push switch from "UDKeyNamePushNotification" (absent: NO).
  APNSPushManager();
  APNSPushManager(const APNSPushManager&) = delete;
  APNSPushManager& operator=(const APNSPushManager&) = delete;

  // YES when the app is registered for remote notifications and the user-notification settings
  // in force allow at least one kind of alert; read afresh each time.
  bool systemNotificationsEnabled() const;
  // The user's push switch as the settings screen shows it.
  bool userNotificationsEnabled() const { return userNotificationsEnabled_; }
  // The device token of the registry's installation as lower-case hex, "" while the phone has
  // handed over none. Logins send it.
  std::string deviceToken() const;

  // Asks for badge, sound and alert, then registers for remote notifications; the answers come
  // to the application delegate.
  void registerUserNotification();
  // Gives the registry's installation the token, badge 0 and the channels of the push switch,
  // and saves it in the background. The switch: a stored choice is kept as it is; with none
  // stored (a fresh install) pushes start on and YES is stored.
  void registerForRemoteNotificationsWithDeviceToken(const fnd::Data& deviceToken);
  // Whether `types` and the types of the user-notification settings in force share a bit.
  bool checkNotificationType(ui::UserNotificationTypes types) const;
  // Clears the installation's badge (saved eventually) when it is not 0, and sets the app
  // icon's number when badges are allowed.
  void setApplicationBadgeNumber(std::int64_t number);
  // The settings screen's push switch: the installation's channels ["enable"] / ["disable"]
  // (saved in the background), the stored BOOL and `userNotificationsEnabled`.
  void setCloudPushNotificationsEnabled(bool enabled);

  // Opens what a push payload names by its "type" (a number, or a text holding one) and its
  // "content" {"id", "name"}: 1 profile, 2 picture, 3 topic, 4 the home tab's following page,
  // 5 watermark library, 6 camera (after kCameraDelay), 7 messages tab (signed in only),
  // 9 feature article. Another type, no type, or a payload that is not an object: nothing.
  // Types 1, 2, 3 and 9 open nothing when the content has no usable id (missing, empty or
  // blanks alone); blanks around an id are no part of it.
  void handleRemoteNotification(const fnd::Value& payload);

 private:
  bool userNotificationsEnabled_ = false;
};

}  // namespace kv
