#pragma once
// Layer animations: what a layer shows in between while its model values stay as they were set.
// An animation is a plain record, filled in and then added to a layer under a key
// (Layer::addAnimation), which keeps its own copy:
//
//   ui::BasicAnimation pulse("shadowRadius");
//   pulse.fromValue = 1.0;
//   pulse.toValue = 5.0;
//   pulse.duration = 0.4;
//   pulse.autoreverses = true;
//   pulse.repeatCount = 5;
//   layer.addAnimation(pulse, "pulse");
//
// Time: an animation starts `beginTime` seconds after it is added (in a group: after the group's
// start). One pass lasts `duration`; with `autoreverses` a pass is followed by the same pass
// played backwards; the whole (forwards, and backwards when reversing) repeats `repeatCount`
// times. Its layer reports it through Layer::presentationValue / Layer::presentation, evaluated
// at the main run loop's clock. When it ends it calls `didStop(true)` on the main run loop and,
// when `removedOnCompletion`, leaves its layer; an animation taken off its layer before that
// (removed, replaced under its key, its layer released) calls `didStop(false)` instead.
//
// Key paths a property animation may name, with the type of their values:
//   "opacity", "cornerRadius", "borderWidth", "shadowOpacity", "shadowRadius"      double
//   "position", "anchorPoint", "bounds.origin"                                     gfx::Point
//   "position.x", "position.y", "bounds.size.width", "bounds.size.height"          double
//   "bounds"                                                                       gfx::Rect
//   "bounds.size", "shadowOffset"                                                  gfx::Size
//   "transform"                                                                    gfx::AffineTransform
//   "transform.scale", "transform.scale.x", "transform.scale.y",
//   "transform.rotation", "transform.rotation.z" (radians),
//   "transform.translation.x", "transform.translation.y"                           double
//   "transform.translation"                                                        gfx::Size
//   "backgroundColor", "borderColor", "shadowColor"                                gfx::Color
// A transform part ("transform.scale", ...) replaces that part of the layer's transform taken
// apart into translation, rotation, scale and shear, and keeps the others. Transforms are
// interpolated part by part (a turn stays a turn, it does not shrink on the way); the shorter
// way round between two angles.
// Main thread, like the layers.
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"
#include "platform/ui/core/timing_function.h"

namespace ui {

// A value of an animated property.
using AnimationValue = std::variant<double, gfx::Point, gfx::Size, gfx::Rect, gfx::AffineTransform, gfx::Color>;

// The value `progress` of the way from `from` to `to` (0: from, 1: to; outside 0-1 it goes
// past them, as springs do). Colours per component; transforms part by part (see above). Values
// of different types give `to`.
AnimationValue interpolate(const AnimationValue& from, const AnimationValue& to, double progress);
// `a` moved by `by` (sums; for transforms `by` applied after `a`). Different types give `a`.
AnimationValue addValues(const AnimationValue& a, const AnimationValue& by);

// Whether the animation still shows outside its active time: before its start (backwards),
// after its end while it stays on the layer (forwards), or both.
enum class FillMode { Removed, Forwards, Backwards, Both };

// Repeats without end.
inline constexpr double kRepeatForever = std::numeric_limits<double>::infinity();

// What every animation has: timing and the start/stop callbacks.
class Animation {
 public:
  virtual ~Animation() = default;
  // A deep copy (the layer keeps one).
  virtual std::unique_ptr<Animation> clone() const = 0;

  // Seconds from the moment it is added (in a group: from the group's start) to its start.
  double beginTime = 0;
  // Seconds of one pass; 0 (or not positive, not finite) means the default of 0.25 s, in a group
  // too (give the members their durations).
  double duration = 0;
  // How many times the pass (with its reverse) runs; 0 or less means once; may be fractional;
  // kRepeatForever never ends.
  double repeatCount = 0;
  bool autoreverses = false;
  FillMode fillMode = FillMode::Removed;
  // Whether the animation leaves its layer when it ends. One that stays (with a forwards fill)
  // keeps showing its end until removed.
  bool removedOnCompletion = true;
  // Applied to each pass.
  TimingFunction timingFunction;

