/*
 * Runs a stack of screens inside one root view. The stack operations (replace, push, pop, pop-to)
 * each end any running transition first, then edit stack_, adopt or release children, refresh the
 * bars through stackDidChange and pass the old and new top to startTransition. The running change
 * lives in transition_ under a numbered id. Every completion path (an animation's end, a posted
 * run-loop task, a released back swipe) calls finishTransition with that id, which ignores ids
 * that are no longer current, so a transition is finished once. The back swipe builds an
 * interactive transition that the edge gesture drives and that ends through the same path. Frames
 * for the bars and screens come from the root view's bounds and the status bar inset, and the root
 * view calls back into layoutViews.
 */
#include "platform/ui/controllers/navigation_controller.h"

#include <algorithm>

#include "platform/foundation/run_loop.h"
#include "platform/ui/controllers/tab_bar_controller.h"
#include "platform/ui/core/screen.h"

namespace ui {

// The controller's root view: it lays the bars and the top screen out, and again when it joins
// a window (the status bar above may have changed).
class NavigationControllerView : public View {
 public:
  using View::View;
  std::string className() const override { return "NavigationControllerView"; }
  void layoutSubviews() override {
    // Forwards only when the owning controller is a NavigationController; otherwise layout does
    // nothing.
    if (auto* nav = dynamic_cast<NavigationController*>(viewController())) nav->layoutViews();
  }
  void didMoveToWindow() override { setNeedsLayout(); }
  bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) override {
    auto* nav = dynamic_cast<NavigationController*>(viewController());
    // Only the back-swipe recognizer is gated (through friend access to popGesture_); any other
    // recognizer on this view may always begin.
    if (nav && &recognizer == nav->popGesture_.get()) return nav->canBeginInteractivePop();
    return true;
  }
};

namespace {

// Holds the screens' views.
class NavigationTransitionView : public View {
 public:
  using View::View;
  std::string className() const override { return "NavigationTransitionView"; }
};

// Compares pointers, so it matches the same object, not an equal one; linear in the list's length.
bool contains(const std::vector<ViewControllerPtr>& list, const ViewControllerPtr& c) {
  return std::find(list.begin(), list.end(), c) != list.end();
}

}  // namespace

// --- What a view controller reads of its containers ----------------------------------------------

std::shared_ptr<NavigationController> ViewController::navigationController() const {
  // Returns the nearest NavigationController among the ancestors, so a screen nested inside
  // another container within the stack still finds it; null when there is none.
  for (auto c = parentViewController(); c; c = c->parentViewController())
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(c)) return nav;
  return nullptr;
}

void ViewController::setToolbarItems(std::vector<BarButtonItemPtr> items) {
  toolbarItems_ = std::move(items);
  // Only the top screen's items reach the toolbar; other screens' items are stored and picked up
  // by stackDidChange once they become top.
  if (auto nav = navigationController(); nav && nav->topViewController().get() == this)
    nav->toolbar()->setItems(toolbarItems_);
}

// --- Life ------------------------------------------------------------------------------------------

NavigationController::NavigationController()
    : navigationBar_(std::make_shared<NavigationBar>()),
      toolbar_(std::make_shared<Toolbar>()),
      popGesture_(std::make_shared<ScreenEdgePanGestureRecognizer>()) {
  // Matches toolbarHidden_ starting true.
  toolbar_->setHidden(true);
  // The back swipe recognizes only pans that start at the left edge.
  popGesture_->setEdges(RectEdge::Left);
}

NavigationController::~NavigationController() = default;

