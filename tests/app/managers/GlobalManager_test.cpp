// The app-wide manager: preferences, the screen in front, navigation, like and follow, links.
#include "Managers/GlobalManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "Managers/AppConstants.h"
#include "account/LoginPopView.h"
#include "feeds/feature/FeatureDetailsViewController.h"
#include "feeds/recommend/RecommendViewController.h"
#include "feeds/topic/TopicDetailViewController.h"
#include "goods/GoodsDetailViewController.h"
#include "network/KVNetworkConfigManager.h"
#include "network/KVResponse.h"
#include "picture/PictureDetailPageViewController.h"
#include "picture/PictureDetailViewController.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "profile/ProfileViewController.h"
#include "services/hud/progress_hud.h"
#include "services/photo_viewer/photo_browser.h"
#include "tests/app/managers/managers_test_env.h"
#include "tests/support/dev_server.h"
#include "tests/support/run_posted.h"
#include "tools/devserver/devserver.h"
#include "tools/devserver/store.h"
#include "watermark/WatermarkLibraryViewController.h"
#include "web/KVWebViewController.h"

namespace {

using kv::GlobalManager;
using kvtest::RecordingServer;

// Fixture over the managers environment, which supplies the recording server, signIn(),
// serveFollows(), ownRecord() and visibleSheet(). The members below record completions and
// user-model updates for the checks.
class GlobalManagerTest : public kvtest::ManagersTestEnvironment {
 protected:
  std::shared_ptr<GlobalManager> global() { return GlobalManager::sharedManager(); }

  // The screen on top of the home tab, after any push has finished.
  ui::ViewControllerPtr homeTop() {
    // Runs the loop for a second first, so a push started by the call under test has finished
    // before the top is read.
    loop.runFor(1);
    return tabNavigation(0)->topViewController();
  }
  void popHome() {
    tabNavigation(0)->popToRootViewController(false);
    loop.runFor(1);
  }

  // Picture 777 owned by user 20001; the like test expects exactly these values as its picid and
  // to_user parameters.
  static std::shared_ptr<kv::PictureModel> picture() {
    auto owner = std::make_shared<kv::UserModel>();
    owner->didudozed = "20001";
    auto p = std::make_shared<kv::PictureModel>();
    p->picid = "777";
    p->owner = owner;
    return p;
  }
  // User 20001 with the given follow state; the follow tests expect 20001 as to_user.
  static std::shared_ptr<kv::UserModel> user(bool followed) {
    auto u = std::make_shared<kv::UserModel>();
    u->didudozed = "20001";
    u->followed = followed;
    return u;
  }
  static std::shared_ptr<kv::TopicModel> topic(bool followed) {
    auto t = std::make_shared<kv::TopicModel>();
    t->tid = "301";
    t->followed = followed;
    return t;
  }
  // The button's selected state is the follow state the screen shows. The follow calls flip it,
  // and put it back on failure.
  static std::shared_ptr<ui::Button> button(bool selected) {
    auto b = std::make_shared<ui::Button>();
    b->setSelected(selected);
    return b;
  }

  // Counts NotificationUpdateUserModel and keeps the last "following" it carried.
  void watchUserUpdates() {
    // The token is kept in the fixture so the observer lasts for the whole test.
    updateToken = fnd::NotificationCenter::defaultCenter()->addObserver(
        kv::NotificationUpdateUserModel, [this](const fnd::Notification& n) {
          ++updates;
          // The object is read only when it holds an fnd::Value. A value lacking "following"
          // yields -999, the same number that marks "never updated".
          if (auto v = std::any_cast<fnd::Value>(&n.object)) lastFollowing = v->value("following", std::int64_t(-999));
        });
  }

  // Records completions.
  std::vector<bool> results;
  // Each completion appends its answer, so the vector shows both how many completions ran and in
  // what order.
  GlobalManager::Completion record() {
    return [this](bool ok) { results.push_back(ok); };
  }

