// The intro: the quiz's buttons and the login page laid out by screen height, installed apps and
// a valid authorisation; the roads through it (the page played through the bridge, skipping,
// logging in, failing, cancelling); and its ending, which writes the key and offers the score
// card or the push card.
#include "onboarding/AppIntroGameView.h"

#include <gtest/gtest.h>

#include "Managers/AppConstants.h"
#include "Managers/ShareContents.h"
#include "Managers/ShareManager.h"
#include "account/KavelinLoginViewController.h"
#include "onboarding/GameSharePopView.h"
#include "onboarding/PushOAuthPopView.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/alert_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/core/application.h"
#include "platform/ui/core/screen.h"
#include "platform/web/web_bridge_message.h"
#include "services/hud/progress_hud.h"
#include "services/installed_apps/installed_apps.h"
#include "services/wechat/stand_in_wechat_client.h"
#include "tests/app/onboarding/onboarding_test_env.h"
#include "tests/ui/control_test_support.h"

namespace {

using kv::AppIntroGameView;
using kvtest::RecordingServer;

// The intro environment's helpers (showIntro, call, page, authorize, signIn, answerLoginPage,
// service, defaults, root, restart) are extended here with screen, lookup and notification
// helpers.
class IntroTest : public kvtest::IntroTestEnvironment {
 protected:
  // A fresh window of `model`'s size with the plain root screen.
  void useScreen(ui::ScreenModel model) {
    // The screen model is selected before the window is made, so the new window takes that model's
    // size. Views built before belong to the replaced window.
    ui::Screen::main().select(model);
    window = std::make_shared<ui::Window>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
  }
  // This is the user-defaults key the intro's ending writes, and it is read back on each call.
  bool introDone() { return defaults()->boolForKey(kv::UDKeyNameShowAppIntroGame); }
  std::shared_ptr<ui::Button> button(const ui::ViewPtr& in, const std::string& id) {
    // The cast gives null both when no view has the identifier and when the view found is not a
    // button.
    return std::dynamic_pointer_cast<ui::Button>(kvtest::findView(in, id));
  }
  std::shared_ptr<ui::AlertView> alert() { return kvtest::findViewOfClass<ui::AlertView>(window); }
  std::shared_ptr<svc::StandInWechatClient> wechat() {
    return std::dynamic_pointer_cast<svc::StandInWechatClient>(svc::WechatClient::shared());
  }
  // The intro played to its submission (score 72), the login page in.
  std::shared_ptr<AppIntroGameView> submittedIntro(const std::string& score = "72") {
    auto intro = showIntro();
    // The score goes in as text here. The one-second run covers the login page's slide-in after
    // submission.
    call(*intro, "submitAnswers",
         {{"score", score}, {"questions", {1, 2, 3, 4, 5}}, {"options", {"A", "B", "A", "A", "C"}}});
    loop.runFor(1);
    return intro;
  }
  // Lets the phone allow notifications, as a launch after a finished intro asks.
  void allowNotifications() {
    auto app = ui::Application::shared();
    // Runs until idle so the permission is already in place when the next intro ends; that is why
    // the "notifications allowed" ending offers no card.
    app->registerUserNotificationSettings({ui::UserNotificationType::Alert});
    app->registerForRemoteNotifications();
    loop.runUntilIdle();
  }
};

TEST_F(IntroTest, ButtonsAndTheLoginPageFollowTheScreenHeight) {
  struct Case {
    ui::ScreenModel model;
    double buttonTop, pictureTop, bottomMargin;
    const char* snapshot;
  };
  // Only the 320x480 screen uses a 25 pt button top and an 80 pt bottom margin. The picture top
  // grows 40, 60, 100 with the height. Snapshots are taken on two sizes only.
  const Case cases[] = {
      {ui::ScreenModel::Phone320x480, 25, 40, 80, "intro_login_social_320x480.png"},
      {ui::ScreenModel::Phone320x568, 32, 60, 120, nullptr},
      {ui::ScreenModel::Phone375x667, 32, 100, 120, "intro_login_social_375x667.png"},
      {ui::ScreenModel::Phone414x736, 32, 100, 120, nullptr},
  };
  for (const Case& c : cases) {
    // Each case makes a fresh window and removes its intro at the end of the loop, so cases do not
    // stack.
    useScreen(c.model);
    const gfx::Size screen = window->bounds().size;
    SCOPED_TRACE(screen.height);
    auto intro = showIntro();
    const double W = screen.width, H = screen.height;
    EXPECT_EQ(intro->frame(), window->bounds());
    EXPECT_EQ(intro->gameWebView()->frame(), intro->bounds());

    const auto& skip = intro->skipButton();
    EXPECT_EQ(skip->superview(), intro->gameWebView().get());
    // With x at W - 65 and width 50, the button ends 15 pt from the right edge, e.g. x 310 on a
    // 375-wide screen.
    EXPECT_EQ(skip->frame(), gfx::Rect(W - 65, c.buttonTop, 50, 30));
    EXPECT_EQ(skip->currentTitle(), "跳过");
    EXPECT_EQ(skip->titleColorForState(ui::ControlStates::Normal), gfx::Color::rgb(152, 144, 138));
    EXPECT_EQ(skip->currentImage()->bundleName(), "game_skip");
    EXPECT_EQ(skip->imageRect().minX(), 32);
    // The image starts at x 32 inside the button, and the title must end before it, so the arrow
    // reads after the word.
    EXPECT_LT(skip->titleRect().maxX(), skip->imageRect().minX() + 1) << "the arrow after the word";
    EXPECT_FALSE(skip->isHidden()) << "shown once the page loaded";
    const auto& back = intro->backButton();
    EXPECT_EQ(back->frame(), gfx::Rect(15, c.buttonTop, 50, 30));
    EXPECT_EQ(back->currentImage()->bundleName(), "game_back");
    EXPECT_TRUE(back->isHidden());

    const auto& login = intro->loginView();
    EXPECT_TRUE(login->isHidden());
    EXPECT_EQ(login->frame(), intro->bounds());
    ASSERT_NE(login->image(), nullptr) << "the AppIntro bundle's background";
    // The picture spans the width at a fixed aspect, e.g. 375 × 0.75625 = 283.59375 tall.
    EXPECT_EQ(intro->loginImageView()->frame(), gfx::Rect(0, c.pictureTop, W, W * 0.75625));
    EXPECT_EQ(intro->loginViewBackButton()->frame(), gfx::Rect(15, c.buttonTop, 50, 30));
    // The bottom row sits 44 pt tall above the margin, and the top row 54 pt higher (44 plus a 10
    // pt gap). On 375x667 that is y2 503 and y1 449.
    const double y2 = H - c.bottomMargin - 44, y1 = y2 - 54;
    EXPECT_EQ(button(login, "intro.login.sina")->frame(), gfx::Rect(35, y1, W - 70, 44));
    // WeChat and QQ split the bottom row with a 10 pt gap, e.g. on 375 each is 147.5 wide and QQ
    // starts at 192.5, ending at 340 = W - 35.
    EXPECT_EQ(button(login, "intro.login.wxsession")->frame(), gfx::Rect(35, y2, (W - 80) / 2, 44));
    EXPECT_EQ(button(login, "intro.login.qq")->frame(), gfx::Rect(35 + (W - 80) / 2 + 10, y2, (W - 80) / 2, 44));
    EXPECT_EQ(intro->followButton()->frame(), gfx::Rect(35, y1 - 30, W - 70, 20));
    EXPECT_TRUE(intro->followButton()->isSelected());
    EXPECT_TRUE(intro->isFollowed());
    const auto& skipLogin = intro->skipLoginButton();
    ASSERT_NE(skipLogin, nullptr);
    EXPECT_EQ(skipLogin->currentTitle(), "先去逛逛");
    // The skip-login button stays centred 30 pt above the bottom and hidden until the quiz is
    // skipped (checked in the snapshot branch).
    EXPECT_EQ(skipLogin->frame().maxY(), H - 30);
    EXPECT_NEAR(skipLogin->frame().midX(), W / 2, 0.5);
    EXPECT_TRUE(skipLogin->isHidden());

    if (c.snapshot) {
      // Skipping slides the login page in within the one-second run and shows the skip-login
      // button only on this road.
      kvtest::tap(skip);
      loop.runFor(1);
      EXPECT_FALSE(skipLogin->isHidden());
      kvtest::snapshot(*window, scratch("snapshots"), c.snapshot);
    }
    intro->removeFromSuperview();
  }
}

TEST_F(IntroTest, TheLoginRowsFollowTheAppsInstalledAndAValidAuthorisation) {
  // These are the 375x667 values: y1 = 449, y2 = 503, and each half of the split row is 147.5.
  const double W = 375, y1 = 667 - 120 - 98, y2 = 667 - 120 - 44, half = (W - 80) / 2;
  struct Case {
    const char* name;
    bool wechat, qq;
    std::map<std::string, gfx::Rect> rows;  // identifier: frame
    const char* skipLoginTitle;
    const char* snapshot;
  };
  // A single installed app takes the whole bottom row. With neither, a phone row replaces the
  // social ones and the bottom text button changes to a login prompt.
  const Case cases[] = {
      {"both",
       true,
       true,
       {{"intro.login.sina", {35, y1, W - 70, 44}},
        {"intro.login.wxsession", {35, y2, half, 44}},
        {"intro.login.qq", {35 + half + 10, y2, half, 44}}},
       "先去逛逛",
       nullptr},
      {"WeChat only",
       true,
       false,
       {{"intro.login.sina", {35, y1, W - 70, 44}}, {"intro.login.wxsession", {35, y2, half, 44}}},
       "先去逛逛",
       nullptr},
      {"QQ only",
       false,
       true,
       {{"intro.login.sina", {35, y1, W - 70, 44}}, {"intro.login.qq", {35, y2, W - 70, 44}}},
       "先去逛逛",
       nullptr},
      {"neither",
       false,
       false,
       {{"intro.login.sina", {35, y1, W - 70, 44}}, {"intro.login.phone", {35, y2, W - 70, 44}}},
       "马上登录(注册)",
       "intro_login_phone_375x667.png"},
  };
  // The phone row has no image, so it is compared against the empty name at the image check.
  const std::map<std::string, std::pair<const char*, const char*>> looks = {
      {"intro.login.sina", {"新浪微博登录", "appIntro_login_weibo"}},
      {"intro.login.wxsession", {"微信登录", "appIntro_login_wechat"}},
      {"intro.login.qq", {"QQ登录", "appIntro_login_qq"}},
      {"intro.login.phone", {"注册/登录体验", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The installed apps are set before each showIntro, so each case's intro is built with that
    // case's apps.
    svc::setAppInstalledOnDevice("wechat", c.wechat);
    svc::setAppInstalledOnDevice("qq", c.qq);
    auto intro = showIntro();
    const auto& login = intro->loginView();
    for (const auto& [id, look] : looks) {
      SCOPED_TRACE(id);
      auto b = button(login, id);
      if (!c.rows.count(id)) {
        // A row for an app that is not installed must not exist at all; being hidden would not
        // pass this check.
        EXPECT_EQ(b, nullptr);
        continue;
      }
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->frame(), c.rows.at(id));
      EXPECT_EQ(b->currentTitle(), look.first);
      EXPECT_EQ(b->currentImage() ? b->currentImage()->bundleName() : "", look.second);
      EXPECT_EQ(b->backgroundColor(), gfx::Color::whiteColor());
      EXPECT_EQ(b->currentTitleColor(), gfx::Color::rgb(91, 77, 74));
      EXPECT_EQ(b->titleLabel()->font(), gfx::Font::systemFont(id == "intro.login.phone" ? 18 : 15));
    }
    // No authorisation is set up in this test, so the start button never appears.
    EXPECT_EQ(button(login, "intro.start"), nullptr);
    EXPECT_EQ(intro->skipLoginButton()->currentTitle(), c.skipLoginTitle);
    if (c.snapshot) {
      kvtest::tap(intro->skipButton());
      loop.runFor(1);
      kvtest::snapshot(*window, scratch("snapshots"), c.snapshot);
    }
    intro->removeFromSuperview();
  }

  // Neither installed: the phone rows on the smallest screen too, and the bottom text button
  // starts the phone login.
  useScreen(ui::ScreenModel::Phone320x480);
  // The last case above left neither app installed, and this part relies on that.
  auto intro = showIntro();
  kvtest::tap(intro->skipButton());
  loop.runFor(1);
  // On the smallest screen the phone row is at 480 - 80 - 44 = 356 and is 320 - 70 = 250 wide.
  EXPECT_EQ(button(intro->loginView(), "intro.login.phone")->frame(), gfx::Rect(35, 480 - 80 - 44, 250, 44));
  kvtest::snapshot(*window, scratch("snapshots"), "intro_login_phone_320x480.png");
  intro->removeFromSuperview();
  useScreen(ui::ScreenModel::Phone375x667);
  intro = showIntro();
  kvtest::tap(intro->skipButton());
  loop.runFor(1);
  kvtest::tap(intro->skipLoginButton());
  loop.runFor(1);
  // With neither app, the bottom text button presents a navigation controller with the login
  // screen over the root, and the intro does not end.
  auto presented = std::dynamic_pointer_cast<ui::NavigationController>(root->presentedViewController());
  ASSERT_NE(presented, nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<kv::KavelinLoginViewController>(presented->topViewController()), nullptr);
  EXPECT_FALSE(introDone());
}

TEST_F(IntroTest, AValidAuthorisationOffersTheStartButtonAndAnExpiredPreferenceDoesNot) {
  // QQ gets a valid grant. Sina is authorised next and its expiry set to the epoch, so its grant
  // counts as expired.
  authorize("qq");
  struct Case {
    const char* name;
    std::optional<std::string> preferred;  // "LoginOAuthPlatform"
    std::optional<std::string> stored;     // "OAuthPlatform"
    bool start;
  };
  const Case cases[] = {
      {"the stored platform holds a valid grant", std::nullopt, "qq", true},
      {"the preferred one does", "qq", "sina", true},
      {"the preferred one has expired: the stored one is not asked", "sina", "qq", false},
      {"no platform named", std::nullopt, std::nullopt, false},
  };
  authorize("sina");
  ASSERT_TRUE(service()->setTokenExpiration("sina", fnd::Date(0)));
  // Each case sets or removes both keys, so no case inherits the previous one's platforms.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto [key, value] : {std::pair{kv::AccountKeys::LoginOAuthPlatform, c.preferred},
                              std::pair{kv::AccountKeys::OAuthPlatform, c.stored}}) {
      if (value) defaults()->setObject(key, *value);
      else defaults()->removeObjectForKey(key);
    }
    auto intro = showIntro();
    const auto& login = intro->loginView();
    auto start = button(login, "intro.start");
    // The start button replaces the Weibo row and the skip-login button: either all three checks
    // hold or none.
    EXPECT_EQ(start != nullptr, c.start);
    EXPECT_EQ(button(login, "intro.login.sina") == nullptr, c.start);
    EXPECT_EQ(intro->skipLoginButton() == nullptr, c.start);
    if (start) {
      // It takes the top row's place, the full 305 pt width of 375 - 70.
      EXPECT_EQ(start->frame(), gfx::Rect(35, 667 - 120 - 98, 305, 44));
      EXPECT_EQ(start->currentTitle(), "马上体验");
      EXPECT_EQ(start->currentImage(), nullptr);
      EXPECT_EQ(start->titleLabel()->font(), gfx::Font::systemFont(18));
      // Only the first case takes the snapshot and taps start, which ends the intro and takes it
      // off the screen.
      if (std::string(c.name) == "the stored platform holds a valid grant") {
        kvtest::tap(intro->skipButton());
        loop.runFor(1);
        kvtest::snapshot(*window, scratch("snapshots"), "intro_login_start_375x667.png");
        kvtest::tap(start);
        loop.runFor(1);
        EXPECT_TRUE(introDone()) << "the start button ends the intro";
        EXPECT_EQ(intro->superview(), nullptr);
      }
    }
    intro->removeFromSuperview();
  }
}