void NavigationController::loadView() {
  const gfx::Rect bounds = Screen::main().bounds();
  auto root = std::make_shared<NavigationControllerView>(bounds);
  root->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  container_ = std::make_shared<NavigationTransitionView>(bounds);
  container_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  // Order of adding sets stacking: screens at the bottom, then the toolbar, with the navigation
  // bar on top.
  root->addSubview(container_);
  root->addSubview(toolbar_);
  root->addSubview(navigationBar_);
  // The closures hold the controller weakly because the bar and the gesture it owns keep them; the
  // static cast holds because this is a NavigationController.
  std::weak_ptr<ViewController> weak = weak_from_this();
  navigationBar_->setBackButtonAction([weak] {
    if (auto nav = std::static_pointer_cast<NavigationController>(weak.lock())) nav->popViewController(true);
  });
  // Clears earlier actions so a reloaded view does not register the pop action twice.
  popGesture_->removeAllActions();
  popGesture_->addAction([weak](GestureRecognizer& recognizer) {
    if (auto nav = std::static_pointer_cast<NavigationController>(weak.lock())) nav->popGestureChanged(recognizer);
  });
  root->addGestureRecognizer(popGesture_);
  setView(root);
  // Applies hidden flags that may have been set before loading, since setNavigationBarHidden only
  // records the flag then.
  navigationBar_->setFrame(barFrame(barHidden_));
  navigationBar_->setHidden(barHidden_);
  toolbar_->setFrame(toolbarFrame(toolbarHidden_));
  // Only the top screen's view is installed here; the others load when they are shown.
  if (auto top = topViewController()) {
    const ViewPtr& view = top->view();
    view->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    view->setFrame(contentFrame(*top));
    container_->addSubview(view);
  }
}

// --- The stack ------------------------------------------------------------------------------------

ViewControllerPtr NavigationController::topViewController() const { return stack_.empty() ? nullptr : stack_.back(); }

// Follows the chain of presentations to its last member; stopping when a controller reports itself
// as presented prevents an endless loop.
ViewControllerPtr NavigationController::visibleViewController() const {
  ViewControllerPtr shown = presentedViewController();
  if (!shown) return topViewController();
  while (auto next = shown->presentedViewController()) {
    if (next == shown) break;
    shown = next;
  }
  return shown;
}

// Accepts a controller that is already this one's child; rejects null, a child of another parent,
// a parentless presented controller, and this controller or any of its ancestors.
bool NavigationController::canAdopt(const ViewControllerPtr& controller) const {
  if (!controller) return false;
  auto parent = controller->parentViewController();
  if (parent && parent.get() != this) return false;
  if (!parent && controller->presentingViewController()) return false;  // presented
  for (const ViewController* a = this; a; a = a->parentViewController().get())
    if (a == controller.get()) return false;
  return true;
}

bool NavigationController::hidesBottomBar() const {
  // Starts at index 1, so the root's flag never counts; with one screen the result is always
  // false.
  for (size_t i = 1; i < stack_.size(); ++i)
    if (stack_[i]->hidesBottomBarWhenPushed()) return true;
  return false;
}

// Rebuilds the bar's items from every screen, bottom to top; an empty stack gives the toolbar an
// empty list.
void NavigationController::stackDidChange() {
  std::vector<std::shared_ptr<NavigationItem>> items;
  for (const auto& c : stack_) items.push_back(c->navigationItem());
  navigationBar_->setItems(std::move(items));
  auto top = topViewController();
  toolbar_->setItems(top ? top->toolbarItems() : std::vector<BarButtonItemPtr>{});
  if (auto tabs = tabBarController()) tabs->updateTabBarVisibility();
}

void NavigationController::setViewControllers(std::vector<ViewControllerPtr> controllers, bool animated) {
  // Settles any running transition first, so stack_ and the container's views are final before
  // they are read.
  finishTransitionNow();
  std::vector<ViewControllerPtr> next;
  // Keeps the first occurrence of a repeated controller; one that addChildViewController refuses
  // is dropped.
  for (const auto& c : controllers)
    if (canAdopt(c) && !contains(next, c) && addChildViewController(c)) next.push_back(c);

  const ViewControllerPtr from = topViewController();
  // Picks the direction: a new top already on the stack moves as a pop. For stack [A,B,C], [A,B]
  // pops to B while [A,D] pushes D; an empty result counts as a push with no destination.
  const bool wasOnStack = !next.empty() && contains(stack_, next.back());
  std::vector<ViewControllerPtr> leaving;
  for (const auto& c : stack_)
    if (!contains(next, c)) leaving.push_back(c);
  stack_ = std::move(next);
  const ViewControllerPtr to = topViewController();

  // Screens that leave without being on screen go at once; the old top leaves with its slide.
  std::vector<ViewControllerPtr> leavingWithTransition;
  // The old top stays a child until finishTransition so its view can slide out; every other
  // leaving screen is released now.
  for (const auto& c : leaving) {
    if (c == from && from != to) leavingWithTransition.push_back(c);
    else c->removeFromParentViewController();
  }
  stackDidChange();
  // Replacing only screens below an unchanged top runs no transition.
  if (from != to) startTransition(from, to, !wasOnStack, animated, std::move(leavingWithTransition));
}

