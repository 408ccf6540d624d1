// The login card: its two layouts, and what its buttons start.
#include "account/LoginPopView.h"

#include <gtest/gtest.h>

#include "account/KavelinLoginViewController.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/alert_view.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/core/screen.h"
#include "services/installed_apps/installed_apps.h"
#include "services/social/social_authorization_view_controller.h"
#include "tests/app/account/account_test_env.h"
#include "tests/ui/control_test_support.h"

namespace {

using kv::LoginPopView;

// Fixture for the login card: it puts a fresh window over the environment's root controller, asks
// the manager for the card, and finds the card in the window's view tree.
class LoginCardTest : public kvtest::AccountTestEnvironment {
 protected:
  // A new card from the gate on a window of `model`'s size, sprung into place.
  std::shared_ptr<LoginPopView> showCard(ui::ScreenModel model = ui::ScreenModel::Phone375x667) {
    // The screen model is selected before the window is made, so window->bounds() in the tests
    // gives that model's size.
    ui::Screen::main().select(model);
    window = std::make_shared<ui::Window>();
    root->view()->setBackgroundColor(gfx::Color::rgb(226, 224, 220));
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    manager()->showLoginPopView();
    // One second of the loop lets the card's entrance animation finish, so frames read afterwards
    // are final.
    loop.runFor(1);
    // Returns null when no card reached the window; every caller asserts on that before using it.
    return kvtest::findViewOfClass<LoginPopView>(window);
  }
  static std::shared_ptr<ui::Button> button(const std::shared_ptr<LoginPopView>& card, const std::string& id) {
    // Null when no view has this identifier or it isn't a button; the layout test relies on null
    // for the platform the layout leaves out.
    return std::dynamic_pointer_cast<ui::Button>(kvtest::findView(card, id));
  }
};

TEST_F(LoginCardTest, WithWechatItOffersThreePlatformsFromTheTopWithoutItThePhoneFromTheBottom) {
  const std::string sina = LoginPopView::buttonIdentifier("sina"), wechat = LoginPopView::buttonIdentifier("wxsession"),
                    qq = LoginPopView::buttonIdentifier("qq"), phone = LoginPopView::kPhoneIdentifier;
  struct Look {
    const char* title;
    gfx::Color color;
    const char* image;  // "" for none
  };
  // Expected title, background and image for each button, keyed by identifier; the phone entry has
  // an empty image name because it shows no image.
  const std::map<std::string, Look> looks = {
      {sina, {"新浪微博登录", gfx::Color::rgb(187, 94, 78), "login_button_image_sina"}},
      {wechat, {"微信登录", gfx::Color::rgb(100, 165, 186), "login_button_image_wechat"}},
      {qq, {"QQ账号登录", gfx::Color::rgb(147, 186, 100), "login_button_image_qq"}},
      {phone, {"注册/登录", gfx::Color::rgb(152, 144, 138), ""}},
  };
  struct Case {
    bool wechatInstalled;
    ui::ScreenModel model;
    const char* snapshot;
  };
  // Both layouts on a large and a small screen; the content keeps 260 by 389 on both, so only the
  // WeChat setting changes the layout.
  const Case cases[] = {
      {true, ui::ScreenModel::Phone375x667, "login_card_wechat_375x667.png"},
      {true, ui::ScreenModel::Phone320x480, "login_card_wechat_320x480.png"},
      {false, ui::ScreenModel::Phone375x667, "login_card_phone_375x667.png"},
      {false, ui::ScreenModel::Phone320x480, "login_card_phone_320x480.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.snapshot);
    // Set before showCard so the card created there sees this installation state.
    svc::setAppInstalledOnDevice("wechat", c.wechatInstalled);
    auto card = showCard(c.model);
    ASSERT_NE(card, nullptr);
    const gfx::Rect screen = window->bounds();
    EXPECT_EQ(card->backgroundView()->frame().center(), screen.center()) << "the card ends in the middle";
    const auto& content = card->contentView();
    EXPECT_EQ(content->bounds().size, gfx::Size(260, 389));

    // The logo at its image size and the invitation, centred; the buttons 15 points in.
    auto logo = kvtest::findViewOfClass<ui::ImageView>(content);
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->image(), gfx::Image::named("login_logo"));
    EXPECT_EQ(logo->frame().size, logo->image()->size());
    // 130 is half the 260-point content width, so the logo is centred horizontally.
    EXPECT_EQ(logo->frame().midX(), 130);
    auto label = kvtest::findViewOfClass<ui::Label>(content);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "登录Kavelin，发现更多善物良品");
    EXPECT_EQ(label->font(), gfx::Font::systemFont(15));
    EXPECT_EQ(label->textColor(), gfx::Color::rgb(91, 77, 74));
    // A zero size gives the label's natural one-line size, so the label is sized to its text and
    // not stretched.
    EXPECT_EQ(label->frame().size, label->sizeThatFits({0, 0}));
    EXPECT_NEAR(label->frame().midX(), 130, 0.5);

    const std::vector<std::string> shown = c.wechatInstalled ? std::vector{sina, wechat, qq}
                                                             : std::vector{phone, sina, qq};
    // The button outside the layout must not exist at all; being hidden would fail this check.
    EXPECT_EQ(button(card, c.wechatInstalled ? phone : wechat), nullptr);
    std::vector<double> tops;
    for (const auto& id : shown) {
      SCOPED_TRACE(id);
      auto b = button(card, id);
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->superview(), content.get());
      // 15 in plus 230 wide leaves 15 on the right too: 15 + 230 + 15 = 260.
      EXPECT_EQ(b->frame().minX(), 15);
      EXPECT_EQ(b->frame().size, gfx::Size(230, 35));
      tops.push_back(b->frame().minY());
      const Look& look = looks.at(id);
      EXPECT_EQ(b->titleForState(ui::ControlStates::Normal), look.title);
      EXPECT_EQ(b->titleColorForState(ui::ControlStates::Normal), gfx::Color::whiteColor());
      EXPECT_EQ(b->titleLabel()->font(), gfx::Font::systemFont(15));
      EXPECT_EQ(b->titleEdgeInsets(), (gfx::EdgeInsets{0, 5, 0, 0}));
      EXPECT_EQ(b->backgroundColor(), look.color);
      // Normal and highlighted must carry the same image; a missing image compares as the empty
      // name.
      for (auto state : {ui::ControlStates::Normal, ui::ControlStates::Highlighted}) {
        auto image = b->imageForState(state);
        EXPECT_EQ(image ? image->bundleName() : "", look.image);
      }
    }
    if (c.wechatInstalled) {
      EXPECT_EQ(logo->frame().minY(), 25);
      EXPECT_EQ(label->frame().minY(), logo->frame().maxY() + 20);
      // Stacked from the top: the first button 20 below the label, then 45 apart, which is 35 of
      // height plus a 10-point gap.
      EXPECT_EQ(tops, (std::vector<double>{label->frame().maxY() + 20, label->frame().maxY() + 65,
                                           label->frame().maxY() + 110}));
    } else {
      // Stacked from the bottom: 50 apart, 35 high plus a 15-point gap; the last ends at 339 + 35
      // = 374, which is 389 − 374 = 15 above the bottom.
      EXPECT_EQ(tops, (std::vector<double>{239, 289, 339})) << "the last one 15 points from the bottom";
      EXPECT_EQ(logo->frame().minY(), 45);
      // The label ends at 219, 20 above the first button, and the logo sits at 45 with the space
      // between left free.
      EXPECT_EQ(label->frame().maxY(), 239 - 20);
      EXPECT_GT(label->frame().minY(), logo->frame().maxY());
    }
    kvtest::snapshot(*window, scratch("snapshots"), c.snapshot);
    // Removing the card keeps the next pass's findViewOfClass from finding this old card instead
    // of the new one.
    card->removeFromSuperview();
  }
}