TEST_F(IntroTest, ThePageDrivesTheQuizButtonsAndSubmittingOrSkippingSlidesTheLoginPageIn) {
  auto intro = showIntro();
  const double W = 375;
  // These calls stand in for the page's bridge messages, which alone show and hide the quiz
  // buttons.
  call(*intro, "hideSkipButton");
  EXPECT_TRUE(intro->skipButton()->isHidden());
  call(*intro, "showSkipButton");
  EXPECT_FALSE(intro->skipButton()->isHidden());
  call(*intro, "showBackButton");
  EXPECT_FALSE(intro->backButton()->isHidden());
  EXPECT_EQ(intro->loginImageView()->image()->bundleName(), "appIntro_login_tip") << "signed out";
  kvtest::tap(intro->backButton());
  loop.runUntilIdle();
  // The native back button is not handled natively. It sends "back" to the page through the
  // "questionCtrl" handler, read here from the last message the page received.
  auto back = ui::WebBridgeMessage::parse(page(*intro)->receivedMessages().back());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->handlerName, "questionCtrl");
  EXPECT_EQ(back->data, "back");
  call(*intro, "hideBackButton");
  EXPECT_TRUE(intro->backButton()->isHidden());

  // Submitting: the score kept as text, no skip-login button, the page slides in after 0.3 s.
  call(*intro, "submitAnswers", {{"score", 72}, {"questions", {1}}, {"options", {"A"}}});
  // The score arrives as the number 72 but is kept as the text "72".
  EXPECT_EQ(intro->score(), "72");
  EXPECT_FALSE(intro->isSkipGame());
  EXPECT_TRUE(intro->skipLoginButton()->isHidden());
  EXPECT_FALSE(intro->loginView()->isHidden());
  // A 0.8 s run covers the 0.3 s delay and the slide. The login page ends at x 0 and the quiz half
  // a width to the left, -187.5.
  loop.runFor(0.8);
  EXPECT_EQ(intro->loginView()->frame().minX(), 0);
  EXPECT_EQ(intro->gameWebView()->frame().minX(), -W / 2);

  // Back to the quiz: the page slides out and hides.
  kvtest::tap(intro->loginViewBackButton());
  // The login page slides back to x = W and is hidden once it is out, while the quiz returns to 0.
  loop.runFor(0.8);
  EXPECT_EQ(intro->loginView()->frame().minX(), W);
  EXPECT_EQ(intro->gameWebView()->frame().minX(), 0);
  EXPECT_TRUE(intro->loginView()->isHidden());

  // Skipping: the skip-login button and the logo picture.
  kvtest::tap(intro->skipButton());
  // Skipping opens the same login page, but with the logo picture and the skip-login button. The
  // intro still waits for a login or a skip-login to end.
  loop.runFor(0.8);
  EXPECT_TRUE(intro->isSkipGame());
  EXPECT_FALSE(intro->skipLoginButton()->isHidden());
  EXPECT_EQ(intro->loginImageView()->image()->bundleName(), "appIntro_login_logo");
  EXPECT_EQ(intro->loginView()->frame().minX(), 0);
  EXPECT_FALSE(introDone());

  // Signed in, the back button's picture says the report is kept.
  signIn("sina");
  // The picture is chosen when the back button is shown, so signing in changes it only at the next
  // showBackButton.
  call(*intro, "showBackButton");
  EXPECT_EQ(intro->loginImageView()->image()->bundleName(), "appIntro_login_tip2");
}

