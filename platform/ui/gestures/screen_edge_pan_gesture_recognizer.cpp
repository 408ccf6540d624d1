/*
 * Limits a pan to one that starts near an enabled edge of the window view. touchesBegan checks the
 * first finger's position against the window bounds before handing on to the pan. acceptsMovement
 * then judges the first movement against the edges found.
 */
#include "platform/ui/gestures/screen_edge_pan_gesture_recognizer.h"

#include <cmath>

#include "platform/ui/core/view.h"

namespace ui {

void ScreenEdgePanGestureRecognizer::touchesBegan(const TouchSet& touches, const Event& event) {
  if (trackedTouches().size() == touches.size()) {  // the first fingers
    const View* window = windowView();
    const gfx::Rect screen = window ? window->bounds() : gfx::Rect();
    const gfx::Point p = touches.front()->locationInWindow;
    startEdges_ = RectEdge::None;
    // A finger within kEdgeWidth of two edges, as in a corner, sets both.
    if (p.y - screen.minY() <= kEdgeWidth) startEdges_ |= RectEdge::Top;
    if (p.x - screen.minX() <= kEdgeWidth) startEdges_ |= RectEdge::Left;
    if (screen.maxY() - p.y <= kEdgeWidth) startEdges_ |= RectEdge::Bottom;
    if (screen.maxX() - p.x <= kEdgeWidth) startEdges_ |= RectEdge::Right;
    startEdges_ &= edges_;
    if (!window || startEdges_ == RectEdge::None) return setState(State::Failed);
  }
  PanGestureRecognizer::touchesBegan(touches, event);
}

bool ScreenEdgePanGestureRecognizer::acceptsMovement(gfx::Point m) const {
  // The movement must go outward more than across: from the left edge, (12, 5) passes but (5, 12)
  // fails.
  return ((startEdges_ & RectEdge::Left) && m.x > std::abs(m.y)) ||
         ((startEdges_ & RectEdge::Right) && -m.x > std::abs(m.y)) ||
         ((startEdges_ & RectEdge::Top) && m.y > std::abs(m.x)) ||
         ((startEdges_ & RectEdge::Bottom) && -m.y > std::abs(m.x));
}

void ScreenEdgePanGestureRecognizer::reset() {
  PanGestureRecognizer::reset();
  startEdges_ = RectEdge::None;
}

}  // namespace ui
