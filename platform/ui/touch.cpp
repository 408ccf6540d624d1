/*
 * Holds one finger's window location, and where it was before its last move, and converts either
 * point into a view's bounds space on request. moveTo shifts the current point into the previous
 * one.
 */
#include "platform/ui/touch.h"

#include "platform/ui/view.h"

namespace ui {

Touch::Touch(gfx::Point locationInWindow, TouchPhase phase, int tapCount, double timestamp,
             const std::shared_ptr<View>& view)
    : location_(locationInWindow),
      previous_(locationInWindow),
      phase_(phase),
      tapCount_(tapCount),
      timestamp_(timestamp),
      view_(view) {}

// Passing null as the source view to convertPointFrom converts from window space. A null target
// returns the window point unchanged.
gfx::Point Touch::locationInView(const View* view) const {
  return view ? view->convertPointFrom(location_, nullptr) : location_;
}

gfx::Point Touch::previousLocationInView(const View* view) const {
  return view ? view->convertPointFrom(previous_, nullptr) : previous_;
}

void Touch::moveTo(gfx::Point locationInWindow, double timestamp) {
  previous_ = location_;
  location_ = locationInWindow;
  timestamp_ = timestamp;
}

}  // namespace ui