TEST_F(LoginCardTest, AButtonFadesTheCardAndStartsItsLoginOverTheRootScreenAfterAPause) {
  for (const char* platform : {"sina", "wxsession", "qq"}) {
    SCOPED_TRACE(platform);
    auto card = showCard();
    ASSERT_NE(card, nullptr);
    kvtest::tap(button(card, LoginPopView::buttonIdentifier(platform)));
    EXPECT_EQ(card->backgroundView()->alpha(), 0) << "the card fades out";
    // Just short of the delay: the card is still in the window and no platform page has opened.
    loop.runFor(LoginPopView::kLoginDelay - 0.01);
    EXPECT_EQ(service()->openPagePlatform(), std::nullopt);
    EXPECT_EQ(card->superview(), window.get()) << "the pop-up goes when the fade has ended";
    // 0.02 more takes the clock 0.01 past the delay, when the card leaves the window and the login
    // starts.
    loop.runFor(0.02);
    EXPECT_EQ(card->superview(), nullptr);
    EXPECT_TRUE(card->subviews().empty());
    EXPECT_EQ(service()->openPagePlatform(), platform);
    loop.runFor(1);
    // The authorization page is presented over the root controller, not over the card.
    EXPECT_EQ(root->presentedViewController()->className(), "SocialAuthorizationViewController");
    // Cancelling closes the page, and the following second lets the dismissal end so the next
    // platform starts with nothing presented.
    ASSERT_TRUE(service()->cancelOpenPage());
    loop.runFor(1);
  }

  // The phone button opens the phone-login page, in a navigation controller over the root.
  svc::setAppInstalledOnDevice("wechat", false);
  auto card = showCard();
  kvtest::tap(button(card, LoginPopView::kPhoneIdentifier));
  loop.runFor(LoginPopView::kLoginDelay - 0.01);
  // The phone login waits out the same delay as the social buttons.
  EXPECT_EQ(root->presentedViewController(), nullptr);
  loop.runFor(0.02);
  auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(root->presentedViewController());
  ASSERT_NE(navigation, nullptr);
  EXPECT_EQ(navigation->topViewController()->className(), "KavelinLoginViewController");
  EXPECT_EQ(navigation->topViewController()->title(), "手机登录");
}

