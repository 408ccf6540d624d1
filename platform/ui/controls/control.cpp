/*
 * Keeps a control's enabled, selected and highlighted flags and its list of actions, and turns the
 * view's touch callbacks into control events. A touch starts being tracked only while the control
 * is enabled and not already tracking; later moves, ends and cancels are followed only for that
 * same touch, which is found again through a weak pointer. Each flag change marks the view for
 * redraw before calling stateDidChange, so a subclass restyles with the new flag already set.
 * Actions are held by shared pointer in the order added, which lets dispatch detect ones removed
 * while it runs.
 */
#include "platform/ui/controls/control.h"

#include "platform/ui/gestures/tap_gesture_recognizer.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace ui {

Control::Control(const gfx::Rect& frame) : View(frame) {}

// --- State -----------------------------------------------------------------------------------

void Control::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // stopTracking clears the highlight, so stateDidChange can run from inside it; after it, only
  // the cancelTracking hook runs, and no TouchCancel is sent.
  if (!enabled_ && tracking_) {
    // A control switched off under the finger lets the touch go as a cancel would.
    stopTracking();
    cancelTracking();
  }
  setNeedsDisplay();  // controls draw by their state
  stateDidChange();
}

void Control::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  setNeedsDisplay();  // controls draw by their state
  stateDidChange();
}

void Control::setHighlighted(bool highlighted) {
  if (highlighted_ == highlighted) return;
  highlighted_ = highlighted;
  setNeedsDisplay();  // controls draw by their state
  stateDidChange();
}

// Example: enabled, highlighted and selected gives 1 | 4 = 5, with no flag set it gives Normal.
ControlState Control::state() const {
  ControlState s = ControlStates::Normal;
  if (highlighted_) s |= ControlStates::Highlighted;
  if (!enabled_) s |= ControlStates::Disabled;
  if (selected_) s |= ControlStates::Selected;
  return s;
}

void Control::setContentHorizontalAlignment(ContentHorizontalAlignment a) {
  if (hAlign_ == a) return;
  hAlign_ = a;
  setNeedsLayout();
  setNeedsDisplay();
}

void Control::setContentVerticalAlignment(ContentVerticalAlignment a) {
  if (vAlign_ == a) return;
  vAlign_ = a;
  setNeedsLayout();
  setNeedsDisplay();
}

// --- Target-action ---------------------------------------------------------------------------

void Control::addAction(const void* owner, ControlEvents events, ControlAction action) {
  // Refusing empty actions and empty event sets means no entry is ever stored with zero events.
  if (!action || events == 0) return;
  actions_.push_back({owner, events, std::make_shared<ControlAction>(std::move(action))});
}

void Control::removeActions(const void* owner, ControlEvents events) {
  // Only the named bits are cleared: an entry for TouchDown | TouchUpInside keeps TouchUpInside
  // after removing TouchDown, and it is dropped once no bits are left.
  for (auto& entry : actions_)
    if (!owner || entry.owner == owner) entry.events &= ~events;
  std::erase_if(actions_, [](const Entry& e) { return e.events == 0; });
}

bool Control::hasActions(const void* owner, ControlEvents events) const {
  return std::any_of(actions_.begin(), actions_.end(),
                     [&](const Entry& e) { return (!owner || e.owner == owner) && (e.events & events); });
}

ControlEvents Control::allControlEvents() const {
  ControlEvents all = 0;
  for (const auto& e : actions_) all |= e.events;
  return all;
}

void Control::sendActionsForControlEvents(ControlEvents events) {
  // The due list is a snapshot, so actions added while dispatching are not called this time.
  std::vector<std::shared_ptr<ControlAction>> due;
  for (const auto& e : actions_)
    if (e.events & events) due.push_back(e.action);
  if (due.empty()) return;
  // An action may release the last reference to this control (its screen closes).
  ViewPtr keep = weak_from_this().lock();
  for (const auto& action : due) {
    // Checked again before each call because an earlier action may have removed this one.
    const bool stillThere = std::any_of(actions_.begin(), actions_.end(),
                                        [&](const Entry& e) { return e.action == action && (e.events & events); });
    if (stillThere) (*action)(*this);
  }
}

