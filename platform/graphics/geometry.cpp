/*
 * Bounding box of a transformed rect, from all four mapped corners.
 */
#include "platform/graphics/geometry.h"

namespace gfx {

Rect AffineTransform::apply(const Rect& r) const {
  Point p[4] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}), apply(Point{r.minX(), r.maxY()}),
                apply(Point{r.maxX(), r.maxY()})};
  // Taking min and max over every corner keeps the box axis-aligned under rotation or flips, so a
  // 2x1 rect rotated 90 degrees gives 1x2.
  double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (auto& q : p) {
    x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
  }
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace gfx
