// A press and its release that arrive in the same frame are a tap, whatever kind of control is
// under them: whether the host hands them over as one batch or as two events with no time between.
#include <gtest/gtest.h>

#include <functional>

#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/navigation_bar.h"
#include "platform/ui/gestures/tap_gesture_recognizer.h"
#include "platform/ui/lists/table_view.h"
#include "tests/ui/touch_fixture.h"

namespace {

using gfx::Point;
using gfx::Rect;

// Serves as both source and delegate of a table with 20 rows in every section, counting each
// selection in selected.
class CountedRows : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  int numberOfRowsInSection(ui::TableView&, int) override { return 20; }
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& p) override {
    // Takes a cell from the "row" queue, which the table scene registers before use; the result is
    // used without a null check.
    auto cell = table.dequeueReusableCellWithIdentifier("row", p);
    cell->textLabel()->setText("第" + std::to_string(p.row) + "行");
    return cell;
  }
  // Only the count matters here; which row was chosen is ignored.
  void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { ++selected; }
  int selected = 0;
};

class QuickTapTest : public kvtest::TouchTest {
 protected:
  // What a kind of control puts in the window: where to tap it, and how many taps it took.
  struct Scene {
    // Called only after the scene is laid out, so points that depend on layout, like a bar
    // button's centre, are read at that time.
    std::function<Point()> target;
    // Returns how many taps the control has taken so far; every case expects exactly 1.
    std::function<int()> taps;
  };

  std::shared_ptr<ui::Button> countingButton(Rect frame) {
    auto button = std::make_shared<ui::Button>(frame);
    button->setTitle("发送", ui::ControlStates::Normal);
    // Each touch-up inside adds one to the shared count, with the fixture registered as the
    // action's owner.
    button->addAction(this, ui::ControlEvent::TouchUpInside, [this](ui::Control&) { ++count; });
    return button;
  }
  // A pushed screen over a home screen, the slide over.
  std::shared_ptr<ui::NavigationController> pushedStack() {
    auto home = std::make_shared<ui::ViewController>();
    home->setTitle("首页");
    auto nav = ui::NavigationController::withRootViewController(home);
    window->setRootViewController(nav);
    // Lets the home screen settle before the push; the later wait(1) lets the animated push finish
    // so the back button is in place.
    wait(0);
    auto detail = std::make_shared<ui::ViewController>();
    detail->setTitle("详情");
    EXPECT_TRUE(nav->pushViewController(detail, true));
    wait(1);
    window->layoutIfNeeded();
    return nav;
  }
  // The centre of the view's bounds in window coordinates, used as a tap target.
  static Point middleOf(const ui::View& view) { return view.convertPoint(view.bounds().center(), nullptr); }

  int count = 0;
  // Holds objects a scene needs for the rest of the test.
  std::vector<std::shared_ptr<void>> keep;
};

