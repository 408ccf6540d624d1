/*
 * Tests Control through a fixture that puts one 40 x 40 control at (100, 100) in a white window.
 * Touches are driven with kvtest::Finger, and the tests cover state flags and their view-tree
 * dump, hit testing with edge insets, and the action table keyed by owner. The last tests check
 * Touch coordinate conversion and three other views: Switch, ActivityIndicatorView and
 * PageControl. The fixture's record() attaches a logging action for every event in kEventNames, so
 * a test can compare the `events` log with the names it expects. Tests clear that log just before
 * each step they check.
 */
#include "platform/ui/controls/control.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/view_tree_dump.h"
#include "platform/ui/controls/activity_indicator_view.h"
#include "platform/ui/controls/page_control.h"
#include "platform/ui/controls/switch.h"
#include "platform/ui/core/window.h"
#include "tests/support/test_env.h"
#include "tests/ui/control_test_support.h"

namespace {

using gfx::Point;
using gfx::Rect;
using ui::Control;
namespace Ev = ui::ControlEvent;

// These are the only events record() listens to. An event missing from this list is never logged,
// so an expected {} means only that none of these nine fired.
const std::vector<std::pair<ui::ControlEvents, std::string>> kEventNames = {
    {Ev::TouchDown, "down"},
    {Ev::TouchUpInside, "up-inside"},
    {Ev::TouchUpOutside, "up-outside"},
    {Ev::TouchCancel, "cancel"},
    {Ev::ValueChanged, "value"},
    {Ev::EditingDidBegin, "edit-begin"},
    {Ev::EditingChanged, "edit-change"},
    {Ev::EditingDidEnd, "edit-end"},
    {Ev::EditingDidEndOnExit, "edit-exit"},
};

class ControlTest : public kvtest::TestEnvironment {
 protected:
  // Runs the base environment setup first, then adds the fixture control, which spans x and y from
  // 100 to 140 in window points.
  void SetUp() override {
    TestEnvironment::SetUp();
    window = kvtest::whiteWindow();
    control = std::make_shared<Control>(Rect(100, 100, 40, 40));
    window->addSubview(control);
  }
  // Records every event of `c` by name.
  void record(Control& c) {
    // Adds one action per event, all owned by the fixture, so removeActions(this, ...) would drop
    // them. The init-capture copies each name into its lambda, which outlives the loop.
    for (const auto& [event, name] : kEventNames)
      c.addAction(this, event, [this, name = name](Control&) { events.push_back(name); });
  }
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<Control> control;
  // Filled by record()'s actions in the order the control sends events.
  std::vector<std::string> events;
};

// Each case drives one finger: d = down, m = move, u = up, c = cancel, at a window point; the
// events sent and the highlighted state are checked after every step.
TEST_F(ControlTest, TouchTrackingSendsEventsAndHighlights) {
  struct Step {
    char what;
    Point at;
    std::vector<std::string> events;
    bool highlighted;
  };
  struct Case {
    const char* name;
    gfx::EdgeInsets insets;
    bool enabled;
    std::vector<Step> steps;
  };
  // Measured against the 100..140 bounds: `in` is 20 points inside, `out` is 20 points past the
  // right edge, and `edge` is the last half point still inside. x 140, used below, already counts
  // as outside.
  const Point in{120, 120}, out{160, 120}, edge{139.5, 139.5};
  const Case cases[] = {
      {"tap", {}, true, {{'d', in, {"down"}, true}, {'u', in, {"up-inside"}, false}}},
      {"tap on the last point inside", {}, true, {{'d', edge, {"down"}, true}, {'u', edge, {"up-inside"}, false}}},
      {"drag out and let go",
       {},
       true,
       {{'d', in, {"down"}, true}, {'m', out, {}, false}, {'u', out, {"up-outside"}, false}}},
      {"drag out and back in",
       {},
       true,
       {{'d', in, {"down"}, true}, {'m', out, {}, false}, {'m', in, {}, true}, {'u', in, {"up-inside"}, false}}},
      {"lifted just outside the bounds",
       {},
       true,
       {{'d', in, {"down"}, true}, {'u', {140, 120}, {"up-outside"}, false}}},
      {"cancelled", {}, true, {{'d', in, {"down"}, true}, {'c', in, {"cancel"}, false}}},
      {"disabled", {}, false, {{'d', in, {}, false}, {'u', in, {}, false}}},
      // Insets of -10: the touch area is (90, 90) to (150, 150).
      {"enlarged: lifted 8 points outside",
       {-10, -10, -10, -10},
       true,
       {{'d', {95, 95}, {"down"}, true}, {'m', {148, 120}, {}, true}, {'u', {148, 120}, {"up-inside"}, false}}},
      {"enlarged: lifted 12 points outside",
       {-10, -10, -10, -10},
       true,
       {{'d', in, {"down"}, true}, {'m', {152, 120}, {}, false}, {'u', {152, 120}, {"up-outside"}, false}}},
      {"shrunk touch area", {5, 5, 5, 5}, true, {{'d', in, {"down"}, true}, {'u', {102, 120}, {"up-outside"}, false}}},
  };
  // Each case gets a fresh control, so highlight, tracking and recorded actions never carry over.
  // It is removed at the end, leaving the fixture control alone in the window.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto ctl = std::make_shared<Control>(Rect(100, 100, 40, 40));
    window->addSubview(ctl);
    // Negative insets grow the area that counts as inside and positive ones shrink it. With 5 on
    // each side the area is 105..135, so lifting at x 102 is outside even though it is within the
    // bounds.
    ctl->setHitTestEdgeInsets(c.insets);
    ctl->setEnabled(c.enabled);
    record(*ctl);
    kvtest::Finger finger(*ctl);
    for (const auto& step : c.steps) {
      // Cleared at each step so the check covers only what that one call sent.
      events.clear();
      switch (step.what) {
        case 'd': finger.down(step.at); break;
        case 'm': finger.move(step.at); break;
        case 'u': finger.up(step.at); break;
        case 'c': finger.cancel(); break;
      }
      EXPECT_EQ(events, step.events) << "after " << step.what;
      EXPECT_EQ(ctl->isHighlighted(), step.highlighted) << "after " << step.what;
    }
    // Every case ends on an up or a cancel, after which the control must have stopped tracking.
    EXPECT_FALSE(ctl->isTracking());
    ctl->removeFromSuperview();
  }
}

