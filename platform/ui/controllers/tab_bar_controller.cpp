/*
 * Runs a tab bar controller: a root view whose layout pass calls layoutViews, a container holding
 * the selected screen's view, and the tab bar above it. setViewControllers rebuilds the children
 * and bar items, then passes the selection to setSelectedIndex, which swaps views in the container
 * and runs appearance transitions while on screen. updateTabBarVisibility derives tabBarHidden_
 * from the selected navigation controller and lays out again; childFrame sizes the selected view
 * from that flag and the bar's translucency. Taps arrive from the bar's handler at tapTab, which
 * consults the delegate.
 */
#include "platform/ui/controllers/tab_bar_controller.h"

#include <algorithm>

#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/core/screen.h"

namespace ui {

// The controller's root view: it lays out the selected screen and the tab bar.
class TabBarControllerView : public View {
 public:
  using View::View;
  std::string className() const override { return "TabBarControllerView"; }
  void layoutSubviews() override {
    // When the view serves some other kind of controller the cast finds nothing and no layout is
    // done.
    if (auto* tabs = dynamic_cast<TabBarController*>(viewController())) tabs->layoutViews();
  }
};

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
  // Walks only the parent chain; a controller with no parent gets null.
  for (auto c = parentViewController(); c; c = c->parentViewController())
    if (auto tabs = std::dynamic_pointer_cast<TabBarController>(c)) return tabs;
  return nullptr;
}

// Made here, so tabBar() can be used before the view loads.
TabBarController::TabBarController() : tabBar_(std::make_shared<TabBar>()) {}

TabBarController::~TabBarController() = default;

void TabBarController::loadView() {
  const gfx::Rect bounds = Screen::main().bounds();
  auto root = std::make_shared<TabBarControllerView>(bounds);
  root->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  container_ = std::make_shared<View>(bounds);
  container_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  root->addSubview(container_);
  // Added after the container, so the bar lies above the selected screen.
  root->addSubview(tabBar_);
  syncTabBarItems();
  setView(root);
  // After setView, as layoutViews reads the loaded view's bounds.
  layoutViews();
  // Only the selected screen's view is loaded here; the other screens stay unloaded.
  if (auto selected = selectedViewController()) {
    const ViewPtr& view = selected->view();
    view->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    view->setFrame(childFrame());
    container_->addSubview(view);
  }
}

void TabBarController::syncTabBarItems() {
  std::vector<std::shared_ptr<TabBarItem>> items;
  // The bar gets each screen's own TabBarItem object, which is why later changes to it reach the
  // bar.
  for (const auto& c : controllers_) items.push_back(c->tabBarItem());
  tabBar_->setItems(std::move(items));
  tabBar_->setSelectedIndex(selected_);
  std::weak_ptr<ViewController> weak = weak_from_this();
  // The handler holds this controller weakly, so the bar it owns does not keep it alive.
  tabBar_->setTapHandler([weak](size_t index) {
    if (auto tabs = std::static_pointer_cast<TabBarController>(weak.lock())) tabs->tapTab(index);
  });
}

// --- Screens ---------------------------------------------------------------------------------------

void TabBarController::setViewControllers(std::vector<ViewControllerPtr> controllers) {
  auto keep = weak_from_this().lock();
  const ViewControllerPtr previous = selectedViewController();
  std::vector<ViewControllerPtr> next;
  for (const auto& c : controllers) {
    // For [a, a, null, b], next becomes [a, b].
    if (!c || std::find(next.begin(), next.end(), c) != next.end()) continue;
    auto parent = c->parentViewController();
    // A screen that is another controller's child is left out, as is a presented one.
    if (parent && parent.get() != this) continue;
    if (!parent && c->presentingViewController()) continue;  // presented
    // addChildViewController also refuses cycles; a screen already a child here is kept.
    if (addChildViewController(c)) next.push_back(c);
  }
  std::vector<ViewControllerPtr> leaving;
  for (const auto& c : controllers_)
    if (std::find(next.begin(), next.end(), c) == next.end()) leaving.push_back(c);
  controllers_ = std::move(next);

  // Old [a, b, c] with b selected and new [c, b] gives index 1; if b had left, index 0.
  auto it = std::find(controllers_.begin(), controllers_.end(), previous);
  const size_t index = it != controllers_.end() ? size_t(it - controllers_.begin())
                                                : (controllers_.empty() ? kNoSelection : 0);
  // The bar shows no selection while leaving views go.
  selected_ = kNoSelection;
  syncTabBarItems();
  // The old selection leaves the screen (when it left the tabs) before the new one comes.
  for (const auto& c : leaving) {
    // A leaving view is removed only from the container; it is unparented either way.
    if (c->viewIfLoaded() && container_ && c->viewIfLoaded()->superview() == container_.get())
      c->viewIfLoaded()->removeFromSuperview();
    c->removeFromParentViewController();
  }
  if (index == kNoSelection) {
    updateTabBarVisibility();
    return;
  }
  // Select again, moving views only when the selected screen changed.
  const ViewControllerPtr target = controllers_[index];
  // Same screen: its view is already in the container, so no views move and no transitions run.
  if (target == previous) {
    selected_ = index;
    tabBar_->setSelectedIndex(index);
    updateTabBarVisibility();
  } else {
    // Reached only when the old selection left the screens or there was none; with selected_
    // cleared setSelectedIndex sees no old screen, whose view the loop above removed.
    const size_t keepIndex = index;
    selected_ = kNoSelection;
    setSelectedIndex(keepIndex);
  }
}

