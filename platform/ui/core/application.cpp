/*
 * Implements the application object's life cycle, URL opening and notification registration,
 * driven from outside by calls rather than by a phone. launch, resignActive, enterBackground,
 * enterForeground, becomeActive and terminate move state_ among Inactive, Active and Background;
 * each step tells the delegate, then posts its notification through post. enterBackground and
 * becomeActive pass through resignActive and enterForeground as needed. Registration answers wait
 * for the main run loop and hold only a weak reference, and the permission is read anew at each
 * check. parseRemoteNotificationPayload checks the depth of JSON push text before parsing it.
 */
#include "platform/ui/core/application.h"

#include <algorithm>

#include "platform/foundation/bundle.h"
#include "platform/foundation/digest.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/singleton.h"

namespace ui {

namespace {

// Codes used here: 1 for text that is not usable JSON, 2 for too deep a nesting, 3 for a value
// that is not an object.
fnd::Error payloadError(long code, std::string message) {
  return fnd::Error{kPayloadErrorDomain, code, std::move(message)};
}

// Whether the records and lists of JSON `text` nest deeper than `limit` (brackets inside texts
// do not count). One pass, no values made.
bool nestsDeeperThan(std::string_view text, int limit) {
  // Only depth matters here; brackets that do not balance are left to the parser that runs next.
  int depth = 0;
  bool inText = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inText) {
      // A backslash skips the next byte, so an escaped quote does not end the text.
      if (c == '\\') ++i;
      else if (c == '"') inText = false;
    } else if (c == '"') {
      inText = true;
    } else if (c == '{' || c == '[') {
      // E.g. with a limit of 64, the 65th open bracket returns at once, before the rest is
      // scanned.
      if (++depth > limit) return true;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return false;
}

// An exception's message without the library's "[json.exception...] " prefix.
std::string plainMessage(const std::exception& e) {
  std::string message = e.what();
  // Cuts up to the first "] " only when the message starts with '['; any other message is kept
  // whole.
  if (auto end = message.find("] "); !message.empty() && message.front() == '[' && end != std::string::npos)
    message.erase(0, end + 2);
  return message;
}

// `text` with its ASCII letters in lower case (URL schemes are compared so).
std::string lowerCased(std::string text) {
  // Only A-Z change; every other byte passes through as it is.
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return text;
}

}  // namespace

fnd::Result<fnd::Value> parseRemoteNotificationPayload(std::string_view text) {
  // The depth check comes first, so an over-deep text never reaches the parser.
  if (nestsDeeperThan(text, kMaxRemoteNotificationPayloadDepth))
    return payloadError(
        2, "the payload is nested deeper than " + std::to_string(kMaxRemoteNotificationPayloadDepth) + " levels");
  fnd::Value payload;
  try {
    payload = fnd::Value::parse(text);
  } catch (const fnd::Value::parse_error& e) {
    return payloadError(1, "the text is not valid JSON (at byte " + std::to_string(e.byte) + ")");
  } catch (const fnd::Value::exception& e) {
    // Well-formed JSON that does not make a value here, such as a number beyond a double.
    return payloadError(1, "the text is not usable JSON: " + plainMessage(e));
  }
  // Arrays, numbers and texts parse but are refused as notifications.
  if (!payload.is_object()) return payloadError(3, "the notification must be a JSON object ({...})");
  return payload;
}

std::shared_ptr<Application> Application::shared() {
  // The factory calls the private constructor, which std::make_shared could not reach.
  return fnd::Singleton<Application>::get([] { return std::shared_ptr<Application>(new Application()); });
}

void Application::post(const char* name, fnd::Value userInfo) {
  // shared_from_this needs the application to be owned by a shared_ptr, which shared() ensures
  // since the constructor is private.
  fnd::NotificationCenter::defaultCenter()->post(name, std::any(shared_from_this()), std::move(userInfo));
}

// --- Life cycle ----------------------------------------------------------------------------------

bool Application::launch(const fnd::Value& options) {
  // A second launch is refused before any state changes.
  if (launched_) return false;
  launched_ = true;
  state_ = ApplicationState::Inactive;
  // The local reference lasts until return, so the later steps still run on this object if the
  // shared instance is replaced meanwhile.
  auto keep = shared_from_this();  // the delegate may set up a new world
  const fnd::Value launchOptions = options.is_object() ? options : fnd::Value::object();
  // The delegate and the launch notification see the app Inactive; becomeActive then makes it
  // Active.
  const bool ok = delegate_ ? delegate_->didFinishLaunchingWithOptions(*this, launchOptions) : true;
  post(kApplicationDidFinishLaunchingNotification, launchOptions);
  // becomeActive's result is ignored; launch reports only the delegate's answer.
  becomeActive();
  return ok;
}

bool Application::resignActive() {
  if (!running() || state_ != ApplicationState::Active) return false;
  auto keep = shared_from_this();
  if (delegate_) delegate_->willResignActive(*this);
  state_ = ApplicationState::Inactive;
  post(kApplicationWillResignActiveNotification);
  return true;
}

bool Application::enterBackground() {
  if (!running() || state_ == ApplicationState::Background) return false;
  auto keep = shared_from_this();
  // From Active the app resigns first, so the delegate and observers get willResignActive before
  // the background step.
  if (state_ == ApplicationState::Active) resignActive();
  if (state_ != ApplicationState::Inactive) return false;  // a delegate took it elsewhere
  state_ = ApplicationState::Background;
  if (delegate_) delegate_->didEnterBackground(*this);
  post(kApplicationDidEnterBackgroundNotification);
  return true;
}

bool Application::enterForeground() {
  if (!running() || state_ != ApplicationState::Background) return false;
  auto keep = shared_from_this();
  if (delegate_) delegate_->willEnterForeground(*this);
  // Leaves the app Inactive; becoming active is a separate step.
  state_ = ApplicationState::Inactive;
  post(kApplicationWillEnterForegroundNotification);
  return true;
}

bool Application::becomeActive() {
  if (!running() || state_ == ApplicationState::Active) return false;
  auto keep = shared_from_this();
  // From Background this passes through enterForeground; the check below stops if a delegate moved
  // the state during that call.
  if (state_ == ApplicationState::Background) enterForeground();
  if (state_ != ApplicationState::Inactive) return false;
  state_ = ApplicationState::Active;
  if (delegate_) delegate_->didBecomeActive(*this);
  post(kApplicationDidBecomeActiveNotification);
  return true;
}

bool Application::terminate() {
  if (!running()) return false;
  auto keep = shared_from_this();
  // Set before the delegate runs, so a step started from willTerminate finds running() false.
  terminated_ = true;
  if (delegate_) delegate_->willTerminate(*this);
  post(kApplicationWillTerminateNotification);
  return true;
}

// --- URLs ------------------------------------------------------------------------------------------

bool Application::handleOpenURL(const std::string& url, const std::string& sourceApplication,
                                const fnd::Value& annotation) {
  if (!running()) return false;
  auto parsed = fnd::URL::parse(url);
  if (!parsed) return false;
  auto keep = shared_from_this();
  // The delegate is asked only while running and only for a URL that parses; without a delegate
  // the answer is false.
  return delegate_ && delegate_->openURL(*this, *parsed, sourceApplication, annotation);
}

bool Application::openURL(const std::string& url) {
  auto parsed = fnd::URL::parse(url);
  if (!parsed) return false;
  const auto own = ownURLSchemes();
  // A scheme not among the app's own is only recorded, and counts as opened.
  if (std::find(own.begin(), own.end(), parsed->scheme()) == own.end()) {
    openedURLs_.push_back(url);
    return true;
  }
  // The phone switches back to the app after the caller's turn, never within its call.
  fnd::RunLoop::main().post([weak = weak_from_this(), url] {
    // The task holds a weak reference, so an application released before the run loop turns drops
    // the URL.
    if (auto self = weak.lock()) self->handleOpenURL(url, fnd::Bundle::main().infoText("CFBundleIdentifier"));
  });
  return true;
}

std::vector<std::string> Application::ownURLSchemes() {
  std::vector<std::string> schemes;
  const fnd::Value info = fnd::Bundle::main().infoDictionary();
  const auto types = info.find("CFBundleURLTypes");
  if (types == info.end() || !types->is_array()) return schemes;
  for (const fnd::Value& type : *types) {
    if (!type.is_object()) continue;
    const auto names = type.find("CFBundleURLSchemes");
    if (names == type.end() || !names->is_array()) continue;
    // Names that are not texts, or are empty, are skipped; each is lower-cased, so "Demo" is
    // listed as "demo".
    for (const fnd::Value& name : *names)
      if (name.is_string() && !name.get<std::string>().empty()) schemes.push_back(lowerCased(name.get<std::string>()));
  }
  return schemes;
}

// --- Badge and notifications ---------------------------------------------------------------------

bool Application::setApplicationIconBadgeNumber(std::int64_t number) {
  // The settings are read now, so a denial after registration blocks badge changes at once.
  if (!(currentUserNotificationSettings().types & UserNotificationType::Badge)) return false;
  badgeNumber_ = number;
  return true;
}

NotificationPermission Application::notificationPermission() const {
  if (permissionOverride_) return *permissionOverride_;
  // Any configured text other than "denied" counts as granted.
  const std::string configured = fnd::Settings::shared().text("device.notificationPermission", "granted");
  return configured == "denied" ? NotificationPermission::Denied : NotificationPermission::Granted;
}

void Application::registerUserNotificationSettings(UserNotificationSettings settings) {
  // Only the Badge, Sound and Alert bits are kept; any other bits are dropped.
  const UserNotificationTypes asked = settings.types & (UserNotificationType::Badge | UserNotificationType::Sound |
                                                        UserNotificationType::Alert);
  fnd::RunLoop::main().post([weak = weak_from_this(), asked] {
    auto self = weak.lock();
    if (!self) return;
    // The request is stored only when the run loop answers, so currentUserNotificationSettings
    // stays empty until then.
    self->requestedTypes_ = asked;
    if (self->delegate_)
      self->delegate_->didRegisterUserNotificationSettings(*self, self->currentUserNotificationSettings());
  });
}

UserNotificationSettings Application::currentUserNotificationSettings() const {
  // A denial hides the stored request without erasing it, so granting again restores it.
  if (!requestedTypes_ || notificationPermission() == NotificationPermission::Denied) return {};
  return {*requestedTypes_};
}

void Application::registerForRemoteNotifications() {
  fnd::RunLoop::main().post([weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    // Marked as requested even when denied, so a later grant makes
    // isRegisteredForRemoteNotifications true without asking again.
    self->remoteRequested_ = true;
    if (!self->delegate_) return;
    if (self->notificationPermission() == NotificationPermission::Granted)
      self->delegate_->didRegisterForRemoteNotificationsWithDeviceToken(*self, self->deviceToken());
    else
      self->delegate_->didFailToRegisterForRemoteNotificationsWithError(
          *self,
          {"ui.Application", remoteNotificationsNotAllowed, "remote notifications are not allowed on this device"});
  });
}

bool Application::isRegisteredForRemoteNotifications() const {
  return remoteRequested_ && notificationPermission() == NotificationPermission::Granted;
}

fnd::Data Application::deviceToken() const {
  // Derived from the sandbox home, so one install keeps its token and another gets its own.
  const std::string home = fnd::Sandbox::home().string();
  // Two SHA-1 hex digests of 40 characters each give 80 hex digits, of which the loop reads the
  // first 64.
  const std::string hex = fnd::sha1Hex("device-token-1:" + home) + fnd::sha1Hex("device-token-2:" + home);
  fnd::Data token;
  // Each step turns two hex characters into one byte until 32 bytes are collected.
  for (size_t i = 0; token.size() < 32; i += 2) token.push_back(std::uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return token;
}

bool Application::deliverRemoteNotification(const fnd::Value& userInfo) {
  // Needs both a registration and a granted permission now; otherwise the delegate is not called.
  if (!running() || !isRegisteredForRemoteNotifications()) return false;
  auto keep = shared_from_this();
  if (delegate_) delegate_->didReceiveRemoteNotification(*this, userInfo);
  return true;
}

void Application::scheduleLocalNotification(LocalNotification notification) {
  // Appended in call order, with no check for duplicates or past dates.
  localNotifications_.push_back(std::move(notification));
}

}  // namespace ui