TEST_F(ControlTest, StatesAndTheirFlags) {
  // Normal is the empty state. The flags then combine with |, and disabling adds Disabled while
  // Selected stays.
  EXPECT_EQ(control->state(), ui::ControlStates::Normal);
  control->setSelected(true);
  control->setHighlighted(true);
  EXPECT_EQ(control->state(), ui::ControlStates::Selected | ui::ControlStates::Highlighted);
  control->setHighlighted(false);
  control->setEnabled(false);
  EXPECT_EQ(control->state(), ui::ControlStates::Selected | ui::ControlStates::Disabled);

  // The fixture's control is expected to be the window's first child in the dump, and its keys
  // mirror the flags set above.
  const fnd::Value node = render::dumpViewTree(*window)["children"][0];
  EXPECT_EQ(node["class"], "Control");
  EXPECT_EQ(node["selected"], true);
  EXPECT_EQ(node["enabled"], false);
  EXPECT_EQ(node["highlighted"], false);
}

TEST_F(ControlTest, DisablingUnderTheFingerCancelsTheTouch) {
  record(*control);
  kvtest::Finger finger(*control);
  finger.down({120, 120});
  // Disabling mid-touch must clear highlight and tracking at once, not wait for the next touch
  // event.
  control->setEnabled(false);
  EXPECT_FALSE(control->isHighlighted());
  EXPECT_FALSE(control->isTracking());
  // Discards the down event and anything disabling sent, so only what the lift sends is checked.
  events.clear();
  finger.up({120, 120});
  EXPECT_TRUE(events.empty()) << "a disabled control sends nothing for the rest of the touch";
}

