/*
 * Tests for the navigation controller: pushes, pops, stack replacement, the navigation bar and
 * toolbar, appearance defaults, the interactive back swipe and presented screens, each checked
 * against a shared journal of calls. Every test screen writes its appearance calls into the
 * fixture's journal, and a recording delegate adds the controller's willShow and didShow calls to
 * the same list. Comparing the whole journal checks both which calls happen and their order. Tests
 * that need a shown stack use shownStack, which puts the controller into a window, lets the run
 * loop settle and clears the journal, so each check starts from an empty list. The run loop is
 * driven by hand, with runFor or runUntilIdle, to step animations to chosen points in time.
 */
#include "platform/ui/controllers/navigation_controller.h"

#include <gtest/gtest.h>

#include "platform/foundation/run_loop.h"
#include "platform/ui/controllers/tab_bar_controller.h"
#include "tests/support/test_env.h"
#include "tests/ui/control_test_support.h"
#include "tests/ui/navigation_test_support.h"

namespace {

using gfx::Point;
using gfx::Rect;
using kvtest::ScreenJournal;
using kvtest::JournalScreen;
using kvtest::tap;
using ui::AppearanceState;
using ui::NavigationController;
using ui::ViewControllerPtr;

// Notes what the navigation controller tells its delegate.
class RecordingNavigationDelegate : public ui::NavigationControllerDelegate {
 public:
  // Keeps a reference to the journal, so the journal must outlive the delegate; the fixture
  // declares the journal first for this reason.
  explicit RecordingNavigationDelegate(ScreenJournal& journal) : journal_(journal) {}
  void willShowViewController(NavigationController&, const ViewControllerPtr& c, bool animated) override {
    // The suffix (1) or (0) encodes the animated flag, matching the form the screens use for their
    // own entries, so both kinds of entry compare in one list.
    journal_.push_back("willShow " + name(c) + (animated ? "(1)" : "(0)"));
  }
  void didShowViewController(NavigationController&, const ViewControllerPtr& c, bool animated) override {
    journal_.push_back("didShow " + name(c) + (animated ? "(1)" : "(0)"));
  }

 private:
  // The cast is unchecked. Every controller shown by a stack that has this delegate must be a
  // JournalScreen or a subclass of it, as screen() and FilledScreen are.
  static std::string name(const ViewControllerPtr& c) { return static_cast<JournalScreen&>(*c).name(); }
  ScreenJournal& journal_;
};

class NavigationControllerTest : public kvtest::TestEnvironment {
 protected:
  // Each screen shares the fixture's journal, so the order of entries across screens reflects the
  // real order of the calls.
  std::shared_ptr<JournalScreen> screen(const std::string& name) {
    return std::make_shared<JournalScreen>(name, journal);
  }

  // A navigation controller with `root`, its delegate noting, as the window's root; shown.
  std::shared_ptr<NavigationController> shownStack(const ViewControllerPtr& root) {
    // The delegate is set before the controller is shown, so its first willShow and didShow are
    // recorded and then cleared with the rest.
    auto nav = NavigationController::withRootViewController(root);
    nav->setDelegate(delegate);
    window = kvtest::whiteWindow();
    window->setRootViewController(nav);
    // The root's appearance calls are only delivered when the loop runs, so the journal is cleared
    // after this step and not before it.
    loop.runUntilIdle();  // the root's own "shown"
    journal.clear();
    return nav;
  }

