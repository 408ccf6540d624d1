/*
 * Draws the single objects the scenes arrange: glass and ceramic vessels, plants, books,
 * furniture, and small things for desks, kitchens and hallways. Most take an anchor, usually the
 * middle of the object's base where it meets the surface, and call begin() to save the state, move
 * there and scale by s; each of them closes it with a matching cairo_restore. Round bodies are
 * given as profiles of (height, radius) pairs, smoothed by smoothProfile, outlined by revolvedPath
 * and lit by shadeRevolved or glassRevolved. Heights are negated on the way into cairo, whose y
 * grows downward. Functions taking an Rng draw from it in a fixed order, so one seed gives one
 * picture.
 */
#include "tools/sampleart/objects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>

namespace sampleart {

namespace {

// Adds the front (near) half of the ellipse at (cx, cy): left to right, or right to left.
void frontArc(cairo_t* cr, double cx, double cy, double rx, double ry, bool leftToRight) {
  // Scaling the unit circle by (rx, ry) turns it into the ellipse. ry is kept above zero because a
  // zero scale would make the matrix singular and put cairo into an error state. In cairo's
  // downward y, angles through pi/2 lie below the centre, on the near side, so arc_negative from
  // pi to 0 runs left to right across it and arc from 0 to pi runs back. The restore undoes only
  // the transform: the added path stays where it was drawn.
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, std::max(ry, 0.001));
  if (leftToRight) cairo_arc_negative(cr, 0, 0, 1, kPi, 0);
  else cairo_arc(cr, 0, 0, 1, 0, kPi);
  cairo_restore(cr);
}

// Adds the back (far) half of the ellipse at (cx, cy), left to right.
void backArc(cairo_t* cr, double cx, double cy, double rx, double ry) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, std::max(ry, 0.001));
  // From pi up to 2 pi the arc passes 3 pi / 2, above the centre, so this is the far half, again
  // drawn left to right.
  cairo_arc(cr, 0, 0, 1, kPi, 2 * kPi);
  cairo_restore(cr);
}

// Opens a save that the caller has to close with cairo_restore. It moves the origin to the anchor
// (x, y) and scales by s, so the object is drawn in its own units around (0, 0).
void begin(cairo_t* cr, double x, double y, double s) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, s, s);
}

// A leaf from (0, 0) along +x, `len` long and `wide` across.
void leafPath(cairo_t* cr, double len, double wide) {
  // Two cubic curves mirrored about the x axis: the upper one bulges to -wide and the lower one to
  // +wide, and they meet at both tips.
  cairo_move_to(cr, 0, 0);
  cairo_curve_to(cr, len * 0.25, -wide, len * 0.7, -wide * 0.9, len, 0);
  cairo_curve_to(cr, len * 0.7, wide * 0.9, len * 0.25, wide, 0, 0);
  cairo_close_path(cr);
}

void leaf(cairo_t* cr, double x, double y, double len, double wide, double angle, RGB colour) {
  // The leaf is lit across its width: the gradient runs from the lighter tone on the rotated -y
  // edge to the darker tone on the +y edge. A pale midrib is then stroked nearly tip to tip, never
  // thinner than 0.8. The save around translate and rotate leaves the caller's space unchanged.
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, angle);
  leafPath(cr, len, wide);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, -wide, 0, wide);
  const RGB a = lighter(colour, 0.18), b = darker(colour, 0.22);
  cairo_pattern_add_color_stop_rgb(p, 0, a.r, a.g, a.b);
  cairo_pattern_add_color_stop_rgb(p, 1, b.r, b.g, b.b);
  cairo_set_source(cr, p);
  cairo_pattern_destroy(p);
  cairo_fill(cr);
  cairo_move_to(cr, len * 0.05, 0);
  cairo_curve_to(cr, len * 0.4, -wide * 0.08, len * 0.7, -wide * 0.05, len * 0.92, 0);
  setColor(cr, lighter(colour, 0.35), 0.55);
  cairo_set_line_width(cr, std::max(0.8, wide * 0.07));
  cairo_stroke(cr);
  cairo_restore(cr);
}

}  // namespace

// Runs a Catmull-Rom spline through the keys. Each segment from keys[i] to keys[i + 1] gives
// `steps` points, the first of which is keys[i] itself, and the last key is appended at the end,
// so n keys give (n - 1) * steps + 1 points; for example, 5 keys with steps 4 give 17 points. At
// the ends, the missing neighbour is the end key repeated. With fewer than three keys, the list
// comes back unchanged.
std::vector<Pt> smoothProfile(const std::vector<Pt>& keys, int steps) {
  if (keys.size() < 3) return keys;
  std::vector<Pt> out;
  for (size_t i = 0; i + 1 < keys.size(); ++i) {
    const Pt& p0 = keys[i == 0 ? 0 : i - 1];
    const Pt& p1 = keys[i];
    const Pt& p2 = keys[i + 1];
    const Pt& p3 = keys[std::min(i + 2, keys.size() - 1)];
    for (int k = 0; k < steps; ++k) {
      const double t = static_cast<double>(k) / steps, t2 = t * t, t3 = t2 * t;
      // Inside this loop `cr` is the spline formula, not a cairo context.
      auto cr = [&](double a, double b, double c, double d) {
        return 0.5 * (2 * b + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t2 + (-a + 3 * b - 3 * c + d) * t3);
      };
      // Keys far apart in height would make the curve overshoot below or above its segment.
      const double h = std::clamp(cr(p0.h, p1.h, p2.h, p3.h), std::min(p1.h, p2.h), std::max(p1.h, p2.h));
      // Only the radius is left free to overshoot between keys, and it is limited just at zero. A
      // bottle's shoulder may bulge a little past its keys' radii, but the radius never turns
      // negative.
      out.push_back({h, std::max(0.0, cr(p0.r, p1.r, p2.r, p3.r))});
    }
  }
  out.push_back(keys.back());
  return out;
}

// Outlines a body of revolution seen a little from above, reading the profile from base to top.
// The path climbs the left silhouette at x = -r, crosses the top along the far half of its
// ellipse, comes down the right silhouette, and closes along the near half of the base ellipse.
// tilt is each ellipse's height over its width. The near half of the top is not part of the
// outline, so callers draw an opening or a lid there themselves.
void revolvedPath(cairo_t* cr, const std::vector<Pt>& p, double tilt) {
  const Pt& first = p.front();
  const Pt& last = p.back();
  // A new sub-path keeps the outline from being joined to any current point the caller left
  // behind.
  cairo_new_sub_path(cr);
  cairo_move_to(cr, -first.r, -first.h);
  for (const Pt& q : p) cairo_line_to(cr, -q.r, -q.h);
  backArc(cr, 0, -last.h, last.r, last.r * tilt);
  for (auto it = p.rbegin(); it != p.rend(); ++it) cairo_line_to(cr, it->r, -it->h);
  frontArc(cr, 0, -first.h, first.r, first.r * tilt, false);
  cairo_close_path(cr);
}

// Fills the outline with horizontal bands, each lit as a cylinder of its own width, so a neck
// narrower than the body still gets its highlight at the same place across it. The first band
// covers the bulge of the base ellipse below the first height, and the last covers the far arc
// above the top; between them, each pair of profile points gives one band at their mean radius.
// Once the clip is dropped the outline is traced again and stroked, so the clip does not cut the
// rim line in half.
void shadeRevolved(cairo_t* cr, const std::vector<Pt>& p, double tilt, RGB base, double highlight) {
  cairo_save(cr);
  revolvedPath(cr, p, tilt);
  cairo_clip(cr);
  // Horizontal slices, each with the cylinder light across its own width; they overlap a
  // little so no seam shows.
  auto slice = [&](double top, double bottom, double r) {
    // Bands with a radius of about zero, such as at a profile ending in a point, are skipped.
    if (r <= 0.01) return;
    cairo_rectangle(cr, -r - 2, top - 0.6, 2 * r + 4, bottom - top + 1.2);
    cylinderSource(cr, -r, r, base, highlight);
    cairo_fill(cr);
  };
  // For example, the mug's first point (0, 59) with tilt 0.3 fills from y = 0 down to 0 + 17.7 + 2
  // = 19.7, which lies under the whole near arc.
  slice(-p.front().h, -p.front().h + p.front().r * tilt + 2, p.front().r);
  for (size_t i = 0; i + 1 < p.size(); ++i) {
    const double top = -std::max(p[i].h, p[i + 1].h), bottom = -std::min(p[i].h, p[i + 1].h);
    slice(top, bottom, (p[i].r + p[i + 1].r) / 2);
  }
  slice(-p.back().h - p.back().r * tilt - 1, -p.back().h, p.back().r);
  cairo_restore(cr);
  revolvedPath(cr, p, tilt);
  setColor(cr, darker(base, 0.45), 0.35);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

void glassRevolved(cairo_t* cr, const std::vector<Pt>& p, double tilt, RGB tint, double alpha) {
  // The body is shaded into a group and painted once at `alpha`, so the overlapping bands inside
  // it do not stack into darker seams. Two white streaks then follow the silhouette at fixed
  // fractions of the radius: from 0.66 to 0.5 of it on the lit left side at 55%, and from 0.62 to
  // 0.7 on the right at 22%. A darker outline is stroked last, over everything.
  cairo_push_group(cr);
  shadeRevolved(cr, p, tilt, tint, 0.25);
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, alpha);
  // Reflections: a bright streak on the lit side, a faint one on the far side.
  for (auto [from, to, a] : {std::tuple{-0.66, -0.5, 0.55}, std::tuple{0.62, 0.7, 0.22}}) {
    cairo_new_path(cr);
    const size_t n = p.size();
    // Profiles of more than six points leave out their first and last point, so the streaks stop
    // short of the base and the lip; with 9 points they run over indices 1 to 7. Shorter profiles
    // use every point.
    const size_t lo = n > 6 ? 1 : 0, hi = n > 6 ? n - 2 : n - 1;
    cairo_move_to(cr, p[lo].r * from, -p[lo].h - 4);
    for (size_t i = lo; i <= hi; ++i) cairo_line_to(cr, p[i].r * from, -p[i].h);
    // This loop goes back down the streak's other edge. The `i-- > lo` test visits hi down to lo
    // without the unsigned index going below zero.
    for (size_t i = hi + 1; i-- > lo;) cairo_line_to(cr, p[i].r * to, -p[i].h);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, a);
    cairo_fill(cr);
  }
  revolvedPath(cr, p, tilt);
  setColor(cr, darker(tint, 0.5), 0.45);
  cairo_set_line_width(cr, 1.6);
  cairo_stroke(cr);
}

// Draws a wide blurred ellipse shifted right by a third of w and blurred by 7% of it, plus the
// dark contact patch near the anchor. Both scale with w, which callers set close to the object's
// own width. For example, w = 84 puts the ellipse centre at (x + 26.9, y - 2.5) with radii of
// about 52 by 10, and the contact patch at x + 4.2 with radii of about 47 by 9.
void groundShadow(cairo_t* cr, double x, double y, double w, double strength) {
  softShadow(cr, w * 0.07, 0.28 * strength, 0, 0,
             [&](cairo_t* c) { ellipsePath(c, x + w * 0.32, y - w * 0.03, w * 0.62, w * 0.12); });
  contactShadow(cr, x + w * 0.05, y + 1, w * 0.56, w * 0.11, 0.5 * strength);
}

void wallAndTable(cairo_t* cr, Rng& rng, double w, double h, double horizon, RGB wall, RGB wood) {
  plasterWall(cr, rng, 0, 0, w, horizon, wall);
  woodSurface(cr, rng, 0, horizon, w, h - horizon, wood, 46, true);
  // Where the table meets the wall the light is caught in a soft dark line.
  cairo_pattern_t* p = cairo_pattern_create_linear(0, horizon - 40, 0, horizon + 26);
  cairo_pattern_add_color_stop_rgba(p, 0, 0.2, 0.14, 0.1, 0);
  cairo_pattern_add_color_stop_rgba(p, 0.6, 0.2, 0.14, 0.1, 0.16);
  cairo_pattern_add_color_stop_rgba(p, 0.62, 0.2, 0.14, 0.1, 0.3);
  cairo_pattern_add_color_stop_rgba(p, 1, 0.2, 0.14, 0.1, 0);
  cairo_set_source(cr, p);
  cairo_pattern_destroy(p);
  cairo_rectangle(cr, 0, horizon - 40, w, 66);
  cairo_fill(cr);
}

