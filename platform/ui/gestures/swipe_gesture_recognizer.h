#pragma once
// Swipes: a quick straight stroke in one of the allowed directions. Discrete: Recognized as soon
// as the stroke is long enough, Failed when it is too slow, too short or goes another way.
#include "platform/ui/gestures/gesture_recognizer.h"

namespace ui {

// Directions a swipe may take (flags, or-ed together).
using SwipeDirectionMask = unsigned;
namespace SwipeDirection {
inline constexpr SwipeDirectionMask Right = 1u << 0;
inline constexpr SwipeDirectionMask Left = 1u << 1;
inline constexpr SwipeDirectionMask Up = 1u << 2;
inline constexpr SwipeDirectionMask Down = 1u << 3;
}  // namespace SwipeDirection

class SwipeGestureRecognizer : public GestureRecognizer {
 public:
  // How long the stroke may take from the first finger down.
  static constexpr double kMaximumDuration = 0.5;
  // How far the stroke must go along its direction.
  static constexpr double kMinimumDistance = 50;
  // How far it may stray across its direction, for each point along it.
  static constexpr double kMaximumDrift = 0.5;

  using GestureRecognizer::GestureRecognizer;

  // The allowed directions (Right by default).
  SwipeDirectionMask direction() const { return direction_; }
  void setDirection(SwipeDirectionMask direction) { direction_ = direction; }
  // Fingers that make the stroke together (1 by default; values below 1 count as 1).
  int numberOfTouchesRequired() const { return touchesRequired_; }
  void setNumberOfTouchesRequired(int touches) { touchesRequired_ = touches < 1 ? 1 : touches; }

 protected:
  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void touchesCancelled(const TouchSet& touches, const Event& event) override;
  void timerFired() override;

 private:
  // Recognises a stroke that is long and straight enough; fails one that went far the wrong way.
  void judge(bool final);

  SwipeDirectionMask direction_ = SwipeDirection::Right;
  int touchesRequired_ = 1;
  gfx::Point start_;
};

}  // namespace ui
