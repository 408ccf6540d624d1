/*
 * Exercises the shared Application through its life cycle, launch options, notification permission
 * and registration, URL handling, local-notification schedule and per-environment reset, and also
 * the remote-notification payload parser. Each fixture test gets the current environment's
 * application and a RecordingAppDelegate. An observer on the default notification center appends
 * the application's notifications to the same journal as the delegate. That lets one vector
 * compare the order of delegate calls against posted notifications. Answers the application posts
 * for later appear only after answer() drains the main run loop. Tests that set up a new
 * environment must call attach() again so the journal follows the new application.
 */
#include "platform/ui/core/application.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/foundation/environment.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "tests/support/test_env.h"

namespace {

using Events = std::vector<std::string>;
using ui::Application;
using ui::ApplicationState;
using ui::NotificationPermission;
using ui::UserNotificationSettings;
namespace Type = ui::UserNotificationType;

// Gives the word that journal entries carry after "@". The "?" return covers any value outside the
// three enumerators, which the switch would otherwise fall off without a result.
const char* stateName(ApplicationState s) {
  switch (s) {
    case ApplicationState::Active: return "active";
    case ApplicationState::Inactive: return "inactive";
    case ApplicationState::Background: return "background";
  }
  return "?";
}

// Notes each call with the state the application is in during it.
class RecordingAppDelegate : public ui::ApplicationDelegate {
 public:
  explicit RecordingAppDelegate(Events& journal) : journal_(journal) {}

  // Keeps the options exactly as the application passed them, so tests can inspect what reached
  // the delegate. Returns launchAnswer, which launch() hands back to its caller.
  bool didFinishLaunchingWithOptions(Application& app, const fnd::Value& options) override {
    note(app, "didFinishLaunching");
    launchOptions = options;
    return launchAnswer;
  }
  void willResignActive(Application& app) override { note(app, "willResignActive"); }
  void didEnterBackground(Application& app) override { note(app, "didEnterBackground"); }
  void willEnterForeground(Application& app) override { note(app, "willEnterForeground"); }
  void didBecomeActive(Application& app) override { note(app, "didBecomeActive"); }
  void willTerminate(Application& app) override { note(app, "willTerminate"); }
  // Accepts only the "kavelin" scheme. A URL of any other scheme still reaches the delegate and is
  // journalled, but the call reports false. An empty source leaves a trailing "from " in the
  // entry.
  bool openURL(Application& app, const fnd::URL& url, const std::string& source, const fnd::Value&) override {
    journal_.push_back("openURL " + url.absoluteString() + " from " + source);
    return url.scheme() == "kavelin";
  }
  // The types are printed as their integer value; the tests expect Badge | Sound | Alert to appear
  // as "settings 7".
  void didRegisterUserNotificationSettings(Application&, const UserNotificationSettings& s) override {
    journal_.push_back("settings " + std::to_string(s.types));
  }
  void didRegisterForRemoteNotificationsWithDeviceToken(Application&, const fnd::Data& token) override {
    journal_.push_back("token");
    lastToken = token;
  }
  void didFailToRegisterForRemoteNotificationsWithError(Application&, const fnd::Error& error) override {
    journal_.push_back("failed " + error.domain + " " + std::to_string(error.code));
  }
  void didReceiveRemoteNotification(Application&, const fnd::Value& userInfo) override {
    journal_.push_back("push " + userInfo.dump());
  }

  // These fields are public so tests can choose the launch answer beforehand and read back what
  // the application delivered.
  bool launchAnswer = true;
  fnd::Value launchOptions;
  fnd::Data lastToken;

