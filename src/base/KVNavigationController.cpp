/*
 * Sets the app-wide bar title style when a controller loads and guards the edge back swipe. The
 * controller is both its own navigation delegate and its pop gesture's delegate.
 * pushViewController raises pushingViewController_, and didShowViewController lowers it.
 * shouldBegin refuses the back swipe while the flag is raised or while fewer than two screens are
 * stacked.
 */
#include "base/KVNavigationController.h"

#include "base/Style.h"
#include "platform/ui/controls/navigation_bar.h"

namespace kv {

void applyNavigationBarTitleStyle() {
  ui::BarTitleTextAttributes attributes;
  attributes.font = gfx::Font::systemFont(style::kTitleTextSize);
  attributes.foregroundColor = style::kText;
  attributes.shadowColor = gfx::Color::white(0.83, 1);  // light grey, right under the text
  attributes.shadowOffset = gfx::Size{0, 0};
  ui::NavigationBar::appearance().titleTextAttributes = attributes;
}

void KVNavigationController::viewDidLoad() {
  ui::NavigationController::viewDidLoad();
  applyNavigationBarTitleStyle();
  auto self = std::static_pointer_cast<KVNavigationController>(shared_from_this());
  // These aliasing shared_ptrs share ownership of the controller while pointing at its delegate
  // base.
  setDelegate(std::shared_ptr<ui::NavigationControllerDelegate>(self, self.get()));
  interactivePopGestureRecognizer()->setDelegate(std::shared_ptr<ui::GestureRecognizerDelegate>(self, self.get()));
}

bool KVNavigationController::pushViewController(const ui::ViewControllerPtr& controller, bool animated) {
  pushingViewController_ = true;
  const bool pushed = ui::NavigationController::pushViewController(controller, animated);
  // A refused push never reports a shown screen; do not leave the back swipe blocked for good.
  if (!pushed) pushingViewController_ = false;
  return pushed;
}

void KVNavigationController::didShowViewController(ui::NavigationController&, const ui::ViewControllerPtr&, bool) {
  pushingViewController_ = false;
}

bool KVNavigationController::shouldBegin(ui::GestureRecognizer& recognizer) {
  // Only the pop gesture is guarded; any other recognizer may always begin.
  if (&recognizer != interactivePopGestureRecognizer().get()) return true;
  return viewControllers().size() >= 2 && !pushingViewController_;
}

}  // namespace kv
