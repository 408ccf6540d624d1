// The new-message poll and the message banner: the poll's schedule and what an answer with new
// counts does (badge, notification, banner), the banner's two forms, where it rests, how long
// it stays and what a tap does.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>

#include "Managers/AppConstants.h"
#include "Managers/GlobalManager.h"
#include "base/MessageBannerView.h"
#include "picture/PictureDetailViewController.h"
#include "platform/foundation/notification_center.h"
#include "platform/graphics/text_layout.h"
#include "platform/render/view_tree_dump.h"
#include "platform/render/window_renderer.h"
#include "profile/ProfileViewController.h"
#include "tests/app/managers/managers_test_env.h"

namespace {

namespace fs = std::filesystem;
using kv::GlobalManager;
using kv::MessageBannerView;
using kvtest::RecordingServer;

constexpr char kPollPath[] = "/api/user_msg_notify";
// Screen 375 x 667: a banner at rest above the tab bar, and at the bottom edge.
constexpr double kAboveTabBar = 667 - 35 - 49;
constexpr double kAtBottom = 667 - 35;

class MessagePollTest : public kvtest::ManagersTestEnvironment {
 protected:
  void SetUp() override {
    ManagersTestEnvironment::SetUp();
    answer({{"like", 2}, {"follow", 1}});
    notificationToken = fnd::NotificationCenter::defaultCenter()->addObserver(
        kv::NotificationRequestMessageData, [this](const fnd::Notification&) { ++notifications; });
  }

  std::shared_ptr<GlobalManager> global() { return GlobalManager::sharedManager(); }

  // The server's answer to every poll from now on: these counts.
  void answer(const fnd::Value& counts) {
    server.on(kPollPath, RecordingServer::json({{"status", true}, {"code", 0}, {"data", counts}}));
  }

  // Signed in, the tab shell on screen, the poll started and its first answer handled.
  void startSignedIn() {
    signIn();
    showTabs();
    global()->startQuerynNewMessage();
    loop.runUntilIdle();
  }

  size_t polls() { return server.requests(kPollPath).size(); }

  // The message banner in the window (one still leaving included), or null.
  std::shared_ptr<MessageBannerView> banner() { return kvtest::findViewOfClass<MessageBannerView>(window); }

  // Texts of the count banner's buttons, left to right, with their image names and x.
  struct Item {
    std::string text;
    std::string image;
    double x;
    bool operator==(const Item&) const = default;
  };
  static std::vector<Item> items(const MessageBannerView& view) {
    std::vector<Item> out;
    for (const auto& child : view.subviews()) {
      auto button = std::dynamic_pointer_cast<ui::Button>(child);
      if (!button) continue;
      const auto image = button->currentImage();
      out.push_back({button->currentTitle().value_or(""), image ? image->bundleName() : "", button->frame().x()});
    }
    return out;
  }

  // A finger's tap at the middle of `view`.
  void tapOn(const ui::View& view) {
    const gfx::Rect frame = view.convertRect(view.bounds(), nullptr);
    const gfx::Point middle{frame.midX(), frame.midY()};
    ASSERT_TRUE(window->sendTouch(ui::Touch::Phase::Began, middle).ok());
    loop.runFor(0.05);
    ASSERT_TRUE(window->sendTouch(ui::Touch::Phase::Ended, middle).ok());
  }

