/*
 * Builds the login card's content and runs its buttons. make() puts the card under a shared_ptr
 * before build() lays it out. Each button action starts exitAnimation, then posts its login to the
 * main run loop. That posted block looks up the front screen only when it runs. A failed social
 * login gets its alert text from loginFailureText, while the result of a phone login is dropped.
 */
#include "account/LoginPopView.h"

#include "Managers/AccountManager.h"
#include "Managers/GlobalManager.h"
#include "account/KavelinLoginManager.h"
#include "base/RoundedCorners.h"
#include "base/Style.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/weak_bind.h"
#include "platform/graphics/image.h"
#include "platform/net/url_error.h"
#include "platform/ui/controls/alert_view.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/core/window.h"
#include "services/social/social_service.h"
#include "services/wechat/wechat_client.h"

namespace kv {
namespace {

// Room between the logo, the invitation and the buttons, and between two buttons of the
// layout from the top and of the layout from the bottom.
constexpr double kGap = 20;
// kTopButtonGap separates Weibo, WeChat and QQ in the layout from the top; kBottomButtonGap
// separates QQ, Weibo and the phone button in the layout from the bottom.
constexpr double kTopButtonGap = 10;
constexpr double kBottomButtonGap = 15;

// The screen a login page goes over: the window's root screen, or the screen it presents (a
// page can only go over the top one).
std::shared_ptr<ui::ViewController> loginPresenter() {
  auto window = GlobalManager::appWindow();
  // Null when GlobalManager has no app window, and the login is then started with no presenter.
  return window ? window->frontmostViewController() : nullptr;
}

}  // namespace

// For example, "qq" gives "login.qq".
std::string LoginPopView::buttonIdentifier(const std::string& platform) { return "login." + platform; }

// build() runs only after make_shared, so the weak bindings in build() have an owner; a card
// constructed directly and never built has no logo, invitation or buttons.
std::shared_ptr<LoginPopView> LoginPopView::make() {
  auto card = std::make_shared<LoginPopView>();
  card->build();
  return card;
}

LoginPopView::LoginPopView() = default;

// Built once owned, so the buttons can hold the card weakly.
void LoginPopView::build() {
  cancelButton()->setAccessibilityIdentifier(kCloseIdentifier);
  const auto& content = contentView();
  // Read once: the width sizes every button and centres the logo and label, and the height is used
  // only by the layout from the bottom.
  const double width = content->bounds().width();
  const double height = content->bounds().height();

  auto logo = std::make_shared<ui::ImageView>(gfx::Image::named("login_logo"));
  logo->sizeToFit();
  content->addSubview(logo);

  auto label = std::make_shared<ui::Label>();
  label->setText("登录Kavelin，发现更多善物良品");
  label->setFont(gfx::Font::systemFont(style::kPromptTextSize));
  label->setTextColor(style::kText);
  label->sizeToFit();
  content->addSubview(label);

  // Each button spans the content width less kButtonInset on both sides (a width of 300 gives x 15
  // and width 270) and starts at y 0 until place() moves it. The image, when given, is set for
  // both normal and highlighted states, and the action is bound weakly to this card.
  auto makeButton = [&](const char* title, gfx::Color color, const char* image, const std::string& identifier,
                        void (LoginPopView::*action)()) {
    auto button = std::make_shared<ui::Button>(gfx::Rect{kButtonInset, 0, width - 2 * kButtonInset, kButtonHeight});
    button->setTitle(std::string(title), ui::ControlStates::Normal);
    button->setTitleColor(gfx::Color::whiteColor(), ui::ControlStates::Normal);
    button->titleLabel()->setFont(gfx::Font::systemFont(style::kPromptTextSize));
    button->setTitleEdgeInsets({0, 5, 0, 0});
    button->setBackgroundColor(color);
    if (image) {
      button->setImage(gfx::Image::named(image), ui::ControlStates::Normal);
      button->setImage(gfx::Image::named(image), ui::ControlStates::Highlighted);
    }
    addRoundedCorners(*button, 5);
    button->setAccessibilityIdentifier(identifier);
    button->addAction(this, ui::ControlEvent::TouchUpInside, fnd::weakBind(this, action));
    content->addSubview(button);
    return button;
  };
  // Changes only the y of a view's frame and keeps its x and size; centre() below changes only x.
  auto place = [](const ui::ViewPtr& view, double y) {
    gfx::Rect frame = view->frame();
    frame.origin.y = y;
    view->setFrame(frame);
  };
  auto centre = [width](const ui::ViewPtr& view) {
    gfx::Rect frame = view->frame();
    frame.origin.x = (width - frame.width()) / 2;
    view->setFrame(frame);
  };
  // The logo and invitation are centred before the branch, so the two layouts differ only in their
  // y.
  centre(logo);
  centre(label);

  // Weibo appears in both layouts, so it is made before the WeChat check and placed inside each
  // branch.
  auto sina = makeButton("新浪微博登录", style::kAccent, "login_button_image_sina",
                         buttonIdentifier(svc::kPlatformSina), &LoginPopView::sinaLogin);
  // Top-down chain in which each y comes from the previous view's maxY. With a logo 60 high and a
  // label 18 high: logo 25, label 105, Weibo 143, WeChat 188, QQ 233.
  if (svc::WechatClient::shared()->isWXAppInstalled()) {
    auto wechat = makeButton("微信登录", gfx::Color::rgb(100, 165, 186), "login_button_image_wechat",
                             buttonIdentifier(svc::kPlatformWechatSession), &LoginPopView::wechatLogin);
    auto qq = makeButton("QQ账号登录", style::kGreen, "login_button_image_qq", buttonIdentifier(svc::kPlatformQQ),
                         &LoginPopView::qqLogin);
    place(logo, 25);
    place(label, logo->frame().maxY() + kGap);
    place(sina, label->frame().maxY() + kGap);
    place(wechat, sina->frame().maxY() + kTopButtonGap);
    place(qq, wechat->frame().maxY() + kTopButtonGap);
  } else {
    // Without WeChat the phone button takes its place and has no icon, because nullptr skips
    // setImage.
    auto phone = makeButton("注册/登录", style::kSecondaryText, nullptr, kPhoneIdentifier, &LoginPopView::phoneLogin);
    auto qq = makeButton("QQ账号登录", style::kGreen, "login_button_image_qq", buttonIdentifier(svc::kPlatformQQ),
                         &LoginPopView::qqLogin);
    // Bottom-up chain from QQ: each button sits kBottomButtonGap plus its own 35 height above the
    // one below. With a content height of 300: QQ 250, Weibo 200, phone 150.
    place(qq, height - 50);
    place(sina, qq->frame().minY() - kBottomButtonGap - kButtonHeight);
    place(phone, sina->frame().minY() - kBottomButtonGap - kButtonHeight);
    // The invitation sits as far above the buttons as it does in the layout from the top.
    place(label, phone->frame().minY() - kGap - label->frame().height());
    // The logo's y is a fixed 45 here, independent of where the invitation lands.
    place(logo, 45);
  }
}

// shared_from_this needs the card to be owned by a shared_ptr, which make() provides; the
// background view is handed over along with the card.
void LoginPopView::exitAnimation() { fadeCardAway(shared_from_this(), backgroundView(), kExitDuration); }

// The three social actions differ only in the platform key they hand to startSocialLogin.
void LoginPopView::sinaLogin() { startSocialLogin(svc::kPlatformSina); }
void LoginPopView::wechatLogin() { startSocialLogin(svc::kPlatformWechatSession); }
void LoginPopView::qqLogin() { startSocialLogin(svc::kPlatformQQ); }

// Checks run in order. No error gives the authorization text. The cancel code, matched on code
// alone in any domain, gives none, so no alert appears. URL or JSON errors give
// kServerFailureText. A login-domain -1 gives the WeChat account text when its message is
// kWechatUnionIdFailure, and the refused text otherwise. Anything else falls back to the
// authorization text.
std::optional<std::string> LoginPopView::loginFailureText(const std::optional<fnd::Error>& error) {
  if (!error) return kAuthorizationFailureText;
  if (error->code == svc::kSocialCancelled) return std::nullopt;
  if (error->domain == net::kURLErrorDomain || error->domain == net::kJSONErrorDomain) return kServerFailureText;
  if (error->domain == kLoginErrorDomain && error->code == -1)
    return error->message == kWechatUnionIdFailure ? kWechatAccountFailureText : kRefusedText;
  return kAuthorizationFailureText;
}

void LoginPopView::startSocialLogin(const std::string& platform) {
  // The card starts fading at once. The login waits kLoginDelay (0.3 s), which equals
  // kExitDuration, so the platform's page opens as the fade ends.
  exitAnimation();
  // The block captures only the platform, not the card, so it still runs after the card is gone;
  // the presenter is looked up at that moment.
  fnd::RunLoop::main().postDelayed(kLoginDelay, [platform] {
    AccountManager::sharedManager()->loginOAuthWithPlatform(
        platform, loginPresenter(), [](bool success, const std::optional<fnd::Error>& error) {
          // Success needs nothing here. A failure shows an alert unless loginFailureText returns
          // none, as it does for a cancelled login.
          if (success) return;
          if (auto text = loginFailureText(error))
            std::make_shared<ui::AlertView>(kLoginFailedTitle, *text, std::string("确定"))->show();
        });
  });
}

// Same fade-then-delay order as the social logins, but the completion ignores its arguments, so a
// failed phone login shows no alert here.
void LoginPopView::phoneLogin() {
  exitAnimation();
  fnd::RunLoop::main().postDelayed(kLoginDelay, [] {
    std::make_shared<KavelinLoginManager>()->loginKavelinAccountWithPhone(
        loginPresenter(), [](bool, const std::optional<fnd::Error>&) {});
  });
}

}  // namespace kv
