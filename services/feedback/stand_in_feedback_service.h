#pragma once
// The feedback service as it runs here: there is no feedback server, so its screen is a
// placeholder (`FeedbackViewController` in a navigation controller) that says so and closes.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/call_log/service_call_log.h"
#include "services/feedback/feedback_service.h"

namespace ui {
class NavigationController;
}

namespace svc {

class StandInFeedbackService : public FeedbackService {
 public:
  // Recorded as "setAppKey" (never the key).
  void setAppKey(const std::string& key) override;
  // Recorded as "showFeedback", shown or not.
  bool showFeedback(const std::shared_ptr<ui::ViewController>& presenter) override;

  // The key set (none before).
  const std::optional<std::string>& appKey() const { return appKey_; }
  // The navigation controller of the screen shown last, while it is still alive.
  std::shared_ptr<ui::NavigationController> shownScreen() const { return shown_.lock(); }
  // The calls made, oldest first.
  std::vector<std::string> calls() const { return record_.calls(); }

 private:
  std::optional<std::string> appKey_;
  std::weak_ptr<ui::NavigationController> shown_;
  StandInCallRecord record_{"feedback"};
};

}  // namespace svc