TEST_F(ControlTest, ASecondFingerIsNotFollowed) {
  record(*control);
  kvtest::Finger first(*control), second(*control);
  first.down({120, 120});
  second.down({125, 125});  // ignored: already tracking
  // This point is far outside the bounds, so if this finger were being tracked the highlight would
  // turn off.
  second.move({300, 300});
  EXPECT_TRUE(control->isHighlighted()) << "the second finger's moves do not count";
  events.clear();
  second.up({300, 300});
  EXPECT_TRUE(events.empty());
  // Only the first finger's lift ends the touch, inside the control, with a single up-inside.
  first.up({120, 120});
  EXPECT_EQ(events, std::vector<std::string>{"up-inside"});
}

// Hit testing with insets of -10: a touch 10 points outside reaches the control, except when
// it is disabled (the touch goes to the view behind) or hidden.
TEST_F(ControlTest, EnlargedTouchAreaInHitTesting) {
  // Insets of -10 on every side make the touch area 90..150 on both axes. The getter returns the
  // insets exactly as set.
  control->setHitTestEdgeInsets({-10, -10, -10, -10});
  EXPECT_EQ(control->hitTestEdgeInsets(), (gfx::EdgeInsets{-10, -10, -10, -10}));
  struct Case {
    Point at;
    bool reaches;
  };
  // (90, 120) lies exactly on the enlarged left edge and reaches the control. (120, 89.5) and
  // (150.5, 120) are half a point beyond the area. (149.5, 149.5) is the last half point inside
  // the corner.
  for (const Case& c : {Case{{90, 120}, true}, Case{{149.5, 149.5}, true}, Case{{120, 89.5}, false},
                        Case{{150.5, 120}, false}, Case{{120, 120}, true}}) {
    SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
    EXPECT_EQ(window->hitTest(c.at) == control, c.reaches);
  }
  control->setEnabled(false);
  // hitTest returning the window itself means no subview took the point.
  EXPECT_EQ(window->hitTest({90, 120}), window);
  EXPECT_EQ(window->hitTest({120, 120}), window) << "a disabled control lets touches through";
  // (-10, 20) is in the control's own coordinates. It is 10 points left of the bounds, so it would
  // fall inside the enlarged area if the control were enabled and shown.
  EXPECT_FALSE(control->pointInside({-10, 20})) << "disabled: the plain bounds";
  control->setEnabled(true);
  control->setHidden(true);
  EXPECT_EQ(window->hitTest({90, 120}), window);
  EXPECT_FALSE(control->pointInside({-10, 20})) << "hidden: the plain bounds";
}

TEST_F(ControlTest, ActionsAreAddedRemovedAndSentByOwner) {
  std::vector<std::string> calls;
  // The owners serve only as address keys; their int values are never read.
  int ownerA = 0, ownerB = 0;
  // One action registered for two events at once. It still counts once in allControlEvents and
  // runs once per send.
  control->addAction(&ownerA, Ev::TouchUpInside | Ev::ValueChanged, [&](Control& sender) {
    EXPECT_EQ(&sender, control.get());
    calls.push_back("a");
  });
  control->addAction(&ownerB, Ev::TouchUpInside, [&](Control&) { calls.push_back("b"); });
  control->addAction(&ownerA, Ev::TouchUpInside, [&](Control&) { calls.push_back("a2"); });
  // The union of the events of all actions, whatever their owner.
  EXPECT_EQ(control->allControlEvents(), Ev::TouchUpInside | Ev::ValueChanged);

  control->sendActionsForControlEvents(Ev::TouchUpInside);
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "a2"})) << "in the order added";
  calls.clear();
  control->sendActionsForControlEvents(Ev::TouchUpInside | Ev::ValueChanged);
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "a2"})) << "once each, even for two events";

  calls.clear();
  // Removes ownerA's TouchUpInside actions: all of "a2" and the TouchUpInside half of "a". "a"
  // still answers ValueChanged.
  control->removeActions(&ownerA, Ev::TouchUpInside);
  EXPECT_TRUE(control->hasActions(&ownerA, Ev::ValueChanged)) << "the other event stays";
  EXPECT_FALSE(control->hasActions(&ownerA, Ev::TouchUpInside));
  control->sendActionsForControlEvents(Ev::TouchUpInside);
  EXPECT_EQ(calls, std::vector<std::string>{"b"});
  // With no events given, nullptr removes the actions of every owner, including ownerB's, so no
  // events remain.
  control->removeActions(nullptr);
  EXPECT_FALSE(control->hasActions(nullptr));
  EXPECT_EQ(control->allControlEvents(), 0u);
}