TEST_F(IntroTest, SkippingTheLoginEndsTheIntroWithThePushCard) {
  auto intro = showIntro();
  kvtest::tap(intro->skipButton());
  loop.runFor(1);
  kvtest::tap(intro->skipLoginButton());
  // At 0.2 s the intro is fading and the key is still unwritten. By 0.4 s it is removed, emptied
  // and the key is written.
  loop.runFor(0.2);
  EXPECT_LT(intro->alpha(), 1) << "fading";
  EXPECT_FALSE(introDone());
  loop.runFor(0.2);
  EXPECT_EQ(intro->superview(), nullptr);
  EXPECT_TRUE(intro->subviews().empty());
  EXPECT_TRUE(introDone());
  EXPECT_EQ(kvtest::findViewOfClass<kv::GameSharePopView>(window), nullptr) << "a skipped quiz has no score";
  auto card = kvtest::findViewOfClass<kv::PushOAuthPopView>(window);
  ASSERT_NE(card, nullptr);
  // A skip-login ending without a score offers the push card of type 0.
  EXPECT_EQ(card->type(), 0);

  // "好！" asks the phone for notifications.
  kvtest::tap(card->okButton());
  loop.runUntilIdle();
  EXPECT_TRUE(ui::Application::shared()->isRegisteredForRemoteNotifications());
  loop.runFor(0.5);
  EXPECT_EQ(card->superview(), nullptr);

  // The key outlives the run.
  restart();
  EXPECT_TRUE(introDone());
}

