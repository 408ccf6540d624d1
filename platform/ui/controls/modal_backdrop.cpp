/*
 * Builds the dimming backdrop, runs its fades, and makes the shared alert and sheet buttons. The
 * constructor sends every tap-up on the backdrop to the current tap handler. A fade-out blocks
 * touches first and then removes the backdrop.
 */
#include "platform/ui/controls/modal_backdrop.h"

#include "platform/ui/controls/button.h"

namespace ui {

ModalBackdrop::ModalBackdrop(const gfx::Rect& frame) : Control(frame) {
  setBackgroundColor(kDimColor);
  setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  // The handler is copied before the call, so a handler that calls setTapHandler does not destroy
  // itself while it runs.
  addAction(this, ControlEvent::TouchUpInside, [this](Control&) {
    if (auto handler = tapHandler_) handler();
  });
}

void ModalBackdrop::fadeIn(bool animated) {
  if (!animated) {
    setAlpha(1);
    return;
  }
  // Alpha is forced to 0 first, so the fade always starts from transparent, even after an earlier
  // fadeIn.
  setAlpha(0);
  View::animate(kFadeDuration, [this] { setAlpha(1); });
}

void ModalBackdrop::fadeOutAndRemove(bool animated) {
  // Taps are blocked for the whole fade, so a tap during it cannot call the tap handler again.
  setUserInteractionEnabled(false);
  if (!animated) {
    removeFromSuperview();
    return;
  }
  std::weak_ptr<View> weak = weak_from_this();
  View::animate(
      kFadeDuration, [this] { setAlpha(0); },
      [weak](bool) {
        if (auto self = weak.lock()) self->removeFromSuperview();
      });
}

namespace detail {

std::shared_ptr<Button> modalButton(const std::string& title, const gfx::Font& font, gfx::Color color) {
  auto button = std::make_shared<Button>();
  button->setTitle(title, ControlStates::Normal);
  button->setTitleColor(color, ControlStates::Normal);
  button->titleLabel()->setFont(font);
  // A 1 x 1 grey image, stretched as the pressed background, greys the full button while it is
  // held.
  button->setBackgroundImage(gfx::Image::withColor(gfx::Color::white(0.85), {1, 1}), ControlStates::Highlighted);
  return button;
}

}  // namespace detail
}  // namespace ui
