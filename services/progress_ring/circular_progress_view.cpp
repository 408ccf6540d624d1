/*
 * Keeps a clamped progress value and redraws on each change; drawRect strokes a full track circle,
 * then, when progress is above zero, a clockwise arc over it from the top, both sized from the
 * shorter side so the stroke stays inside the bounds.
 */
#include "services/progress_ring/circular_progress_view.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace svc {

CircularProgressView::CircularProgressView(const gfx::Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

void CircularProgressView::setProgress(double progress) {
  // A NaN fails every comparison, so std::clamp would let it through; it becomes 0 first.
  // Otherwise 1.4 becomes 1 and -0.2 becomes 0.
  progress_ = std::isnan(progress) ? 0.0 : std::clamp(progress, 0.0, 1.0);
  setNeedsDisplay();
}

double CircularProgressView::thickness() const {
  const gfx::Rect b = bounds();
  return std::min(b.width(), b.height()) * 0.1;
}

void CircularProgressView::drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) {
  const gfx::Rect b = bounds();
  const double side = std::min(b.width(), b.height());
  if (side <= 0) return;
  const double line = thickness();
  const double radius = (side - line) / 2;
  const gfx::Point center{b.x() + b.width() / 2, b.y() + b.height() / 2};
  constexpr double top = -std::numbers::pi / 2;

  context.save();
  context.setLineWidth(line);
  gfx::Path track;
  track.arc(center, radius, top, top + 2 * std::numbers::pi, true);
  context.setStrokeColor(trackTint_);
  context.stroke(track);
  if (progress_ > 0) {
    gfx::Path arc;
    arc.arc(center, radius, top, top + 2 * std::numbers::pi * progress_, true);
    context.setStrokeColor(progressTint_);
    context.stroke(arc);
  }
  context.restore();
}

void CircularProgressView::addDumpFields(nlohmann::json& node) const {
  View::addDumpFields(node);
  node["progress"] = progress_;
}

}  // namespace svc