TEST_F(IntroTest, TheEndingOffersTheScoreCardOrThePushCard) {
  struct Case {
    const char* name;
    bool played, wechat, notificationsAllowed;
    bool scoreCard;
    std::optional<std::int64_t> pushCard;  // its type
  };
  // The score card needs both a played quiz and WeChat. A played quiz without WeChat gets push
  // type 1, a skipped one type 0. Allowed notifications suppress the push card. This case comes
  // last because nothing in the loop undoes allowNotifications.
  const Case cases[] = {
      {"played, WeChat: the score card", true, true, false, true, std::nullopt},
      {"played, no WeChat: the quiz's push card", true, false, false, false, 1},
      {"skipped, WeChat: the plain push card", false, true, false, false, 0},
      {"skipped, notifications allowed: nothing", false, true, true, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    svc::setAppInstalledOnDevice("wechat", c.wechat);
    if (c.notificationsAllowed) allowNotifications();
    auto intro = c.played ? submittedIntro() : showIntro();
    if (!c.played) {
      kvtest::tap(intro->skipButton());
      loop.runFor(1);
    }
    // removeView ends the intro directly, whatever road led there.
    intro->removeView();
    loop.runFor(1);
    EXPECT_TRUE(introDone());
    auto score = kvtest::findViewOfClass<kv::GameSharePopView>(window);
    EXPECT_EQ(score != nullptr, c.scoreCard);
    auto push = kvtest::findViewOfClass<kv::PushOAuthPopView>(window);
    EXPECT_EQ(push ? std::optional(push->type()) : std::nullopt, c.pushCard);
    if (score) score->removeFromSuperview();
    if (push) push->removeFromSuperview();
    // The key is cleared so the next case's introDone check starts false.
    defaults()->setBool(kv::UDKeyNameShowAppIntroGame, false);
  }
}

// WeChat's answers come back as URLs opened in the app, which hands them to the share manager.
class URLsToShareManager : public ui::ApplicationDelegate {
 public:
  bool openURL(ui::Application&, const fnd::URL& url, const std::string&, const fnd::Value&) override {
    return kv::ShareManager::sharedManager()->handleOpenURL(url);
  }
};

TEST_F(IntroTest, TheEndedIntroLetsItsPageAndEngineGoButKeepsTheAnswers) {
  // The home screen (and a score card) keep the intro after it ended.
  for (bool played : {false, true}) {
    SCOPED_TRACE(played ? "played" : "skipped");
    auto intro = played ? submittedIntro() : showIntro();
    // The test holds weak pointers, so it can see the page and engine released without keeping
    // them alive.
    std::weak_ptr<ui::WebView> webView = intro->gameWebView()->webView();
    std::weak_ptr<ui::WebEngine> engine = webView.lock()->engine();
    ASSERT_FALSE(engine.expired());
    // In the played case the skip button is tapped after submission and before the ending.
    kvtest::tap(intro->skipButton());
    loop.runFor(1);
    intro->removeView();
    loop.runFor(1);
    ASSERT_TRUE(introDone());
    // Once the intro has ended, its web view and engine are gone even though the intro object
    // itself is still held here.
    EXPECT_TRUE(webView.expired());
    EXPECT_TRUE(engine.expired());
    // What the page submitted still goes at the next login; the back button does nothing.
    EXPECT_EQ(intro->gameWebView()->result().has_value(), played);
    // These run after the page is gone, only to show they can still be called.
    intro->backItemPressed();
    intro->gameWebView()->loadNativeHTML();
    loop.runUntilIdle();
    // Either card may be on screen, so both are looked up and removed before the next round.
    for (auto* card : {static_cast<ui::View*>(kvtest::findViewOfClass<kv::GameSharePopView>(window).get()),
                       static_cast<ui::View*>(kvtest::findViewOfClass<kv::PushOAuthPopView>(window).get())})
      if (card) card->removeFromSuperview();
    defaults()->setBool(kv::UDKeyNameShowAppIntroGame, false);
  }
}

TEST_F(IntroTest, TheScoreShareGoesToMomentsWithTheHashThenThePushCard) {
  // The delegate must be in place before launch, so WeChat's answers reach the share manager.
  ui::Application::shared()->setDelegate(std::make_shared<URLsToShareManager>());
  ASSERT_TRUE(ui::Application::shared()->launch());
  wechat()->registerApp("wxa7465044c083efdb");
  struct Case {
    const char* score;
    bool loggedIn;  // the answers' hash came back
    std::string title, link;
  };
  // Share links are built on the loopback server's origin.
  const std::string root = server.origin();
  // The titles follow the score: 72 and 60 get one title, and 59 and the non-numeric "abc" get the
  // other. The link carries post_hash only when a login returned the answers' hash.
  const Case cases[] = {
      {"72", true, "生活中，我真的是如此讲究吗？", root + "/web-games/1/#/home?post_hash=hash-1"},
      {"59", false, "生活中，我真的是如此随性吗？", root + "/web-games/1/#/home"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    auto intro = submittedIntro(c.score);
    if (c.loggedIn) {
      kvtest::tap(button(intro->loginView(), "intro.login.sina"));
      answerLoginPage(true);
      // 2.5 s covers the 2 s wait between a successful login and the ending that shows the score
      // card.
      loop.runFor(2.5);
    } else {
      intro->removeView();
      loop.runFor(1);
    }
    auto card = kvtest::findViewOfClass<kv::GameSharePopView>(window);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(kvtest::findViewOfClass<kv::PushOAuthPopView>(window), nullptr) << "not before the share";
    kvtest::tap(card->shareButton());
    loop.runFor(0.1);
    ASSERT_FALSE(wechat()->messages().empty());
    const auto sent = wechat()->messages().back();
    EXPECT_EQ(sent.scene, svc::WechatSceneTimeline);
    EXPECT_EQ(sent.title, c.title);
    EXPECT_EQ(sent.webpageUrl, c.link);
    // A thumbnail is sent only when the login cached the avatar.
    EXPECT_EQ(!sent.thumbnailFile.empty(), c.loggedIn) << "the avatar cached at the login";
    // Nothing covers WeChat's screen while the user may still send.
    loop.runFor(3);
    // After 3 s the request is still open with no push card, so the card waits for WeChat's answer
    // rather than a timer.
    EXPECT_TRUE(wechat()->hasOpenRequest());
    EXPECT_EQ(kvtest::findViewOfClass<kv::PushOAuthPopView>(window), nullptr) << "not over WeChat's screen";
    // The logged-in case sends and the other cancels. Either answer brings the push card of type 1
    // within 1.5 s.
    ASSERT_TRUE(c.loggedIn ? wechat()->sendOpenRequest() : wechat()->cancelOpenRequest());
    loop.runFor(1.5);
    EXPECT_EQ(wechat()->messages().back().outcome, c.loggedIn ? "sent" : "cancelled");
    auto push = kvtest::findViewOfClass<kv::PushOAuthPopView>(window);
    ASSERT_NE(push, nullptr) << "after WeChat's answer";
    EXPECT_EQ(push->type(), 1);
    push->removeFromSuperview();
    if (c.loggedIn) {
      // Logging out makes the next case start signed out.
      manager()->logoutWithCompletion(nullptr);
      loop.runUntilIdle();
    }
    defaults()->setBool(kv::UDKeyNameShowAppIntroGame, false);
  }

  // Closed with its close button, the score card offers nothing more.
  auto intro = submittedIntro();
  intro->removeView();
  loop.runFor(1);
  auto card = kvtest::findViewOfClass<kv::GameSharePopView>(window);
  ASSERT_NE(card, nullptr);
  // Closing with the cancel button gives no push card even after 2 s.
  kvtest::tap(card->cancelButton());
  loop.runFor(2);
  EXPECT_EQ(kvtest::findViewOfClass<kv::PushOAuthPopView>(window), nullptr);
  EXPECT_EQ(AppIntroGameView::scoreShareTitle("abc"), "生活中，我真的是如此随性吗？");
  EXPECT_EQ(AppIntroGameView::scoreShareTitle("60"), "生活中，我真的是如此讲究吗？");
}

TEST_F(IntroTest, AWeiboLoginWithTheToggleOnPostsTheAppAndFollowsTheProduct) {
  struct Case {
    const char* platform;
    bool follow;
    bool posted;
  };
  // Of these cases only Weibo with the toggle on posts and follows. Follows persist on the Weibo
  // account, so that case must come last.
  const Case cases[] = {{"sina", false, false}, {"wxsession", true, false}, {"sina", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.platform) + (c.follow ? " following" : " not following"));
    const size_t posts = service()->posts().size();
    auto intro = showIntro();
    kvtest::tap(intro->skipButton());
    loop.runFor(1);
    // The toggle starts on, so one tap turns it off.
    if (!c.follow) kvtest::tap(intro->followButton());
    EXPECT_EQ(intro->isFollowed(), c.follow);
    EXPECT_EQ(intro->followButton()->isSelected(), c.follow);
    kvtest::tap(button(intro->loginView(), kv::AppIntroGameView::loginIdentifier(c.platform)));
    // The intro stays on screen while the platform's login page is still pending.
    EXPECT_NE(intro->superview(), nullptr);
    answerLoginPage(true);
    ASSERT_TRUE(manager()->isAlreadyLogged());
    auto hud = svc::ProgressHUD::HUDForView(*intro);
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->mode(), svc::ProgressHUDMode::Text);
    EXPECT_EQ(hud->labelText(), "登录成功");
    EXPECT_FALSE(introDone());
    // The success text shows first, and the intro ends about 2 s after the login.
    loop.runFor(2.5);
    EXPECT_TRUE(introDone()) << "2 s after the login";
    EXPECT_EQ(intro->superview(), nullptr);

    const auto all = service()->posts();
    ASSERT_EQ(all.size(), posts + (c.posted ? 1 : 0));
    // (The Weibo account's follows last across its logins: the case that follows comes last.)
    const auto followed = service()->followed("sina");
    // The official account must be followed exactly once, never twice.
    EXPECT_EQ(std::count(followed.begin(), followed.end(), AppIntroGameView::officialWeiboId()), c.posted ? 1 : 0);
    if (c.posted) {
      EXPECT_EQ(all.back().platforms, std::vector<std::string>{"sina"});
      EXPECT_EQ(all.back().content,
                std::string("所有生活的美学旨在抵抗一个字——忙 ") + kv::ShareConfiguration::current().storePageURL);
      EXPECT_FALSE(all.back().imageFile.empty()) << "the launch image";
    }
    if (auto push = kvtest::findViewOfClass<kv::PushOAuthPopView>(window)) push->removeFromSuperview();
    manager()->logoutWithCompletion(nullptr);
    loop.runUntilIdle();
    // Logging out and revoking the grant let the next case log in afresh.
    service()->revokeAuthorization(c.platform, nullptr);
    loop.runUntilIdle();
    defaults()->setBool(kv::UDKeyNameShowAppIntroGame, false);
  }
}

