#pragma once
// What the stand-in camera sees when no pictures are given: goods on a wooden table against a
// plaster wall (a celadon mug, a green glass bottle, oranges, two books, a small plant), lit by
// a warm light that drifts slowly across the wall.
#include <cairo.h>

namespace svc {

// Draws the scene into the upright rectangle (0, 0, width, height) of `cr`'s user space,
// the table and goods without the moving light.
void drawCameraScene(cairo_t* cr, double width, double height);
// Adds the moving light as it falls at clock time `time` (seconds): a soft warm patch that
// crosses the picture and comes back every kCameraLightPeriod seconds.
void drawCameraLight(cairo_t* cr, double width, double height, double time);
inline constexpr double kCameraLightPeriod = 24;

}  // namespace svc