bool NavigationController::pushViewController(const ViewControllerPtr& controller, bool animated) {
  // Checked before finishTransitionNow, so a rejected push leaves a running transition alone.
  if (!canAdopt(controller) || contains(stack_, controller)) return false;
  finishTransitionNow();
  if (!addChildViewController(controller)) return false;
  const ViewControllerPtr from = topViewController();
  stack_.push_back(controller);
  stackDidChange();
  // Nothing leaves: the old top stays on the stack below the new one.
  startTransition(from, controller, true, animated, {});
  return true;
}

ViewControllerPtr NavigationController::popViewController(bool animated) {
  if (stack_.size() < 2) return nullptr;
  finishTransitionNow();
  // Finishing the running transition runs appearance and delegate callbacks that may change the
  // stack, so the size is checked again.
  if (stack_.size() < 2) return nullptr;
  ViewControllerPtr from = stack_.back();
  stack_.pop_back();
  stackDidChange();
  // The popped screen stays a child until the slide ends; finishTransition releases it unless it
  // is back on the stack by then.
  startTransition(from, topViewController(), false, animated, {from});
  return from;
}

std::vector<ViewControllerPtr> NavigationController::popToRootViewController(bool animated) {
  // With a single screen, popToViewController finds the root on top and returns empty.
  if (stack_.empty()) return {};
  return popToViewController(stack_.front(), animated);
}

std::vector<ViewControllerPtr> NavigationController::popToViewController(const ViewControllerPtr& controller,
                                                                         bool animated) {
  finishTransitionNow();
  auto it = std::find(stack_.begin(), stack_.end(), controller);
  if (it == stack_.end() || *it == stack_.back()) return {};
  // For stack [A,B,C,D] and controller B: popped is [C,D], the stack becomes [A,B], D slides out
  // and C is released at once.
  std::vector<ViewControllerPtr> popped(it + 1, stack_.end());
  stack_.erase(it + 1, stack_.end());
  const ViewControllerPtr from = popped.back();
  // The screens in between were not on screen: they leave at once.
  for (size_t i = 0; i + 1 < popped.size(); ++i) popped[i]->removeFromParentViewController();
  stackDidChange();
  startTransition(from, controller, false, animated, {from});
  return popped;
}

// --- Transitions -------------------------------------------------------------------------------------

