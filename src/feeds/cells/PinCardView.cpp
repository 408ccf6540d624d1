#include "feeds/cells/PinCardView.h"

#include <algorithm>

#include "base/Style.h"
#include "platform/graphics/image.h"
#include "platform/ui/core/animation.h"

namespace kv {

namespace {

constexpr gfx::Point kTextOrigin{11, 10};
// The pin's centre lies this far above the card's top edge.
constexpr double kPinRaise = 5;
constexpr double kPulseFrom = 1;
constexpr double kPulseTo = 5;

}  // namespace

PinCardView::PinCardView(const gfx::Rect& frame) : ui::Control(frame) { commonInit(); }

void PinCardView::commonInit() {
  bgImageView_ = std::make_shared<ui::ImageView>(gfx::Image::named("pin_card_bg"));
  addSubview(bgImageView_);
  setFrame(frame());

  textLabel_ = std::make_shared<ui::Label>();
  textLabel_->setFont(gfx::Font::systemFont(kTextFontSize));
  textLabel_->setTextColor(style::kText);
  textLabel_->setText("   ");
  textLabel_->sizeToFit();
  spacesWidth_ = textLabel_->frame().width();
  bgImageView_->addSubview(textLabel_);

  redPinView_ = std::make_shared<ui::ImageView>(gfx::Image::named("pin_card_red"));
  const gfx::Size pin = redPinView_->frame().size;
  redPinView_->setFrame({(bounds().width() - pin.width) / 2, -kPinRaise - pin.height / 2, pin.width, pin.height});
  addSubview(redPinView_);
}

void PinCardView::setFrame(const gfx::Rect& frame) {
  const gfx::Size size = bgImageView_ ? bgImageView_->frame().size : frame.size;
  ui::Control::setFrame({frame.origin, size});
}

void PinCardView::setText(std::string text) {
  text_ = std::move(text);
  textLabel_->setText(text_);
  // Three spaces hold a Latin capital; a wider initial (a Chinese character) widens the label
  // rather than being cut off.
  const double fitted = textLabel_->sizeThatFits({}).width;
  textLabel_->setFrame({textLabel_->frame().origin, {std::max(spacesWidth_, fitted), textLabel_->frame().height()}});
  setNeedsLayout();
}

void PinCardView::layoutSubviews() {
  ui::Control::layoutSubviews();
  textLabel_->setFrame({kTextOrigin, textLabel_->frame().size});
}

void PinCardView::showAnimation() {
  ui::Layer& pin = redPinView_->layer();
  pin.setShadowOpacity(1);
  pin.setShadowOffset({0, 0});
  pin.setShadowRadius(kPulseFrom);
  pin.setShadowColor(gfx::Color::rgb(255, 0, 0, 0.5));

  ui::BasicAnimation pulse("shadowRadius");
  pulse.fromValue = kPulseFrom;
  pulse.toValue = kPulseTo;
  pulse.duration = kPulseDuration;
  pulse.autoreverses = true;
  pulse.repeatCount = kPulseRepeatCount;
  pulse.removedOnCompletion = true;
  // Under the same key, a new pulse replaces the one running: the glow starts over.
  pin.addAnimation(pulse, kPulseAnimationKey);
}

}  // namespace kv
