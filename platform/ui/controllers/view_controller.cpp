/*
 * Implements the base view controller and the window's root slot: lazy loading of the root view,
 * the appearance state machine, child containment and modal presentation. Views report screen
 * changes through the detail functions, which walk the view tree and drive viewWillChangeScreen
 * and viewDidChangeScreen. While inTransition_ is set, explicit begin/end transitions take over
 * from those reports, and settle then matches the state to where the view really is. Presentation
 * lives on the presentation root, the top of the parent chain: presented_ and presenting_ link the
 * controllers, presentationBusy_ blocks overlapping changes until the posted task runs, and a
 * covered view leaves the window until its dismissal.
 */
#include "platform/ui/controllers/view_controller.h"

#include <algorithm>
#include <utility>

#include "platform/ui/core/screen.h"

namespace ui {

// --- Screen changes reported by the views ----------------------------------------------------

namespace detail {
namespace {

// Calls `fn` on each controller whose root view lies in `root`'s tree, parents before children.
// The subviews are copied and re-checked: an appearance callback may change the tree.
template <class Fn>
void forEachController(View& root, const Fn& fn) {
  if (ViewController* controller = root.viewController()) {
    auto keep = controller->weak_from_this().lock();  // a callback may let the controller go
    fn(*controller);
  }
  const auto subviews = root.subviews();
  for (const auto& sub : subviews)
    if (sub->superview() == &root) forEachController(*sub, fn);
}

}  // namespace

void controllersWillChangeScreen(View& root, bool onScreen) {
  forEachController(root, [onScreen](ViewController& c) { c.viewWillChangeScreen(onScreen); });
}

void controllersDidChangeScreen(View& root) {
  forEachController(root, [](ViewController& c) { c.viewDidChangeScreen(); });
}

void controllerWillLayoutSubviews(ViewController& controller) { controller.viewWillLayoutSubviews(); }

void controllerDidLayoutSubviews(ViewController& controller) { controller.viewDidLayoutSubviews(); }

}  // namespace detail

// --- The window's root slot ------------------------------------------------------------------

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
  // Setting the same controller again does nothing.
  if (controller == rootViewController_) return;
  std::shared_ptr<ViewController> old = std::exchange(rootViewController_, controller);
  // The old view is removed only while it is still a direct subview of this window.
  if (old && old->viewIfLoaded() && old->viewIfLoaded()->superview() == this)
    old->viewIfLoaded()->removeFromSuperview();
  if (!controller) return;
  const ViewPtr view = controller->view();
  if (!view) return;
  view->setFrame(bounds());
  view->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  // Index 0 keeps the root below views presented on top of it, which presentViewController adds
  // above.
  insertSubview(view, 0);
}

std::shared_ptr<ViewController> Window::frontmostViewController() const {
  std::shared_ptr<ViewController> front = rootViewController_;
  while (front && front->presentedViewController()) front = front->presentedViewController();
  return front;
}

// --- Life --------------------------------------------------------------------------------------

ViewController::ViewController() = default;

ViewController::~ViewController() {
  // Clears the view's back-pointer only while it still names this controller.
  if (view_ && view_->viewController_ == this) view_->viewController_ = nullptr;
}

// --- The view ----------------------------------------------------------------------------------

const ViewPtr& ViewController::view() {
  // A call to view() from inside loadView returns what is set so far instead of loading again.
  if (loading_) return view_;
  if (!view_) {
    loading_ = true;
    loadView();
    loading_ = false;
    // An override that set nothing still gets a view rather than a null one.
    if (!view_) ViewController::loadView();
  }
  // Runs once, on the first view() call, even for a view given by setView.
  if (!viewDidLoadCalled_) {
    viewDidLoadCalled_ = true;
    viewDidLoad();
  }
  return view_;
}

