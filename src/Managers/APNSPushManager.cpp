/*
 * Connects the app to the push-installation registry and to the system's notification settings.
 * The push switch is kept in step in three places: the "UDKeyNamePushNotification" default,
 * userNotificationsEnabled_, and the installation's channel list. Both token registration and the
 * settings switch rewrite that channel list and save it in the background. Permission checks read
 * the application's current settings afresh every time. handleRemoteNotification reads a payload's
 * type and content id, then routes through GlobalManager and ScreenRouter to the screen or tab it
 * names.
 */
#include "Managers/APNSPushManager.h"

#include <cctype>
#include <cmath>
#include <optional>
#include <string>

#include "Managers/AccountManager.h"
#include "Managers/AppConstants.h"
#include "Managers/GlobalManager.h"
#include "base/ScreenRouter.h"
#include "base/TextHelpers.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/singleton.h"
#include "platform/foundation/url.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "services/push_registry/push_installation_registry.h"

namespace kv {

namespace {

constexpr ui::UserNotificationTypes kAllTypes = ui::UserNotificationType::Badge | ui::UserNotificationType::Sound |
                                                ui::UserNotificationType::Alert;

std::shared_ptr<svc::PushInstallation> installation() {
  // Each call asks the registry for its current installation rather than keeping one.
  return svc::PushInstallationRegistry::shared()->currentInstallation();
}

std::vector<std::string> channelsFor(bool enabled) {
  return {enabled ? APNSPushManager::kChannelEnable : APNSPushManager::kChannelDisable};
}

// A payload's type as an integer: a number (truncated), a boolean, or a text read for its
// leading integer ("7", " 2abc"); none when absent or of another kind.
std::optional<std::int64_t> payloadType(const fnd::Value& payload) {
  auto it = payload.find("type");
  if (it == payload.end()) return std::nullopt;
  if (it->is_number_integer()) return it->get<std::int64_t>();
  if (it->is_number_float()) {
    const double v = it->get<double>();
    // For example, 3.9 becomes 3 and -2.5 becomes -2. NaN, infinity or a magnitude of 1e15 or more
    // give no type, which keeps the cast within int64 range.
    return std::isfinite(v) && std::fabs(v) < 1e15 ? std::optional<std::int64_t>(std::int64_t(v)) : std::nullopt;
  }
  // A boolean true therefore acts as type 1, the profile.
  if (it->is_boolean()) return it->get<bool>() ? 1 : 0;
  if (it->is_string()) {
    return integerValue(it->get_ref<const std::string&>());
  }
  return std::nullopt;
}

// The text of a content field that names something: a text as it is, a number or boolean in
// its text form; none when missing, null, or a list or record.
Text contentText(const fnd::Value& content, const char* key) {
  if (!content.is_object()) return std::nullopt;
  auto it = content.find(key);
  if (it == content.end() || it->is_null() || it->is_object() || it->is_array()) return std::nullopt;
  return fnd::queryValueText(*it);
}

// Pops the current screen's stack to its root, without animation, when it holds more than one.
void popCurrentStackToRoot() {
  auto current = GlobalManager::sharedManager()->currentViewController();
  auto navigation = current ? current->navigationController() : nullptr;
  // A stack holding only its root, or a screen with no navigation, is left as it is.
  if (navigation && navigation->viewControllers().size() > 1) navigation->popToRootViewController(false);
}

void selectTab(ShellTab tab) {
  if (auto router = ScreenRouter::shared()) router->selectTab(tab);
}

}  // namespace

std::shared_ptr<APNSPushManager> APNSPushManager::sharedManager() { return fnd::Singleton<APNSPushManager>::get(); }

APNSPushManager::APNSPushManager()
    : userNotificationsEnabled_(fnd::UserDefaults::standard()->boolForKey(UDKeyNamePushNotification)) {}

// --- Permission ------------------------------------------------------------------------------

bool APNSPushManager::systemNotificationsEnabled() const {
  auto app = ui::Application::shared();
  // Both conditions must hold: a registered app whose settings allow no type still gives false.
  return app->isRegisteredForRemoteNotifications() &&
         app->currentUserNotificationSettings().types != ui::UserNotificationType::None;
}

void APNSPushManager::registerUserNotification() {
  auto app = ui::Application::shared();
  // The settings request goes before remote registration.
  app->registerUserNotificationSettings({kAllTypes});
  app->registerForRemoteNotifications();
}

std::string APNSPushManager::deviceToken() const { return installation()->deviceToken().value_or(""); }

bool APNSPushManager::checkNotificationType(ui::UserNotificationTypes types) const {
  // For example, asking for Badge when the settings hold Sound and Alert gives false.
  return (ui::Application::shared()->currentUserNotificationSettings().types & types) != 0;
}

// --- The registry ----------------------------------------------------------------------------

void APNSPushManager::registerForRemoteNotificationsWithDeviceToken(const fnd::Data& deviceToken) {
  auto record = installation();
  record->setDeviceTokenFromData(deviceToken);
  record->setBadge(0);
  // The user's stored choice decides; a fresh install (nothing stored) starts with pushes on,
  // and that is stored so the settings screen shows what the registry holds.
  auto defaults = fnd::UserDefaults::standard();
  // Testing for the key separates a stored NO from nothing stored, since boolForKey gives NO for
  // both.
  if (!defaults->dictionaryRepresentation().contains(UDKeyNamePushNotification)) {
    defaults->setBool(UDKeyNamePushNotification, true);
    defaults->synchronize();
    userNotificationsEnabled_ = true;
  } else {
    userNotificationsEnabled_ = defaults->boolForKey(UDKeyNamePushNotification);
  }
  record->setChannels(channelsFor(userNotificationsEnabled_));
  record->saveInBackground(nullptr);
}

void APNSPushManager::setCloudPushNotificationsEnabled(bool enabled) {
  auto record = installation();
  // The registry, the stored default and the field are all updated, whatever the background save
  // turns out to be.
  record->setChannels(channelsFor(enabled));
  record->saveInBackground(nullptr);
  auto defaults = fnd::UserDefaults::standard();
  defaults->setBool(UDKeyNamePushNotification, enabled);
  defaults->synchronize();
  userNotificationsEnabled_ = enabled;
}

void APNSPushManager::setApplicationBadgeNumber(std::int64_t number) {
  auto record = installation();
  // The installation's badge is reset and saved only when it is not 0, which avoids a save on
  // every call.
  if (record->badge() != 0) {
    record->setBadge(0);
    record->saveEventually();
  }
  // When badges are not allowed, the icon number is left unchanged.
  if (checkNotificationType(ui::UserNotificationType::Badge))
    ui::Application::shared()->setApplicationIconBadgeNumber(number);
}

// --- Payloads --------------------------------------------------------------------------------

void APNSPushManager::handleRemoteNotification(const fnd::Value& payload) {
  if (!payload.is_object()) return;
  const auto type = payloadType(payload);
  if (!type) return;
  // A missing content becomes an empty value, and contentText then finds no id and no name.
  const fnd::Value content = payload.value("content", fnd::Value());
  Text id = contentText(content, "id");
  // Blanks around an id are no part of it; an id that is empty (or blanks alone) names
  // nothing: it opens no screen, as a missing one does.
  if (id) id = trimming(*id);
  // For example, "  42 " becomes "42", while "   " gives no id at all.
  if (id && id->empty()) id.reset();
  auto global = GlobalManager::sharedManager();

  // Type 8 and any other value outside the listed cases do nothing.
  switch (*type) {
    case 1: {
      if (!id) return;
      // The user is built from the id and the name, with "" when there is no name. If no model
      // results, nothing opens.
      auto user = UserModel::fromJSON({{"didudozed", *id}, {"username", contentText(content, "name").value_or("")}});
      if (user) global->pushProfileViewWithUserModel(*user);
      return;
    }
    // Types 2 and 3 pass the optional id along even when it is absent.
    case 2: global->pushPictureDetailViewWithPictureId(id); return;
    case 3: global->pushTopicDetailViewWithTopicId(id); return;
    case 4:
      // The stack is popped and the home tab selected before the notification is posted.
      popCurrentStackToRoot();
      selectTab(ShellTab::Home);
      fnd::NotificationCenter::defaultCenter()->post(NotificationHomeFollowSelected);
      return;
    case 5:
      if (auto router = ScreenRouter::shared()) global->pushOnCurrentNavigation(router->watermarkLibraryScreen());
      return;
    case 6:
      // The current screen is looked up when the delay ends, not when the push arrives. The
      // create-topic flag and topic data are cleared even if no camera can be shown at that point.
      fnd::RunLoop::main().postDelayed(kCameraDelay, [] {
        auto defaults = fnd::UserDefaults::standard();
        defaults->setBool(UDKeyNameCreateTopic, false);
        defaults->removeObjectForKey(UDKeyNameTopicData);
        // "UDKeyNameUploadInTopic" stays as it is.
        auto current = GlobalManager::sharedManager()->currentViewController();
        auto navigation = current ? current->navigationController() : nullptr;
        auto router = ScreenRouter::shared();
        if (!navigation || !router) return;
        // The camera gets its own navigation controller and is presented over the current stack.
        auto camera = ui::NavigationController::withRootViewController(router->cameraScreen());
        navigation->presentViewController(camera, true);
      });
      return;
    case 7:
      // When the user is signed out, nothing changes, and the stack is not popped either.
      if (!AccountManager::sharedManager()->isAlreadyLogged()) return;
      popCurrentStackToRoot();
      // The message-data request goes out before the tab switch, and the tab is badged last.
      fnd::NotificationCenter::defaultCenter()->post(NotificationRequestMessageData);
      selectTab(ShellTab::Messages);
      if (auto router = ScreenRouter::shared()) router->badgeMessagesTab();
      return;
    case 9:
      if (!id) return;
      if (auto router = ScreenRouter::shared()) global->pushOnCurrentNavigation(router->articleScreen(*id));
      return;
    default: return;
  }
}

}  // namespace kv
