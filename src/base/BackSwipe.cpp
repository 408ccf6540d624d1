/*
 * Looks through the view of the selected tab's navigation controller for a screen-edge pan
 * recognizer and makes the given scroll view's pan wait for that recognizer to fail.
 */
#include "base/BackSwipe.h"

#include "base/ScreenRouter.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/gestures/screen_edge_pan_gesture_recognizer.h"

namespace kv {

bool requireScreenEdgePanGestureRecognizerFail(ui::ScrollView& scrollView) {
  auto router = ScreenRouter::shared();
  auto tabs = router ? router->tabs() : nullptr;
  if (!tabs) return false;
  auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController());
  if (!navigation) return false;
  for (const auto& recognizer : navigation->view()->gestureRecognizers()) {
    // Only the first edge-pan recognizer is linked, and the loop returns there.
    if (std::dynamic_pointer_cast<ui::ScreenEdgePanGestureRecognizer>(recognizer)) {
      scrollView.panGestureRecognizer()->requireGestureRecognizerToFail(recognizer);
      return true;
    }
  }
  return false;
}

}  // namespace kv
