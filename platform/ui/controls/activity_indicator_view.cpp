/*
 * Draws the spinning wheel as twelve stroked spokes whose opacity fades behind a head spoke.
 * Starting sets the layer to redraw every frame, so each drawRect reads the main run loop's clock
 * and moves the head on. Stopping turns that off and asks for one more redraw, which draws the
 * head at spoke 0. The view is shown and hidden along with the animation only while
 * hidesWhenStopped is on.
 */
#include "platform/ui/controls/activity_indicator_view.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <numbers>

#include "platform/foundation/run_loop.h"

namespace ui {

namespace {

constexpr int kSpokes = 12;
constexpr double kStepsPerSecond = 12;

gfx::Color styleColor(ActivityIndicatorStyle style) {
  return style == ActivityIndicatorStyle::Gray ? gfx::Color::rgb(128, 128, 128) : gfx::Color::whiteColor();
}

}  // namespace

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorStyle style, gfx::Point origin)
    : View(gfx::Rect(origin, sizeForStyle(style))), style_(style), color_(styleColor(style)) {
  setUserInteractionEnabled(false);
  setHidden(true);
}

gfx::Size ActivityIndicatorView::sizeForStyle(ActivityIndicatorStyle style) {
  return style == ActivityIndicatorStyle::WhiteLarge ? gfx::Size{37, 37} : gfx::Size{20, 20};
}

void ActivityIndicatorView::setStyle(ActivityIndicatorStyle style) {
  style_ = style;
  color_ = styleColor(style);
  setNeedsDisplay();
}

void ActivityIndicatorView::startAnimating() {
  animating_ = true;
  layer().setRedrawsEveryFrame(true);  // the wheel turns with the clock
  if (hidesWhenStopped_) setHidden(false);
}

void ActivityIndicatorView::stopAnimating() {
  animating_ = false;
  layer().setRedrawsEveryFrame(false);
  setNeedsDisplay();
  if (hidesWhenStopped_) setHidden(true);
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
  hidesWhenStopped_ = hides;
  if (hides && !animating_) setHidden(true);
}

void ActivityIndicatorView::drawRect(gfx::DrawingContext& c, const gfx::Rect&) {
  const gfx::Rect b = bounds();
  // The side comes from the style rather than the bounds, so a resized view still draws the
  // style's wheel around its centre.
  const double side = sizeForStyle(style_).width;
  const gfx::Point centre = b.center();
  // Spoke proportions of the 20-point wheel, scaled for the large one.
  const double k = side / 20;
  const double inner = 4.5 * k, outer = 9.5 * k, width = 2 * k;
  // The head moves kStepsPerSecond spokes a second and wraps at kSpokes: at a clock of 2.5 s,
  // floor(30) mod 12 gives spoke 6. Stopped, it rests at 0.
  const int head = animating_ ? int(std::fmod(std::floor(fnd::RunLoop::main().now() * kStepsPerSecond), kSpokes)) : 0;
  c.save();
  c.setLineWidth(width);
  cairo_set_line_cap(c.cairo(), CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < kSpokes; ++i) {
    // Spoke 0 points up; the ones behind the head fade out.
    const double angle = 2 * std::numbers::pi * i / kSpokes - std::numbers::pi / 2;
    // How many steps spoke i trails the head, wrapped into 0..11: head 2 and spoke 5 give (2 - 5 +
    // 12) % 12 = 9.
    const int behind = (head - i + kSpokes) % kSpokes;
    // Alpha falls linearly from the colour's own at the head to 30% of it for the spoke 11 steps
    // behind (1 - 0.7 * 11 / 11).
    c.setStrokeColor(color_.withAlpha(color_.alpha * (1.0 - 0.7 * behind / (kSpokes - 1))));
    gfx::Path spoke;
    spoke.moveTo({centre.x + inner * std::cos(angle), centre.y + inner * std::sin(angle)});
    spoke.lineTo({centre.x + outer * std::cos(angle), centre.y + outer * std::sin(angle)});
    c.stroke(spoke);
  }
  c.restore();
}

void ActivityIndicatorView::addDumpFields(nlohmann::json& node) const {
  View::addDumpFields(node);
  node["animating"] = animating_;
}

}  // namespace ui
