#pragma once
// Controls: views that track a touch, keep an enabled / selected / highlighted state and send
// actions for control events (touch-down, touch-up-inside, value-changed, ...). Buttons,
// switches and the app's own controls derive from Control. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/core/touch.h"
#include "platform/ui/core/view.h"

namespace ui {

class Control;

// Control events (flags, or-ed together).
using ControlEvents = unsigned;
namespace ControlEvent {
inline constexpr ControlEvents TouchDown = 1u << 0;
inline constexpr ControlEvents TouchUpInside = 1u << 6;
inline constexpr ControlEvents TouchUpOutside = 1u << 7;
inline constexpr ControlEvents TouchCancel = 1u << 8;
inline constexpr ControlEvents ValueChanged = 1u << 12;
inline constexpr ControlEvents EditingDidBegin = 1u << 16;
inline constexpr ControlEvents EditingChanged = 1u << 17;
inline constexpr ControlEvents EditingDidEnd = 1u << 18;
inline constexpr ControlEvents EditingDidEndOnExit = 1u << 19;
inline constexpr ControlEvents AllTouchEvents = 0x0fffu;
inline constexpr ControlEvents AllEditingEvents = 0x000f0000u;
inline constexpr ControlEvents AllEvents = 0xffffffffu;
}  // namespace ControlEvent

// A control's state (flags; Normal is none of them). Buttons keep their looks per state.
using ControlState = unsigned;
namespace ControlStates {
inline constexpr ControlState Normal = 0;
inline constexpr ControlState Highlighted = 1u << 0;
inline constexpr ControlState Disabled = 1u << 1;
inline constexpr ControlState Selected = 1u << 2;
}  // namespace ControlStates

// Where a control places its content (a button's image and title) inside its content rect.
enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

// What a control calls for an event; `sender` is the control.
using ControlAction = std::function<void(Control& sender)>;

class Control : public View {
 public:
  explicit Control(const gfx::Rect& frame = {});

  std::string className() const override { return "Control"; }

  // --- State ---

  // A disabled control takes no touches: hit testing passes through it (and its subviews) to
  // the views behind.
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool isSelected() const { return selected_; }
  void setSelected(bool selected);
  // Set while a touch is down inside the control; also settable from code.
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted);
  // The flags of the three states above (Disabled when not enabled).
  ControlState state() const;
  // Whether a touch is being tracked, and whether it is inside the touch area now.
  bool isTracking() const { return tracking_; }
  bool isTouchInside() const { return touchInside_; }

  ContentHorizontalAlignment contentHorizontalAlignment() const { return hAlign_; }
  void setContentHorizontalAlignment(ContentHorizontalAlignment a);
  ContentVerticalAlignment contentVerticalAlignment() const { return vAlign_; }
  void setContentVerticalAlignment(ContentVerticalAlignment a);

  // --- Target-action ---

  // Registers `action` for every event in `events`, under `owner` (any address that names the
  // caller, used only to remove the action again; never dereferenced). Actions run in the order
  // they were added. An action that refers to its owner should capture it weakly.
  void addAction(const void* owner, ControlEvents events, ControlAction action);
  // Removes the actions of `owner` (all owners when null) for the events in `events`; an
  // action registered for other events too keeps those.
  void removeActions(const void* owner, ControlEvents events = ControlEvent::AllEvents);
  // Whether `owner` (any owner when null) has an action for any of `events`.
  bool hasActions(const void* owner, ControlEvents events = ControlEvent::AllEvents) const;
  // The events that have at least one action.
  ControlEvents allControlEvents() const;
  // Calls the actions registered for any of `events`, each once, in the order added. An action
  // removed by an earlier one is not called; the control stays alive until all have run.
  void sendActionsForControlEvents(ControlEvents events);

  // --- Touch area ---

  // Insets of the touch area from the bounds: negative values enlarge it (-10 on every side
  // takes touches up to 10 points outside). All zero by default.
  const gfx::EdgeInsets& hitTestEdgeInsets() const { return hitInsets_; }
  void setHitTestEdgeInsets(const gfx::EdgeInsets& insets) { hitInsets_ = insets; }

  // Inside the bounds moved in by the hit-test insets; the plain bounds test when the insets
  // are all zero or the control is disabled or hidden.
  bool pointInside(gfx::Point point) const override;
  // A single tap of a recogniser on an ancestor would take the control's own tap: the control
  // refuses it, so a button inside a tappable card still gets its touch-up-inside.
  bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) override;
  // Null while disabled; else as View::hitTest.
  ViewPtr hitTest(gfx::Point point) override;

  // --- Touch tracking: one touch at a time ---

  // Began: highlighted, touch-down. Moved: highlighted while inside the touch area. Ended:
  // touch-up-inside when it ends inside the touch area, else touch-up-outside. Cancelled:
  // touch-cancel. Nothing while disabled.
  void touchesBegan(const TouchSet& touches, const Event* event) override;
  void touchesMoved(const TouchSet& touches, const Event* event) override;
  void touchesEnded(const TouchSet& touches, const Event* event) override;
  void touchesCancelled(const TouchSet& touches, const Event* event) override;

  void addDumpFields(nlohmann::json& node) const override;

 protected:
  // Called after enabled, selected or highlighted changed (buttons restyle themselves).
  virtual void stateDidChange() {}
  // Tracking hooks for subclasses, around the events above. beginTracking returns whether to
  // keep tracking the touch (the default: yes); endTracking is told whether the touch ended
  // inside and runs before touch-up-inside / touch-up-outside are sent.
  virtual bool beginTrackingWithTouch(const Touch& touch) { return true; }
  virtual void continueTrackingWithTouch(const Touch& touch) {}
  virtual void endTrackingWithTouch(const Touch& touch, bool inside) {}
  virtual void cancelTracking() {}

 private:
  struct Entry {
    const void* owner;
    ControlEvents events;
    std::shared_ptr<ControlAction> action;
  };
  const Touch* trackedIn(const TouchSet& touches) const;
  bool inside(const Touch& touch) const;
  void stopTracking();

  bool enabled_ = true;
  bool selected_ = false;
  bool highlighted_ = false;
  bool tracking_ = false;
  bool touchInside_ = false;
  std::weak_ptr<Touch> trackedTouch_;
  ContentHorizontalAlignment hAlign_ = ContentHorizontalAlignment::Center;
  ContentVerticalAlignment vAlign_ = ContentVerticalAlignment::Center;
  gfx::EdgeInsets hitInsets_;
  std::vector<Entry> actions_;
};

}  // namespace ui
