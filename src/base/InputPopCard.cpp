/*
 * Builds and runs the text-input card. The constructor makes the half-black overlay. build() lays
 * out the white card with its bar, title, close cross, line, text input and send button. show()
 * puts the overlay on the key window and springs the card in. Both buttons reach the card through
 * weak binds. A send or a close sets leaving_ before its animation starts, so any later tap
 * returns at once. Both exit paths end in takeAway, which empties the overlay and detaches it. A
 * subclass receives the trimmed text through sendText.
 */
#include "base/InputPopCard.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "base/PopView.h"
#include "base/RoundedCorners.h"
#include "base/Style.h"
#include "base/TextHelpers.h"
#include "platform/foundation/weak_bind.h"
#include "platform/graphics/image.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/core/window.h"

namespace kv {
namespace {

// The send button's size and its inset from the card's bottom-right corner, in points.
constexpr double kSendWidth = 60, kSendHeight = 25, kSendMargin = 5;
// The strip kept at the bottom of the card for the send button; the text view stops above it.
constexpr double kSendRowHeight = 35;

// Matches only a height within DBL_EPSILON of `expected`, so 667.0 matches but 667.5 does not.
bool isScreenHeight(double height, double expected) { return std::fabs(height - expected) < DBL_EPSILON; }

}  // namespace

double InputPopCard::cardHeight(gfx::Size screen) {
  // Example: a 375x667 screen gives 375 - 30 = 345; a 320x568 screen falls through to 568 - 306 =
  // 262.
  if (isScreenHeight(screen.height, 667) || isScreenHeight(screen.height, 736)) return screen.width - 30;
  return screen.height - 30 - 216 - 60;
}

gfx::TextAttributes InputPopCard::titleAttributes() {
  gfx::TextAttributes attributes;
  attributes.font = gfx::Font::systemFont(kTitleFontSize);
  attributes.foregroundColor = style::kSecondaryText;
  return attributes;
}

InputPopCard::InputPopCard() : View(ui::Screen::main().bounds()) {
  // The overlay covers the whole main screen, so the card sits above a dimmed backdrop.
  setBackgroundColor(gfx::Color::black().withAlpha(0.5));
}

void InputPopCard::build(const gfx::AttributedString& title, const std::string& text) {
  const gfx::Rect screen = bounds();
  // The card is inset 15 points on each side: it starts at x 15 and is W - 30 wide.
  const double width = screen.width() - 30, height = cardHeight(screen.size);
  contentView_ = std::make_shared<ui::View>(gfx::Rect(15, kTop, width, height));
  contentView_->setBackgroundColor(gfx::Color::whiteColor());
  contentView_->layer().setCornerRadius(4);
  addSubview(contentView_);

  closeButton_ = std::make_shared<ui::Button>();
  closeButton_->setImage(gfx::Image::named("cancel_button_cross"), ui::ControlStates::Normal);
  closeButton_->setHitTestEdgeInsets({-10, -10, -10, -10});
  closeButton_->sizeToFit();
  const gfx::Size closeSize = closeButton_->frame().size;
  // The cross sits 15 points from the card's right edge and is centred vertically in the 44-point
  // bar.
  closeButton_->setFrame(
      {width - 15 - closeSize.width, (kBarHeight - closeSize.height) / 2, closeSize.width, closeSize.height});
  closeButton_->addAction(this, ui::ControlEvent::TouchUpInside,
                          fnd::weakBind(this, &InputPopCard::cancelCommentButtonPressed));
  contentView_->addSubview(closeButton_);

  titleLabel_ = std::make_shared<ui::Label>();
  titleLabel_->setFont(gfx::Font::systemFont(kTitleFontSize));
  titleLabel_->setAttributedText(title);
  titleLabel_->sizeToFit();
  const gfx::Size titleSize = titleLabel_->frame().size;
  // The title's width is capped so it ends 15 points before the cross. Example: card 345 wide,
  // cross 20 wide, so the cross is at x 310 and the title gets at most 295.
  titleLabel_->setFrame({15, (kBarHeight - titleSize.height) / 2,
                         std::min(titleSize.width, closeButton_->frame().x() - 15), titleSize.height});
  contentView_->addSubview(titleLabel_);

  auto line = std::make_shared<ui::ImageView>(gfx::Image::named("line"));
  // The divider takes its height from its image, or 0.5 when the image is missing.
  line->setFrame({0, kBarHeight, width, line->image() ? line->image()->size().height : 0.5});
  contentView_->addSubview(line);

  // The input runs from the bottom of the bar to the top of the send strip. Example: a card 345
  // high gives 345 - 44 - 35 = 266.
  textView_ = std::make_shared<ui::TextView>(gfx::Rect(0, kBarHeight, width, height - kBarHeight - kSendRowHeight));
  textView_->setBackgroundColor(gfx::Color::clear());
  textView_->setTextContainerInset({15, 15, 15, 15});
  textView_->setAutoresizingMask(ui::Autoresizing::FlexibleHeight);
  textView_->setFont(gfx::Font::systemFont(style::kBodyTextSize));
  textView_->setTextColor(style::kText);
  textView_->setText(text);
  contentView_->addSubview(textView_);

  sendButton_ = std::make_shared<ui::Button>(
      gfx::Rect(width - kSendMargin - kSendWidth, height - kSendMargin - kSendHeight, kSendWidth, kSendHeight));
  // With all four margins flexible, the button keeps its 60x25 size when the card is resized.
  sendButton_->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin | ui::Autoresizing::FlexibleRightMargin |
                                   ui::Autoresizing::FlexibleTopMargin | ui::Autoresizing::FlexibleBottomMargin);
  sendButton_->setBackgroundColor(style::kSendButton);
  // A radius of half the height gives the button fully round ends.
  addRoundedCorners(*sendButton_, kSendHeight / 2);
  sendButton_->titleLabel()->setFont(gfx::Font::systemFont(style::kBodyTextSize));
  sendButton_->setTitleColor(gfx::Color::whiteColor(), ui::ControlStates::Normal);
  sendButton_->setTitle("发送", ui::ControlStates::Normal);
  sendButton_->addAction(this, ui::ControlEvent::TouchUpInside,
                         fnd::weakBind(this, &InputPopCard::sendCommentButtonPressed));
  contentView_->addSubview(sendButton_);
}

