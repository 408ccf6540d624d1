#pragma once
// Long presses: fingers held still for a minimum time. Continuous: Began when the time has
// passed, Changed as the fingers then move, Ended when they lift.
#include <vector>

#include "platform/ui/gestures/gesture_recognizer.h"

namespace ui {

class LongPressGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;

  // Seconds the fingers must stay down (0.5 by default).
  double minimumPressDuration() const { return minimumDuration_; }
  void setMinimumPressDuration(double seconds) { minimumDuration_ = seconds > 0 ? seconds : 0; }
  // How far a finger may move before the time has passed (10 points by default).
  double allowableMovement() const { return allowableMovement_; }
  void setAllowableMovement(double points) { allowableMovement_ = points > 0 ? points : 0; }
  // Fingers to hold down (1 by default; values below 1 count as 1).
  int numberOfTouchesRequired() const { return touchesRequired_; }
  void setNumberOfTouchesRequired(int touches) { touchesRequired_ = touches < 1 ? 1 : touches; }

 protected:
  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void touchesCancelled(const TouchSet& touches, const Event& event) override;
  void reset() override;
  void timerFired() override;

 private:
  struct Start {
    const Touch* touch;
    gfx::Point location;
  };
  // Whether the fingers have been held long enough (the press may still wait for another
  // recogniser to fail before it begins).
  bool pressing() const { return heldLongEnough_; }

  double minimumDuration_ = 0.5;
  double allowableMovement_ = 10;
  int touchesRequired_ = 1;
  std::vector<Start> starts_;
  bool heldLongEnough_ = false;
};

}  // namespace ui
