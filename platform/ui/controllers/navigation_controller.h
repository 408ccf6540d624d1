#pragma once
// The navigation controller: a stack of screens, of which the top one fills its view, with a
// navigation bar over them and a tool bar along the bottom (hidden by default). Pushing slides
// the new screen in from the right over the old one (0.35 s when animated); popping slides the
// top screen out to the right. Each change runs the appearance callbacks of the two screens
// (will on both sides, then did on both sides) through the view controllers' appearance
// transitions, while the navigation controller itself is on screen; the delegate hears of the
// screen about to be shown and shown. The stack's screens are the controller's children.
//
// A non-animated change (and any change while the controller is not on screen) puts the new
// view in place at once and ends on the next turn of the run loop, like a modal presentation.
// A new change while one runs first ends the running one at once.
//
// Screens extend under the translucent bars (their edges for extended layout permitting) and
// start below opaque ones. The bar sits under the status bar when the controller's view does.
// While a screen on the stack (other than the root) hides the bottom bar when pushed, the tab
// bar controller around hides its tab bar.
//
// Main thread only. Create with std::make_shared (subclasses too) or withRootViewController.
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/controllers/view_controller.h"
#include "platform/ui/controls/navigation_bar.h"
#include "platform/ui/controls/toolbar.h"
#include "platform/ui/gestures/screen_edge_pan_gesture_recognizer.h"

namespace ui {

class NavigationController;

// What a navigation controller tells its delegate. Defaults do nothing. Main thread.
class NavigationControllerDelegate {
 public:
  virtual ~NavigationControllerDelegate() = default;
  // `controller` is about to become the top screen (a push, a pop, a new stack, the start of a
  // back swipe).
  virtual void willShowViewController(NavigationController& navigationController, const ViewControllerPtr& controller,
                                      bool animated) {}
  // `controller` is the top screen and its transition has ended (not told when a back swipe is
  // given up).
  virtual void didShowViewController(NavigationController& navigationController, const ViewControllerPtr& controller,
                                     bool animated) {}
};

class NavigationController : public ViewController {
 public:
  // Seconds a push or pop slides; seconds the bars take to slide in or out.
  static constexpr double kPushDuration = 0.35;
  static constexpr double kBarDuration = 0.2;
  // How far the screen underneath moves left while another slides over it (share of the width).
  static constexpr double kParallax = 0.3;
  // Points per second to the right (or left) past which a released back swipe completes (or is
  // given up) whatever its distance.
  static constexpr double kFlickSpeed = 300;

  NavigationController();
  ~NavigationController() override;

  // A new navigation controller of class `Nav` (made with `args`) holding `root` as its only
  // screen.
  template <class Nav = NavigationController, class... Args>
  static std::shared_ptr<Nav> withRootViewController(ViewControllerPtr root, Args&&... args) {
    auto nav = std::make_shared<Nav>(std::forward<Args>(args)...);
    nav->setViewControllers({std::move(root)}, false);
    return nav;
  }

  std::string className() const override { return "NavigationController"; }

  // --- The stack ---

  // Bottom (the root) to top.
  const std::vector<ViewControllerPtr>& viewControllers() const { return stack_; }
  // Replaces the stack. Null and repeated controllers, and controllers that are children of
  // another controller or cannot be children of this one (itself, an ancestor, a presented
  // one), are left out. When the top changes it moves as a push (a new top) or a pop (a top
  // that was on the stack); controllers that leave the stack stop being children.
  void setViewControllers(std::vector<ViewControllerPtr> controllers, bool animated = false);
  // Pushes `controller` as the new top and shows it (loading its view). False, nothing done,
  // for null, a controller already on the stack, a child of another controller, or one that
  // cannot be a child here. Overrides call the base.
  virtual bool pushViewController(const ViewControllerPtr& controller, bool animated);
  // Pops the top screen and shows the one below. Returns the popped controller; null, nothing
  // done, when the stack holds fewer than two.
  virtual ViewControllerPtr popViewController(bool animated);
  // Pops every screen above the root; returns them bottom to top (empty: nothing done).
  virtual std::vector<ViewControllerPtr> popToRootViewController(bool animated);
  // Pops every screen above `controller`; returns them bottom to top. Empty, nothing done, when
  // `controller` is not on the stack or is on top.
  virtual std::vector<ViewControllerPtr> popToViewController(const ViewControllerPtr& controller, bool animated);