void InputPopCard::show() {
  textView_->becomeFirstResponder();
  auto window = ui::Window::keyWindow();
  if (!window) return;
  window->addSubview(shared_from_this());
  springCardIn(contentView_, kTop, animationDuration_);
}

void InputPopCard::sendCommentButtonPressed() {
  // The card stays touchable while it shrinks away: a second tap must not send the text again.
  if (leaving_) return;
  const std::string trimmed = trimming(textView_->text());
  if (trimmed.empty()) {
    textView_->setText("");
    emptyTextSent();
    return;
  }
  // leaving_ is set before sendText runs, so a tap arriving during or after the hand-over returns
  // early.
  exitAnimation();
  endEditing(true);
  sendText(trimmed);
}

void InputPopCard::cancelCommentButtonPressed() {
  if (leaving_) return;
  endEditing(true);
  cancelAnimationWithDuration(kCloseDuration);
}

void InputPopCard::cancelAnimationWithDuration(double duration) {
  // Flagging before the fall starts blocks both buttons for the whole animation.
  leaving_ = true;
  dropCardAway(shared_from_this(), contentView_, duration);
}

void InputPopCard::exitAnimation() {
  leaving_ = true;
  // The closures hold the card strongly, so it lives until takeAway even if every other owner lets
  // go.
  auto self = std::static_pointer_cast<InputPopCard>(shared_from_this());
  ui::View::animate(
      kCloseDuration,
      [self] {
        const gfx::Point centre = self->contentView_->center();
        // The frame collapses to zero size with its origin at the old centre.
        self->contentView_->setFrame({centre.x, centre.y, 0, 0});
        self->contentView_->setAlpha(0);
      },
      [self](bool) { self->takeAway(); });
}

void InputPopCard::takeAway() {
  // auto deduces a value type here, so the loop walks a copy of the list while removing views from
  // the real one.
  auto subviews = this->subviews();
  for (const auto& view : subviews) view->removeFromSuperview();
  removeFromSuperview();
}

}  // namespace kv
