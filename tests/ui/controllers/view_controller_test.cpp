/*
 * Tests the base view controller: lazy view loading, the link from a view back to its controller,
 * layout callbacks, child controllers, and the appearance calls that follow windows, views and
 * modal presentation. JournalController writes each life-cycle call into the fixture's journal
 * with an animated flag. appearances() filters that journal down to appearance calls and
 * completions, so tests can compare exact orders without layout noise. Presentations and
 * dismissals run on the main run loop: animated ones take 0.3 s of loop time and unanimated ones
 * end on the next turn, so tests advance the loop before checking.
 */
#include "platform/ui/controllers/view_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/run_loop.h"
#include "platform/render/window_renderer.h"
#include "platform/ui/core/window.h"
#include "tests/support/test_env.h"

namespace {

using gfx::Color;
using gfx::Rect;
using Events = std::vector<std::string>;
using ui::AppearanceState;
using ui::View;

// A view that notes its own layout passes in the journal.
class LayoutView : public View {
 public:
  // A fixed 100 x 100 frame; only layoutSubviews is logged, under the given name.
  LayoutView(std::string name, Events& journal)
      : View(Rect(0, 0, 100, 100)), name_(std::move(name)), journal_(journal) {}
  void layoutSubviews() override { journal_.push_back(name_ + ".layoutSubviews"); }

 private:
  std::string name_;
  Events& journal_;
};

// Notes every life-cycle call, with "(1)" for animated and "(0)" for not.
class JournalController : public ui::ViewController {
 public:
  // The colour becomes the loaded view's background, which the render checks read back.
  JournalController(std::string name, Events& journal, Color colour = Color::clear())
      : name_(std::move(name)), journal_(journal), colour_(colour) {}

  // Logs before building the view, so "loadView" precedes "viewDidLoad" in the journal.
  void loadView() override {
    journal_.push_back(name_ + ".loadView");
    auto view = std::make_shared<LayoutView>(name_, journal_);
    view->setBackgroundColor(colour_);
    setView(view);
  }
  void viewDidLoad() override { journal_.push_back(name_ + ".viewDidLoad"); }
  void viewWillAppear(bool animated) override { note("willAppear", animated); }
  void viewDidAppear(bool animated) override { note("didAppear", animated); }
  void viewWillDisappear(bool animated) override {
    note("willDisappear", animated);
    // Records whether the view is still in a window when told it will disappear, so tests can
    // check that the call comes before removal.
    inWindowAtWillDisappear = view()->window() != nullptr;
  }
  void viewDidDisappear(bool animated) override { note("didDisappear", animated); }
  void viewWillLayoutSubviews() override { journal_.push_back(name_ + ".willLayout"); }
  void viewDidLayoutSubviews() override { journal_.push_back(name_ + ".didLayout"); }

  bool inWindowAtWillDisappear = false;

