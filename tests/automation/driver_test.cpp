// The automation driver: views found by what they show and tapped, typing through the first
// responder, touches timed so that recognisers see taps, double taps, long presses, drags and
// swipes, refusals of what a finger cannot do, and time on both clocks.
#include "platform/automation/driver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/foundation/files.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/gestures/long_press_gesture_recognizer.h"
#include "platform/ui/gestures/pan_gesture_recognizer.h"
#include "platform/ui/gestures/swipe_gesture_recognizer.h"
#include "platform/ui/gestures/tap_gesture_recognizer.h"
#include "platform/web/web_view.h"
#include "tests/automation/login_scene.h"

namespace {

using automation::Driver;
using automation::ViewQuery;
using gfx::Point;
using gfx::Rect;
using State = ui::GestureRecognizer::State;

#define ASSERT_OK(expr)                                          \
  do {                                                           \
    const fnd::Status s_ = (expr);                               \
    ASSERT_TRUE(s_.ok()) << #expr << ": " << s_.error().message; \
  } while (0)

double now() { return fnd::RunLoop::main().now(); }

class DriverTest : public kvtest::LoginSceneTest {
 protected:
  std::shared_ptr<ui::Label> label(const Rect& frame, const std::string& text, ui::View* parent = nullptr) {
    auto l = std::make_shared<ui::Label>(frame);
    l->setText(text);
    (parent ? parent : window.get())->addSubview(l);
    return l;
  }
  std::shared_ptr<ui::View> container(const Rect& frame, bool clips) {
    auto v = std::make_shared<ui::View>(frame);
    v->setClipsToBounds(clips);
    window->addSubview(v);
    return v;
  }
};

TEST_F(DriverTest, TapsTheButtonFoundByItsTitleAndTypesIntoTheFields) {
  int userEdits = 0;
  user->addAction(this, ui::ControlEvent::EditingChanged, [&](ui::Control&) { ++userEdits; });

  const auto nobody = driver->type("x");
  ASSERT_FALSE(nobody.ok());
  EXPECT_EQ(nobody.error().code, automation::kNoTextInput);
  EXPECT_NE(nobody.error().message.find("tap one first"), std::string::npos);

  ASSERT_OK(driver->tap(ViewQuery::text("用户名")));  // the placeholder of the empty field
  ASSERT_TRUE(user->isEditing());
  // One edit per character as a person sees it: the family emoji is one key; the line break is
  // the return key, whose action moves the focus on to the password field.
  const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
  ASSERT_OK(driver->type("小明" + family + "\nabc"));
  EXPECT_EQ(user->text(), "小明" + family);
  EXPECT_EQ(userEdits, 3);
  EXPECT_EQ(password->text(), "abc");
  EXPECT_TRUE(password->isEditing());

  ASSERT_OK(driver->deleteBackward(2));
  EXPECT_EQ(password->text(), "a");
  ASSERT_OK(driver->deleteBackward(50));  // stops once the field is empty
  EXPECT_EQ(password->text(), "");
  ASSERT_OK(driver->type("pw"));

  // The button, not the label inside it that draws the same title.
  auto found = driver->findByText("登录");
  ASSERT_TRUE(found.ok()) << found.error().message;
  EXPECT_EQ(found->get(), button.get());
  ASSERT_OK(driver->tapView(**found));
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(status->text(), "小明" + family + " / pw");
  EXPECT_EQ(driver->findByText("小明" + family + " / pw")->get(), status.get());

  // Pressing return in the last field (no action of its own) leaves it editing; a field's
  // text replaces its placeholder as what it shows.
  ASSERT_OK(driver->pressReturn());
  EXPECT_TRUE(password->isEditing());
  EXPECT_FALSE(driver->findByText("密码").ok());
  EXPECT_EQ(driver->findByText("pw")->get(), password.get());

  // Typing stops, with a clear error, when the focus goes away part way.
  password->addAction(this, ui::ControlEvent::EditingDidEndOnExit, [](ui::Control&) {});
  const auto cut = driver->type("x\nyz");
  ASSERT_FALSE(cut.ok());
  EXPECT_EQ(cut.error().code, automation::kNoTextInput);
  EXPECT_NE(cut.error().message.find("after 2 of 4 characters"), std::string::npos) << cut.error().message;
  EXPECT_EQ(password->text(), "pwx");
}

TEST_F(DriverTest, FindsOnlyWhatCanBeSeenFrontMostFirst) {
  auto hiddenLabel = label(Rect(20, 320, 100, 20), "藏");
  hiddenLabel->setHidden(true);
  label(Rect(20, 340, 100, 20), "淡")->setAlpha(0.005);
  label(Rect(400, 10, 50, 20), "外");  // right of the window
  auto clip = container(Rect(0, 400, 100, 40), true);
  label(Rect(0, 50, 80, 20), "剪", clip.get());  // below the clipping container's bounds
  auto hiddenParent = container(Rect(0, 450, 200, 40), false);
  hiddenParent->setHidden(true);
  auto underHidden = label(Rect(0, 0, 80, 20), "父藏", hiddenParent.get());
  underHidden->setAccessibilityIdentifier("under-hidden");
  auto unclipped = container(Rect(150, 400, 100, 40), false);
  auto spills = label(Rect(0, 50, 80, 20), "溢", unclipped.get());  // no clipping: still seen
  auto back = label(Rect(20, 500, 100, 20), "同");
  auto front = label(Rect(20, 520, 100, 20), "同");

  for (const char* text : {"藏", "淡", "外", "剪", "父藏"}) {
    SCOPED_TRACE(text);
    auto r = driver->findByText(text);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, automation::kNotFound);
    EXPECT_EQ(r.error().message, std::string("no visible view shows \"") + text + "\"");
  }
  EXPECT_EQ(driver->findByText("溢")->get(), spills.get());
  auto both = automation::findViews(*window, ViewQuery::text("同"));
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0].get(), front.get());
  EXPECT_EQ(both[1].get(), back.get());

  // By identifier and class a view that cannot be seen is found (after the visible ones), and
  // tapping it says why it cannot be tapped.
  auto hidden = driver->findByAccessibilityIdentifier("under-hidden");
  ASSERT_TRUE(hidden.ok());
  const auto refused = driver->tapView(**hidden);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().code, automation::kNotVisible);
  EXPECT_EQ(driver->findByClassName("Button")->get(), button.get());
  auto labels = automation::findViews(*window, ViewQuery::className("Label"));
  ASSERT_FALSE(labels.empty());
  EXPECT_EQ(labels.front().get(), front.get());
  // Those that cannot be seen come last, the back-most of them last of all.
  EXPECT_EQ(labels.back().get(), hiddenLabel.get());
  EXPECT_EQ(labels[labels.size() - 5].get(), underHidden.get());
  EXPECT_EQ(driver->findByAccessibilityIdentifier("nobody").error().message,
            "no view has the accessibility identifier \"nobody\"");
  EXPECT_EQ(driver->findByText("").error().code, automation::kInvalidArgument);
}

