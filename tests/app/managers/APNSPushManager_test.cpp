// Pushes: the system permission, the registry record and the push switch, the badge, and the
// screens a payload opens.
#include "Managers/APNSPushManager.h"

#include <gtest/gtest.h>

#include "Managers/AppConstants.h"
#include "Managers/GlobalManager.h"
#include "camera/CameraViewController.h"
#include "feeds/feature/FeatureDetailsViewController.h"
#include "feeds/topic/TopicDetailViewController.h"
#include "picture/PictureDetailViewController.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "profile/ProfileViewController.h"
#include "services/push_registry/stand_in_push_installation_registry.h"
#include "tests/app/managers/managers_test_env.h"
#include "watermark/WatermarkLibraryViewController.h"

namespace {

using kv::APNSPushManager;

// Fixture over the shared managers environment, which supplies the loop, the defaults, the window
// and tabs, launch(), showTabs() and signIn(). Each helper fetches its singleton at the call
// instead of keeping a pointer, so a test that relaunches reads whatever instance is current at
// that point.
class APNSPushManagerTest : public kvtest::ManagersTestEnvironment {
 protected:
  std::shared_ptr<APNSPushManager> push() { return APNSPushManager::sharedManager(); }
  // The downcast gives null when the shared registry is of another type. record() and the calls()
  // checks dereference it without testing it, so these tests depend on the environment installing
  // this registry type.
  std::shared_ptr<svc::StandInPushInstallationRegistry> registry() {
    return std::dynamic_pointer_cast<svc::StandInPushInstallationRegistry>(svc::PushInstallationRegistry::shared());
  }
  std::shared_ptr<svc::StandInPushInstallation> record() { return registry()->installation(); }
  // Thirty-two bytes of 0xab, so the expected hex text of the token is simply "ab" written 32
  // times, 64 characters in all.
  static fnd::Data token() { return fnd::Data(std::vector<std::uint8_t>(32, 0xab)); }

