#pragma once
// Switches: an on/off control of the phone's fixed size (51 x 31). A tap toggles it and sends
// value-changed; setting it from code sends nothing. Main thread only.
#include "platform/ui/controls/control.h"

namespace ui {

class Switch : public Control {
 public:
  static constexpr gfx::Size kSize{51, 31};

  // An off switch at the frame's origin, of the switch's own size (the frame's size is not
  // used).
  explicit Switch(const gfx::Rect& frame = {});

  std::string className() const override { return "Switch"; }

  bool isOn() const { return on_; }
  // Turns the switch on or off without sending value-changed. As everywhere in this view
  // system the value changes at once; `animated` only says whether a drawn slide is wanted,
  // and a still picture has none to show.
  void setOn(bool on, bool /*animated*/ = false) {
    if (on_ == on) return;
    on_ = on;
    setNeedsDisplay();
  }

  // The track's colour while on; green by default.
  gfx::Color onTintColor() const { return onTint_; }
  void setOnTintColor(gfx::Color color) {
    if (onTint_ == color) return;
    onTint_ = color;
    setNeedsDisplay();
  }

  // Always the switch's own size.
  gfx::Size sizeThatFits(gfx::Size size) const override { return kSize; }
  void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;
  // "on", after the control's states.
  void addDumpFields(nlohmann::json& node) const override;

 protected:
  // A tap that ends inside toggles the switch (animated) and sends value-changed.
  void endTrackingWithTouch(const Touch& touch, bool inside) override;

 private:
  bool on_ = false;
  gfx::Color onTint_ = gfx::Color::rgb(76, 217, 100);
};

}  // namespace ui