  int updates = 0;
  std::int64_t lastFollowing = -999;
  fnd::ObserverToken updateToken;
};

// --- Preferences -----------------------------------------------------------------------------

TEST_F(GlobalManagerTest, AFreshInstallReadsAllPreferencesOnAndWritesTheThreeKeys) {
  // On a fresh install all three preferences read YES.
  auto manager = global();
  EXPECT_TRUE(manager->shareLocationEnabled());
  EXPECT_TRUE(manager->saveWaterToAlbumEnabled());
  EXPECT_TRUE(manager->shareMediaToWechatEnabled());
  // Written to the file at once: another reader of the same file sees all three.
  fnd::UserDefaults fromDisk(defaults()->path());
  // A second UserDefaults on the same path reads the file, so the three keys must already be on
  // disk, not only held in memory.
  for (const char* key : {kv::UDKeyNameShareLocation, kv::UDKeyNameSaveWaterToAlbum, kv::UDKeyNameShareMediaToWechat}) {
    ASSERT_TRUE(fromDisk.dictionaryRepresentation().contains(key)) << key;
    EXPECT_TRUE(fromDisk.boolForKey(key)) << key;
  }
}

// Only the preference switched off changes; the other two stay YES across the launch. Switching it
// back on also persists.
TEST_F(GlobalManagerTest, APreferenceSwitchedOffStaysOffAcrossLaunches) {
  global()->setSaveWaterToAlbumEnabled(false);
  launch();  // a new process on the same home
  auto manager = global();
  EXPECT_TRUE(manager->shareLocationEnabled());
  EXPECT_FALSE(manager->saveWaterToAlbumEnabled());
  EXPECT_TRUE(manager->shareMediaToWechatEnabled());
  manager->setSaveWaterToAlbumEnabled(true);
  launch();
  EXPECT_TRUE(global()->saveWaterToAlbumEnabled());
}

// --- The screen in front ---------------------------------------------------------------------

TEST_F(GlobalManagerTest, CurrentScreenFollowsTheWindowRootTheSelectedTabAndPresentations) {
  // A root that is not the tab bar is the answer itself.
  EXPECT_EQ(global()->currentViewController(), root);

  // A tab bar without tabs: its own root.
  auto empty = std::make_shared<kv::KVTabBarController>();
  // A tab bar controller with no tabs is itself the answer, as any other root would be.
  window->setRootViewController(empty);
  EXPECT_EQ(global()->currentViewController(), empty);

  // With tabs shown, the answer is the top of the selected tab's navigation stack.
  showTabs();
  EXPECT_EQ(global()->currentViewController()->className(), "HomeViewController");
  tabs->setSelectedIndex(1);
  EXPECT_EQ(global()->currentViewController()->className(), "DiscoverViewController");

  auto pushed = std::make_shared<kv::WatermarkLibraryViewController>();
  tabNavigation(1)->pushViewController(pushed, false);
  loop.runFor(1);
  // A screen pushed on the selected tab becomes the answer once the push has finished.
  EXPECT_EQ(global()->currentViewController(), pushed);

  // Something presented over the tab's stack is what the user sees.
  auto presented = std::make_shared<ui::ViewController>();
  // A presentation over the pushed screen takes precedence over the stack.
  ASSERT_TRUE(pushed->presentViewController(presented, false));
  loop.runFor(1);
  EXPECT_EQ(global()->currentViewController(), presented);
}

TEST_F(GlobalManagerTest, TheTextOverlayShowsOnTheWindowAndGoesAfterItsDelay) {
  // The overlay is a text-mode HUD on the window. At 1.0 s it is still there; by 2.5 s, past the
  // 1.5 s delay, it is gone.
  global()->showHUDWithText("已复制", 1.5);
  auto hud = kvtest::findViewOfClass<svc::ProgressHUD>(window);
  ASSERT_NE(hud, nullptr);
  EXPECT_EQ(hud->mode(), svc::ProgressHUDMode::Text);
  EXPECT_EQ(hud->labelText(), "已复制");
  loop.runFor(1.0);
  EXPECT_NE(kvtest::findViewOfClass<svc::ProgressHUD>(window), nullptr);
  loop.runFor(1.5);
  EXPECT_EQ(kvtest::findViewOfClass<svc::ProgressHUD>(window), nullptr);
}

// --- Navigation ------------------------------------------------------------------------------

TEST_F(GlobalManagerTest, NavigationOperationsPushTheirScreenOrNothingOnAMissingArgument) {
  // showTabs gives each push a navigation stack to land on.
  showTabs();
  auto goods = std::make_shared<kv::GoodsModel>();
  goods->title = "手冲壶";
  auto recommend = std::make_shared<kv::RecommendModel>();
  auto topicModel = topic(false);
  topicModel->theme_name = "早餐";
  auto userModel = user(false);
  userModel->username = "阿木";
  const kv::ModelList<kv::PictureModel> pictures{picture(), picture()};

  struct Case {
    const char* what;
    std::function<void(GlobalManager&)> call;
    const char* pushed;  // class name; "" for nothing
    std::function<void(const ui::ViewControllerPtr&)> check = nullptr;
  };
  // These calls push nothing: a missing or empty picture id, a null model, an empty data source
  // (with or without a topic id), an empty goods picture id, a missing topic id, or a missing or
  // empty web address. An empty topic id still opens its screen, and a goods page opens without a
  // model, with an empty title.
  const std::vector<Case> cases = {
      {"picture id none", [](GlobalManager& m) { m.pushPictureDetailViewWithPictureId(std::nullopt); }, ""},
      {"picture id empty", [](GlobalManager& m) { m.pushPictureDetailViewWithPictureId(""); }, ""},
      {"picture id", [](GlobalManager& m) { m.pushPictureDetailViewWithPictureId("123"); },
       "PictureDetailViewController",
       [](const ui::ViewControllerPtr& c) {
         // The id passes through unchanged.
         EXPECT_EQ(std::dynamic_pointer_cast<kv::PictureDetailViewController>(c)->pictureId(), "123");
       }},
      {"picture model none",
       [](GlobalManager& m) { m.pushPictureDetailViewWithPictureModel(std::shared_ptr<kv::PictureModel>()); }, ""},
      {"picture model", [](GlobalManager& m) { m.pushPictureDetailViewWithPictureModel(picture()); },
       "PictureDetailViewController",
       [](const ui::ViewControllerPtr& c) {
         auto screen = std::dynamic_pointer_cast<kv::PictureDetailViewController>(c);
         ASSERT_NE(screen->pictureModel(), nullptr);
         EXPECT_EQ(screen->pictureModel()->picid, "777");
       }},
      {"pager empty", [](GlobalManager& m) { m.pushPictureDetailViewWithDataSource({}, 0); }, ""},
      {"pager empty with topic", [](GlobalManager& m) { m.pushPictureDetailViewWithDataSource({}, 0, "9"); }, ""},
      {"pager", [&](GlobalManager& m) { m.pushPictureDetailViewWithDataSource(pictures, 1); },
       "PictureDetailPageViewController",
       [](const ui::ViewControllerPtr& c) {
         auto pager = std::dynamic_pointer_cast<kv::PictureDetailPageViewController>(c);
         EXPECT_EQ(pager->dataSource().size(), 2u);
         EXPECT_EQ(pager->index(), 1);
         // Without a topic argument the pager's topic id is unset, not empty.
         EXPECT_EQ(pager->topicId(), std::nullopt);
       }},
      {"pager in a topic", [&](GlobalManager& m) { m.pushPictureDetailViewWithDataSource(pictures, 0, "301"); },
       "PictureDetailPageViewController",
       [](const ui::ViewControllerPtr& c) {
         EXPECT_EQ(std::dynamic_pointer_cast<kv::PictureDetailPageViewController>(c)->topicId(), "301");
       }},
      {"recommend none",
       [](GlobalManager& m) { m.pushRecommendViewWithRecommendModel(std::shared_ptr<kv::RecommendModel>()); }, ""},
      {"recommend", [&](GlobalManager& m) { m.pushRecommendViewWithRecommendModel(recommend); },
       "RecommendViewController",
       [&](const ui::ViewControllerPtr& c) {
         EXPECT_EQ(std::dynamic_pointer_cast<kv::RecommendViewController>(c)->recommendModel(), recommend);
       }},
      {"goods without picture id", [&](GlobalManager& m) { m.pushGoodsDetailViewWithPictureId("", goods); }, ""},
      {"goods", [&](GlobalManager& m) { m.pushGoodsDetailViewWithPictureId("777", goods); },
       "GoodsDetailViewController",
       [&](const ui::ViewControllerPtr& c) {
         auto page = std::dynamic_pointer_cast<kv::GoodsDetailViewController>(c);
         EXPECT_EQ(page->pictureId(), "777");
         EXPECT_EQ(page->goodsModel(), goods);
         // The goods page takes its title from the goods model's title.
         EXPECT_EQ(page->title(), "手冲壶");
       }},
      {"goods without model", [](GlobalManager& m) { m.pushGoodsDetailViewWithPictureId("777", nullptr); },
       "GoodsDetailViewController",
       [](const ui::ViewControllerPtr& c) {
         EXPECT_EQ(std::dynamic_pointer_cast<kv::GoodsDetailViewController>(c)->goodsModel(), nullptr);
         EXPECT_EQ(c->title(), "");
       }},
      {"profile none", [](GlobalManager& m) { m.pushProfileViewWithUserModel(nullptr); }, ""},
      {"profile", [&](GlobalManager& m) { m.pushProfileViewWithUserModel(userModel); }, "ProfileViewController",
       [&](const ui::ViewControllerPtr& c) {
         EXPECT_EQ(std::dynamic_pointer_cast<kv::ProfileViewController>(c)->userModel(), userModel);
       }},
      {"topic model none",
       [](GlobalManager& m) { m.pushTopicDetailViewWithTopicModel(std::shared_ptr<kv::TopicModel>()); }, ""},
      {"topic model", [&](GlobalManager& m) { m.pushTopicDetailViewWithTopicModel(topicModel); },
       "TopicDetailViewController",
       [&](const ui::ViewControllerPtr& c) {
         EXPECT_EQ(std::dynamic_pointer_cast<kv::TopicDetailViewController>(c)->topicModel(), topicModel);
         // The topic screen is titled with the topic's theme_name.
         EXPECT_EQ(c->title(), "早餐");
       }},
      {"topic id none", [](GlobalManager& m) { m.pushTopicDetailViewWithTopicId(std::nullopt); }, ""},
      {"topic id empty still opens", [](GlobalManager& m) { m.pushTopicDetailViewWithTopicId(""); },
       "TopicDetailViewController",
       [](const ui::ViewControllerPtr& c) {
         EXPECT_EQ(std::dynamic_pointer_cast<kv::TopicDetailViewController>(c)->topicId(), "");
       }},
      {"web none", [](GlobalManager& m) { m.pushWebViewControllerWithUrlString(std::nullopt, "t", true); }, ""},
      {"web empty", [](GlobalManager& m) { m.pushWebViewControllerWithUrlString("", "t", true); }, ""},
      {"web", [](GlobalManager& m) { m.pushWebViewControllerWithUrlString("http://127.0.0.1:1/help", "帮助", false); },
       "KVWebViewController",
       [](const ui::ViewControllerPtr& c) {
         auto web = std::dynamic_pointer_cast<kv::KVWebViewController>(c);
         EXPECT_EQ(web->title(), "帮助");
         ASSERT_TRUE(web->URL());
         EXPECT_EQ(web->URL()->absoluteString(), "http://127.0.0.1:1/help");
         // The third argument false hides the toolbar; the title and the address pass through as
         // given.
         EXPECT_FALSE(web->showsToolbar());
       }},
  };

  // Every row must end with home's top restored, which popHome does after each push.
  auto home = tabNavigation(0)->topViewController();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Calls the singleton through a reference, so each row's lambda works on whatever manager is
    // current.
    c.call(*global());
    auto top = homeTop();
    // pushed is never null; its first character tells "" apart from a class name.
    if (!*c.pushed) {
      EXPECT_EQ(top, home);
      continue;
    }
    ASSERT_NE(top, home);
    EXPECT_EQ(top->className(), c.pushed);
    // Every screen pushed by these calls hides the tab bar.
    EXPECT_TRUE(top->hidesBottomBarWhenPushed());
    if (c.check) c.check(top);
    popHome();
  }
}

