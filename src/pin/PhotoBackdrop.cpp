/*
 * Holds the shared parts of the pin steps' full-screen overlays. One part is the dark, blurred
 * copy of the photo, stacked over the plain photo under the overlay's content. Another is the
 * centred, multi-line prompt label. The last is the fade that raises an overlay and then its
 * prompt and buttons.
 */
#include "pin/PhotoBackdrop.h"

#include <algorithm>

#include "base/ScreenSize.h"

namespace kv {

namespace {
constexpr double kPromptMargin = 20;  // at each side of a prompt
constexpr double kFade = 0.3;
constexpr double kOverlayDelay = 0.1;
constexpr double kPartsDelay = 0.2;
}  // namespace

std::shared_ptr<svc::BlurView> makePhotoBackdrop(const gfx::Rect& frame, const gfx::ImagePtr& image) {
  auto blur = std::make_shared<svc::BlurView>(frame);
  blur->setTintColor(std::nullopt);
  blur->setDynamic(false);
  blur->setContentMode(gfx::ContentMode::ScaleAspectFill);
  blur->setSourceImage(image);
  // The shade is sized to the blur's bounds when it is made.
  auto shade = std::make_shared<ui::View>(blur->bounds());
  shade->setBackgroundColor(gfx::Color::black().withAlpha(0.5));
  blur->addSubview(shade);
  return blur;
}

std::pair<std::shared_ptr<ui::ImageView>, std::shared_ptr<svc::BlurView>> addPhotoBackdrop(ui::View& overlay,
                                                                                           const gfx::ImagePtr& image,
                                                                                           const ui::View* below) {
  auto photo = std::make_shared<ui::ImageView>(overlay.bounds());
  photo->setContentMode(gfx::ContentMode::ScaleAspectFill);
  photo->setImage(image);
  auto blur = makePhotoBackdrop(overlay.bounds(), image);
  // The photo goes in first, then the blur. Either way the blur ends up over the photo: inserting
  // below `below` puts each new layer just under it, and adding appends on top.
  for (const auto& layer : {std::static_pointer_cast<ui::View>(photo), std::static_pointer_cast<ui::View>(blur)}) {
    if (below) overlay.insertSubviewBelow(layer, below);
    else overlay.addSubview(layer);
  }
  return {photo, blur};
}

std::shared_ptr<ui::Label> makeOverlayPrompt(const std::string& text, const gfx::Font& font, double width) {
  gfx::ParagraphStyle paragraph;
  paragraph.lineSpacing = isSmallScreen() ? 7 : 6;
  paragraph.alignment = gfx::TextAlignment::Center;
  gfx::TextAttributes attributes;
  attributes.font = font;
  attributes.foregroundColor = gfx::Color::whiteColor();
  attributes.paragraphStyle = paragraph;
  auto label = std::make_shared<ui::Label>();
  label->setNumberOfLines(0);
  label->setTextAlignment(gfx::TextAlignment::Center);
  label->setAttributedText(gfx::AttributedString(text, attributes));
  const gfx::Size fit = label->sizeThatFits({0, 0});
  // The label keeps its natural width up to `width` less 20 on each side: for a width of 375, at
  // most 335, centred at (375 − w) / 2.
  const double labelWidth = static_cast<double>(
      std::min(static_cast<float>(fit.width), static_cast<float>(width - 2 * kPromptMargin)));
  label->setFrame({(width - labelWidth) / 2, 0, labelWidth, fit.height});
  return label;
}

void showOverlay(ui::View& overlay, const std::vector<ui::ViewPtr>& parts, bool animated, double plainDelay) {
  overlay.setHidden(false);
  // The parts go to alpha 0 before either path, so they always rise from invisible.
  for (const auto& part : parts) part->setAlpha(0);
  // Captures the parts by value so they stay alive until the delayed animation runs.
  auto raise = [parts](double delay) {
    ui::View::animate(kFade, delay, ui::AnimationOption::None, [parts] {
      for (const auto& part : parts) part->setAlpha(1);
    });
  };
  if (!animated) {
    // Not animated, only the parts fade; the overlay keeps its current alpha.
    raise(plainDelay);
    return;
  }
  overlay.setAlpha(0);
  std::weak_ptr<ui::View> weak = overlay.weak_from_this();
  ui::View::animate(
      kFade, kOverlayDelay, ui::AnimationOption::None,
      [weak] {
        // Animated, the overlay fades in from 0.1 s to 0.4 s and the parts rise from 0.6 s to 0.9
        // s. The parts start in the completion, whatever its finished flag says.
        if (auto self = weak.lock()) self->setAlpha(1);
      },
      [raise](bool) { raise(kPartsDelay); });
}

}  // namespace kv
