#include "platform/ui/gestures/swipe_gesture_recognizer.h"

#include <cmath>

namespace ui {

void SwipeGestureRecognizer::touchesBegan(const TouchSet& touches, const Event&) {
  const int down = int(trackedTouches().size());
  if (down > touchesRequired_) return setState(State::Failed);
  if (down == int(touches.size())) startTimer(kMaximumDuration);  // the first fingers
  start_ = centroid();                                            // from where all the fingers are
}

void SwipeGestureRecognizer::touchesMoved(const TouchSet&, const Event&) { judge(false); }

void SwipeGestureRecognizer::touchesEnded(const TouchSet&, const Event&) { judge(true); }

void SwipeGestureRecognizer::touchesCancelled(const TouchSet&, const Event&) { setState(State::Failed); }

void SwipeGestureRecognizer::timerFired() { setState(State::Failed); }

void SwipeGestureRecognizer::judge(bool final) {
  if (int(trackedTouches().size()) != touchesRequired_) {
    if (final) setState(State::Failed);
    return;
  }
  const gfx::Point p = centroid();
  const double dx = p.x - start_.x, dy = p.y - start_.y;
  struct Way {
    SwipeDirectionMask flag;
    double along, across;
  };
  const Way ways[] = {{SwipeDirection::Right, dx, dy},
                      {SwipeDirection::Left, -dx, dy},
                      {SwipeDirection::Up, -dy, dx},
                      {SwipeDirection::Down, dy, dx}};
  for (const Way& w : ways) {
    if ((direction_ & w.flag) && w.along >= kMinimumDistance && std::abs(w.across) <= w.along * kMaximumDrift)
      return setState(State::Recognized);
  }
  // A stroke long enough in a way that is not allowed, or a lift before the stroke was long
  // enough, is not this swipe.
  if (final || std::hypot(dx, dy) >= kMinimumDistance) setState(State::Failed);
}

}  // namespace ui