TEST_F(ControlTest, AnActionMayRemoveOthersOrReleaseTheControl) {
  std::vector<std::string> calls;
  int first = 0, second = 0;
  control->addAction(&first, Ev::TouchUpInside, [&](Control& c) {
    calls.push_back("first");
    // Runs during the send, so "second", which was added after it, must not be called in that same
    // send.
    c.removeActions(&second);
  });
  control->addAction(&second, Ev::TouchUpInside, [&](Control&) { calls.push_back("second"); });
  control->sendActionsForControlEvents(Ev::TouchUpInside);
  EXPECT_EQ(calls, std::vector<std::string>{"first"});

  // The screen closes on a tap: the control loses its last owner inside its own action.
  std::weak_ptr<Control> weak = control;
  // Added after "first", so a tap runs "first" and then this action, which leaves "closed" as the
  // last log entry.
  control->addAction(&first, Ev::TouchUpInside, [&](Control& c) {
    c.removeFromSuperview();
    // Drops the fixture's pointer, the last owner once the control is out of the window, while the
    // control is still sending.
    control.reset();
    calls.push_back("closed");
  });
  // The shared pointer from lock() dies at the end of this statement, so the fixture's pointer is
  // the only owner going into the touch.
  kvtest::Finger finger(*weak.lock());
  finger.down({120, 120});
  finger.up({120, 120});
  EXPECT_EQ(calls.back(), "closed");
  EXPECT_TRUE(weak.expired()) << "released once the touch is done";
}

TEST_F(ControlTest, TouchLocationsConvertToTheView) {
  auto panel = std::make_shared<ui::View>(Rect(50, 60, 200, 200));
  // The frame origin is (50, 60) and the bounds origin (0, 10), so a window point maps to (x - 50,
  // y - 60 + 10). (80, 95) gives (30, 45), and (70, 90) gives (20, 40).
  panel->setBounds(Rect(0, 10, 200, 200));  // scrolled by 10
  window->addSubview(panel);
  ui::Touch touch;
  touch.locationInWindow = {80, 95};
  touch.previousLocationInWindow = {70, 90};
  EXPECT_EQ(touch.locationInView(panel.get()), (Point{30, 45}));
  EXPECT_EQ(touch.previousLocationInView(panel.get()), (Point{20, 40}));
  // nullptr means window coordinates, which come back unchanged.
  EXPECT_EQ(touch.locationInView(nullptr), (Point{80, 95}));
}

TEST_F(ControlTest, SwitchTogglesOnTapOnly) {
  auto sw = std::make_shared<ui::Switch>(Rect(10, 200, 100, 100));
  window->addSubview(sw);
  // Only the size is replaced. The origin (10, 200) comes from the given rect, so the switch spans
  // x 10..61 and y 200..231.
  EXPECT_EQ(sw->frame(), Rect(10, 200, 51, 31)) << "the switch keeps its own size";
  record(*sw);

  // Even with the second argument set, a change made in code sends no value event.
  sw->setOn(true, true);
  EXPECT_TRUE(sw->isOn());
  EXPECT_TRUE(events.empty()) << "setting from code sends nothing";

  kvtest::Finger finger(*sw);
  // (30, 210) lies inside the switch. The tap turns it from on to off, and the value event is sent
  // between down and up-inside.
  finger.down({30, 210});
  finger.up({30, 210});
  EXPECT_FALSE(sw->isOn());
  EXPECT_EQ(events, (std::vector<std::string>{"down", "value", "up-inside"}));

  events.clear();
  finger.down({30, 210});
  // (200, 400) is outside the switch, so the lift is an up-outside and the value stays.
  finger.move({200, 400});
  finger.up({200, 400});
  EXPECT_FALSE(sw->isOn()) << "a touch that leaves does not toggle";
  EXPECT_EQ(events, (std::vector<std::string>{"down", "up-outside"}));

  // A disabled switch ignores the whole tap: it stays off and the dump agrees.
  sw->setEnabled(false);
  finger.down({30, 210});
  finger.up({30, 210});
  EXPECT_FALSE(sw->isOn());
  EXPECT_EQ(render::dumpViewTree(*sw)["on"], false);
}

