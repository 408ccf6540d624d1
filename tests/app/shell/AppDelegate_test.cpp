// Start-up: the launch order, the fonts from the bundle's pack, the launching push, pushes while
// the app runs, and the life-cycle callbacks.
#include "app/AppDelegate.h"

#include <gtest/gtest.h>

#include <fstream>

#include "Managers/AccountManager.h"
#include "Managers/AppConstants.h"
#include "app/AppConfigureManager.h"
#include "app/KVTabBarController.h"
#include "network/KVNetworkConfigManager.h"
#include "picture/PictureDetailViewController.h"
#include "platform/foundation/environment.h"
#include "platform/foundation/files.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/user_defaults.h"
#include "platform/graphics/font.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/core/application.h"
#include "platform/ui/core/screen.h"
#include "services/call_log/service_call_log.h"
#include "services/crash_reporter/crash_reporter.h"
#include "tests/app/account/account_test_env.h"

namespace {

using kvtest::RecordingServer;

// Each test launches the app against a recording server and reads the service call log and posted
// notifications.
class AppLaunchTest : public kvtest::NetworkTestEnvironment {
 protected:
  void SetUp() override {
    NetworkTestEnvironment::SetUp();
    // Launch and each return to the foreground request the tag catalogue. An empty catalogue is
    // enough, and tests count these requests.
    server.on(
        "/api/tag_list",
        RecordingServer::json(
            {{"status", true}, {"data", {{"picture_tags", fnd::Value::array()}, {"user_tags", fnd::Value::array()}}}}));
    // Points the app at this recording server, so the request counts below are this server's.
    useSiteRoot(server.port());
  }

  // A launch of the app as the phone does it, with `options`.
  void launch(const fnd::Value& options = fnd::Value::object()) {
    app = ui::Application::shared();
    // A fresh delegate each time, so a launch after restart starts from scratch.
    app->setDelegate(std::make_shared<kv::AppDelegate>());
    ASSERT_TRUE(app->launch(options));
    delegate = kv::AppDelegate::shared();
  }

  // Entries in the order the services were called.
  std::vector<std::string> log() { return svc::ServiceCallLog::shared()->entries(); }
  long logged(const std::string& entry) {
    const auto entries = log();
    return std::count(entries.begin(), entries.end(), entry);
  }

  std::shared_ptr<ui::NavigationController> homeStack() {
    return std::dynamic_pointer_cast<ui::NavigationController>(delegate->tabBarController()->viewControllers()[0]);
  }

  // Counts notifications named name posted while action runs. The count is read as soon as action
  // returns.
  int posted(const char* name, std::function<void()> action) {
    int count = 0;
    auto token = fnd::NotificationCenter::defaultCenter()->addObserver(name,
                                                                       [&](const fnd::Notification&) { ++count; });
    action();
    return count;
  }

  RecordingServer server;
  std::shared_ptr<ui::Application> app;
  std::shared_ptr<kv::AppDelegate> delegate;
};

TEST_F(AppLaunchTest, LaunchConfiguresTheServicesInOrderAndShowsTheShell) {
  // Turned on before launching, so the check after launch shows launching switches it off.
  kv::KVNetworkConfigManager::sharedManager()->setTestAPI(true);
  launch();
  // The whole call sequence must match in order, not just contain these entries.
  EXPECT_EQ(log(), (std::vector<std::string>{
                       "crash.start", "analytics.start", "analytics.updateOnlineConfig", "analytics.checkUpdate",
                       "social.setAppKey", "social.setWeiboRedirectURL", "social.setWechat", "wechat.registerApp",
                       "social.setQQ", "social.setQQSupportWebView", "feedback.setAppKey", "push.setApplicationId",
                       // the home screen loads its topic page ("watchingTopic")
                       "analytics.event",
                       // the first launch's intro lays out its login page by the apps installed
                       "wechat.isWXAppInstalled", "qq.isQQInstalled",
                       // the home screen's page view begins
                       "analytics.beginLogPageView",
                       // then the app becomes active
                       "social.applicationDidBecomeActive"}));
  EXPECT_FALSE(kv::KVNetworkConfigManager::sharedManager()->testAPI());
  EXPECT_TRUE(kv::KVNetworkConfigManager::sharedManager()->networkActivityIndicatorEnable());

  auto window = delegate->window();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isKeyWindow());
  EXPECT_EQ(window->rootViewController(), delegate->tabBarController());
  EXPECT_EQ(window->frame(), ui::Screen::main().bounds());

  // The crash handlers go in a second later; the tag catalogue is asked for without waiting.
  loop.runFor(0.9);
  // No handlers at 0.9 s and one by 1.1 s pins their installation to about a second after launch.
  EXPECT_EQ(logged("crash.installHandlers"), 0);
  loop.runFor(0.2);
  EXPECT_EQ(logged("crash.installHandlers"), 1);
  loop.runUntilIdle();
  // One tag request from launch alone.
  EXPECT_EQ(server.requests("/api/tag_list").size(), 1u);