// The root left by the environment is a plain controller with no navigation controller, so neither
// the push nor the photo browser has anywhere to go.
TEST_F(GlobalManagerTest, WithoutANavigationControllerNothingIsShown) {
  // The window's root is a plain screen.
  global()->pushPictureDetailViewWithPictureId("123");
  global()->pushPhotoBrowserWithUrlString("http://127.0.0.1:1/a.jpg");
  loop.runFor(1);
  EXPECT_EQ(root->presentedViewController(), nullptr);
  // Nothing is presented over the root, so the current screen stays the root itself.
  EXPECT_EQ(global()->currentViewController(), root);
}

TEST_F(GlobalManagerTest, ThePhotoViewerIsPresentedOverTheCurrentStackWithoutItsCount) {
  showTabs();
  // An empty string and a text that is not an address are both dropped without presenting
  // anything.
  global()->pushPhotoBrowserWithUrlString("");
  global()->pushPhotoBrowserWithUrlString("not a url");
  loop.runFor(1);
  EXPECT_EQ(tabNavigation(0)->presentedViewController(), nullptr);

  global()->pushPhotoBrowserWithUrlString("http://127.0.0.1:1/images/a.jpg");
  loop.runFor(1);
  // The photo browser comes inside a navigation controller presented over the home tab's
  // navigation.
  auto wrapper = std::dynamic_pointer_cast<ui::NavigationController>(tabNavigation(0)->presentedViewController());
  ASSERT_NE(wrapper, nullptr);
  auto browser = std::dynamic_pointer_cast<svc::PhotoBrowser>(wrapper->topViewController());
  ASSERT_NE(browser, nullptr);
  // The browser does not show its item count and holds the one address, and the status bar style
  // is Default.
  EXPECT_FALSE(browser->displaysItemCount());
  ASSERT_EQ(browser->urls().size(), 1u);
  EXPECT_EQ(browser->urls()[0].absoluteString(), "http://127.0.0.1:1/images/a.jpg");
  EXPECT_EQ(window->statusBarStyle(), ui::StatusBarStyle::Default);
}