 private:
  void note(Application& app, const std::string& what) {
    journal_.push_back(what + "@" + stateName(app.applicationState()));
  }
  // A reference to the fixture's vector, so delegate entries and observer entries interleave in
  // the true order of events.
  Events& journal_;
};

class ApplicationTest : public kvtest::TestEnvironment {
 protected:
  void SetUp() override {
    kvtest::TestEnvironment::SetUp();
    // Binding in SetUp means every test starts with a launched-nothing application already wired
    // to the journal.
    attach();
  }
  // The current environment's application with a fresh journal delegate, and an observer
  // noting the application's notifications.
  void attach() {
    // shared() belongs to the current environment: after fnd::Environment::setUp it returns a
    // different application, so this must run again to re-bind app, delegate and observer.
    app = Application::shared();
    delegate = std::make_shared<RecordingAppDelegate>(journal);
    app->setDelegate(delegate);
    // The empty name subscribes to every notification, and the lambda filters for itself.
    // rfind(prefix, 0) != 0 is a starts-with test. substr(13) drops the 13 characters of
    // "UIApplication", e.g. "UIApplicationDidBecomeActiveNotification" is journalled as
    // "DidBecomeActiveNotification".
    token = fnd::NotificationCenter::defaultCenter()->addObserver("", [this](const fnd::Notification& n) {
      if (n.name.rfind("UIApplication", 0) != 0) return;
      // Every application notification must name the fixture's current application as its object;
      // a leftover application from an earlier environment would fail here.
      EXPECT_EQ(n.objectAs<Application>(), app) << "the application is the object";
      journal.push_back(n.name.substr(13));
    });
  }
  // Runs the answers the application posts.
  void answer() { fnd::RunLoop::main().runUntilIdle(); }

