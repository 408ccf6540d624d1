/*
 * Builds and runs the sign-in card: a full-screen dimmed view holding a centred white card with an
 * invitation, one button per kButtons entry and a cancel button. make() puts the view under a
 * shared_ptr before build(), so the button actions can hold it weakly. show() attaches it to the
 * key window. A platform tap goes through choose(), which hides the card and posts the OAuth login
 * to the main run loop after kLoginDelay, with no completion.
 */
#include "account/SignInCardView.h"

#include "Managers/AccountManager.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"
#include "services/social/social_service.h"

namespace kv {
namespace {

// Layout constants in points; build() sums the card's height from them.
constexpr double kCardWidth = 285;
constexpr double kButtonHeight = 35;
constexpr double kInset = 15;

// One row of the card: the platform key passed to the login and used in the accessibility
// identifier, the button title, and its background colour.
struct PlatformButton {
  const char* platform;
  const char* title;
  gfx::Color color;
};

// Array order is the buttons' top-to-bottom order.
const PlatformButton kButtons[] = {
    {svc::kPlatformSina, "新浪微博登录", gfx::Color::rgb(187, 94, 78)},
    {svc::kPlatformWechatSession, "微信登录", gfx::Color::rgb(100, 165, 186)},
    {svc::kPlatformQQ, "QQ账号登录", gfx::Color::rgb(147, 186, 100)},
};

// The screen the platform's page goes over: the window's root controller, or what it presents.
std::shared_ptr<ui::ViewController> topController() {
  // Walks from the key window's root through each presented controller to the last one; null
  // without a key window or a root.
  auto window = ui::Window::keyWindow();
  if (!window) return nullptr;
  auto top = window->rootViewController();
  while (top && top->presentedViewController()) top = top->presentedViewController();
  return top;
}

}  // namespace

// For example, "wxsession" gives "signin.wxsession".
std::string SignInCardView::buttonIdentifier(const std::string& platform) { return "signin." + platform; }

std::shared_ptr<SignInCardView> SignInCardView::make() {
  auto card = std::make_shared<SignInCardView>();
  card->build();
  return card;
}

// Starts at the size of the main screen; show() later resizes it to the key window.
SignInCardView::SignInCardView() : ui::View(ui::Screen::main().bounds()) {}

// Built once owned, so the buttons can hold the card weakly.
void SignInCardView::build() {
  // Translucent black dims what lies behind, and flexible width and height keep the overlay over
  // the whole window when it resizes.
  setBackgroundColor(gfx::Color::rgb(0, 0, 0, 0.4));
  setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);

  // The label top 25, label 20, gap 20, three buttons of 35 with 10 after each, 10 more, cancel 30
  // and a bottom margin of 15 add up to 255.
  const double cardHeight = 25 + 20 + 20 + 3 * (kButtonHeight + 10) + 10 + 30 + 15;
  // Centred in the overlay; the flexible margins set below keep it centred when the overlay
  // resizes.
  auto card = std::make_shared<ui::View>(gfx::Rect((bounds().width() - kCardWidth) / 2,
                                                   (bounds().height() - cardHeight) / 2, kCardWidth, cardHeight));
  card->setBackgroundColor(gfx::Color::whiteColor());
  card->layer().setCornerRadius(6);
  card->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin | ui::Autoresizing::FlexibleRightMargin |
                            ui::Autoresizing::FlexibleTopMargin | ui::Autoresizing::FlexibleBottomMargin);
  addSubview(card);

  auto label = std::make_shared<ui::Label>(gfx::Rect(kInset, 25, kCardWidth - 2 * kInset, 20));
  label->setText("登录Kavelin，发现更多善物良品");
  label->setFont(gfx::Font::systemFont(15));
  label->setTextColor(gfx::Color::rgb(91, 77, 74));
  label->setTextAlignment(gfx::TextAlignment::Center);
  card->addSubview(label);

  // Buttons start under the label at y 65, 110 and 155. After the loop y is 200, so cancel sits at
  // 210 and ends at 240, leaving 15 to the card's bottom at 255.
  double y = 25 + 20 + 20;
  for (const PlatformButton& b : kButtons) {
    auto button = std::make_shared<ui::Button>(gfx::Rect(kInset, y, kCardWidth - 2 * kInset, kButtonHeight));
    button->setTitle(std::string(b.title), ui::ControlStates::Normal);
    button->setTitleColor(gfx::Color::whiteColor(), ui::ControlStates::Normal);
    button->setBackgroundColor(b.color);
    button->layer().setCornerRadius(5);
    button->setAccessibilityIdentifier(buttonIdentifier(b.platform));
    // weak_from_this has an owner because make() owns the view before build(). The lambda casts
    // back to SignInCardView, and a tap after the card is destroyed does nothing.
    std::weak_ptr<View> weak = weak_from_this();
    // Copied into a std::string so the lambda owns its own platform key.
    std::string platform = b.platform;
    button->addAction(this, ui::ControlEvent::TouchUpInside, [weak, platform](ui::Control&) {
      if (auto self = std::static_pointer_cast<SignInCardView>(weak.lock())) self->choose(platform);
    });
    card->addSubview(button);
    y += kButtonHeight + 10;
  }

  auto cancel = std::make_shared<ui::Button>(gfx::Rect(kInset, y + 10, kCardWidth - 2 * kInset, 30));
  cancel->setTitle(std::string("取消"), ui::ControlStates::Normal);
  cancel->setTitleColor(gfx::Color::rgb(152, 144, 138), ui::ControlStates::Normal);
  cancel->setAccessibilityIdentifier(kCancelIdentifier);
  std::weak_ptr<View> weak = weak_from_this();
  // Cancel only removes the card; no login starts.
  cancel->addAction(this, ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
    if (auto self = weak.lock()) self->removeFromSuperview();
  });
  card->addSubview(cancel);
}

bool SignInCardView::show() {
  auto window = ui::Window::keyWindow();
  if (!window) return false;
  // Covers the whole key window, whatever the main screen's size was at construction.
  setFrame(window->bounds());
  window->addSubview(shared_from_this());
  return true;
}

void SignInCardView::hide() { removeFromSuperview(); }

void SignInCardView::choose(const std::string& platform) {
  // The card is taken off first. The login waits kLoginDelay (0.3 s), and the block holds only the
  // platform, so it runs even after the card is freed; the presenter is found when it runs.
  hide();
  fnd::RunLoop::main().postDelayed(kLoginDelay, [platform] {
    // The completion is nullptr, so the outcome of this login is not handled here.
    AccountManager::sharedManager()->loginOAuthWithPlatform(platform, topController(), nullptr);
  });
}

}  // namespace kv