  int notifications = 0;
  fnd::ObserverToken notificationToken;
};

// --- The poll ------------------------------------------------------------------------------

TEST_F(MessagePollTest, SignedOutOrWithoutSignInParametersThePollSendsNothing) {
  showTabs();
  global()->startQuerynNewMessage();
  loop.runFor(130);
  EXPECT_EQ(polls(), 0u);
  // A session flagged signed in that has nobody to ask about stays as quiet.
  manager()->setIsAlreadyLogged(true);
  loop.runFor(130);
  EXPECT_EQ(polls(), 0u);
  EXPECT_EQ(notifications, 0);
  EXPECT_FALSE(tabs->showNewMessageBadge());
}

// A relaunch on an earlier session, whatever the profile refresh's "user_data" answers: only a
// session that has the user's sign-in parameters counts as signed in, every poll carries them,
// and the messages tab opens only then.
TEST_F(MessagePollTest, ARelaunchPollsOnlyWithTheSessionsSignInParameters) {
  struct Case {
    const char* name;
    bool introFinished;
    int userDataStatus;   // the refresh's answer
    bool signedInAtOnce;  // before any answer: the stored session restored
    bool signedInAfter;
  };
  const Case cases[] = {
      {"stored session, refresh fails", true, 500, true, true},
      {"stored session, refresh answered", true, 200, true, true},
      {"intro not finished, refresh fails", false, 500, false, false},
      {"intro not finished, refresh answered", false, 200, false, true},
  };
  signIn();  // the earlier launch; its Weibo grant is still valid
  const std::string token = manager()->userData()->value("token", "");
  ASSERT_FALSE(token.empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    defaults()->setBool(kv::UDKeyNameShowAppIntroGame, c.introFinished);
    defaults()->synchronize();
    if (c.userDataStatus == 200) serveUserData();
    else server.on("/api/user_data", RecordingServer::Reply{c.userDataStatus, "Internal Server Error", "text/plain"});
    launch();  // the same home
    server.clear();
    auto app = ui::Application::shared();
    app->setDelegate(std::make_shared<kv::AppDelegate>());
    ASSERT_TRUE(app->launch(fnd::Value::object()));
    EXPECT_EQ(manager()->isAlreadyLogged(), c.signedInAtOnce);
    loop.runUntilIdle();
    ASSERT_EQ(server.requests("/api/user_data").size(), 1u) << "the refresh went out";
    loop.runFor(130);

    EXPECT_EQ(manager()->isAlreadyLogged(), c.signedInAfter);
    const auto sent = server.requests(kPollPath);
    EXPECT_EQ(sent.empty(), !c.signedInAfter);
    if (c.signedInAtOnce) {
      EXPECT_GE(sent.size(), 1u) << "the first poll goes out at launch";
    }
    // Besides the login's own "user_data" and the tag catalogue, which asks for nobody, every
    // request of the run goes out as the user.
    for (const auto& request : server.requests()) {
      if (request.path == "/api/user_data" || request.path == "/api/tag_list") continue;
      SCOPED_TRACE(request.path);
      // The home tab's pages load once at launch, as whoever is signed in by then.
      if ((request.path == "/api/topic_list" || request.path == "/api/timeline") && !c.signedInAtOnce) {
        EXPECT_EQ(request.params.count("token"), 0u);
        continue;
      }
      EXPECT_EQ(request.params.count("didudozed") ? request.params.at("didudozed") : "", "10086");
      EXPECT_EQ(request.params.count("token") ? request.params.at("token") : "", token);
    }
    auto shell = kv::AppDelegate::shared()->tabBarController();
    EXPECT_EQ(shell->showNewMessageBadge(), c.signedInAfter);
    shell->tapTab(3);
    EXPECT_EQ(shell->selectedIndex() == 3, c.signedInAfter) << "the messages tab";
    app->terminate();
  }
}

TEST_F(MessagePollTest, ThePollAsksAtOnceThenEverySixtySecondsWithTheSignInParametersUntilSignOut) {
  answer({{"like", 0}});  // nothing new: no banner holds the timer
  startSignedIn();
  ASSERT_EQ(polls(), 1u) << "the first poll goes out at once";
  const auto first = server.requests(kPollPath).front();
  EXPECT_EQ(first.method, "GET");
  EXPECT_EQ(first.params.at("didudozed"), "10086");
  EXPECT_EQ(first.params.at("sina_id"), "2810375501");
  EXPECT_TRUE(first.params.count("sign"));

  loop.runFor(59.5);
  EXPECT_EQ(polls(), 1u);
  loop.runFor(1);
  EXPECT_EQ(polls(), 2u);
  loop.runFor(60);
  EXPECT_EQ(polls(), 3u);
  EXPECT_EQ(notifications, 0) << "all counts 0 change nothing";
  EXPECT_FALSE(tabs->showNewMessageBadge());
  EXPECT_EQ(banner(), nullptr);

  manager()->logoutWithCompletion(nullptr);
  loop.runUntilIdle();
  ASSERT_FALSE(manager()->isAlreadyLogged());
  loop.runFor(180);
  EXPECT_EQ(polls(), 3u) << "the timer keeps firing, but signed out each poll returns at once";

  global()->startQuerynNewMessage();  // a second start changes nothing
  loop.runUntilIdle();
  EXPECT_EQ(polls(), 3u);
}

TEST_F(MessagePollTest, NewCountsBadgeTheTabPostTheNotificationAndShowTheBannerAboveTheTabBar) {
  startSignedIn();
  EXPECT_TRUE(tabs->showNewMessageBadge());
  EXPECT_EQ(notifications, 1);
  auto shown = banner();
  ASSERT_NE(shown, nullptr);
  EXPECT_FALSE(shown->isTipMessage());
  EXPECT_EQ(shown->afterDelay(), 10);
  EXPECT_EQ(shown->superview(), tabNavigation(0)->topViewController()->view().get()) << "on the current screen";
  loop.runFor(0.6);
  EXPECT_EQ(shown->frame(), (gfx::Rect{0, kAboveTabBar, 375, 35}));
  EXPECT_EQ(shown->alpha(), 1);
  EXPECT_EQ(shown->backgroundColor(), gfx::Color::rgb(49, 140, 210).withAlpha(0.9));
  EXPECT_EQ(items(*shown),
            (std::vector<Item>{{"2", "message_icon_like", 10},
                               {"1", "message_icon_follow", shown->subviews()[0]->frame().maxX() + 15}}));

  // It stays 10 s, then springs down and is gone.
  loop.runFor(9.9);
  EXPECT_NE(shown->superview(), nullptr);
  EXPECT_EQ(shown->frame().y(), kAboveTabBar);
  loop.runFor(0.2);
  EXPECT_EQ(shown->frame().y(), kAboveTabBar + 35) << "leaving";
  loop.runFor(0.6);
  EXPECT_EQ(shown->superview(), nullptr);
  EXPECT_TRUE(shown->subviews().empty());

  // The next poll keeps to the minute: one banner at a time.
  EXPECT_EQ(polls(), 1u);
  loop.runFor(60 - 11.3 - 0.2);
  EXPECT_EQ(polls(), 1u);
  loop.runFor(0.5);
  EXPECT_EQ(polls(), 2u);
  EXPECT_EQ(notifications, 2);
  EXPECT_NE(banner(), nullptr);
}

// The news of unread messages belongs to the session: a logout takes the banner and the badge
// away at once, and counts the server gives after it for the ended session show nowhere.
TEST_F(MessagePollTest, ALogoutTakesTheBannerAndTheBadgeAwayAndDropsALatePoll) {
  startSignedIn();
  auto shown = banner();
  ASSERT_NE(shown, nullptr);
  ASSERT_TRUE(tabs->showNewMessageBadge());
  manager()->setIsAlreadyLogged(false);  // as the settings screen does first
  manager()->logoutWithCompletion(nullptr);
  EXPECT_FALSE(tabs->showNewMessageBadge());
  loop.runFor(0.7);  // its leave
  EXPECT_EQ(shown->superview(), nullptr);
  EXPECT_EQ(banner(), nullptr);
  loop.runUntilIdle();
  ASSERT_FALSE(manager()->isAlreadyLogged());

  // Signed in again over the shell; a poll is on its way when the next logout starts.
  manager()->loginOAuthWithPlatform("sina", tabs, nullptr);
  loop.runFor(1);
  ASSERT_TRUE(service()->authorizeOpenPage(0));
  loop.runFor(1);
  loop.runUntilIdle();
  ASSERT_TRUE(manager()->isAlreadyLogged());
  std::atomic<bool> holdNext = true;
  server.on(kPollPath, [&](const RecordingServer::Request&) {
    if (holdNext.exchange(false)) server.hold();
    return RecordingServer::json({{"status", true}, {"code", 0}, {"data", {{"like", 4}}}});
  });
  global()->requestNewMessage();
  ASSERT_TRUE(server.waitForHeld(1));
  manager()->setIsAlreadyLogged(false);
  manager()->logoutWithCompletion(nullptr);
  server.release();
  loop.runUntilIdle();
  loop.runFor(1);
  EXPECT_FALSE(tabs->showNewMessageBadge());
  EXPECT_EQ(banner(), nullptr);
  EXPECT_EQ(notifications, 1) << "only the first session's";
}

TEST_F(MessagePollTest, WhileABannerIsUpNoPollIsSentAndItsLeaveBringsTheNextPollAtOnce) {
  startSignedIn();
  auto shown = banner();
  ASSERT_NE(shown, nullptr);
  shown->setAfterDelay(500);  // a banner that outlasts two poll periods
  loop.runFor(130);
  EXPECT_EQ(polls(), 1u) << "the timer stands still while the banner is up";
  EXPECT_EQ(kvtest::findViewOfClass<MessageBannerView>(window), shown);

  shown->dismiss();
  shown->dismiss();  // a second call changes nothing: the timer is resumed once
  loop.runFor(0.6);
  EXPECT_EQ(shown->superview(), nullptr);
  loop.runUntilIdle();
  EXPECT_EQ(polls(), 2u) << "the minutes missed while it was up make one poll when it goes";
  ASSERT_NE(banner(), nullptr);
  banner()->setAfterDelay(500);
  loop.runFor(130);
  EXPECT_EQ(polls(), 2u) << "the second banner holds the timer again";
}

TEST_F(MessagePollTest, WithTheCameraOpenNewMessagesBadgeTheTabButShowNoBanner) {
  signIn();
  showTabs();
  global()->setIsTakingPhoto(true);
  global()->startQuerynNewMessage();
  loop.runUntilIdle();
  EXPECT_TRUE(tabs->showNewMessageBadge());
  EXPECT_EQ(notifications, 1);
  EXPECT_EQ(banner(), nullptr);

  loop.runFor(60.5);
  EXPECT_EQ(polls(), 2u) << "the timer is not held";
  EXPECT_EQ(notifications, 2);
  EXPECT_EQ(banner(), nullptr);

  global()->setIsTakingPhoto(false);
  loop.runFor(60);
  EXPECT_NE(banner(), nullptr);
}

TEST_F(MessagePollTest, AFailedPollDoesNothingEvenAfterAnAnsweredOne) {
  startSignedIn();
  ASSERT_TRUE(tabs->showNewMessageBadge());
  loop.runFor(12);  // the banner has gone
  ASSERT_EQ(banner(), nullptr);
  tabs->removeNewMessageBadge();  // as the messages screen does

  // Neither a server error (where a stored answer would stand in), nor a refused answer, nor
  // one that is no count record may bring back the counts of the earlier answer.
  const std::vector<RecordingServer::Reply> failures = {
      RecordingServer::Reply{500, "oops", "text/plain"},
      RecordingServer::json({{"status", false}, {"message", "busy"}}),
      RecordingServer::json({{"status", true}, {"data", {1, 2, 3}}}),
  };
  for (const auto& reply : failures) {
    SCOPED_TRACE(reply.body);
    server.on(kPollPath, reply);
    const size_t before = polls();
    loop.runFor(60);
    EXPECT_EQ(polls(), before + 1);
    EXPECT_FALSE(tabs->showNewMessageBadge());
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(banner(), nullptr);
  }
}

// --- Where the banner rests and what a tap does ----------------------------------------------

TEST_F(MessagePollTest, TappingTheCountBannerOnAPushedScreenPopsToTheRootAndOpensMessages) {
  signIn();
  showTabs();
  global()->pushProfileViewWithUserModel(std::make_shared<kv::UserModel>());
  loop.runFor(1);
  ASSERT_EQ(tabNavigation(0)->viewControllers().size(), 2u);
  const auto pushed = tabNavigation(0)->topViewController();

  global()->startQuerynNewMessage();
  loop.runUntilIdle();
  auto shown = banner();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->superview(), pushed->view().get());
  loop.runFor(0.6);
  EXPECT_EQ(shown->convertRect(shown->bounds(), nullptr).y(), kAtBottom) << "no tab bar under a pushed screen";

