#pragma once
// One finger on the screen, as the touch machinery hands it to views: where it is (in window
// coordinates), where it was, its phase, how many quick taps it makes, when it last changed
// and the view it first landed on. The same Touch object follows the finger from down to up.
// Main thread only.
#include <memory>

#include "platform/graphics/geometry.h"

namespace ui {

class View;

enum class TouchPhase {
  Began,       // the finger went down
  Moved,       // the finger moved
  Stationary,  // the finger is down and did not move (another finger changed)
  Ended,       // the finger was lifted
  Cancelled,   // the system took the touch away (a gesture won, the view went away)
};

class Touch {
 public:
  // A touch at `locationInWindow` (also its previous location) in `phase`, made of `tapCount`
  // quick taps, at `timestamp` seconds of the run loop's clock, on `view` (held weakly).
  Touch(gfx::Point locationInWindow, TouchPhase phase = TouchPhase::Began, int tapCount = 1,
        double timestamp = 0, const std::shared_ptr<View>& view = nullptr);

  // --- What views read ---

  gfx::Point locationInWindow() const { return location_; }
  gfx::Point previousLocationInWindow() const { return previous_; }
  // The location in `view`'s bounds space (null: the window's). A view outside any window
  // takes window coordinates to be those of its root view.
  gfx::Point locationInView(const View* view) const;
  gfx::Point previousLocationInView(const View* view) const;
  TouchPhase phase() const { return phase_; }
  int tapCount() const { return tapCount_; }
  double timestamp() const { return timestamp_; }
  // The view the touch began on; null once that view is gone.
  std::shared_ptr<View> view() const { return view_.lock(); }

  // --- What the touch machinery writes ---

  // Moves the touch to `locationInWindow` at `timestamp`; the old location becomes the
  // previous one.
  void moveTo(gfx::Point locationInWindow, double timestamp);
  void setPhase(TouchPhase phase) { phase_ = phase; }
  void setTapCount(int count) { tapCount_ = count; }
  void setTimestamp(double timestamp) { timestamp_ = timestamp; }
  void setView(const std::shared_ptr<View>& view) { view_ = view; }

 private:
  gfx::Point location_;
  gfx::Point previous_;
  TouchPhase phase_;
  int tapCount_;
  double timestamp_;
  std::weak_ptr<View> view_;
};

}  // namespace ui
