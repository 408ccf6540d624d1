#pragma once
// The dimming layer under an alert or an action sheet: it covers the window, darkens what lies
// under it and takes every touch there, so nothing behind it can be used meanwhile. A tap on
// the dimmed area (not on the box it holds) calls its tap handler. Main thread only.
#include <functional>

#include "platform/graphics/font.h"
#include "platform/ui/controls/control.h"

namespace ui {

class Button;

class ModalBackdrop : public Control {
 public:
  static constexpr gfx::Color kDimColor = gfx::Color{0, 0, 0, 0.4};
  // Seconds the backdrop (and what it holds) takes to fade in or out.
  static constexpr double kFadeDuration = 0.2;

  explicit ModalBackdrop(const gfx::Rect& frame);
  std::string className() const override { return "DimmingView"; }

  void setTapHandler(std::function<void()> handler) { tapHandler_ = std::move(handler); }

  // Fades in from transparent (animated) or shows at once.
  void fadeIn(bool animated);
  // Fades out (animated) or at once, then leaves its superview.
  void fadeOutAndRemove(bool animated);

 private:
  std::function<void()> tapHandler_;
};

namespace detail {
// A full-width button of an alert or a sheet: `title` in `font` and `color`, greyed while
// pressed.
std::shared_ptr<Button> modalButton(const std::string& title, const gfx::Font& font, gfx::Color color);
}  // namespace detail

}  // namespace ui