TEST_F(IntroTest, ACancelledLoginStaysAFailedOneAlertsThenEnds) {
  auto intro = showIntro();
  kvtest::tap(intro->skipButton());
  loop.runFor(1);

  // Cancelled on the platform's page: the overlay goes, nothing else.
  kvtest::tap(button(intro->loginView(), "intro.login.qq"));
  // Cancelling on the platform's page removes the overlay and nothing else, and the intro stays.
  answerLoginPage(false);
  loop.runFor(1);
  EXPECT_EQ(svc::ProgressHUD::HUDForView(*intro), nullptr);
  EXPECT_EQ(alert(), nullptr);
  EXPECT_NE(intro->superview(), nullptr);

  // Refused by the server: the alert, whose button ends the intro as a skip would.
  server.on("/api/user_data", RecordingServer::json({{"status", false}, {"message", "维护中"}}));
  kvtest::tap(button(intro->loginView(), "intro.login.qq"));
  answerLoginPage(true);
  loop.runFor(1);
  EXPECT_EQ(svc::ProgressHUD::HUDForView(*intro), nullptr);
  auto shown = alert();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->title(), "登录失败");
  EXPECT_EQ(shown->message(), "服务器连接异常，请稍后再试");
  ASSERT_EQ(shown->numberOfButtons(), 1);
  EXPECT_EQ(shown->buttonTitleAtIndex(0), "先去逛逛");
  EXPECT_FALSE(introDone());
  // The alert's single button ends the intro as the skip-login button would, with the push card.
  shown->clickButtonAtIndex(0);
  loop.runFor(1);
  EXPECT_TRUE(introDone());
  EXPECT_EQ(intro->superview(), nullptr);
  auto push = kvtest::findViewOfClass<kv::PushOAuthPopView>(window);
  ASSERT_NE(push, nullptr);

  // Ending once: a second road that comes late (another alert) offers no second card.
  intro->showLoginFailureAlert();
  alert()->clickButtonAtIndex(0);
  loop.runFor(1);
  int cards = 0;
  for (const auto& view : window->subviews()) cards += view->className() == "PushOAuthPopView";
  EXPECT_EQ(cards, 1);
}

TEST_F(IntroTest, ALaterLoginOfTheSameRunDoesNotEndTheIntroAgain) {
  auto intro = showIntro();
  kvtest::tap(intro->skipButton());
  loop.runFor(1);
  kvtest::tap(intro->skipLoginButton());
  loop.runFor(1);
  if (auto push = kvtest::findViewOfClass<kv::PushOAuthPopView>(window)) push->removeFromSuperview();
  const size_t posts = service()->posts().size();

  // The login card's Weibo login, with no handler of the intro's.
  manager()->loginOAuthWithPlatform("sina", root, nullptr);
  answerLoginPage(true);
  loop.runFor(3);
  EXPECT_EQ(service()->posts().size(), posts);
  EXPECT_EQ(kvtest::findViewOfClass<kv::PushOAuthPopView>(window), nullptr);
  EXPECT_EQ(kvtest::findViewOfClass<kv::GameSharePopView>(window), nullptr);
}

}  // namespace