// Anchored at the middle of the base, in units scaled by s. The body is a plain cylinder of radius
// 62 and height 118, whose base rounds in to 59 over the first 3 units. The handle is drawn first
// so the body hides its ends. It is three strokes on one arc: a dark 17-wide stroke, a lighter
// 11-wide core, and a thin highlight on a slightly larger radius.
void enamelMug(cairo_t* cr, double x, double y, double s, RGB body, RGB rim, bool steam) {
  begin(cr, x, y, s);
  const double rx = 62, H = 118, tilt = 0.3, ry = rx * tilt;
  groundShadow(cr, 14, 0, 150);
  // The handle, behind the body's edge.
  cairo_new_path(cr);
  // The arc is centred 48 right of the axis at 55% of the height. With radius 38 and angles of
  // ±0.36 pi, its ends land at about x = 64, at the body's edge.
  cairo_arc(cr, rx - 14, -H * 0.55, 38, -kPi * 0.36, kPi * 0.36);
  setColor(cr, darker(body, 0.35));
  cairo_set_line_width(cr, 17);
  cairo_stroke(cr);
  cairo_arc(cr, rx - 14, -H * 0.55, 38, -kPi * 0.36, kPi * 0.36);
  setColor(cr, darker(body, 0.08));
  cairo_set_line_width(cr, 11);
  cairo_stroke(cr);
  cairo_arc(cr, rx - 14, -H * 0.55, 41, -kPi * 0.26, kPi * 0.05);
  setColor(cr, kWhite, 0.6);
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);

  const std::vector<Pt> profile{{0, rx - 3}, {3, rx}, {H, rx}};
  shadeRevolved(cr, profile, tilt, body, 0.4);
  // Enamel rims at the base and the lip.
  cairo_save(cr);
  revolvedPath(cr, profile, tilt);
  cairo_clip(cr);
  cairo_new_path(cr);
  frontArc(cr, 0, -7, rx, ry, true);
  cairo_line_to(cr, rx + 2, ry + 10);
  cairo_line_to(cr, -rx - 2, ry + 10);
  cairo_close_path(cr);
  cylinderSource(cr, -rx, rx, rim, 0.3);
  cairo_fill(cr);
  cairo_new_path(cr);
  frontArc(cr, 0, -H + 6, rx, ry, true);
  cairo_line_to(cr, rx + 2, -H - ry - 4);
  cairo_line_to(cr, -rx - 2, -H - ry - 4);
  cairo_close_path(cr);
  cylinderSource(cr, -rx, rx, rim, 0.3);
  cairo_fill(cr);
  cairo_restore(cr);
  // The opening: the inside wall and the coffee.
  ellipsePath(cr, 0, -H, rx - 1, ry - 0.5);
  verticalSource(cr, -H - ry, -H + ry, darker(body, 0.25), lighter(body, 0.05));
  cairo_fill(cr);
  cairo_save(cr);
  ellipsePath(cr, 0, -H, rx - 1, ry - 0.5);
  cairo_clip(cr);
  ellipsePath(cr, 0, -H + 10, rx - 4, ry - 2);
  verticalSource(cr, -H, -H + 10 + ry, rgb(92, 58, 40), rgb(122, 80, 54));
  cairo_fill(cr);
  fillEllipse(cr, -18, -H + 6, 20, 3, kWhite, 0.22);
  cairo_restore(cr);
  ellipsePath(cr, 0, -H, rx - 1, ry - 0.5);
  setColor(cr, rim);
  cairo_set_line_width(cr, 4.5);
  cairo_stroke(cr);
  if (steam) {
    // The blur radius is given in device pixels, so it is multiplied by s to stay in step with the
    // mug's size. The three curves are stroked as one path inside the layer.
    blurredLayer(cr, 5 * s, 0.5, [&](cairo_t* c) {
      for (int i = 0; i < 3; ++i) {
        const double sx = -26 + i * 24;
        cairo_move_to(c, sx, -H - 14);
        cairo_curve_to(c, sx - 16, -H - 50, sx + 18, -H - 70, sx + 2, -H - 110 - i * 12);
      }
      cairo_set_source_rgb(c, 1, 1, 1);
      cairo_set_line_width(c, 7);
      cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
      cairo_stroke(c);
    });
  }
  cairo_restore(cr);
}

namespace {

// A bottle's mouth, seen a little from above.
void mouth(cairo_t* cr, double h, double r, double tilt, RGB tint) {
  // Draws a dark ellipse for the inside of the neck at height h and a pale ring around it, in the
  // caller's bottle-local space.
  fillEllipse(cr, 0, -h, r, r * tilt, darker(tint, 0.55), 0.9);
  ellipsePath(cr, 0, -h, r, r * tilt);
  setColor(cr, lighter(tint, 0.5), 0.7);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
}

// A paper label around a cylinder of radius r between heights h0 and h1.
void wrapLabel(cairo_t* cr, double r, double tilt, double h0, double h1, RGB paper, RGB ink) {
  // The band follows the body's curve: along the near arc at h1 from left to right, down the right
  // side, then back along the near arc at h0, so its top and bottom curve the same way the body
  // does.
  cairo_new_path(cr);
  frontArc(cr, 0, -h1, r, r * tilt, true);
  cairo_line_to(cr, r, -h0);
  frontArc(cr, 0, -h0, r, r * tilt, false);
  cairo_close_path(cr);
  cylinderSource(cr, -r, r, paper, 0.2);
  cairo_fill(cr);
  // Two lines of print, following the curve.
  const double mid = (h0 + h1) / 2;
  // Each print line is an arc of the front half, centred on pi/2, which is the front-most point.
  // The upper line sits 12% of the label's height above the middle, is 3 wide and spans ±0.63 rad;
  // the lower line sits 15% below, is 1.6 wide and spans ±0.42 rad.
  for (auto [dh, half, width] : {std::tuple{(h1 - h0) * 0.12, 0.45, 3.0}, std::tuple{-(h1 - h0) * 0.15, 0.3, 1.6}}) {
    cairo_save(cr);
    cairo_translate(cr, 0, -(mid + dh));
    cairo_scale(cr, r, r * tilt);
    cairo_arc_negative(cr, 0, 0, 1, kPi / 2 + half * 1.4, kPi / 2 - half * 1.4);
    cairo_restore(cr);
    setColor(cr, ink, 0.8);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
  }
}

}  // namespace

// The keys run from foot to lip: a 33 to 35 foot, a straight body of radius 35 up to 118, a
// shoulder narrowing to an 11.5 neck by 172, and a 13 lip from 214 to 220. The label sits on the
// straight body between 38 and 96, at the body's radius. The foil is slightly wider than the neck
// keys (11.6 and 13.4 against 11 and 13), so it covers the glass from 188 up.
void wineBottle(cairo_t* cr, double x, double y, double s, RGB tint) {
  begin(cr, x, y, s);
  const double tilt = 0.28;
  groundShadow(cr, 0, 0, 84, 0.8);
  const auto profile = smoothProfile(
      {{0, 33}, {2, 35}, {118, 35}, {140, 30}, {160, 16}, {172, 11.5}, {210, 11}, {214, 13}, {220, 13}});
  glassRevolved(cr, profile, tilt, tint, 0.85);
  wrapLabel(cr, 35, tilt, 38, 96, kCream, kAccent);
  // The foil over the cork.
  shadeRevolved(cr, {{188, 11.6}, {214, 13.4}, {220, 13.4}}, tilt, kAccent, 0.35);
  cairo_restore(cr);
}

// A wide body swells to 54 at height 34, and its shoulder closes to a neck of 14. The cork is
// drawn opaque after the glass; it spans 108 to 128, so it rises 12 above the mouth at 116.
void squatBottle(cairo_t* cr, double x, double y, double s, RGB tint) {
  begin(cr, x, y, s);
  const double tilt = 0.3;
  groundShadow(cr, 0, 0, 110, 0.8);
  const auto profile = smoothProfile({{0, 42}, {6, 48}, {34, 54}, {62, 50}, {80, 34}, {92, 15}, {112, 14}, {116, 16}});
  glassRevolved(cr, profile, tilt, tint, 0.72);
  shadeRevolved(cr, {{108, 13}, {124, 14}, {128, 13.5}}, tilt, kPine, 0.3);  // cork
  cairo_restore(cr);
}

// The water is drawn first and opaque, then the glass goes over it at 35%, so the water shows
// through. The water's radius stays 2 inside the glass wall. The mouth at 136 with radius 18
// matches the top key.
void milkBottle(cairo_t* cr, double x, double y, double s, RGB tint) {
  begin(cr, x, y, s);
  const double tilt = 0.3;
  groundShadow(cr, 0, 0, 70, 0.6);
  const auto profile = smoothProfile(
      {{0, 28}, {4, 30}, {70, 30}, {92, 24}, {112, 17}, {128, 16}, {131, 18}, {136, 18}});
  // Water inside, to two thirds.
  shadeRevolved(cr, smoothProfile({{3, 26}, {6, 28}, {60, 28}}), tilt, mix(tint, kWhite, 0.25), 0.3);
  glassRevolved(cr, profile, tilt, tint, 0.35);
  mouth(cr, 136, 18, tilt, tint);
  cairo_restore(cr);
}

// Built from the inside out: a spice column of random height 38 to 58, its grains, its top
// surface, then the glass over it at 22%, the optional label, and the lid. The Rng draws come in a
// fixed order: one for the level, then three for each of the 160 grains.
void spiceJar(cairo_t* cr, Rng& rng, double x, double y, double s, RGB spice, RGB lid, bool label) {
  begin(cr, x, y, s);
  const double tilt = 0.28, r = 28, H = 74;
  groundShadow(cr, 0, 0, 62, 0.7);
  // The spice, with a grainy top.
  const double level = rng.range(38, 58);
  const std::vector<Pt> fill{{3, r - 3}, {level, r - 3}};
  shadeRevolved(cr, fill, tilt, spice, 0.25);
  cairo_save(cr);
  revolvedPath(cr, fill, tilt);
  cairo_clip(cr);
  // Grains land anywhere up to 8 above the level, and the clip to the column cuts off those that
  // fall above it.
  for (int i = 0; i < 160; ++i) {
    const double gx = rng.range(-r, r), gy = -rng.range(2, level + 8);
    const bool light = rng.uniform() < 0.5;
    setColor(cr, light ? lighter(spice, 0.35) : darker(spice, 0.35), 0.6);
    cairo_rectangle(cr, gx, gy, 1.6, 1.6);
    cairo_fill(cr);
  }
  cairo_restore(cr);
  fillEllipse(cr, 0, -level, r - 3, (r - 3) * tilt, lighter(spice, 0.12));
  glassRevolved(cr, {{0, r - 1}, {3, r}, {H, r}}, tilt, rgb(225, 232, 228), 0.22);
  // The label is clipped to the glass cylinder, so it never sticks out past the jar's sides.
  if (label) {
    cairo_save(cr);
    revolvedPath(cr, {{0, r}, {H, r}}, tilt);
    cairo_clip(cr);
    wrapLabel(cr, r, tilt, 16, 40, kCream, kText);
    cairo_restore(cr);
  }
  // The screw lid with its ridges.
  const std::vector<Pt> cap{{H - 2, r + 1.5}, {H + 16, r + 1.5}};
  shadeRevolved(cr, cap, tilt, lid, 0.4);
  // Seventeen ridges sit at angles i pi/18 for i from -8 to 8, which is ±80 degrees around the
  // front. x = R sin a spreads them across the width, and cos a times r tilt drops each one onto
  // the near arc, so the middle ridge sits lowest. For example, i = 0 gives x = 0 and a line from
  // y = -64.16 up to -80.16.
  for (int i = -8; i <= 8; ++i) {
    const double rx = (r + 1.5) * std::sin(i * kPi / 18);
    cairo_move_to(cr, rx, -H + 2 + std::cos(i * kPi / 18) * (r * tilt));
    cairo_line_to(cr, rx, -H - 14 + std::cos(i * kPi / 18) * (r * tilt));
  }
  setColor(cr, darker(lid, 0.4), 0.35);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  fillEllipse(cr, 0, -H - 16, r + 1.5, (r + 1.5) * tilt, lighter(lid, 0.2));
  cairo_restore(cr);
}

// A bowl flares from an 18 foot to a 44 lip at height 44. The opening is drawn on top as an
// ellipse shaded darker at the back, followed by the tea 4 lower and narrower, a glint, and the
// rim stroke.
void teaCup(cairo_t* cr, double x, double y, double s, RGB body, RGB tea) {
  begin(cr, x, y, s);
  const double tilt = 0.34;
  groundShadow(cr, 0, 0, 92, 0.7);
  const auto profile = smoothProfile({{0, 18}, {4, 20}, {8, 26}, {24, 38}, {44, 44}});
  shadeRevolved(cr, profile, tilt, body, 0.4);
  ellipsePath(cr, 0, -44, 44, 44 * tilt);
  verticalSource(cr, -44 - 15, -44 + 15, darker(body, 0.2), body);
  cairo_fill(cr);
  fillEllipse(cr, 0, -40, 38, 38 * tilt * 0.9, tea);
  fillEllipse(cr, -10, -42, 14, 2.5, kWhite, 0.3);
  ellipsePath(cr, 0, -44, 44, 44 * tilt);
  setColor(cr, lighter(body, 0.3));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  // A painted band.
  cairo_save(cr);
  revolvedPath(cr, profile, tilt);
  cairo_clip(cr);
  cairo_new_path(cr);
  frontArc(cr, 0, -34, 41, 41 * tilt, true);
  setColor(cr, kAccent, 0.8);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  cairo_restore(cr);
  cairo_restore(cr);
}

// The pot tapers out from 40 to 52 over 64 units, then a straight rim band of radius 58 rises to
// 82, with the soil 2 below the rim's top. `kind` chooses the foliage: 0 gives leafy stems, 1 a
// succulent rosette, 2 sword leaves; any other value draws sword leaves in the kind 0 green.
void pottedPlant(cairo_t* cr, Rng& rng, double x, double y, double s, RGB pot, int kind) {
  begin(cr, x, y, s);
  const double tilt = 0.3;
  groundShadow(cr, 0, 0, 120, 0.8);
  auto drawPot = [&] {
    const auto profile = std::vector<Pt>{{0, 40}, {64, 52}, {64, 58}, {82, 58}};
    shadeRevolved(cr, profile, tilt, pot, 0.3);
    // The rim's shadow on the pot's wall.
    cairo_save(cr);
    revolvedPath(cr, profile, tilt);
    cairo_clip(cr);
    cairo_new_path(cr);
    // The rim's shadow is the near arc at height 64, where the band starts, clipped to the pot.
    frontArc(cr, 0, -64, 58, 58 * tilt, true);
    setColor(cr, darker(pot, 0.5), 0.35);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    cairo_restore(cr);
    fillEllipse(cr, 0, -82, 58, 58 * tilt, darker(pot, 0.1));
    fillEllipse(cr, 0, -80, 51, 51 * tilt, rgb(92, 70, 56));
  };
  drawPot();
  const RGB green = kind == 1 ? rgb(132, 168, 140) : kind == 2 ? rgb(96, 138, 84) : kLeaf;
  if (kind == 0) {
    // A leafy plant: leaves on stems fanning out and up.
    for (int i = 0; i < 16; ++i) {
      const double a = -kPi / 2 + rng.range(-1.25, 1.25);
      const double stem = rng.range(40, 110), len = rng.range(52, 80);
      const double bx = rng.range(-14, 14), ex = bx + std::cos(a) * stem, ey = -84 + std::sin(a) * stem;
      cairo_move_to(cr, bx, -82);
      cairo_curve_to(cr, bx, -82 - stem * 0.4, ex, ey + stem * 0.2, ex, ey);
      setColor(cr, darker(green, 0.25));
      cairo_set_line_width(cr, 2.6);
      cairo_stroke(cr);
      leaf(cr, ex, ey, len, len * 0.36, a + rng.range(-0.5, 0.5), mix(green, kGreen, rng.range(0, 0.6)));
    }
  } else if (kind == 1) {
    // A succulent rosette: thick pointed leaves in rings.
    for (int ring = 0; ring < 3; ++ring) {
      // The rings hold 9, 7 and 5 leaves, spread evenly over the upper half turn from -pi to 0.
      // Each ring sits 6 higher, is 14 shorter and is paler than the one before. For example, ring
      // 0 with i = 0 points at -pi + pi/18, just above the left.
      const int n = 9 - ring * 2;
      for (int i = 0; i < n; ++i) {
        const double a = -kPi + (i + 0.5) * kPi / n + rng.range(-0.08, 0.08);
        const double len = 58 - ring * 14;
        leaf(cr, 0, -84 - ring * 6, len, len * 0.36, a, mix(green, kLight, ring * 0.12));
      }
    }
  } else {
    // Upright sword leaves with pale bands.
    for (int i = 0; i < 9; ++i) {
      // Nine leaves fan out 0.11 rad apart about the vertical, from bases 8 apart between x = -32
      // and 32, each 150 to 230 long.
      const double a = -kPi / 2 + (i - 4) * 0.11 + rng.range(-0.05, 0.05);
      const double len = rng.range(150, 230), bx = (i - 4) * 8.0;
      cairo_save(cr);
      cairo_translate(cr, bx, -80);
      cairo_rotate(cr, a);
      leafPath(cr, len, 13);
      const RGB tone = mix(green, darker(green, 0.25), rng.uniform());
      cylinderSource(cr, -13, 13, tone, 0.2);
      // The leaf is shaded light to dark across its width. fill_preserve keeps the outline so it
      // can clip the pale bands, which are wavy strokes across the leaf every 9 to 16 units.
      cairo_pattern_t* p = cairo_pattern_create_linear(0, -13, 0, 13);
      cairo_pattern_add_color_stop_rgb(p, 0, lighter(tone, 0.15).r, lighter(tone, 0.15).g, lighter(tone, 0.15).b);
      cairo_pattern_add_color_stop_rgb(p, 1, darker(tone, 0.2).r, darker(tone, 0.2).g, darker(tone, 0.2).b);
      cairo_set_source(cr, p);
      cairo_pattern_destroy(p);
      cairo_fill_preserve(cr);
      cairo_clip(cr);
      for (double t = 10; t < len; t += rng.range(9, 16)) {
        cairo_move_to(cr, t, -14);
        cairo_curve_to(cr, t + 4, -4, t - 4, 4, t + 2, 14);
        setColor(cr, lighter(tone, 0.45), 0.35);
        cairo_set_line_width(cr, 2.2);
        cairo_stroke(cr);
      }
      cairo_restore(cr);
    }
  }
  cairo_restore(cr);
}