void ViewController::setView(ViewPtr view) {
  if (view == view_) return;
  // A view serves one controller: another's root view is not taken.
  if (view && view->viewController_ && view->viewController_ != this) return;
  // The old view no longer names this controller.
  if (view_ && view_->viewController_ == this) view_->viewController_ = nullptr;
  view_ = std::move(view);
  if (view_) view_->viewController_ = this;
}

void ViewController::loadView() {
  auto view = std::make_shared<View>(Screen::main().bounds());
  view->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  setView(std::move(view));
}

// --- Appearance ----------------------------------------------------------------------------------

bool ViewController::isViewOnScreen() const {
  // A loaded view outside any window, or in a hidden one, counts as off screen.
  if (!view_) return false;
  const Window* window = view_->window();
  return window && !window->isHidden();
}

void ViewController::callWill(bool appearing, bool animated) {
  if (appearing) {
    // The state is set before the callback, so the callback sees Appearing or Disappearing.
    state_ = AppearanceState::Appearing;
    viewWillAppear(animated);
  } else {
    state_ = AppearanceState::Disappearing;
    viewWillDisappear(animated);
  }
}

void ViewController::callDid(bool animated) {
  // Completes only a begun will; from Appeared or Disappeared it does nothing, so an extra call is
  // harmless.
  if (state_ == AppearanceState::Appearing) {
    state_ = AppearanceState::Appeared;
    viewDidAppear(animated);
  } else if (state_ == AppearanceState::Disappearing) {
    state_ = AppearanceState::Disappeared;
    viewDidDisappear(animated);
  }
}

namespace {
bool canBegin(AppearanceState state, bool appearing) {
  // Appearing may start from Disappeared or reverse a Disappearing; disappearing from Appeared or
  // a reversed Appearing.
  if (appearing) return state == AppearanceState::Disappeared || state == AppearanceState::Disappearing;
  return state == AppearanceState::Appeared || state == AppearanceState::Appearing;
}
}  // namespace

void ViewController::settle() {
  // Brings the state in line with the screen with unanimated calls: a transition that ended
  // Appeared with its view out of any window runs will- and didDisappear here.
  if (isViewOnScreen()) {
    if (canBegin(state_, true)) callWill(true, false);
    if (state_ == AppearanceState::Appearing) callDid(false);
  } else {
    if (canBegin(state_, false)) callWill(false, false);
    if (state_ == AppearanceState::Disappearing) callDid(false);
  }
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
  // Refused when the state cannot begin, such as appearing while already Appeared. Children follow
  // only when their view is inside this one, so a tab's unselected screens are skipped.
  if (!canBegin(state_, appearing)) return;
  auto keep = weak_from_this().lock();
  inTransition_ = true;
  transitionAnimated_ = animated;
  callWill(appearing, animated);
  // Copied: the callbacks may add or remove children.
  const auto children = children_;
  for (const auto& child : children)
    if (view_ && child->view_ && child->view_->isDescendantOf(view_.get()))
      child->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
  if (!inTransition_) return;
  auto keep = weak_from_this().lock();
  inTransition_ = false;
  callDid(transitionAnimated_);
  const auto children = children_;
  for (const auto& child : children)
    if (child->inTransition_) child->endAppearanceTransition();
  settle();
}

void ViewController::viewWillChangeScreen(bool onScreen) {
  // Ignored during an explicit transition; endAppearanceTransition settles afterwards.
  if (inTransition_ || !canBegin(state_, onScreen)) return;
  callWill(onScreen, false);
}

void ViewController::viewDidChangeScreen() {
  if (!inTransition_) settle();
}

// --- What the bars show --------------------------------------------------------------------------

void ViewController::setTitle(std::string title) {
  title_ = std::move(title);
  // Only an existing navigation item follows a later title; a tab bar item already made keeps its
  // own.
  if (navigationItem_) navigationItem_->setTitle(title_);
}

const std::shared_ptr<NavigationItem>& ViewController::navigationItem() {
  // Made on first use with the current title; tabBarItem does the same.
  if (!navigationItem_) navigationItem_ = std::make_shared<NavigationItem>(title_);
  return navigationItem_;
}

