/*
 * Tests View::animate against a virtual run-loop clock. Changes made inside an animation block set
 * the model at once and become layer animations, and the presentation layer shows the in-between
 * values as RunLoop::main() is advanced with runFor or runUntilIdle. Completions arrive later on
 * the run loop with true for finished or false for cut off, and Completions keeps their flags in
 * order. The fixture gives each test a 375 by 667 root with the card added in SetUp. The tests
 * cover spring timing and overshoot, curve values, replacing and removing animations, nested and
 * chained blocks, hit testing and dropping a world mid-animation.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/run_loop.h"
#include "platform/ui/core/view.h"
#include "tests/support/test_env.h"

namespace {

using gfx::AffineTransform;
using gfx::Point;
using gfx::Rect;
using ui::View;
namespace Option = ui::AnimationOption;

// The completions a test saw, in order.
struct Completions {
  std::vector<bool> seen;
  // The closure keeps a raw this, so the Completions must outlive every animation whose completion
  // it records.
  ui::AnimationCompletion record() {
    return [this](bool finished) { seen.push_back(finished); };
  }
};

void expectRectNear(const Rect& actual, const Rect& expected, double tolerance, const std::string& what = "") {
  EXPECT_NEAR(actual.x(), expected.x(), tolerance) << what;
  EXPECT_NEAR(actual.y(), expected.y(), tolerance) << what;
  EXPECT_NEAR(actual.width(), expected.width(), tolerance) << what;
  EXPECT_NEAR(actual.height(), expected.height(), tolerance) << what;
}

// The card starts at y -414 with height 414, so its bottom edge sits at 0, just above the screen.
// Members are initialised before SetUp runs, and SetUp calls the base SetUp before adding the
// card.
class ViewAnimationTest : public kvtest::TestEnvironment {
 protected:
  std::shared_ptr<View> root = std::make_shared<View>(Rect(0, 0, 375, 667));
  std::shared_ptr<View> card = std::make_shared<View>(Rect(45, -414, 285, 414));
  Completions done;

  void SetUp() override {
    TestEnvironment::SetUp();
    root->addSubview(card);
  }

  // This reads the presentation frame, which is what is on screen mid-animation, unlike
  // card->frame(), which is the model.
  Rect shownFrame() const { return card->layer().presentation().frame(); }
};

// A view whose animation's completion holds it is freed once the world is replaced before the
// animation ends (its run loop is gone, so the completion never runs), and the completion is
// not called into the new world.
TEST_F(ViewAnimationTest, AViewAnimatingWhenTheWorldIsReplacedIsFreed) {
  auto banner = std::make_shared<View>(Rect(0, 0, 100, 40));
  root->addSubview(banner);
  // The completion captures banner by value, so once the test drops its own pointer only the
  // pending animation keeps the view alive.
  View::animate(
      0.3, [&] { banner->setAlpha(0); }, [banner](bool) { banner->removeFromSuperview(); });
  std::weak_ptr<View> watched = banner;
  banner->removeFromSuperview();
  banner.reset();
  ASSERT_FALSE(watched.expired()) << "its completion holds it while it runs";

  // As the next test's world begins: the run loop's tasks dropped, then the world replaced.
  fnd::RunLoop::main().resetToVirtualClock();
  // The run loop's tasks are dropped first and then the world is replaced. The captured view must
  // be released with them without the completion ever running.
  setUpWithSettings("{}");
  EXPECT_TRUE(watched.expired());
}

TEST_F(ViewAnimationTest, SpringCompletesWhenItsDurationHasPassedAndNotBefore) {
  // The pop-up card dropping in from above the screen.
  const Rect resting(45, 126.5, 285, 414);
  // Duration 0.6 s, no delay, damping 0.9.
  View::animate(
      0.6, 0, 0.9, 0.3, Option::AllowAnimatedContent, [&] { card->setFrame(resting); }, done.record());

  EXPECT_EQ(card->frame(), resting);  // the model moves at once
  expectRectNear(shownFrame(), Rect(45, -414, 285, 414), 1e-9, "at the start");
  fnd::RunLoop::main().runFor(0.3);
  // At 0.3 s the card is on its way and may overshoot, but by less than 30. At 0.599 s it is
  // within 0.5 of rest with no completion yet. The completion lands between 0.599 and 0.601 s,
  // leaving the exact resting frame and no animations.
  EXPECT_GT(shownFrame().y(), -414);
  EXPECT_LT(shownFrame().y(), 126.5 + 30);
  fnd::RunLoop::main().runFor(0.299);
  EXPECT_TRUE(done.seen.empty());
  EXPECT_NEAR(shownFrame().y(), 126.5, 0.5);  // settled, all but invisibly
  fnd::RunLoop::main().runFor(0.002);
  EXPECT_EQ(done.seen, std::vector<bool>{true});
  EXPECT_EQ(shownFrame(), resting);
  EXPECT_TRUE(card->layer().animationKeys().empty());
}

TEST_F(ViewAnimationTest, SpringsBelowCriticalDampingOvershootTheirRest) {
  // The banner springs with damping 0.7; a damping of 1 comes to rest without passing it.
  for (const double damping : {0.7, 1.0}) {
    // Each pass first clears the previous pass's animation. The center is set outside a block, so
    // that move is not animated.
    card->layer().removeAllAnimations();
    card->setCenter({0, 0});
    View::animate(0.6, 0, damping, 0.3, Option::AllowAnimatedContent, [&] { card->setCenter({0, 100}); });
    double furthest = 0;
    // 60 steps of 0.01 s sample the whole 0.6 s. Overshoot here means passing 100 by more than
    // 0.5.
    for (int step = 0; step < 60; ++step) {
      fnd::RunLoop::main().runFor(0.01);
      furthest = std::max(furthest, card->layer().presentation().position.y);
    }
    EXPECT_EQ(furthest > 100.5, damping < 1) << "damping " << damping << ", furthest " << furthest;
  }
}

TEST_F(ViewAnimationTest, PresentationFollowsTheCurveHalfWay) {
  struct Case {
    const char* name;
    ui::AnimationOptions options;
    double halfWay;  // fraction of the change shown half way through
  } cases[] = {{"linear", Option::CurveLinear, 0.5},
               {"ease in", Option::CurveEaseIn, 0.3153568},
               {"ease out", Option::CurveEaseOut, 0.6846432},
               {"ease in-out (the default)", Option::None, 0.5}};
  for (const auto& c : cases) {
    card->setAlpha(0);
    card->setFrame(Rect(0, 0, 100, 50));
    card->setBackgroundColor(gfx::Color::black());
    View::animate(1.0, 0, c.options, [&] {
      card->setAlpha(1);
      card->setFrame(Rect(100, 200, 200, 150));
      card->setBackgroundColor(gfx::Color::whiteColor());
    });
    fnd::RunLoop::main().runFor(0.5);
    const ui::LayerPresentation shown = card->layer().presentation();
    const double f = c.halfWay;
    EXPECT_NEAR(shown.opacity, f, 1e-6) << c.name;
    // Every property moves by the same fraction f. The frame goes from (0, 0, 100, 50) to (100,
    // 200, 200, 150), and red goes from 0 (black) to 1 (white).
    expectRectNear(shown.frame(), Rect(100 * f, 200 * f, 100 + 100 * f, 50 + 100 * f), 1e-4, c.name);
    EXPECT_NEAR(shown.backgroundColor.red, f, 1e-6) << c.name;
    EXPECT_EQ(card->alpha(), 1) << c.name;
    fnd::RunLoop::main().runFor(0.5);
    EXPECT_EQ(card->layer().presentation().opacity, 1) << c.name;
  }
}

TEST_F(ViewAnimationTest, ANewAnimationOfTheSamePropertyCutsTheOldOneOff) {
  // The pin dropped a second time while it is still falling.
  card->setCenter({100, 20});
  Completions second;
  // The first move of y from 20 to 100 would be at 60 after 0.15 s, when the second animation of
  // the same property replaces it.
  View::animate(
      0.3, 0, Option::CurveLinear,
      [&] {
        card->setCenter({100, 100});
      },
      done.record());
  fnd::RunLoop::main().runFor(0.15);
  View::animate(
      0.3, 0, Option::CurveLinear,
      [&] {
        card->setCenter({200, 100});
      },
      second.record());
  EXPECT_TRUE(done.seen.empty());  // told on the run loop, not inside the call
  // Without begin-from-current-state the new one starts from the old model value.
  EXPECT_EQ(card->layer().presentation().position, (Point{100, 100}));
  // The cut-off completion is delivered once, as false. The second animation is timed from its own
  // start and ends 0.3 s later.
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_EQ(done.seen, std::vector<bool>{false});
  fnd::RunLoop::main().runFor(0.299);
  EXPECT_TRUE(second.seen.empty());
  fnd::RunLoop::main().runFor(0.002);
  EXPECT_EQ(second.seen, std::vector<bool>{true});
  EXPECT_EQ(done.seen.size(), 1u);

  // With it, from what is on screen.
  Completions third, fourth;
  // From center (200, 100) to (0, 100) over 1 s, linear: at 0.5 s x is shown at 100.
  View::animate(
      1.0, 0, Option::CurveLinear,
      [&] {
        card->setCenter({0, 100});
      },
      third.record());
  fnd::RunLoop::main().runFor(0.5);
  View::animate(
      1.0, 0, Option::CurveLinear | Option::BeginFromCurrentState,
      [&] {
        card->setCenter({0, 0});
      },
      fourth.record());
  // With BeginFromCurrentState the new animation starts from the shown 100, not the model's 0.
  // After half of its 1 s it is at 50, while the replaced third animation reports false.
  EXPECT_NEAR(card->layer().presentation().position.x, 100, 1e-9);
  fnd::RunLoop::main().runFor(0.5);
  EXPECT_EQ(third.seen, std::vector<bool>{false});
  EXPECT_NEAR(card->layer().presentation().position.x, 50, 1e-9);
}

TEST_F(ViewAnimationTest, RemovedOrReleasedAnimationsCompleteUnfinished) {
  View::animate(
      0.3, [&] { card->setAlpha(0); }, done.record());
  fnd::RunLoop::main().runFor(0.1);
  // Removing the animations at 0.1 s reports false, but only once the run loop runs.
  card->layer().removeAllAnimations();
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_EQ(done.seen, std::vector<bool>{false});

  // A block that moves two views: one released half way cuts the block off.
  Completions both;
  auto other = std::make_shared<View>(Rect(0, 0, 10, 10));
  root->addSubview(other);
  View::animate(
      0.3,
      [&] {
        card->setAlpha(1);
        other->setAlpha(0);
      },
      both.record());
  // Releasing other at 0.1 s cuts off its part of the block. The completion still waits for the
  // card's part to end at 0.3 s (0.31 s have run), then reports false because one part did not
  // finish.
  fnd::RunLoop::main().runFor(0.1);
  other->removeFromSuperview();
  other.reset();
  fnd::RunLoop::main().runFor(0.1);
  EXPECT_TRUE(both.seen.empty());  // the card is still moving
  fnd::RunLoop::main().runFor(0.11);
  EXPECT_EQ(both.seen, std::vector<bool>{false});
}

TEST_F(ViewAnimationTest, CompletionsNeverRunInsideTheCall) {
  const struct {
    const char* name;
    double duration, delay;
    bool changes;
  } cases[] = {
      {"zero duration", 0, 0, true}, {"nothing changed", 0.3, 0, false}, {"zero duration after a delay", 0, 0.2, true}};
  for (const auto& c : cases) {
    Completions seen;
    card->setAlpha(1);
    View::animate(
        c.duration, c.delay, Option::None,
        [&] {
          if (c.changes) card->setAlpha(0.5);
        },
        seen.record());
    EXPECT_TRUE(seen.seen.empty()) << c.name;
    EXPECT_EQ(card->alpha(), c.changes ? 0.5 : 1) << c.name;
    // With no time to wait, runUntilIdle delivers the completion. Otherwise it must arrive between
    // 0.001 s before and after duration plus delay, as finished, with no animations left.
    if (c.duration + c.delay == 0) {
      fnd::RunLoop::main().runUntilIdle();
    } else {
      fnd::RunLoop::main().runFor(c.duration + c.delay - 0.001);
      EXPECT_TRUE(seen.seen.empty()) << c.name;
      fnd::RunLoop::main().runFor(0.002);
    }
    EXPECT_EQ(seen.seen, std::vector<bool>{true}) << c.name;
    EXPECT_TRUE(card->layer().animationKeys().empty()) << c.name;
  }
}

TEST_F(ViewAnimationTest, DelayedAndChainedAnimations) {
  // The focus marker: shrink in 0.3 s, then fade in 0.5 s after a 0.5 s pause.
  card->setTransform(AffineTransform::scale(2, 2));
  card->setAlpha(0);
  std::vector<std::string> journal;
  View::animate(
      0.3, 0, Option::AllowUserInteraction,
      [&] {
        card->setAlpha(1);
        card->setTransform({});
      },
      [&](bool finished) {
        // The substr keeps two decimals, so 0.300000 reads "0.30". The expected entries show the
        // virtual clock at 0 when the test starts.
        journal.push_back("shrunk at " + std::to_string(fnd::RunLoop::main().now()).substr(0, 4));
        // The chained fade starts at 0.30 s, waits out its 0.5 s delay and runs 0.5 s, ending at
        // 1.30 s. At 0.55 s the model alpha is already 0 while the screen still shows 1.
        View::animate(
            0.5, 0.5, Option::AllowUserInteraction, [&] { card->setAlpha(0); },
            [&](bool finished) {
              journal.push_back("faded at " + std::to_string(fnd::RunLoop::main().now()).substr(0, 4));
            });
      });
  fnd::RunLoop::main().runFor(0.3);
  EXPECT_EQ(journal, std::vector<std::string>{"shrunk at 0.30"});
  fnd::RunLoop::main().runFor(0.25);
  EXPECT_EQ(card->alpha(), 0);
  EXPECT_EQ(card->layer().presentation().opacity, 1);  // waiting out the delay at the old value
  fnd::RunLoop::main().runFor(0.7);
  EXPECT_EQ(journal.size(), 1u);
  fnd::RunLoop::main().runFor(0.1);
  EXPECT_EQ(journal, (std::vector<std::string>{"shrunk at 0.30", "faded at 1.30"}));
}

TEST_F(ViewAnimationTest, NestedBlocksKeepTheirOwnParameters) {
  Completions inner;
  View::animate(
      1.0, 0, Option::CurveLinear,
      [&] {
        card->setAlpha(0.5);
        View::animate(
            0.2, 0, Option::CurveLinear,
            [&] {
              card->setCenter({0, 0});
            },
            inner.record());
      },
      done.record());
  // The inner block's animation keeps its own 0.2 s and the outer opacity keeps 1.0 s. Each
  // completion follows its own block: the inner one by 0.21 s, the outer one only after 1.01 s.
  EXPECT_EQ(card->layer().animationForKey("position")->duration, 0.2);
  EXPECT_EQ(card->layer().animationForKey("opacity")->duration, 1.0);
  fnd::RunLoop::main().runFor(0.21);
  EXPECT_EQ(inner.seen, std::vector<bool>{true});
  EXPECT_TRUE(done.seen.empty());
  fnd::RunLoop::main().runFor(0.8);
  EXPECT_EQ(done.seen, std::vector<bool>{true});
}

TEST_F(ViewAnimationTest, TheTurnOfAHidingCardStaysATurn) {
  // The pop-up going away: fading, falling and turning by 0.5 radians with the ease-in curve.
  const Point start = card->center();
  View::animate(
      0.3, 0, Option::CurveEaseIn,
      [&] {
        card->setAlpha(0);
        card->setCenter({start.x, start.y + 667});
        card->setTransform(AffineTransform::rotation(0.5));
      },
      done.record());
  fnd::RunLoop::main().runFor(0.15);
  const ui::LayerPresentation shown = card->layer().presentation();
  // This is the ease-in fraction at half time, taken from the curve table.
  const double f = 0.3153568;
  const AffineTransform expected = AffineTransform::rotation(0.5 * f);
  EXPECT_NEAR(shown.transform.a, expected.a, 1e-6);
  EXPECT_NEAR(shown.transform.b, expected.b, 1e-6);
  // The turn is interpolated as an angle, 0.5 × f. A determinant of 1 shows a pure rotation;
  // mixing the matrices entry by entry would shrink the card.
  EXPECT_NEAR(shown.transform.a * shown.transform.d - shown.transform.b * shown.transform.c, 1, 1e-9);
  EXPECT_NEAR(shown.position.y, start.y + 667 * f, 1e-3);
  fnd::RunLoop::main().runFor(0.16);
  EXPECT_EQ(done.seen, std::vector<bool>{true});
}

TEST_F(ViewAnimationTest, AnimatedViewsTakeNoTouchesUnlessAllowed) {
  card->setFrame(Rect(0, 0, 100, 100));
  // Layout runs first so that the hit test sees the new frame.
  root->layoutIfNeeded();
  ASSERT_EQ(root->hitTest({50, 50}), card);

  View::animate(0.3, [&] { card->setAlpha(0.9); });
  EXPECT_TRUE(card->isAnimatingWithoutInteraction());
  // While the card animates without AllowUserInteraction, hitTest skips it and falls through to
  // the root. Once the animation is over after 0.31 s, the card takes touches again.
  EXPECT_EQ(root->hitTest({50, 50}), root);
  fnd::RunLoop::main().runFor(0.31);
  EXPECT_FALSE(card->isAnimatingWithoutInteraction());
  EXPECT_EQ(root->hitTest({50, 50}), card);

  View::animate(0.3, 0, Option::AllowUserInteraction, [&] { card->setAlpha(1); });
  EXPECT_EQ(root->hitTest({50, 50}), card);
}

TEST_F(ViewAnimationTest, CurveNumbersMapToOptions) {
  EXPECT_EQ(ui::animationOptionsForCurve(int(ui::AnimationCurve::Linear)), Option::CurveLinear);
  EXPECT_EQ(ui::animationOptionsForCurve(int(ui::AnimationCurve::EaseIn)), Option::CurveEaseIn);
  // timingFunctionForOptions uses only the curve bits: AllowUserInteraction leaves the ease-out
  // value at 0.5 unchanged.
  EXPECT_EQ(ui::animationOptionsForCurve(7), Option::CurveEaseInOut);  // a curve of its own: ease in-out
  EXPECT_NEAR(ui::timingFunctionForOptions(Option::CurveEaseOut | Option::AllowUserInteraction).evaluate(0.5),
              0.6846432, 1e-6);
}

}  // namespace