  Events journal;
  std::shared_ptr<Application> app;
  std::shared_ptr<RecordingAppDelegate> delegate;
  fnd::ObserverToken token;
};

TEST_F(ApplicationTest, LifeCycleCallsTheDelegateThenPostsInEachState) {
  // Before launch there is no state to step from, so becoming active is refused.
  EXPECT_FALSE(app->becomeActive()) << "nothing before the launch";
  const fnd::Value push = {{"type", 2}, {"content", {{"id", 123}}}};
  // Launch calls the delegate while still inactive, posts DidFinishLaunching, then becomes active.
  // That is the four entries expected below.
  EXPECT_TRUE(app->launch({{ui::kLaunchOptionsRemoteNotificationKey, push}}));
  EXPECT_EQ(delegate->launchOptions[ui::kLaunchOptionsRemoteNotificationKey], push);
  EXPECT_EQ(journal, (Events{"didFinishLaunching@inactive", "DidFinishLaunchingNotification", "didBecomeActive@active",
                             "DidBecomeActiveNotification"}));
  // A second launch is refused.
  EXPECT_FALSE(app->launch()) << "once";

  journal.clear();
  EXPECT_TRUE(app->enterBackground());  // from active: resigns first
  EXPECT_TRUE(app->becomeActive());     // from the background: enters the foreground first
  // For each step the delegate is called before the matching notification is posted. Each "will"
  // call sees the old state and each "did" call sees the new one.
  EXPECT_EQ(journal,
            (Events{"willResignActive@active", "WillResignActiveNotification", "didEnterBackground@background",
                    "DidEnterBackgroundNotification", "willEnterForeground@background",
                    "WillEnterForegroundNotification", "didBecomeActive@active", "DidBecomeActiveNotification"}));

  // Steps from a state they do not start from do nothing.
  journal.clear();
  // The application is active here, so becomeActive and enterForeground both start from the wrong
  // state and do nothing. The three successful steps (resign to inactive, background, foreground
  // to inactive) each add one delegate entry and one notification, hence 6 entries.
  EXPECT_FALSE(app->becomeActive());
  EXPECT_FALSE(app->enterForeground());
  EXPECT_TRUE(app->resignActive());
  EXPECT_FALSE(app->resignActive());
  EXPECT_TRUE(app->enterBackground());
  EXPECT_FALSE(app->enterBackground());
  EXPECT_TRUE(app->enterForeground());
  EXPECT_EQ(app->applicationState(), ApplicationState::Inactive);
  EXPECT_EQ(journal.size(), 6u);

  journal.clear();
  // Terminating from inactive works once. After it, every step is refused and isTerminated stays
  // true.
  EXPECT_TRUE(app->terminate());
  EXPECT_FALSE(app->becomeActive());
  EXPECT_FALSE(app->terminate());
  EXPECT_TRUE(app->isTerminated());
  EXPECT_EQ(journal, (Events{"willTerminate@inactive", "WillTerminateNotification"}));
}

TEST_F(ApplicationTest, LaunchReturnsTheDelegatesAnswerAndTakesOnlyObjectOptions) {
  delegate->launchAnswer = false;
  // A non-object options value reaches the delegate as an empty object. launch() returns the
  // delegate's false, yet the application still ends up active.
  EXPECT_FALSE(app->launch(fnd::Value("not options")));
  EXPECT_EQ(delegate->launchOptions, fnd::Value::object());
  EXPECT_EQ(app->applicationState(), ApplicationState::Active);
}

TEST_F(ApplicationTest, GrantedPermissionGivesTheTypesAStableTokenTheBadgeAndPushes) {
  app->launch();
  journal.clear();
  // Until settings are registered, the current types are None. The badge and remote delivery are
  // refused as well.
  EXPECT_EQ(app->currentUserNotificationSettings().types, Type::None) << "nothing before asking";
  EXPECT_FALSE(app->setApplicationIconBadgeNumber(3)) << "no badge without permission";
  EXPECT_FALSE(app->deliverRemoteNotification({{"type", 7}})) << "not registered yet";

  // Both requests return at once; their answers are posted to the run loop and appear only after
  // answer().
  app->registerUserNotificationSettings({Type::Badge | Type::Sound | Type::Alert});
  app->registerForRemoteNotifications();
  EXPECT_TRUE(journal.empty()) << "answers come on the run loop";
  answer();
  EXPECT_EQ(journal, (Events{"settings 7", "token"}));
  EXPECT_EQ(app->currentUserNotificationSettings().types, 7u);
  EXPECT_TRUE(app->isRegisteredForRemoteNotifications());
  // A device token is expected to be 32 bytes.
  ASSERT_EQ(delegate->lastToken.size(), 32u);
  const fnd::Data first = delegate->lastToken;

  // Once permission covers the badge, a badge number is accepted and kept.
  EXPECT_TRUE(app->setApplicationIconBadgeNumber(5));
  EXPECT_EQ(app->applicationIconBadgeNumber(), 5);

  journal.clear();
  EXPECT_TRUE(app->deliverRemoteNotification({{"type", 7}}));
  EXPECT_EQ(journal, (Events{"push {\"type\":7}"}));

  // The same sandbox gets the same token; another sandbox its own.
  app->registerForRemoteNotifications();
  // Registering again in the same home must give back a byte-identical token.
  answer();
  EXPECT_EQ(delegate->lastToken, first);
  // A different home directory makes a new environment and a new application, so attach()
  // re-binds. Permission is granted directly because nothing carries over.
  fnd::Environment::setUp({scratch("other-home"), kvtest::bundleDir(), {}});
  attach();
  app->setNotificationPermission(NotificationPermission::Granted);
  app->registerForRemoteNotifications();
  answer();
  ASSERT_EQ(delegate->lastToken.size(), 32u);
  EXPECT_NE(delegate->lastToken, first);
}

TEST_F(ApplicationTest, DeniedPermissionFromSettingsGivesNoTypesAndNoToken) {
  const auto settings = scratch("config") / "settings.json";
  // The settings file sets the device permission to denied before the environment reads it.
  std::ofstream(settings) << R"({"device": {"notificationPermission": "denied"}})";
  fnd::Environment::setUp({home(), kvtest::bundleDir(), settings});
  attach();
  app->launch();
  journal.clear();
  EXPECT_EQ(app->notificationPermission(), NotificationPermission::Denied);

  app->registerUserNotificationSettings({Type::Badge | Type::Alert});
  app->registerForRemoteNotifications();
  answer();
  // With permission denied, settings come back with no types (0), and remote registration fails
  // with domain ui.Application and code 1.
  EXPECT_EQ(journal, (Events{"settings 0", "failed ui.Application 1"}));
  EXPECT_EQ(app->currentUserNotificationSettings().types, Type::None);
  EXPECT_FALSE(app->isRegisteredForRemoteNotifications());
  EXPECT_FALSE(app->setApplicationIconBadgeNumber(1));
  EXPECT_EQ(app->applicationIconBadgeNumber(), 0);
  EXPECT_FALSE(app->deliverRemoteNotification({{"type", 7}}));

  // The user allows notifications in the phone's settings and comes back: the app sees it.
  app->setNotificationPermission(NotificationPermission::Granted);
  // Granting later reveals the types asked for while denied and the registration. The requests are
  // kept even though they were refused at the time.
  EXPECT_EQ(app->currentUserNotificationSettings().types, Type::Badge | Type::Alert);
  EXPECT_TRUE(app->isRegisteredForRemoteNotifications());
}

TEST_F(ApplicationTest, OpenedURLsReachTheDelegateAndOutsideLinksAreRecorded) {
  // Before launch an opened URL is refused.
  EXPECT_FALSE(app->handleOpenURL("kavelin://picid/123")) << "not running yet";
  app->launch();
  journal.clear();
  // The second argument is the source the delegate sees. Without it the source is empty (next
  // line). The return value is the delegate's answer.
  EXPECT_TRUE(app->handleOpenURL("kavelin://picid/123", "com.example.browser"));
  EXPECT_FALSE(app->handleOpenURL("wx1234://oauth?code=1"));
  // Text that does not parse as a URL is refused before the delegate; the journal holds only the
  // two entries above.
  EXPECT_FALSE(app->handleOpenURL("not a url")) << "a bad text never reaches the delegate";
  EXPECT_EQ(journal,
            (Events{"openURL kavelin://picid/123 from com.example.browser", "openURL wx1234://oauth?code=1 from "}));

  // URLs opened outside the app are recorded in order. kOpenSettingsURL is recorded as
  // "app-settings:". Text without a scheme is refused and not recorded.
  EXPECT_TRUE(app->openURL("https://example.com/app/review"));
  EXPECT_TRUE(app->openURL(Application::kOpenSettingsURL));
  EXPECT_FALSE(app->openURL("no scheme here"));
  EXPECT_EQ(app->openedURLs(), (std::vector<std::string>{"https://example.com/app/review", "app-settings:"}));
}

// A URL of the app's own scheme, as its bundle declares its URL types, comes back to the app as
// the phone hands it: later, from the app itself; any other opens outside.
TEST_F(ApplicationTest, TheAppsOwnURLsOpenInTheAppLater) {
  const auto bundle = scratch("bundle");
  // Only list entries that are objects with a list of non-empty strings count. Schemes are
  // lowercased, so "MyApp" becomes "myapp". The name key is ignored, and the string list, the bare
  // 7, the number 3 and the empty string are all skipped.
  std::ofstream(bundle / "Info.json") << R"({"CFBundleIdentifier": "com.example.mine", "CFBundleURLTypes": [
      {"CFBundleURLName": "main", "CFBundleURLSchemes": ["MyApp", "myapp-beta"]},
      {"CFBundleURLSchemes": "not a list"}, 7, {"CFBundleURLSchemes": [3, ""]}]})";
  fnd::Environment::setUp({home(), bundle, {}});
  attach();
  EXPECT_EQ(Application::ownURLSchemes(), (std::vector<std::string>{"myapp", "myapp-beta"}));
  app->launch();
  journal.clear();

  // Own schemes match without regard to case. They are delivered to the delegate with the scheme
  // lowercased and with the bundle identifier as source, and only once the run loop runs. tel: is
  // not an own scheme and is recorded as opened outside.
  EXPECT_TRUE(app->openURL("myapp://post/42?from=web"));
  EXPECT_TRUE(app->openURL("MYAPP-BETA:callback"));
  EXPECT_TRUE(app->openURL("tel:10086"));
  EXPECT_TRUE(journal.empty()) << "not within the call";
  answer();
  EXPECT_EQ(journal, (Events{"openURL myapp://post/42?from=web from com.example.mine",
                             "openURL myapp-beta:callback from com.example.mine"}));
  EXPECT_EQ(app->openedURLs(), std::vector<std::string>{"tel:10086"});

  // A bundle that declares none opens everything outside.
  std::ofstream(bundle / "Info.json") << R"({"CFBundleIdentifier": "com.example.mine"})";
  // The schemes are read from Info.json again on each call, so rewriting the file changes them
  // without a new environment.
  EXPECT_TRUE(Application::ownURLSchemes().empty());
  journal.clear();
  EXPECT_TRUE(app->openURL("myapp://post/42"));
  answer();
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(app->openedURLs(), (std::vector<std::string>{"tel:10086", "myapp://post/42"}));
}

