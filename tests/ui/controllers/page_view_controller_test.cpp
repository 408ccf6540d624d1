/*
 * Tests a paging controller over a numbered list of pages that are made fresh on each request,
 * covering swipes, the ends of the list and page changes made in code. Each Page writes its
 * appearance changes into the fixture's log. Pictures acts as both data source and delegate: it
 * returns null past either end and logs each transition's start and outcome, so every test reads
 * one ordered log. The fixture's open() must run first: it wires a new Pictures and pager, shows
 * the starting page without animation and lays out the window. Tests then drive drags and wait for
 * the settling animation before checking the page, the scroll offset and the log.
 */
#include <gtest/gtest.h>

#include "platform/ui/controllers/page_view_controller.h"
#include "tests/ui/touch_fixture.h"

namespace {

using gfx::Point;
using gfx::Rect;
using Log = std::vector<std::string>;

// One page of a list of pictures: knows its index, and writes its appearance into a log.
class Page : public ui::ViewController {
 public:
  // Holds a reference to the log, so the log must outlive every page made from it.
  Page(int index, Log& log) : index(index), log_(log) {}
  void viewDidAppear(bool) override { log_.push_back("appear " + std::to_string(index)); }
  void viewDidDisappear(bool) override { log_.push_back("disappear " + std::to_string(index)); }
  const int index;

 private:
  Log& log_;
};

// Returns -1 for a null controller so log lines still form. Otherwise it casts without a check,
// which holds here because every page comes from Pictures::make.
int indexOf(const ui::ViewControllerPtr& c) { return c ? static_cast<Page&>(*c).index : -1; }

// Pages 0 .. count-1, built anew at each question; tells the delegate calls.
class Pictures : public ui::PageViewControllerDataSource, public ui::PageViewControllerDelegate {
 public:
  Pictures(int count, Log& log) : count(count), log(log) {}
  // Gives null outside 0 .. count-1, which is how the pager learns there is no page before the
  // first or after the last. With count 2, make(-1) and make(2) are both null.
  ui::ViewControllerPtr make(int i) { return i >= 0 && i < count ? std::make_shared<Page>(i, log) : nullptr; }
  ui::ViewControllerPtr viewControllerBeforeViewController(ui::PageViewController&, ui::ViewController& c) override {
    // Each call builds a new Page, so a neighbour is never the same object twice; the tests
    // compare pages only by index.
    return make(static_cast<Page&>(c).index - 1);
  }
  ui::ViewControllerPtr viewControllerAfterViewController(ui::PageViewController&, ui::ViewController& c) override {
    return make(static_cast<Page&>(c).index + 1);
  }
  void willTransitionToViewControllers(ui::PageViewController&,
                                       const std::vector<ui::ViewControllerPtr>& pending) override {
    // Logs only the first pending page, so the delegate must be given a non-empty list.
    log.push_back("will " + std::to_string(indexOf(pending.front())));
  }
  void didFinishAnimating(ui::PageViewController&, bool finished, const std::vector<ui::ViewControllerPtr>& previous,
                          bool completed) override {
    // Example: a finished, completed swipe away from page 3 logs "finished from 3 completed"; a
    // cut-off one that returned logs "finished (cut) from 3 went back".
    log.push_back(std::string("finished ") + (finished ? "" : "(cut) ") + "from " +
                  std::to_string(indexOf(previous.front())) + (completed ? " completed" : " went back"));
  }
  int count;
  Log& log;
};

class PageViewControllerTest : public kvtest::TouchTest {
 protected:
  // Replaces any earlier pager and pages, so a test may call it again to start over with another
  // count.
  void open(int count, int at) {
    pictures = std::make_shared<Pictures>(count, log);
    pager = std::make_shared<ui::PageViewController>();
    pager->setDataSource(pictures);
    pager->setDelegate(pictures);
    // Unanimated, so the first page is in place before the window shows it.
    pager->setViewControllers({pictures->make(at)}, ui::PageViewControllerNavigationDirection::Forward, false);
    window->setRootViewController(pager);
    window->layoutIfNeeded();
  }
  int current() const { return indexOf(pager->viewControllers().front()); }
  // A 150-point drag to the left with 5 points of drift brings the next, higher page; swipeRight
  // drags the same distance the other way and brings the lower one.
  void swipeLeft() { drag({300, 300}, {150, 305}, 6, 0.1 / 6); }
  void swipeRight() { drag({80, 300}, {230, 305}, 6, 0.1 / 6); }