  // Counts posts of `name`.
  fnd::ObserverToken count(const char* name, int& counter) {
    // The lambda holds counter by reference, so the observer must not outlive the counter. Each
    // test keeps the returned token in a local declared next to its counter.
    return fnd::NotificationCenter::defaultCenter()->addObserver(name,
                                                                 [&counter](const fnd::Notification&) { ++counter; });
  }
};

// --- Permission, switch and badge ------------------------------------------------------------

TEST_F(APNSPushManagerTest, SystemNotificationsAreEnabledOnlyWhenRegisteredAndAllowed) {
  auto app = ui::Application::shared();
  // Before registerUserNotification has run, the system switch reads off whatever the permission
  // is.
  EXPECT_FALSE(push()->systemNotificationsEnabled()) << "nothing asked yet";

  // The permission is set before the registration so the request finds it granted. The answer
  // lands only once the loop runs, which is why runUntilIdle comes before the checks.
  app->setNotificationPermission(ui::NotificationPermission::Granted);
  push()->registerUserNotification();
  loop.runUntilIdle();
  EXPECT_TRUE(push()->systemNotificationsEnabled());
  // After a granted registration the current settings carry the type value 7.
  EXPECT_EQ(app->currentUserNotificationSettings().types, 7u);
  EXPECT_TRUE(push()->checkNotificationType(ui::UserNotificationType::Badge));

  // The user turns notifications off in the phone's settings.
  app->setNotificationPermission(ui::NotificationPermission::Denied);
  // Denying the permission flips both answers at once, with no new registration and no loop turn.
  // These reads therefore follow the current permission, not a value stored at registration.
  EXPECT_FALSE(push()->systemNotificationsEnabled());
  // A mask of two types is also refused once permission is denied.
  EXPECT_FALSE(push()->checkNotificationType(ui::UserNotificationType::Badge | ui::UserNotificationType::Alert));
}

TEST_F(APNSPushManagerTest, TokenRegistrationOfAFreshInstallTurnsPushesOnAndStoresIt) {
  // On a fresh install the defaults hold no push key, and the switch reads NO until a token
  // registration writes one.
  EXPECT_FALSE(push()->userNotificationsEnabled()) << "no stored switch reads NO until registration";
  registry()->setApplicationId("kavelin-test", "client-key");
  // A non-zero badge on the record lets the test see token registration reset it to 0.
  record()->setBadge(3);
  push()->registerForRemoteNotificationsWithDeviceToken(token());
  loop.runUntilIdle();

  EXPECT_TRUE(push()->userNotificationsEnabled());
  std::string hex;
  // Builds the expected token text from token(): 32 bytes of 0xab become "ab" 32 times.
  for (int i = 0; i < 32; ++i) hex += "ab";
  EXPECT_EQ(record()->deviceToken(), hex);
  EXPECT_EQ(record()->badge(), 0);
  // A fresh install ends up on the single channel "enable" and no other.
  EXPECT_EQ(record()->channels(), std::vector<std::string>{"enable"});
  EXPECT_EQ(record()->saveError(), std::nullopt);
  const auto calls = registry()->calls();
  // Registration saves the record with saveInBackground, while the badge path below uses
  // saveEventually.
  EXPECT_NE(std::find(calls.begin(), calls.end(), "saveInBackground"), calls.end());
  // Checks that the key is really written, not just read back as a default YES.
  EXPECT_TRUE(defaults()->dictionaryRepresentation().contains(kv::UDKeyNamePushNotification));
  EXPECT_TRUE(defaults()->boolForKey(kv::UDKeyNamePushNotification));
}

TEST_F(APNSPushManagerTest, TheSwitchTurnedOffStaysOffThroughALaterLaunchAndTokenRegistration) {
  // Switching off moves the record to the "disable" channel and stores NO.
  push()->setCloudPushNotificationsEnabled(false);
  loop.runUntilIdle();
  EXPECT_FALSE(push()->userNotificationsEnabled());
  EXPECT_EQ(record()->channels(), std::vector<std::string>{"disable"});

  // launch() begins a new process on the same home, so only what was written to the defaults
  // carries over.
  launch();  // the settings screen opened again in a new process
  EXPECT_FALSE(push()->userNotificationsEnabled());
  // A token registration after relaunch keeps the stored NO and the "disable" channel. This
  // differs from the fresh install, where no key existed and registration wrote YES.
  push()->registerForRemoteNotificationsWithDeviceToken(token());
  loop.runUntilIdle();
  EXPECT_FALSE(push()->userNotificationsEnabled()) << "the user's NO is not overridden";
  EXPECT_EQ(record()->channels(), std::vector<std::string>{"disable"});
  EXPECT_FALSE(defaults()->boolForKey(kv::UDKeyNamePushNotification));

  // Switching back on moves the record to "enable", and the YES survives the next launch.
  push()->setCloudPushNotificationsEnabled(true);
  loop.runUntilIdle();
  EXPECT_EQ(record()->channels(), std::vector<std::string>{"enable"});
  launch();
  EXPECT_TRUE(push()->userNotificationsEnabled());
}

TEST_F(APNSPushManagerTest, TheBadgeClearsTheRecordAndSetsTheIconOnlyWhenBadgesAreAllowed) {
  auto app = ui::Application::shared();
  // The record's badge (4) and the number asked for (2) differ, which shows the record is zeroed
  // whatever number is passed.
  record()->setBadge(4);
  push()->setApplicationBadgeNumber(2);
  loop.runUntilIdle();
  EXPECT_EQ(record()->badge(), 0);
  // The icon stays at 0 because no registration has allowed badges yet. The record is still
  // cleared and saved with saveEventually.
  EXPECT_EQ(app->applicationIconBadgeNumber(), 0) << "badges not allowed yet";
  auto calls = registry()->calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "saveEventually"), calls.end());

  push()->registerUserNotification();
  loop.runUntilIdle();
  // Snapshot of the registry's call count, used to show that the second call makes no save.
  const size_t before = registry()->calls().size();
  push()->setApplicationBadgeNumber(2);
  // Once badges are allowed the icon takes the number at once, without a loop turn. The record is
  // already at 0, so no registry call follows.
  EXPECT_EQ(app->applicationIconBadgeNumber(), 2);
  EXPECT_EQ(registry()->calls().size(), before) << "a record already at 0 is left alone";
}

// --- Payloads --------------------------------------------------------------------------------

