#pragma once
// The badge that marks a pinned goods item on a photo: the card image "pin_card_bg" with a short
// text (one capital letter or character, as hosts use it) at (11, 10), held up by the red pin "pin_card_red"
// centred 5 points above its top edge, whose glow pulses to draw the eye. The card is always
// exactly the size of its image: a frame given to it only places it. It is a control; the host
// adds the action for a tap (touch-up-inside). Main thread only.
#include <memory>
#include <string>

#include "base/Style.h"
#include "platform/ui/controls/control.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"

namespace kv {

class PinCardView : public ui::Control {
 public:
  // The key of the pulse on the pin's layer.
  static constexpr char kPulseAnimationKey[] = "rotate-layer";
  // One pass of the pulse out (and as long back), and how many passes.
  static constexpr double kPulseDuration = 0.4;
  static constexpr double kPulseRepeatCount = 5;
  static constexpr double kTextFontSize = style::kPromptTextSize;

  // The card at the frame's origin, the size of its image.
  explicit PinCardView(const gfx::Rect& frame = {});
  std::string className() const override { return "PinCardView"; }

  // Keeps the size of the card image; only the origin of `frame` is taken.
  void setFrame(const gfx::Rect& frame) override;

  const std::string& text() const { return text_; }
  // Shows `text` in the label, which is as large as three spaces of its font, or wider for a
  // wider text.
  void setText(std::string text);

  // Places the label at (11, 10) of the card.
  void layoutSubviews() override;

  // Starts the pin's glow: a red shadow whose radius pulses from 1 to 5 and back, 0.4 s each
  // way, five times (4 s), then rests at 1. A call while a pulse runs starts it over.
  void showAnimation();

  const std::shared_ptr<ui::ImageView>& bgImageView() const { return bgImageView_; }
  const std::shared_ptr<ui::Label>& textLabel() const { return textLabel_; }
  const std::shared_ptr<ui::ImageView>& redPinView() const { return redPinView_; }

 private:
  void commonInit();

  std::string text_;
  // The label's width as made: three spaces of its font.
  double spacesWidth_ = 0;
  std::shared_ptr<ui::ImageView> bgImageView_;
  std::shared_ptr<ui::Label> textLabel_;
  std::shared_ptr<ui::ImageView> redPinView_;
};

}  // namespace kv
