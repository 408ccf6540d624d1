/*
 * Pure functions of time for one scroll axis: a rubber-band curve with its inverse for dragging
 * past an edge, and AxisMotion, which a release builds once and the caller then samples with at().
 * decelerate chooses between staying put, an exponential decay that stops inside the range, a
 * decay that meets an edge and may spring back from it, and a spring back from outside. springTo
 * builds a critically damped spring onto a target. Each motion's duration and rest position are
 * fixed when it is built, so sampling keeps no state between frames.
 */
#include "platform/ui/lists/scroll_physics.h"

#include <algorithm>
#include <cmath>

namespace ui::scroll {

namespace {

// How stiff the rubber band is: the share of the view's length a drag of that length shows.
constexpr double kRubberBandCoefficient = 0.55;
// A spring is at rest once this close to its target and slower than the rest speed.
constexpr double kSpringRestDistance = 0.05;
// Longer than any real motion; guards the searches below.
constexpr double kLongestMotion = 10;

// Turns a per-millisecond speed factor into a per-second exponential constant: 0.998 gives
// −1000·ln 0.998 ≈ 2.0 per second. Non-finite rates fall back to 0.998, and the clamp keeps the
// constant finite and positive.
double decayConstant(double rate) {
  if (!std::isfinite(rate)) rate = 0.998;
  rate = std::clamp(rate, 0.9, 0.9999);
  return -1000 * std::log(rate);
}

}  // namespace

double rubberBand(double excess, double dimension) {
  if (!(dimension > 0) || !std::isfinite(excess)) return 0;
  const double x = std::abs(excess);
  // Example: 100 points past a 100-point view shows (1 − 1/1.55)·100 ≈ 35.5 points. The result
  // approaches dimension but never reaches it.
  const double shown = (1 - 1 / (x * kRubberBandCoefficient / dimension + 1)) * dimension;
  return excess < 0 ? -shown : shown;
}

double rubberBandInverse(double shown, double dimension) {
  if (!(dimension > 0) || !std::isfinite(shown)) return 0;
  // Capping at 0.999 of the dimension keeps 1 − y/dimension above zero, so the result stays
  // finite.
  const double y = std::min(std::abs(shown), dimension * 0.999);
  const double x = dimension * (1 / (1 - y / dimension) - 1) / kRubberBandCoefficient;
  return shown < 0 ? -x : x;
}

AxisMotion AxisMotion::fixed(double position) {
  AxisMotion m;
  m.start_ = m.rest_ = position;
  return m;
}

double AxisMotion::projectedStop(double start, double velocity, double rate) {
  return start + velocity / decayConstant(rate);
}

AxisMotion AxisMotion::decelerate(double start, double velocity, double rate, double minimum, double maximum,
                                  bool bounces) {
  maximum = std::max(minimum, maximum);
  if (!std::isfinite(velocity)) velocity = 0;
  // Starting past an edge always springs back with bouncing on, since the axis is already outside.
  if (start < minimum) return springTo(start, velocity, minimum, minimum, maximum, true);
  if (start > maximum) return springTo(start, velocity, maximum, minimum, maximum, true);
  if (std::abs(velocity) <= kRestSpeed) return fixed(start);

  AxisMotion m;
  m.phase_ = Phase::Decay;
  m.start_ = start;
  m.velocity_ = velocity;
  m.lambda_ = decayConstant(rate);
  m.minimum_ = minimum;
  m.maximum_ = maximum;
  m.bounces_ = bounces;
  // Decay speed is velocity·e^(−λt), which falls to kRestSpeed at t = ln(|v|/kRestSpeed)/λ. For v
  // = 1000 and rate 0.998 that is ln 200 / 2.0 ≈ 2.65 s, stopping about 497 points on.
  const double stopTime = std::log(std::abs(velocity) / kRestSpeed) / m.lambda_;
  const double stop = start + velocity * (1 - std::exp(-m.lambda_ * stopTime)) / m.lambda_;
  if (stop >= minimum && stop <= maximum) {
    m.duration_ = stopTime;
    m.rest_ = stop;
    return m;
  }
  // It reaches an edge first: where the distance still to go equals the distance to the edge.
  m.edge_ = velocity > 0 ? maximum : minimum;
  // Solving start + v(1 − e^(−λt))/λ = edge gives 1 − e^(−λt) = fraction. The edge lies before the
  // stop, so fraction is below 1, and the clamp guards the logarithm.
  const double fraction = (m.edge_ - start) * m.lambda_ / velocity;  // in [0, 1)
  m.hitTime_ = -std::log(1 - std::clamp(fraction, 0.0, 0.999999)) / m.lambda_;
  m.hitSpeed_ = velocity * std::exp(-m.lambda_ * m.hitTime_);
  m.rest_ = m.edge_;
  // A bouncing axis runs on from the edge as a spring with zero displacement and the speed it hit
  // with.
  m.duration_ = m.hitTime_ + (bounces ? springDuration(0, m.hitSpeed_) : 0);
  return m;
}

AxisMotion AxisMotion::springTo(double start, double velocity, double target, double minimum, double maximum,
                                bool bounces) {
  if (!std::isfinite(velocity)) velocity = 0;
  AxisMotion m;
  m.phase_ = Phase::Spring;
  m.start_ = start;
  m.velocity_ = velocity;
  m.target_ = m.rest_ = target;
  m.minimum_ = std::min(minimum, target);
  m.maximum_ = std::max(std::max(minimum, maximum), target);
  m.bounces_ = bounces;
  m.duration_ = springDuration(start - target, velocity);
  return m;
}

double AxisMotion::springDuration(double displacement, double velocity) {
  if (std::abs(displacement) < kSpringRestDistance && std::abs(velocity) < kRestSpeed) return 0;
  constexpr double w = kSpringFrequency;
  const double a = displacement, b = velocity + w * displacement;
  // The displacement peaks at most once; after that it only shrinks, so the first rested moment
  // past the peak is the end.
  const double peak = b != 0 ? std::max(0.0, velocity / (w * b)) : 0;
  // The search steps in 1/240 s. A spring not rested within kLongestMotion is cut off there.
  for (double t = 1.0 / 240; t < kLongestMotion; t += 1.0 / 240) {
    const double e = std::exp(-w * t);
    const double d = (a + b * t) * e;
    const double v = (b - w * (a + b * t)) * e;
    if (t >= peak && std::abs(d) < kSpringRestDistance && std::abs(v) < kRestSpeed) return t;
  }
  return kLongestMotion;
}

AxisState AxisMotion::decayAt(double t) const {
  const double e = std::exp(-lambda_ * t);
  return {start_ + velocity_ * (1 - e) / lambda_, velocity_ * e, false};
}

AxisState AxisMotion::springAt(double t, double displacement, double velocity, double target) const {
  constexpr double w = kSpringFrequency;
  const double a = displacement, b = velocity + w * displacement;
  const double e = std::exp(-w * t);
  AxisState s{target + (a + b * t) * e, (b - w * (a + b * t)) * e, false};
  // Without bouncing, the spring never shows past the range, which springTo widened to include the
  // target.
  if (!bounces_ && (s.position < minimum_ || s.position > maximum_)) {
    s.position = std::clamp(s.position, minimum_, maximum_);
    s.velocity = 0;
  }
  return s;
}

AxisState AxisMotion::at(double elapsed) const {
  // The first test also catches a NaN elapsed. At or past the duration, the exact rest position is
  // returned with done set.
  if (!(elapsed < duration_) || phase_ == Phase::Fixed) return {rest_, 0, true};
  if (elapsed < 0) elapsed = 0;
  switch (phase_) {
    case Phase::Decay:
      if (elapsed < hitTime_) return decayAt(elapsed);
      if (!bounces_) return {edge_, 0, true};
      return springAt(elapsed - hitTime_, 0, hitSpeed_, edge_);
    case Phase::Spring: return springAt(elapsed, start_ - target_, velocity_, target_);
    case Phase::Fixed: break;
  }
  return {rest_, 0, true};
}

}  // namespace ui::scroll