TEST_F(APNSPushManagerTest, PayloadsOpenTheScreenOfTheirType) {
  showTabs();
  // One payload per row: pushed names the class expected on top of the home tab ("" for no push),
  // and check inspects the pushed screen.
  struct Case {
    const char* payload;
    const char* pushed;  // "" for nothing
    std::function<void(const ui::ViewControllerPtr&)> check = nullptr;
  };
  const std::vector<Case> cases = {
      {R"({"type": "2", "content": {"id": 123}})", "PictureDetailViewController",
       [](const ui::ViewControllerPtr& c) {
         // A numeric id 123 reaches the screen as the text "123".
         EXPECT_EQ(std::dynamic_pointer_cast<kv::PictureDetailViewController>(c)->pictureId(), "123");
       }},
      {R"({"type": 1, "content": {"id": "42"}})", "ProfileViewController",
       [](const ui::ViewControllerPtr& c) {
         auto user = std::dynamic_pointer_cast<kv::ProfileViewController>(c)->userModel();
         ASSERT_NE(user, nullptr);
         EXPECT_EQ(user->didudozed, "42");
         // Without a name in the payload the username is the empty string, whereas an in-app link
         // leaves it unset.
         EXPECT_EQ(user->username, "");
       }},
      {R"({"type": 1, "content": {"id": 42, "name": "阿木"}})", "ProfileViewController",
       [](const ui::ViewControllerPtr& c) {
         auto user = std::dynamic_pointer_cast<kv::ProfileViewController>(c)->userModel();
         EXPECT_EQ(user->didudozed, "42");
         EXPECT_EQ(user->username, "阿木");
       }},
      {R"({"type": 3, "content": {"id": "301"}})", "TopicDetailViewController",
       [](const ui::ViewControllerPtr& c) {
         EXPECT_EQ(std::dynamic_pointer_cast<kv::TopicDetailViewController>(c)->topicId(), "301");
       }},
      {R"({"type": "5"})", "WatermarkLibraryViewController",
       [](const ui::ViewControllerPtr& c) { EXPECT_EQ(c->title(), "水印库"); }},
      {R"({"type": 9, "content": {"id": 55}})", "FeatureDetailsViewController",
       [](const ui::ViewControllerPtr& c) {
         EXPECT_EQ(std::dynamic_pointer_cast<kv::FeatureDetailsViewController>(c)->articleId(), "55");
       }},
      {R"({"type": 8, "content": {"id": 1}})", ""},
      {R"({"type": 12, "content": {"id": 1}})", ""},
      {R"({"type": "abc", "content": {"id": 1}})", ""},
      {R"({"type": null, "content": {"id": 1}})", ""},
      {R"({"content": {"id": 1}})", ""},
      {R"({"type": 2})", ""},
      {R"({"type": 3, "content": {"id": null}})", ""},
      {R"({"type": 1, "content": {"id": ""}})", ""},
      {R"({"type": 2, "content": {"id": ""}})", ""},
      {R"({"type": 3, "content": {"id": ""}})", ""},
      {R"({"type": 9, "content": {"id": ""}})", ""},
      // Blanks name nothing either; blanks around an id are not part of it.
      {R"({"type": 1, "content": {"id": " ", "name": "阿木"}})", ""},
      {R"({"type": 2, "content": {"id": "\t"}})", ""},
      {R"({"type": 3, "content": {"id": " \n "}})", ""},
      {R"({"type": 9, "content": {"id": "\u3000"}})", ""},
      {R"({"type": 2, "content": {"id": "  42  "}})", "PictureDetailViewController",
       [](const ui::ViewControllerPtr& c) {
         EXPECT_EQ(std::dynamic_pointer_cast<kv::PictureDetailViewController>(c)->pictureId(), "42");
       }},
      {R"({"type": 1, "content": {"id": " 42\t", "name": "阿木"}})", "ProfileViewController",
       [](const ui::ViewControllerPtr& c) {
         EXPECT_EQ(std::dynamic_pointer_cast<kv::ProfileViewController>(c)->userModel()->didudozed, "42");
       }},
      {R"({"type": 9, "content": "55"})", ""},
      {R"({"type": 1, "content": {"name": "阿木"}})", ""},
      {R"(null)", ""},
      {R"([2, 123])", ""},
  };
  // Home's top is captured once. Each row must end with the home stack back at it, which the pop
  // at the end of the loop ensures.
  auto home = tabNavigation(0)->topViewController();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.payload);
    push()->handleRemoteNotification(fnd::Value::parse(c.payload));
    // A one-second run lets the push animation finish before the top is read.
    loop.runFor(1);
    auto top = tabNavigation(0)->topViewController();
    // pushed is never null, so comparing its first character with '\0' tells "" apart from a class
    // name.
    if (!*c.pushed) {
      EXPECT_EQ(top, home);
      continue;
    }
    // ASSERT stops the test at a wrong top, so later rows never run against a stack left holding
    // an extra screen.
    ASSERT_NE(top, home);
    EXPECT_EQ(top->className(), c.pushed);
    EXPECT_TRUE(top->hidesBottomBarWhenPushed());
    if (c.check) c.check(top);
    // Pops without animation and then runs the loop, so the next row starts from home.
    tabNavigation(0)->popToRootViewController(false);
    loop.runFor(1);
  }
}

TEST_F(APNSPushManagerTest, TypeFourPopsTheCurrentTabSelectsHomeAndAsksForTheFollowingPage) {
  showTabs();
  int following = 0;
  auto token = count(kv::NotificationHomeFollowSelected, following);
  // Tab 1 is selected and given a pushed screen, so the pop can be seen on the current tab rather
  // than on home.
  tabs->setSelectedIndex(1);
  tabNavigation(1)->pushViewController(std::make_shared<kv::WatermarkLibraryViewController>(), false);
  loop.runFor(1);
  ASSERT_EQ(tabNavigation(1)->viewControllers().size(), 2u);

  // The stack, the selection and the notification are all checked with no loop turn, so type 4
  // does its work inside handleRemoteNotification.
  push()->handleRemoteNotification({{"type", 4}});
  EXPECT_EQ(tabNavigation(1)->viewControllers().size(), 1u);
  EXPECT_EQ(tabs->selectedIndex(), 0u);
  // NotificationHomeFollowSelected is posted exactly once.
  EXPECT_EQ(following, 1);
}