 private:
  // Example: note("willAppear", true) on "root" logs "root.willAppear(1)".
  void note(const char* what, bool animated) { journal_.push_back(name_ + "." + what + (animated ? "(1)" : "(0)")); }
  std::string name_;
  Events& journal_;
  Color colour_;
};

class ViewControllerTest : public kvtest::TestEnvironment {
 protected:
  std::shared_ptr<JournalController> make(const std::string& name, Color colour = Color::clear()) {
    return std::make_shared<JournalController>(name, journal, colour);
  }
  // A shown key window with `root` as its root controller; the journal starts empty.
  std::shared_ptr<ui::Window> shownWindow(const ui::ViewControllerPtr& root) {
    // Clearing after the window shows drops the root's loading and first appearance, so tests see
    // only what follows.
    auto window = std::make_shared<ui::Window>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    journal.clear();
    return window;
  }
  // Only the appearance calls (the layout calls depend on when a pass runs).
  Events appearances() const {
    Events out;
    // "ppear" matches every willAppear, didAppear, willDisappear and didDisappear entry, and
    // "completion" keeps completions; anything else, such as "never", is left out.
    for (const auto& entry : journal)
      if (entry.find("ppear") != std::string::npos || entry.find("completion") != std::string::npos)
        out.push_back(entry);
    return out;
  }
  Events journal;
};

TEST_F(ViewControllerTest, ViewLoadsLazilyOnceAndLinksBack) {
  auto vc = make("a");
  EXPECT_FALSE(vc->isViewLoaded());
  EXPECT_EQ(vc->viewIfLoaded(), nullptr);
  // The first view() call loads; the second must not load again.
  const ui::ViewPtr view = vc->view();
  vc->view();
  EXPECT_EQ(journal, (Events{"a.loadView", "a.viewDidLoad"}));
  EXPECT_TRUE(vc->isViewLoaded());
  // The back link is a plain pointer to the controller.
  EXPECT_EQ(view->viewController(), vc.get());

  // The default view covers the screen and follows its superview.
  auto plain = std::make_shared<ui::ViewController>();
  EXPECT_EQ(plain->view()->frame(), Rect(0, 0, 375, 667));
  EXPECT_EQ(plain->view()->autoresizingMask(), ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);

  // One view serves one controller.
  plain->setView(view);
  // The view already belongs to vc, so plain keeps a view of its own and vc keeps its link.
  EXPECT_NE(plain->view(), view);
  EXPECT_EQ(view->viewController(), vc.get());

  // A view outliving its controller forgets it.
  vc.reset();
  EXPECT_EQ(view->viewController(), nullptr);

  // The layout callbacks wrap the root view's own layout, not its subviews'.
  auto b = make("b");
  auto sub = std::make_shared<LayoutView>("sub", journal);
  b->view()->addSubview(sub);
  journal.clear();
  b->view()->layoutIfNeeded();
  // Only the root view's pass is wrapped by willLayout and didLayout; the subview's pass runs
  // afterwards with no controller calls.
  EXPECT_EQ(journal, (Events{"b.willLayout", "b.layoutSubviews", "b.didLayout", "sub.layoutSubviews"}));
}

TEST_F(ViewControllerTest, RootControllerAppearsWithItsWindowAndChildren) {
  auto root = make("root");
  auto child = make("child");
  ASSERT_TRUE(root->addChildViewController(child));
  // The child's view must be inside the root's view for the child to get appearance calls.
  root->view()->addSubview(child->view());

  auto window = std::make_shared<ui::Window>(Rect(0, 0, 320, 480));
  window->setRootViewController(root);
  EXPECT_EQ(root->view()->superview(), window.get());
  // Setting the root fits its view to the window's 320 x 480.
  EXPECT_EQ(root->view()->frame(), Rect(0, 0, 320, 480));
  EXPECT_TRUE(appearances().empty()) << "a hidden window shows nothing";

  // Parent before child at each step: both will calls, then both did calls.
  window->makeKeyAndVisible();
  EXPECT_EQ(appearances(),
            (Events{"root.willAppear(0)", "child.willAppear(0)", "root.didAppear(0)", "child.didAppear(0)"}));
  EXPECT_EQ(root->appearanceState(), AppearanceState::Appeared);

  // No double calls: showing again, or putting the same controller in again, does nothing.
  journal.clear();
  // Showing an already shown window or setting the root it already has must not repeat any call.
  window->makeKeyAndVisible();
  window->setRootViewController(root);
  EXPECT_TRUE(journal.empty());

  // The window follows the screen's size; the root view follows the window.
  window->setFrame(Rect(0, 0, 375, 667));
  EXPECT_EQ(root->view()->frame(), Rect(0, 0, 375, 667));

  // Hiding the window, then replacing the root while shown.
  window->setHidden(true);
  EXPECT_EQ(appearances(), (Events{"root.willDisappear(0)", "child.willDisappear(0)", "root.didDisappear(0)",
                                   "child.didDisappear(0)"}));
  window->setHidden(false);
  journal.clear();
  auto next = make("next");
  // The whole old tree disappears before the new root appears, and the old root view leaves the
  // window.
  window->setRootViewController(next);
  EXPECT_EQ(appearances(), (Events{"root.willDisappear(0)", "child.willDisappear(0)", "root.didDisappear(0)",
                                   "child.didDisappear(0)", "next.willAppear(0)", "next.didAppear(0)"}));
  EXPECT_TRUE(root->inWindowAtWillDisappear) << "told before the view leaves";
  EXPECT_EQ(root->view()->superview(), nullptr);
  EXPECT_EQ(window->subviews().front(), next->view());
}

TEST_F(ViewControllerTest, ChildControllersKeepAWeakParentAndFollowTheirViews) {
  auto root = make("root");
  auto window = shownWindow(root);
  auto child = make("child");
  auto other = make("other");

  // Refusals: null, itself, an ancestor.
  EXPECT_FALSE(root->addChildViewController(nullptr));
  EXPECT_FALSE(root->addChildViewController(root));
  ASSERT_TRUE(root->addChildViewController(child));
  EXPECT_FALSE(child->addChildViewController(root));
  EXPECT_EQ(child->parentViewController(), root);
  EXPECT_EQ(root->childViewControllers(), (std::vector<ui::ViewControllerPtr>{child}));

  // Adding a child's view to a view on screen makes it appear; removing it, disappear.
  root->view()->addSubview(child->view());
  // Appearance follows the view hierarchy, not the child list.
  root->view()->addSubview(other->view());  // a view of a controller that is no child still counts
  EXPECT_EQ(appearances(),
            (Events{"child.willAppear(0)", "child.didAppear(0)", "other.willAppear(0)", "other.didAppear(0)"}));
  journal.clear();
  // Removal from a view on screen gives the disappear pair while the view is still in the window.
  child->view()->removeFromSuperview();
  EXPECT_EQ(appearances(), (Events{"child.willDisappear(0)", "child.didDisappear(0)"}));
  EXPECT_TRUE(child->inWindowAtWillDisappear);

  // Moving to another parent takes it from the first; the parent link does not keep it alive.
  auto second = make("second");
  // Adding the child to a new parent takes it out of root's list.
  ASSERT_TRUE(second->addChildViewController(child));
  EXPECT_TRUE(root->childViewControllers().empty());
  EXPECT_EQ(child->parentViewController(), second);
  // The parent link is weak: once second is gone, child has no parent.
  second.reset();
  EXPECT_EQ(child->parentViewController(), nullptr);
  // With no parent, this must do nothing.
  child->removeFromParentViewController();  // nothing to leave
}

TEST_F(ViewControllerTest, AnimatedPresentationAndDismissalRunInOrderWithCompletions) {
  auto root = make("root", Color::rgb(200, 0, 0));
  auto window = shownWindow(root);
  auto modal = make("modal", Color::rgb(0, 0, 200));
  auto& loop = fnd::RunLoop::main();

  // Animated: the will calls, flagged (1), come at once, and the modal view goes on top of the
  // window, sized to it.
  ASSERT_TRUE(root->presentViewController(modal, true, [&] { journal.push_back("completion"); }));
  EXPECT_EQ(appearances(), (Events{"root.willDisappear(1)", "modal.willAppear(1)"}));
  EXPECT_EQ(window->subviews().back(), modal->view()) << "above everything";
  EXPECT_EQ(modal->view()->frame(), window->bounds());
  EXPECT_EQ(modal->presentingViewController(), root);
  EXPECT_EQ(root->presentedViewController(), modal);

  // At 0.29 s only the two will calls have come; by 0.31 s the 0.3 s transition has ended, and the
  // did calls and then the completion follow.
  loop.runFor(0.29);
  EXPECT_EQ(appearances().size(), 2u) << "the transition takes 0.3 s";
  loop.runFor(0.02);
  EXPECT_EQ(appearances(), (Events{"root.willDisappear(1)", "modal.willAppear(1)", "root.didDisappear(1)",
                                   "modal.didAppear(1)", "completion"}));
  // Once covered, the root view leaves the window.
  EXPECT_EQ(root->view()->superview(), nullptr) << "the covered view leaves the window";
  auto shot = render::renderWindow(*window);
  ASSERT_TRUE(shot.ok());
  // The pixel read at 375,667 carries the modal's blue value of 200.
  EXPECT_EQ((*shot)->pixel(375, 667).b, 200) << "the presented view covers the screen";

  // A second presentation from the same side is refused while one is shown.
  auto third = make("third");
  // root already has a presented controller, so this fails and its completion never runs. The
  // final count of "never" checks that on the raw journal, since appearances() drops it.
  EXPECT_FALSE(root->presentViewController(third, false, [&] { journal.push_back("never"); }));

  journal.clear();
  // Dismissed from the presented side; the check inside shows the link is already gone when the
  // completion runs.
  ASSERT_TRUE(modal->dismissViewController(true, [&] {
    journal.push_back("completion");
    EXPECT_EQ(root->presentedViewController(), nullptr);
  }));
  EXPECT_EQ(appearances(), (Events{"modal.willDisappear(1)", "root.willAppear(1)"}));
  // During the dismissal the root view is back in the window, under the modal.
  EXPECT_EQ(window->subviews(), (std::vector<ui::ViewPtr>{root->view(), modal->view()})) << "back under it";
  EXPECT_FALSE(root->dismissViewController(false)) << "one transition at a time";
  loop.runFor(0.3);
  EXPECT_EQ(appearances(), (Events{"modal.willDisappear(1)", "root.willAppear(1)", "modal.didDisappear(1)",
                                   "root.didAppear(1)", "completion"}));
  // Afterwards the modal view is removed, both links are cleared and the render shows the root's
  // red of 200 again.
  EXPECT_EQ(window->subviews(), (std::vector<ui::ViewPtr>{root->view()}));
  EXPECT_EQ(modal->presentingViewController(), nullptr);
  shot = render::renderWindow(*window);
  ASSERT_TRUE(shot.ok());
  EXPECT_EQ((*shot)->pixel(375, 667).r, 200);
  // root has nothing presented any more.
  EXPECT_FALSE(root->dismissViewController(false)) << "nothing left to dismiss";
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "never"), 0);
}

