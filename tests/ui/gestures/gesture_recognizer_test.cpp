#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/ui/gestures/long_press_gesture_recognizer.h"
#include "platform/ui/gestures/pan_gesture_recognizer.h"
#include "platform/ui/gestures/screen_edge_pan_gesture_recognizer.h"
#include "platform/ui/gestures/swipe_gesture_recognizer.h"
#include "platform/ui/gestures/tap_gesture_recognizer.h"
#include "tests/ui/touch_fixture.h"

namespace {

using gfx::Point;
using gfx::Rect;
using State = ui::GestureRecognizer::State;
using Log = std::vector<std::string>;

// Writes "name:state" into the log at each action.
template <class R>
std::shared_ptr<R> recognizer(const std::string& name, Log& log) {
  return std::make_shared<R>([&log, name](ui::GestureRecognizer& r) {
    static const char* names[] = {"possible", "began", "changed", "ended", "cancelled", "failed"};
    log.push_back(name + ":" + names[int(r.state())]);
  });
}

// The recognisers' entries of the log, without the views'.
Log actions(const Log& log) {
  Log out;
  for (const auto& s : log)
    if (s.find(':') != std::string::npos) out.push_back(s);
  return out;
}

std::shared_ptr<ui::TapGestureRecognizer> doubleTap(Log& log) {
  auto r = recognizer<ui::TapGestureRecognizer>("double", log);
  r->setNumberOfTapsRequired(2);
  return r;
}

// Answers as its members say, and counts the questions.
class Delegate : public ui::GestureRecognizerDelegate {
 public:
  bool shouldBegin(ui::GestureRecognizer&) override {
    ++beginAsked;
    return begin;
  }
  bool shouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch& touch) override {
    return receive ? receive(touch) : true;
  }
  bool shouldRecognizeSimultaneouslyWith(ui::GestureRecognizer&, ui::GestureRecognizer&) override {
    return simultaneous;
  }
  bool begin = true;
  bool simultaneous = false;
  std::function<bool(const ui::Touch&)> receive;
  int beginAsked = 0;
};

class GestureTest : public kvtest::TouchTest {
 protected:
  void SetUp() override {
    TouchTest::SetUp();
    view = logView("view", Rect(0, 0, 375, 667));
    window->addSubview(view);
  }
  std::shared_ptr<kvtest::TouchLogView> view;
};

TEST_F(GestureTest, DoubleTapFiresOnlyOnTwoTapsInsideItsWindow) {
  const struct {
    const char* what;
    double gap;          // seconds between the first lift and the second touch
    Point second;        // where the second tap lands (the first is at 100, 100)
    double secondMoves;  // how far the second finger slides
    bool fires;
  } cases[] = {
      {"two quick taps", 0.2, {100, 100}, 0, true},         {"just inside the window", 0.34, {110, 95}, 0, true},
      {"second tap too late", 0.4, {100, 100}, 0, false},   {"second tap too far away", 0.1, {160, 100}, 0, false},
      {"second tap is a drag", 0.1, {100, 100}, 30, false},
  };
  for (const auto& c : cases) {
    auto r = doubleTap(log);
    view->addGestureRecognizer(r);
    log.clear();
    tap({100, 100});
    EXPECT_TRUE(actions(log).empty()) << c.what << ": one tap is not enough";
    wait(c.gap);
    down(c.second);
    if (c.secondMoves) move({c.second.x + c.secondMoves, c.second.y});
    up({c.second.x + c.secondMoves, c.second.y});
    wait(1);
    const bool fired = std::find(log.begin(), log.end(), "double:ended") != log.end();
    EXPECT_EQ(fired, c.fires) << c.what;
    if (c.fires) {
      EXPECT_EQ(r->locationInView(view.get()), c.second) << c.what;
    }
    view->removeGestureRecognizer(r.get());
  }
}

