/*
 * Implements the value maths and timing of layer animations. interpolate and addValues combine the
 * six AnimationValue alternatives, with transforms split into TransformParts and rebuilt so a
 * rotation turns rather than shrinks. Animation::progressAt maps elapsed seconds to a value of the
 * pass curve through passDuration and activeDuration, following the fill mode and autoreverse.
 * BasicAnimation and KeyframeAnimation then turn that progress into a value through interpolate.
 * Copying an AnimationGroup clones each member, and LayerPresentation builds its anchor-based
 * transform and frame from the values shown.
 */
#include "platform/ui/core/animation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/ui/core/transform_parts.h"

namespace ui {

namespace {

// Used by passDuration whenever duration is not positive or not finite, NaN included.
constexpr double kDefaultDuration = 0.25;

// Not clamped: a t outside 0-1 extrapolates, e.g. lerp(0, 10, 1.5) gives 15.
double lerp(double a, double b, double t) { return a + (b - a) * t; }

// Each component, alpha included, is blended on its own and none is clamped.
gfx::Color lerp(const gfx::Color& a, const gfx::Color& b, double t) {
  return {lerp(a.red, b.red, t), lerp(a.green, b.green, t), lerp(a.blue, b.blue, t), lerp(a.alpha, b.alpha, t)};
}

// Both counts for either direction, so progressAt can test the before and after cases separately.
bool fillsBackwards(FillMode m) { return m == FillMode::Backwards || m == FillMode::Both; }
bool fillsForwards(FillMode m) { return m == FillMode::Forwards || m == FillMode::Both; }

}  // namespace

// --- Transform parts -------------------------------------------------------------------------

TransformParts TransformParts::of(const gfx::AffineTransform& t) {
  TransformParts p;
  p.tx = t.tx;
  p.ty = t.ty;
  // scaleX is the length of the first column (a, b); e.g. a 90-degree turn scaled by 2 has a = 0,
  // b = 2, giving scaleX 2 and rotation pi/2.
  p.scaleX = std::hypot(t.a, t.b);
  if (p.scaleX == 0) {
    // The first axis collapsed: no angle to read; keep the second axis as it is.
    p.shear = t.c;
    p.scaleY = t.d;
    return p;
  }
  p.rotation = std::atan2(t.b, t.a);
  // shear is the second column's length along the first axis and scaleY its length across it (the
  // determinant over scaleX), so transform() rebuilds a, b, c and d from the parts.
  p.shear = (t.a * t.c + t.b * t.d) / p.scaleX;
  p.scaleY = (t.a * t.d - t.b * t.c) / p.scaleX;
  return p;
}

// The first column is scaleX along the angle; the second is shear along it plus scaleY
// perpendicular to it; the translation passes through unchanged.
gfx::AffineTransform TransformParts::transform() const {
  const double cs = std::cos(rotation), sn = std::sin(rotation);
  return {scaleX * cs, scaleX * sn, shear * cs - scaleY * sn, shear * sn + scaleY * cs, tx, ty};
}

// --- Values ----------------------------------------------------------------------------------

AnimationValue interpolate(const AnimationValue& from, const AnimationValue& to, double t) {
  // Values of different alternatives cannot be blended, so at any t the result is simply the end
  // value.
  if (from.index() != to.index()) return to;
  return std::visit(
      [&](const auto& a) -> AnimationValue {
        using T = std::decay_t<decltype(a)>;
        // std::get cannot throw here because the two indices were checked equal above.
        const T& b = std::get<T>(to);
        if constexpr (std::is_same_v<T, double>) {
          return lerp(a, b, t);
        } else if constexpr (std::is_same_v<T, gfx::Point>) {
          return gfx::Point{lerp(a.x, b.x, t), lerp(a.y, b.y, t)};
        } else if constexpr (std::is_same_v<T, gfx::Size>) {
          return gfx::Size{lerp(a.width, b.width, t), lerp(a.height, b.height, t)};
        } else if constexpr (std::is_same_v<T, gfx::Rect>) {
          return gfx::Rect(lerp(a.x(), b.x(), t), lerp(a.y(), b.y(), t), lerp(a.width(), b.width(), t),
                           lerp(a.height(), b.height(), t));
        } else if constexpr (std::is_same_v<T, gfx::Color>) {
          return lerp(a, b, t);
        } else {
          const TransformParts pa = TransformParts::of(a), pb = TransformParts::of(b);
          // Wraps the difference into -pi..pi: from 170 to -170 degrees the raw turn is -340
          // degrees, which becomes +20, crossing 180 instead of going back through 0.
          double turn = pb.rotation - pa.rotation;  // the shorter way round
          if (turn > std::numbers::pi) turn -= 2 * std::numbers::pi;
          if (turn < -std::numbers::pi) turn += 2 * std::numbers::pi;
          TransformParts p;
          p.tx = lerp(pa.tx, pb.tx, t);
          p.ty = lerp(pa.ty, pb.ty, t);
          // The angle is not wrapped back into range; transform() only passes it to cos and sin,
          // so any equal angle gives the same matrix.
          p.rotation = pa.rotation + turn * t;
          p.scaleX = lerp(pa.scaleX, pb.scaleX, t);
          p.scaleY = lerp(pa.scaleY, pb.scaleY, t);
          p.shear = lerp(pa.shear, pb.shear, t);
          return p.transform();
        }
      },
      from);
}

// Sums component by component without clamping; a type mismatch returns a unchanged.
AnimationValue addValues(const AnimationValue& a, const AnimationValue& by) {
  if (a.index() != by.index()) return a;
  return std::visit(
      [&](const auto& x) -> AnimationValue {
        using T = std::decay_t<decltype(x)>;
        const T& y = std::get<T>(by);
        if constexpr (std::is_same_v<T, double>) {
          return x + y;
        } else if constexpr (std::is_same_v<T, gfx::Point>) {
          return gfx::Point{x.x + y.x, x.y + y.y};
        } else if constexpr (std::is_same_v<T, gfx::Size>) {
          return gfx::Size{x.width + y.width, x.height + y.height};
        } else if constexpr (std::is_same_v<T, gfx::Rect>) {
          return gfx::Rect(x.x() + y.x(), x.y() + y.y(), x.width() + y.width(), x.height() + y.height());
        } else if constexpr (std::is_same_v<T, gfx::Color>) {
          return gfx::Color{x.red + y.red, x.green + y.green, x.blue + y.blue, x.alpha + y.alpha};
        } else {
          // Transforms are composed, not summed.
          return x.concat(y);
        }
      },
      a);
}

// --- Timing ----------------------------------------------------------------------------------

double Animation::passDuration() const { return std::isfinite(duration) && duration > 0 ? duration : kDefaultDuration; }

// E.g. duration 0.4, autoreverses, repeatCount 2.5 gives 0.4 x 2 x 2.5 = 2.0 s; kRepeatForever
// makes it infinite.
double Animation::activeDuration() const {
  const double passes = repeatCount > 0 ? repeatCount : 1;  // NaN: once
  return passDuration() * (autoreverses ? 2 : 1) * passes;
}

// Folds the elapsed time into one cycle (a pass, or a pass plus its reverse), mirrors the
// reversing half back into pass time, and divides by the pass length before the timing function.
std::optional<double> Animation::progressAt(double elapsed) const {
  // A NaN time shows nothing, whatever the fill.
  if (std::isnan(elapsed)) return std::nullopt;
  const double d = passDuration();
  const double cycle = autoreverses ? 2 * d : d;
  const double active = activeDuration();
  double cycleTime;
  if (elapsed < 0) {
    if (!fillsBackwards(fillMode)) return std::nullopt;
    // A backwards fill shows the start of the first pass.
    cycleTime = 0;
  } else if (elapsed >= active) {
    // The very end still shows the end: a group frozen at its end keeps its members' ends.
    if (elapsed > active && !fillsForwards(fillMode)) return std::nullopt;
    // Where the last (maybe partial) cycle ends, within (0, cycle].
    const double cycles = active / cycle;
    // E.g. active 1.0 s, cycle 0.4 s: cycles 2.5, last 2, cycleTime 0.2, where the partial cycle
    // stopped. With active 0.8 s, cycles is 2 and the offset keeps ceil at 2, so last is 1 and
    // cycleTime is 0.4, the end of a cycle, not 0.
    const double last = std::max(0.0, std::ceil(cycles - 1e-9) - 1);
    cycleTime = std::clamp(active - last * cycle, 0.0, cycle);
  } else {
    // The remainder within the current cycle; e.g. elapsed 0.9 s with a cycle of 0.4 s gives 0.1
    // s.
    cycleTime = std::clamp(elapsed - std::floor(elapsed / cycle) * cycle, 0.0, cycle);
  }
  // In the second half of a reversing cycle the time counts back down: with d 0.4, a cycleTime of
  // 0.6 gives passTime 0.2.
  const double passTime = autoreverses && cycleTime > d ? 2 * d - cycleTime : std::min(cycleTime, d);
  return timingFunction.evaluate(passTime / d);
}

// --- Property animations ---------------------------------------------------------------------

AnimationValue BasicAnimation::valueAt(double progress, const AnimationValue& current) const {
  // Both ends start as current, so each case below that sets only one end leaves the other at the
  // layer's underlying value.
  AnimationValue from = current, to = current;
  if (fromValue && toValue) {
    from = *fromValue;
    to = *toValue;
  } else if (fromValue && byValue) {
    from = *fromValue;
    to = addValues(*fromValue, *byValue);
  } else if (byValue && toValue) {
    // to - by: by's inverse only exists for numbers; a transform `by` moves back by its inverse.
    AnimationValue back = *byValue;
    // Negates by in place so that to plus the result gives the start; a transform is inverted
    // instead, because addValues concatenates transforms.
    std::visit(
        [](auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, double>) v = -v;
          else if constexpr (std::is_same_v<T, gfx::Point>) v = {-v.x, -v.y};
          else if constexpr (std::is_same_v<T, gfx::Size>) v = {-v.width, -v.height};
          else if constexpr (std::is_same_v<T, gfx::Rect>) v = gfx::Rect(-v.x(), -v.y(), -v.width(), -v.height());
          else if constexpr (std::is_same_v<T, gfx::Color>) v = {-v.red, -v.green, -v.blue, -v.alpha};
          else v = v.inverted();
        },
        back);
    from = addValues(*toValue, back);
    to = *toValue;
  } else if (fromValue) {
    from = *fromValue;
  } else if (toValue) {
    to = *toValue;
  } else if (byValue) {
    to = addValues(current, *byValue);
  }
  // If from and to end up of different alternatives, interpolate returns to.
  return interpolate(from, to, progress);
}