TEST_F(ViewControllerTest, UnanimatedTransitionsEndOnTheNextTurnWithoutTime) {
  auto root = make("root");
  auto window = shownWindow(root);
  auto modal = make("modal");
  auto& loop = fnd::RunLoop::main();
  bool done = false;
  ASSERT_TRUE(root->presentViewController(modal, false, [&] { done = true; }));
  // Even an unanimated completion waits for a run-loop turn.
  EXPECT_FALSE(done) << "never inside the call";
  loop.runUntilIdle();
  EXPECT_TRUE(done);
  // The loop clock stays at 0: one turn passes, but no time.
  EXPECT_EQ(loop.now(), 0);
  EXPECT_EQ(appearances(),
            (Events{"root.willDisappear(0)", "modal.willAppear(0)", "root.didDisappear(0)", "modal.didAppear(0)"}));
  done = false;
  // root, the presenting side, may dismiss as well as modal can.
  ASSERT_TRUE(root->dismissViewController(false, [&] { done = true; })) << "the presenting side may dismiss too";
  loop.runUntilIdle();
  EXPECT_TRUE(done);
  EXPECT_EQ(root->appearanceState(), AppearanceState::Appeared);
  EXPECT_EQ(modal->appearanceState(), AppearanceState::Disappeared);
}

