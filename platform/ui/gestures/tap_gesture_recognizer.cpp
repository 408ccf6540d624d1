/*
 * Counts taps. touchesBegan and touchesMoved fail on extra fingers, strayed fingers or a tap
 * landing too far from the first. touchesEnded counts a tap once every finger is up, and the timer
 * between taps fails the gesture if the next tap is late. Per-tap state (mostDown_, starts_)
 * clears after each tap, and reset clears the count.
 */
#include "platform/ui/gestures/tap_gesture_recognizer.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

double distance(gfx::Point a, gfx::Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

void TapGestureRecognizer::touchesBegan(const TouchSet& touches, const Event&) {
  // The next tap came down in time, so the interval timer must not fire.
  stopTimer();
  // A further tap once the taps are complete (waiting for another recogniser to fail) makes a
  // different gesture.
  if (tapsDone_ >= taps_) return setState(State::Failed);
  for (const auto& t : touches) {
    if (tapsDone_ > 0 && distance(t->locationInWindow, firstTap_) > kAllowableTapDistance)
      return setState(State::Failed);
    starts_.push_back({t.get(), t->locationInWindow});
  }
  if (tapsDone_ == 0 && mostDown_ == 0 && !touches.empty()) firstTap_ = touches.front()->locationInWindow;
  mostDown_ = std::max(mostDown_, int(trackedTouches().size()));
  if (mostDown_ > touchesRequired_) setState(State::Failed);
}

void TapGestureRecognizer::touchesMoved(const TouchSet& touches, const Event&) {
  for (const auto& t : touches) {
    auto s = std::find_if(starts_.begin(), starts_.end(), [&](const Start& s) { return s.touch == t.get(); });
    if (s != starts_.end() && distance(t->locationInWindow, s->location) > kAllowableMovement)
      return setState(State::Failed);
  }
}

void TapGestureRecognizer::touchesEnded(const TouchSet& touches, const Event& event) {
  touchesMoved(touches, event);
  if (state() != State::Possible) return;
  if (trackedTouches().size() > touches.size()) return;  // fingers still down
  // Every finger is up: one tap, if enough of them came down together.
  if (mostDown_ != touchesRequired_) return setState(State::Failed);
  ++tapsDone_;
  mostDown_ = 0;
  starts_.clear();
  if (tapsDone_ == taps_) setState(State::Recognized);
  else startTimer(kMultiTapInterval);
}

void TapGestureRecognizer::touchesCancelled(const TouchSet&, const Event&) { setState(State::Failed); }

void TapGestureRecognizer::timerFired() { setState(State::Failed); }

void TapGestureRecognizer::reset() {
  GestureRecognizer::reset();
  tapsDone_ = 0;
  mostDown_ = 0;
  starts_.clear();
}

bool TapGestureRecognizer::canPrevent(const GestureRecognizer& other) const {
  auto tap = dynamic_cast<const TapGestureRecognizer*>(&other);
  // A single tap (1) against a double tap (2): 2 <= 1 is false, so it cannot prevent it; for any
  // other kind of recogniser this returns true.
  return !tap || tap->taps_ <= taps_;
}

}  // namespace ui