// --- Touch area ------------------------------------------------------------------------------

bool Control::pointInside(gfx::Point point) const {
  // With all-zero insets, or while disabled or hidden, the plain View test is used.
  if (hitInsets_ == gfx::EdgeInsets{} || !enabled_ || isHidden()) return View::pointInside(point);
  return bounds().insetBy(hitInsets_).contains(point);
}

ViewPtr Control::hitTest(gfx::Point point) {
  if (!enabled_) return nullptr;
  return View::hitTest(point);
}

// --- Touch tracking --------------------------------------------------------------------------

const Touch* Control::trackedIn(const TouchSet& touches) const {
  if (touches.empty()) return nullptr;
  const auto tracked = trackedTouch_.lock();
  // When no touch is held (or it has expired), the first touch of the set is taken.
  if (!tracked) return touches.front().get();
  for (const auto& t : touches)
    if (t == tracked) return t.get();
  return nullptr;  // another finger: this control follows only the first
}

bool Control::inside(const Touch& touch) const { return pointInside(touch.locationInView(this)); }

void Control::stopTracking() {
  tracking_ = false;
  touchInside_ = false;
  trackedTouch_.reset();
  setHighlighted(false);
}

void Control::touchesBegan(const TouchSet& touches, const Event*) {
  // Only the first touch of the set is followed.
  if (!enabled_ || tracking_ || touches.empty()) return;
  const Touch& touch = *touches.front();
  // Held alive because the hooks and actions below may release the last reference.
  ViewPtr keep = weak_from_this().lock();
  tracking_ = true;
  touchInside_ = true;
  trackedTouch_ = touches.front();
  setHighlighted(true);
  // The highlight is set before the hook, so a refusing hook sees it and stopTracking clears it
  // again; no TouchDown is sent then.
  if (!beginTrackingWithTouch(touch)) {
    stopTracking();
    return;
  }
  sendActionsForControlEvents(ControlEvent::TouchDown);
}

void Control::touchesMoved(const TouchSet& touches, const Event*) {
  if (!tracking_) return;
  const Touch* touch = trackedIn(touches);
  if (!touch) return;
  touchInside_ = inside(*touch);
  // Leaving the touch area removes the highlight and coming back restores it.
  setHighlighted(touchInside_);
  continueTrackingWithTouch(*touch);
}

void Control::touchesEnded(const TouchSet& touches, const Event*) {
  if (!tracking_) return;
  const Touch* touch = trackedIn(touches);
  if (!touch) return;
  ViewPtr keep = weak_from_this().lock();
  // Measured before stopTracking clears the tracking state, and used for both the hook and the
  // event.
  const bool in = inside(*touch);
  stopTracking();
  endTrackingWithTouch(*touch, in);
  sendActionsForControlEvents(in ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside);
}

void Control::touchesCancelled(const TouchSet& touches, const Event*) {
  if (!tracking_) return;
  if (!trackedIn(touches)) return;
  ViewPtr keep = weak_from_this().lock();
  stopTracking();
  cancelTracking();
  sendActionsForControlEvents(ControlEvent::TouchCancel);
}

void Control::addDumpFields(nlohmann::json& node) const {
  View::addDumpFields(node);
  node["enabled"] = enabled_;
  node["selected"] = selected_;
  node["highlighted"] = highlighted_;
}

bool Control::gestureRecognizerShouldBegin(GestureRecognizer& recognizer) {
  auto* tap = dynamic_cast<TapGestureRecognizer*>(&recognizer);
  // Recognisers other than single-tap, single-touch taps may always begin; a qualifying one is
  // refused only when it sits on a strict ancestor of this control.
  if (!tap || tap->numberOfTapsRequired() != 1 || tap->numberOfTouchesRequired() != 1) return true;
  auto owner = recognizer.view();
  return !owner || owner.get() == this || !isDescendantOf(owner.get());
}

}  // namespace ui