// The shape of a back button on the only screen of a presented stack: a child of the presented
// controller dismisses the whole of it, and a child of the presenting root presents from it.
TEST_F(ViewControllerTest, ChildrenPresentAndDismissThroughTheirTopAncestor) {
  auto root = make("root");
  auto tab = make("tab");
  root->addChildViewController(tab);
  root->view()->addSubview(tab->view());
  auto window = shownWindow(root);

  auto stack = make("stack");
  auto screen = make("screen");
  stack->addChildViewController(screen);
  stack->view()->addSubview(screen->view());

  ASSERT_TRUE(tab->presentViewController(stack, true));
  // tab is a child, so the presentation is made from its top ancestor, root. screen, a child of
  // the presented stack, reports the same presenter, while tab records stack as the controller it
  // presented.
  EXPECT_EQ(stack->presentingViewController(), root) << "the top ancestor presents";
  EXPECT_EQ(screen->presentingViewController(), root);
  EXPECT_EQ(tab->presentedViewController(), stack);
  fnd::RunLoop::main().runFor(0.3);
  // Whole trees move together: will calls for the covered tree, then for the new one, each parent
  // before its child; the did calls follow in the same order.
  EXPECT_EQ(appearances(),
            (Events{"root.willDisappear(1)", "tab.willDisappear(1)", "stack.willAppear(1)", "screen.willAppear(1)",
                    "root.didDisappear(1)", "tab.didDisappear(1)", "stack.didAppear(1)", "screen.didAppear(1)"}));

  // A child cannot be presented; nor can the presented one be presented again.
  EXPECT_FALSE(root->presentViewController(tab, false));
  EXPECT_FALSE(stack->presentViewController(stack, false));

  journal.clear();
  // screen is a child of the presented stack, so its dismissal takes the whole stack away.
  ASSERT_TRUE(screen->dismissViewController(true));
  fnd::RunLoop::main().runFor(0.3);
  EXPECT_EQ(appearances(),
            (Events{"stack.willDisappear(1)", "screen.willDisappear(1)", "root.willAppear(1)", "tab.willAppear(1)",
                    "stack.didDisappear(1)", "screen.didDisappear(1)", "root.didAppear(1)", "tab.didAppear(1)"}));
  EXPECT_EQ(stack->view()->superview(), nullptr);
  EXPECT_EQ(root->view()->superview(), window.get());
}