TEST_F(DriverTest, TapsTheMiddleOfWhatCanBeSeenOfAClippedView) {
  auto clip = container(Rect(0, 500, 100, 40), true);
  auto half = std::make_shared<ui::Button>(Rect(50, 10, 100, 20));  // its right half is cut off
  half->setTitle("半", ui::ControlStates::Normal);
  int taps = 0;
  half->addAction(this, ui::ControlEvent::TouchUpInside, [&](ui::Control&) { ++taps; });
  clip->addSubview(half);

  EXPECT_EQ(automation::visibleRect(*half, *window), Rect(50, 510, 50, 20));
  ASSERT_OK(driver->tap(ViewQuery::text("半")));
  EXPECT_EQ(taps, 1);

  auto elsewhere = std::make_shared<ui::Window>();
  auto stranger = std::make_shared<ui::View>(Rect(0, 0, 50, 50));
  elsewhere->addSubview(stranger);
  EXPECT_EQ(driver->tapView(*stranger).error().code, automation::kNotVisible);
}

// A view with a single tap that waits for a double tap to fail, the way the app's cards have.
TEST_F(DriverTest, TapsAndDoubleTapsReachTheirRecognizers) {
  auto card = container(Rect(0, 320, 375, 200), false);
  int singles = 0, doubles = 0;
  auto single = std::make_shared<ui::TapGestureRecognizer>([&](ui::GestureRecognizer&) { ++singles; });
  auto twice = std::make_shared<ui::TapGestureRecognizer>([&](ui::GestureRecognizer&) { ++doubles; });
  twice->setNumberOfTapsRequired(2);
  single->requireGestureRecognizerToFail(twice);
  card->addGestureRecognizer(single);
  card->addGestureRecognizer(twice);

  ASSERT_OK(driver->doubleTap({100, 400}));
  ASSERT_OK(driver->wait(1));
  EXPECT_EQ(doubles, 1);
  EXPECT_EQ(singles, 0);

  // Two separate taps at the same place stay two single taps.
  ASSERT_OK(driver->tap({100, 400}));
  ASSERT_OK(driver->tap({100, 400}));
  ASSERT_OK(driver->wait(1));
  EXPECT_EQ(singles, 2);
  EXPECT_EQ(doubles, 1);
}

