/*
 * Runs the recogniser's state machine and tracks its touches, timer and view. The dispatcher feeds
 * touches through receive, which records them and passes each phase to the subclass hooks only
 * while the recogniser is undecided and enabled. Subclasses report through setState. Failed, and
 * the steps of a running gesture, take effect at once through enter, which calls the actions. A
 * Began or Recognized from Possible is only stored in requested_ for the dispatcher to grant.
 * resetAll returns it to Possible and drops its dispatcher, touches and timer.
 */
#include "platform/ui/gestures/gesture_recognizer.h"

#include <algorithm>

#include "platform/ui/core/view.h"
#include "platform/ui/gestures/touch_dispatcher.h"

namespace ui {

GestureRecognizer::GestureRecognizer(Action action) { addAction(std::move(action)); }

GestureRecognizer::~GestureRecognizer() { timer_.cancel(); }

void GestureRecognizer::addAction(Action action) {
  if (action) actions_.push_back(std::move(action));
}

void GestureRecognizer::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (enabled) return;
  // Locked before the state changes, because an action run by enter may detach the recogniser, and
  // that can clear dispatcher_.
  auto dispatcher = dispatcher_.lock();
  if (state_ == State::Began || state_ == State::Changed) enter(State::Cancelled);
  else if (state_ == State::Possible) setState(State::Failed);
  if (dispatcher) dispatcher->settle();
}

void GestureRecognizer::requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other) {
  if (!other || other.get() == this) return;
  // Duplicates are matched through lock; entries that have expired stay in the list.
  for (const auto& weak : mustFail_)
    if (weak.lock() == other) return;
  mustFail_.push_back(other);
}

gfx::Point GestureRecognizer::centroid() const {
  if (touches_.empty()) return lastCentroid_;
  gfx::Point sum;
  for (const auto& t : touches_) {
    sum.x += t->locationInWindow.x;
    sum.y += t->locationInWindow.y;
  }
  // The plain average: touches at (0,0) and (10,20) give (5,10).
  return {sum.x / double(touches_.size()), sum.y / double(touches_.size())};
}

gfx::Point GestureRecognizer::locationInView(const View* view) const {
  const gfx::Point p = centroid();
  return view ? view->convertPointFrom(p, nullptr) : p;
}

const View* GestureRecognizer::windowView() const {
  auto v = view_.lock();
  return v ? static_cast<const View*>(v->window()) : nullptr;
}

void GestureRecognizer::setState(State state) {
  // Ended, Cancelled and Failed ignore every request until resetAll.
  if (isFinal()) return;  // decided; only a reset starts it again
  const bool active = state_ == State::Began || state_ == State::Changed;
  switch (state) {
    case State::Possible: return;
    case State::Failed:
      // A gesture that has begun has already told its actions, so failing it cancels it instead.
      if (active) {
        enter(State::Cancelled);
        return;
      }
      requested_.reset();
      endAfterBegan_ = false;
      state_ = State::Failed;
      stopTimer();
      return;
    case State::Cancelled:
      if (active) enter(State::Cancelled);
      else setState(State::Failed);
      return;
    case State::Began:
      // Only the first Began request from Possible is kept.
      if (!active && !requested_) requested_ = State::Began;
      return;
    case State::Changed:
      if (active) enter(State::Changed);  // while Began still waits, Began will carry it
      return;
    case State::Ended:
      // While Began waits, Ended is remembered to follow it; from Possible it is a Recognized
      // request, since Ended equals Recognized.
      if (active) enter(State::Ended);
      else if (requested_ == State::Began) endAfterBegan_ = true;
      else if (!requested_) requested_ = State::Ended;
      return;
  }
}

void GestureRecognizer::enter(State state) {
  state_ = state;
  if (state == State::Failed || state == State::Possible) return;
  if (state != State::Began && state != State::Changed) stopTimer();
  // A recogniser whose view has gone has nobody to act for.
  if (view_.expired()) return;
  auto self = shared_from_this();  // an action may detach it
  // Loops over a copy, so an action may add or remove actions safely.
  const auto actions = actions_;
  for (const auto& action : actions) action(*this);
}

void GestureRecognizer::reset() {}

void GestureRecognizer::resetAll() {
  stopTimer();
  state_ = State::Possible;
  requested_.reset();
  endAfterBegan_ = false;
  dispatcher_.reset();
  touches_.clear();
  seen_.clear();
  // The subclass's reset runs last, after the base state is cleared.
  reset();
}

bool GestureRecognizer::hasSeen(const Touch* touch) const {
  return std::any_of(seen_.begin(), seen_.end(), [&](const auto& t) { return t.get() == touch; });
}

void GestureRecognizer::receive(Touch::Phase phase, const TouchSet& touches, const Event& event) {
  auto self = shared_from_this();
  if (phase == Touch::Phase::Began) {
    for (const auto& t : touches) {
      touches_.push_back(t);
      seen_.push_back(t);
    }
  }
  // Taken after new touches are added and before ending ones are removed, so a lifted gesture
  // still reports where its touches last were.
  lastCentroid_ = centroid();
  // A decided or disabled recogniser only keeps count of its touches, so it can be reset once
  // they are up.
  if (!isFinal() && enabled_) {
    switch (phase) {
      case Touch::Phase::Began: touchesBegan(touches, event); break;
      case Touch::Phase::Moved: touchesMoved(touches, event); break;
      case Touch::Phase::Ended: touchesEnded(touches, event); break;
      case Touch::Phase::Cancelled: touchesCancelled(touches, event); break;
      case Touch::Phase::Stationary: break;
    }
  }
  if (phase == Touch::Phase::Ended || phase == Touch::Phase::Cancelled) {
    // Removed only after the hooks, matching by pointer, so touchesEnded still sees the ending
    // touches.
    std::erase_if(touches_,
                  [&](const auto& t) { return std::find(touches.begin(), touches.end(), t) != touches.end(); });
  }
}

void GestureRecognizer::startTimer(double seconds) {
  stopTimer();
  // Captures weakly, so a pending timer never keeps the recogniser alive. timer_ is cleared before
  // timerFired, so timerFired may start a new timer; a late fire on a decided recogniser does
  // nothing.
  timer_ = fnd::RunLoop::main().postDelayed(seconds, [weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    self->timer_ = {};
    if (self->isFinal()) return;
    self->timerFired();
    if (auto dispatcher = self->dispatcher_.lock()) dispatcher->settle();
  });
}

void GestureRecognizer::stopTimer() {
  timer_.cancel();
  timer_ = {};
}

// --- Views -----------------------------------------------------------------------------------

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
  if (!recognizer) return;
  // A recogniser already on this view is left alone; one on another view is removed there first,
  // which resets it.
  if (std::find(recognizers_.begin(), recognizers_.end(), recognizer) != recognizers_.end()) return;
  if (auto old = recognizer->view()) old->removeGestureRecognizer(recognizer.get());
  recognizer->view_ = weak_from_this();
  recognizers_.push_back(recognizer);
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer) {
  auto it = std::find_if(recognizers_.begin(), recognizers_.end(), [&](auto& r) { return r.get() == recognizer; });
  if (it == recognizers_.end()) return;
  // Keeps the recogniser alive after it leaves recognizers_, until the detaching is done.
  auto keep = *it;
  recognizers_.erase(it);
  keep->view_.reset();
  // In a gesture its dispatcher forgets it; otherwise it is reset here.
  if (auto dispatcher = keep->dispatcher_.lock()) dispatcher->forget(*keep);
  else keep->resetAll();
}

}  // namespace ui
