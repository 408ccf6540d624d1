/*
 * Tracks the centroid of the tracked fingers in window space and turns it into a continuous pan.
 * touchesBegan and touchesEnded rebase the origin whenever the set of fingers changes.
 * touchesMoved begins the pan once the centroid is far enough from start_ and acceptsMovement
 * agrees, and every event feeds samples_ for the velocity. Translation and velocity are converted
 * into a view only when asked for.
 */
#include "platform/ui/gestures/pan_gesture_recognizer.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/core/view.h"

namespace ui {

namespace {

gfx::Point minus(gfx::Point a, gfx::Point b) { return {a.x - b.x, a.y - b.y}; }
gfx::Point plus(gfx::Point a, gfx::Point b) { return {a.x + b.x, a.y + b.y}; }

// A vector (not a point) from window space into `view`'s bounds space: only the linear part of
// the transform applies.
gfx::Point vectorToView(gfx::Point v, const View* view) {
  if (!view) return v;
  // Subtracting the converted origin cancels the offset part of the conversion.
  return minus(view->convertPointFrom(v, nullptr), view->convertPointFrom({0, 0}, nullptr));
}

gfx::Point vectorFromView(gfx::Point v, const View* view) {
  if (!view) return v;
  return minus(view->convertPoint(v, nullptr), view->convertPoint({0, 0}, nullptr));
}

gfx::Point middle(const TouchSet& touches, const TouchSet& leaving) {
  gfx::Point sum;
  int n = 0;
  for (const auto& t : touches) {
    if (std::find(leaving.begin(), leaving.end(), t) != leaving.end()) continue;
    sum = plus(sum, t->locationInWindow);
    ++n;
  }
  return n ? gfx::Point{sum.x / n, sum.y / n} : sum;
}

}  // namespace

gfx::Point PanGestureRecognizer::translationInView(const View* view) const {
  return vectorToView(minus(current_, origin_), view);
}

void PanGestureRecognizer::setTranslation(gfx::Point translation, const View* view) {
  // Chosen so that current_ minus origin_ reads back as `translation`: with current_ at (100, 50)
  // and a zero translation, origin_ becomes (100, 50).
  origin_ = minus(current_, vectorFromView(translation, view));
}

gfx::Point PanGestureRecognizer::velocityInView(const View* view) const { return vectorToView(windowVelocity(), view); }

void PanGestureRecognizer::touchesBegan(const TouchSet& touches, const Event& event) {
  const TouchSet& tracked = trackedTouches();
  // Too many fingers fail only a pan that has not begun; once panning, extra fingers just rebase.
  if (!panning_ && int(tracked.size()) > maxTouches_) return setState(State::Failed);
  const gfx::Point now = middle(tracked, {});
  if (tracked.size() == touches.size()) {  // the first fingers of the gesture
    start_ = origin_ = current_ = now;
    samples_.clear();
    addSample(event.timestamp(), now);
    return;
  }
  // A finger joining moves the centroid from current_ to now, and rebase shifts origin_ by the
  // same jump.
  rebase(current_, now);
}

void PanGestureRecognizer::touchesMoved(const TouchSet&, const Event& event) {
  current_ = middle(trackedTouches(), {});
  addSample(event.timestamp(), current_);
  if (panning_) return setState(State::Changed);
  if (int(trackedTouches().size()) < minTouches_) return;
  const gfx::Point moved = minus(current_, start_);
  if (std::hypot(moved.x, moved.y) < kMinimumDistance) return;
  if (!acceptsMovement(moved)) return setState(State::Failed);
  panning_ = true;
  setState(State::Began);
}

void PanGestureRecognizer::touchesEnded(const TouchSet& touches, const Event& event) {
  const TouchSet& tracked = trackedTouches();
  // The count left after the lift, since the tracked set still includes the fingers lifting now;
  // the centroid below also uses their last positions.
  const int remaining = int(tracked.size() - touches.size());
  current_ = middle(tracked, {});
  addSample(event.timestamp(), current_);
  if (panning_ && remaining < minTouches_) return setState(State::Ended);
  if (!panning_ && remaining == 0) return setState(State::Failed);  // never moved far enough
  // Fingers remain, so measure on from the centroid of those still down; rebase also empties
  // samples_, so the velocity restarts.
  rebase(current_, middle(tracked, touches));
}

void PanGestureRecognizer::touchesCancelled(const TouchSet&, const Event&) { setState(State::Cancelled); }

void PanGestureRecognizer::rebase(gfx::Point before, gfx::Point after) {
  origin_ = plus(origin_, minus(after, before));
  current_ = after;
  samples_.clear();
}

// Example with the 0.1 s window: given samples at 0, 0.05 and 0.12, adding one at 0.2 drops only
// the first, keeping 0.05 as the start because the next sample is inside the window.
void PanGestureRecognizer::addSample(double time, gfx::Point location) {
  samples_.push_back({time, location});
  // Keep the moves of the window, and the last one before it as the starting point.
  while (samples_.size() > 2 && samples_[1].time <= time - kVelocityWindow) samples_.pop_front();
}

gfx::Point PanGestureRecognizer::windowVelocity() const {
  if (samples_.size() < 2) return {};
  const Sample& first = samples_.front();
  const Sample& last = samples_.back();
  const double dt = last.time - first.time;
  if (dt <= 0) return {};
  return {(last.location.x - first.location.x) / dt, (last.location.y - first.location.y) / dt};
}

void PanGestureRecognizer::reset() {
  GestureRecognizer::reset();
  panning_ = false;
  samples_.clear();
}

}  // namespace ui