// A book lying flat, seen on its spine: w wide, centred on x, and t tall above the line y. The
// gradient runs from the base colour to a highlight at 30% and darker at the bottom, and the
// corners round by a quarter of t, at most 4. The pale title panel is 36% of w wide and covers the
// middle 36% of t; for t = 30 it runs from y - 20.4 to y - 9.6.
void bookSpine(cairo_t* cr, double x, double y, double w, double t, RGB cover, bool bands) {
  roundedRect(cr, x - w / 2, y - t, w, t, std::min(4.0, t * 0.25));
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y - t, 0, y);
  const RGB a = lighter(cover, 0.22), b = cover, c = darker(cover, 0.28);
  cairo_pattern_add_color_stop_rgb(p, 0, b.r, b.g, b.b);
  cairo_pattern_add_color_stop_rgb(p, 0.3, a.r, a.g, a.b);
  cairo_pattern_add_color_stop_rgb(p, 1, c.r, c.g, c.b);
  cairo_set_source(cr, p);
  cairo_pattern_destroy(p);
  cairo_fill(cr);
  if (bands) {
    for (double bx : {x - w / 2 + w * 0.08, x + w / 2 - w * 0.08}) {
      cairo_rectangle(cr, bx - 2, y - t + 2, 4, t - 4);
      setColor(cr, kBrass, 0.75);
      cairo_fill(cr);
    }
  }
  roundedRect(cr, x - w * 0.18, y - t * 0.68, w * 0.36, t * 0.36, 2);
  setColor(cr, lighter(cover, 0.6), 0.8);
  cairo_fill(cr);
}

// A standing book: w is its height above y and t its width, centred on x. style % 3 picks brass
// bands near the top and bottom, a cream label, or a dark band near the top. A negative style
// gives a negative remainder and so lands in the last branch.
void uprightBook(cairo_t* cr, double x, double y, double w, double t, RGB cover, int style) {
  roundedRect(cr, x - t / 2, y - w, t, w, 2.5);
  cylinderSource(cr, x - t / 2, x + t / 2, cover, 0.25);
  cairo_fill(cr);
  if (style % 3 == 0) {
    for (double by : {y - w + w * 0.1, y - w * 0.12}) {
      cairo_rectangle(cr, x - t / 2 + 1, by, t - 2, 3);
      setColor(cr, kBrass, 0.7);
      cairo_fill(cr);
    }
  } else if (style % 3 == 1) {
    roundedRect(cr, x - t * 0.3, y - w * 0.7, t * 0.6, w * 0.28, 1.5);
    setColor(cr, kCream, 0.85);
    cairo_fill(cr);
  } else {
    cairo_rectangle(cr, x - t / 2 + 1, y - w * 0.82, t - 2, w * 0.1);
    setColor(cr, darker(cover, 0.35), 0.8);
    cairo_fill(cr);
  }
}

// y is the shelf's front edge. The top is a trapezoid from y - 14 that is 4 narrower at each end
// at the back, so it reads as seen a little from above, and the front board covers y to y + 14.
// The parts are drawn in the order shadow, brackets, top, edge, so the edge overlaps the tops of
// the brackets, which start at y + 12.
void wallShelf(cairo_t* cr, double x, double y, double w, RGB wood) {
  // The shelf's shadow on the wall below it.
  softShadow(cr, 10, 0.35, 6, 10, [&](cairo_t* c) { cairo_rectangle(c, x, y, w, 14); });
  for (double bx : {x + w * 0.12, x + w * 0.88}) {
    cairo_move_to(cr, bx - 5, y + 12);
    cairo_line_to(cr, bx + 5, y + 12);
    cairo_line_to(cr, bx + 5, y + 42);
    cairo_close_path(cr);
    setColor(cr, rgb(70, 64, 62));
    cairo_fill(cr);
  }
  // The top, seen a little from above, then the front edge.
  cairo_move_to(cr, x + 4, y - 14);
  cairo_line_to(cr, x + w - 4, y - 14);
  cairo_line_to(cr, x + w, y);
  cairo_line_to(cr, x, y);
  cairo_close_path(cr);
  verticalSource(cr, y - 14, y, darker(wood, 0.1), lighter(wood, 0.12));
  cairo_fill(cr);
  boardEdge(cr, x, y, w, 14, wood);
}

void topMug(cairo_t* cr, double x, double y, double s, RGB body, RGB drink) {
  // Seen from above, centred at (x, y), with the handle to the right. The shadow takes the body
  // and handle as one path. Next come the handle with a darker hole, the body disc lit as a
  // sphere, the inner wall 8 in from the rim, and the drink 4 further in with a radial light
  // offset up and to the left.
  begin(cr, x, y, s);
  softShadow(cr, 10, 0.4, 10, 12, [&](cairo_t* c) {
    ellipsePath(c, 0, 0, 62, 62);
    roundedRect(c, 50, -14, 42, 28, 14);
  });
  // The handle.
  roundedRect(cr, 48, -13, 44, 26, 13);
  verticalSource(cr, -13, 13, lighter(body, 0.2), darker(body, 0.15));
  cairo_fill(cr);
  roundedRect(cr, 62, -5, 20, 10, 5);
  setColor(cr, darker(body, 0.35), 0.6);
  cairo_fill(cr);
  ellipsePath(cr, 0, 0, 62, 62);
  sphereSource(cr, 0, 0, 70, body);
  cairo_fill(cr);
  ellipsePath(cr, 0, 0, 54, 54);
  setColor(cr, darker(body, 0.12));
  cairo_fill(cr);
  ellipsePath(cr, 1, 1, 50, 50);
  cairo_pattern_t* p = cairo_pattern_create_radial(-8, -8, 4, 0, 0, 52);
  const RGB a = lighter(drink, 0.35), b = drink, c = darker(drink, 0.25);
  cairo_pattern_add_color_stop_rgb(p, 0, a.r, a.g, a.b);
  cairo_pattern_add_color_stop_rgb(p, 0.7, b.r, b.g, b.b);
  cairo_pattern_add_color_stop_rgb(p, 1, c.r, c.g, c.b);
  cairo_set_source(cr, p);
  cairo_pattern_destroy(p);
  cairo_fill(cr);
  // A heart of milk foam.
  cairo_move_to(cr, 0, 16);
  cairo_curve_to(cr, -30, -4, -16, -26, 0, -10);
  cairo_curve_to(cr, 16, -26, 30, -4, 0, 16);
  setColor(cr, kLight, 0.85);
  cairo_fill(cr);
  cairo_restore(cr);
}

// A stem 200 long runs along the rotated +x axis, with seven leaves alternating sides every 24
// units and a tip leaf at its end. The shadow uses ellipses at ±18 in place of the leaves
// themselves. Each side leaf takes three draws; the tip leaf takes none.
void leafSpray(cairo_t* cr, Rng& rng, double x, double y, double s, double angle) {
  begin(cr, x, y, s);
  cairo_rotate(cr, angle);
  softShadow(cr, 6, 0.3, 6, 8, [&](cairo_t* c) {
    cairo_rectangle(c, 0, -2, 200, 4);
    for (int i = 0; i < 7; ++i) ellipsePath(c, 30 + i * 24, (i % 2 ? 18 : -18), 22, 9);
  });
  cairo_move_to(cr, 0, 0);
  cairo_curve_to(cr, 60, -8, 140, 6, 200, 0);
  setColor(cr, darker(kLeaf, 0.3));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  for (int i = 0; i < 7; ++i) {
    const double bx = 24 + i * 24, side = i % 2 ? 1 : -1;
    leaf(cr, bx, 0, rng.range(38, 50), 12, side * rng.range(0.5, 0.8), mix(kLeaf, kGreen, rng.uniform()));
  }
  leaf(cr, 198, 0, 44, 12, 0, kGreen);
  cairo_restore(cr);
}

// Centred at (x, y) and laid along the rotated x axis, with the eraser at -half, the point at
// +half and a width of 14. The painted body stops 32 short of the point, where the sharpened wood
// takes over. Each of its three facets is a third of the width plus 0.3, so no gap shows between
// them. For example, length 220 puts the body from -80 to 78 and the wood cone from 78 to 110.
void pencil(cairo_t* cr, double x, double y, double length, double angle, RGB paint) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, angle);
  const double half = length / 2, r = 7;
  softShadow(cr, 4, 0.35, 5, 6, [&](cairo_t* c) { cairo_rectangle(c, -half, -r, length, 2 * r); });
  // Eraser, ferrule, painted body with its facets, sharpened wood and lead.
  roundedRect(cr, -half, -r, 18, 2 * r, 4);
  verticalSource(cr, -r, r, rgb(236, 170, 168), rgb(196, 120, 118));
  cairo_fill(cr);
  cairo_rectangle(cr, -half + 14, -r - 0.5, 16, 2 * r + 1);
  verticalSource(cr, -r, r, lighter(kSteel, 0.4), darker(kSteel, 0.25));
  cairo_fill(cr);
  for (int i = 0; i < 3; ++i) {
    cairo_move_to(cr, -half + 18 + i * 4, -r);
    cairo_line_to(cr, -half + 18 + i * 4, r);
  }
  setColor(cr, darker(kSteel, 0.4), 0.6);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  const double bodyEnd = half - 32;
  for (int f = 0; f < 3; ++f) {
    const double y0 = -r + f * (2 * r / 3);
    cairo_rectangle(cr, -half + 30, y0, bodyEnd + half - 30, 2 * r / 3 + 0.3);
    setColor(cr, f == 0 ? lighter(paint, 0.25) : f == 1 ? paint : darker(paint, 0.18));
    cairo_fill(cr);
  }
  cairo_move_to(cr, bodyEnd, -r);
  cairo_curve_to(cr, bodyEnd + 4, -r * 0.5, bodyEnd + 4, r * 0.5, bodyEnd, r);
  cairo_line_to(cr, half, 0);
  cairo_close_path(cr);
  verticalSource(cr, -r, r, rgb(236, 206, 168), rgb(204, 166, 122));
  cairo_fill(cr);
  // The cone narrows from r to nothing over its 32 units, so its half-width 10 from the tip is r *
  // 10/32. The lead uses that half-width and sits flush in the cone.
  cairo_move_to(cr, half - 10, -r * 10 / 32);
  cairo_line_to(cr, half, 0);
  cairo_line_to(cr, half - 10, r * 10 / 32);
  cairo_close_path(cr);
  setColor(cr, rgb(70, 68, 70));
  cairo_fill(cr);
  cairo_restore(cr);
}

