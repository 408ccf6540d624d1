#pragma once
// View controllers: one screen's worth of views and the life around them. A controller owns its
// root view, loaded the first time it is asked for; it is told when that view is about to come
// on screen and has come (appear), is about to leave and has left (disappear), and around the
// view's layout. It carries what the bars show for it (navigation item, tab bar item), holds
// child controllers, and presents other controllers modally over the whole window.
//
// "On screen" means: the root view lies in a window that is not hidden. Appearance follows it:
// a view entering such a window (or its window being shown) makes the controller appear; leaving
// it (or the window being hidden) makes it disappear. Containers (the window's root slot, modal
// presentation, and later the navigation and tab bar controllers) run these as transitions of
// their own with `beginAppearanceTransition` / `endAppearanceTransition`, which also reach the
// child controllers whose views are inside. Each callback comes once per change: a controller
// goes Disappeared -> Appearing -> Appeared -> Disappearing -> Disappeared, and a change of mind
// half-way goes through the other side (Appearing -> Disappearing), never skipping a "did".
//
// Controllers are created with std::make_shared (subclasses too) and used on the main thread.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/run_loop.h"
#include "platform/ui/controls/navigation_item.h"
#include "platform/ui/controls/tab_bar_item.h"
#include "platform/ui/core/controller_hooks.h"
#include "platform/ui/core/rect_edge.h"
#include "platform/ui/core/view.h"
#include "platform/ui/core/window.h"

namespace ui {

class ViewController;
using ViewControllerPtr = std::shared_ptr<ViewController>;
class NavigationController;
class TabBarController;

enum class AppearanceState { Disappeared, Appearing, Appeared, Disappearing };

class ViewController : public std::enable_shared_from_this<ViewController> {
 public:
  // The time an animated presentation or dismissal takes, in seconds.
  static constexpr double kTransitionDuration = 0.3;

  ViewController();
  virtual ~ViewController();
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  // The controller's class name, for code that tells screens apart by kind; subclasses return
  // their own.
  virtual std::string className() const { return "ViewController"; }

  // --- The view ---

  // The root view, loading it on first use: loadView, then viewDidLoad (once in the controller's
  // life). While loadView runs, returns what it has set so far (null at first).
  const ViewPtr& view();
  // The root view when loaded, else null; never loads.
  const ViewPtr& viewIfLoaded() const { return view_; }
  bool isViewLoaded() const { return view_ != nullptr; }
  // Replaces the root view (null unloads it; viewDidLoad is not called again) and links the
  // view to this controller. The view stays wherever it is in the tree. Nothing for a view that
  // is another controller's root view.
  void setView(ViewPtr view);

  // Makes the root view; overrides call setView. The default makes a plain view of the main
  // screen's bounds that follows its superview's size.
  virtual void loadView();
  // Called once, after the root view was loaded.
  virtual void viewDidLoad() {}

  // --- Appearance (see the top of this file) ---

  virtual void viewWillAppear(bool animated) {}
  virtual void viewDidAppear(bool animated) {}
  virtual void viewWillDisappear(bool animated) {}
  virtual void viewDidDisappear(bool animated) {}
  // Around each layout pass of the root view's own layoutSubviews.
  virtual void viewWillLayoutSubviews() {}
  virtual void viewDidLayoutSubviews() {}

  AppearanceState appearanceState() const { return state_; }
  // Whether the root view is in a window that is not hidden.
  bool isViewOnScreen() const;

  // For containers: starts an appearance (true) or disappearance (false) transition, calling
  // viewWillAppear / viewWillDisappear, and the same on the child controllers whose views lie in
  // this view. Nothing when the controller is already appearing / appeared (for true) or
  // disappearing / disappeared (for false). Until the matching end, moves of the view on and off
  // screen do not call anything: the container speaks for them.
  void beginAppearanceTransition(bool appearing, bool animated);
  // Ends the transition begun last: viewDidAppear / viewDidDisappear here and on the children
  // it reached. Then, when the view's place no longer matches the outcome (it was taken off
  // screen meanwhile, say), brings the state in line. Nothing when no transition is running.
  void endAppearanceTransition();

  // --- What the bars show ---

  // The screen's title; setting it also sets the navigation item's title.
  const std::string& title() const { return title_; }
  void setTitle(std::string title);
  // Made on first use, with the title.
  const std::shared_ptr<NavigationItem>& navigationItem();
  // Made on first use, with the title and no images. The app may give its own (a subclass).
  const std::shared_ptr<TabBarItem>& tabBarItem();
  void setTabBarItem(std::shared_ptr<TabBarItem> item) { tabBarItem_ = std::move(item); }
  // Whether the tab bar hides while this screen is on a navigation stack. False by default.
  bool hidesBottomBarWhenPushed() const { return hidesBottomBarWhenPushed_; }
  void setHidesBottomBarWhenPushed(bool hides) { hidesBottomBarWhenPushed_ = hides; }
  // The edges where the root view extends under translucent bars. All by default.
  RectEdges edgesForExtendedLayout() const { return edgesForExtendedLayout_; }
  void setEdgesForExtendedLayout(RectEdges edges) { edgesForExtendedLayout_ = edges & RectEdge::All; }
  // Whether the root view extends under opaque bars too. False by default.
  bool extendedLayoutIncludesOpaqueBars() const { return extendedLayoutIncludesOpaqueBars_; }
  void setExtendedLayoutIncludesOpaqueBars(bool includes) { extendedLayoutIncludesOpaqueBars_ = includes; }
  // Whether containers set the insets of a scroll view at the top of the root view to clear the
  // bars. True by default.
  bool automaticallyAdjustsScrollViewInsets() const { return automaticallyAdjustsScrollViewInsets_; }
  void setAutomaticallyAdjustsScrollViewInsets(bool adjusts) { automaticallyAdjustsScrollViewInsets_ = adjusts; }
  // The status bar this screen would like while it is shown. Default style, shown.
  virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::Default; }
  virtual bool prefersStatusBarHidden() const { return false; }