  // The production keys of the settings file went to the services.
  auto social = std::dynamic_pointer_cast<svc::StandInSocialService>(svc::SocialService::shared());
  // serviceKeys(false) are the production keys, matching the disabled test API.
  EXPECT_EQ(social->configuration().appKey, kv::serviceKeys(false).appKey);
  EXPECT_EQ(social->configuration().weiboRedirectURL, "https://www.kavelin.com");
  EXPECT_EQ(social->configuration().wechatURL, "https://www.kavelin.com");
  EXPECT_EQ(social->configuration().qqURL, "https://www.kavelin.com");

  // The documents folder is kept out of backups.
  auto excluded = fnd::files::isExcludedFromBackup(fnd::Sandbox::documents());
  ASSERT_TRUE(excluded.ok());
  EXPECT_TRUE(*excluded);
}

TEST_F(AppLaunchTest, TheSocialRedirectAddressIsHttpsUnlessTheSettingsSayOtherwise) {
  // The settings text for each case is written here and handed to the environment.
  const auto written = scratch("settings") / "settings.json";
  const struct {
    std::optional<std::string> settings;  // none: the bundle's own file, as shipped
    std::string expected;
  } cases[] = {
      {std::nullopt, "https://www.kavelin.com"},
      {R"({"server": {"host": "www.kavelin.com"}})", "https://www.kavelin.com"},
      {R"({"services": {"redirectURL": "http://www.kavelin.com"}})", "http://www.kavelin.com"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings.value_or("shipped"));
    // An empty settings file means the bundle's own settings.
    fnd::Environment::Options options{home(), kvtest::bundleDir(), {}};
    if (c.settings) {
      std::ofstream(written, std::ios::trunc) << *c.settings;
      options.settingsFile = written;
    }
    // Setting up again per case makes socialRedirectURL read that case's settings. A host alone
    // keeps https, and only services.redirectURL changes the scheme.
    fnd::Environment::setUp(options);
    EXPECT_EQ(kv::socialRedirectURL(), c.expected);
  }
}

TEST_F(AppLaunchTest, NotificationPermissionIsAskedAtLaunchOnlyAfterTheIntro) {
  launch();
  loop.runUntilIdle();
  // First launch: the intro has not been seen, so permission is never asked.
  EXPECT_FALSE(app->currentUserNotificationSettings().types !=
               ui::UserNotificationType::None);  // never asked: a first launch

  // Marked seen and synchronized before restart, so the next launch reads it and asks.
  fnd::UserDefaults::standard()->setBool(kv::UDKeyNameShowAppIntroGame, true);
  fnd::UserDefaults::standard()->synchronize();
  restart();
  // Granted before launching so the launch's request is answered yes and a token is requested.
  app->setNotificationPermission(ui::NotificationPermission::Granted);
  launch();
  loop.runUntilIdle();
  EXPECT_TRUE(app->currentUserNotificationSettings().types != ui::UserNotificationType::None);
  EXPECT_TRUE(app->isRegisteredForRemoteNotifications());  // the settings answer asked for a token
}

TEST_F(AppLaunchTest, FontPackIsExtractedOnceAndNeverRefreshed) {
  launch();
  loop.runUntilIdle();
  const auto folder = kv::AppConfigureManager::fontFolder();
  std::vector<std::filesystem::path> fonts;
  // Only names passing isFontFile count as extracted fonts.
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (kv::AppConfigureManager::isFontFile(entry.path())) fonts.push_back(entry.path());
  ASSERT_FALSE(fonts.empty());
  EXPECT_TRUE(gfx::Font::isAvailable("AR PL SungtiL GB"));

  // A later launch leaves the folder as it is, even when the pack would give something else.
  std::ofstream(folder / "notes.txt") << "kept";
  const auto size = std::filesystem::file_size(fonts.front());
  std::filesystem::resize_file(fonts.front(), size / 2);
  restart();
  launch();
  loop.runUntilIdle();
  EXPECT_EQ(std::filesystem::file_size(fonts.front()), size / 2);
  EXPECT_TRUE(std::filesystem::exists(folder / "notes.txt"));
}

TEST_F(AppLaunchTest, FontFilesAreKnownByTheirExtension) {
  // The extension check ignores case (b.OTF), looks only at the last extension (f.ttf.zip fails),
  // rejects a bare name without a dot, and excludes woff.
  const std::pair<const char*, bool> cases[] = {{"a.ttf", true},      {"b.OTF", true},  {"c.ttc", true},
                                                {"d.otc", true},      {"e.txt", false}, {"ttf", false},
                                                {"f.ttf.zip", false}, {"g.woff", false}};
  for (const auto& [name, font] : cases) EXPECT_EQ(kv::AppConfigureManager::isFontFile(name), font) << name;
}

TEST_F(AppLaunchTest, ALaunchingPushOpensItsScreenHalfASecondAfterLaunch) {
  launch({{ui::kLaunchOptionsRemoteNotificationKey, {{"type", "2"}, {"content", {{"id", 123}}}}}});
  // Nothing is pushed by 0.45 s. The push starts by 0.55 s, and the next second covers its
  // animation.
  loop.runFor(0.45);
  EXPECT_EQ(homeStack()->viewControllers().size(), 1u);
  loop.runFor(0.1);
  loop.runFor(1.0);  // the push animation
  ASSERT_EQ(homeStack()->viewControllers().size(), 2u);
  auto picture = std::dynamic_pointer_cast<kv::PictureDetailViewController>(homeStack()->topViewController());
  ASSERT_NE(picture, nullptr);
  // The numeric id 123 in the payload becomes the string "123".
  EXPECT_EQ(picture->pictureId(), "123");
}

TEST_F(AppLaunchTest, APushWhileActiveOnlyBadgesAndAsksForMessages) {
  app = ui::Application::shared();
  // Permission must be granted before launch, or registering below yields no token.
  app->setNotificationPermission(ui::NotificationPermission::Granted);
  launch();
  app->registerForRemoteNotifications();
  loop.runFor(1.0);
  // Here type is a number and id a string, the reverse of the launching push's shapes.
  const fnd::Value payload = {{"type", 2}, {"content", {{"id", "9"}}}};

  // While active, the push only posts one message request and sets the tab badge. No screen is
  // pushed.
  EXPECT_EQ(posted(kv::NotificationRequestMessageData,
                   [&] {
                     ASSERT_TRUE(app->deliverRemoteNotification(payload));
                     loop.runFor(1.0);
                   }),
            1);
  EXPECT_EQ(homeStack()->viewControllers().size(), 1u);
  EXPECT_TRUE(delegate->tabBarController()->showNewMessageBadge());

  // In the background the same push opens its picture.
  app->resignActive();
  app->enterBackground();
  // In the background no message request is posted, and the push opens a screen on the home tab
  // instead.
  EXPECT_EQ(posted(kv::NotificationRequestMessageData,
                   [&] {
                     ASSERT_TRUE(app->deliverRemoteNotification(payload));
                     loop.runFor(1.0);
                   }),
            0);
  EXPECT_EQ(homeStack()->viewControllers().size(), 2u);
}

TEST_F(AppLaunchTest, ForegroundRefreshesTheTagsAndBecomingActiveClearsTheBadge) {
  app = ui::Application::shared();
  app->setNotificationPermission(ui::NotificationPermission::Granted);
  // Intro marked seen so launch asks for permission, as in the notification tests.
  fnd::UserDefaults::standard()->setBool(kv::UDKeyNameShowAppIntroGame, true);
  launch();
  loop.runUntilIdle();
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    // The badge is set to 3 each round so becoming active is seen clearing it.
    ASSERT_TRUE(app->setApplicationIconBadgeNumber(3));
    app->resignActive();
    app->enterBackground();
    app->enterForeground();
    app->becomeActive();
    loop.runUntilIdle();
    EXPECT_EQ(app->applicationIconBadgeNumber(), 0);
    // Launch made one request, and each round adds one: two after round 1, three after round 2.
    EXPECT_EQ(server.requests("/api/tag_list").size(), 1u + round);
  }
}