TEST_F(APNSPushManagerTest, TypeSixOpensThePlainCameraAfterAMomentKeepingTheTopicUploadFlag) {
  showTabs();
  auto d = defaults();
  // All three topic keys are set so the test can tell which ones the camera path clears and which
  // it keeps.
  d->setBool(kv::UDKeyNameUploadInTopic, true);
  d->setBool(kv::UDKeyNameCreateTopic, true);
  d->setObject(kv::UDKeyNameTopicData, {{"id", "301"}, {"name", "早餐"}});

  push()->handleRemoteNotification({{"type", "6"}});
  // At 0.05 s nothing is presented and the create-topic flag is still set. The flag is cleared
  // with the delayed open, not inside the call.
  loop.runFor(0.05);
  EXPECT_EQ(tabNavigation(0)->presentedViewController(), nullptr) << "not before 0.1 s";
  EXPECT_TRUE(d->boolForKey(kv::UDKeyNameCreateTopic));
  loop.runFor(1);

  // The camera comes presented inside a plain navigation controller over the home tab's
  // navigation.
  auto wrapper = std::dynamic_pointer_cast<ui::NavigationController>(tabNavigation(0)->presentedViewController());
  ASSERT_NE(wrapper, nullptr);
  EXPECT_EQ(wrapper->className(), "NavigationController");
  EXPECT_EQ(wrapper->topViewController()->className(), "CameraViewController");
  // The create-topic flag and the topic data are cleared while the upload-in-topic flag stays set,
  // and the global manager enters the taking-photo state.
  EXPECT_FALSE(d->boolForKey(kv::UDKeyNameCreateTopic));
  EXPECT_FALSE(d->dictionaryRepresentation().contains(kv::UDKeyNameTopicData));
  EXPECT_TRUE(d->boolForKey(kv::UDKeyNameUploadInTopic));
  EXPECT_TRUE(kv::GlobalManager::sharedManager()->isTakingPhoto());

  // Cancelling the camera ends the taking-photo state.
  std::dynamic_pointer_cast<kv::CameraViewController>(wrapper->topViewController())->cancelItemPressed();
  loop.runFor(1);
  EXPECT_FALSE(kv::GlobalManager::sharedManager()->isTakingPhoto());
  EXPECT_EQ(tabNavigation(0)->presentedViewController(), nullptr);
}

TEST_F(APNSPushManagerTest, TypeSevenOpensMessagesOnlyForASignedInUser) {
  int reloads = 0;
  // Counts NotificationRequestMessageData posts, one per message reload asked for.
  auto token = count(kv::NotificationRequestMessageData, reloads);

  // Signed out: nothing at all.
  showTabs();
  tabNavigation(0)->pushViewController(std::make_shared<kv::WatermarkLibraryViewController>(), false);
  loop.runFor(1);
  // Signed out, type 7 leaves everything as it was: same tab, pushed screen kept, no badge, no
  // reload.
  push()->handleRemoteNotification({{"type", 7}});
  EXPECT_EQ(tabs->selectedIndex(), 0u);
  EXPECT_EQ(tabNavigation(0)->viewControllers().size(), 2u);
  EXPECT_FALSE(tabs->showNewMessageBadge());
  EXPECT_EQ(reloads, 0);

  // Signed in (the login pages show over the plain root), on a pushed screen of the home tab.
  window->setRootViewController(root);
  signIn();
  showTabs();
  tabNavigation(0)->pushViewController(std::make_shared<kv::WatermarkLibraryViewController>(), false);
  loop.runFor(1);
  push()->handleRemoteNotification({{"type", "7"}});
  loop.runFor(1);
  // Signed in, the home stack is popped to its root, the messages tab (index 3) is selected, the
  // badge shows and one reload is requested.
  EXPECT_EQ(tabNavigation(0)->viewControllers().size(), 1u);
  EXPECT_EQ(tabs->selectedIndex(), 3u);
  EXPECT_TRUE(tabs->showNewMessageBadge());
  EXPECT_EQ(reloads, 1);

  // Already on the messages tab: badged again, the tab kept.
  tabs->removeNewMessageBadge();
  // The badge was removed first, so this shows a second type 7 sets it again even with the
  // messages tab already selected.
  push()->handleRemoteNotification({{"type", 7}});
  EXPECT_EQ(tabs->selectedIndex(), 3u);
  EXPECT_TRUE(tabs->showNewMessageBadge());
  // The second reload is counted without a loop turn.
  EXPECT_EQ(reloads, 2);
}

}  // namespace