const std::shared_ptr<TabBarItem>& ViewController::tabBarItem() {
  if (!tabBarItem_) tabBarItem_ = std::make_shared<TabBarItem>(title_, nullptr, nullptr);
  return tabBarItem_;
}

// --- Child controllers ---------------------------------------------------------------------------

bool ViewController::addChildViewController(const ViewControllerPtr& child) {
  auto self = weak_from_this().lock();
  // Fails for a controller not owned by a shared_ptr, as weak_from_this then gives null.
  if (!child || !self) return false;
  for (auto a = self; a; a = a->parent_.lock())
    if (a == child) return false;  // itself or an ancestor: a cycle
  // A presented controller cannot be a child.
  if (!child->presenting_.expired()) return false;
  auto oldParent = child->parent_.lock();
  // Already a child here: true, without adding it twice.
  if (oldParent == self) return true;
  if (oldParent) child->removeFromParentViewController();
  children_.push_back(child);
  child->parent_ = self;
  return true;
}

void ViewController::removeFromParentViewController() {
  auto parent = parent_.lock();
  // The link goes before the erase; keep holds this controller while the parent's list drops what
  // may be its last owner.
  parent_.reset();
  if (!parent) return;
  auto keep = weak_from_this().lock();
  std::erase_if(parent->children_, [this](const ViewControllerPtr& c) { return c.get() == this; });
}

// --- Modal presentation --------------------------------------------------------------------------

ViewController* ViewController::presentationRoot() {
  ViewController* root = this;
  while (auto parent = root->parent_.lock()) root = parent.get();
  return root;
}

const ViewController* ViewController::presentationRoot() const {
  return const_cast<ViewController*>(this)->presentationRoot();
}

ViewControllerPtr ViewController::presentingViewController() const { return presentationRoot()->presenting_.lock(); }

ViewControllerPtr ViewController::presentedViewController() const { return presentationRoot()->presented_; }

void ViewController::afterTransition(bool animated, fnd::RunLoop::Task task) {
  // The task never runs at once: animated after kTransitionDuration, otherwise on the next turn of
  // the main loop.
  if (animated) fnd::RunLoop::main().postDelayed(kTransitionDuration, std::move(task));
  else fnd::RunLoop::main().post(std::move(task));
}

bool ViewController::presentViewController(const ViewControllerPtr& controller, bool animated,
                                           std::function<void()> completion) {
  if (!controller) return false;
  for (auto a = weak_from_this().lock(); a; a = a->parent_.lock())
    if (a == controller) return false;
  // Refuses a controller that is a child, presented, presenting, or already in a window.
  if (!controller->parent_.expired() || !controller->presenting_.expired() || controller->presented_) return false;
  if (controller->view_ && controller->view_->window()) return false;

  auto host = presentationRoot()->weak_from_this().lock();
  // The host presents one controller at a time and needs its view in a window.
  if (!host || host->presented_ || host->presentationBusy_ || !host->view_) return false;
  Window* window = host->view_->window();
  if (!window) return false;
  auto windowPtr = window->weak_from_this().lock();

  // Linked before loading, so the controller's viewDidLoad sees presentingViewController.
  host->presented_ = controller;
  controller->presenting_ = host;
  host->presentationBusy_ = controller->presentationBusy_ = true;

  const ViewPtr view = controller->view();
  view->setFrame(windowPtr->bounds());
  view->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  // Appearance transitions run only in a shown window: host leaving, controller arriving.
  if (!windowPtr->isHidden()) {
    host->beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);
  }
  windowPtr->addSubview(view);

  afterTransition(animated, [host, controller, completion = std::move(completion)] {
    // The presenting view is covered now: it leaves the window until the dismissal.
    if (const ViewPtr& covered = host->view_; covered && covered->superview()) {
      View* superview = covered->superview();
      const auto& siblings = superview->subviews();
      host->coveredSuperview_ = superview->weak_from_this();
      // The index lets the dismissal put the view back in the same place among its siblings.
      host->coveredIndex_ = size_t(std::find(siblings.begin(), siblings.end(), covered) - siblings.begin());
      covered->removeFromSuperview();
    }
    // Cleared before the callbacks and completion, so they may present or dismiss again.
    host->presentationBusy_ = controller->presentationBusy_ = false;
    host->endAppearanceTransition();
    controller->endAppearanceTransition();
    if (completion) completion();
  });
  return true;
}