  ScreenJournal journal;
  // Member order matters: journal is constructed before this initializer hands it to the delegate.
  std::shared_ptr<RecordingNavigationDelegate> delegate = std::make_shared<RecordingNavigationDelegate>(journal);
  std::shared_ptr<ui::Window> window;
  // A reference to the shared main loop; the tests advance its clock with runFor to place
  // animations at exact moments.
  fnd::RunLoop& loop = fnd::RunLoop::main();
};

// Builds the stack itself rather than with shownStack, because the stack must sit inside a tab bar
// controller for the tab bar checks.
TEST_F(NavigationControllerTest, PushAndPopRunTheAppearanceCallsInOrderAndHideTheTabBar) {
  auto home = screen("home");
  auto nav = NavigationController::withRootViewController(home);
  nav->setDelegate(delegate);
  auto tabs = std::make_shared<ui::TabBarController>();
  tabs->setViewControllers({nav, screen("other")});
  window = kvtest::whiteWindow();
  window->setRootViewController(tabs);
  loop.runUntilIdle();
  journal.clear();
  auto tabBar = tabs->tabBar();
  // 618 is the 667-point screen height less the 49-point bar.
  EXPECT_EQ(tabBar->frame(), Rect(0, 618, 375, 49));

  auto detail = screen("detail");
  detail->setHidesBottomBarWhenPushed(true);
  ASSERT_TRUE(nav->pushViewController(detail, true));
  // The delegate's willShow comes before either screen's appearance call, and the did calls wait
  // for the slide to finish.
  EXPECT_EQ(journal, (ScreenJournal{"willShow detail(1)", "home.willDisappear(1)", "detail.willAppear(1)"}));
  EXPECT_EQ(nav->topViewController(), detail);
  EXPECT_EQ(detail->navigationController(), nav);
  EXPECT_EQ(detail->tabBarController(), tabs);
  EXPECT_TRUE(nav->isInTransition());
  EXPECT_TRUE(tabBar->isHidden());
  EXPECT_EQ(tabBar->frame().y(), 667) << "moved below the screen, as the message banner checks";
  // The new screen slides in from the right edge while the old one moves a little left.
  auto shown = [](const ui::ViewPtr& v) { return std::get<Point>(*v->layer().presentationValue("position")).x; };
  // Position is the layer's centre. The new screen starts one screen width to the right: 375 +
  // 187.5 = 562.5, while the old one is still centred at 187.5.
  EXPECT_DOUBLE_EQ(shown(detail->view()), 375 + 187.5);
  EXPECT_DOUBLE_EQ(shown(home->view()), 187.5);
  // The model frame is already the final one; only the presentation layer is in motion.
  EXPECT_EQ(detail->view()->frame(), Rect(0, 0, 375, 667)) << "the model is where it ends";

  // 0.34 s falls short of the 0.35 s slide, so no did calls yet; the further 0.02 s takes it past
  // the end.
  loop.runFor(0.34);
  EXPECT_EQ(journal.size(), 3u) << "the slide takes 0.35 s";
  // At 0.34 of 0.35 s the centre should lie within 10 points of its resting x of 187.5.
  EXPECT_LT(shown(detail->view()) - 187.5, 10) << "nearly there";
  loop.runFor(0.02);
  EXPECT_EQ(journal, (ScreenJournal{"willShow detail(1)", "home.willDisappear(1)", "detail.willAppear(1)",
                                    "home.didDisappear(1)", "detail.didAppear(1)", "didShow detail(1)"}));
  EXPECT_EQ(home->view()->superview(), nullptr) << "the covered screen leaves the view tree";
  EXPECT_EQ(home->appearanceState(), AppearanceState::Disappeared);
  EXPECT_FALSE(nav->isInTransition());

  journal.clear();
  // The pop returns the controller it removes, and the tab bar comes back at once rather than
  // after the slide.
  EXPECT_EQ(nav->popViewController(true), detail);
  EXPECT_EQ(journal, (ScreenJournal{"willShow home(1)", "detail.willDisappear(1)", "home.willAppear(1)"}));
  EXPECT_FALSE(tabBar->isHidden()) << "back with the pop";
  EXPECT_EQ(tabBar->frame().y(), 618);
  EXPECT_EQ(detail->navigationController(), nav) << "still a child while it slides out";
  loop.runFor(0.35);
  EXPECT_EQ(journal, (ScreenJournal{"willShow home(1)", "detail.willDisappear(1)", "home.willAppear(1)",
                                    "detail.didDisappear(1)", "home.didAppear(1)", "didShow home(1)"}));
  EXPECT_EQ(detail->parentViewController(), nullptr);
  EXPECT_EQ(detail->view()->superview(), nullptr);
  EXPECT_EQ(nav->viewControllers(), (std::vector<ViewControllerPtr>{home}));

  // Without animation: the views change at once, the "did" calls come on the next turn.
  journal.clear();
  const double before = loop.now();
  // The same detail controller is pushed again after its pop, which is allowed because it has left
  // the stack.
  ASSERT_TRUE(nav->pushViewController(detail, false));
  EXPECT_EQ(journal, (ScreenJournal{"willShow detail(0)", "home.willDisappear(0)", "detail.willAppear(0)"}));
  // Without animation the covered view leaves the tree at once.
  EXPECT_EQ(home->view()->superview(), nullptr);
  loop.runUntilIdle();
  // runUntilIdle does not advance the clock, so the did calls were queued for the next turn with
  // no delay.
  EXPECT_EQ(loop.now(), before);
  EXPECT_EQ(journal.back(), "didShow detail(0)");
  EXPECT_EQ(detail->appearanceState(), AppearanceState::Appeared);

  // Another tab's stack does not speak for the tab bar: selecting it shows the bar.
  tabs->setSelectedIndex(1);
  // Hiding the tab bar depends on the selected tab's stack top, so leaving the tab shows the bar
  // and coming back hides it again.
  EXPECT_FALSE(tabBar->isHidden());
  tabs->setSelectedIndex(0);
  EXPECT_TRUE(tabBar->isHidden());
}

// Checks that viewDidLoad has run before viewWillAppear, for both animated and plain pushes.
TEST_F(NavigationControllerTest, AScreenHasItsViewWhenItHearsItWillAppear) {
  // A screen that fills its view in viewDidLoad and touches it in viewWillAppear.
  class FilledScreen : public JournalScreen {
   public:
    using JournalScreen::JournalScreen;
    void viewDidLoad() override {
      JournalScreen::viewDidLoad();
      filled = true;
    }
    void viewWillAppear(bool animated) override {
      JournalScreen::viewWillAppear(animated);
      loadedWhenAppearing.push_back(filled);
    }
    bool filled = false;
    std::vector<bool> loadedWhenAppearing;
  };
  auto nav = shownStack(screen("home"));
  // A fresh FilledScreen is made each time round, so each records exactly one viewWillAppear.
  for (bool animated : {true, false}) {
    auto filled = std::make_shared<FilledScreen>("filled", journal);
    ASSERT_TRUE(nav->pushViewController(filled, animated));
    EXPECT_EQ(filled->loadedWhenAppearing, std::vector<bool>{true});
    // One second covers the 0.35 s slide; the plain pop and second wait put the stack back to home
    // alone for the next pass.
    loop.runFor(1);
    nav->popViewController(false);
    loop.runFor(1);
  }
}

TEST_F(NavigationControllerTest, PopsToTheRootAndToAGivenScreen) {
  auto a = screen("a"), b = screen("b"), c = screen("c"), d = screen("d");
  auto nav = shownStack(a);
  // Replacing the stack without animation shows only the new top; b and c never get appearance
  // calls.
  nav->setViewControllers({a, b, c, d}, false);
  loop.runUntilIdle();
  EXPECT_EQ(nav->topViewController(), d);
  EXPECT_EQ(journal, (ScreenJournal{"willShow d(0)", "a.willDisappear(0)", "d.willAppear(0)", "a.didDisappear(0)",
                                    "d.didAppear(0)", "didShow d(0)"}))
      << "screens under the top are not shown on the way";

  journal.clear();
  // Returns the popped screens in stack order, bottom first: {c, d}.
  EXPECT_EQ(nav->popToViewController(b, true), (std::vector<ViewControllerPtr>{c, d}));
  EXPECT_EQ(nav->viewControllers(), (std::vector<ViewControllerPtr>{a, b}));
  EXPECT_EQ(c->parentViewController(), nullptr) << "never on screen: leaves at once";
  loop.runFor(0.35);
  EXPECT_EQ(journal, (ScreenJournal{"willShow b(1)", "d.willDisappear(1)", "b.willAppear(1)", "d.didDisappear(1)",
                                    "b.didAppear(1)", "didShow b(1)"}));
  EXPECT_EQ(d->parentViewController(), nullptr);

  // Refusals change nothing.
  journal.clear();
  // Each refusal returns an empty list and adds nothing to the journal.
  EXPECT_TRUE(nav->popToViewController(b, true).empty()) << "already on top";
  EXPECT_TRUE(nav->popToViewController(d, true).empty()) << "not on the stack";
  EXPECT_TRUE(nav->popToViewController(nullptr, true).empty());

  EXPECT_EQ(nav->popToRootViewController(false), (std::vector<ViewControllerPtr>{b}));
  // With one screen left, pop returns nullptr instead of removing the root.
  EXPECT_EQ(nav->popViewController(false), nullptr) << "the root stays";
  EXPECT_TRUE(nav->popToRootViewController(false).empty());
  loop.runUntilIdle();
  EXPECT_EQ(journal, (ScreenJournal{"willShow a(0)", "b.willDisappear(0)", "a.willAppear(0)", "b.didDisappear(0)",
                                    "a.didAppear(0)", "didShow a(0)"}));
  EXPECT_EQ(a->view()->frame(), Rect(0, 0, 375, 667));
  // The bar keeps one item per screen, so a stack of one leaves one item.
  EXPECT_EQ(nav->navigationBar()->items().size(), 1u);
}

TEST_F(NavigationControllerTest, StackChangesRefuseWhatCannotJoinAndEndARunningSlideFirst) {
  auto a = screen("a"), b = screen("b"), c = screen("c");
  auto nav = shownStack(a);

  EXPECT_FALSE(nav->pushViewController(nullptr, true));
  EXPECT_FALSE(nav->pushViewController(a, true)) << "already on the stack";
  EXPECT_FALSE(nav->pushViewController(nav, true)) << "itself";
  auto other = NavigationController::withRootViewController(screen("x"));
  // A screen that already belongs to another stack is refused, like a screen already on this
  // stack.
  EXPECT_FALSE(nav->pushViewController(other->topViewController(), true)) << "another stack's screen";
  EXPECT_TRUE(journal.empty());

  // A push while a push slides: the first ends at once, in order, then the second begins.
  ASSERT_TRUE(nav->pushViewController(b, true));
  // The running push is finished straight away, with all its did calls, before the second push
  // records its will calls.
  ASSERT_TRUE(nav->pushViewController(c, true));
  EXPECT_EQ(journal, (ScreenJournal{"willShow b(1)", "a.willDisappear(1)", "b.willAppear(1)", "a.didDisappear(1)",
                                    "b.didAppear(1)", "didShow b(1)", "willShow c(1)", "b.willDisappear(1)",
                                    "c.willAppear(1)"}));
  // b is already at its final parallax offset: shifted left by 375 times kParallax.
  EXPECT_EQ(b->view()->frame(), Rect(-375 * NavigationController::kParallax, 0, 375, 667));
  loop.runFor(0.5);
  EXPECT_EQ(journal.back(), "didShow c(1)");
  // Checks that finishing the cut-off slide early does not fire its didShow a second time when the
  // old timer would have run out.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "didShow b(1)"), 1) << "the cut-off slide ends once";
  EXPECT_EQ(a->view()->superview(), nullptr);
  EXPECT_EQ(b->view()->superview(), nullptr);

  // A new stack: repeats and foreign screens are left out; a top that was on the stack comes
  // back as a pop; the screens that left are no children any more.
  journal.clear();
  // Nulls, the repeated a and the other stack's screen are dropped, leaving {a, b}. Because b was
  // below c, the change runs as a pop from c to b.
  nav->setViewControllers({a, nullptr, a, other->topViewController(), b}, true);
  EXPECT_EQ(nav->viewControllers(), (std::vector<ViewControllerPtr>{a, b}));
  // b is placed in c's container, beneath it, so c can slide off over it.
  EXPECT_EQ(b->view()->superview(), c->view()->superview()) << "under the leaving top";
  loop.runFor(0.35);
  EXPECT_EQ(journal, (ScreenJournal{"willShow b(1)", "c.willDisappear(1)", "b.willAppear(1)", "c.didDisappear(1)",
                                    "b.didAppear(1)", "didShow b(1)"}));
  EXPECT_EQ(c->parentViewController(), nullptr);
  EXPECT_EQ(nav->childViewControllers(), (std::vector<ViewControllerPtr>{a, b}));

  // Changes before the controller was ever shown load nothing and call no appearance.
  journal.clear();
  // This stack has no window and no delegate, so the push loads no view and makes no appearance
  // calls.
  auto offscreen = NavigationController::withRootViewController(screen("p"));
  auto q = screen("q");
  ASSERT_TRUE(offscreen->pushViewController(q, true));
  EXPECT_FALSE(q->isViewLoaded());
  loop.runUntilIdle();
  EXPECT_TRUE(journal.empty());
  window->setRootViewController(offscreen);
  // Replacing the window's root makes b, the old top, disappear, and then q, the new top, appears;
  // p stays below and gets no call.
  EXPECT_EQ(journal, (ScreenJournal{"b.willDisappear(0)", "b.didDisappear(0)", "q.willAppear(0)", "q.didAppear(0)"}));
}

TEST_F(NavigationControllerTest, TheBarShowsTheTopItemAndItsBackButton) {
  auto home = screen("首页");
  auto nav = shownStack(home);
  auto bar = nav->navigationBar();
  window->layoutIfNeeded();
  EXPECT_EQ(bar->titleLabel()->text(), "首页");
  // With a single screen the bar has no back button at all, rather than a hidden one.
  EXPECT_EQ(bar->backButton(), nullptr) << "nothing to go back to";

  auto detail = screen("详情");
  ASSERT_TRUE(nav->pushViewController(detail, false));
  loop.runUntilIdle();
  window->layoutIfNeeded();
  ASSERT_TRUE(bar->backButton());
  // The back title comes from the screen below, home, and not from the top screen.
  EXPECT_EQ(bar->backButton()->currentTitle(), "首页") << "named after the screen below";
  // The back button sits 8 points in from the bar's left edge.
  EXPECT_EQ(bar->backButton()->frame().x(), 8);
  EXPECT_EQ(bar->titleLabel()->text(), "详情");

  // Later changes of the items show on the next layout.
  detail->setTitle("照片");
  // The back item is set on home, the screen below, because that screen's item supplies the button
  // shown above it.
  home->navigationItem()->setBackBarButtonItem(ui::BarButtonItem::withTitle("返回首页"));
  window->layoutIfNeeded();
  EXPECT_EQ(bar->titleLabel()->text(), "照片");
  EXPECT_EQ(bar->backButton()->currentTitle(), "返回首页");
  home->navigationItem()->setBackBarButtonItem(nullptr);
  home->navigationItem()->setTitle("");
  window->layoutIfNeeded();
  // With no back item and an empty title, the button falls back to kDefaultBackTitle.
  EXPECT_EQ(bar->backButton()->currentTitle(), ui::NavigationBar::kDefaultBackTitle);

  // A left item replaces the back button; a hidden back button leaves the place empty.
  auto close = std::make_shared<ui::Button>(Rect(0, 0, 30, 30));
  auto share = std::make_shared<ui::Button>(Rect(0, 0, 40, 24));
  detail->navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::withCustomView(close));
  detail->navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(share));
  window->layoutIfNeeded();
  // A left item takes the back button's place, so the bar drops its back button.
  EXPECT_EQ(bar->backButton(), nullptr);
  EXPECT_EQ(close->superview(), bar.get());
  EXPECT_EQ(close->frame(), Rect(16, 7, 30, 30));
  // The right item is inset 16 points: 375 − 16 − 40 = 319. Items are centred vertically in the
  // 44-point bar: (44 − 30) / 2 = 7 and (44 − 24) / 2 = 10.
  EXPECT_EQ(share->frame(), Rect(375 - 16 - 40, 10, 40, 24));
  detail->navigationItem()->setLeftBarButtonItem(nullptr);
  detail->navigationItem()->setHidesBackButton(true);
  window->layoutIfNeeded();
  EXPECT_EQ(bar->backButton(), nullptr);
  // Clearing the left item removes its custom view from the bar; the hidden back flag keeps the
  // place empty.
  EXPECT_EQ(close->superview(), nullptr);

  // A title view takes the title's place, centred at its own size.
  auto titleView = std::make_shared<ui::View>(Rect(0, 0, 120, 30));
  detail->navigationItem()->setTitleView(titleView);
  window->layoutIfNeeded();
  // Centred at its own size: (375 − 120) / 2 = 127.5 and (44 − 30) / 2 = 7.
  EXPECT_EQ(titleView->frame(), Rect(127.5, 7, 120, 30));
  EXPECT_EQ(bar->titleLabel()->superview(), nullptr);

  // A title item calls its action; the back button pops, animated.
  int taps = 0;
  detail->navigationItem()->setRightBarButtonItem(
      ui::BarButtonItem::withTitle("完成", [&](ui::BarButtonItem&) { ++taps; }));
  detail->navigationItem()->setHidesBackButton(false);
  window->layoutIfNeeded();
  // The right item built from a title gets a view from the bar, and tapping it runs the item's
  // action once.
  tap(*bar->rightItemView());
  EXPECT_EQ(taps, 1);
  journal.clear();
  tap(*bar->backButton());
  // The top changes as soon as the back button is tapped; detail only leaves once the 0.35 s slide
  // has run.
  EXPECT_EQ(nav->topViewController(), home);
  EXPECT_EQ(journal.front(), "willShow 首页(1)");
  loop.runFor(0.35);
  EXPECT_EQ(detail->parentViewController(), nullptr);
}