TEST_F(GestureTest, SingleTapWaitsForTheDoubleTapToFail) {
  auto single = recognizer<ui::TapGestureRecognizer>("single", log);
  auto twice = doubleTap(log);
  single->requireGestureRecognizerToFail(twice);
  view->addGestureRecognizer(single);
  view->addGestureRecognizer(twice);

  tap({100, 100});
  wait(0.3);
  EXPECT_EQ(log, (Log{"view.began"})) << "still waiting: the end is held, the tap not yet reported";
  wait(0.06);  // the double-tap window has passed
  EXPECT_EQ(log, (Log{"view.began", "view.cancelled", "single:ended"}))
      << "the recognised tap cancels the view's touch instead of ending it";

  log.clear();
  wait(1);
  tap({100, 100});
  wait(0.1);
  tap({100, 100});
  wait(1);
  EXPECT_EQ(log, (Log{"view.began", "view.began", "view.cancelled", "double:ended"}))
      << "a double tap: the single tap never fires and the view's touches are cancelled";
}

// A recogniser that waits for another fails when the other recognises, even when it may
// recognise together with others.
TEST_F(GestureTest, WaitingForARecogniserThatRecognisesFails) {
  auto press = recognizer<ui::LongPressGestureRecognizer>("press", log);
  press->setMinimumPressDuration(0.1);
  auto single = recognizer<ui::TapGestureRecognizer>("tap", log);
  press->requireGestureRecognizerToFail(single);
  auto together = std::make_shared<Delegate>();
  together->simultaneous = true;
  press->setDelegate(together);
  view->addGestureRecognizer(press);
  view->addGestureRecognizer(single);

  down({100, 100});
  wait(0.2);  // held long enough, but the tap may still come
  EXPECT_TRUE(actions(log).empty());
  up({100, 100});
  wait(1);
  EXPECT_EQ(actions(log), (Log{"tap:ended"}));

  // Once the tap has failed (the finger moved), the press goes ahead.
  log.clear();
  down({100, 100});
  wait(0.2);
  move({100, 112});
  EXPECT_EQ(actions(log), (Log{"press:began"}));
  move({100, 100});
  up({100, 100});
  EXPECT_EQ(actions(log), (Log{"press:began", "press:changed", "press:ended"}));
}

// Two taps on a view with a one-tap and a two-tap recogniser and no dependency between them:
// the single tap does not keep the double tap from recognising.
TEST_F(GestureTest, SingleTapDoesNotPreventDoubleTap) {
  view->addGestureRecognizer(recognizer<ui::TapGestureRecognizer>("single", log));
  view->addGestureRecognizer(doubleTap(log));
  tap({50, 50});
  wait(0.1);
  tap({50, 50});
  wait(1);
  EXPECT_EQ(actions(log), (Log{"single:ended", "double:ended"}))
      << "the second tap is the double tap's: it fails the single tap, not the other way round";
}

// The photo of a picture card: a double tap delays the view's touches, so a single tap reaches
// the card (and its list) only once the double tap has failed; a double tap never reaches it.
TEST_F(GestureTest, DelaysTouchesBeganHoldsTheViewsTouchesUntilItFails) {
  auto photo = std::make_shared<ui::View>(Rect(10, 10, 200, 200));
  view->addSubview(photo);
  auto twice = doubleTap(log);
  twice->setDelaysTouchesBegan(true);
  photo->addGestureRecognizer(twice);

  down({50, 50});
  move({52, 50});
  EXPECT_TRUE(log.empty());
  up({52, 50});
  wait(0.3);
  EXPECT_TRUE(log.empty());
  wait(0.1);
  EXPECT_EQ(log, (Log{"view.began", "view.moved", "view.ended"}));

  log.clear();
  tap({50, 50});
  wait(0.1);
  tap({50, 50});
  wait(1);
  EXPECT_EQ(log, (Log{"double:ended"}));
}

