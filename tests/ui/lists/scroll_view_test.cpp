#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/gestures/screen_edge_pan_gesture_recognizer.h"
#include "platform/ui/lists/scroll_view.h"
#include "tests/ui/touch_fixture.h"

namespace {

using gfx::EdgeInsets;
using gfx::Point;
using gfx::Rect;
using gfx::Size;
using Log = std::vector<std::string>;

// Writes the delegate calls into a log ("scroll" entries only when asked, they are many) and
// keeps the offsets seen by scrollViewDidScroll.
class Recorder : public ui::ScrollViewDelegate {
 public:
  void scrollViewDidScroll(ui::ScrollView& sv) override {
    offsets.push_back(sv.contentOffset());
    if (logScrolls) log.push_back("scroll");
  }
  void scrollViewWillBeginDragging(ui::ScrollView& sv) override {
    log.push_back("willBeginDragging");
    draggingAtBegin = sv.isDragging();
  }
  void scrollViewWillEndDragging(ui::ScrollView&, Point v, Point& target) override {
    log.push_back("willEndDragging");
    velocity = v;
    plannedTarget = target;
    if (newTarget) target = *newTarget;
  }
  void scrollViewDidEndDragging(ui::ScrollView&, bool decelerate) override {
    log.push_back(decelerate ? "didEndDragging(decelerate)" : "didEndDragging");
  }
  void scrollViewWillBeginDecelerating(ui::ScrollView&) override { log.push_back("willBeginDecelerating"); }
  void scrollViewDidEndDecelerating(ui::ScrollView& sv) override {
    log.push_back("didEndDecelerating");
    restedAt = sv.contentOffset();
  }
  void scrollViewDidEndScrollingAnimation(ui::ScrollView&) override { log.push_back("didEndScrollingAnimation"); }
  std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView&) override { return zoomView.lock(); }
  void scrollViewDidZoom(ui::ScrollView& sv) override { scales.push_back(sv.zoomScale()); }
  void scrollViewDidEndZooming(ui::ScrollView&, ui::View*, double scale) override {
    log.push_back("didEndZooming");
    endScale = scale;
  }
  bool scrollViewShouldScrollToTop(ui::ScrollView&) override { return allowTop; }
  void scrollViewDidScrollToTop(ui::ScrollView&) override { log.push_back("didScrollToTop"); }

  Log log;
  bool logScrolls = false;
  std::vector<Point> offsets;
  std::vector<double> scales;
  Point velocity, plannedTarget, restedAt;
  std::optional<Point> newTarget;
  bool draggingAtBegin = false;
  std::weak_ptr<ui::View> zoomView;
  std::optional<double> endScale;
  bool allowTop = true;
};

class ScrollViewTest : public kvtest::TouchTest {
 protected:
  void SetUp() override {
    TouchTest::SetUp();
    scroll = std::make_shared<ui::ScrollView>(Rect(0, 0, 375, 667));
    scroll->setContentSize({375, 2000});
    recorder = std::make_shared<Recorder>();
    scroll->setDelegate(recorder);
    window->addSubview(scroll);
  }
  // A fling: `distance` points up (negative: down) in 0.1 s, lifted while moving.
  void flingUp(double distance, double x = 187) { drag({x, 500}, {x, 500 - distance}, 6, 0.1 / 6); }
  // A slow drag that rests before lifting (no velocity left).
  void dragAndRest(Point from, Point to) {
    down(from);
    for (int i = 1; i <= 10; ++i) {
      wait(0.016);
      move({from.x + (to.x - from.x) * i / 10, from.y + (to.y - from.y) * i / 10});
    }
    wait(0.2);
    up(to);
  }

  std::shared_ptr<ui::ScrollView> scroll;
  std::shared_ptr<Recorder> recorder;
};

TEST_F(ScrollViewTest, OffsetLimitsFollowContentSizeAndInsets) {
  EXPECT_EQ(scroll->minimumContentOffset(), (Point{0, 0}));
  EXPECT_EQ(scroll->maximumContentOffset(), (Point{0, 2000 - 667}));

  // Content resting at the top stays at the top when the insets grow; elsewhere it stays put.
  scroll->setContentInset({64, 0, 49, 0});
  EXPECT_EQ(scroll->contentOffset(), (Point{0, -64}));
  EXPECT_EQ(scroll->maximumContentOffset(), (Point{0, 2000 + 49 - 667}));
  scroll->setContentOffset({0, 300});
  scroll->setContentInset({100, 0, 0, 0});
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 300}));

  // Content smaller than the view rests at the top only.
  scroll->setContentInset({});
  scroll->setContentSize({375, 100});
  EXPECT_EQ(scroll->maximumContentOffset(), scroll->minimumContentOffset());

  // Bad values change nothing.
  scroll->setContentOffset({NAN, 5});
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 300}));
  scroll->setContentSize({-5, INFINITY});
  EXPECT_EQ(scroll->contentSize(), (Size{0, 0}));
}