// --- Like ------------------------------------------------------------------------------------

TEST_F(GlobalManagerTest, ALikeSendsThePictureAndOwnerWithTheSignInParametersAndAnswersTheStatus) {
  // Signs in the sample user, whose didudozed 10086 and sina id go with every request below.
  signIn();
  struct Case {
    RecordingServer::Reply reply;
    bool expected;
  };
  // How the like reads the answer: status true or 1 is YES. A false or missing status is NO, and
  // so is any answer with HTTP 500, whatever its body says.
  const std::vector<Case> cases = {
      {RecordingServer::json({{"status", true}, {"message", "ok"}}), true},
      {RecordingServer::json({{"status", false}, {"message", "已经赞过"}}), false},
      {RecordingServer::json({{"status", 1}}), true},
      {RecordingServer::json({{"message", "no status"}}), false},
      {RecordingServer::json({{"status", false}}, 500), false},  // refused by HTTP status
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply.body);
    // Both the recorded requests and the completions are cleared, so each row sees only its own
    // request and answer.
    server.clear();
    results.clear();
    server.on("/api/add_user_event", c.reply);
    // likeForPicture completes exactly once per call, with YES or NO.
    global()->likeForPicture(picture(), record());
    loop.runUntilIdle();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], c.expected);
    auto sent = server.requests("/api/add_user_event");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    // A like is sent as event type "0" with the picture, its owner as to_user, and the sign-in
    // parameters.
    EXPECT_EQ(sent[0].params["type"], "0");
    EXPECT_EQ(sent[0].params["picid"], "777");
    EXPECT_EQ(sent[0].params["to_user"], "20001");
    EXPECT_EQ(sent[0].params["didudozed"], "10086");
    EXPECT_EQ(sent[0].params["sina_id"], "2810375501");
  }
}

// --- Follow a user ---------------------------------------------------------------------------

TEST_F(GlobalManagerTest, AnAcceptedFollowMarksTheUserAndRaisesTheFollowingCount) {
  signIn();
  watchUserUpdates();
  // serveFollows installs the follow and account answers these checks read, including the own
  // count of 13 after this follow.
  serveFollows();
  auto u = user(false);
  auto b = button(false);
  // The button is selected and disabled inside the call, before any answer: the screen shows the
  // follow at once and blocks a second tap.
  global()->followUser(u, b, record());
  EXPECT_TRUE(b->isSelected());
  EXPECT_FALSE(b->isEnabled()) << "disabled while the request runs";
  loop.runUntilIdle();

  // On acceptance the model is marked followed, the button is enabled again, and one user update
  // carries the count read back from the server.
  EXPECT_EQ(results, std::vector<bool>{true});
  EXPECT_TRUE(u->followed);
  EXPECT_TRUE(b->isSelected());
  EXPECT_TRUE(b->isEnabled());
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(lastFollowing, 13) << "the count the server holds";
  auto sent = server.requests("/api/rs_action");
  ASSERT_EQ(sent.size(), 1u);
  // A follow is sent as rs_action type "1" to user 20001 with the signed-in didudozed.
  EXPECT_EQ(sent[0].params["type"], "1");
  EXPECT_EQ(sent[0].params["to_user"], "20001");
  EXPECT_EQ(sent[0].params["didudozed"], "10086");

  // The server's count cannot be read: the follow holds, the count is not guessed.
  server.on("/api/user_data", RecordingServer::Reply{500, "oops"});
  auto other = user(false);
  other->didudozed = "20002";
  // The same button is reused; the second follow still ends with it selected.
  global()->followUser(other, b, record());
  loop.runUntilIdle();
  EXPECT_EQ(results, (std::vector<bool>{true, true}));
  EXPECT_TRUE(other->followed);
  EXPECT_EQ(updates, 1);
}

