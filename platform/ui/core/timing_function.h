#pragma once
// Timing functions: how an animation's progress follows its time. A timing function maps the
// fraction of a pass that has elapsed (0-1) to the fraction of the change that is shown: a cubic
// Bézier curve through (0, 0) and (1, 1) (the named ease curves), or a damped spring. Plain
// values; any thread.

namespace ui {

class TimingFunction {
 public:
  // Linear, the default.
  TimingFunction() = default;

  static TimingFunction linear() { return {}; }
  // Slow start, (0.42, 0) (1, 1).
  static TimingFunction easeIn() { return cubicBezier(0.42, 0, 1, 1); }
  // Slow end, (0, 0) (0.58, 1).
  static TimingFunction easeOut() { return cubicBezier(0, 0, 0.58, 1); }
  // Slow start and end, (0.42, 0) (0.58, 1).
  static TimingFunction easeInEaseOut() { return cubicBezier(0.42, 0, 0.58, 1); }
  // The Bézier curve from (0, 0) to (1, 1) with control points (x1, y1) and (x2, y2). The x
  // coordinates are clamped to 0-1 (so time never runs backwards); y may leave 0-1 to overshoot.
  // Values that are not finite give the linear curve.
  static TimingFunction cubicBezier(double x1, double y1, double x2, double y2);
  // A damped spring settling on the end value as the pass ends. `dampingRatio` 1 comes to rest
  // without overshoot, smaller values oscillate (clamped to 0.01 and above; not finite: 1);
  // `initialVelocity` is the starting speed in whole changes per pass (1: the whole change in
  // one pass's time; not finite: 0).
  static TimingFunction spring(double dampingRatio, double initialVelocity);

  // The fraction of the change shown when `fraction` of the pass has elapsed: 0 at 0 and below,
  // exactly 1 at 1 and above; in between it may leave 0-1 (overshooting curves, springs).
  double evaluate(double fraction) const;

  bool isSpring() const { return kind_ == Kind::Spring; }

 private:
  enum class Kind { Linear, Bezier, Spring };
  Kind kind_ = Kind::Linear;
  // Bézier: the control points. Spring: p1 = damping ratio, p2 = initial velocity, p3 = the
  // natural frequency in radians per pass.
  double p1_ = 0, p2_ = 0, p3_ = 0, p4_ = 0;
};

}  // namespace ui