TEST_F(ScrollViewTest, ScrollRectToVisibleMovesTheLeastNeeded) {
  // With insets, "visible" is the part of the view between them (under translucent bars the
  // content is drawn but not seen).
  const EdgeInsets bars{64, 0, 49, 0};
  const struct {
    EdgeInsets inset;
    Rect rect;
    double from, to;
  } cases[] = {
      {{}, {0, 100, 375, 50}, 0, 0},                    // visible already
      {{}, {0, 900, 375, 50}, 0, 950 - 667},            // below: its bottom comes to the bottom edge
      {{}, {0, 10, 375, 50}, 500, 10},                  // above: its top comes to the top edge
      {{}, {0, 1500, 375, 900}, 0, 2000 - 667},         // larger than the view: its top, kept in the content
      {{}, {0, 0, 375, 10}, 800, 0},                    // the list's "scroll to top"
      {bars, {0, 0, 375, 10}, 800, -64},                // ... rests under the top bar, not behind it
      {bars, {0, 100, 375, 50}, 0, 0},                  // between the bars already
      {bars, {0, 20, 375, 10}, 0, 20 - 64},             // in the view but behind the top bar
      {bars, {0, 600, 375, 50}, 0, 650 - (667 - 49)},   // behind the bottom bar
      {bars, {0, 10, 375, 50}, 500, 10 - 64},           // above
      {bars, {0, 1500, 375, 900}, 0, 2000 + 49 - 667},  // larger: its top, kept in the content
  };
  for (const auto& c : cases) {
    scroll->setContentInset(c.inset);
    scroll->setContentOffset({0, c.from});
    scroll->scrollRectToVisible(c.rect, false);
    EXPECT_EQ(scroll->contentOffset().y, c.to) << c.rect.y() << " inset top " << c.inset.top;
  }

  // Across, the same with side insets.
  scroll->setContentInset({0, 20, 0, 30});
  scroll->setContentSize({1000, 667});
  scroll->setContentOffset({0, 0});
  scroll->scrollRectToVisible({0, 0, 10, 10}, false);
  EXPECT_EQ(scroll->contentOffset().x, -20);
  scroll->scrollRectToVisible({900, 0, 50, 10}, false);
  EXPECT_EQ(scroll->contentOffset().x, 950 - (375 - 30));
}

TEST_F(ScrollViewTest, AnimatedOffsetMovesOverThreeTenthsOfASecond) {
  recorder->logScrolls = true;
  Log offsets;
  auto token = scroll->observeContentOffset([&](const Point& now, const Point&) { offsets.push_back("offset"); });
  scroll->setContentOffset({0, 600}, true);
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 0})) << "nothing moves inside the call";
  wait(0.15);
  EXPECT_GT(scroll->contentOffset().y, 200);
  EXPECT_LT(scroll->contentOffset().y, 400);
  EXPECT_TRUE(scroll->isShowingScrollIndicators());
  wait(0.15);
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 600}));
  EXPECT_FALSE(scroll->isShowingScrollIndicators());
  ASSERT_GE(recorder->log.size(), 10u) << "a scroll at each frame";
  EXPECT_EQ(recorder->log.back(), "didEndScrollingAnimation");
  EXPECT_EQ(std::count(recorder->log.begin(), recorder->log.end(), "didEndScrollingAnimation"), 1);
  EXPECT_EQ(offsets.size(), recorder->offsets.size()) << "observers hear every change the delegate hears";

  // A new offset set without animation stops the animation where it is.
  scroll->setContentOffset({0, 0}, true);
  wait(0.1);
  scroll->setContentOffset({0, 50});
  wait(1);
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 50}));
  EXPECT_EQ(std::count(recorder->log.begin(), recorder->log.end(), "didEndScrollingAnimation"), 1);
}