TEST_F(ApplicationTest, CancellingLocalNotificationsEmptiesTheSchedule) {
  // Each entry is a fire time, a text and a user-info value. Both kinds of entry land in the
  // schedule, and cancelling removes all of them.
  app->scheduleLocalNotification({kvtest::kTestEpoch + 60, "提醒", {{"id", 1}}});
  app->scheduleLocalNotification({kvtest::kTestEpoch + 120, "again", {}});
  EXPECT_EQ(app->scheduledLocalNotifications().size(), 2u);
  app->cancelAllLocalNotifications();
  EXPECT_TRUE(app->scheduledLocalNotifications().empty());
}

TEST_F(ApplicationTest, AFreshEnvironmentHasAFreshApplication) {
  app->launch();
  // Changing state on the old application lets the next checks show that none of it carries over.
  app->setNetworkActivityIndicatorVisible(true);
  // Even with the same home and bundle, a new environment gives a new application with no
  // delegate.
  fnd::Environment::setUp({home(), kvtest::bundleDir(), {}});
  auto fresh = Application::shared();
  EXPECT_NE(fresh, app);
  EXPECT_FALSE(fresh->isLaunched());
  EXPECT_FALSE(fresh->isNetworkActivityIndicatorVisible());
  EXPECT_EQ(fresh->delegate(), nullptr);
}

}  // namespace

