#pragma once
// The feedback service: configured at launch with the app's key, it shows its own screen for the
// user's feedback, modally over a screen of the app.
//
// The app reaches it only through this interface; `FeedbackService::shared()` is the one in use
// (the sandbox stand-in, `StandInFeedbackService`, unless the program or a test installs
// another). Main thread.
#include <memory>
#include <string>

namespace ui {
class ViewController;
}

namespace svc {

class FeedbackService {
 public:
  virtual ~FeedbackService() = default;

  // The service in use in the current environment: the one installed with `setShared`, else a
  // `StandInFeedbackService` made on first use. A fresh environment starts without one.
  static std::shared_ptr<FeedbackService> shared();
  // Installs `service` (null: back to the stand-in on next use).
  static void setShared(std::shared_ptr<FeedbackService> service);

  // The app's key with the service. Never logged.
  virtual void setAppKey(const std::string& key) = 0;
  // Presents the feedback screen modally (animated) over `presenter`; it closes itself. False,
  // with nothing shown, when it cannot be presented there (no presenter, its view not in a
  // window, or it already presents a screen).
  virtual bool showFeedback(const std::shared_ptr<ui::ViewController>& presenter) = 0;
};

}  // namespace svc