bool ViewController::dismissViewController(bool animated, std::function<void()> completion) {
  ViewController* root = presentationRoot();
  // With A presenting B presenting C, a dismissal from B or from C has target B and chain [C];
  // from A, target A and chain [B, C].
  ViewControllerPtr target = root->presented_ ? root->weak_from_this().lock() : root->presenting_.lock();
  if (!target || !target->presented_) return false;

  std::vector<ViewControllerPtr> chain;  // target's presented one, then each presented on top
  for (auto c = target->presented_; c; c = c->presented_) chain.push_back(c);
  // Refused while any controller in the change is busy.
  if (target->presentationBusy_) return false;
  for (const auto& c : chain)
    if (c->presentationBusy_) return false;

  const ViewControllerPtr& top = chain.back();
  Window* window = top->view_ ? top->view_->window() : nullptr;
  target->presentationBusy_ = true;
  for (const auto& c : chain) c->presentationBusy_ = true;

  if (window && !window->isHidden()) {
    // Only the top leaves and the target arrives; controllers in between get no callbacks.
    top->beginAppearanceTransition(false, animated);
    target->beginAppearanceTransition(true, animated);
  }
  // The presenting view comes back where it was, under the leaving one.
  if (const ViewPtr& back = target->view_; back && !back->superview()) {
    if (auto superview = target->coveredSuperview_.lock()) superview->insertSubview(back, target->coveredIndex_);
    else if (window) window->insertSubviewBelow(back, top->view_.get());
  }

  afterTransition(animated, [target, chain, completion = std::move(completion)] {
    const ViewControllerPtr& leaving = chain.back();
    // Only the top view is in the window; each lower presented view left it when it was covered.
    if (leaving->view_) leaving->view_->removeFromSuperview();
    target->presented_.reset();
    target->presentationBusy_ = false;
    target->coveredSuperview_.reset();
    // Every link along the chain is cleared, so each one can be presented again.
    for (const auto& c : chain) {
      c->presented_.reset();
      c->presenting_.reset();
      c->presentationBusy_ = false;
      c->coveredSuperview_.reset();
    }
    leaving->endAppearanceTransition();
    target->endAppearanceTransition();
    if (completion) completion();
  });
  return true;
}

void ViewController::dismissWhenPossible(const ViewControllerPtr& controller, std::function<void()> completion) {
  // Kept alive by the retry it may post; the first try runs on the next turn.
  auto attempt = std::make_shared<std::function<void()>>();
  auto done = std::make_shared<std::function<void()>>(std::move(completion));
  *attempt = [weakController = std::weak_ptr<ViewController>(controller), done,
              weakAttempt = std::weak_ptr<std::function<void()>>(attempt)] {
    // Done at once when the controller is gone or no longer presented.
    auto controller = weakController.lock();
    if (!controller || !controller->presentingViewController()) {
      if (*done) (*done)();
      return;
    }
    if (controller->dismissViewController(true, [done] {
          if (*done) (*done)();
        }))
      return;
    // While refused, such as during another transition, it tries again after one transition
    // duration; the posted task holds the only strong reference to the attempt.
    if (auto again = weakAttempt.lock()) fnd::RunLoop::main().postDelayed(kTransitionDuration, [again] { (*again)(); });
  };
  fnd::RunLoop::main().post([attempt] { (*attempt)(); });
}

}  // namespace ui