// Finds the segment between two keyframes that holds progress, puts the local fraction through
// that segment's timing function, and blends the segment's two values.
AnimationValue KeyframeAnimation::valueAt(double progress, const AnimationValue& current) const {
  const size_t n = values.size();
  if (n == 0) return current;
  if (n == 1) return values[0];
  // Works on a copy, so key times that do not fit are replaced for this call only.
  std::vector<double> times = keyTimes;
  bool fit = times.size() == n;
  for (size_t i = 0; fit && i < n; ++i)
    fit = std::isfinite(times[i]) && times[i] >= 0 && times[i] <= 1 && (i == 0 || times[i] >= times[i - 1]);
  if (!fit) {
    times.resize(n);
    // Even spacing: four values get the times 0, 1/3, 2/3 and 1.
    for (size_t i = 0; i < n; ++i) times[i] = double(i) / double(n - 1);
  }
  // A progress before the first time or past the last holds the end values rather than
  // extrapolating.
  if (progress <= times.front()) return values.front();
  if (progress >= times.back()) return values.back();
  // Stops at segment n-2 at most; e.g. times 0, 0.5, 1 with progress 0.7 end at i = 1, with local
  // = 0.4.
  size_t i = 0;
  while (i + 2 < n && progress >= times[i + 1]) ++i;
  const double span = times[i + 1] - times[i];
  // A zero-length span (a repeated time) jumps to the later value rather than dividing by zero.
  if (span <= 0) return values[i + 1];
  double local = (progress - times[i]) / span;
  // A segment without its own timing function stays linear.
  if (i < timingFunctions.size()) local = timingFunctions[i].evaluate(local);
  return interpolate(values[i], values[i + 1], local);
}