TEST_F(ControlTest, ActivityIndicatorShowsOnlyWhileAnimating) {
  struct Case {
    ui::ActivityIndicatorStyle style;
    gfx::Size size;
  };
  for (const Case& c :
       {Case{ui::ActivityIndicatorStyle::WhiteLarge, {37, 37}}, Case{ui::ActivityIndicatorStyle::White, {20, 20}},
        Case{ui::ActivityIndicatorStyle::Gray, {20, 20}}}) {
    // Each style fixes the size, and the point given becomes the frame origin.
    ui::ActivityIndicatorView spinner(c.style, {5, 6});
    EXPECT_EQ(spinner.frame(), Rect({5, 6}, c.size));
    EXPECT_TRUE(spinner.isHidden()) << "stopped, so hidden";
    spinner.startAnimating();
    EXPECT_TRUE(spinner.isAnimating());
    EXPECT_FALSE(spinner.isHidden());
    spinner.stopAnimating();
    EXPECT_TRUE(spinner.isHidden());
  }
  // Built without an origin. The Gray style's colour is mid grey.
  ui::ActivityIndicatorView gray(ui::ActivityIndicatorStyle::Gray);
  EXPECT_EQ(gray.color(), gfx::Color::rgb(128, 128, 128));
  // With this off, stopping no longer hides the view, so it stays as set.
  gray.setHidesWhenStopped(false);
  gray.setHidden(false);
  gray.stopAnimating();
  EXPECT_FALSE(gray.isHidden()) << "kept on screen when it does not hide";
  // Turning it back on while stopped hides the view at once.
  gray.setHidesWhenStopped(true);
  EXPECT_TRUE(gray.isHidden());
}

TEST_F(ControlTest, PageControlKeepsTheCurrentPageWithinThePages) {
  ui::PageControl pages(Rect(0, 0, 100, 37));
  pages.setNumberOfPages(3);
  // 5 with three pages clamps to the last index, 2. Cutting to two pages then pulls it to 1, and
  // -1 clamps to 0.
  pages.setCurrentPage(5);
  EXPECT_EQ(pages.currentPage(), 2);
  pages.setNumberOfPages(2);
  EXPECT_EQ(pages.currentPage(), 1);
  pages.setCurrentPage(-1);
  EXPECT_EQ(pages.currentPage(), 0);
  // A negative count is stored as zero pages.
  pages.setNumberOfPages(-4);
  EXPECT_EQ(pages.numberOfPages(), 0);
  // Three pages need 39 points of width. The height is 37 for any count, even zero.
  EXPECT_EQ(ui::PageControl::sizeForNumberOfPages(3), (gfx::Size{39, 37}));
  EXPECT_EQ(ui::PageControl::sizeForNumberOfPages(0), (gfx::Size{0, 37}));
  pages.setNumberOfPages(3);
  // The 39-point row is centred in the 100-point width: (100 - 39) / 2 = 30.5. The 7-point dot is
  // centred in the 37-point height: (37 - 7) / 2 = 15.
  EXPECT_EQ(pages.dotRect(0), Rect(30.5, 15, 7, 7)) << "the dots are centred";
  // An index past the last page gives an empty rect.
  EXPECT_EQ(pages.dotRect(3), Rect());
}

}  // namespace