TEST_F(DriverTest, LongPressesDragsAndSwipesReachTheirRecognizers) {
  auto pad = container(Rect(0, 320, 375, 300), false);
  std::vector<std::pair<State, double>> presses;
  auto press = std::make_shared<ui::LongPressGestureRecognizer>(
      [&](ui::GestureRecognizer& r) { presses.emplace_back(r.state(), now()); });
  pad->addGestureRecognizer(press);

  const double start = now();
  ASSERT_OK(driver->longPress({100, 400}, 0.8));
  ASSERT_EQ(presses.size(), 2u);
  EXPECT_EQ(presses[0].first, State::Began);
  EXPECT_NEAR(presses[0].second - start, 0.5, 1e-9);
  EXPECT_EQ(presses[1].first, State::Ended);
  EXPECT_NEAR(presses[1].second - start, 0.8, 1e-9);
  presses.clear();
  ASSERT_OK(driver->longPress({100, 400}, 0.3));  // too short to count
  EXPECT_TRUE(presses.empty());
  pad->removeGestureRecognizer(press.get());

  // A drag along a bent path: the pan follows the finger through the bend to the end.
  std::vector<State> states;
  Point deepest;
  std::shared_ptr<ui::PanGestureRecognizer> pan;
  pan = std::make_shared<ui::PanGestureRecognizer>([&](ui::GestureRecognizer& r) {
    states.push_back(r.state());
    const Point p = r.locationInView(nullptr);
    if (p.y > deepest.y) deepest = p;
  });
  pad->addGestureRecognizer(pan);
  ASSERT_OK(driver->drag({{50, 350}, {150, 550}, {250, 350}}, 0.5, 20));
  ASSERT_GE(states.size(), 3u);
  EXPECT_EQ(states.front(), State::Began);
  EXPECT_EQ(states[1], State::Changed);
  EXPECT_EQ(states.back(), State::Ended);
  EXPECT_NEAR(deepest.x, 150, 1e-6);
  EXPECT_NEAR(deepest.y, 550, 1e-6);
  EXPECT_EQ(pan->translationInView(nullptr), Point(200, 0));
  pad->removeGestureRecognizer(pan.get());

  // Swipes from the middle of the window, in the recogniser's direction only.
  int lefts = 0;
  auto swipe = std::make_shared<ui::SwipeGestureRecognizer>([&](ui::GestureRecognizer&) { ++lefts; });
  swipe->setDirection(ui::SwipeDirection::Left);
  window->addGestureRecognizer(swipe);
  ASSERT_OK(driver->swipe(automation::SwipeDirection::Left));
  EXPECT_EQ(lefts, 1);
  ASSERT_OK(driver->swipe(automation::SwipeDirection::Up));
  ASSERT_OK(driver->swipe(automation::SwipeDirection::Right, Point{20, 300}));
  EXPECT_EQ(lefts, 1);
}