TEST_F(GestureTest, PanMovesAViewClampedByItsHandler) {
  // A badge dragged over a photo, as the watermark and pin editors do it: move the centre by
  // the translation, keep the view inside its superview, then reset the translation.
  auto photo = logView("photo", Rect(0, 100, 300, 300));
  auto badge = std::make_shared<ui::View>(Rect(100, 100, 40, 40));
  photo->addSubview(badge);
  window->addSubview(photo);
  std::vector<Point> translations;
  auto pan = std::make_shared<ui::PanGestureRecognizer>();
  pan->addAction([&](ui::GestureRecognizer& r) {
    auto& p = static_cast<ui::PanGestureRecognizer&>(r);
    if (p.state() != State::Changed && p.state() != State::Ended) return;
    auto v = p.view();
    const Point t = p.translationInView(photo.get());
    translations.push_back(t);
    const gfx::Size bounds = v->superview()->bounds().size;
    const double w = v->frame().width(), h = v->frame().height();
    Point c{v->center().x + t.x, v->center().y + t.y};
    c.x = std::clamp(c.x, w / 2, bounds.width - w / 2);
    c.y = std::clamp(c.y, h / 2, bounds.height - h / 2);
    v->setCenter(c);
    p.setTranslation({0, 0}, photo.get());
  });
  badge->addGestureRecognizer(pan);
  std::vector<State> states;
  pan->addAction([&](ui::GestureRecognizer& r) { states.push_back(r.state()); });

  // 5 points: not yet a pan, the photo (which the badge passes touches to) sees the touch.
  down({120, 220});
  wait(0.016);
  move({125, 220});
  EXPECT_EQ(pan->state(), State::Possible);
  EXPECT_EQ(badge->center(), (Point{120, 120}));
  // On to 30 points right and 20 up: the pan begins at the first of these moves (its Began is
  // not handled, so the first change carries that movement too), then each change moves by the
  // movement since the last one.
  for (Point p : {Point{135, 215}, Point{145, 210}, Point{150, 200}}) {
    wait(0.016);
    move(p);
  }
  EXPECT_EQ(badge->center(), (Point{150, 100}));
  EXPECT_EQ(translations, (std::vector<Point>{{25, -10}, {5, -10}}));
  EXPECT_EQ(log, (Log{"photo.began", "photo.moved", "photo.cancelled"})) << "the pan took the touch";

  // Far past the left edge and below the bottom: the handler keeps the badge inside.
  wait(0.016);
  move({-200, 900});
  wait(0.016);
  up({-200, 900});
  EXPECT_EQ(badge->center(), (Point{20, 280}));
  EXPECT_EQ(states.front(), State::Began);
  EXPECT_EQ(states.back(), State::Ended);
  EXPECT_EQ(std::count(states.begin(), states.end(), State::Changed), 3);
  EXPECT_EQ(pan->state(), State::Possible) << "reset for the next pan";
}

TEST_F(GestureTest, PanTranslationAndVelocity) {
  auto pan = recognizer<ui::PanGestureRecognizer>("pan", log);
  // A view scaled by 2: its points are half the window's.
  auto scaled = std::make_shared<ui::View>(Rect(0, 0, 100, 100));
  scaled->setTransform(gfx::AffineTransform::scale(2, 2));
  window->addSubview(scaled);
  view->addGestureRecognizer(pan);

  down({300, 500});
  for (int i = 1; i <= 10; ++i) {
    wait(0.02);
    move({300 - 10.0 * i, 500});  // 500 points per second to the left
  }
  EXPECT_EQ(pan->translationInView(nullptr), (Point{-100, 0}));
  EXPECT_EQ(pan->translationInView(scaled.get()), (Point{-50, 0}));
  EXPECT_NEAR(pan->velocityInView(nullptr).x, -500, 1e-6);
  EXPECT_NEAR(pan->velocityInView(scaled.get()).x, -250, 1e-6);
  EXPECT_NEAR(pan->velocityInView(nullptr).y, 0, 1e-6);

  pan->setTranslation({10, 10}, scaled.get());
  EXPECT_EQ(pan->translationInView(nullptr), (Point{20, 20}));
  wait(0.02);
  move({190, 500});
  EXPECT_EQ(pan->translationInView(nullptr), (Point{10, 20}));

  // Resting before lifting leaves no speed.
  wait(0.3);
  up({190, 500});
  EXPECT_EQ(pan->velocityInView(nullptr), (Point{0, 0}));
  EXPECT_EQ(actions(log).front(), "pan:began");
  EXPECT_EQ(actions(log).back(), "pan:ended");

  // A touch that never moves far enough is no pan.
  log.clear();
  drag({100, 100}, {106, 104});
  EXPECT_TRUE(actions(log).empty());
}

