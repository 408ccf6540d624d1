/*
 * Keeps the key, records each call, and shows a FeedbackViewController inside a
 * NavigationController over the presenter, holding only a weak reference to what was shown.
 */
#include "services/feedback/stand_in_feedback_service.h"

#include "platform/ui/controllers/navigation_controller.h"
#include "services/feedback/feedback_view_controller.h"

namespace svc {

void StandInFeedbackService::setAppKey(const std::string& key) {
  record_.record("setAppKey");
  appKey_ = key;
}

bool StandInFeedbackService::showFeedback(const std::shared_ptr<ui::ViewController>& presenter) {
  record_.record("showFeedback");
  if (!presenter) return false;
  auto screen = ui::NavigationController::withRootViewController(std::make_shared<FeedbackViewController>());
  // On refusal shown_ keeps pointing at any earlier screen that is still alive.
  if (!presenter->presentViewController(screen, true)) return false;
  shown_ = screen;
  return true;
}

}  // namespace svc