void NavigationController::startTransition(ViewControllerPtr from, ViewControllerPtr to, bool push, bool animated,
                                           std::vector<ViewControllerPtr> leaving) {
  // Holds a strong reference so a delegate or appearance callback that drops the last outside
  // owner cannot destroy this object mid-method.
  auto keep = weak_from_this().lock();
  const bool loaded = isViewLoaded();
  // Appearance callbacks run only while this controller itself has appeared and is on screen.
  const bool appearance = loaded && appearanceState() == AppearanceState::Appeared && isViewOnScreen();
  const ViewPtr fromView = from ? from->viewIfLoaded() : nullptr;
  const bool fromShown = loaded && fromView && fromView->superview() == container_.get();
  // Animation is dropped when off screen, when the old top's view is not in the container, or when
  // there is no new top (an empty stack).
  animated = animated && appearance && fromShown && to;

  const unsigned id = ++nextTransitionId_;
  Transition t;
  t.id = id;
  t.from = from;
  t.to = to;
  t.leaving = std::move(leaving);
  t.appearance = appearance;
  t.animated = animated;
  // Each caller in this file ends any running transition first, so this does not overwrite an
  // unfinished one.
  transition_ = std::move(t);

  if (auto d = delegate(); d && to) d->willShowViewController(*this, to, animated);
  // As on the phone, a screen has its view (viewDidLoad has run) by the time it hears that it
  // will appear.
  if (loaded && to) to->view();
  if (appearance) {
    if (from) from->beginAppearanceTransition(false, animated);
    if (to) to->beginAppearanceTransition(true, animated);
  }
  // For example, a delegate that pushes from willShowViewController runs finishTransitionNow,
  // which finishes this transition and starts one under a new id.
  if (!transition_ || transition_->id != id) return;  // a callback ended it already

  if (loaded && to) {
    const ViewPtr& toView = to->view();
    toView->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    const gfx::Rect toFinal = contentFrame(*to);
    toView->setFrame(toFinal);
    // A push puts the new view on top; a pop puts it under the old view so the old one slides off
    // over it. When the old view is not shown, the new one is simply added.
    if (push || !fromShown) container_->addSubview(toView);
    else container_->insertSubviewBelow(toView, fromView.get());
    if (animated) {
      const double width = container_->bounds().width();
      const gfx::Rect fromStart = fromView->frame();
      // With width 320 and kParallax 0.3, a push starts the new view at x 320 and moves the old
      // one to -96; a pop starts the new view at -96 and moves the old one to 320.
      toView->setFrame(push ? toFinal.offsetBy(width, 0) : toFinal.offsetBy(-width * kParallax, 0));
      const gfx::Rect fromEnd = push ? fromStart.offsetBy(-width * kParallax, 0) : fromStart.offsetBy(width, 0);
      std::weak_ptr<ViewController> weak = weak_from_this();
      View::animate(
          kPushDuration,
          [&] {
            toView->setFrame(toFinal);
            fromView->setFrame(fromEnd);
          },
          [weak, id](bool) {
            if (auto nav = std::static_pointer_cast<NavigationController>(weak.lock())) nav->finishTransition(id);
          });
      // No task is posted here; the animation's completion finishes the transition.
      return;
    }
    if (fromShown) fromView->removeFromSuperview();
  }
  std::weak_ptr<ViewController> weak = weak_from_this();
  // Even a non-animated change finishes on the next turn of the run loop, not within this call.
  fnd::RunLoop::main().post([weak, id] {
    if (auto nav = std::static_pointer_cast<NavigationController>(weak.lock())) nav->finishTransition(id);
  });
}

void NavigationController::finishTransition(unsigned id) {
  // An interactive swipe still under the finger is not finished; endInteractivePop clears the flag
  // before its own finish runs.
  if (!transition_ || transition_->id != id || transition_->interactive) return;
  auto keep = weak_from_this().lock();
  // Moved out and reset before any callback, so isInTransition reads false and layoutTopView,
  // which skips while a transition is set, can place the top view.
  Transition t = std::move(*transition_);
  transition_.reset();

  const ViewControllerPtr top = topViewController();
  // Removes from the container whichever of the two views is no longer top; after a given-up swipe
  // that is the screen below, and the top screen's view stays.
  for (const ViewControllerPtr& c : {t.from, t.to}) {
    if (!c || !c->viewIfLoaded()) continue;
    const ViewPtr& view = c->viewIfLoaded();
    if (c != top && view->superview() == container_.get()) view->removeFromSuperview();
  }
  layoutTopView();
  for (const auto& c : t.leaving)
    if (c->parentViewController().get() == this && !contains(stack_, c)) c->removeFromParentViewController();
  if (t.appearance) {
    if (t.from) t.from->endAppearanceTransition();
    if (t.to) t.to->endAppearanceTransition();
  }
  // A given-up swipe never reports didShowViewController.
  if (auto d = delegate(); d && t.to && !t.cancelled) d->didShowViewController(*this, t.to, t.animated);
}

void NavigationController::finishTransitionNow() {
  if (!transition_) return;
  // A swipe under the finger is given up first; its slide back is then cut short below.
  if (transition_->interactive) endInteractivePop(false);
  if (!transition_) return;
  // The slide stops where it was going.
  for (const ViewControllerPtr& c : {transition_->from, transition_->to})
    if (c && c->viewIfLoaded())
      for (const char* key : {"position", "bounds"}) c->viewIfLoaded()->layer().removeAnimationForKey(key);
  // Finishes synchronously; the pending animation completion or posted task later finds no
  // matching id and returns.
  if (transition_) finishTransition(transition_->id);
}

// --- The back swipe ------------------------------------------------------------------------------------

