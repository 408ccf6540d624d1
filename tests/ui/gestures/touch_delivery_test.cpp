#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/ui/controls/button.h"
#include "platform/ui/gestures/tap_gesture_recognizer.h"
#include "tests/ui/touch_fixture.h"

namespace {

using gfx::Point;
using gfx::Rect;
using Log = std::vector<std::string>;

class TouchDeliveryTest : public kvtest::TouchTest {};

// A touch belongs to the view it came down on until it lifts, wherever it moves; hidden,
// transparent and non-interactive views are looked through.
TEST_F(TouchDeliveryTest, TouchStaysWithTheViewItCameDownOn) {
  auto back = logView("back", Rect(0, 0, 200, 200));
  auto front = logView("front", Rect(50, 50, 100, 100));
  window->addSubview(back);
  window->addSubview(front);

  down({60, 60});
  move({300, 400});  // far outside the front view
  up({300, 400});
  EXPECT_EQ(log, (Log{"front.began", "front.moved", "front.ended"}));
  ASSERT_EQ(front->lastTouches.size(), 1u);
  const ui::Touch& touch = *front->lastTouches[0];
  EXPECT_EQ(touch.phase, ui::Touch::Phase::Ended);
  EXPECT_EQ(touch.view.lock(), front);
  EXPECT_EQ(touch.locationInView(front.get()), (Point{250, 350}));
  EXPECT_EQ(touch.previousLocationInWindow, (Point{300, 400}));

  const struct {
    const char* what;
    std::function<void(ui::View&)> change;
  } blockers[] = {
      {"hidden", [](ui::View& v) { v.setHidden(true); }},
      {"transparent", [](ui::View& v) { v.setAlpha(0.005); }},
      {"not interactive", [](ui::View& v) { v.setUserInteractionEnabled(false); }},
  };
  for (const auto& b : blockers) {
    auto cover = logView("cover", Rect(0, 0, 200, 200));
    b.change(*cover);
    window->addSubview(cover);
    log.clear();
    tap({60, 60});
    EXPECT_EQ(log, (Log{"front.began", "front.ended"})) << b.what;
    cover->removeFromSuperview();
  }

  // A hidden ancestor hides its whole subtree from touches.
  front->setHidden(true);
  log.clear();
  tap({60, 60});
  EXPECT_EQ(log, (Log{"back.began", "back.ended"}));

  // Nothing is under the finger outside the window: nobody is told.
  log.clear();
  tap({500, 900});
  EXPECT_TRUE(log.empty());
}

// A plain view passes touches on to its superview, so a container sees touches on its content.
TEST_F(TouchDeliveryTest, PlainViewsPassTouchesToTheirSuperview) {
  auto cell = logView("cell", Rect(0, 0, 300, 100));
  auto content = std::make_shared<ui::View>(Rect(10, 10, 80, 80));
  cell->addSubview(content);
  window->addSubview(cell);
  tap({20, 20});
  EXPECT_EQ(log, (Log{"cell.began", "cell.ended"}));
  ASSERT_EQ(cell->lastTouches.size(), 1u);
  EXPECT_EQ(cell->lastTouches[0]->view.lock(), content) << "the touch still names the view it hit";
}

TEST_F(TouchDeliveryTest, QuickTapsAtNearlyThePlaceCountUp) {
  auto v = logView("v", Rect(0, 0, 375, 667));
  window->addSubview(v);
  auto tapCount = [&] { return v->lastTouches.at(0)->tapCount; };

  tap({100, 100});
  EXPECT_EQ(tapCount(), 1);
  wait(0.2);
  tap({104, 98});
  EXPECT_EQ(tapCount(), 2);
  wait(0.2);
  tap({100, 100});
  EXPECT_EQ(tapCount(), 3);

  wait(0.5);  // too late
  tap({100, 100});
  EXPECT_EQ(tapCount(), 1);
  wait(0.1);
  tap({200, 300});  // too far
  EXPECT_EQ(tapCount(), 1);
  wait(0.1);
  drag({200, 300}, {200, 340}, 2);  // a drag is no tap...
  wait(0.1);
  tap({200, 340});  // ...so the next tap starts again
  EXPECT_EQ(tapCount(), 1);
}

TEST_F(TouchDeliveryTest, TwoFingersOnTwoViewsInOneEvent) {
  auto left = logView("left", Rect(0, 0, 100, 100));
  auto right = logView("right", Rect(200, 0, 100, 100));
  window->addSubview(left);
  window->addSubview(right);
  using In = ui::Window::TouchInput;
  ASSERT_TRUE(window->sendTouches({In{1, Phase::Began, {10, 10}}, In{2, Phase::Began, {210, 10}}}).ok());
  ASSERT_TRUE(window->sendTouches({In{1, Phase::Stationary, {10, 10}}, In{2, Phase::Moved, {220, 10}}}).ok());
  ASSERT_TRUE(window->sendTouches({In{1, Phase::Ended, {10, 10}}, In{2, Phase::Ended, {220, 10}}}).ok());
  EXPECT_EQ(log, (Log{"left.began", "right.began", "right.moved", "left.ended", "right.ended"}));
}

TEST_F(TouchDeliveryTest, AnExclusiveTouchViewKeepsOtherFingersOutBothWays) {
  auto solo = logView("solo", Rect(0, 0, 100, 100));
  auto other = logView("other", Rect(200, 0, 100, 100));
  window->addSubview(solo);
  window->addSubview(other);
  solo->setExclusiveTouch(true);
  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  int taps = 0;
  tap->addAction([&](ui::GestureRecognizer&) { ++taps; });
  other->addGestureRecognizer(tap);

  // A finger on the exclusive view: a second finger on the other view reaches neither it nor
  // its recogniser; a second finger on the exclusive view itself does.
  down({10, 10}, 1);
  down({210, 10}, 2);
  up({210, 10}, 2);
  down({20, 20}, 3);
  up({20, 20}, 3);
  up({10, 10}, 1);
  EXPECT_EQ(log, (Log{"solo.began", "solo.began", "solo.ended", "solo.ended"}));
  EXPECT_EQ(taps, 0);

  // A finger on the other view keeps the exclusive view out; alone, the other view is free.
  log.clear();
  wait(1);
  down({210, 10}, 1);
  down({10, 10}, 2);
  up({10, 10}, 2);
  up({210, 10}, 1);
  EXPECT_EQ(log, (Log{"other.began", "other.cancelled"})) << "its tap recogniser took the finger";
  EXPECT_EQ(taps, 1);

  // Without the flag both take fingers together.
  log.clear();
  solo->setExclusiveTouch(false);
  wait(1);
  down({10, 10}, 1);
  down({210, 10}, 2);
  EXPECT_EQ(log, (Log{"solo.began", "other.began"}));
}

TEST_F(TouchDeliveryTest, BadEventsAreRefusedWhole) {
  auto v = logView("v", Rect(0, 0, 375, 667));
  window->addSubview(v);
  using In = ui::Window::TouchInput;
  EXPECT_FALSE(window->sendTouch(Phase::Moved, {10, 10}, 3).ok()) << "finger not down";
  EXPECT_FALSE(window->sendTouch(Phase::Ended, {10, 10}, 3).ok());
  down({10, 10}, 1);
  const auto again = window->sendTouches({In{2, Phase::Began, {50, 50}}, In{1, Phase::Began, {10, 10}}});
  ASSERT_FALSE(again.ok());
  EXPECT_NE(again.error().message.find("already down"), std::string::npos) << again.error().message;
  EXPECT_FALSE(window->sendTouches({In{1, Phase::Ended, {10, 10}}, In{1, Phase::Moved, {10, 20}}}).ok())
      << "moved after it lifted";
  EXPECT_FALSE(window->sendTouch(Phase::Moved, {std::nan(""), 10}, 1).ok());
  EXPECT_EQ(log, (Log{"v.began"})) << "nothing of a refused event is delivered";

  // The machinery is still in order: finger 2 never came down, finger 1 lifts normally.
  EXPECT_FALSE(window->sendTouch(Phase::Ended, {50, 50}, 2).ok());
  up({10, 10}, 1);
  EXPECT_EQ(log, (Log{"v.began", "v.ended"}));
}

TEST_F(TouchDeliveryTest, CancellingAllTouchesTellsTheViews) {
  auto v = logView("v", Rect(0, 0, 375, 667));
  window->addSubview(v);
  down({10, 10}, 1);
  down({40, 40}, 2);
  window->cancelAllTouches();
  EXPECT_EQ(log, (Log{"v.began", "v.began", "v.cancelled"}));
  // The fingers are gone: they may come down again.
  down({10, 10}, 1);
  EXPECT_EQ(log.back(), "v.began");
}

}  // namespace

namespace {

// Through the window, as a finger would: a button inside a card with a single-tap recogniser
// gets its touch-up-inside and the card's tap does not fire; a tap beside the button does.
TEST_F(TouchDeliveryTest, AButtonWinsOverItsCardsSingleTap) {
  auto card = std::make_shared<ui::View>(gfx::Rect(0, 100, 375, 300));
  window->addSubview(card);
  int cardTaps = 0, buttonTaps = 0;
  card->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([&](ui::GestureRecognizer&) { ++cardTaps; }));
  auto button = std::make_shared<ui::Button>(gfx::Rect(20, 20, 80, 40));
  button->addAction(nullptr, ui::ControlEvent::TouchUpInside, [&](ui::Control&) { ++buttonTaps; });
  card->addSubview(button);

  tap({60, 140});
  wait(1);
  EXPECT_EQ(buttonTaps, 1);
  EXPECT_EQ(cardTaps, 0);

  tap({300, 300});
  wait(1);
  EXPECT_EQ(buttonTaps, 1);
  EXPECT_EQ(cardTaps, 1);
}

}  // namespace