// An unfollow and a follow at once, the first read of the own count slow: it comes back after
// the second with the count from between the two, and must not replace the server's latest.
TEST_F(GlobalManagerTest, OnlyTheLatestReadOfTheOwnCountIsShown) {
  signIn();
  watchUserUpdates();
  // Here 20001 is already followed. The unfollow alone reads 11, as the unfollow test shows, and
  // the follow after it reads 12.
  serveFollows({"20001"});
  // Shared through a pointer so the server's handler and the notification observer reach the same
  // flags; the handler waits on the condition variable.
  struct Hold {
    std::mutex mutex;
    std::condition_variable changed;
    bool arrived = false, released = false;
  };
  auto hold = std::make_shared<Hold>();
  // The first read after the unfollow is answered from the store as it arrives, and held back
  // until the app has shown the count of the read after the follow.
  server.on("/api/user_data", [this, hold](const RecordingServer::Request& r) {
    // Requests carrying accountAction get a plain accepted answer. Any other read builds its reply
    // from the store as it arrives, and only the first such read then waits, up to 30 s, for the
    // release.
    if (r.params.count("accountAction")) return RecordingServer::json({{"status", true}});
    // The reply is built before the wait, so the held read carries the count from between the two
    // writes, 11.
    const RecordingServer::Reply reply = ownRecord();
    std::unique_lock lock(hold->mutex);
    if (!hold->arrived) {
      hold->arrived = true;
      hold->changed.wait_for(lock, std::chrono::seconds(30), [&] { return hold->released; });
    }
    return reply;
  });
  // The first user update can only come from the second read, since the first is still held.
  // Posting it releases the held read, which then returns late.
  auto release = fnd::NotificationCenter::defaultCenter()->addObserver(kv::NotificationUpdateUserModel,
                                                                       [hold](const fnd::Notification&) {
                                                                         std::lock_guard lock(hold->mutex);
                                                                         hold->released = true;
                                                                         hold->changed.notify_all();
                                                                       });
  const size_t readsBefore = server.requests("/api/user_data").size();
  auto u = user(true);
  auto b = button(true);
  // Runs the unfollow directly on a followed user, without the confirmation sheet.
  global()->handleFollowUser(u, b, true, record());
  // Runs posted work until the first read reaches the server, so the follow below starts while
  // that read is held.
  ASSERT_TRUE(kvtest::runPostedUntil(loop, [&] {
    std::lock_guard lock(hold->mutex);
    return hold->arrived;
  }));
  // The unfollow has already completed while its read is held, so its completion does not wait for
  // the count.
  EXPECT_EQ(results, std::vector<bool>{true});
  global()->followUser(u, b, record());
  loop.runUntilIdle();

  EXPECT_EQ(results, (std::vector<bool>{true, true}));
  EXPECT_TRUE(u->followed);
  // Each write was followed by one read of the own record.
  EXPECT_EQ(server.requests("/api/user_data").size(), readsBefore + 2) << "a read after each";
  // Only one update is posted: the late read's older count is dropped rather than shown over the
  // newer one.
  EXPECT_EQ(updates, 1);
  // 12 is the count after the follow; the 11 carried by the held read never appears.
  EXPECT_EQ(lastFollowing, 12) << "the count the server holds now";
}

TEST_F(GlobalManagerTest, ARefusedOrFailedFollowAnswersNoPutsTheButtonBackAndPostsNothing) {
  signIn();
  watchUserUpdates();
  // A status of false and an HTTP 503 are both treated as a refusal.
  for (const auto& reply : {RecordingServer::json({{"status", false}, {"message", "不能关注自己"}}),
                            RecordingServer::json({{"status", true}}, 503)}) {
    SCOPED_TRACE(reply.body);
    results.clear();
    server.on("/api/rs_action", reply);
    auto u = user(false);
    auto b = button(false);
    global()->followUser(u, b, record());
    loop.runUntilIdle();
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_FALSE(u->followed);
    // The optimistic flip is undone: the button is deselected and enabled again, and the model
    // stays unfollowed.
    EXPECT_FALSE(b->isSelected()) << "back to the state before the tap";
    EXPECT_TRUE(b->isEnabled());
  }
  // No user update is posted for either failure.
  EXPECT_EQ(updates, 0);
}

TEST_F(GlobalManagerTest, AnUnfollowAsksFirstAndRunsOnlyOnTheDestructiveButton) {
  signIn();
  watchUserUpdates();
  serveFollows({"20001"});
  auto u = user(true);
  auto b = button(true);

  // Cancel: nothing is sent and the button is left alone.
  global()->unfollowUser(u, b, record());
  // unfollowUser only shows a confirmation sheet; the request is sent from its destructive button.
  auto sheet = visibleSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->title(), "确定取消关注该用户？");
  ASSERT_EQ(sheet->numberOfButtons(), 2);
  EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->destructiveButtonIndex()), "取消关注");
  EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->cancelButtonIndex()), "取消");
  // While the sheet is up the manager keeps the user being unfollowed.
  EXPECT_EQ(global()->unfollowingUser(), u);
  sheet->clickButtonAtIndex(sheet->cancelButtonIndex());
  loop.runUntilIdle();
  EXPECT_TRUE(server.requests("/api/rs_action").empty());
  EXPECT_TRUE(results.empty());
  // Cancelling sends nothing, completes nothing, and leaves the button as it was.
  EXPECT_TRUE(b->isSelected());
  EXPECT_TRUE(b->isEnabled());

  // Confirm.
  global()->unfollowUser(u, b, record());
  sheet = visibleSheet();
  ASSERT_NE(sheet, nullptr);
  sheet->clickButtonAtIndex(sheet->destructiveButtonIndex());
  // The button is deselected as soon as the destructive button is tapped, before any answer
  // arrives.
  EXPECT_FALSE(b->isSelected());
  loop.runUntilIdle();
  EXPECT_EQ(results, std::vector<bool>{true});
  EXPECT_FALSE(u->followed);
  EXPECT_EQ(updates, 1);
  // The unfollow posts one update with the count 11 read from the server, and is sent as type "0".
  EXPECT_EQ(lastFollowing, 11);
  auto sent = server.requests("/api/rs_action");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params["type"], "0");
  EXPECT_EQ(sent[0].params["to_user"], "20001");
}

TEST_F(GlobalManagerTest, SignedOutFollowAndUnfollowShowTheLoginCardAndSendNothing) {
  // Answers are installed so that any request sent would succeed; the empty request lists then
  // show that none was sent.
  server.on("/api/rs_action", RecordingServer::json({{"status", true}}));
  server.on("/api/theme_action", RecordingServer::json({{"status", true}}));
  const std::vector<std::pair<const char*, std::function<void()>>> actions = {
      {"follow user", [&] { global()->followUser(user(false), button(false), record()); }},
      {"unfollow user", [&] { global()->unfollowUser(user(true), button(true), record()); }},
      {"follow topic", [&] { global()->followTopic(topic(false), button(false), record()); }},
      {"unfollow topic", [&] { global()->unfollowTopic(topic(true), button(true), record()); }},
  };
  for (const auto& [what, action] : actions) {
    SCOPED_TRACE(what);
    action();
    // Signed out, each action shows the login card on the window and no sheet, even for the
    // unfollows.
    auto card = kvtest::findViewOfClass<kv::LoginPopView>(window);
    EXPECT_NE(card, nullptr);
    EXPECT_EQ(visibleSheet(), nullptr);
    // The card is removed so that the next action's card is found afresh, not this one.
    if (card) card->removeFromSuperview();
    loop.runUntilIdle();
  }
  EXPECT_TRUE(server.requests("/api/rs_action").empty());
  EXPECT_TRUE(server.requests("/api/theme_action").empty());
  EXPECT_TRUE(results.empty());
}