TEST_F(DriverTest, RefusesWhatAFingerCannotDo) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::function<fnd::Status()> act;
    long code;
  };
  const Case cases[] = {
      {"tap left of the window",
       [&] {
         return driver->tap(Point{-1, 10});
       },
       automation::kOutsideWindow},
      {"tap on the right edge",
       [&] {
         return driver->tap(Point{375, 10});
       },
       automation::kOutsideWindow},
      {"tap at NaN",
       [&] {
         return driver->tap(Point{nan, 10});
       },
       automation::kOutsideWindow},
      {"long press of no time",
       [&] {
         return driver->longPress({10, 10}, 0);
       },
       automation::kInvalidArgument},
      {"drag of one point",
       [&] {
         return driver->drag({{10, 10}});
       },
       automation::kInvalidArgument},
      {"drag off the screen",
       [&] {
         return driver->drag({{10, 10}, {10, 700}});
       },
       automation::kOutsideWindow},
      {"drag of no time",
       [&] {
         return driver->drag({{10, 10}, {10, 70}}, 0);
       },
       automation::kInvalidArgument},
      {"swipe at the edge",
       [&] {
         return driver->swipe(automation::SwipeDirection::Right, Point{340, 300});
       },
       automation::kInvalidArgument},
      {"wait back in time", [&] { return driver->wait(-1); }, automation::kInvalidArgument},
      {"backspace -1 times", [&] { return driver->deleteBackward(-1); }, automation::kInvalidArgument},
      {"return without a field", [&] { return driver->pressReturn(); }, automation::kNoTextInput},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto s = c.act();
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().domain, automation::kErrorDomain);
    EXPECT_EQ(s.error().code, c.code);
  }
  EXPECT_EQ(driver->tap(Point{-1, 10}).error().message, "the point (-1, 10) is outside the window (375 x 667 points)");
  // Nothing was left down: a plain tap still works.
  ASSERT_OK(driver->tap(ViewQuery::accessibilityIdentifier("login")));
  EXPECT_EQ(presses, 1);
}

TEST_F(DriverTest, WaitsOnTheVirtualClockAndForIdle) {
  auto& loop = fnd::RunLoop::main();
  std::vector<std::string> ran;
  loop.postDelayed(1.0, [&] { ran.push_back("timer"); });
  loop.post([&] {
    ran.push_back("posted");
    loop.post([&] { ran.push_back("posted by posted"); });
  });
  ASSERT_OK(driver->waitForIdle());
  EXPECT_EQ(ran, (std::vector<std::string>{"posted", "posted by posted"}));
  EXPECT_EQ(now(), 0.0) << "idle does not move virtual time";
  ASSERT_OK(driver->wait(1.5));
  EXPECT_EQ(ran.back(), "timer");
  EXPECT_EQ(now(), 1.5);
}

TEST_F(DriverTest, WaitsForATextOrAPagesTextUntilItShows) {
  auto page = std::make_shared<ui::WebView>(Rect{0, 300, 375, 200});
  window->addSubview(page);
  fnd::RunLoop::main().postDelayed(1.0, [&] { page->loadHTMLString("<p>方块是蓝色的</p>", std::nullopt); });
  ASSERT_OK(driver->waitForPageText("蓝色", 5));
  EXPECT_GE(now(), 1.0);
  const auto missing = driver->waitForPageText("红色", 2);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().code, automation::kNotFound);
  EXPECT_EQ(missing.error().message, "no visible web page showed \"红色\" within 2 seconds");

  page->setHidden(true);
  EXPECT_FALSE(driver->waitForPageText("蓝色", 1).ok()) << "a hidden page shows nothing";
  fnd::RunLoop::main().postDelayed(0.5, [&] { label({20, 200, 200, 30}, "后来的字"); });
  ASSERT_OK(driver->waitForText("后来的字", 1));
}

TEST_F(DriverTest, WaitsForIdleOnTheRealClock) {
  auto& loop = fnd::RunLoop::main();
  loop.useRealClock();
  std::vector<std::string> ran;
  loop.post([&] {
    ran.push_back("posted");
    loop.post([&] { ran.push_back("posted by posted"); });
  });
  const auto s = driver->waitForIdle(5);
  loop.resetToVirtualClock();
  ASSERT_TRUE(s.ok()) << s.error().message;
  EXPECT_EQ(ran, (std::vector<std::string>{"posted", "posted by posted"}));
}

TEST_F(DriverTest, DumpsTextThatIsNotValidUtf8WithReplacements) {
  status->setText("ok \xFF");
  const auto path = scratch("dump") / "tree.json";
  ASSERT_OK(driver->dumpToFile(path));
  auto text = fnd::files::read(path);
  ASSERT_TRUE(text.ok());
  const auto tree = nlohmann::json::parse(*text);
  EXPECT_EQ(tree["class"], "Window");
  EXPECT_NE(text->find("ok \xEF\xBF\xBD"), std::string::npos);
}

}  // namespace