  // --- Child controllers ---

  const std::vector<ViewControllerPtr>& childViewControllers() const { return children_; }
  // The controller this one is a child of, or null. Held weakly.
  ViewControllerPtr parentViewController() const { return parent_.lock(); }
  // Makes `child` the last child of this controller, taking it from its old parent. The child's
  // view is not placed: the caller adds it where it belongs. False (nothing done) for null, this
  // controller, an ancestor of it, or a controller that is presented.
  bool addChildViewController(const ViewControllerPtr& child);
  // Leaves the parent; the view stays where it is. Nothing without a parent.
  void removeFromParentViewController();

  // --- Modal presentation ---

  // Shows `controller` over the whole window, above everything in it. The presentation is made
  // by the top-most ancestor of this controller (the presenting controller), whose view must be
  // in a window. The presented view is sized to the window and added on top at once; this side
  // begins to disappear and the presented side to appear; when the transition ends (after
  // kTransitionDuration on the run loop when animated, on the next turn of the run loop when
  // not) the presenting view is taken out of the window (it is covered), both sides end their
  // transitions and `completion` runs. Appearance calls happen only while the window is not
  // hidden. False, with nothing done and no completion, when: `controller` is null, this
  // controller or one of its ancestors, a child, already presented or on screen; the presenting
  // controller already presents one, is in a transition, or its view is not in a window.
  bool presentViewController(const ViewControllerPtr& controller, bool animated, std::function<void()> completion = {});
  // Dismisses the controller presented by this one's presenting side (this one's top-most
  // ancestor), with every controller presented on top of it; or, when that side presents
  // nothing but was itself presented, dismisses it. The presenting view is put back in its place
  // at once, under the view leaving; the appearance transitions run as for presenting; when the
  // transition ends the leaving view is removed, the links are cleared and `completion` runs.
  // False, with nothing done and no completion, when there is nothing to dismiss or a
  // transition is running.
  bool dismissViewController(bool animated, std::function<void()> completion = {});
  // Dismisses `controller` (animated) as soon as it can be: at once, or, while a transition
  // is running (it is still sliding in), again when that is over. `completion` runs once it is
  // gone, or on the next turn of the run loop when it is not presented (any more). The
  // controller is held only weakly meanwhile.
  static void dismissWhenPossible(const ViewControllerPtr& controller, std::function<void()> completion);
  // The controller that presented this one (or the nearest ancestor that was presented), or null.
  ViewControllerPtr presentingViewController() const;
  // The controller presented over this one (or over its top-most ancestor), or null.
  ViewControllerPtr presentedViewController() const;

  // --- The containers around this screen (navigation_controller.cpp, tab_bar_controller.cpp) ---

  // The nearest ancestor (through parents, not this controller) that is a navigation
  // controller / tab bar controller, or null.
  std::shared_ptr<NavigationController> navigationController() const;
  std::shared_ptr<TabBarController> tabBarController() const;
  // The items the navigation controller's tool bar shows while this screen is on top of it.
  // Setting them updates the tool bar at once when this screen is on top.
  const std::vector<BarButtonItemPtr>& toolbarItems() const { return toolbarItems_; }
  void setToolbarItems(std::vector<BarButtonItemPtr> items);

 private:
  friend void detail::controllersWillChangeScreen(View& root, bool onScreen);
  friend void detail::controllersDidChangeScreen(View& root);

  // The top-most ancestor (through parents): the one that presents and is presented.
  ViewController* presentationRoot();
  const ViewController* presentationRoot() const;

  void callWill(bool appearing, bool animated);
  void callDid(bool animated);
  // Moves the state to match isViewOnScreen(), calling what lies on the way (not animated).
  void settle();
  void viewWillChangeScreen(bool onScreen);
  void viewDidChangeScreen();

  // Runs `task` when a transition of `animated` ends.
  static void afterTransition(bool animated, fnd::RunLoop::Task task);

  ViewPtr view_;
  bool viewDidLoadCalled_ = false;
  bool loading_ = false;

  AppearanceState state_ = AppearanceState::Disappeared;
  bool inTransition_ = false;  // a container drives the appearance
  bool transitionAnimated_ = false;

  std::string title_;
  std::shared_ptr<NavigationItem> navigationItem_;
  std::shared_ptr<TabBarItem> tabBarItem_;
  bool hidesBottomBarWhenPushed_ = false;
  RectEdges edgesForExtendedLayout_ = RectEdge::All;
  bool extendedLayoutIncludesOpaqueBars_ = false;
  bool automaticallyAdjustsScrollViewInsets_ = true;

  std::vector<ViewControllerPtr> children_;
  std::weak_ptr<ViewController> parent_;

  ViewControllerPtr presented_;               // owned while presented
  std::weak_ptr<ViewController> presenting_;  // set on the presented one
  bool presentationBusy_ = false;             // a presentation or dismissal is under way
  // Where this controller's view was before a presentation covered it, to put it back.
  std::weak_ptr<View> coveredSuperview_;
  size_t coveredIndex_ = 0;

  std::vector<BarButtonItemPtr> toolbarItems_;
};

}  // namespace ui
