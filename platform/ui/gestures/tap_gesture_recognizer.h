#pragma once
// Taps: a number of fingers coming down together and lifting without moving, a number of times
// in quick succession at nearly the same place. Discrete: Recognized when the last tap lifts.
#include <vector>

#include "platform/ui/gestures/gesture_recognizer.h"

namespace ui {

class TapGestureRecognizer : public GestureRecognizer {
 public:
  // The longest pause between one tap lifting and the next coming down.
  static constexpr double kMultiTapInterval = 0.35;
  // How far a finger may move during a tap, and how far a later tap may land from the first.
  static constexpr double kAllowableMovement = 10;
  static constexpr double kAllowableTapDistance = 45;

  using GestureRecognizer::GestureRecognizer;

  // Taps needed (1 by default; values below 1 count as 1).
  int numberOfTapsRequired() const { return taps_; }
  void setNumberOfTapsRequired(int taps) { taps_ = taps < 1 ? 1 : taps; }
  // Fingers per tap (1 by default; values below 1 count as 1).
  int numberOfTouchesRequired() const { return touchesRequired_; }
  void setNumberOfTouchesRequired(int touches) { touchesRequired_ = touches < 1 ? 1 : touches; }

 protected:
  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void touchesCancelled(const TouchSet& touches, const Event& event) override;
  void reset() override;
  void timerFired() override;
  // A tap needing fewer taps never keeps one needing more from recognising: the double tap on
  // a view with a single tap still works.
  bool canPrevent(const GestureRecognizer& other) const override;

 private:
  struct Start {
    const Touch* touch;
    gfx::Point location;
  };
  int taps_ = 1;
  int touchesRequired_ = 1;
  int tapsDone_ = 0;
  int mostDown_ = 0;  // fingers down together in the current tap
  std::vector<Start> starts_;
  gfx::Point firstTap_;
};

}  // namespace ui
