#pragma once
// A pan that starts at an edge of the screen and moves away from it: the swipe from the left
// edge that goes back a screen.
#include "platform/ui/core/rect_edge.h"
#include "platform/ui/gestures/pan_gesture_recognizer.h"

namespace ui {

class ScreenEdgePanGestureRecognizer : public PanGestureRecognizer {
 public:
  // How far from the edge the first finger must come down.
  static constexpr double kEdgeWidth = 20;

  using PanGestureRecognizer::PanGestureRecognizer;

  // The edges it starts from (none by default: it never begins until some are set).
  RectEdgeMask edges() const { return edges_; }
  void setEdges(RectEdgeMask edges) { edges_ = edges; }

 protected:
  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void reset() override;
  // Only a movement mostly away from the edge it started at.
  bool acceptsMovement(gfx::Point movement) const override;

 private:
  RectEdgeMask edges_ = RectEdge::None;
  RectEdgeMask startEdges_ = RectEdge::None;  // the edges the first finger came down at
};

}  // namespace ui