// Runs every kind of control under every delivery: 6 kinds by 2 deliveries, 12 cases.
TEST_F(QuickTapTest, APressAndReleaseInOneFrameTapEveryKindOfControl) {
  const struct {
    const char* kind;
    std::function<Scene()> make;
  } kinds[] = {
      {"button",
       [&] {
         window->addSubview(countingButton(Rect(20, 300, 100, 44)));
         return Scene{[] { return Point{60, 320}; }, [&] { return count; }};
       }},
      {"bar button item",
       [&] {
         auto nav = pushedStack();
         nav->topViewController()->navigationItem()->setRightBarButtonItem(
             ui::BarButtonItem::withTitle("完成", [&](ui::BarButtonItem&) { ++count; }));
         window->layoutIfNeeded();
         // Held weakly so the scene does not keep the bar alive; the window's root stack keeps it,
         // so lock() still finds it when target runs.
         std::weak_ptr<ui::NavigationBar> bar = nav->navigationBar();
         return Scene{[bar] { return middleOf(*bar.lock()->rightItemView()); }, [&] { return count; }};
       }},
      {"back arrow",
       [&] {
         auto nav = pushedStack();
         std::weak_ptr<ui::NavigationController> weak = nav;
         // The stack holds two screens after the push. A tap that pops leaves one, giving 2 - 1 =
         // 1 tap, while no pop gives 0.
         return Scene{[weak] { return middleOf(*weak.lock()->navigationBar()->backButton()); },
                      [weak] { return int(2 - weak.lock()->viewControllers().size()); }};
       }},
      {"view with a tap recogniser",
       [&] {
         auto card = std::make_shared<ui::View>(Rect(0, 200, 375, 200));
         card->addGestureRecognizer(
             std::make_shared<ui::TapGestureRecognizer>([&](ui::GestureRecognizer&) { ++count; }));
         window->addSubview(card);
         return Scene{[] { return Point{100, 300}; }, [&] { return count; }};
       }},
      {"button on a card with a tap recogniser",
       [&] {
         auto card = std::make_shared<ui::View>(Rect(0, 200, 375, 200));
         // This recogniser has no action, so only the button can count, and it must still get its
         // touch-up while the card also sees the tap.
         card->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>());
         card->addSubview(countingButton(Rect(20, 100, 100, 44)));
         window->addSubview(card);
         // The card starts at y 200 and the button 100 below that, so the button spans y 300 to
         // 344 and x 20 to 120 in the window; 60,320 lies inside it.
         return Scene{[] { return Point{60, 320}; }, [&] { return count; }};
       }},
      {"table row",
       [&] {
         auto rows = std::make_shared<CountedRows>();
         keep.push_back(rows);
         auto table = std::make_shared<ui::TableView>(Rect(0, 64, 375, 603));
         table->registerClass<ui::TableViewCell>("row");
         table->setDataSource(rows);
         table->setDelegate(rows);
         window->addSubview(table);
         return Scene{[] { return Point{100, 150}; }, [rows] { return rows->selected; }};
       }},
  };
  using In = ui::Window::TouchInput;
  const struct {
    const char* delivery;
    std::function<void(ui::Window&, Point)> send;
  } deliveries[] = {
      {"one batch",
       [](ui::Window& w, Point p) {
         // Both changes of finger 0 arrive in one call, at the same point.
         ASSERT_TRUE(w.sendTouches({In{0, Phase::Began, p}, In{0, Phase::Ended, p}}).ok());
       }},
      {"two events, no time between",
       [](ui::Window& w, Point p) {
         // Two separate calls back to back, with no wait between them.
         ASSERT_TRUE(w.sendTouch(Phase::Began, p).ok());
         ASSERT_TRUE(w.sendTouch(Phase::Ended, p).ok());
       }},
  };
  for (const auto& delivery : deliveries) {
    for (const auto& kind : kinds) {
      SCOPED_TRACE(std::string(kind.kind) + ", " + delivery.delivery);
      // A new key window per case, so no earlier scene lies over the target, and the count
      // restarts at zero.
      window = std::make_shared<ui::Window>();
      window->makeKeyAndVisible();
      count = 0;
      // Builds the scene before layout; the target is read only after layout.
      const Scene scene = kind.make();
      window->layoutIfNeeded();
      delivery.send(*window, scene.target());
      wait(1);  // past any wait for a second tap
      EXPECT_EQ(scene.taps(), 1);
    }
  }
}

// A batch may hold a finger's whole life and the next press of the same finger: each change is
// its own event, in order, and a quick second press is counted as the second tap of a series.
TEST_F(QuickTapTest, ABatchDeliversEachFingersChangesInOrder) {
  auto v = logView("v", Rect(0, 0, 375, 667));
  window->addSubview(v);
  using In = ui::Window::TouchInput;
  const Point p{100, 100};
  // The finger's whole life, including a 2-point move, and then its next press, all in one batch.
  ASSERT_TRUE(window
                  ->sendTouches({In{0, Phase::Began, p}, In{0, Phase::Moved, {102, 100}}, In{0, Phase::Ended, p},
                                 In{0, Phase::Began, p}})
                  .ok());
  EXPECT_EQ(log, (std::vector<std::string>{"v.began", "v.moved", "v.ended", "v.began"}));
  ASSERT_EQ(v->lastTouches.size(), 1u);
  // The second press at the same point, right after the first ended, is the second tap of a
  // series.
  EXPECT_EQ(v->lastTouches[0]->tapCount, 2);
  // Releases the second press so the finger does not stay down.
  up(p);
  EXPECT_EQ(log.back(), "v.ended");
}

}  // namespace