// --- Reading the status ----------------------------------------------------------------------

TEST_F(GlobalManagerTest, LikeAndFollowReadTheStatusAsTheEnvelopeDoes) {
  signIn();
  // JSON true and non-zero numbers are YES; a text never is, whatever it says.
  const std::pair<fnd::Value, bool> cases[] = {
      {true, true},    {1, true},    {-2, true},       {0.5, true},
      {false, false},  {0, false},   {nullptr, false}, {fnd::Value::array({1}), false},
      {"true", false}, {"1", false}, {"yes", false},
  };
  // Each status is checked against KVResponse directly and then through the three writes. All
  // three must agree with it, and must set the models' follow flags to the same answer.
  for (const auto& [status, expected] : cases) {
    SCOPED_TRACE(status.dump());
    const fnd::Value body = {{"status", status}};
    EXPECT_EQ(kv::KVResponse::responseWithHTTPResponse(std::nullopt, &body, nullptr)->status, expected);

    results.clear();
    server.on("/api/add_user_event", RecordingServer::json(body));
    server.on("/api/rs_action", RecordingServer::json(body));
    server.on("/api/theme_action", RecordingServer::json(body));
    auto u = user(false);
    auto t = topic(false);
    global()->likeForPicture(picture(), record());
    global()->followUser(u, button(false), record());
    global()->followTopic(t, button(false), record());
    loop.runUntilIdle();
    // All three completions carry the envelope's answer; since the answers are equal, their order
    // does not matter.
    EXPECT_EQ(results, std::vector<bool>(3, expected));
    EXPECT_EQ(u->followed, expected);
    EXPECT_EQ(t->followed, expected);
  }
}

// --- Follow a topic --------------------------------------------------------------------------

TEST_F(GlobalManagerTest, TopicFollowsSendTheThemeAndPostNoUserUpdate) {
  signIn();
  watchUserUpdates();
  // Topic follows go to theme_action and post no user update.
  server.on("/api/theme_action", RecordingServer::json({{"status", true}}));
  auto t = topic(false);
  auto b = button(false);
  global()->followTopic(t, b, record());
  loop.runUntilIdle();
  EXPECT_EQ(results, std::vector<bool>{true});
  EXPECT_TRUE(t->followed);
  EXPECT_TRUE(b->isSelected());

  // A refused unfollow through the topic sheet: NO, the button back to followed.
  server.on("/api/theme_action", RecordingServer::json({{"status", false}}));
  // unfollowTopic shows its own sheet and keeps the topic being unfollowed while the sheet is up.
  global()->unfollowTopic(t, b, record());
  auto sheet = visibleSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->title(), "确定取消关注该话题？");
  EXPECT_EQ(global()->unfollowingTopic(), t);
  sheet->clickButtonAtIndex(sheet->destructiveButtonIndex());
  loop.runUntilIdle();
  EXPECT_EQ(results, (std::vector<bool>{true, false}));
  // A refused unfollow leaves the topic followed and puts the button back to selected and enabled.
  EXPECT_TRUE(t->followed);
  EXPECT_TRUE(b->isSelected());
  EXPECT_TRUE(b->isEnabled());

  EXPECT_EQ(updates, 0);
  auto sent = server.requests("/api/theme_action");
  ASSERT_EQ(sent.size(), 2u);
  // A follow is type "1" and an unfollow "0", both with theme 301 and the signed-in didudozed.
  EXPECT_EQ(sent[0].params["type"], "1");
  EXPECT_EQ(sent[1].params["type"], "0");
  for (const auto& r : sent) {
    EXPECT_EQ(r.params.at("theme"), "301");
    EXPECT_EQ(r.params.at("didudozed"), "10086");
  }
}

// --- In-app links ----------------------------------------------------------------------------

TEST_F(GlobalManagerTest, LinksOpenTheScreenTheirKindNames) {
  showTabs();
  struct Case {
    const char* link;
    const char* pushed;  // "" for nothing
    std::function<void(const ui::ViewControllerPtr&)> check = nullptr;
  };
  const std::vector<Case> cases = {
      {"kavelin://picid/123", "PictureDetailViewController",
       [](const ui::ViewControllerPtr& c) {
         EXPECT_EQ(std::dynamic_pointer_cast<kv::PictureDetailViewController>(c)->pictureId(), "123");
       }},
      {"kavelin://didudozed/42", "ProfileViewController",
       [](const ui::ViewControllerPtr& c) {
         auto profile = std::dynamic_pointer_cast<kv::ProfileViewController>(c);
         ASSERT_NE(profile->userModel(), nullptr);
         EXPECT_EQ(profile->userModel()->didudozed, "42");
         // A profile opened from a link has no username at all, whereas a push payload without a
         // name gives an empty one.
         EXPECT_EQ(profile->userModel()->username, std::nullopt);
       }},
      {"kavelin://themeid/301", "TopicDetailViewController",
       [](const ui::ViewControllerPtr& c) {
         EXPECT_EQ(std::dynamic_pointer_cast<kv::TopicDetailViewController>(c)->topicId(), "301");
       }},
      {"kavelin://brand/777", "GoodsDetailViewController",
       [](const ui::ViewControllerPtr& c) {
         auto page = std::dynamic_pointer_cast<kv::GoodsDetailViewController>(c);
         EXPECT_EQ(page->pictureId(), "777");
         // A goods page opened from a link has no goods model.
         EXPECT_EQ(page->goodsModel(), nullptr);
       }},
      {"kavelin://article/55/more/parts", "FeatureDetailsViewController",
       [](const ui::ViewControllerPtr& c) {
         EXPECT_EQ(std::dynamic_pointer_cast<kv::FeatureDetailsViewController>(c)->articleId(), "55");
         EXPECT_TRUE(c->hidesBottomBarWhenPushed());
       }},
      // An empty id opens nothing, whatever the kind.
      {"kavelin://picid/", ""},
      {"kavelin://didudozed/", ""},
      {"kavelin://themeid/", ""},
      {"kavelin://brand/", ""},
      {"kavelin://article/", ""},
      {"kavelin://unknown/1", ""},
      {"kavelin://picid", ""},
  };
  auto home = tabNavigation(0)->topViewController();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    auto url = fnd::URL::parse(c.link);
    // Every row must parse as a URL; the message says why when one does not.
    ASSERT_TRUE(url) << url.error().message;
    // handleSchemeWithUrl returns true for every one of these links, including those that open
    // nothing.
    EXPECT_TRUE(global()->handleSchemeWithUrl(*url));
    auto top = homeTop();
    if (!*c.pushed) {
      EXPECT_EQ(top, home);
      continue;
    }
    ASSERT_NE(top, home);
    EXPECT_EQ(top->className(), c.pushed);
    if (c.check) c.check(top);
    popHome();
  }
}

