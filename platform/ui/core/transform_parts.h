#pragma once
// A 2D transform taken apart into the parts people animate, so that it can be interpolated part
// by part and a single part replaced. Internal to the animation code.
#include "platform/graphics/geometry.h"

namespace ui {

// The transform = scale (scaleX along the first axis, scaleY across it) with `shear`, turned by
// `rotation` radians, then moved by (tx, ty).
struct TransformParts {
  double tx = 0, ty = 0;
  double rotation = 0;
  double scaleX = 1, scaleY = 1;
  double shear = 0;

  static TransformParts of(const gfx::AffineTransform& t);
  gfx::AffineTransform transform() const;
};

}  // namespace ui