// --- Groups ----------------------------------------------------------------------------------

AnimationGroup::AnimationGroup(const AnimationGroup& other) : Animation(other) {
  // Each member is cloned, so the copy shares no member with the original; null members stay null.
  for (const auto& a : other.animations) animations.push_back(a ? std::shared_ptr<Animation>(a->clone()) : nullptr);
}

AnimationGroup& AnimationGroup::operator=(const AnimationGroup& other) {
  if (this == &other) return *this;
  // Reuses the copy constructor for the deep clone and then moves its members in, so no member is
  // cloned twice.
  AnimationGroup copy(other);
  Animation::operator=(copy);
  animations = std::move(copy.animations);
  return *this;
}

// --- Presentation ----------------------------------------------------------------------------

gfx::AffineTransform LayerPresentation::transformToSuperlayer() const {
  // The anchor in layer coordinates: e.g. bounds (0, 0, 100, 50) with anchor (0.5, 0.5) give (50,
  // 25).
  const double ax = bounds.x() + anchorPoint.x * bounds.width();
  const double ay = bounds.y() + anchorPoint.y * bounds.height();
  // Moves the anchor to the origin, applies the layer's transform about it, then places it at
  // position in the superlayer.
  return gfx::AffineTransform::translation(-ax, -ay).concat(transform).concat(
      gfx::AffineTransform::translation(position.x, position.y));
}

gfx::Rect LayerPresentation::frame() const { return transformToSuperlayer().apply(bounds); }

}  // namespace ui
