/*
 * Paints the camera's table scene and its moving light with cairo. `drawCameraScene` fills the
 * wall and plank table in the target's own coordinates, then scales to a 750 x 1000 design frame
 * and draws each object, each of which lays its contact shadow down before its body.
 * `drawCameraLight` paints a light patch and side shading into a small 96 x 128 surface and
 * stretches it over the picture, the patch's place set by a sine of the clock. Both clip to the
 * target rectangle inside a save/restore pair, so the caller's clip and transform come back
 * unchanged.
 */
#include "services/camera/camera_scene.h"

#include <cmath>
#include <cstdint>

namespace svc {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct RGB {
  double r, g, b;
};
// Turns 0-255 channel values into cairo's 0-1 range. `mix` interpolates linearly: t = 0 gives `a`,
// t = 1 gives `b`, so mix(base, black, 0.15) is base darkened by 15%.
constexpr RGB rgb(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }
RGB mix(RGB a, RGB b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

void stop(cairo_pattern_t* p, double at, RGB c, double alpha = 1) {
  cairo_pattern_add_color_stop_rgba(p, at, c.r, c.g, c.b, alpha);
}

// Fills the current path and then destroys `p`, so callers hand over a freshly made pattern and
// must not use it again. Destroying after the fill is fine, since the fill has already used the
// source.
void fillWith(cairo_t* cr, cairo_pattern_t* p) {
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

// The unit circle is added under a scale, and the state is restored before the caller fills. The
// path keeps its elliptical shape while the caller's transform returns. `cairo_new_sub_path` stops
// a line being drawn from any earlier current point to the arc's start.
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_restore(cr);
}

// A soft shadow where an object stands: concentric ellipses fading out.
void contactShadow(cairo_t* cr, double cx, double cy, double rx, double ry, double strength) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  // The pattern is set as source while the unit scale is in force, so the radial gradient is
  // squashed into the same ellipse as the arc. Alpha runs from 0.55 x strength at the centre to
  // 0.25 x strength at 60% and to 0 at the rim.
  cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
  cairo_pattern_add_color_stop_rgba(p, 0, 0.16, 0.1, 0.06, 0.55 * strength);
  cairo_pattern_add_color_stop_rgba(p, 0.6, 0.16, 0.1, 0.06, 0.25 * strength);
  cairo_pattern_add_color_stop_rgba(p, 1, 0.16, 0.1, 0.06, 0);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  cairo_restore(cr);
}

// A horizontal gradient that makes a flat shape read as a cylinder lit from the left.
cairo_pattern_t* cylinder(double x0, double x1, RGB base) {
  cairo_pattern_t* p = cairo_pattern_create_linear(x0, 0, x1, 0);
  stop(p, 0, mix(base, {0, 0, 0}, 0.15));
  stop(p, 0.22, mix(base, {1, 1, 1}, 0.35));
  stop(p, 0.45, base);
  stop(p, 1, mix(base, {0, 0, 0}, 0.4));
  return p;
}

void wallAndTable(cairo_t* cr, double w, double h, double horizon) {
  // Plaster, lighter towards the top left.
  cairo_rectangle(cr, 0, 0, w, horizon);
  cairo_pattern_t* wall = cairo_pattern_create_linear(0, 0, w * 0.4, horizon);
  stop(wall, 0, rgb(238, 233, 224));
  stop(wall, 1, rgb(214, 206, 194));
  fillWith(cr, wall);
  // Wood, planks running across, nearer ones taller.
  cairo_rectangle(cr, 0, horizon, w, h - horizon);
  cairo_pattern_t* wood = cairo_pattern_create_linear(0, horizon, 0, h);
  stop(wood, 0, rgb(170, 118, 78));
  stop(wood, 1, rgb(120, 78, 48));
  fillWith(cr, wood);
  // Each plank starts at 8% of the table's height and grows by 12% over the one before, until y
  // passes h. With h = 1000 and horizon = 500, the planks measure 40, 44.8, 50.2 and so on.
  double y = horizon, plank = (h - horizon) * 0.08;
  for (int i = 0; y < h; ++i) {
    cairo_rectangle(cr, 0, y, w, plank);
    // Odd planks get a faint warm wash at 5% alpha; even planks are filled at alpha 0, which
    // leaves them unchanged.
    cairo_set_source_rgba(cr, 1, 0.9, 0.75, i % 2 ? 0.05 : 0.0);
    cairo_fill(cr);
    // Grain: long faint waves along each plank.
    for (int g = 1; g < 4; ++g) {
      const double gy = y + plank * g / 4;
      cairo_move_to(cr, 0, gy);
      for (double x = 0; x <= w; x += w / 24)
        cairo_line_to(cr, x, gy + std::sin(x / w * 9 + i * 1.7 + g) * plank * 0.06);
      cairo_set_source_rgba(cr, 0.3, 0.17, 0.08, 0.12);
      cairo_set_line_width(cr, plank * 0.025);
      cairo_stroke(cr);
    }
    // A dark seam is drawn along the top edge of each plank.
    cairo_move_to(cr, 0, y);
    cairo_line_to(cr, w, y);
    cairo_set_source_rgba(cr, 0.25, 0.14, 0.07, 0.35);
    cairo_set_line_width(cr, plank * 0.04);
    cairo_stroke(cr);
    y += plank;
    plank *= 1.12;
  }
  // The wall's edge meets the table in a soft shadow.
  cairo_rectangle(cr, 0, horizon - h * 0.02, w, h * 0.02);
  cairo_pattern_t* edge = cairo_pattern_create_linear(0, horizon - h * 0.02, 0, horizon);
  cairo_pattern_add_color_stop_rgba(edge, 0, 0.2, 0.15, 0.1, 0);
  cairo_pattern_add_color_stop_rgba(edge, 1, 0.2, 0.15, 0.1, 0.25);
  fillWith(cr, edge);
}

void mug(cairo_t* cr, double x, double y, double s) {
  const double bw = 150 * s, bh = 170 * s, top = y - bh;
  contactShadow(cr, x + 30 * s, y + 4 * s, bw * 0.75, 22 * s, 1);
  // Handle.
  cairo_new_path(cr);
  // The handle is the right half of a circle, centred on the body's right edge, and stroked before
  // the body so the body covers where it meets the mug.
  cairo_arc(cr, x + bw / 2, top + bh * 0.45, bh * 0.26, -kPi / 2, kPi / 2);
  cairo_set_line_width(cr, 22 * s);
  cairo_set_source_rgb(cr, 0.36, 0.58, 0.55);
  cairo_stroke(cr);
  // Body.
  cairo_move_to(cr, x - bw / 2, top);
  cairo_line_to(cr, x - bw / 2, y - 18 * s);
  cairo_curve_to(cr, x - bw / 2, y, x - bw / 2 + 10 * s, y + 2 * s, x, y + 2 * s);
  cairo_curve_to(cr, x + bw / 2 - 10 * s, y + 2 * s, x + bw / 2, y, x + bw / 2, y - 18 * s);
  cairo_line_to(cr, x + bw / 2, top);
  cairo_close_path(cr);
  fillWith(cr, cylinder(x - bw / 2, x + bw / 2, rgb(120, 178, 168)));
  // Rim and coffee.
  ellipse(cr, x, top, bw / 2, 16 * s);
  cairo_set_source_rgb(cr, 0.88, 0.93, 0.9);
  cairo_fill(cr);
  ellipse(cr, x, top + 3 * s, bw / 2 - 9 * s, 11 * s);
  cairo_set_source_rgb(cr, 0.3, 0.17, 0.1);
  cairo_fill(cr);
}

void bottle(cairo_t* cr, double x, double y, double s) {
  const double bw = 110 * s, bh = 260 * s, neck = 120 * s;
  contactShadow(cr, x + 26 * s, y + 3 * s, bw * 0.75, 18 * s, 0.8);
  // The outline runs up the left side, curves in at the shoulder to a neck 34s wide, crosses the
  // top of the neck, comes down the right side and rounds off the bottom.
  cairo_move_to(cr, x - bw / 2, y - 10 * s);
  cairo_line_to(cr, x - bw / 2, y - bh + 40 * s);
  cairo_curve_to(cr, x - bw / 2, y - bh + 5 * s, x - 18 * s, y - bh, x - 17 * s, y - bh - 30 * s);
  cairo_line_to(cr, x - 17 * s, y - bh - neck);
  cairo_line_to(cr, x + 17 * s, y - bh - neck);
  cairo_line_to(cr, x + 17 * s, y - bh - 30 * s);
  cairo_curve_to(cr, x + 18 * s, y - bh, x + bw / 2, y - bh + 5 * s, x + bw / 2, y - bh + 40 * s);
  cairo_line_to(cr, x + bw / 2, y - 10 * s);
  cairo_curve_to(cr, x + bw / 2, y, x + bw / 2 - 8 * s, y + 2 * s, x, y + 2 * s);
  cairo_curve_to(cr, x - bw / 2 + 8 * s, y + 2 * s, x - bw / 2, y, x - bw / 2, y - 10 * s);
  cairo_close_path(cr);
  cairo_pattern_t* glass = cylinder(x - bw / 2, x + bw / 2, rgb(70, 128, 86));
  cairo_set_source(cr, glass);
  // `fill_preserve` keeps the path so the same outline can be stroked dark. The glass pattern can
  // be destroyed once the fill has used it.
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(glass);
  cairo_set_source_rgba(cr, 0.1, 0.25, 0.15, 0.6);
  cairo_set_line_width(cr, 3 * s);
  cairo_stroke(cr);
  // A paper label and the highlight streak of glass.
  cairo_rectangle(cr, x - bw / 2 + 6 * s, y - bh * 0.55, bw - 12 * s, 70 * s);
  fillWith(cr, cylinder(x - bw / 2, x + bw / 2, rgb(236, 222, 196)));
  cairo_rectangle(cr, x - bw / 2 + 20 * s, y - bh * 0.55 + 28 * s, bw - 40 * s, 8 * s);
  cairo_set_source_rgb(cr, 0.72, 0.35, 0.28);
  cairo_fill(cr);
  cairo_rectangle(cr, x - bw * 0.3, y - bh + 30 * s, 9 * s, bh - 60 * s);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
  cairo_fill(cr);
  cairo_rectangle(cr, x - 19 * s, y - bh - neck - 18 * s, 38 * s, 22 * s);
  cairo_set_source_rgb(cr, 0.55, 0.38, 0.22);
  cairo_fill(cr);
}

void orange(cairo_t* cr, double x, double y, double r) {
  contactShadow(cr, x + r * 0.35, y + r * 0.9, r * 1.1, r * 0.28, 1);
  // The gradient's inner circle is offset up and to the left, which puts the bright spot there. A
  // small dark ellipse near the top forms the stem.
  cairo_pattern_t* p = cairo_pattern_create_radial(x - r * 0.35, y - r * 0.35, r * 0.1, x, y, r);
  stop(p, 0, rgb(255, 196, 110));
  stop(p, 0.5, rgb(236, 138, 40));
  stop(p, 1, rgb(170, 80, 20));
  cairo_arc(cr, x, y, r, 0, 2 * kPi);
  fillWith(cr, p);
  ellipse(cr, x + r * 0.1, y - r * 0.82, r * 0.12, r * 0.07);
  cairo_set_source_rgb(cr, 0.35, 0.42, 0.18);
  cairo_fill(cr);
}

void books(cairo_t* cr, double x, double y, double s) {
  contactShadow(cr, x + 30 * s, y + 4 * s, 190 * s, 22 * s, 1);
  const RGB covers[] = {rgb(168, 60, 52), rgb(58, 84, 130)};
  double bottom = y;
  for (int i = 0; i < 2; ++i) {
    // Each book sits on the one below it, because `bottom` rises by each book's height. At s = 1,
    // the first book is 340 x 46 and the second is 310 x 40, moved 12 to the right.
    const double bw = (340 - 30 * i) * s, bh = (46 - 6 * i) * s, left = x - bw / 2 + 12 * i * s;
    cairo_rectangle(cr, left, bottom - bh, bw, bh);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, bottom - bh, 0, bottom);
    stop(p, 0, mix(covers[i], {1, 1, 1}, 0.2));
    stop(p, 1, mix(covers[i], {0, 0, 0}, 0.3));
    fillWith(cr, p);
    // Pages along the spine's far side.
    cairo_rectangle(cr, left + bw - 14 * s, bottom - bh + 5 * s, 10 * s, bh - 10 * s);
    cairo_set_source_rgb(cr, 0.95, 0.92, 0.84);
    cairo_fill(cr);
    cairo_rectangle(cr, left + 30 * s, bottom - bh * 0.62, bw * 0.35, bh * 0.22);
    cairo_set_source_rgba(cr, 0.95, 0.85, 0.6, 0.85);
    cairo_fill(cr);
    bottom -= bh;
  }
}

