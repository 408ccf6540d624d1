/*
 * Tests layer animations by driving the main run loop forward in exact steps and reading the
 * layer's presentation values after each step. Timing curves and springs are first checked on
 * their own. Then basic, keyframe and group animations are added to a fresh layer and sampled over
 * time. CallbackCount hooks an animation's didStart and didStop so tests can check when a start is
 * reported and whether each stop was finished. Several tests change an animation after adding it
 * and attach new callbacks, and they expect the layer to keep what was set at the time of adding.
 * Sampled values depend on the order and size of every runFor call.
 */
#include "platform/ui/core/animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/foundation/run_loop.h"
#include "platform/ui/core/layer.h"
#include "tests/support/test_env.h"

namespace {

using gfx::AffineTransform;
using gfx::Point;
using ui::AnimationValue;
using ui::TimingFunction;

fnd::RunLoop& loop() { return fnd::RunLoop::main(); }

// std::get throws std::bad_variant_access when the key path holds a value of another type, which
// fails the calling test.
double number(const ui::Layer& layer, std::string_view keyPath) {
  return std::get<double>(layer.presentationValue(keyPath).value());
}

Point point(const ui::Layer& layer, std::string_view keyPath) {
  return std::get<Point>(layer.presentationValue(keyPath).value());
}

AffineTransform transform(const ui::Layer& layer) {
  return std::get<AffineTransform>(layer.presentationValue("transform").value());
}

// Every one of the six matrix entries is compared within 1e-9, because rotations and blended
// scales rarely come out bit-exact.
void expectTransformNear(const AffineTransform& actual, const AffineTransform& expected, const std::string& what = "") {
  EXPECT_NEAR(actual.a, expected.a, 1e-9) << what;
  EXPECT_NEAR(actual.b, expected.b, 1e-9) << what;
  EXPECT_NEAR(actual.c, expected.c, 1e-9) << what;
  EXPECT_NEAR(actual.d, expected.d, 1e-9) << what;
  EXPECT_NEAR(actual.tx, expected.tx, 1e-9) << what;
  EXPECT_NEAR(actual.ty, expected.ty, 1e-9) << what;
}

// Counts the callbacks of one animation.
struct CallbackCount {
  int starts = 0;
  std::vector<bool> stops;
  // The lambdas capture this, so a CallbackCount must outlive any animation whose callbacks it
  // set.
  void attach(ui::Animation& a) {
    a.didStart = [this] { ++starts; };
    a.didStop = [this](bool finished) { stops.push_back(finished); };
  }
};

class LayerAnimationTest : public kvtest::TestEnvironment {
 protected:
  ui::LayerPtr layer = ui::Layer::create();
  CallbackCount journal;
};

// Ease-out at one half is 1 minus ease-in at one half (1 − 0.3153568 = 0.6846432), so the two
// curves mirror each other. Fractions outside 0..1 clamp to the end values.
TEST(TimingFunctionTest, CurvesPassThroughTheirKnownPoints) {
  struct Case {
    const char* name;
    TimingFunction f;
    double fraction, expected;
  } cases[] = {
      {"linear", TimingFunction::linear(), 0.5, 0.5},
      {"ease in", TimingFunction::easeIn(), 0.5, 0.3153568},
      {"ease out", TimingFunction::easeOut(), 0.5, 0.6846432},
      {"ease in-out, a quarter in", TimingFunction::easeInEaseOut(), 0.25, 0.1291619},
      {"ease in-out, half way", TimingFunction::easeInEaseOut(), 0.5, 0.5},
      {"before the start", TimingFunction::easeIn(), -1, 0},
      {"after the end", TimingFunction::easeOut(), 2, 1},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(c.f.evaluate(c.fraction), c.expected, 1e-6) << c.name;
    // Every curve must also hit 0 and 1 exactly at the two ends.
    EXPECT_EQ(c.f.evaluate(0), 0) << c.name;
    EXPECT_EQ(c.f.evaluate(1), 1) << c.name;
  }
}

// Damping below 1 overshoots and damping of 1 or more does not. Each case is sampled at 1001
// evenly spaced points, and overshooting means a peak more than 1e-6 above 1.
TEST(TimingFunctionTest, SpringsSettleOnTheEndAndOnlyUnderdampedOnesOvershoot) {
  struct Case {
    double damping, velocity;
    bool overshoots;
  } cases[] = {{0.7, 0.18, true}, {0.3, 0, true}, {0.9, 0.18, true}, {1.0, 0.18, false}, {2.5, 0, false}};
  for (const auto& c : cases) {
    const TimingFunction spring = TimingFunction::spring(c.damping, c.velocity);
    double peak = 0;
    for (int i = 0; i <= 1000; ++i) peak = std::max(peak, spring.evaluate(i / 1000.0));
    EXPECT_EQ(peak > 1 + 1e-6, c.overshoots) << "damping " << c.damping << " peak " << peak;
    // Close to rest before the end, so the last step to the exact value does not show.
    EXPECT_NEAR(spring.evaluate(0.999), 1, 1e-3) << "damping " << c.damping;
    // Every case must be within 0.05 of the end by half time.
    EXPECT_NEAR(spring.evaluate(0.5), 1, 0.05) << "damping " << c.damping;
    EXPECT_EQ(spring.evaluate(1), 1);
  }
  // The initial velocity is the slope at the start.
  const TimingFunction pushed = TimingFunction::spring(0.9, 2);
  // The slope is estimated as value(1e-6) / 1e-6, which should be close to the initial velocity 2.
  EXPECT_NEAR(pushed.evaluate(1e-6) / 1e-6, 2, 1e-3);
}

TEST_F(LayerAnimationTest, BasicAnimationShowsItsCurveAndLeavesTheModelAlone) {
  layer->setOpacity(0.5);
  ui::BasicAnimation fade("opacity");
  fade.fromValue = 0.0;
  fade.toValue = 1.0;
  fade.duration = 0.3;
  fade.timingFunction = TimingFunction::easeIn();
  journal.attach(fade);
  ASSERT_TRUE(layer->addAnimation(fade, "fade"));

  // The presentation starts at fromValue 0 even though the model opacity is 0.5.
  EXPECT_EQ(number(*layer, "opacity"), 0);
  EXPECT_EQ(journal.starts, 0);  // told on the run loop, not inside the call
  loop().runFor(0.15);
  EXPECT_EQ(journal.starts, 1);
  // 0.15 s of 0.3 s is fraction 0.5, and ease-in at 0.5 gives 0.3153568.
  EXPECT_NEAR(number(*layer, "opacity"), 0.3153568, 1e-6);
  EXPECT_NEAR(layer->presentation().opacity, 0.3153568, 1e-6);
  EXPECT_EQ(layer->opacity(), 0.5);
  EXPECT_NE(layer->animationForKey("fade"), nullptr);

  // 0.15 + 0.149 = 0.299 s is still short of 0.3 s, so no stop yet. The next 0.002 s passes the
  // end, reports a finished stop, removes the key and shows the model value 0.5 again.
  loop().runFor(0.149);
  EXPECT_TRUE(journal.stops.empty());
  loop().runFor(0.002);
  EXPECT_EQ(journal.stops, std::vector<bool>{true});
  EXPECT_EQ(layer->animationForKey("fade"), nullptr);
  EXPECT_TRUE(layer->animationKeys().empty());
  EXPECT_EQ(number(*layer, "opacity"), 0.5);
  // Running on for a long time must not report a second stop.
  loop().runFor(1);
  EXPECT_EQ(journal.stops.size(), 1u);
}

TEST_F(LayerAnimationTest, AutoreversingRepeatsGoOutAndBackForEveryRun) {
  // The pin's pulse: 1 -> 5 in 0.4 s and back, five times, 4 s in all.
  layer->setShadowRadius(1);
  ui::BasicAnimation pulse("shadowRadius");
  pulse.fromValue = 1.0;
  pulse.toValue = 5.0;
  pulse.duration = 0.4;
  pulse.autoreverses = true;
  pulse.repeatCount = 5;
  journal.attach(pulse);
  ASSERT_TRUE(layer->addAnimation(pulse, "rotate-layer"));
  // Active duration is 0.4 s, doubled for autoreverse, times 5 repeats: 4.0 s.
  EXPECT_DOUBLE_EQ(pulse.activeDuration(), 4.0);

  const struct {
    double time, radius;
  } samples[] = {{0.2, 3}, {0.4, 5}, {0.6, 3}, {0.7, 2}, {1.0, 3}, {1.2, 5}, {3.4, 3}, {3.6, 5}, {3.9, 2}};
  double now = 0;
  for (const auto& s : samples) {
    loop().runFor(s.time - now);
    now = s.time;
    EXPECT_NEAR(number(*layer, "shadowRadius"), s.radius, 1e-9) << "at " << s.time;
  }
  // The stop lands exactly at 4 s, after which the presentation returns to the model value 1.
  loop().runFor(4.0 - 1e-6 - now);
  EXPECT_TRUE(journal.stops.empty());
  loop().runFor(2e-6);
  EXPECT_EQ(journal.stops, std::vector<bool>{true});
  EXPECT_EQ(number(*layer, "shadowRadius"), 1);
  EXPECT_EQ(layer->animationForKey("rotate-layer"), nullptr);
}

TEST_F(LayerAnimationTest, ReplacingUnderTheSameKeyStopsTheOldOneAndRestarts) {
  ui::BasicAnimation pulse("shadowRadius");
  pulse.fromValue = 1.0;
  pulse.toValue = 5.0;
  pulse.duration = 0.4;
  journal.attach(pulse);
  ASSERT_TRUE(layer->addAnimation(pulse, "rotate-layer"));
  loop().runFor(0.2);

  // The second CallbackCount is attached after the first add, yet the first animation still
  // reports to journal. Each added animation therefore keeps the callbacks it had when it was
  // added.
  CallbackCount second;
  second.attach(pulse);
  ASSERT_TRUE(layer->addAnimation(pulse, "rotate-layer"));
  EXPECT_EQ(number(*layer, "shadowRadius"), 1);  // starts over
  EXPECT_EQ(layer->animationKeys(), std::vector<std::string>{"rotate-layer"});
  EXPECT_TRUE(journal.stops.empty());  // told on the run loop
  loop().runUntilIdle();
  // The replaced animation reports an unfinished stop. The replacement runs the full 0.4 s from
  // fromValue and finishes.
  EXPECT_EQ(journal.stops, std::vector<bool>{false});
  loop().runFor(0.4);
  EXPECT_EQ(second.stops, std::vector<bool>{true});
  EXPECT_EQ(journal.stops.size(), 1u);
}

TEST_F(LayerAnimationTest, RepeatingForeverNeverEndsUntilRemoved) {
  // The camera tip bobbing: from 10 points higher to where it is, back and forth without end.
  layer->setPosition({100, 200});
  ui::BasicAnimation bob("position");
  bob.fromValue = Point{100, 190};
  bob.toValue = Point{100, 200};
  bob.duration = 1.0;
  bob.autoreverses = true;
  bob.repeatCount = ui::kRepeatForever;
  journal.attach(bob);
  ASSERT_TRUE(layer->addAnimation(bob, "move-layer"));

  // Each autoreversing cycle takes 2 s and 10000 is a whole number of cycles, so 10000.5 s is half
  // way out: 190 + 10·0.5 = 195. "position.y" reads the same component.
  loop().runFor(10000.5);
  EXPECT_TRUE(journal.stops.empty());
  EXPECT_NE(layer->animationForKey("move-layer"), nullptr);
  EXPECT_NEAR(point(*layer, "position").y, 195, 1e-6);
  EXPECT_NEAR(number(*layer, "position.y"), 195, 1e-6);

  // Removal shows the model value at once, and the unfinished stop is reported only once the loop
  // runs.
  layer->removeAllAnimations();
  EXPECT_TRUE(layer->animationKeys().empty());
  EXPECT_EQ(point(*layer, "position"), (Point{100, 200}));
  loop().runUntilIdle();
  EXPECT_EQ(journal.stops, std::vector<bool>{false});
}

TEST_F(LayerAnimationTest, KeyframesReachEachValueAtItsKeyTime) {
  // The tag box popping in: scale 0 -> 1.05 -> 0.98 -> its own transform.
  ui::KeyframeAnimation pop("transform");
  pop.values = {AffineTransform::scale(0, 0), AffineTransform::scale(1.05, 1.05), AffineTransform::scale(0.98, 0.98),
                AffineTransform()};
  // One timing function per segment: three for four values.
  pop.keyTimes = {0, 0.5, 0.85, 1};
  pop.timingFunctions = {TimingFunction::easeOut(), TimingFunction::easeInEaseOut(), TimingFunction::easeInEaseOut()};
  const AnimationValue model = AffineTransform::translation(3, 4);
  const struct {
    double progress, scale;
  } keys[] = {{0, 0}, {0.5, 1.05}, {0.85, 0.98}, {1, 1}, {0.25, 1.05 * 0.6846431874274606}, {0.675, (1.05 + 0.98) / 2}};
  for (const auto& k : keys)
    expectTransformNear(std::get<AffineTransform>(pop.valueAt(k.progress, model)),
                        AffineTransform::scale(k.scale, k.scale), "at " + std::to_string(k.progress));

  // Key times that do not fit the values spread them evenly.
  ui::KeyframeAnimation steps("opacity");
  // With two key times for three values, the values fall at 0, 0.5 and 1. So 0.75 lies half way
  // from 1 back to 0, giving 0.5. Key times that do not rise are spread evenly in the same way.
  steps.values = {0.0, 1.0, 0.0};
  steps.keyTimes = {0, 1};
  EXPECT_DOUBLE_EQ(std::get<double>(steps.valueAt(0.5, 0.3)), 1);
  EXPECT_DOUBLE_EQ(std::get<double>(steps.valueAt(0.75, 0.3)), 0.5);
  steps.keyTimes = {0, 0.8, 0.2};  // not rising
  EXPECT_DOUBLE_EQ(std::get<double>(steps.valueAt(0.5, 0.3)), 1);

  // On a layer, over time.
  pop.duration = 0.4;
  ASSERT_TRUE(layer->addAnimation(pop, "pop"));
  // 0.2 s of 0.4 s is progress 0.5, the 1.05 key.
  loop().runFor(0.2);
  expectTransformNear(transform(*layer), AffineTransform::scale(1.05, 1.05));
  EXPECT_NEAR(number(*layer, "transform.scale"), 1.05, 1e-9);
}

TEST_F(LayerAnimationTest, GroupMembersRunOnTheGroupsTimeAndEndWithIt) {
  layer->setOpacity(0.25);
  layer->setPosition({0, 0});
  ui::BasicAnimation appear("opacity");
  appear.fromValue = 0.0;
  appear.toValue = 1.0;
  appear.duration = 0.175;
  ui::BasicAnimation slide("position");  // longer than the group: cut off
  slide.fromValue = Point{0, 0};
  slide.toValue = Point{100, 0};
  slide.duration = 1.0;
  ui::BasicAnimation late("shadowRadius");
  late.fromValue = 10.0;
  late.toValue = 20.0;
  late.beginTime = 0.2;
  late.duration = 0.1;
  ui::AnimationGroup group;
  group.duration = 0.35;
  group.animations = {std::make_shared<ui::BasicAnimation>(appear), std::make_shared<ui::BasicAnimation>(slide),
                      std::make_shared<ui::BasicAnimation>(late)};
  journal.attach(group);
  ASSERT_TRUE(layer->addAnimation(group, "show"));

  loop().runFor(0.1);
  // Members keep their own durations inside the group's time. appear is linear at 0.1/0.175, slide
  // is at 100·0.1/1 = 10, and late has not begun, so it shows the layer's unset model value, which
  // the test expects to be 3.
  EXPECT_NEAR(number(*layer, "opacity"), 0.1 / 0.175, 1e-9);
  EXPECT_NEAR(point(*layer, "position").x, 10, 1e-9);
  EXPECT_EQ(number(*layer, "shadowRadius"), 3);  // not begun: the model value
  // At 0.25 s: appear ended at 0.175 s and has no fill, so it shows the model 0.25. slide is at
  // 25. late is 0.05 s into its 0.1 s, giving 15.
  loop().runFor(0.15);
  EXPECT_EQ(number(*layer, "opacity"), 0.25);  // its own time is over
  EXPECT_NEAR(point(*layer, "position").x, 25, 1e-9);
  EXPECT_NEAR(number(*layer, "shadowRadius"), 15, 1e-9);
  // 0.3499 s is before the group's 0.35 s end, and 0.3501 s is after it. slide is then cut off, so
  // position returns to the model.
  loop().runFor(0.0999);
  EXPECT_TRUE(journal.stops.empty());
  loop().runFor(0.0002);
  EXPECT_EQ(journal.stops, std::vector<bool>{true});
  EXPECT_EQ(point(*layer, "position"), (Point{0, 0}));
}

TEST_F(LayerAnimationTest, ForwardsFillKeepsTheEndUntilRemoved) {
  // The tag box shrinking out and keeping its zero scale.
  ui::BasicAnimation fade("opacity");
  fade.fromValue = 1.0;
  fade.toValue = 0.0;
  fade.duration = 0.3;
  ui::BasicAnimation shrink("transform");
  shrink.fromValue = AffineTransform();
  shrink.toValue = AffineTransform::scale(0, 0);
  shrink.duration = 0.3;
  ui::AnimationGroup exit;
  exit.duration = 0.3;
  // The group's ease-in-out applies to its members' time. At 0.15 s of 0.3 s, ease-in-out(0.5) =
  // 0.5, which gives scale 0.5.
  exit.timingFunction = TimingFunction::easeInEaseOut();
  exit.animations = {std::make_shared<ui::BasicAnimation>(fade), std::make_shared<ui::BasicAnimation>(shrink)};
  exit.fillMode = ui::FillMode::Forwards;
  exit.removedOnCompletion = false;
  journal.attach(exit);
  ASSERT_TRUE(layer->addAnimation(exit, "exit"));

  loop().runFor(0.15);
  expectTransformNear(transform(*layer), AffineTransform::scale(0.5, 0.5));
  // Forwards fill, together with removedOnCompletion false, keeps the end values on screen and the
  // animation under its key after the finished stop. The model opacity stays 1.
  loop().runFor(5);
  EXPECT_EQ(journal.stops, std::vector<bool>{true});
  EXPECT_NE(layer->animationForKey("exit"), nullptr);
  expectTransformNear(transform(*layer), AffineTransform::scale(0, 0));
  EXPECT_EQ(number(*layer, "opacity"), 0);
  EXPECT_EQ(layer->opacity(), 1);

  layer->removeAnimationForKey("exit");
  loop().runUntilIdle();
  EXPECT_EQ(journal.stops.size(), 1u);  // it had ended already
  EXPECT_EQ(number(*layer, "opacity"), 1);
}

TEST_F(LayerAnimationTest, BeginTimeDelaysTheStartAndBackwardsFillShowsTheFirstValue) {
  layer->setOpacity(0.5);
  ui::BasicAnimation fade("opacity");
  fade.fromValue = 0.0;
  fade.toValue = 1.0;
  fade.beginTime = 0.5;
  fade.duration = 1;
  journal.attach(fade);
  ASSERT_TRUE(layer->addAnimation(fade, "plain"));
  // fillMode and the new callbacks are set after the first add, so only the copy on filled uses
  // backwards fill and reports to other. The copy on layer keeps no fill and reports to journal.
  fade.fillMode = ui::FillMode::Backwards;
  CallbackCount other;
  other.attach(fade);
  ui::LayerPtr filled = ui::Layer::create();
  filled->setOpacity(0.5);
  ASSERT_TRUE(filled->addAnimation(fade, "filled"));

  loop().runFor(0.25);
  // With beginTime 0.5, at 0.25 s the unfilled layer shows its model 0.5 while the filled one
  // already shows fromValue 0. didStart waits for the delay.
  EXPECT_EQ(number(*layer, "opacity"), 0.5);
  EXPECT_EQ(number(*filled, "opacity"), 0);
  EXPECT_EQ(journal.starts, 0);
  loop().runFor(0.5);
  EXPECT_EQ(journal.starts, 1);
  // At 0.75 s the animation is 0.25 s into its 1 s, giving opacity 0.25.
  EXPECT_NEAR(number(*layer, "opacity"), 0.25, 1e-9);
  // The total of 1.5 s reaches the end of both copies, 0.5 s delay plus 1 s.
  loop().runFor(0.75);
  EXPECT_EQ(journal.stops, std::vector<bool>{true});
  EXPECT_EQ(other.stops, std::vector<bool>{true});
}

TEST_F(LayerAnimationTest, TransformsTurnAndScalePartByPart) {
  // A turn stays a turn half way (a matrix blend would shrink it).
  ui::BasicAnimation turn("transform");
  // Without fromValue, the turn starts from the model's identity transform.
  turn.toValue = AffineTransform::rotation(0.5);
  turn.duration = 1;
  ASSERT_TRUE(layer->addAnimation(turn, "turn"));
  loop().runFor(0.5);
  expectTransformNear(transform(*layer), AffineTransform::rotation(0.25));
  layer->removeAllAnimations();

  // Across the half turn: the shorter way.
  const auto across = std::get<AffineTransform>(
      ui::interpolate(AffineTransform::rotation(3.0), AffineTransform::rotation(-3.0), 0.5));
  // rotation(3) to rotation(-3) is 6 rad the long way and 2π − 6 the short way. Half of the short
  // way from 3 is 3 + 0.1416 = π.
  expectTransformNear(across, AffineTransform::rotation(std::numbers::pi));

  // A part replaces only itself: the model's move stays under an animated scale or rotation.
  layer->setAffineTransform(AffineTransform::translation(10, 20));
  ui::BasicAnimation grow("transform.scale");
  grow.fromValue = 1.0;
  grow.toValue = 3.0;
  grow.duration = 1;
  ui::BasicAnimation spin("transform.rotation.z");
  spin.byValue = std::numbers::pi / 2;
  spin.duration = 1;
  ASSERT_TRUE(layer->addAnimation(grow, "grow"));
  ASSERT_TRUE(layer->addAnimation(spin, "spin"));
  loop().runFor(0.5);
  expectTransformNear(transform(*layer), AffineTransform::scale(2, 2)
                                             .concat(AffineTransform::rotation(std::numbers::pi / 4))
                                             .concat(AffineTransform::translation(10, 20)));
  EXPECT_NEAR(number(*layer, "transform.rotation"), std::numbers::pi / 4, 1e-9);
  EXPECT_NEAR(number(*layer, "transform.translation.y"), 20, 1e-9);
}

TEST_F(LayerAnimationTest, AnimationsThatDoNotFitAreRefusedAndNothingChanges) {
  ui::BasicAnimation kept("opacity");
  kept.toValue = 0.0;
  kept.duration = 1;
  journal.attach(kept);
  ASSERT_TRUE(layer->addAnimation(kept, "fade"));

  ui::BasicAnimation unknown("shadowRadiusX");
  unknown.toValue = 1.0;
  ui::BasicAnimation wrongType("opacity");
  wrongType.toValue = Point{1, 1};
  ui::KeyframeAnimation empty("position");
  ui::AnimationGroup badGroup;
  badGroup.animations = {std::make_shared<ui::BasicAnimation>(kept), std::make_shared<ui::BasicAnimation>(wrongType)};
  ui::AnimationGroup nullMember;
  nullMember.animations = {nullptr};
  const struct {
    const char* name;
    const ui::Animation& animation;
  } cases[] = {{"unknown key path", unknown},
               {"value of another type", wrongType},
               {"keyframes without values", empty},
               {"group with a bad member", badGroup},
               {"group with a null member", nullMember}};
  for (const auto& c : cases) {
    // Each refusal returns an error in domain "ui.animation" with a message. The existing "fade"
    // under the same key stays running, so a refused add replaces nothing. One bad member is
    // enough to refuse a whole group.
    const fnd::Status status = layer->addAnimation(c.animation, "fade");
    ASSERT_FALSE(status) << c.name;
    EXPECT_EQ(status.error().domain, "ui.animation") << c.name;
    EXPECT_FALSE(status.error().message.empty()) << c.name;
  }
  EXPECT_EQ(layer->animationKeys(), std::vector<std::string>{"fade"});
  // A key path that was refused has no presentation value.
  EXPECT_FALSE(layer->presentationValue("shadowRadiusX"));
  loop().runFor(0.5);
  // At 0.5 s of 1 s the kept fade is half way from the model opacity toward 0.
  EXPECT_NEAR(number(*layer, "opacity"), 0.5, 1e-9);
  EXPECT_TRUE(journal.stops.empty());
}

TEST_F(LayerAnimationTest, AReleasedLayerStopsItsAnimationsUnfinished) {
  ui::BasicAnimation forever("opacity");
  forever.toValue = 0.0;
  forever.repeatCount = ui::kRepeatForever;
  journal.attach(forever);
  ASSERT_TRUE(layer->addAnimation(forever, ""));
  // An empty key does not replace anything, so both animations are kept.
  ASSERT_TRUE(layer->addAnimation(forever, ""));  // no key: both stay
  EXPECT_EQ(layer->animationKeys().size(), 2u);
  loop().runFor(0.1);
  // Dropping the last reference to the layer ends both animations, each with an unfinished stop.
  layer.reset();
  loop().runFor(1);
  EXPECT_EQ(journal.stops, (std::vector<bool>{false, false}));
}

}  // namespace
