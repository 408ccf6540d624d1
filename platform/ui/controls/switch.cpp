/*
 * Draws and toggles an on/off switch. A touch ending inside flips the state through setOn and then
 * sends value-changed. drawRect paints either a tinted track or a white outlined track, with a
 * white shadowed thumb at the matching end.
 */
#include "platform/ui/controls/switch.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <numbers>

namespace ui {

// The frame's size is replaced by kSize, so the control is always 51 by 31.
Switch::Switch(const gfx::Rect& frame) : Control(gfx::Rect(frame.origin, kSize)) {}

void Switch::endTrackingWithTouch(const Touch&, bool inside) {
  if (!inside) return;
  // The state changes before the event is sent, so handlers read the new value.
  setOn(!on_, true);
  sendActionsForControlEvents(ControlEvent::ValueChanged);
}

void Switch::drawRect(gfx::DrawingContext& c, const gfx::Rect&) {
  // Drawn at the switch's own size in the bounds' top-left corner.
  const gfx::Rect track(bounds().x(), bounds().y(), kSize.width, kSize.height);
  const double radius = track.height() / 2;
  c.save();
  // A disabled switch is drawn at half alpha; the save and restore around it keep that alpha from
  // outlasting this drawing.
  if (!isEnabled()) c.setAlpha(0.5);
  if (on_) {
    c.setFillColor(onTint_);
    c.fill(gfx::Path::roundedRect(track, radius));
  } else {
    c.setFillColor(gfx::Color::whiteColor());
    c.fill(gfx::Path::roundedRect(track, radius));
    c.setStrokeColor(gfx::Color::rgb(229, 229, 229));
    c.setLineWidth(1.5);
    // The 1.5 stroke is inset by half its width, so the whole line stays inside the track.
    c.stroke(gfx::Path::roundedRect(track.insetBy(0.75, 0.75), radius - 0.75));
  }
  // The thumb: a white disc with a soft edge, at the end the switch is turned to.
  const double d = track.height() - 4;
  // The thumb is 27 across (31 - 4), with a 2-point margin. When on, its left edge is 29 in from
  // the track's right edge.
  const double x = on_ ? track.maxX() - 2 - d : track.minX() + 2;
  const gfx::Point centre{x + d / 2, track.minY() + 2 + d / 2};
  auto disc = [&](gfx::Point at, double r) {
    gfx::Path p;
    p.arc(at, r, 0, 2 * std::numbers::pi, true);
    p.close();
    return p;
  };
  // A slightly larger, faint dark disc 1.5 points lower serves as the thumb's shadow.
  c.setFillColor(gfx::Color::black().withAlpha(0.12));
  c.fill(disc({centre.x, centre.y + 1.5}, d / 2 + 0.5));
  c.setFillColor(gfx::Color::whiteColor());
  c.fill(disc(centre, d / 2));
  c.setStrokeColor(gfx::Color::black().withAlpha(0.06));
  c.setLineWidth(0.5);
  c.stroke(disc(centre, d / 2 - 0.25));
  c.restore();
}

void Switch::addDumpFields(nlohmann::json& node) const {
  Control::addDumpFields(node);
  node["on"] = on_;
}

}  // namespace ui