TEST_F(ViewControllerTest, DismissingTheFirstOfStackedPresentationsTakesAllAway) {
  auto root = make("root");
  auto window = shownWindow(root);
  auto first = make("first");
  auto second = make("second");
  auto& loop = fnd::RunLoop::main();
  ASSERT_TRUE(root->presentViewController(first, false));
  // first is still arriving until the next loop turn, so presenting from it fails.
  EXPECT_FALSE(first->presentViewController(second, false)) << "not while the first is still coming in";
  loop.runUntilIdle();
  ASSERT_TRUE(first->presentViewController(second, false));
  loop.runUntilIdle();
  // Only the top view stays in the window; the covered root and first leave it.
  EXPECT_EQ(window->subviews(), (std::vector<ui::ViewPtr>{second->view()}));

  journal.clear();
  // Dismissing from root takes both away; only the shown second and the uncovered root get calls.
  ASSERT_TRUE(root->dismissViewController(true));
  loop.runFor(0.3);
  EXPECT_EQ(appearances(),
            (Events{"second.willDisappear(1)", "root.willAppear(1)", "second.didDisappear(1)", "root.didAppear(1)"}))
      << "the hidden middle one is not told again";
  EXPECT_EQ(window->subviews(), (std::vector<ui::ViewPtr>{root->view()}));
  EXPECT_EQ(first->presentedViewController(), nullptr);
  EXPECT_EQ(second->presentingViewController(), nullptr);
  EXPECT_EQ(first->view()->superview(), nullptr);
}