TEST_F(GestureTest, PanNeedsItsNumberOfFingers) {
  auto pan = recognizer<ui::PanGestureRecognizer>("pan", log);
  pan->setMaximumNumberOfTouches(1);
  view->addGestureRecognizer(pan);
  down({100, 100}, 1);
  down({200, 100}, 2);
  move({100, 150}, 1);
  move({200, 150}, 2);
  up({100, 150}, 1);
  up({200, 150}, 2);
  EXPECT_EQ(pan->state(), State::Possible);
  EXPECT_TRUE(actions(log).empty());
}

TEST_F(GestureTest, LongPressBeginsAfterItsMinimumDuration) {
  auto press = recognizer<ui::LongPressGestureRecognizer>("press", log);
  view->addGestureRecognizer(press);

  down({100, 100});
  wait(0.49);
  move({105, 104});  // within the allowed movement
  EXPECT_EQ(press->state(), State::Possible);
  wait(0.02);
  EXPECT_EQ(log, (Log{"view.began", "view.moved", "view.cancelled", "press:began"}));
  move({150, 150});
  up({150, 150});
  EXPECT_EQ(log, (Log{"view.began", "view.moved", "view.cancelled", "press:began", "press:changed", "press:ended"}));

  // Too short, or moved too far while waiting: no press.
  log.clear();
  down({100, 100});
  wait(0.4);
  up({100, 100});
  wait(1);
  down({100, 100});
  wait(0.2);
  move({120, 100});
  wait(1);
  up({120, 100});
  EXPECT_TRUE(actions(log).empty());

  // A longer minimum is honoured.
  press->setMinimumPressDuration(1.0);
  log.clear();
  down({100, 100});
  wait(0.9);
  EXPECT_EQ(press->state(), State::Possible);
  wait(0.11);
  EXPECT_EQ(press->state(), State::Began);
  up({100, 100});
}

TEST_F(GestureTest, SwipeRecognisesOnlyItsDirections) {
  using namespace ui::SwipeDirection;
  const struct {
    const char* what;
    ui::SwipeDirectionMask direction;
    Point from, to;
    double seconds;
    bool fires;
  } cases[] = {
      {"right, allowed", Right, {50, 300}, {200, 310}, 0.2, true},
      {"left, only right allowed", Right, {200, 300}, {50, 300}, 0.2, false},
      {"left, allowed", Left | Right, {200, 300}, {50, 300}, 0.2, true},
      {"up, up or down allowed", Up | Down, {100, 400}, {110, 250}, 0.2, true},
      {"diagonal", Right, {50, 300}, {200, 450}, 0.2, false},
      {"too short", Right, {50, 300}, {90, 300}, 0.2, false},
      {"too slow", Right, {50, 300}, {120, 300}, 1.0, false},
  };
  for (const auto& c : cases) {
    auto swipe = recognizer<ui::SwipeGestureRecognizer>("swipe", log);
    swipe->setDirection(c.direction);
    view->addGestureRecognizer(swipe);
    log.clear();
    drag(c.from, c.to, 10, c.seconds / 10);
    wait(1);
    const bool fired = std::find(log.begin(), log.end(), "swipe:ended") != log.end();
    EXPECT_EQ(fired, c.fires) << c.what;
    view->removeGestureRecognizer(swipe.get());
  }
}

TEST_F(GestureTest, CancelsTouchesInViewDecidesWhatTheViewSees) {
  auto pan = recognizer<ui::PanGestureRecognizer>("pan", log);
  view->addGestureRecognizer(pan);
  drag({100, 100}, {100, 200}, 4);
  EXPECT_EQ(log, (Log{"view.began", "view.cancelled", "pan:began", "pan:changed", "pan:changed", "pan:changed",
                      "pan:ended"}));

  pan->setCancelsTouchesInView(false);
  log.clear();
  drag({100, 100}, {100, 200}, 2);
  EXPECT_EQ(log,
            (Log{"view.began", "pan:began", "view.moved", "pan:changed", "view.moved", "pan:ended", "view.ended"}));
}