  // Called on the main run loop when the animation starts (after its begin time), and when it
  // stops: finished = true when it ran to its end, false when it was taken off its layer first.
  // Not called for the members of a group (the group's own are).
  std::function<void()> didStart;
  std::function<void(bool finished)> didStop;

  // One pass in seconds (the default for a duration that is not positive).
  double passDuration() const;
  // From start to end in seconds: passes x (2 when reversing) x repeats; infinite for ever.
  double activeDuration() const;
  // The progress curve's value `elapsed` seconds after the start (negative: before it): 0 to 1
  // within a pass (beyond, for springs), counting back down while reversing, the end state after
  // the end. Nothing when the animation shows nothing then (outside its time, without fill).
  std::optional<double> progressAt(double elapsed) const;
};

// An animation of one property of the layer, named by its key path.
class PropertyAnimation : public Animation {
 public:
  std::string keyPath;

 protected:
  explicit PropertyAnimation(std::string path) : keyPath(std::move(path)) {}
};

// From one value to another. Which values are set decides the way, `current` being the value
// the layer shows without this animation:
//   from and to: from -> to;  from and by: from -> from + by;  by and to: to - by -> to;
//   from: from -> current;    to: current -> to;               by: current -> current + by;
//   none: current, unchanged.
class BasicAnimation : public PropertyAnimation {
 public:
  explicit BasicAnimation(std::string keyPath) : PropertyAnimation(std::move(keyPath)) {}
  std::unique_ptr<Animation> clone() const override { return std::make_unique<BasicAnimation>(*this); }

  std::optional<AnimationValue> fromValue, toValue, byValue;

  // The value at `progress` (see Animation::progressAt), `current` being the underlying value.
  AnimationValue valueAt(double progress, const AnimationValue& current) const;
};

// Through a list of values. `keyTimes` (optional) gives, as fractions 0-1 of the pass, when
// each value is reached; without them, or when they do not fit (not one per value, not rising
// from 0 to 1), the values are spread evenly. `timingFunctions` (optional) gives the curve of
// each step between two values (linear where missing), inside the pass's own timing function.
class KeyframeAnimation : public PropertyAnimation {
 public:
  explicit KeyframeAnimation(std::string keyPath) : PropertyAnimation(std::move(keyPath)) {}
  std::unique_ptr<Animation> clone() const override { return std::make_unique<KeyframeAnimation>(*this); }

  std::vector<AnimationValue> values;
  std::vector<double> keyTimes;
  std::vector<TimingFunction> timingFunctions;

  // The value at `progress`; `current` when there are no values.
  AnimationValue valueAt(double progress, const AnimationValue& current) const;
};

// Animations that run together on one time line: each member's begin time counts from the
// group's start, and a member shows only within the group's pass (a member longer than the
// group is cut off). Members later in the list win over earlier ones on the same property.
class AnimationGroup : public Animation {
 public:
  AnimationGroup() = default;
  AnimationGroup(const AnimationGroup& other);
  AnimationGroup& operator=(const AnimationGroup& other);
  std::unique_ptr<Animation> clone() const override { return std::make_unique<AnimationGroup>(*this); }

  std::vector<std::shared_ptr<Animation>> animations;
};

// Every animatable property of a layer as shown at one moment: the model values with the
// running animations applied, opacities clamped to 0-1 and sizes to 0 and above.
struct LayerPresentation {
  gfx::Rect bounds;
  gfx::Point position;
  gfx::Point anchorPoint;
  gfx::AffineTransform transform;
  double opacity = 1;
  gfx::Color backgroundColor;
  double cornerRadius = 0;
  double borderWidth = 0;
  gfx::Color borderColor;
  gfx::Color shadowColor;
  double shadowOpacity = 0;
  gfx::Size shadowOffset;
  double shadowRadius = 0;

  // As Layer::transformToSuperlayer and Layer::frame, from these values.
  gfx::AffineTransform transformToSuperlayer() const;
  gfx::Rect frame() const;
};

}  // namespace ui