TEST_F(NavigationControllerTest, BarsHideShowAndPlaceTheScreens) {
  auto home = screen("home");
  auto nav = shownStack(home);
  auto bar = nav->navigationBar();
  window->layoutIfNeeded();
  EXPECT_EQ(bar->frame(), Rect(0, 20, 375, 44)) << "under the status bar";
  // A translucent bar leaves the screen full size under it.
  EXPECT_EQ(home->view()->frame(), Rect(0, 0, 375, 667)) << "under the translucent bar";

  nav->setNavigationBarHidden(true, false);
  EXPECT_TRUE(nav->isNavigationBarHidden());
  EXPECT_TRUE(bar->isHidden());
  nav->setNavigationBarHidden(false, true);
  // Showing is animated as a slide, but the bar becomes visible straight away; hiding only marks
  // it hidden once its slide has ended.
  EXPECT_FALSE(bar->isHidden()) << "shown at once, sliding down";
  nav->setNavigationBarHidden(true, true);
  loop.runFor(0.19);
  EXPECT_FALSE(bar->isHidden()) << "still sliding up";
  loop.runFor(0.02);
  EXPECT_TRUE(bar->isHidden());
  // After an animated hide the bar has slid fully above the screen, with its bottom edge at y 0.
  EXPECT_EQ(bar->frame().maxY(), 0);
  nav->setNavigationBarHidden(false, false);

  // An opaque bar puts the screen below it; with the status bar hidden the bar moves up too
  // (the camera's look).
  bar->setTranslucent(false);
  // The screen's layout is marked dirty so its frame is worked out again for the opaque bar.
  home->view()->setNeedsLayout();
  window->setStatusBarHidden(true);
  window->layoutIfNeeded();
  EXPECT_EQ(bar->frame(), Rect(0, 0, 375, 44));
  // An opaque bar at y 0 pushes the screen down 44 points: 667 − 44 = 623 high.
  EXPECT_EQ(home->view()->frame(), Rect(0, 44, 375, 623));
  window->setStatusBarHidden(false);
  window->layoutIfNeeded();
  // With the status bar back: 20 + 44 = 64 down, 667 − 64 = 603 high.
  EXPECT_EQ(home->view()->frame(), Rect(0, 64, 375, 603));
  home->setExtendedLayoutIncludesOpaqueBars(true);
  nav->view()->setNeedsLayout();
  window->layoutIfNeeded();
  // Extending under opaque bars gives the screen the whole window again.
  EXPECT_EQ(home->view()->frame(), Rect(0, 0, 375, 667));

  // The tool bar: hidden until asked for, then showing the top screen's items.
  auto toolbar = nav->toolbar();
  // The toolbar starts hidden and only shows after setToolbarHidden(false, ...).
  EXPECT_TRUE(nav->isToolbarHidden());
  EXPECT_TRUE(toolbar->isHidden());
  int reloads = 0;
  home->setToolbarItems({ui::BarButtonItem::withTitle("后退"),
                         ui::BarButtonItem::withTitle("刷新", [&](ui::BarButtonItem&) { ++reloads; })});
  nav->setToolbarHidden(false, false);
  window->layoutIfNeeded();
  // The toolbar sits at the bottom: 667 − 44 = 623.
  EXPECT_EQ(toolbar->frame(), Rect(0, 623, 375, 44));
  ASSERT_TRUE(toolbar->itemView(1));
  // Two items share the width equally, so the second one's centre sits at 375 × 0.75 = 281.25.
  EXPECT_NEAR(toolbar->itemView(1)->frame().midX(), 375 * 0.75, 0.5) << "equal slots";
  tap(*toolbar->itemView(1));
  EXPECT_EQ(reloads, 1);
  auto next = screen("next");
  ASSERT_TRUE(nav->pushViewController(next, false));
  // The toolbar shows the items of the current top screen, so a top without items empties it.
  EXPECT_TRUE(toolbar->items().empty()) << "the new top has no items";
}