TEST_F(GestureTest, DelegateMayRefuseBeginAndTouches) {
  auto delegate = std::make_shared<Delegate>();
  auto single = recognizer<ui::TapGestureRecognizer>("tap", log);
  single->setDelegate(delegate);
  view->addGestureRecognizer(single);

  delegate->begin = false;
  tap({100, 100});
  EXPECT_EQ(log, (Log{"view.began", "view.ended"})) << "refused: the view keeps its tap";
  EXPECT_EQ(delegate->beginAsked, 1);
  EXPECT_EQ(single->state(), State::Possible);

  // Only touches in the top half reach the recogniser (a tab bar's selected slot).
  delegate->begin = true;
  delegate->receive = [](const ui::Touch& t) { return t.locationInWindow.y < 300; };
  log.clear();
  tap({100, 500});
  EXPECT_EQ(log, (Log{"view.began", "view.ended"}));
  EXPECT_EQ(delegate->beginAsked, 1) << "a touch it never got asks nothing";
  log.clear();
  tap({100, 100});
  EXPECT_EQ(log, (Log{"view.began", "view.cancelled", "tap:ended"}));

  // A delegate that has gone answers nothing: the defaults hold.
  delegate.reset();
  log.clear();
  tap({100, 500});
  EXPECT_EQ(log.back(), "tap:ended");
}

TEST_F(GestureTest, EdgePanWinsOverAPanThatWaitsForIt) {
  // A navigation container with the back swipe, holding a list whose pan waits for it.
  auto edge = recognizer<ui::ScreenEdgePanGestureRecognizer>("edge", log);
  edge->setEdges(ui::RectEdge::Left);
  window->addGestureRecognizer(edge);
  auto list = recognizer<ui::PanGestureRecognizer>("list", log);
  list->requireGestureRecognizerToFail(edge);
  view->addGestureRecognizer(list);
  auto ours = [&] { return actions(log); };

  drag({5, 300}, {150, 310}, 3);
  EXPECT_EQ(ours(), (Log{"edge:began", "edge:changed", "edge:changed", "edge:ended"}));

  log.clear();
  drag({150, 300}, {300, 300}, 3);
  EXPECT_EQ(ours(), (Log{"list:began", "list:changed", "list:changed", "list:ended"})) << "not at the edge";

  // At the edge but moving along it: the back swipe fails, and the list, which waited, scrolls.
  log.clear();
  drag({5, 300}, {8, 100}, 3);
  EXPECT_EQ(ours(), (Log{"list:began", "list:changed", "list:changed", "list:ended"}));

  // The back swipe may not begin (a root screen): the list has it.
  auto delegate = std::make_shared<Delegate>();
  delegate->begin = false;
  edge->setDelegate(delegate);
  log.clear();
  drag({5, 300}, {150, 310}, 3);
  EXPECT_EQ(ours(), (Log{"list:began", "list:changed", "list:changed", "list:ended"}));
}

// A view under the finger may refuse a recogniser of its ancestors, as a button keeps its tap.
TEST_F(GestureTest, TouchedViewMayRefuseAnAncestorsRecogniser) {
  class Keeper : public ui::View {
   public:
    using View::View;
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer& r) override { return r.view().get() == this; }
  };
  auto keeper = std::make_shared<Keeper>(Rect(0, 0, 100, 100));
  view->addSubview(keeper);
  view->addGestureRecognizer(recognizer<ui::TapGestureRecognizer>("parent", log));
  keeper->addGestureRecognizer(recognizer<ui::LongPressGestureRecognizer>("own", log));

  tap({50, 50});
  EXPECT_TRUE(actions(log).empty());
  down({50, 50});
  wait(0.6);
  up({50, 50});
  EXPECT_EQ(actions(log), (Log{"own:began", "own:ended"})) << "its own recognisers are its business";
  log.clear();
  tap({200, 200});
  EXPECT_EQ(actions(log), (Log{"parent:ended"}));
}