// An id is the text between the blanks around it: blanks alone name nothing, whatever the kind.
TEST_F(GlobalManagerTest, ALinkWhoseIdIsBlanksOpensNothingAndBlanksAroundAnIdAreDropped) {
  showTabs();
  // Reads the id each kind of screen shows, so one check serves all five kinds; a profile without
  // a model gives no id.
  auto idShown = [](const ui::ViewControllerPtr& c) -> std::optional<std::string> {
    if (auto p = std::dynamic_pointer_cast<kv::PictureDetailViewController>(c)) return p->pictureId();
    if (auto p = std::dynamic_pointer_cast<kv::ProfileViewController>(c))
      return p->userModel() ? p->userModel()->didudozed : std::nullopt;
    if (auto p = std::dynamic_pointer_cast<kv::TopicDetailViewController>(c)) return p->topicId();
    if (auto p = std::dynamic_pointer_cast<kv::GoodsDetailViewController>(c)) return p->pictureId();
    if (auto p = std::dynamic_pointer_cast<kv::FeatureDetailsViewController>(c)) return p->articleId();
    return std::nullopt;
  };
  auto home = tabNavigation(0)->topViewController();
  for (const char* kind : {"picid", "didudozed", "themeid", "brand", "article"}) {
    for (const char* blanks : {"", " ", "\t", " \t\n ", "\u3000"}) {
      SCOPED_TRACE(std::string(kind) + " [" + blanks + "]");
      // Each pair is the link's kind and id, handed straight to pushControllerWithParams.
      global()->pushControllerWithParams({kind, blanks});
      EXPECT_EQ(homeTop(), home);
    }
    SCOPED_TRACE(kind);
    // Blanks around the id are dropped, so "  42\t" opens the screen with the id "42".
    global()->pushControllerWithParams({kind, "  42\t"});
    auto top = homeTop();
    ASSERT_NE(top, home);
    EXPECT_EQ(idShown(top), "42");
    popHome();
  }
}

// --- Against the development server ------------------------------------------------------------

// The signed requests of like and follow pass the development server's signature check and its
// sample answers read as accepted.
class GlobalManagerDevServerTest : public kvtest::NetworkTestEnvironment {
 protected:
  // The window, with a plain root made key and visible, gives the sign-in something to present
  // over.
  void SetUp() override {
    NetworkTestEnvironment::SetUp();
    server = kvtest::startDevServer();
    ASSERT_GT(server->port(), 0);
    useSiteRoot(server->port());
    window = std::make_shared<ui::Window>();
    root = std::make_shared<ui::ViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
  }
  void TearDown() override {
    server.reset();
    NetworkTestEnvironment::TearDown();
  }

  // Signs the sample's user 10086 in through the stand-in sina login.
  void signIn() {
    // An ASSERT here only returns from this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
    // to stop the test when sign-in fails.
    auto service = std::dynamic_pointer_cast<svc::StandInSocialService>(svc::SocialService::shared());
    ASSERT_NE(service, nullptr);
    // Starts the social login on root; authorizeOpenPage(0) must then succeed before the account
    // login can complete.
    service->login("sina", root, nullptr);
    loop.runFor(1);
    ASSERT_TRUE(service->authorizeOpenPage(0));
    loop.runFor(1);
    auto account = kv::AccountManager::sharedManager();
    account->loginOAuthWithPlatform("sina", root, nullptr);
    loop.runUntilIdle();
    ASSERT_TRUE(account->isAlreadyLogged());
  }

  // Reads the community as the server holds it.
  template <class T>
  T held(const std::function<T(const devserver::Store&)>& read) {
    // The read runs inside changeStore and writes its result into value through the reference
    // capture. If it does not run, the caller gets T{}.
    T value{};
    server->changeStore([&](devserver::Store& store) { value = read(store); });
    return value;
  }

  std::unique_ptr<devserver::DevServer> server;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::ViewController> root;
};

TEST_F(GlobalManagerDevServerTest, LikeAndFollowsAreAcceptedWithTheSampleAnswers) {
  ASSERT_NO_FATAL_FAILURE(signIn());

  std::vector<bool> results;
  // A local results list and recorder, since this fixture lacks the managers environment's
  // members.
  auto record = [&](bool ok) { results.push_back(ok); };
  auto owner = std::make_shared<kv::UserModel>();
  owner->didudozed = "20001";
  auto picture = std::make_shared<kv::PictureModel>();
  // The owner set here is 20001, matching the sample picture, so the like names the picture's real
  // owner.
  picture->picid = "10521";  // a sample picture of 20001's
  picture->owner = owner;
  auto topic = std::make_shared<kv::TopicModel>();
  topic->tid = "301";

  auto global = GlobalManager::sharedManager();
  global->likeForPicture(picture, record);
  // A null button is accepted, and the follow still completes.
  global->followUser(owner, nullptr, record);
  global->followTopic(topic, nullptr, record);
  loop.runUntilIdle();
  // All three sample answers read as accepted, and both models are marked followed.
  EXPECT_EQ(results, (std::vector<bool>{true, true, true}));
  EXPECT_TRUE(owner->followed);
  EXPECT_TRUE(topic->followed);
}