TEST_F(NavigationControllerTest, AppearanceDefaultsStyleEveryBarUnlessItsOwnSettingsSay) {
  ui::BarTitleTextAttributes title;
  title.font = gfx::Font::systemFont(18);
  title.foregroundColor = gfx::Color::rgb(91, 77, 74);
  title.shadowColor = gfx::Color::white(0.8);
  title.shadowOffset = gfx::Size{0, 0};
  // These are set on the shared appearance object before any bar here is made, so every bar built
  // afterwards takes them as defaults.
  ui::NavigationBar::appearance().titleTextAttributes = title;
  ui::NavigationBar::appearance().tintColor = gfx::Color::rgb(187, 94, 78);

  auto nav = shownStack(screen("每日专题"));
  auto camera = NavigationController::withRootViewController(screen("拍照"));
  ui::BarTitleTextAttributes cameraTitle = title;
  cameraTitle.foregroundColor = gfx::Color::rgb(180, 170, 163);
  // A bar's own settings win over the appearance defaults, for that bar only.
  camera->navigationBar()->setTitleTextAttributes(cameraTitle);
  camera->navigationBar()->setBarTintColor(gfx::Color::rgb(22, 18, 17));
  window->layoutIfNeeded();
  // camera is not in the window, so its view is laid out directly for its bar to take its style.
  camera->view()->layoutIfNeeded();

  const auto label = nav->navigationBar()->titleLabel();
  EXPECT_EQ(label->font(), gfx::Font::systemFont(18));
  EXPECT_EQ(label->textColor(), gfx::Color::rgb(91, 77, 74));
  EXPECT_EQ(label->shadowColor(), gfx::Color::white(0.8));
  EXPECT_EQ(label->shadowOffset(), (gfx::Size{0, 0}));
  EXPECT_EQ(nav->navigationBar()->tintColor(), gfx::Color::rgb(187, 94, 78));
  EXPECT_EQ(camera->navigationBar()->titleLabel()->textColor(), gfx::Color::rgb(180, 170, 163));
  EXPECT_EQ(camera->navigationBar()->barTintColor(), gfx::Color::rgb(22, 18, 17));
  // Neither the appearance object nor the bar sets a bar tint here, so it stays unset.
  EXPECT_EQ(nav->navigationBar()->barTintColor(), std::nullopt);
}