  tapOn(*shown);
  EXPECT_EQ(tabNavigation(0)->viewControllers().size(), 1u) << "popped at once";
  EXPECT_EQ(tabs->selectedIndex(), 3u);
  loop.runFor(0.7);
  EXPECT_EQ(shown->superview(), nullptr);

  // Its leave resumed the timer: the poll goes on on the minute.
  loop.runFor(60);
  EXPECT_EQ(polls(), 2u);
}

TEST_F(MessagePollTest, ShowRestsAboveTheBottomBarOfTabRootsAndPicturePagesOnly) {
  showTabs();
  struct Case {
    const char* what;
    std::function<void()> open;
    double restingY;
  };
  const std::vector<Case> cases = {
      {"tab root", [] {}, kAboveTabBar},
      {"picture page", [this] { global()->pushPictureDetailViewWithPictureId(std::string("777")); }, kAboveTabBar},
      {"other pushed screen", [this] { global()->pushProfileViewWithUserModel(std::make_shared<kv::UserModel>()); },
       kAtBottom},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tabNavigation(0)->popToRootViewController(false);
    c.open();
    loop.runFor(1);
    auto notice = MessageBannerView::bannerWithImage(gfx::Image::named("message_icon_score"), "点赞成功, 获得1积分",
                                                     2.0);
    notice->show();
    EXPECT_EQ(notice->superview(), global()->currentViewController()->view().get());
    loop.runFor(0.6);
    EXPECT_EQ(notice->convertRect(notice->bounds(), nullptr), (gfx::Rect{0, c.restingY, 375, 35})) << "on the screen";
    loop.runFor(3);
    EXPECT_EQ(notice->superview(), nullptr);
  }
}

