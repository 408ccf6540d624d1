/*
 * Measures a continuous pinch from the distance between the first two tracked fingers.
 * touchesBegan fixes the starting distance when the second finger comes down. touchesMoved turns
 * the current distance into scale_ and samples, and begins once the distance has changed by
 * kMinimumChange points. setScale moves the starting distance instead of the fingers.
 */
#include "platform/ui/gestures/pinch_gesture_recognizer.h"

#include <cmath>

namespace ui {

double PinchGestureRecognizer::spread() const {
  const TouchSet& t = trackedTouches();
  if (t.size() < 2) return 0;
  const gfx::Point a = t[0]->locationInWindow, b = t[1]->locationInWindow;
  return std::hypot(a.x - b.x, a.y - b.y);
}

void PinchGestureRecognizer::setScale(double scale) {
  if (!std::isfinite(scale) || scale <= 0) return;
  const double now = spread();
  // With a spread of 200 and a scale of 2, the start becomes 100, so 200 / 100 reads 2; with fewer
  // than two fingers only scale_ changes.
  if (now > 0) startSpread_ = now / scale;
  scale_ = scale;
  samples_.clear();
}

double PinchGestureRecognizer::velocity() const {
  if (samples_.size() < 2) return 0;
  const double dt = samples_.back().time - samples_.front().time;
  return dt > 0 ? (samples_.back().scale - samples_.front().scale) / dt : 0;
}

void PinchGestureRecognizer::touchesBegan(const TouchSet&, const Event& event) {
  if (trackedTouches().size() > 2) {
    if (!pinching_) setState(State::Failed);
    return;
  }
  if (trackedTouches().size() == 2 && !pinching_) {
    firstSpread_ = startSpread_ = spread();
    scale_ = 1;
    samples_ = {{event.timestamp(), 1}};
  }
}

void PinchGestureRecognizer::touchesMoved(const TouchSet&, const Event& event) {
  const double now = spread();
  // With one finger down, or no starting distance yet, there is nothing to measure.
  if (now <= 0 || startSpread_ <= 0) return;
  scale_ = now / startSpread_;
  samples_.push_back({event.timestamp(), scale_});
  while (samples_.size() > 2 && samples_[1].time <= event.timestamp() - kVelocityWindow) samples_.pop_front();
  if (pinching_) return setState(State::Changed);
  if (std::abs(now - firstSpread_) < kMinimumChange) return;
  pinching_ = true;
  setState(State::Began);
}

void PinchGestureRecognizer::touchesEnded(const TouchSet& touches, const Event&) {
  const size_t remaining = trackedTouches().size() - touches.size();
  if (pinching_) {
    if (remaining < 2) setState(State::Ended);
    return;
  }
  // Before the pinch begins, a lift that leaves no fingers fails; zeroing the spreads makes
  // touchesMoved wait until touchesBegan sees two fingers again.
  if (remaining == 0) setState(State::Failed);
  // One finger of two lifted before the pinch began: wait for a second one again.
  startSpread_ = firstSpread_ = 0;
}

void PinchGestureRecognizer::touchesCancelled(const TouchSet&, const Event&) { setState(State::Cancelled); }

void PinchGestureRecognizer::reset() {
  GestureRecognizer::reset();
  pinching_ = false;
  startSpread_ = firstSpread_ = 0;
  samples_.clear();
}

}  // namespace ui