namespace {

// A record holding `depth` levels in all: lists inside one record ({"a": [[...]]}).
std::string nested(int depth) {
  // Only the outer record is written as braces; the remaining depth - 1 levels are lists. For
  // example, depth 3 gives {"a": [[1]]}.
  return "{\"a\": " + std::string(depth - 1, '[') + "1" + std::string(depth - 1, ']') + "}";
}

TEST(RemoteNotificationPayload, ReadsARecordAndSaysWhatIsWrongWithAnythingElse) {
  struct Case {
    const char* name;
    std::string text;
    const char* error;  // the start of the message; null when the payload reads
  };
  // The limit is 64 levels: 64 reads, while 65 and 50,000 are refused with the same message.
  // Brackets inside a string do not add depth. A null error means the text must parse into an
  // object.
  const Case cases[] = {
      {"a record", R"({"type": "2", "content": {"id": 123, "tags": ["a", "[{"]}})", nullptr},
      {"64 levels", nested(64), nullptr},
      {"brackets inside texts do not nest", "{\"a\": \"" + std::string(500, '[') + "\\\"{\"}", nullptr},
      {"65 levels", nested(65), "the payload is nested deeper than 64 levels"},
      {"50,000 levels", nested(50000), "the payload is nested deeper than 64 levels"},
      {"a number past a double", R"({"type": 1e400})", "the text is not usable JSON: number overflow"},
      {"cut short", R"({"a": )", "the text is not valid JSON (at byte 7)"},
      {"a list", "[1, 2]", "the notification must be a JSON object"},
      {"a number", "7", "the notification must be a JSON object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto payload = ui::parseRemoteNotificationPayload(c.text);
    if (!c.error) {
      ASSERT_TRUE(payload.ok()) << payload.error().message;
      EXPECT_TRUE(payload->is_object());
      continue;
    }
    ASSERT_FALSE(payload.ok());
    EXPECT_EQ(payload.error().domain, ui::kPayloadErrorDomain);
    // rfind(prefix, 0) == 0 checks only that the message starts with the expected text, so detail
    // after it may vary.
    EXPECT_EQ(payload.error().message.rfind(c.error, 0), 0u) << payload.error().message;
  }
  auto read = ui::parseRemoteNotificationPayload(R"({"type": "2", "content": {"id": 123}})");
  ASSERT_TRUE(read.ok());
  // A parsed payload is indexed like any JSON object.
  EXPECT_EQ((*read)["content"]["id"], 123);
}

}  // namespace