TEST_F(MessagePollTest, TheNoticeFormShowsItsImageAndTextIgnoresTapsAndLeavesAfterItsDelay) {
  showTabs();
  int dismissed = 0;
  auto notice = MessageBannerView::bannerWithImage(gfx::Image::named("message_icon_score"), "点赞成功, 获得1积分", 2.0);
  notice->setDismissBlock([&dismissed] { ++dismissed; });
  EXPECT_TRUE(notice->isTipMessage());
  EXPECT_EQ(notice->frame(), (gfx::Rect{0, 667, 375, 35})) << "made just below the screen";
  EXPECT_EQ(notice->backgroundColor(), gfx::Color::rgb(185, 175, 169).withAlpha(0.9));
  const auto& button = notice->bannerButton();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->frame(), notice->bounds());
  EXPECT_EQ(button->currentTitle(), "点赞成功, 获得1积分");
  EXPECT_EQ(button->currentImage()->bundleName(), "message_icon_score");
  EXPECT_EQ(button->currentTitleColor(), gfx::Color::whiteColor());
  EXPECT_EQ(button->imageRect().x(), 10);
  EXPECT_EQ(button->titleRect().x(), 10 + 18 + 5) << "15 from the edge, after the 18-point image";

  notice->show();
  loop.runFor(0.6);
  tapOn(*notice);
  loop.runFor(0.7);
  EXPECT_NE(notice->superview(), nullptr) << "a tap changes nothing";
  EXPECT_EQ(tabs->selectedIndex(), 0u);
  loop.runFor(2.0);
  EXPECT_EQ(notice->superview(), nullptr);
  EXPECT_EQ(dismissed, 1);
  loop.runFor(5);
  EXPECT_EQ(dismissed, 1);
}

