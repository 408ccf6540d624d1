#pragma once
// The navigation controller of every tab: the back swipe from the screen edge starts only with
// two or more screens and never while a push is still running. Main thread only.
#include <memory>

#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/gestures/gesture_recognizer.h"

namespace kv {

// Every navigation bar of the app titles its screens in the system font 18 in the body-text
// colour (the app-wide bar appearance). Set when a navigation controller of the app loads.
void applyNavigationBarTitleStyle();

class KVNavigationController : public ui::NavigationController,
                               public ui::NavigationControllerDelegate,
                               public ui::GestureRecognizerDelegate {
 public:
  std::string className() const override { return "KVNavigationController"; }

  void viewDidLoad() override;
  bool pushViewController(const ui::ViewControllerPtr& controller, bool animated) override;

  bool isPushingViewController() const { return pushingViewController_; }
  void setPushingViewController(bool pushing) { pushingViewController_ = pushing; }

  // ui::NavigationControllerDelegate
  void didShowViewController(ui::NavigationController& navigationController, const ui::ViewControllerPtr& controller,
                             bool animated) override;
  // ui::GestureRecognizerDelegate
  bool shouldBegin(ui::GestureRecognizer& recognizer) override;

 private:
  bool pushingViewController_ = false;
};

}  // namespace kv