TEST_F(GestureTest, SimultaneousRecognitionNeedsTheDelegate) {
  auto inner = std::make_shared<ui::View>(Rect(50, 50, 200, 200));
  view->addSubview(inner);
  auto innerPan = recognizer<ui::PanGestureRecognizer>("inner", log);
  auto outerPan = recognizer<ui::PanGestureRecognizer>("outer", log);
  inner->addGestureRecognizer(innerPan);
  view->addGestureRecognizer(outerPan);
  auto began = [&](const std::string& name) { return std::count(log.begin(), log.end(), name + ":began"); };

  drag({100, 100}, {150, 100}, 2);
  EXPECT_EQ(began("inner"), 1) << "the view under the finger goes first";
  EXPECT_EQ(began("outer"), 0);

  auto delegate = std::make_shared<Delegate>();
  delegate->simultaneous = true;
  outerPan->setDelegate(delegate);
  log.clear();
  drag({100, 100}, {150, 100}, 2);
  EXPECT_EQ(began("inner"), 1);
  EXPECT_EQ(began("outer"), 1);
}

// A handler may tear everything down: detach its recogniser, remove the views, drop the window.
TEST_F(GestureTest, HandlerMayTearDownTheScreen) {
  auto photo = logView("photo", Rect(0, 0, 200, 200));
  view->addSubview(photo);
  auto pan = std::make_shared<ui::PanGestureRecognizer>();
  auto twice = doubleTap(log);
  pan->addAction([&](ui::GestureRecognizer& r) {
    if (r.state() != State::Changed) return;
    photo->removeGestureRecognizer(twice.get());
    photo->removeGestureRecognizer(&r);
    view->removeFromSuperview();
    window.reset();
    photo.reset();
    log.push_back("torn down");
  });
  photo->addGestureRecognizer(pan);
  photo->addGestureRecognizer(twice);
  std::weak_ptr<ui::Window> weakWindow = window;
  auto w = window.get();
  ASSERT_TRUE(w->sendTouch(Phase::Began, {50, 50}).ok());
  ASSERT_TRUE(w->sendTouch(Phase::Moved, {50, 80}).ok());
  ASSERT_TRUE(w->sendTouch(Phase::Moved, {50, 90}).ok());
  EXPECT_EQ(log.back(), "torn down");
  EXPECT_TRUE(weakWindow.expired());
  view.reset();
  EXPECT_EQ(pan->view(), nullptr);
  wait(1);
  EXPECT_EQ(pan->state(), State::Possible);
}

TEST_F(GestureTest, DisablingOrDetachingInTheMiddle) {
  auto pan = recognizer<ui::PanGestureRecognizer>("pan", log);
  view->addGestureRecognizer(pan);
  down({100, 100});
  move({100, 130});
  pan->setEnabled(false);
  EXPECT_EQ(log.back(), "pan:cancelled");
  move({100, 160});
  up({100, 160});
  EXPECT_EQ(log.back(), "pan:cancelled") << "a disabled recogniser sees nothing more";
  pan->setEnabled(true);
  EXPECT_EQ(pan->state(), State::Possible);

  // A double tap waiting for its second tap is dropped when detached; its view gets the end it
  // was holding back, and the recogniser works again on another view.
  log.clear();
  auto twice = doubleTap(log);
  view->addGestureRecognizer(twice);
  tap({100, 100});
  EXPECT_EQ(log, (Log{"view.began"}));
  view->removeGestureRecognizer(twice.get());
  EXPECT_EQ(twice->view(), nullptr);
  EXPECT_EQ(log, (Log{"view.began", "view.ended"}));
  auto other = std::make_shared<ui::View>(Rect(0, 0, 200, 200));
  window->addSubview(other);
  other->addGestureRecognizer(twice);
  tap({100, 100});
  wait(0.1);
  tap({100, 100});
  EXPECT_EQ(log.back(), "double:ended");
}

}  // namespace
