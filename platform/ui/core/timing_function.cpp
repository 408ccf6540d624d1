#include "platform/ui/core/timing_function.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// ln(10000): a spring is tuned so that its swing has died down to 1/10000 of the change when
// the pass ends (kResidual); the last step to the exact end value is then invisible.
constexpr double kSettle = 9.2103403719761836;

constexpr double kResidual = 1e-4;

// A bound on the distance from the end value at the end of the pass, for a spring of damping
// ratio `zeta`, starting speed `v0` and natural frequency `w0` (see evaluate).
double swingBoundAtEnd(double zeta, double v0, double w0) {
  if (zeta < 1) {
    const double wd = w0 * std::sqrt(1 - zeta * zeta);
    const double b = (v0 - zeta * w0) / wd;
    return std::sqrt(1 + b * b) * std::exp(-zeta * w0);
  }
  if (zeta == 1) return (1 + std::abs(v0 - w0)) * std::exp(-w0);
  const double root = std::sqrt(zeta * zeta - 1);
  const double r1 = -w0 * (zeta - root), r2 = -w0 * (zeta + root);
  const double c2 = (v0 + r1) / (r2 - r1), c1 = -1 - c2;
  return std::abs(c1) * std::exp(r1) + std::abs(c2) * std::exp(r2);
}

struct Cubic {
  double a, b, c;  // a t^3 + b t^2 + c t for one coordinate of the curve
  Cubic(double p1, double p2) : a(1 - 3 * p2 + 3 * p1), b(3 * p2 - 6 * p1), c(3 * p1) {}
  double at(double t) const { return ((a * t + b) * t + c) * t; }
  double slope(double t) const { return (3 * a * t + 2 * b) * t + c; }
};

// The curve parameter whose x is `x` (x(t) rises monotonically since x1, x2 lie in 0-1).
double solveForX(const Cubic& cx, double x) {
  double t = x;
  for (int i = 0; i < 8; ++i) {
    const double err = cx.at(t) - x;
    if (std::abs(err) < 1e-12) return t;
    const double d = cx.slope(t);
    if (std::abs(d) < 1e-9) break;
    t -= err / d;
  }
  double lo = 0, hi = 1;
  t = x;
  for (int i = 0; i < 100 && hi - lo > 1e-14; ++i) {
    if (cx.at(t) < x) lo = t;
    else hi = t;
    t = (lo + hi) / 2;
  }
  return t;
}

}  // namespace

TimingFunction TimingFunction::cubicBezier(double x1, double y1, double x2, double y2) {
  TimingFunction f;
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return f;
  f.kind_ = Kind::Bezier;
  f.p1_ = std::clamp(x1, 0.0, 1.0);
  f.p2_ = y1;
  f.p3_ = std::clamp(x2, 0.0, 1.0);
  f.p4_ = y2;
  return f;
}

TimingFunction TimingFunction::spring(double dampingRatio, double initialVelocity) {
  TimingFunction f;
  f.kind_ = Kind::Spring;
  const double zeta = std::isfinite(dampingRatio) ? std::max(dampingRatio, 0.01) : 1.0;
  f.p1_ = zeta;
  f.p2_ = std::isfinite(initialVelocity) ? initialVelocity : 0.0;
  // The slowest decay rate of the motion is zeta*w0 below critical damping and
  // w0*(zeta - sqrt(zeta^2 - 1)) above it; start from the w0 that lets that decay settle as the
  // pass ends, then stiffen the spring while the swing's bound at the end is still visible (near
  // critical damping the motion lags its decay rate).
  const double rate = zeta < 1 ? zeta : zeta - std::sqrt(zeta * zeta - 1);
  f.p3_ = kSettle / rate;
  for (int i = 0; i < 60 && swingBoundAtEnd(zeta, f.p2_, f.p3_) > kResidual; ++i) f.p3_ *= 1.1;
  return f;
}

double TimingFunction::evaluate(double fraction) const {
  if (!(fraction > 0)) return 0;  // NaN too
  if (fraction >= 1) return 1;
  switch (kind_) {
    case Kind::Linear: return fraction;
    case Kind::Bezier: {
      const double t = solveForX(Cubic(p1_, p3_), fraction);
      return Cubic(p2_, p4_).at(t);
    }
    case Kind::Spring: {
      // x(t) = shown - 1: the offset from the end value, x(0) = -1, x'(0) = velocity.
      const double zeta = p1_, v0 = p2_, w0 = p3_, t = fraction;
      double x;
      if (zeta < 1) {
        const double wd = w0 * std::sqrt(1 - zeta * zeta);
        const double b = (v0 - zeta * w0) / wd;
        x = std::exp(-zeta * w0 * t) * (-std::cos(wd * t) + b * std::sin(wd * t));
      } else if (zeta == 1) {
        x = (-1 + (v0 - w0) * t) * std::exp(-w0 * t);
      } else {
        const double root = std::sqrt(zeta * zeta - 1);
        const double r1 = -w0 * (zeta - root), r2 = -w0 * (zeta + root);
        const double c2 = (v0 + r1) / (r2 - r1), c1 = -1 - c2;
        x = c1 * std::exp(r1 * t) + c2 * std::exp(r2 * t);
      }
      return 1 + x;
    }
  }
  return fraction;
}

}  // namespace ui
