/*
 * Builds the page a social platform would show to authorise the app. The page has a bar in the
 * platform's colour with the title, a centred request line, one button per account stacked
 * downward, and a cancel button below them. Rows are placed with a running y that grows as each
 * row is added. Every button reports through the one Choice callback, with its index or with none
 * for cancel. Closing the page is left to the owner.
 */
#include "services/social/social_authorization_view_controller.h"

#include <memory>

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"

namespace svc {
namespace {

constexpr double kAuthorizeBarHeight = 64;
constexpr double kAuthorizeMargin = 20;
constexpr double kAuthorizeButtonHeight = 44;
constexpr double kButtonGap = 12;

// Centred text, as many lines as needed, and stretched with the parent's width, so the text
// follows rotation and resizing.
std::shared_ptr<ui::Label> makeLabel(const gfx::Rect& frame, const std::string& text, double size, gfx::Color color) {
  auto label = std::make_shared<ui::Label>(frame);
  label->setText(text);
  label->setFont(gfx::Font::systemFont(size));
  label->setTextColor(color);
  label->setTextAlignment(gfx::TextAlignment::Center);
  label->setNumberOfLines(0);
  label->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
  return label;
}

std::shared_ptr<ui::Button> makeButton(const gfx::Rect& frame, const std::string& title, gfx::Color background,
                                       gfx::Color titleColor) {
  auto button = std::make_shared<ui::Button>(frame);
  button->setTitle(title, ui::ControlStates::Normal);
  button->setTitleColor(titleColor, ui::ControlStates::Normal);
  button->setBackgroundColor(background);
  button->layer().setCornerRadius(5);
  button->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
  return button;
}

}  // namespace

SocialAuthorizationViewController::SocialAuthorizationViewController(std::string platformName,
                                                                     std::vector<std::string> accountNames,
                                                                     gfx::Color color, Choice choice)
    : platformName_(std::move(platformName)),
      accountNames_(std::move(accountNames)),
      color_(color),
      choice_(std::move(choice)) {
  // viewDidLoad reads title() for the bar's label, so the title must be set here, before the view
  // loads.
  setTitle(platformName_ + "授权");
}

std::string SocialAuthorizationViewController::authorizeButtonIdentifier(size_t index) {
  return "social.authorize." + std::to_string(index);
}

void SocialAuthorizationViewController::viewDidLoad() {
  const ui::ViewPtr& root = view();
  root->setBackgroundColor(gfx::Color::rgb(244, 244, 244));
  const double width = root->bounds().width();

  auto bar = std::make_shared<ui::View>(gfx::Rect(0, 0, width, kAuthorizeBarHeight));
  bar->setBackgroundColor(color_);
  bar->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
  // The label starts 20 points down the 64-point bar, leaving 44 points of height below the top
  // strip.
  bar->addSubview(makeLabel(gfx::Rect(0, 20, width, kAuthorizeBarHeight - 20), title(), 18, gfx::Color::whiteColor()));
  root->addSubview(bar);

  // Worked y: the request label sits at 94, and the first account button at 94 + 44 + 30 = 168.
  double y = kAuthorizeBarHeight + 30;
  root->addSubview(makeLabel(gfx::Rect(kAuthorizeMargin, y, width - 2 * kAuthorizeMargin, 44),
                             "Kavelin 请求使用你的" + platformName_ + "账号登录", 15, gfx::Color::rgb(91, 77, 74)));
  y += 44 + 30;

  // Each tap reports once; the owner closes the page.
  std::weak_ptr<ViewController> weak = weak_from_this();
  // Only a weak reference is captured, so the buttons' actions do not keep the controller alive.
  // Once it is gone, or when choice_ is empty, a tap does nothing.
  auto report = [weak](std::optional<size_t> account) {
    auto self = std::static_pointer_cast<SocialAuthorizationViewController>(weak.lock());
    if (self && self->choice_) self->choice_(account);
  };

  for (size_t i = 0; i < accountNames_.size(); ++i) {
    auto button = makeButton(gfx::Rect(kAuthorizeMargin, y, width - 2 * kAuthorizeMargin, kAuthorizeButtonHeight),
                             "以「" + accountNames_[i] + "」授权", color_, gfx::Color::whiteColor());
    button->setAccessibilityIdentifier(authorizeButtonIdentifier(i));
    // i is captured by value, so each button reports its own index and not the loop's final value.
    button->addAction(this, ui::ControlEvent::TouchUpInside, [report, i](ui::Control&) { report(i); });
    root->addSubview(button);
    // Each button moves y down by 56 (44 + 12), so the second button sits at 224.
    y += kAuthorizeButtonHeight + kButtonGap;
  }

  // Cancel sits 8 points below the last account's gap. With no accounts, it is at 168 + 8 = 176.
  auto cancel = makeButton(gfx::Rect(kAuthorizeMargin, y + 8, width - 2 * kAuthorizeMargin, kAuthorizeButtonHeight),
                           "取消", gfx::Color::whiteColor(), gfx::Color::rgb(91, 77, 74));
  cancel->layer().setBorderWidth(1);
  cancel->layer().setBorderColor(gfx::Color::rgb(200, 200, 200));
  cancel->setAccessibilityIdentifier(kCancelButtonIdentifier);
  cancel->addAction(this, ui::ControlEvent::TouchUpInside, [report](ui::Control&) { report(std::nullopt); });
  root->addSubview(cancel);
}

}  // namespace svc