void plant(cairo_t* cr, double x, double y, double s) {
  contactShadow(cr, x + 24 * s, y + 4 * s, 95 * s, 18 * s, 1);
  // Leaves first, the pot over their stems.
  for (int i = 0; i < 7; ++i) {
    // Seven leaves fan out from a point 120s above the base, 0.32 rad apart. With the extra pi/2
    // turn, the middle leaf (i = 3) points straight up. Length drops by 14s per step from the
    // middle: 150s at the centre and 108s at the outer leaves.
    const double angle = -kPi / 2 + (i - 3) * 0.32, length = (150 - std::abs(i - 3) * 14) * s;
    cairo_save(cr);
    cairo_translate(cr, x, y - 120 * s);
    cairo_rotate(cr, angle + kPi / 2);
    cairo_move_to(cr, 0, 0);
    cairo_curve_to(cr, -34 * s, -length * 0.4, -20 * s, -length * 0.85, 0, -length);
    cairo_curve_to(cr, 20 * s, -length * 0.85, 34 * s, -length * 0.4, 0, 0);
    cairo_pattern_t* leaf = cairo_pattern_create_linear(-30 * s, 0, 30 * s, 0);
    stop(leaf, 0, rgb(86, 150, 78));
    stop(leaf, 1, rgb(44, 98, 52));
    fillWith(cr, leaf);
    cairo_restore(cr);
  }
  // The pot is a trapezoid whose base is 0.76 of its top width, drawn after the leaves so it
  // covers their stems, and topped by a wider rim band.
  const double pw = 170 * s, ph = 130 * s;
  cairo_move_to(cr, x - pw / 2, y - ph);
  cairo_line_to(cr, x + pw / 2, y - ph);
  cairo_line_to(cr, x + pw * 0.38, y);
  cairo_line_to(cr, x - pw * 0.38, y);
  cairo_close_path(cr);
  fillWith(cr, cylinder(x - pw / 2, x + pw / 2, rgb(196, 112, 78)));
  cairo_rectangle(cr, x - pw / 2 - 6 * s, y - ph - 6 * s, pw + 12 * s, 26 * s);
  fillWith(cr, cylinder(x - pw / 2, x + pw / 2, rgb(206, 124, 88)));
}

}  // namespace