bool NavigationController::canBeginInteractivePop() const {
  // Needs two or more screens, no running transition, a loaded view, the controller appeared and
  // on screen, and the top screen's view in the container.
  if (stack_.size() < 2 || transition_ || !isViewLoaded()) return false;
  if (appearanceState() != AppearanceState::Appeared || !isViewOnScreen()) return false;
  const ViewPtr& fromView = stack_.back()->viewIfLoaded();
  return fromView && fromView->superview() == container_.get();
}

void NavigationController::popGestureChanged(GestureRecognizer& recognizer) {
  // The cast holds because loadView attaches this action only to popGesture_.
  auto& pan = static_cast<ScreenEdgePanGestureRecognizer&>(recognizer);
  const View* root = viewIfLoaded().get();
  const double width = root ? root->bounds().width() : 0;
  // Share of the root's width the finger has moved right: 120 points on a 320-wide view gives
  // 0.375; without a view or width it is 0.
  const double fraction = width > 0 ? pan.translationInView(root).x / width : 0;
  switch (recognizer.state()) {
    case GestureRecognizer::State::Began: beginInteractivePop(); break;
    case GestureRecognizer::State::Changed: updateInteractivePop(fraction); break;
    case GestureRecognizer::State::Ended: {
      // A flick decides by its direction; a slow release by how far it got.
      const double speed = pan.velocityInView(root).x;
      // Speed 400 completes; speed 100 at 0.6 completes; speed -350 at 0.8 is given up; speed 0 at
      // 0.4 is given up.
      endInteractivePop(speed > kFlickSpeed || (fraction > 0.5 && speed > -kFlickSpeed));
      break;
    }
    // Any other state, such as a cancelled or failed gesture, gives the swipe up.
    default: endInteractivePop(false); break;
  }
}

bool NavigationController::beginInteractivePop() {
  if (!canBeginInteractivePop()) return false;
  const ViewControllerPtr from = stack_.back(), to = stack_[stack_.size() - 2];
  const ViewPtr fromView = from->viewIfLoaded();

  auto keep = weak_from_this().lock();
  const unsigned id = ++nextTransitionId_;
  Transition t;
  t.id = id;
  t.from = from;
  t.to = to;
  // canBeginInteractivePop already required the controller to have appeared and be on screen, so
  // appearance callbacks always run here.
  t.appearance = true;
  t.animated = true;
  t.interactive = true;
  transition_ = std::move(t);
  if (auto d = delegate()) d->willShowViewController(*this, to, true);
  from->beginAppearanceTransition(false, true);
  to->beginAppearanceTransition(true, true);
  if (!transition_ || transition_->id != id) return false;

  // view() loads the screen below if it has no view yet.
  const ViewPtr& toView = to->view();
  toView->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  container_->insertSubviewBelow(toView, fromView.get());
  placeInteractive(0);
  return true;
}

// With width 320 and fraction 0.5, the top view sits at x 160 and the view below at -48; at
// fraction 1 the view below reaches its content frame.
void NavigationController::placeInteractive(double fraction) {
  if (!transition_) return;
  const double width = container_->bounds().width();
  if (auto view = transition_->from->viewIfLoaded())
    view->setFrame(contentFrame(*transition_->from).offsetBy(width * fraction, 0));
  if (auto view = transition_->to->viewIfLoaded())
    view->setFrame(contentFrame(*transition_->to).offsetBy(-width * kParallax * (1 - fraction), 0));
}

void NavigationController::updateInteractivePop(double fraction) {
  if (!isInteractivePopRunning()) return;
  // Clamping keeps the views between their start and end places whatever the finger does.
  transition_->fraction = std::clamp(fraction, 0.0, 1.0);
  placeInteractive(transition_->fraction);
}