// A social login from the card that fails tells why in the alert "登录失败"; one the user
// cancelled says nothing.
TEST_F(LoginCardTest, AFailedLoginFromTheCardSaysWhyInAnAlert) {
  // One failing or cancelled social login; arrange changes a server reply before the card is
  // shown.
  struct Case {
    const char* what;
    const char* platform;
    std::function<void()> arrange;
    bool cancel;          // the user cancels the platform's page
    const char* message;  // the alert's message; null: no alert
  };
  const Case cases[] = {
      {"WeChat gives no union id", "wxsession",
       [&] {
         server.on("/sns/userinfo", kvtest::RecordingServer::Reply{200, R"({"openid": "o"})", "text/plain"});
       },
       false, "没能取得微信账号信息，请稍后再试"},
      {"the server refuses the login", "sina",
       [&] {
         server.on("/api/user_data", kvtest::RecordingServer::json({{"status", false}, {"message", "账号已被封禁"}}));
       },
       false, "服务器未能完成登录，请稍后再试"},
      {"the server fails", "qq",
       [&] {
         server.on("/api/user_data", kvtest::RecordingServer::Reply{500, "oops", "text/plain"});
       },
       false, "服务器连接异常，请稍后再试"},
      {"the user cancels", "wxsession", [] {}, true, nullptr},
  };
  svc::setAppInstalledOnDevice("wechat", true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // serveUserData runs first and arrange after it, so the case's reply is set last for its
    // route.
    serveUserData();
    c.arrange();
    auto card = showCard();
    ASSERT_NE(card, nullptr);
    kvtest::tap(button(card, LoginPopView::buttonIdentifier(c.platform)));
    loop.runFor(1);
    ASSERT_EQ(service()->openPagePlatform(), c.platform);
    // Either cancel the platform's page or grant it, which sends the login on to the replies
    // arranged above.
    ASSERT_TRUE(c.cancel ? service()->cancelOpenPage() : service()->authorizeOpenPage(0));
    loop.runFor(1);
    // Draining the loop lets the login's requests and their callbacks finish before the result is
    // checked.
    loop.runUntilIdle();
    // None of the cases leaves the user logged in, cancelled ones included.
    EXPECT_FALSE(manager()->isAlreadyLogged());
    auto alert = kvtest::findViewOfClass<ui::AlertView>(window);
    if (!c.message) {
      EXPECT_EQ(alert, nullptr);
      // A cancelled case shows no alert and skips the dismissal and revocation below.
      continue;
    }
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "登录失败");
    EXPECT_EQ(alert->message(), c.message);
    // Closing the alert keeps the next case from finding this one in the window.
    alert->clickButtonAtIndex(0);
    loop.runFor(1);
    // The platform's grant stays; the next case starts from its page again.
    service()->revokeAuthorization(c.platform, nullptr);
    loop.runUntilIdle();
  }
}

}  // namespace