TEST_F(NavigationControllerTest, TheBackSwipeFollowsTheFingerAndCanBeGivenUp) {
  auto home = screen("home"), detail = screen("detail");
  auto nav = shownStack(home);
  // The swipe needs a screen below the top to go back to.
  EXPECT_FALSE(nav->beginInteractivePop()) << "nothing to go back to";
  ASSERT_TRUE(nav->pushViewController(detail, false));
  loop.runUntilIdle();
  journal.clear();

  ASSERT_TRUE(nav->beginInteractivePop());
  // A second begin while one is running is refused.
  EXPECT_FALSE(nav->beginInteractivePop()) << "one at a time";
  EXPECT_EQ(journal, (ScreenJournal{"willShow home(1)", "detail.willDisappear(1)", "home.willAppear(1)"}));
  nav->updateInteractivePop(0.5);
  // At progress 0.5 the top has moved half the width, 187.5, and the screen below is halfway from
  // its parallax offset: −375 × kParallax × 0.5.
  EXPECT_EQ(detail->view()->frame().x(), 187.5);
  EXPECT_EQ(home->view()->frame().x(), -375 * NavigationController::kParallax * 0.5);
  EXPECT_EQ(home->view()->superview(), detail->view()->superview());

  // Given up: the screens slide back and the appearance turns round.
  journal.clear();
  // Giving up reverses the appearance: the screen below now gets willDisappear and the top
  // willAppear.
  nav->endInteractivePop(false);
  EXPECT_EQ(journal, (ScreenJournal{"home.willDisappear(1)", "detail.willAppear(1)"}));
  // Only the rest of the slide remains, half of kPushDuration, plus 0.01 s of margin.
  loop.runFor(NavigationController::kPushDuration * 0.5 + 0.01);
  EXPECT_EQ(journal, (ScreenJournal{"home.willDisappear(1)", "detail.willAppear(1)", "detail.didAppear(1)",
                                    "home.didDisappear(1)"}))
      << "no didShow for a swipe given up";
  EXPECT_EQ(nav->topViewController(), detail);
  EXPECT_EQ(detail->view()->frame().x(), 0);
  EXPECT_EQ(home->view()->superview(), nullptr);

  // Finished: the rest of the slide, then the pop.
  journal.clear();
  ASSERT_TRUE(nav->beginInteractivePop());
  nav->updateInteractivePop(0.8);
  nav->endInteractivePop(true);
  EXPECT_EQ(nav->viewControllers(), (std::vector<ViewControllerPtr>{home}));
  // At 0.8 done, 0.2 of kPushDuration is left, plus 0.01 s of margin.
  loop.runFor(NavigationController::kPushDuration * 0.2 + 0.01);
  EXPECT_EQ(journal, (ScreenJournal{"willShow home(1)", "detail.willDisappear(1)", "home.willAppear(1)",
                                    "detail.didDisappear(1)", "home.didAppear(1)", "didShow home(1)"}));
  EXPECT_EQ(detail->parentViewController(), nullptr);
  EXPECT_EQ(home->view()->frame(), Rect(0, 0, 375, 667));
}