void NavigationController::endInteractivePop(bool complete) {
  if (!isInteractivePopRunning()) return;
  auto keep = weak_from_this().lock();
  Transition& t = *transition_;
  // Cleared first so finishTransition accepts this id when the slide ends.
  t.interactive = false;
  const unsigned id = t.id;
  const ViewControllerPtr from = t.from, to = t.to;
  // The share of kPushDuration still to run: completing from 0.7 leaves 0.3 (0.105 s); giving up
  // from 0.7 slides back over 0.7 (0.245 s).
  const double remaining = complete ? 1 - t.fraction : t.fraction;
  if (complete) {
    // The stack changes only on completion; the popped screen is listed as leaving so
    // finishTransition releases it.
    stack_.pop_back();
    t.leaving = {from};
    stackDidChange();
  } else {
    t.cancelled = true;
    // Beginning the opposite appearance transitions turns the appearance round; cancelled
    // suppresses didShowViewController.
    to->beginAppearanceTransition(false, true);
    from->beginAppearanceTransition(true, true);
  }
  // The callbacks above may have ended or replaced the transition, and the reference t is not used
  // again after this.
  if (!transition_ || transition_->id != id) return;

  const double width = container_->bounds().width();
  const ViewPtr fromView = from->viewIfLoaded(), toView = to->viewIfLoaded();
  const gfx::Rect fromEnd = contentFrame(*from).offsetBy(complete ? width : 0, 0);
  const gfx::Rect toEnd = contentFrame(*to).offsetBy(complete ? 0 : -width * kParallax, 0);
  std::weak_ptr<ViewController> weak = weak_from_this();
  auto finish = [weak, id](bool) {
    if (auto nav = std::static_pointer_cast<NavigationController>(weak.lock())) nav->finishTransition(id);
  };
  // When nothing is left to slide (fraction already 1 on completion or 0 on giving up) or a view
  // is missing, the finish is posted to the next run-loop turn.
  if (remaining > 0 && fromView && toView) {
    View::animate(
        kPushDuration * remaining,
        [&] {
          fromView->setFrame(fromEnd);
          toView->setFrame(toEnd);
        },
        finish);
  } else {
    fnd::RunLoop::main().post([finish] { finish(true); });
  }
}

// --- Bars --------------------------------------------------------------------------------------------

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
  if (hidden == barHidden_) return;
  barHidden_ = hidden;
  // Each call takes a new generation, so the completion of an earlier slide leaves the bar alone.
  const unsigned generation = ++barGeneration_;
  // Before loading only the flag changes; loadView applies it.
  if (!isViewLoaded()) return;
  animated = animated && isViewOnScreen();
  const gfx::Rect target = barFrame(hidden);
  // Shown before sliding in, so the bar is visible during the slide.
  if (!hidden) navigationBar_->setHidden(false);
  if (!animated) {
    barSliding_ = false;
    navigationBar_->setFrame(target);
    navigationBar_->setHidden(hidden);
    layoutTopView();
    return;
  }
  // While set, layoutViews does not change the bar's hidden state in the middle of the slide.
  barSliding_ = true;
  // A bar already at its shown frame is first moved up out of sight so the slide has somewhere to
  // start from.
  if (!hidden && navigationBar_->frame() == target) navigationBar_->setFrame(barFrame(true));
  std::weak_ptr<ViewController> weak = weak_from_this();
  View::animate(
      kBarDuration,
      [&] {
        navigationBar_->setFrame(target);
        layoutTopView();
      },
      [weak, generation](bool) {
        auto nav = std::static_pointer_cast<NavigationController>(weak.lock());
        if (!nav || nav->barGeneration_ != generation) return;
        nav->barSliding_ = false;
        // Reads barHidden_ as it stands when the slide ends.
        nav->navigationBar_->setHidden(nav->barHidden_);
      });
}

void NavigationController::setToolbarHidden(bool hidden, bool animated) {
  if (hidden == toolbarHidden_) return;
  toolbarHidden_ = hidden;
  const unsigned generation = ++toolbarGeneration_;
  // The toolbar exists from construction, so its hidden state is set at once even before the view
  // loads.
  if (!isViewLoaded()) {
    toolbar_->setHidden(hidden);
    return;
  }
  animated = animated && isViewOnScreen();
  const gfx::Rect target = toolbarFrame(hidden);
  if (!hidden) toolbar_->setHidden(false);
  if (!animated) {
    toolbarSliding_ = false;
    toolbar_->setFrame(target);
    toolbar_->setHidden(hidden);
    layoutTopView();
    return;
  }
  toolbarSliding_ = true;
  std::weak_ptr<ViewController> weak = weak_from_this();
  View::animate(
      kBarDuration,
      [&] {
        toolbar_->setFrame(target);
        layoutTopView();
      },
      [weak, generation](bool) {
        auto nav = std::static_pointer_cast<NavigationController>(weak.lock());
        if (!nav || nav->toolbarGeneration_ != generation) return;
        nav->toolbarSliding_ = false;
        nav->toolbar_->setHidden(nav->toolbarHidden_);
      });
}