TEST_F(AppLaunchTest, DeviceTokenRegistrationTellsTheMessagesScreen) {
  app = ui::Application::shared();
  app->setNotificationPermission(ui::NotificationPermission::Granted);
  fnd::UserDefaults::standard()->setBool(kv::UDKeyNameShowAppIntroGame, true);
  // Launching asks for permission, whose answer asks for the token, whose arrival is announced
  // (the push manager asks for a token as well, so it may come twice).
  EXPECT_GE(posted(kv::NotificationRegisterForRemotePush,
                   [&] {
                     launch();
                     loop.runUntilIdle();
                   }),
            1);
  // Without permission no token comes and nothing is announced.
  restart();
  app = ui::Application::shared();
  app->setNotificationPermission(ui::NotificationPermission::Denied);
  EXPECT_EQ(posted(kv::NotificationRegisterForRemotePush,
                   [&] {
                     launch();
                     loop.runUntilIdle();
                   }),
            0);
}

TEST_F(AppLaunchTest, OpenedKavelinLinksOpenTheirScreen) {
  launch();
  loop.runFor(1.0);
  // A picid link opens that picture's detail on top of the home tab, with id "77".
  app->handleOpenURL("kavelin://picid/77");
  loop.runFor(1.0);
  auto picture = std::dynamic_pointer_cast<kv::PictureDetailViewController>(homeStack()->topViewController());
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->pictureId(), "77");
}

}  // namespace