TEST_F(ScrollViewTest, FlingDeceleratesAndComesToRestInsideTheContent) {
  Log dragging;
  auto token = scroll->observeDragging([&](const bool& now, const bool&) { dragging.push_back(now ? "on" : "off"); });
  flingUp(200);
  EXPECT_EQ(recorder->log,
            (Log{"willBeginDragging", "willEndDragging", "didEndDragging(decelerate)", "willBeginDecelerating"}));
  EXPECT_TRUE(recorder->draggingAtBegin);
  EXPECT_EQ(dragging, (Log{"on", "off"}));
  EXPECT_TRUE(scroll->isDecelerating());
  EXPECT_FALSE(scroll->isDragging());
  EXPECT_GT(recorder->velocity.y, 1000) << "content velocity: the offset grows as the finger goes up";
  const double released = scroll->contentOffset().y;
  EXPECT_NEAR(released, 190, 1) << "the finger moved 200; the first 10 only started the pan";

  wait(0.5);
  const double midway = scroll->contentOffset().y;
  EXPECT_GT(midway, released);
  wait(5);
  EXPECT_FALSE(scroll->isDecelerating());
  EXPECT_EQ(recorder->log.back(), "didEndDecelerating");
  EXPECT_EQ(recorder->restedAt, recorder->plannedTarget) << "it rests where willEndDragging said";
  EXPECT_GT(scroll->contentOffset().y, midway);
  EXPECT_LE(scroll->contentOffset().y, scroll->maximumContentOffset().y);

  // A hard fling towards the end bounces past it and comes back to the exact end.
  recorder->log.clear();
  recorder->offsets.clear();
  flingUp(400);
  wait(5);
  double furthest = 0;
  for (auto p : recorder->offsets) furthest = std::max(furthest, p.y);
  EXPECT_GT(furthest, scroll->maximumContentOffset().y);
  EXPECT_EQ(scroll->contentOffset(), scroll->maximumContentOffset());
  EXPECT_EQ(recorder->log.back(), "didEndDecelerating");
}

TEST_F(ScrollViewTest, DragPastTheEdgeResistsAndSpringsBackUnlessBouncingIsOff) {
  down({187, 100});
  for (int i = 1; i <= 10; ++i) {
    wait(0.016);
    move({187, 100 + 20.0 * i});
  }
  const double pulled = -scroll->contentOffset().y;
  EXPECT_GT(pulled, 20);
  EXPECT_LT(pulled, 190) << "past the edge the content follows the finger less and less";
  wait(0.2);
  up({187, 300});
  EXPECT_EQ(recorder->log,
            (Log{"willBeginDragging", "willEndDragging", "didEndDragging(decelerate)", "willBeginDecelerating"}));
  EXPECT_EQ(recorder->plannedTarget, (Point{0, 0}));
  wait(2);
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));

  // Without bouncing the content stops at the edge, and a release there has nothing to do.
  scroll->setBounces(false);
  recorder->log.clear();
  dragAndRest({187, 100}, {187, 300});
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
  EXPECT_EQ(recorder->log, (Log{"willBeginDragging", "willEndDragging", "didEndDragging"}));

  // Content no longer than the view does not move unless it always bounces vertically.
  scroll->setBounces(true);
  scroll->setContentSize({375, 300});
  recorder->log.clear();
  dragAndRest({187, 100}, {187, 300});
  EXPECT_TRUE(recorder->log.empty());
  scroll->setAlwaysBounceVertical(true);
  dragAndRest({187, 100}, {187, 300});
  EXPECT_EQ(recorder->log.front(), "willBeginDragging");
  wait(2);
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
}

TEST_F(ScrollViewTest, DelegateMayMoveTheRestingPlace) {
  recorder->newTarget = Point{0, 1000};
  flingUp(100);
  wait(5);
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 1000}));
  recorder->newTarget = Point{0, 99999};  // kept inside the content
  flingUp(100);
  wait(5);
  EXPECT_EQ(scroll->contentOffset(), scroll->maximumContentOffset());
}

TEST_F(ScrollViewTest, AFingerStopsMovingContentAndAReleaseThereSettles) {
  flingUp(300);
  wait(0.2);
  ASSERT_TRUE(scroll->isDecelerating());
  down({187, 400});
  const Point caught = scroll->contentOffset();
  EXPECT_FALSE(scroll->isDecelerating());
  EXPECT_TRUE(scroll->isTracking());
  wait(1);
  EXPECT_EQ(scroll->contentOffset(), caught);
  up({187, 400});
  EXPECT_FALSE(scroll->isTracking());
  EXPECT_EQ(recorder->log.back(), "willBeginDecelerating") << "caught content is not told it ended";
  EXPECT_EQ(scroll->contentOffset(), caught) << "inside the content: nothing to settle";
}