  std::shared_ptr<Pictures> pictures;
  std::shared_ptr<ui::PageViewController> pager;
};

TEST_F(PageViewControllerTest, SwipeBringsTheNextPageAndTellsTheDelegate) {
  open(10, 3);
  auto scroll = pager->scrollView();
  EXPECT_EQ(pager->view()->subviews().front(), scroll) << "the first subview is the pager's scroll view";
  EXPECT_EQ(current(), 3);
  // Pages are 375 wide and the shown one sits in the middle slot, at x 375, with room for a
  // neighbour on either side.
  EXPECT_EQ(scroll->contentOffset(), (Point{375, 0}));
  EXPECT_EQ(pager->viewControllers().front()->view()->frame(), (Rect(375, 0, 375, 667)));
  EXPECT_EQ(log, (Log{"appear 3"})) << "the neighbours known ahead are not on screen";

  log.clear();
  swipeLeft();
  EXPECT_EQ(current(), 3) << "still moving";
  // The current page changes only once the settling animation has ended.
  wait(2);
  EXPECT_EQ(current(), 4);
  // Both neighbours appear as the drag starts. Once the swipe completes, the old page and the
  // unused neighbour disappear, and only then does the delegate hear the result.
  EXPECT_EQ(log, (Log{"appear 2", "appear 4", "will 4", "disappear 2", "disappear 3", "finished from 3 completed"}));
  EXPECT_EQ(scroll->contentOffset(), (Point{375, 0})) << "the page on screen sits in the middle again";
  EXPECT_EQ(pager->viewControllers().front()->view()->frame(), (Rect(375, 0, 375, 667)));
  EXPECT_EQ(pager->childViewControllers().size(), 1u);

  // A short, slow drag goes back to the same page.
  log.clear();
  // Five 12-point steps 0.02 s apart, then a 0.3 s pause before release at x 240: 60 points in all
  // with no speed left, too little to turn the page.
  down({300, 300});
  for (int i = 1; i <= 5; ++i) {
    wait(0.02);
    move({300 - 12.0 * i, 300});
  }
  wait(0.3);
  up({240, 300});
  wait(2);
  EXPECT_EQ(current(), 4);
  // Page 4 never leaves the screen, so it logs nothing; only its neighbours come and go.
  EXPECT_EQ(log, (Log{"appear 3", "appear 5", "will 5", "disappear 3", "disappear 5", "finished from 4 went back"}));

  log.clear();
  swipeRight();
  wait(2);
  EXPECT_EQ(current(), 3);
  EXPECT_EQ(log.back(), "finished from 4 completed");
}

TEST_F(PageViewControllerTest, NoPageBeyondTheEnds) {
  open(2, 0);
  log.clear();
  // Page 0 has nothing before it, so the drag bounces back without a transition being begun.
  swipeRight();
  wait(2);
  EXPECT_EQ(current(), 0);
  EXPECT_EQ(pager->scrollView()->contentOffset(), (Point{375, 0}));
  // Counts entries that start with "will", that is, transitions the delegate was told of.
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](auto& s) { return s.rfind("will", 0) == 0; }), 0);

  swipeLeft();
  wait(2);
  EXPECT_EQ(current(), 1);
  swipeLeft();
  wait(2);
  EXPECT_EQ(current(), 1) << "the last page has none after it";

  // A single page does not move at all.
  open(1, 0);
  log.clear();
  swipeLeft();
  wait(2);
  EXPECT_EQ(current(), 0);
  // With one page there is no neighbour on either side, so nothing appears or disappears.
  EXPECT_TRUE(log.empty());
}

TEST_F(PageViewControllerTest, SetViewControllersAnimatedSlidesThePageIn) {
  open(10, 3);
  log.clear();
  bool done = false;
  pager->setViewControllers({pictures->make(7)}, ui::PageViewControllerNavigationDirection::Reverse, true,
                            [&](bool finished) { done = finished; });
  // The change is not immediate: the old page is still current right after the call.
  EXPECT_EQ(current(), 3);
  EXPECT_FALSE(pager->scrollView()->isScrollEnabled()) << "no swiping meanwhile";
  // The slide is over within 0.35 s; swiping is then enabled again and the new page sits centred.
  wait(0.35);
  EXPECT_TRUE(done);
  EXPECT_EQ(current(), 7);
  EXPECT_TRUE(pager->scrollView()->isScrollEnabled());
  EXPECT_EQ(pager->scrollView()->contentOffset(), (Point{375, 0}));
  EXPECT_EQ(log, (Log{"appear 7", "disappear 3"})) << "the delegate hears only of swipes";

  // Without animation the page is there at once.
  pager->setViewControllers({pictures->make(9)}, ui::PageViewControllerNavigationDirection::Forward, false);
  EXPECT_EQ(current(), 9);
  swipeLeft();
  wait(2);
  EXPECT_EQ(current(), 9) << "the last page";
}

}  // namespace