TEST_F(ViewControllerTest, TheFrontmostScreenAndADismissalThatWaitsForTheSlideIn) {
  auto root = make("root");
  auto window = shownWindow(root);
  auto first = make("first");
  auto second = make("second");
  auto& loop = fnd::RunLoop::main();
  // The frontmost controller is the top of the presentation chain, which is root when nothing is
  // presented.
  EXPECT_EQ(window->frontmostViewController(), root);
  ASSERT_TRUE(root->presentViewController(first, false));
  loop.runUntilIdle();
  ASSERT_TRUE(first->presentViewController(second, true));
  // It is already second once its slide-in has begun.
  EXPECT_EQ(window->frontmostViewController(), second);

  // Asked while the second is still sliding in: it goes once it can, then the completion runs.
  int done = 0;
  // Called while second slides in, so the dismissal waits for that to end: after 0.1 s nothing has
  // happened, and after 1.1 s both the dismissal and the completion have run.
  ui::ViewController::dismissWhenPossible(second, [&] { ++done; });
  loop.runFor(0.1);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(first->presentedViewController(), second);
  loop.runFor(1);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(first->presentedViewController(), nullptr);
  EXPECT_EQ(window->frontmostViewController(), first);

  // One that is not presented: the completion alone, on the next turn.
  ui::ViewController::dismissWhenPossible(second, [&] { ++done; });
  EXPECT_EQ(done, 1);
  loop.runUntilIdle();
  EXPECT_EQ(done, 2);
  EXPECT_EQ(window->frontmostViewController(), first);
}

TEST_F(ViewControllerTest, PresentingNeedsAWindowAndAppearanceWaitsForItToShow) {
  auto loose = make("loose");
  // Presenting needs a window and a non-null controller.
  EXPECT_FALSE(loose->presentViewController(make("x"), false)) << "a view in no window cannot present";
  EXPECT_FALSE(loose->presentViewController(nullptr, false));

  auto root = make("root");
  auto window = std::make_shared<ui::Window>();
  window->setRootViewController(root);  // not shown yet
  auto modal = make("modal");
  // Presenting is allowed before the window is shown, but no appearance calls run while it is
  // hidden.
  ASSERT_TRUE(root->presentViewController(modal, true));
  fnd::RunLoop::main().runFor(0.3);
  EXPECT_TRUE(appearances().empty());
  window->makeKeyAndVisible();
  // Showing the window gives unanimated calls for the modal only; root, which is covered, stays
  // disappeared.
  EXPECT_EQ(appearances(), (Events{"modal.willAppear(0)", "modal.didAppear(0)"})) << "only what is on top";
  EXPECT_EQ(root->appearanceState(), AppearanceState::Disappeared);
}

TEST_F(ViewControllerTest, BarItemsCarryTheTitleAndCallTheirTargetWeakly) {
  auto vc = make("vc");
  vc->setTitle("标题");
  // The title is passed to the navigation item, and a later title reaches both the existing item
  // and the tab item.
  EXPECT_EQ(vc->navigationItem()->title(), "标题");
  vc->setTitle("Later");
  EXPECT_EQ(vc->navigationItem()->title(), "Later") << "an existing item follows the title";
  EXPECT_EQ(vc->tabBarItem()->title(), "Later");

  struct Target {
    void pressed(ui::BarButtonItem& sender) { pressedTag = sender.tag(); }
    int pressedTag = 0;
  };
  auto target = std::make_shared<Target>();
  auto item = ui::BarButtonItem::withTitle("完成");
  item->setTag(7);
  // The target is given as a shared object plus a member function that receives the sender.
  item->setTarget(target, &Target::pressed);
  vc->navigationItem()->setRightBarButtonItem(item);
  item->setEnabled(false);
  // A disabled item sends nothing.
  item->sendAction();
  EXPECT_EQ(target->pressedTag, 0) << "a disabled item sends nothing";
  item->setEnabled(true);
  item->sendAction();
  // The sender passed to the action is the item itself, so its tag of 7 arrives.
  EXPECT_EQ(target->pressedTag, 7);
  target.reset();
  item->sendAction();  // the target is gone: nothing happens
}

}  // namespace
