#pragma once
// The motion of scrolled content along one axis, as pure functions of time: the resistance
// past an edge while dragging, the slowing down after a flick, the spring back to an edge and
// the spring onto a page. Scroll views evaluate them on the run loop's clock. Plain values;
// any thread.
#include <limits>

namespace ui::scroll {

// How far content moves when dragged `excess` points past an edge of a view `dimension`
// points long: less and less the further it goes, never a whole `dimension`. Negative excess
// mirrors. 0 for no dimension.
double rubberBand(double excess, double dimension);
// The drag distance that rubberBand turns into `shown` (its inverse, for |shown| < dimension).
double rubberBandInverse(double shown, double dimension);

// Where one axis is and whether it has come to rest.
struct AxisState {
  double position = 0;
  double velocity = 0;  // points per second
  bool done = true;
};

// One axis's motion after it was let go, from `start` with `velocity` (points per second),
// kept within [minimum, maximum]:
// - inside the range it slows down exponentially, losing (1 - rate) of its speed each
//   millisecond, and stops once slower than kRestSpeed;
// - reaching an edge it stops there, or, when `bounces`, runs on past it and springs back;
// - starting outside the range it springs back to the nearest edge;
// - with a `target` (paging, or a target given by the scroll view's delegate) it springs onto
//   the target instead, staying within the range unless `bounces`.
// The end position is exact: the edge, the target, or where the slowing down stopped.
class AxisMotion {
 public:
  // Below this speed (points per second) a slowing axis is at rest.
  static constexpr double kRestSpeed = 5;
  // The stiffness of the springs, in radians per second (a critically damped spring).
  static constexpr double kSpringFrequency = 12;

  // An axis that stays where it is.
  AxisMotion() = default;
  static AxisMotion fixed(double position);
  static AxisMotion decelerate(double start, double velocity, double rate, double minimum, double maximum,
                               bool bounces);
  static AxisMotion springTo(double start, double velocity, double target, double minimum, double maximum,
                             bool bounces);

  // Where the axis is `elapsed` seconds after the release.
  AxisState at(double elapsed) const;
  // Seconds from the release until it rests (0 for a fixed axis).
  double duration() const { return duration_; }
  // Where it comes to rest.
  double restPosition() const { return rest_; }
  // Where a flick with this velocity and rate would stop without edges (for choosing pages).
  static double projectedStop(double start, double velocity, double rate);

 private:
  enum class Phase { Fixed, Decay, Spring };
  AxisState decayAt(double t) const;
  AxisState springAt(double t, double displacement, double velocity, double target) const;
  // Seconds a critically damped spring from `displacement` with `velocity` takes to rest.
  static double springDuration(double displacement, double velocity);

  Phase phase_ = Phase::Fixed;
  double start_ = 0, velocity_ = 0;
  double lambda_ = 0;  // decay constant per second
  double minimum_ = 0, maximum_ = 0;
  bool bounces_ = false;
  double hitTime_ = std::numeric_limits<double>::infinity();  // when the decay reaches an edge
  double edge_ = 0;                                           // that edge
  double hitSpeed_ = 0;                                       // the velocity there
  double target_ = 0;                                         // the spring's target
  double rest_ = 0;
  double duration_ = 0;
};

}  // namespace ui::scroll