class PagingTest : public ScrollViewTest {
 protected:
  void SetUp() override {
    ScrollViewTest::SetUp();
    scroll->setContentSize({375 * 4, 667});
    scroll->setPagingEnabled(true);
    scroll->setBounces(false);
    scroll->setShowsHorizontalScrollIndicator(false);
  }
  // The pages the content rested on, as scrollViewDidScroll saw it stop.
  double page() const { return scroll->contentOffset().x / 375; }
};

TEST_F(PagingTest, ReleaseSettlesExactlyOnAPage) {
  const struct {
    const char* what;
    double from;      // the page the drag starts on
    double distance;  // finger movement to the left, in points
    bool rest;        // whether the finger rests before lifting
    double page;
  } cases[] = {
      {"a short slow drag goes back", 1, 100, true, 1},
      {"a slow drag past half turns the page", 1, 250, true, 2},
      {"a short flick turns the page", 1, 60, false, 2},
      {"a flick to the right goes back a page", 1, -60, false, 0},
      {"a long flick turns one page only", 0, 360, false, 1},
      {"nothing past the last page", 3, 100, false, 3},
      {"nothing before the first page", 0, -100, false, 0},
  };
  for (const auto& c : cases) {
    scroll->setContentOffset({375 * c.from, 0});
    recorder->offsets.clear();
    const Point from{200, 300}, to{200 - c.distance, 300};
    if (c.rest) dragAndRest(from, to);
    else drag(from, to, 6, 0.1 / 6);
    wait(3);
    EXPECT_EQ(page(), c.page) << c.what;
    EXPECT_EQ(scroll->contentOffset().x, c.page * 375) << c.what << ": exactly on the page";
    if (!recorder->offsets.empty()) {  // without bouncing, nothing moves at the last page
      EXPECT_EQ(recorder->offsets.back().x, c.page * 375) << c.what << ": the last scroll is told the page";
    }
    for (auto p : recorder->offsets) {
      EXPECT_GE(p.x, 0) << c.what << ": no bouncing";
      EXPECT_LE(p.x, 375 * 3) << c.what << ": no bouncing";
    }
  }
}

// A horizontal pager holding a vertical list: each drag goes to the one that scrolls its way.
TEST_F(PagingTest, NestedScrollViewsShareDragsByDirection) {
  auto list = std::make_shared<ui::ScrollView>(Rect(375, 0, 375, 667));
  list->setContentSize({375, 3000});
  auto listRecorder = std::make_shared<Recorder>();
  list->setDelegate(listRecorder);
  scroll->addSubview(list);
  scroll->setContentOffset({375, 0});

  dragAndRest({200, 500}, {200, 200});
  EXPECT_EQ(scroll->contentOffset(), (Point{375, 0}));
  EXPECT_NEAR(list->contentOffset().y, 290, 1);
  EXPECT_TRUE(recorder->log.empty());

  drag({300, 300}, {150, 310}, 6, 0.1 / 6);
  wait(3);
  EXPECT_EQ(scroll->contentOffset(), (Point{750, 0}));
  EXPECT_NEAR(list->contentOffset().y, 290, 1) << "the list did not move";
}

TEST_F(ScrollViewTest, DirectionalLockKeepsADragOnItsFirstAxis) {
  scroll->setContentSize({1000, 2000});
  scroll->setDirectionalLockEnabled(true);
  dragAndRest({300, 500}, {280, 300});
  EXPECT_EQ(scroll->contentOffset().x, 0);
  EXPECT_GT(scroll->contentOffset().y, 150);

  scroll->setDirectionalLockEnabled(false);
  scroll->setContentOffset({0, 0});
  dragAndRest({300, 500}, {250, 300});
  EXPECT_GT(scroll->contentOffset().x, 20);
  EXPECT_GT(scroll->contentOffset().y, 150);
}