// --- Layout --------------------------------------------------------------------------------------------

double NavigationController::statusBarInset() const {
  const ViewPtr& view = viewIfLoaded();
  if (!view) return 0;
  const Window* window = view->window();
  // Before it joins a window the view is taken to sit at the top of the screen, under the
  // status bar the phone shows by default.
  if (!window) return Window::kStatusBarHeight;
  const gfx::Rect statusBar = window->statusBarFrame();
  if (statusBar.isEmpty()) return 0;
  const double top = view->convertPoint({0, 0}, nullptr).y;
  // With a status bar spanning y 0 to 20, a view whose top is at 0 gets 20, one at 10 gets 10, and
  // one at 30 gets 0.
  return std::clamp(statusBar.maxY() - top, 0.0, statusBar.height());
}

gfx::Rect NavigationController::barFrame(bool hidden) const {
  // Falls back to the main screen's width before the view loads.
  const double width = viewIfLoaded() ? viewIfLoaded()->bounds().width() : Screen::main().bounds().width();
  // A hidden bar sits just above the view's top, its full height out of sight.
  if (hidden) return {0, -NavigationBar::kHeight, width, NavigationBar::kHeight};
  return {0, statusBarInset(), width, NavigationBar::kHeight};
}

gfx::Rect NavigationController::toolbarFrame(bool hidden) const {
  const gfx::Rect b = viewIfLoaded() ? viewIfLoaded()->bounds() : Screen::main().bounds();
  // A hidden toolbar sits just below the view's bottom.
  return {0, hidden ? b.height() : b.height() - Toolbar::kHeight, b.width(), Toolbar::kHeight};
}

gfx::Rect NavigationController::contentFrame(ViewController& controller) const {
  const gfx::Rect b = viewIfLoaded() ? viewIfLoaded()->bounds() : Screen::main().bounds();
  double top = 0, bottom = b.height();
  const RectEdges edges = controller.edgesForExtendedLayout();
  const bool underOpaque = controller.extendedLayoutIncludesOpaqueBars();
  // The screen starts below the bar unless it extends at its top edge and the bar is translucent
  // or opaque bars are included; a 44-point bar under a 20-point status bar gives top 64.
  if (!barHidden_ && !((edges & RectEdge::Top) && (navigationBar_->isTranslucent() || underOpaque)))
    top = barFrame(false).maxY();
  if (!toolbarHidden_ && !((edges & RectEdge::Bottom) && (toolbar_->isTranslucent() || underOpaque)))
    bottom = b.height() - Toolbar::kHeight;
  // The height never goes below zero, even when the bars overlap.
  return {0, top, b.width(), std::max(0.0, bottom - top)};
}

void NavigationController::layoutTopView() {
  // Skipped while a transition runs, since the transition code owns the frames then; only a top
  // view already in the container is moved.
  if (transition_ || !isViewLoaded()) return;
  if (auto top = topViewController();
      top && top->viewIfLoaded() && top->viewIfLoaded()->superview() == container_.get())
    top->viewIfLoaded()->setFrame(contentFrame(*top));
}

void NavigationController::layoutViews() {
  // Assumes a loaded view, since it is reached from the root view's layoutSubviews.
  container_->setFrame(viewIfLoaded()->bounds());
  // The bar's background reaches up by the status bar inset, covering the area behind the status
  // bar.
  navigationBar_->setBackgroundTopExtension(statusBarInset());
  navigationBar_->setFrame(barFrame(barHidden_));
  if (!barSliding_) navigationBar_->setHidden(barHidden_);
  toolbar_->setFrame(toolbarFrame(toolbarHidden_));
  if (!toolbarSliding_) toolbar_->setHidden(toolbarHidden_);
  layoutTopView();
}

}  // namespace ui