// --- The count banner's layout ---------------------------------------------------------------

TEST_F(MessagePollTest, CountButtonsFollowTheKindOrderAndTheSystemKindsShareOneIcon) {
  auto model = [](const fnd::Value& json) {
    auto mapped = kv::MessageNewCountModel::fromJSON(json);
    return mapped.ok() ? *mapped : nullptr;
  };
  struct Case {
    fnd::Value counts;
    std::vector<std::pair<std::string, std::string>> shown;  // text, image
  };
  const std::vector<Case> cases = {
      {{{"follow", 1}, {"like", 2}}, {{"2", "message_icon_like"}, {"1", "message_icon_follow"}}},
      {{{"official", 0}, {"msg_count", 3}}, {{"3", "message_icon_system"}}},
      {{{"other", 1}}, {{"1", "message_icon_system"}}},
      {{{"other", 7}, {"msg_count", 5}, {"official", 4}}, {{"4", "message_icon_system"}}},
      {{{"game", "12"}, {"pin", 3}, {"tag", 1}, {"comment", 40}, {"like", -2}},
       {{"40", "message_icon_comment"},
        {"1", "message_icon_tag"},
        {"3", "message_icon_pin"},
        {"12", "message_icon_game"}}},
      {fnd::Value::object(), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.counts.dump());
    auto counts = model(c.counts);
    ASSERT_NE(counts, nullptr);
    MessageBannerView view(counts);
    std::vector<std::pair<std::string, std::string>> shown;
    double x = 10;
    for (const auto& item : items(view)) {
      shown.emplace_back(item.text, item.image);
      EXPECT_EQ(item.x, x);
      x = view.subviews()[shown.size() - 1]->frame().maxX() + 15;
    }
    EXPECT_EQ(shown, c.shown);
  }
}

