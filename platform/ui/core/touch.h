#pragma once
// One finger on the screen, from the moment it comes down until it lifts or is cancelled.
// Touches are made and updated by the window's touch delivery; views and gesture recognisers
// read them. Main thread only.
#include <memory>

#include "platform/graphics/geometry.h"

namespace ui {

class View;

struct Touch {
  enum class Phase { Began, Moved, Stationary, Ended, Cancelled };

  Phase phase = Phase::Began;
  gfx::Point locationInWindow;
  gfx::Point previousLocationInWindow;
  // 1 for a lone tap, 2 for the second of two quick taps at nearly the same place, and so on.
  int tapCount = 1;
  // The run loop's clock time of the last change.
  double timestamp = 0;
  // The view the touch came down on (hit testing at its start); empty when it hit nothing or
  // the view has gone.
  std::weak_ptr<View> view;

  // The location in `view`'s bounds space; in window coordinates for null.
  gfx::Point locationInView(const View* view) const;
  gfx::Point previousLocationInView(const View* view) const;
};

}  // namespace ui
