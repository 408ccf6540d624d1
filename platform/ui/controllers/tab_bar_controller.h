#pragma once
// The tab bar controller: screens side by side behind a tab bar, one selected. The selected
// screen's view fills the controller's view (under the translucent tab bar; above an opaque
// one); the others are not loaded until first selected. A tap on a tab asks the delegate, then
// selects it and tells the delegate; a tap on the selected tab of a navigation controller pops
// it to its root. Changing the selection while the controller is on screen runs the appearance
// callbacks of both screens (will on both, then did on both). The screens are children of the
// controller; each shows the tab bar item it has when the screens are set (change that item's
// images, title or badge later, and the bar follows).
//
// The tab bar is hidden (moved below the bottom edge) while the selected screen is a
// navigation controller holding a pushed screen that hides the bottom bar.
//
// Main thread only. Create with std::make_shared (subclasses too).
#include <memory>
#include <vector>

#include "platform/ui/controllers/view_controller.h"
#include "platform/ui/controls/tab_bar.h"

namespace ui {

class TabBarController;

// What a tab bar controller asks and tells its delegate about taps on tabs (not about
// selections made in code). Main thread.
class TabBarControllerDelegate {
 public:
  virtual ~TabBarControllerDelegate() = default;
  // Whether a tap may select `controller` (the selected one included). Yes by default.
  virtual bool shouldSelectViewController(TabBarController& tabBarController, const ViewControllerPtr& controller) {
    return true;
  }
  // A tap selected `controller` (or tapped it again while selected).
  virtual void didSelectViewController(TabBarController& tabBarController, const ViewControllerPtr& controller) {}
};

class TabBarController : public ViewController {
 public:
  static constexpr size_t kNoSelection = TabBar::kNoSelection;

  TabBarController();
  ~TabBarController() override;
  std::string className() const override { return "TabBarController"; }

  // --- Screens ---

  const std::vector<ViewControllerPtr>& viewControllers() const { return controllers_; }
  // Replaces the screens (null and repeated ones, and ones that cannot be children here, are
  // left out); the tab bar shows their tab bar items. The selected screen stays selected when it
  // is still there; otherwise the first one is selected (none for an empty list).
  void setViewControllers(std::vector<ViewControllerPtr> controllers);

  // The selected index, or kNoSelection when there are no screens.
  size_t selectedIndex() const { return selected_; }
  // Selects the screen at `index` without asking the delegate; nothing for an index out of
  // range or the selected one.
  void setSelectedIndex(size_t index);
  ViewControllerPtr selectedViewController() const;
  // Selects `controller` when it is one of the screens; nothing otherwise.
  void setSelectedViewController(const ViewControllerPtr& controller);

  const std::shared_ptr<TabBar>& tabBar() const { return tabBar_; }

  // What a tap on tab `index` does: nothing out of range or when the delegate refuses; else
  // selects it (a navigation controller already selected pops to its root, animated) and tells
  // the delegate.
  void tapTab(size_t index);

  // Hides the tab bar while the selected screen is a navigation controller whose stack hides
  // the bottom bar, shows it otherwise. Navigation controllers call it when their stack changes.
  void updateTabBarVisibility();

  // The delegate, held weakly.
  std::shared_ptr<TabBarControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<TabBarControllerDelegate>& delegate) { delegate_ = delegate; }

 protected:
  void loadView() override;

 private:
  friend class TabBarControllerView;
  void layoutViews();
  gfx::Rect childFrame() const;
  void syncTabBarItems();

  std::vector<ViewControllerPtr> controllers_;
  size_t selected_ = kNoSelection;
  std::shared_ptr<TabBar> tabBar_;
  ViewPtr container_;  // holds the selected screen's view, under the tab bar
  bool tabBarHidden_ = false;
  std::weak_ptr<TabBarControllerDelegate> delegate_;
};

}  // namespace ui