TEST_F(MessagePollTest, AnIconAndCountButtonIsAsWideAsItsImageTextAndGapAndTakesNoTouches) {
  auto button = MessageBannerView::buttonWithImage(gfx::Image::named("message_icon_like"), "128");
  gfx::TextAttributes attributes;
  attributes.font = gfx::Font::systemFont(13);
  const double textWidth = std::ceil(gfx::singleLineWidth(gfx::AttributedString("128", attributes)));
  ASSERT_GT(textWidth, 0);
  EXPECT_EQ(button->frame(), (gfx::Rect{0, 0, textWidth + 18 + 5, 35}));
  EXPECT_FALSE(button->isUserInteractionEnabled());
  EXPECT_EQ(button->titleRect().x(), 18 + 5);
  EXPECT_EQ(button->titleRect().maxX(), button->frame().width()) << "the whole count shows";
}

// --- A look at it ----------------------------------------------------------------------------

TEST_F(MessagePollTest, TheCountBannerDrawnOverTheShell) {
  answer({{"like", 12}, {"comment", 3}, {"tag", 1}, {"follow", 2}, {"pin", 4}, {"game", 1}, {"official", 5}});
  startSignedIn();
  loop.runFor(0.6);
  auto shown = banner();
  ASSERT_NE(shown, nullptr);

  const fs::path png = scratch("snapshots") / "message_banner.png";
  ASSERT_TRUE(render::renderWindowToPNG(*window, png).ok());
  if (const char* keep = std::getenv("KV_SNAPSHOT_DIR"))
    fs::copy_file(png, fs::path(keep) / png.filename(), fs::copy_options::overwrite_existing);

  auto picture = render::renderWindow(*window);
  ASSERT_TRUE(picture.ok());
  const auto& image = *picture;
  const double scale = image->scale();
  // The banner's blue between the buttons' icons and the tab bar's own light grey below it.
  const auto blue = image->pixel(int(370 * scale), int((kAboveTabBar + 2) * scale));
  EXPECT_LT(blue.r, 90);
  EXPECT_GT(blue.b, 180);
  const auto bar = image->pixel(int(370 * scale), int((667 - 20) * scale));
  EXPECT_GT(bar.r, 200);
  // Seven icons drawn in white on the blue.
  EXPECT_EQ(items(*shown).size(), 7u);
  int white = 0;
  for (int x = 0; x < image->pixelWidth(); ++x) {
    const auto p = image->pixel(x, int((kAboveTabBar + 17.5) * scale));
    white += p.r > 240 && p.g > 240 && p.b > 240;
  }
  EXPECT_GT(white, 7 * 4);

  // The notice form in its place, once the count banner has gone.
  loop.runFor(11);
  ASSERT_EQ(banner(), nullptr);
  MessageBannerView::bannerWithImage(gfx::Image::named("message_icon_score"), "点赞成功, 获得1积分", 2.0)->show();
  loop.runFor(0.6);
  const fs::path noticePng = scratch("snapshots") / "message_notice.png";
  ASSERT_TRUE(render::renderWindowToPNG(*window, noticePng).ok());
  if (const char* keep = std::getenv("KV_SNAPSHOT_DIR"))
    fs::copy_file(noticePng, fs::path(keep) / noticePng.filename(), fs::copy_options::overwrite_existing);
  auto notice = render::renderWindow(*window);
  ASSERT_TRUE(notice.ok());
  const auto grey = (*notice)->pixel(int(370 * scale), int((kAboveTabBar + 2) * scale));
  EXPECT_GT(grey.r, 170);
  EXPECT_LT(grey.b, 185);
}

}  // namespace