// Two lenses of radius 44 have their centres 52 either side of the origin. The temples are stroked
// first so the lenses and frames cover them, and the bridge goes last, over both frames.
void roundGlasses(cairo_t* cr, double x, double y, double s, double angle) {
  begin(cr, x, y, s);
  cairo_rotate(cr, angle);
  const double r = 44, gap = 16;
  const RGB frame = rgb(96, 66, 52);
  // The even-odd rule set on the callback's context turns each pair of discs into a ring, so the
  // middle of each lens stays clear in the shadow. The bar adds the temples.
  softShadow(cr, 5, 0.4, 8, 10, [&](cairo_t* c) {
    for (double cx : {-r - gap / 2, r + gap / 2}) {
      ellipsePath(c, cx, 0, r + 4, r + 4);
      ellipsePath(c, cx, 0, r - 3, r - 3);
    }
    cairo_set_fill_rule(c, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(c, -r - gap / 2 - 30, -r * 0.5, 2 * r + gap + 60, 6);
  });
  // The folded temples cross behind the lenses.
  for (double side : {-1.0, 1.0}) {
    cairo_move_to(cr, side * (2 * r + gap / 2), -r * 0.35);
    cairo_line_to(cr, -side * (gap / 2 + r * 0.3), -r * 0.55 + 4);
    cairo_line_to(cr, -side * (gap / 2 + r * 0.55), -r * 0.45 + 12);
  }
  setColor(cr, darker(frame, 0.2));
  cairo_set_line_width(cr, 4);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
  for (double cx : {-r - gap / 2, r + gap / 2}) {
    ellipsePath(cr, cx, 0, r, r);
    cairo_set_source_rgba(cr, 0.85, 0.92, 0.95, 0.22);
    cairo_fill(cr);
    // Window reflections in the lens.
    cairo_save(cr);
    ellipsePath(cr, cx, 0, r, r);
    cairo_clip(cr);
    cairo_move_to(cr, cx - r, -r * 0.1);
    cairo_line_to(cr, cx - r * 0.1, -r);
    cairo_line_to(cr, cx + r * 0.15, -r);
    cairo_line_to(cr, cx - r, r * 0.2);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_fill(cr);
    cairo_restore(cr);
    ellipsePath(cr, cx, 0, r, r);
    setColor(cr, frame);
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    ellipsePath(cr, cx - 1, -1, r + 1.5, r + 1.5);
    setColor(cr, lighter(frame, 0.4), 0.5);
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
  }
  // The bridge.
  cairo_move_to(cr, -gap / 2 - 2, -r * 0.35);
  cairo_curve_to(cr, -gap / 2, -r * 0.6, gap / 2, -r * 0.6, gap / 2 + 2, -r * 0.35);
  setColor(cr, frame);
  cairo_set_line_width(cr, 5);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// The spout and handle come first, so the body drawn after them hides their roots. The body swells
// to 84 at height 54 and closes to 44 at 112. The lid starts at 46, just wider than that, so it
// covers the body's top edge, and the knob sits on the lid from 128 to 148. A near arc at 110
// marks the lid's seam.
void teapot(cairo_t* cr, double x, double y, double s, RGB clay) {
  begin(cr, x, y, s);
  const double tilt = 0.3;
  groundShadow(cr, 10, 0, 230, 0.8);
  // The spout, behind the body on the left.
  cairo_move_to(cr, -66, -58);
  cairo_curve_to(cr, -100, -66, -112, -96, -138, -128);
  cairo_line_to(cr, -126, -134);
  cairo_curve_to(cr, -106, -112, -92, -96, -62, -92);
  cairo_close_path(cr);
  verticalSource(cr, -134, -58, lighter(clay, 0.15), darker(clay, 0.2));
  cairo_fill(cr);
  fillEllipse(cr, -132, -131, 7, 3.5, darker(clay, 0.5));
  // The handle on the right.
  cairo_new_path(cr);
  // Two strokes of nearly the same curve, a wide dark one and a narrow clay one shifted inward,
  // give the handle a visible edge.
  cairo_move_to(cr, 70, -96);
  cairo_curve_to(cr, 122, -108, 128, -40, 74, -38);
  setColor(cr, darker(clay, 0.3));
  cairo_set_line_width(cr, 16);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
  cairo_move_to(cr, 72, -96);
  cairo_curve_to(cr, 120, -106, 124, -44, 76, -40);
  setColor(cr, clay);
  cairo_set_line_width(cr, 9);
  cairo_stroke(cr);
  // Sets the caps back to butt so the round caps used for the handle do not carry over to the
  // strokes that follow.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  const auto body = smoothProfile({{0, 50}, {4, 58}, {22, 76}, {54, 84}, {86, 74}, {108, 50}, {112, 44}});
  shadeRevolved(cr, body, tilt, clay, 0.4);
  // The lid and its knob.
  shadeRevolved(cr, smoothProfile({{108, 46}, {114, 44}, {122, 34}, {127, 22}, {129, 10}}), tilt, lighter(clay, 0.04),
                0.45);
  shadeRevolved(cr, smoothProfile({{128, 7}, {134, 11}, {142, 12}, {148, 6}}), tilt, darker(clay, 0.05), 0.45);
  cairo_new_path(cr);
  frontArc(cr, 0, -110, 45, 45 * tilt, true);
  setColor(cr, darker(clay, 0.45), 0.6);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void roundTray(cairo_t* cr, double x, double y, double rx, double ry, RGB wood) {
  softShadow(cr, 16, 0.35, 18, 14, [&](cairo_t* c) { ellipsePath(c, x, y + 8, rx, ry); });
  ellipsePath(cr, x, y + 10, rx, ry);
  setColor(cr, darker(wood, 0.3));
  cairo_fill(cr);
  ellipsePath(cr, x, y, rx, ry);
  cylinderSource(cr, x - rx, x + rx, wood, 0.25);
  cairo_fill(cr);
  ellipsePath(cr, x, y + 3, rx - 14, ry - 8);
  verticalSource(cr, y - ry, y + ry, darker(wood, 0.18), lighter(wood, 0.1));
  cairo_fill(cr);
  // Woven rings of the bamboo.
  for (int i = 1; i < 6; ++i) {
    ellipsePath(cr, x, y + 3 + i * 0.6, (rx - 14) * i / 6, (ry - 8) * i / 6);
    setColor(cr, darker(wood, 0.3), 0.15);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
  }
}

void window(cairo_t* cr, Rng& rng, double x, double y, double w, double h, RGB frame) {
  // The view: sky, a far hill and soft trees, out of focus.
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  verticalSource(cr, y, y + h, lighter(kSky, 0.1), lighter(kSky, 0.55));
  cairo_paint(cr);
  blurredLayer(cr, 14, 0.9, [&](cairo_t* c) {
    cairo_rectangle(c, x, y, w, h);
    cairo_clip(c);
    // The Rng draws happen inside the layer callback: four per cloud and five per tree, in the
    // order written.
    for (int i = 0; i < 4; ++i)
      fillEllipse(c, x + rng.range(0, w), y + rng.range(0.1, 0.35) * h, rng.range(40, 90), rng.range(10, 18), kWhite,
                  0.6);
    cairo_move_to(c, x, y + h * 0.72);
    cairo_curve_to(c, x + w * 0.3, y + h * 0.6, x + w * 0.6, y + h * 0.74, x + w, y + h * 0.64);
    cairo_line_to(c, x + w, y + h);
    cairo_line_to(c, x, y + h);
    cairo_close_path(c);
    setColor(c, mix(kSky, kLeaf, 0.35));
    cairo_fill(c);
    for (int i = 0; i < 14; ++i) {
      fillEllipse(c, x + rng.range(-0.05, 1.05) * w, y + h * rng.range(0.78, 0.98), rng.range(30, 70),
                  rng.range(30, 60), mix(kLeaf, kGreen, rng.uniform()), 0.9);
    }
  });
  cairo_restore(cr);
  // The frame: sashes and a cross of glazing bars.
  const double bar = std::max(10.0, w * 0.03);
  // The even-odd rule turns the outer and inner rectangles into a border. The rule goes back to
  // winding before the glazing bars, which must fill solid.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_rectangle(cr, x - bar, y - bar, w + 2 * bar, h + 2 * bar);
  cairo_rectangle(cr, x, y, w, h);
  verticalSource(cr, y, y + h, lighter(frame, 0.2), frame);
  cairo_fill(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_rectangle(cr, x + w / 2 - bar / 2, y, bar, h);
  cairo_rectangle(cr, x, y + h * 0.42 - bar / 2, w, bar);
  setColor(cr, frame);
  cairo_fill(cr);
  // Shade on the inner edges.
  cairo_rectangle(cr, x, y, w, 4);
  cairo_rectangle(cr, x, y, 4, h);
  setColor(cr, darker(frame, 0.35), 0.5);
  cairo_fill(cr);
}

// y is the sill's back edge against the wall, and depth is how far it comes forward. Its top
// narrows by 14 on each side at the back. The 18-tall front board hangs below y + depth, and the
// shadow falls beneath that board.
void windowsill(cairo_t* cr, double x, double y, double w, double depth, RGB colour) {
  softShadow(cr, 12, 0.4, 0, 14, [&](cairo_t* c) { cairo_rectangle(c, x, y + depth, w, 16); });
  cairo_move_to(cr, x + 14, y);
  cairo_line_to(cr, x + w - 14, y);
  cairo_line_to(cr, x + w, y + depth);
  cairo_line_to(cr, x, y + depth);
  cairo_close_path(cr);
  verticalSource(cr, y, y + depth, darker(colour, 0.04), lighter(colour, 0.1));
  cairo_fill(cr);
  boardEdge(cr, x, y + depth, w, 18, colour);
}

void umbrella(cairo_t* cr, double x, double y, double hx, double hy, RGB canopy) {
  // (x, y) is the tip on the floor and (hx, hy) is where the handle reaches. Everything is laid
  // out along the local -y axis in fractions of their distance L. For example, from (480, 470) to
  // (420, 100), L is about 374.8, and the canopy runs from about 22 to 247 units up the shaft.
  const double length = std::hypot(hx - x, hy - y);
  cairo_save(cr);
  cairo_translate(cr, x, y);
  // For a handle straight above the tip, atan2 gives -pi/2, so the rotation is zero.
  cairo_rotate(cr, std::atan2(hy - y, hx - x) + kPi / 2);  // local -y runs to the handle
  const double L = length;
  auto canopyPath = [&](cairo_t* c) {
    cairo_move_to(c, 0, -L * 0.06);
    cairo_curve_to(c, -30, -L * 0.18, -34, -L * 0.3, -26, -L * 0.46);
    cairo_curve_to(c, -18, -L * 0.56, -8, -L * 0.62, -4, -L * 0.66);
    cairo_line_to(c, 4, -L * 0.66);
    cairo_curve_to(c, 10, -L * 0.6, 28, -L * 0.5, 30, -L * 0.4);
    cairo_curve_to(c, 34, -L * 0.26, 22, -L * 0.14, 0, -L * 0.06);
    cairo_close_path(c);
  };
  // Its shadow falls on the wall just behind.
  softShadow(cr, 12, 0.3, 26, 0, [&](cairo_t* c) {
    canopyPath(c);
    cairo_rectangle(c, -4, -L * 0.9, 8, L * 0.9);
  });
  // The shaft and the ferrule at the tip.
  cairo_rectangle(cr, -3.5, -L * 0.92, 7, L * 0.92);
  cylinderSource(cr, -3.5, 3.5, kSteel, 0.4);
  cairo_fill(cr);
  cairo_move_to(cr, -4, -L * 0.07);
  cairo_line_to(cr, 4, -L * 0.07);
  cairo_line_to(cr, 2, 0);
  cairo_line_to(cr, -2, 0);
  cairo_close_path(cr);
  setColor(cr, rgb(70, 66, 64));
  cairo_fill(cr);
  canopyPath(cr);
  cylinderSource(cr, -34, 34, canopy, 0.3);
  cairo_fill(cr);
  // Folds of the cloth.
  cairo_save(cr);
  canopyPath(cr);
  cairo_clip(cr);
  // Five dark fold lines fan out from near the tip and come together again at the top, then four
  // lighter ones run just beside them, all clipped to the canopy.
  for (int i = -2; i <= 2; ++i) {
    cairo_move_to(cr, i * 2.0, -L * 0.07);
    cairo_curve_to(cr, i * 14.0, -L * 0.25, i * 12.0, -L * 0.45, i * 1.5, -L * 0.66);
  }
  setColor(cr, darker(canopy, 0.4), 0.45);
  cairo_set_line_width(cr, 1.6);
  cairo_stroke(cr);
  for (int i = -2; i <= 1; ++i) {
    cairo_move_to(cr, i * 2.0 + 3, -L * 0.08);
    cairo_curve_to(cr, i * 14.0 + 6, -L * 0.25, i * 12.0 + 5, -L * 0.45, i * 1.5 + 2, -L * 0.64);
  }
  setColor(cr, lighter(canopy, 0.4), 0.3);
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
  cairo_restore(cr);
  // The strap round its waist, with a snap.
  cairo_move_to(cr, -31, -L * 0.33);
  cairo_curve_to(cr, -10, -L * 0.31, 10, -L * 0.31, 32, -L * 0.34);
  cairo_line_to(cr, 32, -L * 0.34 - 16);
  cairo_curve_to(cr, 10, -L * 0.31 - 16, -10, -L * 0.31 - 16, -31, -L * 0.33 - 16);
  cairo_close_path(cr);
  cylinderSource(cr, -31, 32, darker(canopy, 0.15), 0.3);
  cairo_fill(cr);
  fillEllipse(cr, 8, -L * 0.31 - 8, 5, 5, lighter(kSteel, 0.3));
  // The crook handle of bent wood.
  cairo_new_path(cr);
  cairo_move_to(cr, 0, -L * 0.86);
  cairo_line_to(cr, 0, -L * 0.96);
  cairo_curve_to(cr, 0, -L * 1.04, 46, -L * 1.04, 46, -L * 0.96);
  cairo_line_to(cr, 46, -L * 0.93);
  setColor(cr, darker(kWalnut, 0.2));
  cairo_set_line_width(cr, 15);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
  cairo_move_to(cr, -2, -L * 0.87);
  cairo_line_to(cr, -2, -L * 0.96);
  cairo_curve_to(cr, -2, -L * 1.03, 42, -L * 1.035, 43, -L * 0.97);
  setColor(cr, lighter(kWalnut, 0.25));
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_restore(cr);
}

void baseboard(cairo_t* cr, double y, double w, double h) {
  // The board spans from x = 0 across w, with a 3-tall lit strip along its top.
  cairo_rectangle(cr, 0, y, w, h);
  verticalSource(cr, y, y + h, kLight, darker(kLight, 0.12));
  cairo_fill(cr);
  cairo_rectangle(cr, 0, y, w, 3);
  setColor(cr, kWhite, 0.7);
  cairo_fill(cr);
}

void headphones(cairo_t* cr, double x, double y, double s, RGB colour) {
  // The headphones lie on the surface, centred between the cups, with y at the cups' lower ends.
  // The headband is three strokes on arcs between pi and 2 pi, which in cairo's downward y is the
  // upper half. Each later stroke is narrower and shorter, so it shows inside the one before.
  begin(cr, x, y, s);
  softShadow(cr, 14, 0.4, 16, -4, [&](cairo_t* c) { roundedRect(c, -160, -60, 320, 60, 30); });
  contactShadow(cr, -118, 2, 70, 12, 0.55);
  contactShadow(cr, 122, 2, 70, 12, 0.55);
  // The headband: a padded arc with metal sliders.
  cairo_new_path(cr);
  cairo_arc(cr, 0, -170, 128, kPi * 1.02, kPi * 1.98);
  setColor(cr, darker(colour, 0.35));
  cairo_set_line_width(cr, 24);
  cairo_stroke(cr);
  cairo_arc(cr, 0, -170, 128, kPi * 1.1, kPi * 1.9);
  setColor(cr, darker(colour, 0.1));
  cairo_set_line_width(cr, 16);
  cairo_stroke(cr);
  cairo_arc(cr, 0, -170, 133, kPi * 1.2, kPi * 1.55);
  setColor(cr, kWhite, 0.35);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  for (double side : {-1.0, 1.0}) {
    cairo_rectangle(cr, side * 128 - 6, -176, 12, 56);
    cylinderSource(cr, side * 128 - 6, side * 128 + 6, kSteel, 0.5);
    cairo_fill(cr);
    // The yoke and the ear cup, seen edge on: the outer shell and the soft cushion inside.
    const double cx = side * 122;
    roundedRect(cr, cx - 40, -146, 80, 146, 36);
    cylinderSource(cr, cx - 40, cx + 40, colour, 0.3);
    cairo_fill(cr);
    roundedRect(cr, cx - side * 8 - 26, -138, 52, 130, 26);
    cylinderSource(cr, cx - 30, cx + 30, darker(colour, 0.2), 0.25);
    cairo_fill(cr);
    // The soft cushion, in a lighter leatherette.
    const double cushion = cx - side * 40;
    roundedRect(cr, cushion - 17, -140, 34, 136, 17);
    cylinderSource(cr, cushion - 17, cushion + 17, rgb(132, 120, 114), 0.35);
    cairo_fill(cr);
    ellipsePath(cr, cx + side * 6, -74, 13, 13);
    setColor(cr, kAccent);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

void alarmClock(cairo_t* cr, double x, double y, double s, RGB body) {
  // The round case has radius 104 and its centre 138 above y, which leaves 34 for the feet; they
  // run from the case out to ±84 on the surface. The bells tilt ±0.55 over the top with the hammer
  // rising between them. The face carries 60 ticks, and every fifth tick is longer and thicker.
  begin(cr, x, y, s);
  const double R = 104, cy = -R - 34;
  groundShadow(cr, 0, 0, 250, 0.8);
  // Feet.
  for (double side : {-1.0, 1.0}) {
    cairo_move_to(cr, side * 56, cy + 80);
    cairo_line_to(cr, side * 84, -2);
    setColor(cr, darker(kSteel, 0.3));
    cairo_set_line_width(cr, 10);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    fillEllipse(cr, side * 86, -2, 13, 5, darker(kSteel, 0.4));
  }
  // Bells and the hammer between them.
  cairo_move_to(cr, 0, cy - R + 4);
  cairo_line_to(cr, 0, cy - R - 26);
  setColor(cr, darker(kSteel, 0.2));
  cairo_set_line_width(cr, 5);
  cairo_stroke(cr);
  fillEllipse(cr, 0, cy - R - 28, 8, 6, darker(kSteel, 0.1));
  for (double side : {-1.0, 1.0}) {
    cairo_save(cr);
    cairo_translate(cr, side * 62, cy - R + 2);
    cairo_rotate(cr, side * 0.55);
    cairo_move_to(cr, -46, 0);
    cairo_curve_to(cr, -46, -58, 46, -58, 46, 0);
    cairo_close_path(cr);
    sphereSource(cr, 0, -20, 56, kBrass);
    cairo_fill(cr);
    fillEllipse(cr, 0, 0, 46, 7, darker(kBrass, 0.35));
    fillEllipse(cr, 0, -46, 6, 5, darker(kBrass, 0.2));
    cairo_restore(cr);
  }
  // The case and the face.
  ellipsePath(cr, 0, cy, R, R);
  sphereSource(cr, 0, cy, R, body);
  cairo_fill(cr);
  ellipsePath(cr, 0, cy, R * 0.84, R * 0.84);
  setColor(cr, darker(body, 0.35));
  cairo_fill(cr);
  ellipsePath(cr, 1, cy + 1, R * 0.8, R * 0.8);
  cairo_pattern_t* p = cairo_pattern_create_radial(-20, cy - 24, 10, 0, cy, R * 0.8);
  cairo_pattern_add_color_stop_rgb(p, 0, 1, 1, 0.99);
  cairo_pattern_add_color_stop_rgb(p, 1, kLight.r * 0.94, kLight.g * 0.94, kLight.b * 0.94);
  cairo_set_source(cr, p);
  cairo_pattern_destroy(p);
  cairo_fill(cr);
  for (int i = 0; i < 60; ++i) {
    // Major ticks start at 0.64 R and the rest at 0.72 R; all of them end at 0.76 R.
    const double a = i * kPi / 30, inner = i % 5 == 0 ? R * 0.64 : R * 0.72;
    cairo_move_to(cr, std::cos(a) * inner, cy + std::sin(a) * inner);
    cairo_line_to(cr, std::cos(a) * R * 0.76, cy + std::sin(a) * R * 0.76);
    setColor(cr, kText, i % 5 == 0 ? 0.9 : 0.5);
    cairo_set_line_width(cr, i % 5 == 0 ? 4 : 1.4);
    cairo_stroke(cr);
  }
  // Ten past seven.
  auto hand = [&](double turns, double len, double width, RGB colour) {
    // turns is a fraction of a whole turn, clockwise from twelve; subtracting pi/2 moves cairo's
    // zero angle from three o'clock to twelve. Each hand also has a 12-unit tail on the far side
    // of the centre.
    const double a = turns * 2 * kPi - kPi / 2;
    cairo_move_to(cr, -std::cos(a) * 12, cy - std::sin(a) * 12);
    cairo_line_to(cr, std::cos(a) * len, cy + std::sin(a) * len);
    setColor(cr, colour);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
  };
  softShadow(cr, 3, 0.35, 3, 4, [&](cairo_t* c) { ellipsePath(c, 0, cy, 9, 9); });
  // The hour hand is at (7 + 10/60)/12, about 0.597 turns, just past seven. The minute hand is at
  // 10/60, pointing at two, and the thin accent second hand is at 0.62.
  hand((7 + 10 / 60.0) / 12, R * 0.45, 7, kText);
  hand(10 / 60.0, R * 0.66, 5, kText);
  hand(0.62, R * 0.7, 2, kAccent);
  fillEllipse(cr, 0, cy, 7, 7, kAccent);
  // Glass glint.
  cairo_new_path(cr);
  cairo_arc(cr, 0, cy, R * 0.7, kPi * 1.1, kPi * 1.45);
  setColor(cr, kWhite, 0.7);
  cairo_set_line_width(cr, 5);
  cairo_stroke(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_restore(cr);
}

void deskLamp(cairo_t* cr, double baseX, double baseY, double s, RGB colour, double& lightX, double& lightY) {
  // Draws a spring-arm lamp from its base at (baseX, baseY), and returns through lightX and lightY
  // where the centre of the shade's opening lands, so a scene can place the pool of light there.
  // The two arms join at the elbow (70, -250) and reach the shade at (250, -330).
  begin(cr, baseX, baseY, s);
  const double ex = 70, ey = -250, hx = 250, hy = -330;
  groundShadow(cr, 0, 0, 150, 0.9);
  shadeRevolved(cr, {{0, 62}, {14, 62}, {18, 50}, {24, 18}, {34, 14}}, 0.3, colour, 0.35);
  // Two arms, each a pair of rods with a spring beside them.
  auto arm = [&](double x0, double y0, double x1, double y1) {
    // (nx, ny) is the arm's direction turned a quarter turn; divided by n, it is a unit normal. It
    // sets the two rods 5 either side of the line and the spring 14 beside it.
    const double nx = -(y1 - y0), ny = x1 - x0, n = std::hypot(nx, ny);
    for (double off : {-5.0, 5.0}) {
      cairo_move_to(cr, x0 + nx / n * off, y0 + ny / n * off);
      cairo_line_to(cr, x1 + nx / n * off, y1 + ny / n * off);
    }
    setColor(cr, darker(kSteel, 0.15));
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    // Twenty-seven short strokes between 20% and 70% of the arm's length stand for the coils.
    const int coils = 26;
    for (int i = 0; i <= coils; ++i) {
      const double t = 0.2 + 0.5 * i / coils;
      const double px = x0 + (x1 - x0) * t + nx / n * 14, py = y0 + (y1 - y0) * t + ny / n * 14;
      cairo_move_to(cr, px - nx / n * 4, py - ny / n * 4);
      cairo_line_to(cr, px + nx / n * 4, py + ny / n * 4);
    }
    setColor(cr, kSteel);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
  };
  arm(0, -30, ex, ey);
  arm(ex, ey, hx, hy);
  fillEllipse(cr, ex, ey, 12, 12, darker(colour, 0.2));
  fillEllipse(cr, ex, ey, 5, 5, kSteel);
  fillEllipse(cr, 0, -30, 12, 12, darker(colour, 0.2));
  // The shade: a cone tipped down towards the desk.
  cairo_save(cr);
  cairo_translate(cr, hx, hy);
  cairo_rotate(cr, -0.45);
  cairo_move_to(cr, -22, -10);
  cairo_line_to(cr, 22, -10);
  cairo_line_to(cr, 74, 92);
  cairo_line_to(cr, -74, 92);
  cairo_close_path(cr);
  cylinderSource(cr, -74, 74, colour, 0.35);
  cairo_fill(cr);
  roundedRect(cr, -26, -30, 52, 24, 10);
  cylinderSource(cr, -26, 26, darker(colour, 0.1), 0.3);
  cairo_fill(cr);
  ellipsePath(cr, 0, 92, 74, 18);
  setColor(cr, rgb(255, 246, 214));
  cairo_fill(cr);
  ellipsePath(cr, 0, 90, 30, 8);
  setColor(cr, kWhite);
  cairo_fill(cr);
  // Where the light lands, in the picture's coordinates.
  double lx = 0, ly = 92;
  cairo_user_to_device(cr, &lx, &ly);
  cairo_restore(cr);
  cairo_restore(cr);
  lightX = lx;
  lightY = ly;
}

void thermos(cairo_t* cr, double x, double y, double s, RGB body) {
  // The body is 274 tall with radius 50. The steel foot, 50.5 across from 3 to 30, sits slightly
  // outside the body so it covers it, and the cup from 270 to 344 goes over the body's top. The
  // brushed look comes from 16 faint vertical lines, every 6 units, over the cup's height.
  begin(cr, x, y, s);
  const double tilt = 0.28;
  groundShadow(cr, 0, 0, 120, 0.9);
  shadeRevolved(cr, smoothProfile({{0, 46}, {4, 50}, {250, 50}, {268, 46}, {274, 45}}), tilt, body, 0.35);
  // A brushed steel foot and cup.
  shadeRevolved(cr, {{0, 47}, {3, 50.5}, {30, 50.5}}, tilt, kSteel, 0.55);
  shadeRevolved(cr, {{270, 47}, {272, 49}, {340, 50}, {344, 48}}, tilt, kSteel, 0.55);
  for (int i = 0; i < 16; ++i) {
    cairo_move_to(cr, -46 + i * 6.0, -276);
    cairo_line_to(cr, -46 + i * 6.0, -338);
  }
  setColor(cr, kWhite, 0.08);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  fillEllipse(cr, 0, -344, 48, 48 * tilt, lighter(kSteel, 0.25));
  cairo_new_path(cr);
  frontArc(cr, 0, -276, 48, 48 * tilt, true);
  setColor(cr, darker(kSteel, 0.5), 0.5);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  // A small printed mark.
  roundedRect(cr, -18, -160, 36, 10, 5);
  setColor(cr, kLight, 0.75);
  cairo_fill(cr);
  cairo_restore(cr);
}

void sneaker(cairo_t* cr, double x, double y, double s, RGB upper, RGB stripe) {
  // Side view with the heel at x = 0, the toe to the right and the sole on y = 0. upperPath is
  // traced three times: to fill the upper; to clip the toe cap, heel counter, stripe and
  // stitching; and to stroke the outline after the clip is dropped.
  begin(cr, x, y, s);
  softShadow(cr, 10, 0.45, 10, 2, [&](cairo_t* c) { roundedRect(c, 0, -14, 300, 20, 10); });
  auto upperPath = [&](cairo_t* c) {
    cairo_move_to(c, 6, -26);
    cairo_curve_to(c, 0, -64, 4, -98, 16, -116);         // the heel
    cairo_curve_to(c, 40, -106, 70, -92, 96, -100);      // the collar dips round the ankle
    cairo_curve_to(c, 104, -120, 112, -142, 126, -142);  // the tongue
    cairo_curve_to(c, 136, -142, 142, -132, 144, -124);
    cairo_curve_to(c, 180, -100, 220, -80, 250, -68);  // down the laces to the toe
    cairo_curve_to(c, 290, -58, 306, -44, 298, -26);
    cairo_close_path(c);
  };
  upperPath(cr);
  verticalSource(cr, -136, -26, lighter(upper, 0.25), darker(upper, 0.12));
  cairo_fill(cr);
  cairo_save(cr);
  upperPath(cr);
  cairo_clip(cr);
  // Toe cap, heel counter and the side stripe.
  cairo_move_to(cr, 236, -26);
  cairo_curve_to(cr, 236, -56, 262, -66, 300, -60);
  cairo_line_to(cr, 320, -20);
  cairo_close_path(cr);
  setColor(cr, darker(upper, 0.08));
  cairo_fill(cr);
  cairo_move_to(cr, 0, -20);
  cairo_line_to(cr, 0, -96);
  cairo_curve_to(cr, 40, -90, 60, -60, 58, -20);
  cairo_close_path(cr);
  setColor(cr, stripe, 0.9);
  cairo_fill(cr);
  cairo_move_to(cr, 80, -34);
  cairo_curve_to(cr, 120, -40, 160, -70, 196, -92);
  cairo_line_to(cr, 212, -84);
  cairo_curve_to(cr, 176, -56, 136, -30, 96, -26);
  cairo_close_path(cr);
  setColor(cr, stripe);
  cairo_fill(cr);
  // Stitching along the edges of the panels.
  cairo_move_to(cr, 240, -30);
  cairo_curve_to(cr, 240, -58, 264, -68, 300, -62);
  setColor(cr, darker(upper, 0.3), 0.6);
  cairo_set_dash(cr, std::array<double, 2>{4, 3}.data(), 2, 0);
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
  cairo_set_dash(cr, nullptr, 0, 0);
  cairo_restore(cr);
  upperPath(cr);
  setColor(cr, darker(upper, 0.4), 0.5);
  cairo_set_line_width(cr, 1.4);
  cairo_stroke(cr);
  // The collar's padded lining and the tongue.
  cairo_move_to(cr, 18, -113);
  cairo_curve_to(cr, 42, -104, 70, -90, 97, -98);
  setColor(cr, darker(upper, 0.45));
  cairo_set_line_width(cr, 6);
  cairo_stroke(cr);
  // Laces over the eyelets.
  for (int i = 0; i < 6; ++i) {
    const double t = i / 5.0;
    const double ex = 142 + t * 92, ey = -120 + t * 44;
    fillEllipse(cr, ex, ey + 6, 3.5, 3.5, darker(upper, 0.5));
    cairo_move_to(cr, ex - 14, ey - 4);
    cairo_line_to(cr, ex + 8, ey + 8);
    setColor(cr, kWhite);
    cairo_set_line_width(cr, 4);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
  }
  // A loose lace end.
  cairo_move_to(cr, 140, -122);
  cairo_curve_to(cr, 124, -126, 116, -104, 104, -84);
  setColor(cr, kWhite);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  // The sole: a thick white rubber band with a tread line.
  cairo_move_to(cr, 4, -30);
  cairo_line_to(cr, 298, -30);
  cairo_curve_to(cr, 312, -30, 314, -4, 296, 0);
  cairo_line_to(cr, 12, 0);
  cairo_curve_to(cr, 0, 0, -2, -20, 4, -30);
  cairo_close_path(cr);
  verticalSource(cr, -30, 0, kWhite, darker(kLight, 0.1));
  cairo_fill(cr);
  cairo_move_to(cr, 8, -12);
  cairo_line_to(cr, 302, -12);
  setColor(cr, kBorder, 0.8);
  cairo_set_line_width(cr, 1.6);
  cairo_stroke(cr);
  cairo_rectangle(cr, 6, -4, 294, 4);
  setColor(cr, kText, 0.55);
  cairo_fill(cr);
  cairo_restore(cr);
}

void chair(cairo_t* cr, double x, double y, double s, RGB wood) {
  // The chair is drawn from back to front, so nearer parts cover farther ones: the back legs from
  // 520 above the floor, the back rest, three spindles down to 40 above the seat, the seat top
  // seen from above, its front apron, then the front legs from under the apron at -228 down to the
  // floor.
  begin(cr, x, y, s);
  // y is the floor; the seat is 250 above it.
  const double seat = -250, half = 150;
  softShadow(cr, 14, 0.35, 20, 0, [&](cairo_t* c) { ellipsePath(c, 10, -10, 190, 26); });
  auto leg = [&](double lx, double top, double bottom, double w) {
    cairo_rectangle(cr, lx - w / 2, top, w, bottom - top);
    cylinderSource(cr, lx - w / 2, lx + w / 2, wood, 0.25);
    cairo_fill(cr);
  };
  // Back legs and the back rest.
  leg(-half + 26, -520, -40, 20);
  leg(half - 26, -520, -40, 20);
  cairo_rectangle(cr, -half + 20, -520, 2 * half - 40, 36);
  verticalSource(cr, -520, -484, lighter(wood, 0.15), darker(wood, 0.1));
  cairo_fill(cr);
  for (int i = -1; i <= 1; ++i) leg(i * 60.0, -484, seat - 40, 16);
  // Seat, seen from above, and its front apron.
  cairo_move_to(cr, -half + 14, seat - 40);
  cairo_line_to(cr, half - 14, seat - 40);
  cairo_line_to(cr, half + 8, seat);
  cairo_line_to(cr, -half - 8, seat);
  cairo_close_path(cr);
  verticalSource(cr, seat - 40, seat, darker(wood, 0.08), lighter(wood, 0.14));
  cairo_fill(cr);
  boardEdge(cr, -half - 8, seat, 2 * half + 16, 22, wood);
  leg(-half + 6, seat + 22, 0, 24);
  leg(half - 6, seat + 22, 0, 24);
  cairo_restore(cr);
}

void backpack(cairo_t* cr, double x, double y, double s, RGB fabric) {
  // Drawn from back to front: the carry loop above the top, the 240 by 250 body, its woven
  // texture, the front pocket with its zip and pull, then the flap over the top with two straps
  // and buckles.
  begin(cr, x, y, s);
  // (x, y): the middle of its bottom.
  const RGB leather = rgb(128, 84, 58);
  softShadow(cr, 12, 0.45, 8, 4, [&](cairo_t* c) { roundedRect(c, -128, -240, 256, 244, 44); });
  // The carry loop.
  cairo_new_path(cr);
  cairo_arc(cr, 0, -250, 22, kPi, 2 * kPi);
  setColor(cr, darker(fabric, 0.35));
  cairo_set_line_width(cr, 9);
  cairo_stroke(cr);
  roundedRect(cr, -120, -250, 240, 250, 48);
  cylinderSource(cr, -120, 120, fabric, 0.22);
  cairo_fill(cr);
  // Woven texture of the canvas.
  cairo_save(cr);
  roundedRect(cr, -120, -250, 240, 250, 48);
  cairo_clip(cr);
  // Diagonals 4 apart, each running from (t, -260) to (t + 260, 0), slanting down to the right.
  // Starting t at -260 lets them cover the bag's left side as well.
  for (double t = -260; t < 260; t += 4) {
    cairo_move_to(cr, t, -260);
    cairo_line_to(cr, t + 260, 0);
  }
  setColor(cr, darker(fabric, 0.3), 0.06);
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
  cairo_restore(cr);
  // The front pocket and its zip.
  roundedRect(cr, -92, -112, 184, 104, 30);
  verticalSource(cr, -112, -8, lighter(fabric, 0.06), darker(fabric, 0.14));
  cairo_fill(cr);
  cairo_move_to(cr, -78, -96);
  cairo_line_to(cr, 78, -96);
  setColor(cr, darker(fabric, 0.5));
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
  roundedRect(cr, 44, -96, 10, 24, 4);
  setColor(cr, darker(kSteel, 0.2));
  cairo_fill(cr);
  // The flap over the top, with two leather straps and buckles.
  cairo_move_to(cr, -118, -200);
  cairo_curve_to(cr, -118, -256, 118, -256, 118, -200);
  cairo_line_to(cr, 112, -140);
  cairo_curve_to(cr, 60, -126, -60, -126, -112, -140);
  cairo_close_path(cr);
  verticalSource(cr, -250, -130, lighter(fabric, 0.12), darker(fabric, 0.1));
  // fill_preserve keeps the flap's outline for the thin stroke around it.
  cairo_fill_preserve(cr);
  setColor(cr, darker(fabric, 0.4), 0.6);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  for (double sx : {-52.0, 52.0}) {
    roundedRect(cr, sx - 11, -176, 22, 112, 5);
    cylinderSource(cr, sx - 11, sx + 11, leather, 0.3);
    cairo_fill(cr);
    roundedRect(cr, sx - 14, -118, 28, 22, 3);
    setColor(cr, kBrass);
    cairo_set_line_width(cr, 3.5);
    cairo_stroke(cr);
    fillEllipse(cr, sx, -84, 3, 3, darker(leather, 0.5));
  }
  cairo_restore(cr);
}

void camera(cairo_t* cr, double x, double y, double s) {
  // The three dials are drawn before the body, so the top plate hides their bases, which start 4
  // below its top edge; the third dial is the shutter release on top of the speed dial. The body
  // is a silver plate with a black band from top + 46 to -20, dotted as leatherette. The windows,
  // strap lugs and lens follow, with the lens built up from its outer ring inward.
  begin(cr, x, y, s);
  const double w = 330, h = 180, top = -h;
  groundShadow(cr, 0, 0, 360, 0.9);
  // The rewind knob, the speed dial and the shutter release on the top plate.
  auto dial = [&](double dx, double r, double h0, double h1, RGB metal, RGB cap) {
    cairo_save(cr);
    cairo_translate(cr, dx, 0);
    shadeRevolved(cr, {{h0, r}, {h1, r}}, 0.3, metal, 0.5);
    fillEllipse(cr, 0, -h1, r, r * 0.3, cap);
    cairo_restore(cr);
  };
  dial(-110, 20, h - 4, h + 16, kSteel, lighter(kSteel, 0.3));
  dial(96, 26, h - 4, h + 12, kSteel, lighter(kSteel, 0.25));
  dial(96, 8, h + 12, h + 22, kSteel, kAccent);
  // The body: a silver top plate over a black leatherette wrap.
  roundedRect(cr, -w / 2, top, w, h, 18);
  verticalSource(cr, top, 0, lighter(kSteel, 0.4), darker(kSteel, 0.2));
  cairo_fill(cr);
  cairo_save(cr);
  roundedRect(cr, -w / 2, top, w, h, 18);
  cairo_clip(cr);
  cairo_rectangle(cr, -w / 2, top + 46, w, h - 66);
  setColor(cr, rgb(52, 48, 48));
  cairo_fill(cr);
  for (double ly = top + 50; ly < -22; ly += 5) {
    // fmod keeps the sign of ly, so the rows alternate between offsets 0 and -5 and the dots
    // stagger: ly = -130 gives 0, and -125 gives -5.
    for (double lx = -w / 2 + 2 + std::fmod(ly, 10.0); lx < w / 2; lx += 10) {
      fillEllipse(cr, lx, ly, 1.5, 1.2, rgb(80, 74, 72), 0.7);
    }
  }
  cairo_restore(cr);
  // Viewfinder and rangefinder windows.
  roundedRect(cr, -146, top + 14, 54, 26, 4);
  setColor(cr, rgb(40, 44, 52));
  cairo_fill(cr);
  roundedRect(cr, -140, top + 18, 18, 8, 3);
  setColor(cr, kWhite, 0.5);
  cairo_fill(cr);
  roundedRect(cr, 98, top + 16, 30, 22, 4);
  setColor(cr, rgb(120, 110, 90));
  cairo_fill(cr);
  // Strap lugs.
  for (double side : {-1.0, 1.0}) fillEllipse(cr, side * (w / 2 + 4), top + 36, 6, 9, darker(kSteel, 0.2));
  // The lens: barrel, focus ring, glass with coloured reflections.
  const double lx = 0, ly = top + 108;
  softShadow(cr, 10, 0.5, 6, 8, [&](cairo_t* c) { ellipsePath(c, lx, ly, 92, 92); });
  for (auto [r, c] :
       {std::pair{92.0, rgb(46, 44, 46)}, std::pair{78.0, rgb(70, 68, 70)}, std::pair{64.0, rgb(34, 34, 38)}}) {
    ellipsePath(cr, lx, ly, r, r);
    sphereSource(cr, lx, ly, r, c);
    cairo_fill(cr);
  }
  // Seventy-two knurls sit on the focus ring, one every 5 degrees, between radius 80 and 90.
  for (int i = 0; i < 72; ++i) {
    const double a = i * kPi / 36;
    cairo_move_to(cr, lx + std::cos(a) * 80, ly + std::sin(a) * 80);
    cairo_line_to(cr, lx + std::cos(a) * 90, ly + std::sin(a) * 90);
  }
  setColor(cr, rgb(100, 98, 100), 0.6);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  ellipsePath(cr, lx, ly, 50, 50);
  cairo_pattern_t* p = cairo_pattern_create_radial(lx - 14, ly - 16, 4, lx, ly, 52);
  cairo_pattern_add_color_stop_rgb(p, 0, 0.45, 0.42, 0.6);
  cairo_pattern_add_color_stop_rgb(p, 0.5, 0.16, 0.18, 0.28);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.06, 0.06, 0.1);
  cairo_set_source(cr, p);
  cairo_pattern_destroy(p);
  cairo_fill(cr);
  fillEllipse(cr, lx - 16, ly - 18, 14, 9, kWhite, 0.55);
  fillEllipse(cr, lx + 18, ly + 16, 6, 4, rgb(200, 170, 230), 0.45);
  ellipsePath(cr, lx, ly, 70, 70);
  setColor(cr, kWhite, 0.18);
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void openNotebook(cairo_t* cr, Rng& rng, double x, double y, double s, double angle, RGB cover) {
  // The notebook is centred on the spine and rotated by angle. Each page is 190 by 270, on a cover
  // 8 larger all round.
  begin(cr, x, y, s);
  cairo_rotate(cr, angle);
  const double pw = 190, ph = 270;
  softShadow(cr, 12, 0.45, 10, 14, [&](cairo_t* c) { roundedRect(c, -pw - 8, -ph / 2 - 8, 2 * pw + 16, ph + 16, 10); });
  roundedRect(cr, -pw - 8, -ph / 2 - 8, 2 * pw + 16, ph + 16, 10);
  setColor(cr, cover);
  cairo_fill(cr);
  // Each page is drawn with x scaled by side, so one pass draws the right page and the next draws
  // its mirror. The gradient runs from the shadow at the spine to near white at the outer edge.
  for (double side : {-1.0, 1.0}) {
    cairo_save(cr);
    cairo_scale(cr, side, 1);
    cairo_rectangle(cr, 0, -ph / 2, pw, ph);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, pw, 0);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.78, 0.75, 0.7);
    cairo_pattern_add_color_stop_rgb(p, 0.12, kLight.r, kLight.g, kLight.b);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.99, 0.98, 0.96);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
    cairo_fill(cr);
    for (double ly = -ph / 2 + 30; ly < ph / 2 - 14; ly += 18) {
      cairo_move_to(cr, 18, ly);
      cairo_line_to(cr, pw - 12, ly);
    }
    setColor(cr, kSky, 0.8);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_restore(cr);
  }
  // Handwriting on the left page: loops of varying height along the lines.
  for (double ly = -ph / 2 + 30; ly < ph / 2 - 60; ly += 18) {
    double hx = -pw + 20;
    const double end = -16 - rng.range(0, 70);
    cairo_move_to(cr, hx, ly - 2);
    while (hx < end) {
      const double step = rng.range(4, 8), rise = rng.range(3, ly < -ph / 2 + 40 ? 12 : 9);
      cairo_curve_to(cr, hx + step * 0.3, ly - rise, hx + step * 0.9, ly - rise, hx + step, ly - 1);
      hx += step;
      if (rng.uniform() < 0.12) {
        hx += 8;
        cairo_move_to(cr, hx, ly - 2);
      }
    }
  }
  setColor(cr, rgb(52, 66, 98), 0.85);
  cairo_set_line_width(cr, 1.3);
  cairo_stroke(cr);
  // A red ribbon marker hanging from the spine.
  cairo_move_to(cr, -2, -ph / 2);
  cairo_curve_to(cr, 30, -20, -20, 60, 20, ph / 2 + 40);
  setColor(cr, kAccent);
  cairo_set_line_width(cr, 6);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void fountainPen(cairo_t* cr, double x, double y, double s, double angle) {
  // Laid along the rotated x axis, with the nib at +150 and the capped end at -150. The nib runs
  // from 104 to 150 with its slit and breather hole, and the grip from 70 to 108. The barrel runs
  // from -150 to 74 with a highlight line, a gold ring sits at -40, and the clip lies along the
  // top at the capped end.
  begin(cr, x, y, s);
  cairo_rotate(cr, angle);
  softShadow(cr, 5, 0.45, 6, 8, [&](cairo_t* c) { roundedRect(c, -150, -11, 300, 22, 11); });
  // Nib, grip, barrel, gold ring and the capped end with its clip.
  cairo_move_to(cr, 150, 0);
  cairo_curve_to(cr, 136, -4, 118, -10, 104, -9);
  cairo_line_to(cr, 104, 9);
  cairo_curve_to(cr, 118, 10, 136, 4, 150, 0);
  cairo_close_path(cr);
  verticalSource(cr, -10, 10, lighter(kBrass, 0.4), darker(kBrass, 0.2));
  cairo_fill(cr);
  cairo_move_to(cr, 112, 0);
  cairo_line_to(cr, 146, 0);
  setColor(cr, darker(kBrass, 0.5));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  fillEllipse(cr, 118, 0, 2, 2, darker(kBrass, 0.5));
  roundedRect(cr, 70, -9, 38, 18, 6);
  verticalSource(cr, -9, 9, rgb(70, 70, 74), rgb(24, 24, 28));
  cairo_fill(cr);
  roundedRect(cr, -150, -11, 224, 22, 11);
  verticalSource(cr, -11, 11, rgb(60, 84, 80), rgb(20, 36, 34));
  cairo_fill(cr);
  cairo_rectangle(cr, -150, -6, 224, 3);
  setColor(cr, kWhite, 0.25);
  cairo_fill(cr);
  cairo_rectangle(cr, -40, -11, 7, 22);
  verticalSource(cr, -11, 11, lighter(kBrass, 0.4), darker(kBrass, 0.25));
  cairo_fill(cr);
  roundedRect(cr, -136, -15, 84, 7, 3.5);
  verticalSource(cr, -15, -8, lighter(kBrass, 0.4), darker(kBrass, 0.2));
  cairo_fill(cr);
  cairo_restore(cr);
}

namespace {

// A key from its bow (at 0, 0) along +x.
void key(cairo_t* cr, double length, RGB metal) {
  // The bow is a disc with a hole. The even-odd rule makes the hole, and the rule is set back to
  // winding so the blade fills solid.
  softShadow(cr, 4, 0.45, 4, 6, [&](cairo_t* c) {
    ellipsePath(c, 0, 0, 26, 26);
    cairo_rectangle(c, 20, -7, length - 20, 14);
  });
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  ellipsePath(cr, 0, 0, 26, 26);
  ellipsePath(cr, -10, 0, 7, 7);
  sphereSource(cr, 0, 0, 28, metal);
  cairo_fill(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  // The blade with its cuts on one side.
  cairo_move_to(cr, 22, -8);
  cairo_line_to(cr, length, -8);
  cairo_line_to(cr, length + 6, -2);
  // The cuts are made walking back from the tip, 14 units at a time, while bx > 44. Their depth,
  // (k * 7 % 5) * 2.2 + 4, repeats every five cuts: 4, 8.4, 12.8, 6.2, 10.6.
  double bx = length;
  cairo_line_to(cr, bx, 8);
  int k = 0;
  while (bx > 44) {
    const double depth = (k * 7 % 5) * 2.2 + 4;
    cairo_line_to(cr, bx - 4, 8 + depth);
    cairo_line_to(cr, bx - 9, 8 + depth);
    cairo_line_to(cr, bx - 13, 8);
    bx -= 14;
    ++k;
  }
  cairo_line_to(cr, 22, 8);
  cairo_close_path(cr);
  verticalSource(cr, -8, 18, lighter(metal, 0.35), darker(metal, 0.2));
  cairo_fill(cr);
  cairo_move_to(cr, 30, 0);
  cairo_line_to(cr, length - 4, 0);
  setColor(cr, darker(metal, 0.35), 0.6);
  cairo_set_line_width(cr, 1.4);
  cairo_stroke(cr);
}

}  // namespace

void keyRing(cairo_t* cr, Rng& rng, double x, double y, double s) {
  // The keys are drawn first, each rotated about the ring's centre and set 50 out, so the ring
  // drawn afterwards lies over their bows. The leather fob hangs at 2.5 rad plus one small random
  // turn, which is the only Rng draw here.
  begin(cr, x, y, s);
  // Keys hang from the ring at different angles; each is drawn from its bow.
  const double ringR = 34;
  struct KeySpec {
    double angle, length;
    RGB metal;
  };
  const KeySpec keys[] = {{0.35, 150, kBrass}, {1.2, 128, kSteel}, {-0.5, 118, lighter(kSteel, 0.1)}};
  for (const auto& k : keys) {
    cairo_save(cr);
    cairo_rotate(cr, k.angle);
    cairo_translate(cr, ringR + 16, 0);
    key(cr, k.length, k.metal);
    cairo_restore(cr);
  }
  // The shadow's two discs, under the even-odd rule, make a ring.
  softShadow(cr, 3, 0.5, 3, 5, [&](cairo_t* c) {
    ellipsePath(c, 0, 0, ringR + 3, ringR + 3);
    ellipsePath(c, 0, 0, ringR - 3, ringR - 3);
    cairo_set_fill_rule(c, CAIRO_FILL_RULE_EVEN_ODD);
  });
  ellipsePath(cr, 0, 0, ringR, ringR);
  setColor(cr, darker(kSteel, 0.25));
  cairo_set_line_width(cr, 5);
  cairo_stroke(cr);
  ellipsePath(cr, -1, -1, ringR, ringR);
  setColor(cr, lighter(kSteel, 0.5), 0.7);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  // The keychain: a stitched leather tag on a small ring.
  cairo_save(cr);
  cairo_rotate(cr, 2.5 + rng.range(-0.1, 0.1));
  cairo_translate(cr, ringR + 6, 0);
  ellipsePath(cr, 8, 0, 10, 10);
  setColor(cr, kBrass);
  cairo_set_line_width(cr, 3.5);
  cairo_stroke(cr);
  cairo_translate(cr, 18, 0);
  softShadow(cr, 5, 0.45, 5, 7, [&](cairo_t* c) { roundedRect(c, 0, -24, 110, 48, 20); });
  roundedRect(cr, 0, -24, 110, 48, 20);
  verticalSource(cr, -24, 24, lighter(kAccent, 0.12), darker(kAccent, 0.2));
  cairo_fill(cr);
  roundedRect(cr, 6, -18, 98, 36, 15);
  setColor(cr, kLight, 0.8);
  cairo_set_line_width(cr, 1.2);
  cairo_set_dash(cr, std::array<double, 2>{5, 4}.data(), 2, 0);
  cairo_stroke(cr);
  cairo_set_dash(cr, nullptr, 0, 0);
  fillEllipse(cr, 14, 0, 5, 5, darker(kAccent, 0.45));
  cairo_restore(cr);
  cairo_restore(cr);
}

void topBowl(cairo_t* cr, Rng& rng, double x, double y, double r, RGB glaze, int food) {
  // Seen from above in the caller's space, centred at (x, y). The inside is lit from a point a
  // quarter of r down and to the right of the centre, the opposite side from the outside's
  // upper-left light, as a hollow would be lit. food 0 fills the bowl with rice, and any other
  // value fills it with soup.
  softShadow(cr, r * 0.12, 0.45, r * 0.1, r * 0.14, [&](cairo_t* c) { ellipsePath(c, x, y, r, r); });
  ellipsePath(cr, x, y, r, r);
  sphereSource(cr, x, y, r, glaze);
  cairo_fill(cr);
  // The rim band and the inside, lit from the far side.
  ellipsePath(cr, x, y, r * 0.96, r * 0.96);
  setColor(cr, kDenim, 0.75);
  cairo_set_line_width(cr, r * 0.05);
  cairo_stroke(cr);
  ellipsePath(cr, x, y, r * 0.9, r * 0.9);
  cairo_pattern_t* p = cairo_pattern_create_radial(x + r * 0.25, y + r * 0.25, r * 0.1, x, y, r * 0.9);
  const RGB a = lighter(glaze, 0.3), b = darker(glaze, 0.2);
  cairo_pattern_add_color_stop_rgb(p, 0, a.r, a.g, a.b);
  cairo_pattern_add_color_stop_rgb(p, 1, b.r, b.g, b.b);
  cairo_set_source(cr, p);
  cairo_pattern_destroy(p);
  cairo_fill(cr);
  if (food == 0) {
    // Rice: a white mound of grains.
    ellipsePath(cr, x, y, r * 0.76, r * 0.76);
    sphereSource(cr, x, y, r * 0.76, rgb(246, 244, 236));
    cairo_fill(cr);
    for (int i = 0; i < 220; ++i) {
      // Taking the square root of a uniform draw for the distance spreads the grains evenly over
      // the disc rather than crowding the centre. Each of the 220 grains takes four draws.
      const double a2 = rng.range(0, 2 * kPi), d = std::sqrt(rng.uniform()) * r * 0.72;
      cairo_save(cr);
      cairo_translate(cr, x + std::cos(a2) * d, y + std::sin(a2) * d);
      cairo_rotate(cr, rng.range(0, kPi));
      ellipsePath(cr, 0, 0, r * 0.05, r * 0.025);
      const bool lit = rng.uniform() < 0.6;
      setColor(cr, lit ? kWhite : rgb(210, 206, 196), 0.85);
      cairo_fill(cr);
      cairo_restore(cr);
    }
  } else {
    // Miso soup with tofu and spring onion.
    ellipsePath(cr, x, y, r * 0.8, r * 0.8);
    cairo_pattern_t* soup = cairo_pattern_create_radial(x - r * 0.2, y - r * 0.2, r * 0.05, x, y, r * 0.8);
    cairo_pattern_add_color_stop_rgb(soup, 0, 0.86, 0.7, 0.48);
    cairo_pattern_add_color_stop_rgb(soup, 1, 0.66, 0.48, 0.3);
    cairo_set_source(cr, soup);
    cairo_pattern_destroy(soup);
    cairo_fill(cr);
    // Six tofu cubes take three draws each, then fourteen onion rings take two draws each, all
    // within the soup.
    for (int i = 0; i < 6; ++i) {
      const double a2 = rng.range(0, 2 * kPi), d = rng.range(0.1, 0.55) * r;
      cairo_save(cr);
      cairo_translate(cr, x + std::cos(a2) * d, y + std::sin(a2) * d);
      cairo_rotate(cr, rng.range(0, kPi));
      roundedRect(cr, -r * 0.09, -r * 0.09, r * 0.18, r * 0.18, 2);
      setColor(cr, rgb(250, 246, 232));
      cairo_fill(cr);
      cairo_restore(cr);
    }
    for (int i = 0; i < 14; ++i) {
      const double a2 = rng.range(0, 2 * kPi), d = rng.range(0.05, 0.65) * r;
      ellipsePath(cr, x + std::cos(a2) * d, y + std::sin(a2) * d, r * 0.045, r * 0.045);
      setColor(cr, kGreen);
      cairo_fill(cr);
      ellipsePath(cr, x + std::cos(a2) * d, y + std::sin(a2) * d, r * 0.02, r * 0.02);
      setColor(cr, kLight);
      cairo_fill(cr);
    }
  }
}

void chopsticks(cairo_t* cr, double x, double y, double length, double angle, RGB lacquer) {
  // Centred at (x, y) along the rotated x axis. The rest sits 18% of the length right of the
  // centre. Each stick lies 9 either side of the axis and tapers from 12 wide at -length/2 to 5 at
  // +length/2, with a brass band over its first 28% and an accent line just after it.
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, angle);
  // The rest they lie on.
  softShadow(cr, 4, 0.4, 4, 6, [&](cairo_t* c) { roundedRect(c, length * 0.18, -24, 30, 48, 14); });
  roundedRect(cr, length * 0.18, -24, 30, 48, 14);
  cylinderSource(cr, length * 0.18, length * 0.18 + 30, kLight, 0.3);
  cairo_fill(cr);
  for (double off : {-9.0, 9.0}) {
    softShadow(cr, 4, 0.45, 5, 8, [&](cairo_t* c) {
      cairo_move_to(c, -length / 2, off - 5);
      cairo_line_to(c, length / 2, off - 2);
      cairo_line_to(c, length / 2, off + 2);
      cairo_line_to(c, -length / 2, off + 5);
      cairo_close_path(c);
    });
    cairo_move_to(cr, -length / 2, off - 6);
    cairo_line_to(cr, length / 2, off - 2.5);
    cairo_line_to(cr, length / 2, off + 2.5);
    cairo_line_to(cr, -length / 2, off + 6);
    cairo_close_path(cr);
    verticalSource(cr, off - 6, off + 6, lighter(lacquer, 0.35), darker(lacquer, 0.25));
    cairo_fill(cr);
    cairo_rectangle(cr, -length / 2, off - 5, length * 0.28, 10);
    setColor(cr, kBrass, 0.8);
    cairo_fill(cr);
    cairo_rectangle(cr, -length / 2 + length * 0.28, off - 5, 4, 10);
    setColor(cr, kAccent);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

void glassesCase(cairo_t* cr, double x, double y, double s, double angle, RGB leather) {
  // Centred and rotated: a 300 by 96 leather case, with the lid's upper half lit, a brass catch
  // below the seam, dashed stitching inset about 8 from the edge, and a faint sheen along the top.
  begin(cr, x, y, s);
  cairo_rotate(cr, angle);
  softShadow(cr, 10, 0.45, 10, 12, [&](cairo_t* c) { roundedRect(c, -150, -48, 300, 96, 40); });
  roundedRect(cr, -150, -48, 300, 96, 40);
  verticalSource(cr, -48, 48, lighter(leather, 0.2), darker(leather, 0.25));
  cairo_fill(cr);
  // The domed lid catches the light along its top.
  roundedRect(cr, -138, -40, 276, 40, 20);
  verticalSource(cr, -40, 0, lighter(leather, 0.3), leather);
  cairo_fill(cr);
  roundedRect(cr, -10, 2, 20, 12, 3);
  verticalSource(cr, 2, 14, lighter(kBrass, 0.3), darker(kBrass, 0.2));
  cairo_fill(cr);
  // The seam of the lid and stitching along it.
  cairo_move_to(cr, -148, 4);
  cairo_curve_to(cr, -40, 6, 40, 6, 148, 4);
  setColor(cr, darker(leather, 0.4), 0.7);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  roundedRect(cr, -141, -40, 282, 80, 34);
  setColor(cr, kLight, 0.55);
  cairo_set_line_width(cr, 1.2);
  cairo_set_dash(cr, std::array<double, 2>{5, 4}.data(), 2, 0);
  cairo_stroke(cr);
  cairo_set_dash(cr, nullptr, 0, 0);
  fillEllipse(cr, -50, -28, 70, 7, kWhite, 0.18);
  cairo_restore(cr);
}

void closedBook(cairo_t* cr, double x, double y, double w, double h, double angle, RGB cover) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, angle);
  softShadow(cr, 14, 0.5, 12, 16, [&](cairo_t* c) { cairo_rectangle(c, -w / 2, -h / 2, w, h); });
  // The pages show along the edge below and to the right.
  cairo_rectangle(cr, -w / 2 + 6, -h / 2 + 6, w, h);
  setColor(cr, kCream);
  cairo_fill(cr);
  for (int i = 1; i < 5; ++i) {
    cairo_move_to(cr, -w / 2 + 6, h / 2 + 6 - i * 1.3);
    cairo_line_to(cr, w / 2 + 6 - i * 1.3, h / 2 + 6 - i * 1.3);
    cairo_line_to(cr, w / 2 + 6 - i * 1.3, -h / 2 + 6);
  }
  setColor(cr, kBorder, 0.5);
  cairo_set_line_width(cr, 0.6);
  cairo_stroke(cr);
  roundedRect(cr, -w / 2, -h / 2, w, h, 4);
  cairo_pattern_t* p = cairo_pattern_create_linear(-w / 2, -h / 2, w / 2, h / 2);
  const RGB a = lighter(cover, 0.12), b = darker(cover, 0.12);
  cairo_pattern_add_color_stop_rgb(p, 0, a.r, a.g, a.b);
  cairo_pattern_add_color_stop_rgb(p, 1, b.r, b.g, b.b);
  cairo_set_source(cr, p);
  cairo_pattern_destroy(p);
  cairo_fill(cr);
  // The spine's hinge and a blind-stamped title panel.
  cairo_rectangle(cr, -w / 2, -h / 2, w * 0.09, h);
  setColor(cr, darker(cover, 0.2), 0.8);
  cairo_fill(cr);
  cairo_move_to(cr, -w / 2 + w * 0.11, -h / 2);
  cairo_line_to(cr, -w / 2 + w * 0.11, h / 2);
  setColor(cr, darker(cover, 0.35), 0.7);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  roundedRect(cr, -w * 0.25, -h * 0.32, w * 0.56, h * 0.16, 3);
  setColor(cr, kBrass, 0.8);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void stickyNote(cairo_t* cr, Rng& rng, double x, double y, double size, double angle, RGB paper, int sheets) {
  // A pad of `sheets` notes, each `size` across, centred at (x, y). The sheets under the top one
  // are drawn from the deepest up, each step shifted 1.2 right and 1.6 down and darkened by a
  // further 0.01; with one sheet or fewer, only the top is drawn. For example, sheets = 4 draws
  // offsets (3.6, 4.8), (2.4, 3.2) and (1.2, 1.6), then the top sheet at 0.
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, angle);
  const double h = size / 2;
  softShadow(cr, 8, 0.35, 6, 10, [&](cairo_t* c) { cairo_rectangle(c, -h, -h, size, size); });
  for (int i = sheets - 1; i > 0; --i) {
    cairo_rectangle(cr, -h + i * 1.2, -h + i * 1.6, size, size);
    setColor(cr, darker(paper, 0.08 + i * 0.01));
    cairo_fill(cr);
  }
  // The top sheet lifts a little at its lower edge, so it is lit unevenly.
  cairo_move_to(cr, -h, -h);
  cairo_line_to(cr, h, -h);
  cairo_line_to(cr, h, h - 4);
  cairo_curve_to(cr, h * 0.3, h + 2, -h * 0.3, h + 2, -h, h);
  cairo_close_path(cr);
  verticalSource(cr, -h, h, lighter(paper, 0.12), darker(paper, 0.06));
  cairo_fill(cr);
  cairo_rectangle(cr, -h, -h, size, size * 0.18);
  setColor(cr, darker(paper, 0.04), 0.5);
  cairo_fill(cr);
  // A few lines of quick writing.
  for (int line = 0; line < 3; ++line) {
    double sx = -h + size * 0.14;
    const double ly = -h + size * (0.36 + line * 0.18), end = h - size * rng.range(0.12, 0.4);
    cairo_move_to(cr, sx, ly);
    while (sx < end) {
      const double step = rng.range(5, 9);
      cairo_curve_to(cr, sx + step * 0.3, ly - rng.range(3, 10), sx + step * 0.8, ly - rng.range(2, 9), sx + step, ly);
      sx += step;
    }
  }
  setColor(cr, kText, 0.85);
  cairo_set_line_width(cr, 1.6);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void cuttingBoard(cairo_t* cr, Rng& rng, double x, double y, double w, double h, double angle) {
  // outline is the board and its handle tab as one path of two overlapping rounded rectangles, so
  // under the winding rule they fill or clip as one shape. The wood covers a rectangle from -w/2 -
  // 10 to w/2 + 90, which reaches past the tab's end at w/2 + 70.
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, angle);
  auto outline = [&](cairo_t* c) {
    roundedRect(c, -w / 2, -h / 2, w, h, 26);
    roundedRect(c, w / 2 - 10, -32, 80, 64, 30);
  };
  softShadow(cr, 14, 0.5, 14, 18, outline);
  // The edge: stroked first, so the wood covers its inner half and the seams inside.
  outline(cr);
  setColor(cr, darker(kPine, 0.35));
  cairo_set_line_width(cr, 5);
  cairo_stroke(cr);
  cairo_save(cr);
  outline(cr);
  cairo_clip(cr);
  woodSurface(cr, rng, -w / 2 - 10, -h / 2, w + 100, h, kPine, 40, false);
  cairo_restore(cr);
  // The hanging hole in the handle shows the counter below.
  ellipsePath(cr, w / 2 + 40, 0, 13, 13);
  setColor(cr, darker(kLight, 0.3));
  cairo_fill(cr);
  cairo_restore(cr);
}

void knife(cairo_t* cr, double x, double y, double s, double angle) {
  // Laid along the rotated x axis. The blade runs from the bolster at 0 to the point at -184,
  // straight on top and curving up along the edge, with a light line just inside the edge. The
  // bolster runs from 0 to 12, and the walnut handle from 12 to 162 with three rivets.
  begin(cr, x, y, s);
  cairo_rotate(cr, angle);
  softShadow(cr, 5, 0.45, 6, 8, [&](cairo_t* c) {
    cairo_move_to(c, -170, -20);
    cairo_line_to(c, 160, -20);
    cairo_line_to(c, 160, 14);
    cairo_line_to(c, -170, 14);
    cairo_close_path(c);
  });
  // The blade: spine straight, edge curving up to the point.
  cairo_move_to(cr, 0, -22);
  cairo_line_to(cr, -150, -22);
  cairo_curve_to(cr, -170, -20, -180, -12, -184, -8);
  cairo_curve_to(cr, -150, 12, -60, 22, 0, 22);
  cairo_close_path(cr);
  verticalSource(cr, -22, 22, lighter(kSteel, 0.5), darker(kSteel, 0.1));
  cairo_fill(cr);
  cairo_move_to(cr, -176, -6);
  cairo_curve_to(cr, -150, 10, -60, 18, 0, 18);
  setColor(cr, kWhite, 0.7);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  // The bolster and handle with rivets.
  cairo_rectangle(cr, 0, -22, 12, 44);
  verticalSource(cr, -22, 22, lighter(kSteel, 0.3), darker(kSteel, 0.3));
  cairo_fill(cr);
  roundedRect(cr, 12, -16, 150, 32, 14);
  verticalSource(cr, -16, 16, lighter(kWalnut, 0.15), darker(kWalnut, 0.35));
  cairo_fill(cr);
  for (double rx : {44.0, 86.0, 128.0}) fillEllipse(cr, rx, 0, 5, 5, lighter(kSteel, 0.3));
  cairo_restore(cr);
}

void tomato(cairo_t* cr, double x, double y, double r, double angle) {
  // In the caller's space, centred at (x, y), and slightly flatter than round. The calyx is five
  // leaf shapes every 72 degrees about a point just off the centre, turned by angle, with the stem
  // on top.
  softShadow(cr, r * 0.15, 0.5, r * 0.12, r * 0.16, [&](cairo_t* c) { ellipsePath(c, x, y, r, r * 0.95); });
  ellipsePath(cr, x, y, r, r * 0.95);
  sphereSource(cr, x, y, r, rgb(204, 70, 52));
  cairo_fill(cr);
  fillEllipse(cr, x - r * 0.38, y - r * 0.42, r * 0.22, r * 0.12, kWhite, 0.45);
  // The green calyx: a five-pointed star with a stem.
  cairo_save(cr);
  cairo_translate(cr, x + r * 0.05, y + r * 0.02);
  cairo_rotate(cr, angle);
  for (int i = 0; i < 5; ++i) {
    cairo_save(cr);
    cairo_rotate(cr, i * 2 * kPi / 5);
    leafPath(cr, r * 0.42, r * 0.09);
    setColor(cr, rgb(98, 132, 66));
    cairo_fill(cr);
    cairo_restore(cr);
  }
  fillEllipse(cr, 0, 0, r * 0.08, r * 0.08, rgb(120, 150, 80));
  cairo_restore(cr);
}

void cucumberSlice(cairo_t* cr, Rng& rng, double x, double y, double r) {
  // Skin, flesh and a paler core, then three pairs of seeds a third of the way out, 120 degrees
  // apart, with each seed of a pair 0.1 r to either side along the radius. The angle is drawn once
  // per seed, six draws in all.
  softShadow(cr, 4, 0.4, 3, 5, [&](cairo_t* c) { ellipsePath(c, x, y, r, r); });
  fillEllipse(cr, x, y, r, r, rgb(86, 122, 64));
  fillEllipse(cr, x, y, r * 0.88, r * 0.88, rgb(206, 226, 170));
  fillEllipse(cr, x, y, r * 0.55, r * 0.55, rgb(184, 210, 150));
  for (int i = 0; i < 3; ++i) {
    for (double d : {-1.0, 1.0}) {
      const double a = i * 2 * kPi / 3 + rng.range(-0.1, 0.1);
      cairo_save(cr);
      cairo_translate(cr, x + std::cos(a) * r * 0.3 + d * 0.0, y + std::sin(a) * r * 0.3);
      cairo_rotate(cr, a);
      ellipsePath(cr, d * r * 0.1, 0, r * 0.09, r * 0.05);
      setColor(cr, rgb(240, 244, 214));
      cairo_fill(cr);
      cairo_restore(cr);
    }
  }
  fillEllipse(cr, x - r * 0.3, y - r * 0.3, r * 0.3, r * 0.15, kWhite, 0.3);
}

void carrot(cairo_t* cr, Rng& rng, double x, double y, double s, double angle) {
  // Laid along the rotated x axis: the root runs from its top at 0 to the tip at 240, and the
  // leafy top fans out towards -x. The leaves are drawn before the root, so the root hides where
  // the stems start. Each of the seven stems takes one draw and carries four leaflets alternating
  // ±0.6 rad from it.
  begin(cr, x, y, s);
  cairo_rotate(cr, angle);
  const RGB orange = rgb(222, 128, 62);
  auto body = [&](cairo_t* c) {
    cairo_move_to(c, 0, -20);
    cairo_curve_to(c, 80, -18, 180, -8, 240, 0);
    cairo_curve_to(c, 180, 8, 80, 20, 0, 20);
    cairo_curve_to(c, -8, 20, -8, -20, 0, -20);
    cairo_close_path(c);
  };
  softShadow(cr, 6, 0.45, 6, 9, body);
  // Its leafy top.
  for (int i = 0; i < 7; ++i) {
    const double a = kPi + rng.range(-0.5, 0.5);
    cairo_move_to(cr, -2, 0);
    cairo_line_to(cr, std::cos(a) * 110, std::sin(a) * 110);
    setColor(cr, darker(kLeaf, 0.2));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    for (int j = 1; j <= 4; ++j) {
      const double t = j / 4.5;
      leaf(cr, std::cos(a) * 110 * t, std::sin(a) * 110 * t, 22, 6, a + (j % 2 ? 0.6 : -0.6), kLeaf);
    }
  }
  body(cr);
  verticalSource(cr, -20, 20, lighter(orange, 0.2), darker(orange, 0.2));
  cairo_fill(cr);
  for (int i = 0; i < 9; ++i) {
    // The ridge's half-height, 16 (1 - rx / 250), shrinks towards the tip roughly as the body
    // does; rx = 125 gives 8. Each ridge takes four draws.
    const double rx = rng.range(20, 210), half = 16 * (1 - rx / 250);
    cairo_move_to(cr, rx, rng.range(-half, 0));
    cairo_line_to(cr, rx + rng.range(-3, 3), rng.range(0, half));
    setColor(cr, darker(orange, 0.3), 0.5);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

}  // namespace sampleart