  // The top screen, or null for an empty stack.
  ViewControllerPtr topViewController() const;
  // What the user sees: the controller presented over this one (the last of a chain of
  // presentations) when there is one, else the top screen.
  ViewControllerPtr visibleViewController() const;
  // Whether a push, pop or back swipe is running.
  bool isInTransition() const { return transition_.has_value(); }

  // --- Bars ---

  const std::shared_ptr<NavigationBar>& navigationBar() const { return navigationBar_; }
  bool isNavigationBarHidden() const { return barHidden_; }
  // Hides or shows the navigation bar (sliding up out of sight, or back, in kBarDuration when
  // animated and on screen); the screens' frames follow at once. Nothing when already so.
  void setNavigationBarHidden(bool hidden, bool animated);
  // The tool bar: it shows the top screen's tool bar items. Hidden by default.
  const std::shared_ptr<Toolbar>& toolbar() const { return toolbar_; }
  bool isToolbarHidden() const { return toolbarHidden_; }
  // Hides or shows the tool bar (sliding down out of sight, or back, when animated).
  void setToolbarHidden(bool hidden, bool animated);

  // Whether a screen on the stack above the root hides the bottom bar when pushed (the tab bar
  // controller around hides its tab bar meanwhile).
  bool hidesBottomBar() const;

  // --- Delegate (held weakly) ---

  std::shared_ptr<NavigationControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<NavigationControllerDelegate>& delegate) { delegate_ = delegate; }

  // --- The back swipe ---

  // A pan from the screen's left edge on the controller's view that pops the top screen under
  // the finger: it begins only with two or more screens, no other transition running and the
  // controller on screen (and when its delegate, if any, agrees); let go past half the width
  // or with a flick to the right, the pop completes, otherwise it is given up.
  const std::shared_ptr<ScreenEdgePanGestureRecognizer>& interactivePopGestureRecognizer() const { return popGesture_; }
  // Whether a back swipe could begin now (see above; the delegate not asked).
  bool canBeginInteractivePop() const;

  // What the gesture drives (also usable on their own):

  // Starts popping the top screen under the finger: the top screen begins to disappear, the
  // one below to appear (animated) and is put under it. False, nothing done, with fewer than two
  // screens, while another transition runs or while the controller is not on screen.
  bool beginInteractivePop();
  // Moves the two screens to `fraction` (0-1, clamped) of the way.
  void updateInteractivePop(double fraction);
  // Lets go: `complete` finishes the pop (the rest of the slide, then the stack changes as for
  // popViewController); otherwise the screens slide back and the appearance turns round (the
  // top screen appears again, the one below disappears). Nothing when no back swipe runs.
  void endInteractivePop(bool complete);
  bool isInteractivePopRunning() const { return transition_ && transition_->interactive; }

 protected:
  void loadView() override;

 private:
  friend class NavigationControllerView;
  struct Transition {
    unsigned id = 0;
    ViewControllerPtr from, to;
    std::vector<ViewControllerPtr> leaving;  // leave the stack when the transition ends
    bool appearance = false;                 // appearance transitions were begun
    bool animated = false;
    bool interactive = false;  // a back swipe under the finger
    bool cancelled = false;    // a back swipe given up
    double fraction = 0;
  };

  bool canAdopt(const ViewControllerPtr& controller) const;
  // After the stack changed: the bar's items, the tool bar's items, the tab bar.
  void stackDidChange();
  void startTransition(ViewControllerPtr from, ViewControllerPtr to, bool push, bool animated,
                       std::vector<ViewControllerPtr> leaving);
  void finishTransition(unsigned id);
  void finishTransitionNow();
  void placeInteractive(double fraction);
  void layoutViews();
  double statusBarInset() const;
  gfx::Rect barFrame(bool hidden) const;
  gfx::Rect toolbarFrame(bool hidden) const;
  gfx::Rect contentFrame(ViewController& controller) const;
  void layoutTopView();
  void popGestureChanged(GestureRecognizer& recognizer);

  std::vector<ViewControllerPtr> stack_;
  std::weak_ptr<NavigationControllerDelegate> delegate_;
  std::shared_ptr<NavigationBar> navigationBar_;
  std::shared_ptr<Toolbar> toolbar_;
  ViewPtr container_;  // holds the screens' views, under the bars
  bool barHidden_ = false, toolbarHidden_ = true;
  unsigned barGeneration_ = 0, toolbarGeneration_ = 0;  // the last bar animation started
  bool barSliding_ = false, toolbarSliding_ = false;
  std::shared_ptr<ScreenEdgePanGestureRecognizer> popGesture_;
  std::optional<Transition> transition_;
  unsigned nextTransitionId_ = 0;
};

}  // namespace ui
