/*
 * Guards the back swipe of a navigation stack. The controller acts as both its own navigation
 * delegate and the delegate of the pop gesture. pushingViewController_ is set when a push starts
 * and cleared when the platform reports the screen as shown. While it is set, the swipe cannot
 * start halfway through a push.
 */
#include "app/KVNavigationController.h"

#include "platform/ui/screen_edge_pan_gesture_recognizer.h"

namespace kv {

void KVNavigationController::viewDidLoad() {
  ui::NavigationController::viewDidLoad();
  auto self = std::static_pointer_cast<KVNavigationController>(shared_from_this());
  // The aliasing constructor shares this controller's own ownership with the delegate pointer
  // rather than creating a second owner of the object.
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
  if (&recognizer != interactivePopGestureRecognizer().get()) return true;
  // A swipe needs a screen to go back to, so it is refused when the stack holds only its root or a
  // push has not yet been shown.
  return viewControllers().size() >= 2 && !pushingViewController_;
}

}  // namespace kv