void drawCameraScene(cairo_t* cr, double width, double height) {
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, width, height);
  cairo_clip(cr);
  const double horizon = height * 0.5;
  wallAndTable(cr, width, height, horizon);
  // Designed on a 750 x 1000 frame.
  cairo_scale(cr, width / 750, height / 1000);
  plant(cr, 600, 590, 0.9);
  bottle(cr, 240, 600, 1.0);
  books(cr, 470, 790, 1.0);
  orange(cr, 440, 700, 52);
  orange(cr, 560, 726, 46);
  mug(cr, 190, 860, 1.0);
  cairo_restore(cr);
}

void drawCameraLight(cairo_t* cr, double width, double height, double time) {
  // Both layers are smooth: drawn small and stretched over the picture, which costs a fraction
  // of drawing their gradients at full size.
  constexpr int kLayerWidth = 96, kLayerHeight = 128;
  // `phase` runs over [-1, 1] once every kCameraLightPeriod seconds. With a period of 24, time = 6
  // gives phase 1 and a patch centre at 96 x 0.82 = 78.7, while time = 18 gives phase -1 and a
  // centre at 17.3.
  const double phase = std::sin(2 * kPi * std::fmod(time, kCameraLightPeriod) / kCameraLightPeriod);
  cairo_surface_t* layer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kLayerWidth, kLayerHeight);
  cairo_t* lc = cairo_create(layer);
  // A warm patch of light on the wall, crossing the picture and coming back.
  const double cx = kLayerWidth * (0.5 + 0.32 * phase), cy = kLayerHeight * 0.3, r = kLayerWidth * 0.75;
  cairo_pattern_t* light = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
  cairo_pattern_add_color_stop_rgba(light, 0, 1, 0.92, 0.76, 0.26);
  cairo_pattern_add_color_stop_rgba(light, 0.5, 1, 0.9, 0.72, 0.09);
  cairo_pattern_add_color_stop_rgba(light, 1, 1, 0.88, 0.7, 0);
  cairo_set_source(lc, light);
  cairo_paint(lc);
  cairo_pattern_destroy(light);
  // The far side falls into shade as the light leaves it.
  cairo_pattern_t* shade = cairo_pattern_create_linear(0, 0, kLayerWidth, 0);
  cairo_pattern_add_color_stop_rgba(shade, 0, 0.1, 0.07, 0.05, 0.12 * (1 + phase) / 2);
  cairo_pattern_add_color_stop_rgba(shade, 0.5, 0.1, 0.07, 0.05, 0);
  cairo_pattern_add_color_stop_rgba(shade, 1, 0.1, 0.07, 0.05, 0.12 * (1 - phase) / 2);
  cairo_set_source(lc, shade);
  cairo_paint(lc);
  cairo_pattern_destroy(shade);
  cairo_destroy(lc);

  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, width, height);
  cairo_clip(cr);
  // The scale maps the 96 x 128 layer onto the whole target. The bilinear filter hides its pixels,
  // and PAD repeats the edge pixels so the borders don't fade to clear.
  cairo_scale(cr, width / kLayerWidth, height / kLayerHeight);
  cairo_set_source_surface(cr, layer, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(layer);
}

}  // namespace svc