// The app's own gate on the back swipe (it keeps it shut while its push flag is up).
class SwipeGate : public ui::GestureRecognizerDelegate {
 public:
  // Returning false stops the recogniser from beginning, so the swipe does nothing.
  bool shouldBegin(ui::GestureRecognizer&) override { return open; }
  bool open = true;
};

TEST_F(NavigationControllerTest, ASwipeFromTheLeftEdgeGoesBack) {
  auto home = screen("home"), detail = screen("detail");
  auto nav = shownStack(home);
  auto gesture = nav->interactivePopGestureRecognizer();
  ASSERT_TRUE(gesture);
  // The recogniser is attached to the navigation controller's view and only starts from the left
  // edge.
  EXPECT_EQ(gesture->view(), nav->view()) << "found among the view's recognisers";
  EXPECT_EQ(gesture->edges(), ui::RectEdge::Left);

  // On the root screen the swipe does not begin.
  kvtest::drag(*window, {5, 300}, {300, 300});
  loop.runFor(0.5);
  // On the root the recogniser never leaves Possible, and no appearance calls start.
  EXPECT_EQ(gesture->state(), ui::GestureRecognizer::State::Possible);
  EXPECT_TRUE(journal.empty());

  ASSERT_TRUE(nav->pushViewController(detail, false));
  loop.runUntilIdle();
  journal.clear();
  // A short drag that rests before it lifts is given up; a long one, or a flick, goes back.
  kvtest::drag(*window, {5, 300}, {100, 300}, 0.2);
  // The top has not changed at once; the given-up slide plays out over the following 0.5 s.
  EXPECT_EQ(nav->topViewController(), detail);
  loop.runFor(0.5);
  EXPECT_EQ(journal,
            (ScreenJournal{"willShow home(1)", "detail.willDisappear(1)", "home.willAppear(1)", "home.willDisappear(1)",
                           "detail.willAppear(1)", "detail.didAppear(1)", "home.didDisappear(1)"}));
  journal.clear();
  // 255 points across is far enough to finish the swipe even with the same rest before lifting.
  kvtest::drag(*window, {5, 300}, {260, 310}, 0.2);
  loop.runFor(0.5);
  EXPECT_EQ(nav->topViewController(), home);
  EXPECT_EQ(journal.back(), "didShow home(1)");
  ASSERT_TRUE(nav->pushViewController(detail, false));
  loop.runUntilIdle();
  // A 75-point drag with no rest still goes back, as the comment above calls a flick.
  kvtest::drag(*window, {5, 300}, {80, 300});
  loop.runFor(0.5);
  EXPECT_EQ(nav->topViewController(), home) << "flicked";

  // Not while a push slides; not when the app's delegate says no.
  ASSERT_TRUE(nav->pushViewController(detail, true));
  kvtest::drag(*window, {5, 300}, {300, 300});
  // A swipe during an animated push does not start, so the push finishes normally.
  EXPECT_FALSE(nav->isInteractivePopRunning());
  loop.runFor(0.5);
  EXPECT_EQ(nav->topViewController(), detail);
  auto gate = std::make_shared<SwipeGate>();
  // The delegate is shared, so flipping open changes the answer for the next drag without setting
  // it again.
  gesture->setDelegate(gate);
  gate->open = false;
  kvtest::drag(*window, {5, 300}, {300, 300});
  loop.runFor(0.5);
  EXPECT_EQ(nav->topViewController(), detail);
  gate->open = true;
  kvtest::drag(*window, {5, 300}, {300, 300});
  loop.runFor(0.5);
  EXPECT_EQ(nav->topViewController(), home);
}

TEST_F(NavigationControllerTest, TheVisibleScreenIsThePresentedOneWhenThereIsOne) {
  auto home = screen("home");
  auto nav = shownStack(home);
  EXPECT_EQ(nav->visibleViewController(), home);
  auto camera = NavigationController::withRootViewController(screen("camera"));
  // A presented controller counts as visible, while topViewController stays the stack's own top.
  ASSERT_TRUE(home->presentViewController(camera, false));
  loop.runUntilIdle();
  EXPECT_EQ(nav->visibleViewController(), camera);
  EXPECT_EQ(nav->topViewController(), home);

  // The only screen of a presented stack closes the whole stack.
  camera->topViewController()->dismissViewController(false);
  loop.runUntilIdle();
  EXPECT_EQ(nav->visibleViewController(), home);
  EXPECT_EQ(camera->view()->superview(), nullptr);
}

}  // namespace