TEST_F(GlobalManagerDevServerTest, AWriteWhoseAnswerIsLostShowsWhatTheServerHolds) {
  ASSERT_NO_FATAL_FAILURE(signIn());
  using Kind = devserver::Fault::Kind;
  auto global = GlobalManager::sharedManager();
  auto picture = [](const char* picid) {
    auto p = std::make_shared<kv::PictureModel>();
    p->picid = picid;
    return p;
  };
  auto userModel = [](const char* id, bool followed) {
    auto u = std::make_shared<kv::UserModel>();
    u->didudozed = id;
    u->followed = followed;
    return u;
  };
  auto topicModel = [](const char* tid, bool followed) {
    auto t = std::make_shared<kv::TopicModel>();
    t->tid = tid;
    t->followed = followed;
    return t;
  };
  auto likes = [this](const char* picid) {
    return held<long>([picid](const devserver::Store& s) {
      // Counts 10086's like marks on the picture. A stored like must count exactly 1, so a resent
      // like is not stored twice.
      const auto& marks = s.picture(picid)->likes;
      return std::count_if(marks.begin(), marks.end(), [](const auto& m) { return m.user == "10086"; });
    });
  };
  auto following = [this](const char* id) {
    return held<bool>([id](const devserver::Store& s) { return s.follows("10086", id); });
  };
  auto inTopic = [this](const char* tid) {
    return held<bool>([tid](const devserver::Store& s) {
      const auto& marks = s.topic(tid)->followers;
      return std::any_of(marks.begin(), marks.end(), [](const auto& m) { return m.user == "10086"; });
    });
  };

  // Each row changes what 10086 likes or follows; `applied` says whether the app shows the
  // change, `stored` whether the server holds it (each like at most once).
  struct Case {
    // stored is read from the server's store. applied is null for likes, which have no follow flag
    // to show.
    const char* what;
    const char* endpoint;
    Kind fault;
    std::function<void(GlobalManager::Completion)> write;
    std::function<bool()> applied;
    std::function<bool()> stored;
  };
  auto p10413 = picture("10413"), p10410 = picture("10410");
  // 20001 and topic 301 start as followed, so their rows test unfollows.
  auto u20006 = userModel("20006", false), u20001 = userModel("20001", true), u20008 = userModel("20008", false);
  auto t308 = topicModel("308", false), t301 = topicModel("301", true);
  // One button is shared by every row, so each write must leave it enabled for the next.
  auto button = std::make_shared<ui::Button>();
  const Case cases[] = {
      {"a like whose answer is lost", "add_user_event", Kind::AnswerLost,
       [&](auto done) { global->likeForPicture(p10413, done); }, nullptr, [&] { return likes("10413") == 1; }},
      {"a like whose connection drops", "add_user_event", Kind::Drop,
       [&](auto done) { global->likeForPicture(p10410, done); }, nullptr, [&] { return likes("10410") == 1; }},
      {"a follow whose answer is lost", "rs_action", Kind::AnswerLost,
       [&](auto done) { global->handleFollowUser(u20006, button, false, done); }, [&] { return u20006->followed; },
       [&] { return following("20006"); }},
      {"an unfollow whose answer is lost", "rs_action", Kind::AnswerLost,
       [&](auto done) { global->handleFollowUser(u20001, button, true, done); }, [&] { return !u20001->followed; },
       [&] { return !following("20001"); }},
      {"a follow whose connection drops", "rs_action", Kind::Drop,
       [&](auto done) { global->handleFollowUser(u20008, button, false, done); }, [&] { return u20008->followed; },
       [&] { return following("20008"); }},
      {"a topic follow whose answer is lost", "theme_action", Kind::AnswerLost,
       [&](auto done) { global->handleFollowTopic(t308, button, false, done); }, [&] { return t308->followed; },
       [&] { return inTopic("308"); }},
      {"a topic unfollow whose connection drops", "theme_action", Kind::Drop,
       [&](auto done) { global->handleFollowTopic(t301, button, true, done); }, [&] { return !t301->followed; },
       [&] { return !inTopic("301"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // With AnswerLost the server keeps the write but its answer is lost; with Drop the write never
    // arrives. The app must answer YES in exactly the first case.
    const bool arrives = c.fault == Kind::AnswerLost;
    std::vector<bool> results;
    auto record = [&](bool ok) { results.push_back(ok); };
    // The fault is added for this row's endpoint just before its write.
    server->faults().add(c.endpoint, {.kind = c.fault});
    c.write(record);
    loop.runUntilIdle();
    // The completion reports whether the server holds the write, even though no answer came back
    // in either case.
    EXPECT_EQ(results, std::vector<bool>{arrives}) << "accepted exactly when the server holds it";
    EXPECT_EQ(c.stored(), arrives);
    if (c.applied) {
      EXPECT_EQ(c.applied(), arrives);
    }
    EXPECT_TRUE(button->isEnabled());
    // A write whose answer was lost is finished here; a dropped write goes on to the retry below.
    if (arrives) continue;

    // The write that did not arrive can be sent again, and then it counts.
    c.write(record);
    // The retry gets through. The results read NO then YES, and the store and the model now agree.
    loop.runUntilIdle();
    EXPECT_EQ(results, (std::vector<bool>{false, true}));
    EXPECT_TRUE(c.stored());
    if (c.applied) {
      EXPECT_TRUE(c.applied());
    }
  }
}

}  // namespace
