/*
 * Recognises a continuous long press. touchesBegan records where each finger came down and starts
 * the timer once exactly the required number are down. Before timerFired sets heldLongEnough_ and
 * begins the press, touchesMoved fails any finger that strays past the allowable movement. After
 * that, moves report Changed and the final lift reports Ended, while reset clears the start points
 * and the flag.
 */
#include "platform/ui/gestures/long_press_gesture_recognizer.h"

#include <algorithm>
#include <cmath>

namespace ui {

void LongPressGestureRecognizer::touchesBegan(const TouchSet& touches, const Event&) {
  if (pressing()) return;  // another finger joining a press under way changes nothing
  for (const auto& t : touches) starts_.push_back({t.get(), t->locationInWindow});
  const int down = int(trackedTouches().size());
  if (down > touchesRequired_) return setState(State::Failed);
  // The time counts from the moment all the fingers are down.
  if (down == touchesRequired_) startTimer(minimumDuration_);
}

void LongPressGestureRecognizer::touchesMoved(const TouchSet& touches, const Event&) {
  if (pressing()) return setState(State::Changed);
  for (const auto& t : touches) {
    auto s = std::find_if(starts_.begin(), starts_.end(), [&](const Start& s) { return s.touch == t.get(); });
    if (s != starts_.end() &&
        std::hypot(t->locationInWindow.x - s->location.x, t->locationInWindow.y - s->location.y) > allowableMovement_)
      return setState(State::Failed);
  }
}

void LongPressGestureRecognizer::touchesEnded(const TouchSet& touches, const Event&) {
  if (pressing()) {
    // Ended only when the fingers lifting now are all that are still tracked, so lifting one of
    // two fingers keeps the press going.
    if (trackedTouches().size() <= touches.size()) setState(State::Ended);
    return;
  }
  setState(State::Failed);  // lifted too soon
}

void LongPressGestureRecognizer::touchesCancelled(const TouchSet&, const Event&) { setState(State::Cancelled); }

void LongPressGestureRecognizer::timerFired() {
  heldLongEnough_ = true;
  setState(State::Began);
}

void LongPressGestureRecognizer::reset() {
  GestureRecognizer::reset();
  starts_.clear();
  heldLongEnough_ = false;
}

}  // namespace ui