ViewControllerPtr TabBarController::selectedViewController() const {
  // Null for any index not within the screens.
  return selected_ < controllers_.size() ? controllers_[selected_] : nullptr;
}

void TabBarController::setSelectedViewController(const ViewControllerPtr& controller) {
  auto it = std::find(controllers_.begin(), controllers_.end(), controller);
  if (it != controllers_.end()) setSelectedIndex(size_t(it - controllers_.begin()));
}

void TabBarController::setSelectedIndex(size_t index) {
  // Keep: the appearance callbacks may release this controller.
  if (index >= controllers_.size() || index == selected_) return;
  auto keep = weak_from_this().lock();
  const ViewControllerPtr old = selectedViewController();
  const ViewControllerPtr next = controllers_[index];
  selected_ = index;
  tabBar_->setSelectedIndex(index);
  updateTabBarVisibility();
  // Before loading only the state and bar change; loadView later puts the selected view in place.
  if (!isViewLoaded()) return;

  // Transitions run, unanimated, only when this controller has appeared and its window is shown.
  const bool appearance = appearanceState() == AppearanceState::Appeared && isViewOnScreen();
  if (appearance) {
    if (old) old->beginAppearanceTransition(false, false);
    next->beginAppearanceTransition(true, false);
  }
  if (old && old->viewIfLoaded() && old->viewIfLoaded()->superview() == container_.get())
    old->viewIfLoaded()->removeFromSuperview();
  const ViewPtr& view = next->view();
  // The view follows the container's size; childFrame leaves room for a visible opaque bar.
  view->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  view->setFrame(childFrame());
  container_->addSubview(view);
  if (appearance) {
    if (old) old->endAppearanceTransition();
    next->endAppearanceTransition();
  }
}

void TabBarController::tapTab(size_t index) {
  if (index >= controllers_.size()) return;
  auto keep = weak_from_this().lock();
  const ViewControllerPtr target = controllers_[index];
  if (auto d = delegate(); d && !d->shouldSelectViewController(*this, target)) return;
  if (index == selected_) {
    // A tap on the selected navigation controller pops it to its root instead of selecting.
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(target)) nav->popToRootViewController(true);
  } else {
    setSelectedIndex(index);
  }
  // Told for re-taps too.
  if (auto d = delegate()) d->didSelectViewController(*this, target);
}

// --- Tab bar and layout -----------------------------------------------------------------------------

void TabBarController::updateTabBarVisibility() {
  auto nav = std::dynamic_pointer_cast<NavigationController>(selectedViewController());
  // Hidden only for a selected navigation controller whose hidesBottomBar is true.
  tabBarHidden_ = nav && nav->hidesBottomBar();
  if (isViewLoaded()) layoutViews();
}

gfx::Rect TabBarController::childFrame() const {
  // Uses the screen bounds before the view loads. An opaque, visible bar with bounds height 800
  // gives height 800 minus TabBar::kHeight, clamped at 0.
  const gfx::Rect b = viewIfLoaded() ? viewIfLoaded()->bounds() : Screen::main().bounds();
  if (tabBarHidden_ || tabBar_->isTranslucent()) return b;
  return {b.x(), b.y(), b.width(), std::max(0.0, b.height() - TabBar::kHeight)};
}

void TabBarController::layoutViews() {
  // Each caller runs it with the view loaded: from the root's layout, after setView, or behind
  // isViewLoaded.
  const gfx::Rect b = viewIfLoaded()->bounds();
  container_->setFrame(b);
  // A hidden tab bar rests just below the bottom edge, so its frame tells it is off screen.
  tabBar_->setFrame({0, tabBarHidden_ ? b.height() : b.height() - TabBar::kHeight, b.width(), TabBar::kHeight});
  tabBar_->setHidden(tabBarHidden_);
  // Only a selected view that is in the container is reframed.
  if (auto selected = selectedViewController();
      selected && selected->viewIfLoaded() && selected->viewIfLoaded()->superview() == container_.get())
    selected->viewIfLoaded()->setFrame(childFrame());
}

}  // namespace ui
