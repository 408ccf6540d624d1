/*
 * Turns batches of raw finger inputs into touch events for one window. dispatch checks a whole
 * batch and splits it into events in which each finger changes once. deliver creates or updates
 * one Record per finger. Each change goes first to the gesture recognisers collected from the hit
 * view and its superviews. settle then decides which of them may recognise, and only after that do
 * views get their phases, possibly queued in a Record's held list or cancelled by a winning
 * recogniser. Records are dropped only once no delivery is running, the finger is up, the view is
 * done and nothing is held.
 */
#include "platform/ui/gestures/touch_dispatcher.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "platform/foundation/run_loop.h"
#include "platform/ui/gestures/gesture_recognizer.h"

namespace ui {

namespace {

// Straight-line distance between two window points, used for the multi-tap distance and the tap
// slop.
double pointDistance(gfx::Point a, gfx::Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

fnd::Error touchError(std::string message) { return fnd::Error{"ui.touch", 1, std::move(message)}; }

}  // namespace

// --- Touches and events ----------------------------------------------------------------------

gfx::Point Touch::locationInView(const View* v) const {
  // A null view means window coordinates, so the stored location comes back unchanged; otherwise
  // it is converted out of window space.
  return v ? v->convertPointFrom(locationInWindow, nullptr) : locationInWindow;
}

gfx::Point Touch::previousLocationInView(const View* v) const {
  return v ? v->convertPointFrom(previousLocationInWindow, nullptr) : previousLocationInWindow;
}

// Matches on the view the touch was bound to when it came down. Touches whose view is gone, or
// which never had one, lock to null, so they are returned only when `view` is null.
TouchSet Event::touchesForView(const View* view) const {
  TouchSet out;
  for (const auto& t : all_)
    if (t->view.lock().get() == view) out.push_back(t);
  return out;
}

// --- Views pass touches on to their superview ------------------------------------------------

void View::touchesBegan(const TouchSet& touches, const Event* event) {
  // An unhandled phase climbs the superview chain and is dropped at the root.
  if (superview_) superview_->touchesBegan(touches, event);
}
void View::touchesMoved(const TouchSet& touches, const Event* event) {
  if (superview_) superview_->touchesMoved(touches, event);
}
void View::touchesEnded(const TouchSet& touches, const Event* event) {
  if (superview_) superview_->touchesEnded(touches, event);
}
void View::touchesCancelled(const TouchSet& touches, const Event* event) {
  if (superview_) superview_->touchesCancelled(touches, event);
}

// --- Window entry points ---------------------------------------------------------------------

fnd::Status Window::sendTouches(const std::vector<TouchInput>& inputs) {
  // The dispatcher is made lazily when the first touch arrives.
  if (!touchDispatcher_) touchDispatcher_ = std::make_shared<TouchDispatcher>(*this);
  // A handler may release the window; both stay until the event is delivered.
  auto keepWindow = weak_from_this().lock();
  // The local copy keeps the dispatcher alive even if a handler drops or replaces touchDispatcher_
  // during delivery.
  auto dispatcher = touchDispatcher_;
  return dispatcher->dispatch(inputs);
}

fnd::Status Window::sendTouch(Touch::Phase phase, gfx::Point location, int finger) {
  // A single finger goes through the same batch validation as any other input.
  return sendTouches({TouchInput{finger, phase, location}});
}

void Window::cancelAllTouches() {
  auto keepWindow = weak_from_this().lock();
  // With no dispatcher no touch was ever sent, so there is nothing to cancel.
  if (auto dispatcher = touchDispatcher_) dispatcher->cancelAll();
}

// --- Dispatch --------------------------------------------------------------------------------

TouchDispatcher::Record* TouchDispatcher::findDown(int finger) {
  // Only records still down match. A lifted finger's record can linger until its view is done, and
  // the same finger number may meanwhile come down again as a new record.
  for (auto& r : records_)
    if (r.down && r.finger == finger) return &r;
  return nullptr;
}

TouchDispatcher::Record* TouchDispatcher::findRecord(const Touch* touch) {
  // Matches by touch identity, including records whose finger is already up.
  for (auto& r : records_)
    if (r.touch.get() == touch) return &r;
  return nullptr;
}

// Example: finger 1 is down on an exclusive view A and finger 2 lands on B, so this returns true
// and finger 2 reaches no view. A second finger on the same view is allowed even when that view is
// exclusive.
bool TouchDispatcher::excludedByExclusiveTouch(const View& hit) const {
  for (const auto& r : records_) {
    if (!r.down) continue;
    auto other = r.touch->view.lock();
    if (other && other.get() != &hit && (other->isExclusiveTouch() || hit.isExclusiveTouch())) return true;
  }
  return false;
}

// Membership is the recogniser's weak back-pointer. A recogniser bound to another window's
// dispatcher, or to none, does not participate.
bool TouchDispatcher::participates(const GestureRecognizer& r) const { return r.dispatcher_.lock().get() == this; }

std::vector<std::shared_ptr<GestureRecognizer>> TouchDispatcher::collectRecognizers(const std::shared_ptr<View>& hit,
                                                                                    const Touch& touch) {
  std::vector<std::shared_ptr<GestureRecognizer>> out;
  // Walks from the hit view outwards, so recognisers nearer the touch come first. A null hit
  // yields an empty list.
  for (View* v = hit.get(); v; v = v->superview()) {
    const auto attached = v->gestureRecognizers();  // a delegate may change the list
    for (const auto& r : attached) {
      // One whose window went away in the middle of a gesture starts clean.
      if (r->dispatcher_.expired() &&
          (r->state_ != GestureRecognizer::State::Possible || r->requested_ || !r->seen_.empty()))
        r->resetAll();
      if (!r->enabled_ || r->isFinal()) continue;
      if (!r->dispatcher_.expired() && !participates(*r)) continue;  // busy in another window
      // The delegate can veto this one touch; the recogniser then never sees it.
      if (auto d = r->delegate(); d && !d->shouldReceiveTouch(*r, touch)) continue;
      out.push_back(r);
    }
  }
  return out;
}

void TouchDispatcher::join(const std::shared_ptr<GestureRecognizer>& r) {
  // Joining is idempotent; the back-pointer is what marks membership.
  if (participates(*r)) return;
  r->dispatcher_ = weak_from_this();
  participants_.push_back(r);
}

// The event lists every finger still down plus the changed ones. Without `also`, a touch that just
// ended, whose down is already false, would be missing from its own event.
Event TouchDispatcher::makeEvent(const std::vector<Record*>& also) const {
  TouchSet all;
  for (const auto& r : records_)
    if (r.down) all.push_back(r.touch);
  for (const Record* r : also)
    if (std::find(all.begin(), all.end(), r->touch) == all.end()) all.push_back(r->touch);
  return Event(fnd::RunLoop::main().now(), std::move(all));
}

fnd::Status TouchDispatcher::dispatch(const std::vector<Window::TouchInput>& inputs) {
  using Phase = Touch::Phase;
  // Check the whole batch first, so a bad one changes nothing. A finger may change more than once
  // in a batch (a press and its release that arrived together), in the order given.
  std::map<int, bool> down;
  // Validation runs over the whole batch before anything is delivered, so an error leaves records,
  // recognisers and views untouched.
  for (const auto& in : inputs) {
    const std::string finger = "finger " + std::to_string(in.finger);
    if (!std::isfinite(in.location.x) || !std::isfinite(in.location.y))
      return touchError(finger + " has no finite location");
    // The entry is seeded from the live records only the first time a finger appears. After that
    // it follows the batch itself. Example: finger 3 is up and the batch is [Began 3, Ended 3]:
    // seed false, Began passes and sets true, Ended passes and sets false.
    auto state = down.try_emplace(in.finger, findDown(in.finger) != nullptr).first;
    if (in.phase == Phase::Began && state->second) return touchError(finger + " is already down");
    if (in.phase != Phase::Began && !state->second) return touchError(finger + " is not down");
    // Moved and Stationary keep the finger down; only Ended and Cancelled lift it.
    state->second = in.phase != Phase::Ended && in.phase != Phase::Cancelled;
  }
  // Each finger changes once per event: a finger met again starts the next event.
  auto self = shared_from_this();
  std::vector<Window::TouchInput> event;
  std::set<int> fingers;
  for (const auto& in : inputs) {
    // A finger met a second time closes the current event. Example: [Began 1, Began 2, Ended 1]
    // becomes the events {Began 1, Began 2} and {Ended 1}.
    if (!fingers.insert(in.finger).second) {
      deliver(event);
      event.clear();
      fingers = {in.finger};
    }
    event.push_back(in);
  }
  // An empty batch reaches deliver with no inputs, which returns without building an event.
  deliver(event);
  return {};
}

void TouchDispatcher::deliver(const std::vector<Window::TouchInput>& inputs) {
  using Phase = Touch::Phase;
  // The counter and the Done guard stop forgetFinishedTouches from erasing records while the
  // Record pointers in `changed` are in use, including during nested deliveries started by
  // handlers. The outermost exit does the cleanup.
  ++dispatching_;
  struct Done {
    TouchDispatcher& d;
    ~Done() {
      --d.dispatching_;
      d.forgetFinishedTouches();
    }
  } done{*this};
  const double now = fnd::RunLoop::main().now();
  std::vector<Record*> changed;
  bool laidOut = false;
  for (const auto& in : inputs) {
    // Stationary carries no change and is never delivered.
    if (in.phase == Phase::Stationary) continue;
    // An earlier event of the batch may have cancelled the finger (its action took the screen).
    Record* rec = findDown(in.finger);
    // Skips inputs that no longer fit: a Began for a finger already down, or a later phase for a
    // finger an earlier event cancelled.
    if ((in.phase == Phase::Began) != (rec == nullptr)) continue;
    if (in.phase == Phase::Began) {
      if (!laidOut) {
        // Layout runs at most once per event, just before the first hit test, so hit testing sees
        // current frames.
        window_.layoutIfNeeded();
        laidOut = true;
      }
      auto touch = std::make_shared<Touch>();
      touch->phase = Phase::Began;
      touch->locationInWindow = touch->previousLocationInWindow = in.location;
      touch->timestamp = now;
      // Example: the last tap was count 1 at (100,100) at t=1.0. A touch at (120,110) at t=1.2 is
      // about 22.4 away, within 45, and 0.2 later, within 0.35, so its tapCount is 2. Otherwise
      // the Touch keeps its default count.
      if (lastTap_ && now - lastTap_->time <= kMultiTapInterval &&
          pointDistance(lastTap_->location, in.location) <= kMultiTapDistance)
        touch->tapCount = lastTap_->count + 1;
      auto hit = window_.hitTest(in.location);
      // An excluded touch is bound to no view. Then viewDone is set and collectRecognizers returns
      // nothing, so the touch reaches neither views nor recognisers.
      if (hit && excludedByExclusiveTouch(*hit)) hit = nullptr;
      touch->view = hit;
      // records_ is a std::list, so this address stays valid while it sits in `changed` and while
      // other records are added.
      Record& fresh = records_.emplace_back();
      fresh.finger = in.finger;
      fresh.touch = touch;
      fresh.start = in.location;
      fresh.viewDone = !hit;
      fresh.recognizers = collectRecognizers(hit, *touch);
      changed.push_back(&fresh);
      continue;
    }
    Touch& touch = *rec->touch;
    touch.previousLocationInWindow = touch.locationInWindow;
    touch.locationInWindow = in.location;
    touch.phase = in.phase;
    touch.timestamp = now;
    // `moved` is sticky. Coming back within the slop of the start does not clear it.
    if (pointDistance(rec->start, in.location) > kTapSlop) rec->moved = true;
    if (in.phase == Phase::Ended || in.phase == Phase::Cancelled) {
      rec->down = false;
      // Only an Ended touch that never left the slop starts or continues a tap series; a cancel or
      // a moved end breaks the series.
      if (in.phase == Phase::Ended && !rec->moved) lastTap_ = LastTap{in.location, now, touch.tapCount};
      else lastTap_.reset();
    }
    changed.push_back(rec);
  }
  if (changed.empty()) return;
  // One event is built for the whole change and shared by every recogniser call below.
  const Event event = makeEvent(changed);

  // Phases go out in this order within one event, so a new finger's began reaches its receivers
  // before another finger's end.
  constexpr Phase kOrder[] = {Phase::Began, Phase::Moved, Phase::Ended, Phase::Cancelled};

  // The recognisers see every change first.
  for (Phase phase : kOrder) {
    std::vector<std::pair<std::shared_ptr<GestureRecognizer>, TouchSet>> groups;
    for (Record* rec : changed) {
      if (rec->touch->phase != phase) continue;
      for (const auto& r : rec->recognizers) {
        if (phase == Phase::Began) {
          // On Began a recogniser joins only if it is still enabled, undecided and not busy in
          // another window. Later phases go only to recognisers that still hold the touch in
          // touches_.
          if (!r->enabled_ || r->isFinal() || (!r->dispatcher_.expired() && !participates(*r))) continue;
          join(r);
        } else if (std::find(r->touches_.begin(), r->touches_.end(), rec->touch) == r->touches_.end()) {
          continue;
        }
        // Touches are grouped per recogniser, so each recogniser receives all its touches of one
        // phase in a single call.
        auto g = std::find_if(groups.begin(), groups.end(), [&](auto& e) { return e.first == r; });
        if (g == groups.end()) g = groups.insert(groups.end(), {r, {}});
        g->second.push_back(rec->touch);
      }
    }
    for (auto& [r, touches] : groups)
      if (participates(*r)) r->receive(phase, touches, event);  // not one an action detached
  }
  // Recognisers' requests are settled before any view sees the change. A winner that cancels view
  // touches sets viewDone, and the view loop below then skips those records.
  settle();

  // Then the views, unless a recogniser holds their touches back or has taken them.
  for (Phase phase : kOrder) {
    std::vector<Record*> now;
    for (Record* rec : changed) {
      // viewDone covers touches with no view, touches already cancelled by a recogniser, and ends
      // already delivered.
      if (rec->touch->phase != phase || rec->viewDone) continue;
      switch (phase) {
        case Phase::Began:
          // Began is held while any undecided recogniser with delaysTouchesBegan_ has seen this
          // touch.
          if (holdsBegan(*rec)) {
            rec->held.push_back(Phase::Began);
          } else {
            rec->viewBegan = true;
            now.push_back(rec);
          }
          break;
        case Phase::Moved:
          // Once anything is queued, later phases line up behind it so the view sees them in
          // order. Back-to-back moves collapse into one queued Moved.
          if (!rec->held.empty()) {
            if (rec->held.back() != Phase::Moved) rec->held.push_back(Phase::Moved);
          } else {
            now.push_back(rec);
          }
          break;
        case Phase::Ended:
          // Ended queues behind earlier held phases, or on its own while an undecided recogniser
          // delays ends.
          if (!rec->held.empty() || holdsEnded(*rec)) {
            rec->held.push_back(Phase::Ended);
          } else {
            rec->viewDone = true;
            now.push_back(rec);
          }
          break;
        case Phase::Cancelled:
          // A cancel throws away the queue. Only a view that already got began is told, so a view
          // whose began was still held hears nothing at all.
          rec->held.clear();
          rec->viewDone = true;
          if (rec->viewBegan) now.push_back(rec);
          break;
        case Phase::Stationary: break;
      }
    }
    deliverToView(phase, now);
  }
  // The second pass releases holds the views' reactions may have changed and resets finished
  // recognisers. Record cleanup waits for the Done guard.
  settle();
}

void TouchDispatcher::cancelAll() {
  // Every down finger gets a Cancelled at its last location. Going through dispatch gives the same
  // validation, event splitting and ordering as real input.
  std::vector<Window::TouchInput> inputs;
  for (const auto& r : records_)
    if (r.down) inputs.push_back({r.finger, Touch::Phase::Cancelled, r.touch->locationInWindow});
  if (!inputs.empty()) dispatch(inputs);
}

void TouchDispatcher::deliverToView(Touch::Phase phase, const std::vector<Record*>& records) {
  if (records.empty()) return;
  // Touches are grouped by bound view, so each view gets one call per phase. Touches whose view is
  // gone are dropped.
  std::vector<std::pair<std::shared_ptr<View>, TouchSet>> groups;
  for (Record* rec : records) {
    auto view = rec->touch->view.lock();
    if (!view) continue;
    auto g = std::find_if(groups.begin(), groups.end(), [&](auto& e) { return e.first == view; });
    if (g == groups.end()) g = groups.insert(groups.end(), {view, {}});
    g->second.push_back(rec->touch);
  }
  const Event event = makeEvent(records);
  for (auto& [view, touches] : groups) {
    switch (phase) {
      case Touch::Phase::Began: view->touchesBegan(touches, &event); break;
      case Touch::Phase::Moved: view->touchesMoved(touches, &event); break;
      case Touch::Phase::Ended: view->touchesEnded(touches, &event); break;
      case Touch::Phase::Cancelled: view->touchesCancelled(touches, &event); break;
      case Touch::Phase::Stationary: break;
    }
  }
}

// --- Arbitration -----------------------------------------------------------------------------

bool TouchDispatcher::shares(const GestureRecognizer& a, const GestureRecognizer& b) {
  // True when the two have seen at least one common touch. Only recognisers that share a touch
  // compete or wait on each other.
  for (const auto& t : a.seen_)
    if (b.hasSeen(t.get())) return true;
  return false;
}

bool TouchDispatcher::simultaneous(GestureRecognizer& a, GestureRecognizer& b) {
  // Either side's delegate can allow both to recognise together; then neither prevents the other.
  if (auto d = a.delegate(); d && d->shouldRecognizeSimultaneouslyWith(a, b)) return true;
  if (auto d = b.delegate(); d && d->shouldRecognizeSimultaneouslyWith(b, a)) return true;
  return false;
}

bool TouchDispatcher::mayPrevent(GestureRecognizer& winner, GestureRecognizer& loser) {
  // Prevention needs the winner's consent, the loser's consent and no simultaneity.
  if (!winner.canPrevent(loser) || !loser.canBePreventedBy(winner)) return false;
  return !simultaneous(winner, loser);
}

bool TouchDispatcher::shouldBegin(GestureRecognizer& r) {
  // Vetoes are checked in this order: the delegate, the recogniser's own view, then each other
  // distinct view that a seen touch is bound to. Any refusal fails it.
  if (auto d = r.delegate(); d && !d->shouldBegin(r)) return false;
  auto own = r.view();
  if (own && !own->gestureRecognizerShouldBegin(r)) return false;
  std::vector<std::shared_ptr<View>> asked;
  for (const auto& t : r.seen_) {
    auto v = t->view.lock();
    if (!v || v == own || std::find(asked.begin(), asked.end(), v) != asked.end()) continue;
    asked.push_back(v);
    if (!v->gestureRecognizerShouldBegin(r)) return false;
  }
  return true;
}

TouchDispatcher::Verdict TouchDispatcher::arbitrate(GestureRecognizer& r) {
  using State = GestureRecognizer::State;
  // Recognisers in mustFail_ come first. If one that shares a touch is still Possible, this one
  // waits. If it recognised, this one fails. If it Failed, the check moves on.
  for (const auto& weak : r.mustFail_) {
    auto q = weak.lock();
    if (!q || !participates(*q) || !shares(r, *q)) continue;  // not in this game: nothing to wait for
    if (q->state_ == State::Possible) return Verdict::Wait;
    if (q->state_ != State::Failed) return Verdict::Fail;
  }
  // The list is copied because a delegate or view asked below may change participants_.
  const auto others = participants_;
  for (const auto& o : others) {
    if (o.get() == &r || !shares(r, *o)) continue;
    const bool recognized = o->state_ == State::Began || o->state_ == State::Changed || o->state_ == State::Ended;
    // A recognised competitor that may prevent this one makes it fail. Otherwise the shouldBegin
    // vetoes decide.
    if (recognized && mayPrevent(*o, r)) return Verdict::Fail;
  }
  return shouldBegin(r) ? Verdict::Go : Verdict::Fail;
}

void TouchDispatcher::preventOthers(GestureRecognizer& winner) {
  const auto others = participants_;
  for (const auto& o : others) {
    // Only undecided competitors that share a touch are affected. They fail if they wait for the
    // winner or if the winner may prevent them.
    if (o.get() == &winner || o->state_ != GestureRecognizer::State::Possible || !shares(winner, *o)) continue;
    const bool waitsForWinner = std::any_of(o->mustFail_.begin(), o->mustFail_.end(),
                                            [&](const auto& w) { return w.lock().get() == &winner; });
    if (waitsForWinner || mayPrevent(winner, *o)) o->setState(GestureRecognizer::State::Failed);
  }
}

void TouchDispatcher::cancelViewTouches(GestureRecognizer& winner) {
  std::vector<Record*> began;
  // Every touch the winner saw that its view is not done with stops being delivered and its queue
  // is cleared. Only views that already got began receive touchesCancelled.
  for (const auto& t : winner.seen_) {
    Record* rec = findRecord(t.get());
    if (!rec || rec->viewDone) continue;
    rec->held.clear();
    rec->viewDone = true;
    if (rec->viewBegan) began.push_back(rec);
  }
  deliverToView(Touch::Phase::Cancelled, began);
}

bool TouchDispatcher::holdsBegan(const Record& rec) const {
  // Delay flags count only while the recogniser is undecided and still in this dispatcher's game.
  return std::any_of(rec.recognizers.begin(), rec.recognizers.end(), [&](const auto& r) {
    return r->delaysTouchesBegan_ && r->state_ == GestureRecognizer::State::Possible && participates(*r) &&
           r->hasSeen(rec.touch.get());
  });
}

bool TouchDispatcher::holdsEnded(const Record& rec) const {
  return std::any_of(rec.recognizers.begin(), rec.recognizers.end(), [&](const auto& r) {
    return r->delaysTouchesEnded_ && r->state_ == GestureRecognizer::State::Possible && participates(*r) &&
           r->hasSeen(rec.touch.get());
  });
}

void TouchDispatcher::flushHeld() {
  for (auto& rec : records_) {
    // Queued phases are released in order until a recogniser still holds one. A Began at the front
    // blocks the whole queue. An Ended blocks only while ends are delayed.
    while (!rec.viewDone && !rec.held.empty()) {
      const Touch::Phase phase = rec.held.front();
      if (holdsBegan(rec) || (phase == Touch::Phase::Ended && holdsEnded(rec))) break;
      rec.held.erase(rec.held.begin());
      if (phase == Touch::Phase::Began) rec.viewBegan = true;
      if (phase == Touch::Phase::Ended) rec.viewDone = true;
      deliverToView(phase, {&rec});
    }
  }
}

void TouchDispatcher::resetFinished() {
  const auto list = participants_;
  for (const auto& r : list) {
    // A recogniser in a final state with no touches left leaves the game and is reset, so the next
    // gesture can use it.
    if (!r->isFinal() || !r->touches_.empty()) continue;
    std::erase(participants_, r);
    r->resetAll();
  }
}

void TouchDispatcher::forget(GestureRecognizer& recognizer) {
  // It is also removed from every record, so no later phase of a current touch reaches it. settle
  // then re-arbitrates the others that may have waited on it.
  std::erase_if(participants_, [&](const auto& r) { return r.get() == &recognizer; });
  for (auto& rec : records_) std::erase_if(rec.recognizers, [&](const auto& r) { return r.get() == &recognizer; });
  recognizer.resetAll();
  settle();
}

void TouchDispatcher::forgetFinishedTouches() {
  if (dispatching_ > 0) return;
  // A record goes only when its finger is up, its view is done and nothing is held.
  records_.remove_if([](const Record& rec) { return !rec.down && rec.viewDone && rec.held.empty(); });
}

void TouchDispatcher::settle() {
  // A nested call only flags another round; the outer loop runs until a pass changes nothing.
  if (settling_) {
    settleAgain_ = true;
    return;
  }
  using State = GestureRecognizer::State;
  // self keeps the dispatcher alive while actions run.
  auto self = shared_from_this();
  settling_ = true;
  do {
    settleAgain_ = false;
    const auto list = participants_;
    for (const auto& r : list) {
      // Only undecided participants with a pending request are arbitrated.
      if (!participates(*r) || r->state_ != State::Possible || !r->requested_) continue;
      switch (arbitrate(*r)) {
        case Verdict::Wait: break;
        case Verdict::Fail:
          r->setState(State::Failed);
          settleAgain_ = true;
          break;
        case Verdict::Go: {
          const State wanted = *r->requested_;
          const bool endAfter = r->endAfterBegan_;
          r->requested_.reset();
          r->endAfterBegan_ = false;
          // The state is set before preventOthers and the view cancellations, so arbitrate and the
          // views already see this recogniser as recognised.
          r->state_ = wanted;  // counts as recognised while the others and the views are told
          preventOthers(*r);
          if (r->cancelsTouchesInView_) cancelViewTouches(*r);
          r->enter(wanted);
          // A request marked to end after beginning enters Ended at once, unless its action
          // already moved it out of Began or Changed.
          if (endAfter && (r->state_ == State::Began || r->state_ == State::Changed)) r->enter(State::Ended);
          settleAgain_ = true;
          break;
        }
      }
    }
    // Holds are flushed after every pass, because a recogniser that failed or recognised may
    // release queued view touches.
    flushHeld();
    resetFinished();
  } while (settleAgain_);
  settling_ = false;
  forgetFinishedTouches();
}

}  // namespace ui