TEST_F(ScrollViewTest, PanWaitsForARecogniserTheAppPutsFirst) {
  // The navigation controller's edge swipe, on the window.
  auto edge = std::make_shared<ui::ScreenEdgePanGestureRecognizer>();
  edge->setEdges(ui::RectEdge::Left);
  window->addGestureRecognizer(edge);
  scroll->setContentSize({375 * 3, 2000});
  scroll->panGestureRecognizer()->requireGestureRecognizerToFail(edge);

  dragAndRest({5, 300}, {200, 310});
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 0})) << "the edge swipe won";
  EXPECT_TRUE(recorder->log.empty());

  dragAndRest({300, 500}, {300, 300});
  EXPECT_GT(scroll->contentOffset().y, 150) << "away from the edge the list scrolls";

  scroll->setScrollEnabled(false);
  const Point before = scroll->contentOffset();
  dragAndRest({300, 500}, {300, 300});
  EXPECT_EQ(scroll->contentOffset(), before);
}

TEST_F(ScrollViewTest, ZoomScalesTheDelegatesViewWithinItsLimits) {
  auto photo = std::make_shared<ui::View>(Rect(0, 0, 375, 500));
  scroll->addSubview(photo);
  scroll->setContentSize({375, 500});
  recorder->zoomView = photo;
  scroll->setMinimumZoomScale(1);
  scroll->setMaximumZoomScale(4);

  scroll->setZoomScale(2);
  EXPECT_EQ(scroll->zoomScale(), 2);
  EXPECT_EQ(photo->frame(), (Rect(0, 0, 750, 1000)));
  EXPECT_EQ(scroll->contentSize(), (Size{750, 1000}));
  // Zoomed about the middle of what was shown: (187.5, 333.5) of the photo stays in the middle.
  EXPECT_EQ(scroll->contentOffset(), (Point{187.5, 1000 - 667}));
  EXPECT_EQ(recorder->scales, (std::vector<double>{2}));

  scroll->setZoomScale(10, true);
  wait(0.15);
  EXPECT_GT(scroll->zoomScale(), 2);
  EXPECT_LT(scroll->zoomScale(), 4);
  wait(0.2);
  EXPECT_EQ(scroll->zoomScale(), 4) << "clamped to the maximum";
  EXPECT_EQ(recorder->endScale, 4);
  EXPECT_EQ(scroll->contentSize(), (Size{1500, 2000}));

  // Two fingers spreading apart from 100 to 200 points double the scale about their middle.
  scroll->setZoomScale(1);
  scroll->setContentOffset({0, 0});
  ASSERT_TRUE(window->sendTouches({{0, Phase::Began, {137, 300}}, {1, Phase::Began, {237, 300}}}).ok());
  for (int i = 1; i <= 10; ++i) {
    wait(0.016);
    ASSERT_TRUE(
        window->sendTouches({{0, Phase::Moved, {137 - 5.0 * i, 300}}, {1, Phase::Moved, {237 + 5.0 * i, 300}}}).ok());
  }
  EXPECT_TRUE(scroll->isZooming());
  EXPECT_NEAR(scroll->zoomScale(), 2, 1e-9);
  EXPECT_NEAR(scroll->contentOffset().x, 187, 1e-6) << "the point under the fingers stays there";
  EXPECT_NEAR(scroll->contentOffset().y, 300, 1e-6);
  ASSERT_TRUE(window->sendTouches({{0, Phase::Ended, {87, 300}}, {1, Phase::Ended, {287, 300}}}).ok());
  EXPECT_FALSE(scroll->isZooming());
  EXPECT_EQ(recorder->endScale, 2);

  // Without a view to zoom, nothing zooms.
  recorder->zoomView.reset();
  scroll->setZoomScale(3);
  EXPECT_NEAR(scroll->zoomScale(), 2, 1e-9);
}

TEST_F(ScrollViewTest, StatusBarTapScrollsTheOnlyCandidateToTop) {
  scroll->setContentInset({64, 0, 0, 0});
  scroll->setContentOffset({0, 800});
  EXPECT_TRUE(ui::ScrollView::scrollToTopOnStatusBarTap(*window));
  wait(0.4);
  EXPECT_EQ(scroll->contentOffset(), (Point{0, -64}));
  EXPECT_EQ(recorder->log, (Log{"didEndScrollingAnimation", "didScrollToTop"}));

  // Two candidates: nobody scrolls. The app turns it off on its pagers.
  auto second = std::make_shared<ui::ScrollView>(Rect(0, 0, 100, 100));
  window->addSubview(second);
  scroll->setContentOffset({0, 800});
  EXPECT_FALSE(ui::ScrollView::scrollToTopOnStatusBarTap(*window));
  second->setScrollsToTop(false);
  recorder->allowTop = false;
  EXPECT_FALSE(ui::ScrollView::scrollToTopOnStatusBarTap(*window)) << "the delegate refused";
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 800}));
}

}  // namespace
