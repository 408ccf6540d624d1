/*
 * Draws the artwork of the watermark templates and sample packs onto a Cairo context, along with
 * the text helpers they use. Each template is a function that takes the context and a box size.
 * drawings() maps every image stem to one of them, and drawWatermarkImage runs the match between
 * cairo_save and cairo_restore, so any state it leaves stays inside. Shapes with a shadow build
 * their path in a lambda, hand it to dropShadow first, then build it again on the real context to
 * fill or stroke. Text goes through a Pango layout that is made per call, measured or shown, then
 * released.
 */
#include "tools/icons/watermark_art.h"

#include <pango/pangocairo.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

#include "tools/sampleart/canvas.h"
#include "tools/sampleart/scenes.h"

namespace kvtools {

namespace {

using sampleart::kPi;
using sampleart::RGB;
using sampleart::rgb;
using sampleart::setColor;

// Colours shared by several templates; kAccent links the badge, the bubble border and the rule
// line.
constexpr RGB kWhite = rgb(255, 255, 255);
constexpr RGB kAccent = rgb(187, 94, 78);
constexpr RGB kSeal = rgb(196, 52, 40);
constexpr RGB kCream = rgb(250, 244, 230);
// Font families requested from Pango by name; seal characters use the first, all other text the
// second.
constexpr char kBookFamily[] = "AR PL SungtiL GB";
constexpr char kSansFamily[] = "Noto Sans CJK SC";

// Adds a closed circle as its own sub-path, so no line joins it to the previous current point and
// several circles can share one cairo_fill.
void circle(cairo_t* cr, double cx, double cy, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  cairo_close_path(cr);
}

// Sets the colour, the width and round caps and joins, then strokes, which consumes the current
// path; the cap and join stay set on cr afterwards.
void stroke(cairo_t* cr, RGB c, double width, double alpha = 1) {
  setColor(cr, c, alpha);
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

// `text` centred on (cx, cy).
void centredText(cairo_t* cr, const std::string& text, const std::string& family, double size, double cx, double cy) {
  // Logical extents are used, so the centring covers the line's full height, not just its ink; the
  // top-left corner is moved back by half of each.
  double w = 0, h = 0;
  measureText(cr, text, family, size, &w, &h);
  drawTextAt(cr, text, family, size, cx - w / 2, cy - h / 2);
}

// A soft drop shadow under whatever `path` traces, for images lying on a photo.
void dropShadow(cairo_t* cr, double blur, double dy, const std::function<void(cairo_t*)>& path) {
  // Opacity is always 0.35 with no sideways offset; callers choose only the blur and the vertical
  // drop. The callback gets the context to trace on as its argument, and every caller builds on
  // that argument rather than on cr.
  sampleart::softShadow(cr, blur, 0.35, 0, dy, path);
}

// --- the default templates ---

void tagBadge(cairo_t* cr, double w, double h) {
  // The radius stays 1.5 units inside the box, so the 1.4-wide white ring, half of which lies
  // outside the circle, is not cut off.
  const double r = std::min(w, h) / 2 - 1.5;
  dropShadow(cr, 3, 1, [&](cairo_t* c) { circle(c, w / 2, h / 2, r); });
  circle(cr, w / 2, h / 2, r);
  setColor(cr, kAccent);
  // fill_preserve keeps the circle so the white ring strokes exactly the same outline.
  cairo_fill_preserve(cr);
  stroke(cr, kWhite, 1.4);
  // A price tag, tilted, with its eyelet.
  cairo_save(cr);
  // In the rotated frame the tag points along +x, from -9 to 11; a turn of minus a quarter pi
  // points it up and to the right.
  cairo_translate(cr, w / 2, h / 2);
  cairo_rotate(cr, -kPi / 4);
  cairo_move_to(cr, -9, -6);
  cairo_line_to(cr, 5, -6);
  cairo_line_to(cr, 11, 0);
  cairo_line_to(cr, 5, 6);
  cairo_line_to(cr, -9, 6);
  cairo_close_path(cr);
  setColor(cr, kWhite);
  cairo_fill(cr);
  // The eyelet sits near the point and is filled with the badge colour, so it reads as a hole
  // through the white tag.
  circle(cr, 4.5, 0, 1.8);
  setColor(cr, kAccent);
  cairo_fill(cr);
  cairo_restore(cr);
}

void bubble(cairo_t* cr, double w, double h) {
  // Body plus tail, shared by the shadow and the fill. The rounded body ends at h - 6 while the
  // tail's top edge is at h - 7, so the two overlap by one unit and fill without a seam; the
  // tail's tip reaches h - 1.
  auto shape = [&](cairo_t* c) {
    sampleart::roundedRect(c, 2, 2, w - 4, h - 8, 12);
    cairo_move_to(c, 26, h - 7);
    cairo_line_to(c, 22, h - 1);
    cairo_line_to(c, 36, h - 7);
    cairo_close_path(c);
  };
  dropShadow(cr, 4, 1.5, shape);
  shape(cr);
  setColor(cr, kWhite, 0.92);
  cairo_fill(cr);
  // A dashed border inset 3 units inside the body; its corner radius shrinks by the same 3, so the
  // corners stay parallel.
  sampleart::roundedRect(cr, 5, 5, w - 10, h - 14, 9);
  // The dash pattern persists on cr, so it is cleared right after this stroke; otherwise later
  // strokes would come out dashed too.
  cairo_set_dash(cr, std::array<double, 2>{2, 2}.data(), 2, 0);
  stroke(cr, kAccent, 0.6, 0.6);
  cairo_set_dash(cr, nullptr, 0, 0);
}

// A square seal in red ink with `chars` cut out in white, top to bottom, right column first.
void seal(cairo_t* cr, double w, double h, const std::vector<std::string>& chars) {
  // Everything scales with w: the inset is 6 percent of the width and the corner radius 8 percent.
  const double inset = w * 0.06;
  sampleart::roundedRect(cr, inset, inset, w - 2 * inset, h - 2 * inset, w * 0.08);
  setColor(cr, kSeal, 0.95);
  cairo_fill(cr);
  sampleart::roundedRect(cr, inset * 2.6, inset * 2.6, w - 5.2 * inset, h - 5.2 * inset, w * 0.04);
  stroke(cr, kWhite, w * 0.035, 0.9);
  setColor(cr, kWhite);
  // Characters fill columns of at most two, top to bottom. For a 100 x 100 seal the inset is 6.
  // Two characters give one column of size (100 - 42) / 2 * 0.92 = 26.68, centred at x 50 and y
  // about 50 ∓ 13.9. One character gives size 53.36 at the centre. Four give two columns, the
  // first at x about 63.9.
  const size_t n = chars.size();
  const size_t perColumn = n > 2 ? 2 : n;
  const size_t columns = (n + perColumn - 1) / perColumn;
  const double size = (h - 7 * inset) / perColumn * 0.92;
  for (size_t i = 0; i < n; ++i) {
    const size_t column = i / perColumn, row = i % perColumn;
    // Column 0 sits right of centre and every other column left of it; with a single column or a
    // single row, that offset is zero.
    const double cx = w / 2 + (columns == 1 ? 0 : (column == 0 ? 1 : -1) * size * 0.52);
    const double cy = h / 2 + (perColumn == 1 ? 0 : (row == 0 ? -1 : 1) * size * 0.52);
    centredText(cr, chars[i], kBookFamily, size, cx, cy);
  }
}

void snowflake(cairo_t* cr, double w, double h) {
  // The radius leaves 2 units so the 2.2-wide round caps stay inside the box.
  const double cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 - 2;
  // Six arms 60 degrees apart, each built in a frame rotated about the centre. Each arm carries
  // two V-shaped pairs of branches, at 45 and 70 percent of its length, and the inner pair is
  // longer (0.28 r against 0.2 r).
  auto arms = [&](cairo_t* c) {
    for (int i = 0; i < 6; ++i) {
      cairo_save(c);
      cairo_translate(c, cx, cy);
      cairo_rotate(c, i * kPi / 3);
      cairo_move_to(c, 0, 0);
      cairo_line_to(c, 0, -r);
      for (double at : {0.45, 0.7}) {
        const double len = r * (at < 0.5 ? 0.28 : 0.2);
        cairo_move_to(c, 0, -r * at);
        cairo_line_to(c, -len * 0.8, -r * at - len);
        cairo_move_to(c, 0, -r * at);
        cairo_line_to(c, len * 0.8, -r * at - len);
      }
      cairo_restore(c);
    }
  };
  // A 4-wide blue stroke of the same arms, blurred, lies under the white one as a glow.
  sampleart::blurredLayer(cr, 4, 0.55, [&](cairo_t* c) {
    arms(c);
    setColor(c, rgb(120, 170, 220));
    cairo_set_line_width(c, 4);
    cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(c);
  });
  arms(cr);
  stroke(cr, kWhite, 2.2);
  circle(cr, cx, cy, r * 0.12);
  setColor(cr, kWhite);
  cairo_fill(cr);
}

// A five-petal blossom.
void blossom(cairo_t* cr, double cx, double cy, double r, RGB petal) {
  for (int i = 0; i < 5; ++i) {
    // Petals step by 72 degrees, starting straight up. Each is a circle of half the radius centred
    // 0.55 r out, so neighbours overlap; the yellow centre is drawn last, over them.
    const double a = i * 2 * kPi / 5 - kPi / 2;
    sampleart::fillEllipse(cr, cx + std::cos(a) * r * 0.55, cy + std::sin(a) * r * 0.55, r * 0.5, r * 0.5, petal);
  }
  sampleart::fillEllipse(cr, cx, cy, r * 0.22, r * 0.22, rgb(250, 214, 90));
}

void plumBranch(cairo_t* cr, double w, double h) {
  // Blossom radii and the branch width are absolute units, not scaled with the box; only the
  // positions follow w and h.
  cairo_move_to(cr, w * 0.98, h * 0.08);
  cairo_curve_to(cr, w * 0.7, h * 0.2, w * 0.55, h * 0.45, w * 0.1, h * 0.62);
  cairo_move_to(cr, w * 0.6, h * 0.35);
  cairo_curve_to(cr, w * 0.5, h * 0.55, w * 0.45, h * 0.75, w * 0.4, h * 0.95);
  stroke(cr, rgb(86, 56, 44), 2.6);
  const RGB pink = rgb(240, 150, 170), deep = rgb(214, 90, 120);
  blossom(cr, w * 0.78, h * 0.2, 7, pink);
  blossom(cr, w * 0.42, h * 0.45, 8, deep);
  blossom(cr, w * 0.16, h * 0.58, 6, pink);
  blossom(cr, w * 0.47, h * 0.8, 6.5, pink);
  sampleart::fillEllipse(cr, w * 0.28, h * 0.52, 2.2, 2.2, deep);
  sampleart::fillEllipse(cr, w * 0.62, h * 0.3, 2, 2, deep);
}

void kite(cairo_t* cr, double w, double h) {
  // The kite's centre line is at 55 percent of the width. It spans from 2 units below the top to
  // 72 percent of the height, widest at 36 percent, which leaves room underneath for the tail.
  const double cx = w * 0.55, top = 2, mid = h * 0.36, bottom = h * 0.72;
  auto body = [&](cairo_t* c) {
    cairo_move_to(c, cx, top);
    cairo_line_to(c, cx + w * 0.3, mid);
    cairo_line_to(c, cx, bottom);
    cairo_line_to(c, cx - w * 0.3, mid);
    cairo_close_path(c);
  };
  dropShadow(cr, 3, 1.5, body);
  // Four triangles meet on the centre line at (cx, mid): top right, top left, bottom left and
  // bottom right, each in its own colour. The white outline of the whole body goes on last, over
  // the seams.
  cairo_move_to(cr, cx, top);
  cairo_line_to(cr, cx + w * 0.3, mid);
  cairo_line_to(cr, cx, mid);
  cairo_close_path(cr);
  setColor(cr, rgb(230, 70, 60));
  cairo_fill(cr);
  cairo_move_to(cr, cx, top);
  cairo_line_to(cr, cx - w * 0.3, mid);
  cairo_line_to(cr, cx, mid);
  cairo_close_path(cr);
  setColor(cr, rgb(250, 200, 70));
  cairo_fill(cr);
  cairo_move_to(cr, cx - w * 0.3, mid);
  cairo_line_to(cr, cx, bottom);
  cairo_line_to(cr, cx, mid);
  cairo_close_path(cr);
  setColor(cr, rgb(240, 120, 60));
  cairo_fill(cr);
  cairo_move_to(cr, cx + w * 0.3, mid);
  cairo_line_to(cr, cx, bottom);
  cairo_line_to(cr, cx, mid);
  cairo_close_path(cr);
  setColor(cr, rgb(70, 140, 200));
  cairo_fill(cr);
  body(cr);
  stroke(cr, kWhite, 0.8, 0.8);
  // The tail with its bows, drifting down to the left.
  cairo_move_to(cr, cx, bottom);
  cairo_curve_to(cr, cx - 4, h * 0.82, cx - 12, h * 0.8, cx - 18, h * 0.97);
  stroke(cr, kWhite, 0.9);
  for (double t : {0.3, 0.62, 0.9}) {
    // The bows follow the tail only roughly: x moves linearly with t over 18 units, and y from
    // bottom to 97 percent of h. Each bow is a bowtie whose path crosses itself at (x, y); under
    // the default winding rule both halves fill.
    const double x = cx - 18 * t - 1, y = bottom + (h * 0.97 - bottom) * t;
    cairo_move_to(cr, x - 3, y - 2);
    cairo_line_to(cr, x + 3, y + 2);
    cairo_line_to(cr, x + 3, y - 2);
    cairo_line_to(cr, x - 3, y + 2);
    cairo_close_path(cr);
    setColor(cr, rgb(230, 70, 60));
    cairo_fill(cr);
  }
}

void rainFrame(cairo_t* cr, double w, double h) {
  // A constant seed. Each rng call consumes the next value, so adding, removing or reordering a
  // draw, including the short-circuited one in the skip test below, moves every later streak and
  // drop.
  sampleart::Rng rng(2604);
  // Streaks thick near the top and the sides, thinning towards the middle of the photo.
  for (int i = 0; i < 150; ++i) {
    const double x = rng.range(-20, w);
    // With a 70 percent chance, y is scaled by a second uniform value, which pulls streaks towards
    // the top.
    const double y = rng.range(-10, h * 0.55) * (rng.uniform() < 0.7 ? rng.uniform() : 1);
    const double side = std::min(x, w - x);
    // side is the distance to the nearer side edge. A streak more than 22 percent of the width in
    // from both sides and below 18 percent of the height is dropped four times in five; the third
    // draw happens only when both earlier tests pass.
    if (side > w * 0.22 && y > h * 0.18 && rng.uniform() < 0.8) continue;
    const double len = rng.range(10, 26);
    cairo_move_to(cr, x, y);
    // Streaks slant: each runs len down and a quarter of len to the right.
    cairo_line_to(cr, x + len * 0.25, y + len);
    stroke(cr, kWhite, rng.range(0.5, 1.1), rng.range(0.25, 0.55));
  }
  // Drops that landed on the lens.
  for (int i = 0; i < 18; ++i) {
    // Drops sit in bands 6 to 60 units in from the left or right edge, and no drop lies lower than
    // 70 units above the bottom.
    const double x = rng.uniform() < 0.5 ? rng.range(6, 60) : rng.range(w - 60, w - 6);
    const double y = rng.range(8, h - 70);
    const double r = rng.range(1.6, 3.6);
    // The gradient's inner circle is moved up and left of the drop's centre, giving a highlight on
    // that side that fades to a faint blue rim.
    cairo_pattern_t* p = cairo_pattern_create_radial(x - r * 0.3, y - r * 0.3, 0, x, y, r);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.85);
    cairo_pattern_add_color_stop_rgba(p, 0.6, 0.8, 0.88, 1, 0.35);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.6, 0.7, 0.85, 0.15);
    cairo_set_source(cr, p);
    // cr holds its own reference to the pattern once it is set as the source, so the pattern can
    // be released here.
    cairo_pattern_destroy(p);
    circle(cr, x, y, r);
    cairo_fill(cr);
  }
}

void tulips(cairo_t* cr, double w, double h) {
  struct Flower {
    double x, top;
    RGB color;
    double lean;
  };
  // Each head has a horizontal position, a top, a colour and a lean, which shifts the stem's
  // second control point by ten times its value.
  const Flower flowers[] = {{w * 0.28, h * 0.12, rgb(236, 80, 90), -0.12},
                            {w * 0.55, h * 0.02, rgb(250, 190, 200), 0.0},
                            {w * 0.78, h * 0.18, rgb(250, 200, 70), 0.14}};
  for (const auto& f : flowers) {
    // Stems start inside the head, 12 below its top, and all meet at (w/2, h - 1). They are drawn
    // first so the heads cover their ends.
    cairo_move_to(cr, f.x, f.top + 12);
    cairo_curve_to(cr, f.x, h * 0.6, w * 0.5 + f.lean * 10, h * 0.8, w * 0.5, h - 1);
    stroke(cr, rgb(88, 150, 80), 1.6);
  }
  // Two leaves at the foot.
  cairo_move_to(cr, w * 0.5, h - 1);
  cairo_curve_to(cr, w * 0.2, h * 0.85, w * 0.1, h * 0.7, w * 0.12, h * 0.6);
  cairo_curve_to(cr, w * 0.3, h * 0.7, w * 0.45, h * 0.82, w * 0.5, h - 1);
  cairo_move_to(cr, w * 0.5, h - 1);
  cairo_curve_to(cr, w * 0.8, h * 0.86, w * 0.92, h * 0.72, w * 0.9, h * 0.64);
  cairo_curve_to(cr, w * 0.72, h * 0.72, w * 0.56, h * 0.84, w * 0.5, h - 1);
  // Each leaf is a closed loop from the stem's foot out to a tip and back; one fill paints both.
  setColor(cr, rgb(104, 170, 90));
  cairo_fill(cr);
  for (const auto& f : flowers) {
    const double r = 6.5;
    // The head has three points along its top edge, then two curves that close 15 units down. r is
    // the half width, fixed at 6.5 units whatever the box size.
    cairo_move_to(cr, f.x - r, f.top + 2);
    cairo_line_to(cr, f.x - r * 0.4, f.top + 6);
    cairo_line_to(cr, f.x, f.top);
    cairo_line_to(cr, f.x + r * 0.4, f.top + 6);
    cairo_line_to(cr, f.x + r, f.top + 2);
    cairo_curve_to(cr, f.x + r, f.top + 12, f.x + r * 0.6, f.top + 15, f.x, f.top + 15);
    cairo_curve_to(cr, f.x - r * 0.6, f.top + 15, f.x - r, f.top + 12, f.x - r, f.top + 2);
    cairo_close_path(cr);
    setColor(cr, f.color);
    cairo_fill_preserve(cr);
    // The outline uses the head's own colour, darkened by 0.2.
    stroke(cr, sampleart::darker(f.color, 0.2), 0.6);
  }
}

void watermelon(cairo_t* cr, double w, double h) {
  // The slice hangs below a flat cut at y = 2: cairo_arc_negative from pi down to 0 passes through
  // pi/2, which points down in Cairo's coordinates. r is capped at h - 3 so the bottom stays one
  // unit inside the box, and at w/2 - 1 for the sides.
  const double cx = w / 2, cy = 2, r = std::min(w / 2 - 1, h - 3);
  auto slice = [&](cairo_t* c) {
    cairo_move_to(c, cx - r, cy);
    cairo_arc_negative(c, cx, cy, r, kPi, 0);
    cairo_close_path(c);
  };
  dropShadow(cr, 3, 1.5, slice);
  cairo_save(cr);
  cairo_translate(cr, 0, 0);
  cairo_move_to(cr, cx - r, cy);
  cairo_arc_negative(cr, cx, cy, r, kPi, 0);
  cairo_close_path(cr);
  setColor(cr, rgb(60, 140, 70));
  cairo_fill(cr);
  // Each further layer is the same half-disc, 3 and then 5 units smaller. That leaves a 3-unit
  // green rind and a 2-unit pale band around the red flesh.
  cairo_move_to(cr, cx - r + 3, cy);
  cairo_arc_negative(cr, cx, cy, r - 3, kPi, 0);
  cairo_close_path(cr);
  setColor(cr, rgb(236, 246, 220));
  cairo_fill(cr);
  cairo_move_to(cr, cx - r + 5, cy);
  cairo_arc_negative(cr, cx, cy, r - 5, kPi, 0);
  cairo_close_path(cr);
  setColor(cr, rgb(238, 72, 80));
  cairo_fill(cr);
  cairo_restore(cr);
  for (int i = 0; i < 7; ++i) {
    // Seven seeds spread over angles from 0.18 pi to 0.82 pi, all below the cut, alternating
    // between 72 and 55 percent of the flesh radius.
    const double a = kPi * (0.18 + 0.64 * i / 6.0);
    const double rr = (r - 5) * (i % 2 ? 0.55 : 0.72);
    const double x = cx + std::cos(a) * rr, y = cy + std::sin(a) * rr;
    sampleart::fillEllipse(cr, x, y, 1.1, 1.8, rgb(40, 30, 30));
  }
}

void sun(cairo_t* cr, double w, double h) {
  // r is 24 percent of the shorter side, and the longest rays reach 1.95 r. In a square box that
  // is 0.468 of the side from the centre, inside the half side.
  const double cx = w / 2, cy = h / 2, r = std::min(w, h) * 0.24;
  sampleart::blurredLayer(cr, 6, 0.7, [&](cairo_t* c) {
    circle(c, cx, cy, r * 1.5);
    setColor(c, rgb(255, 220, 120));
    cairo_fill(c);
  });
  for (int i = 0; i < 12; ++i) {
    const double a = i * kPi / 6;
    // Twelve rays 30 degrees apart, all starting at 1.35 r and alternating between long and short.
    const double inner = r * 1.35, outer = r * (i % 2 ? 1.75 : 1.95);
    cairo_move_to(cr, cx + std::cos(a) * inner, cy + std::sin(a) * inner);
    cairo_line_to(cr, cx + std::cos(a) * outer, cy + std::sin(a) * outer);
  }
  stroke(cr, rgb(255, 196, 60), 2.2);
  circle(cr, cx, cy, r);
  sampleart::sphereSource(cr, cx, cy, r, rgb(255, 200, 60));
  cairo_fill(cr);
}

void lotusLeaf(cairo_t* cr, double w, double h) {
  // The leaf's centre is set left of and below the middle, leaving the upper right for the bud.
  const double cx = w * 0.45, cy = h * 0.58, rx = w * 0.42, ry = h * 0.36;
  dropShadow(cr, 3, 1.5, [&](cairo_t* c) { sampleart::ellipsePath(c, cx, cy, rx, ry); });
  sampleart::ellipsePath(cr, cx, cy, rx, ry);
  setColor(cr, rgb(76, 150, 90));
  cairo_fill(cr);
  // Nine veins 40 degrees apart, each reaching 90 percent of the way to the rim along its own
  // direction.
  for (int i = 0; i < 9; ++i) {
    const double a = i * 2 * kPi / 9;
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx + std::cos(a) * rx * 0.9, cy + std::sin(a) * ry * 0.9);
  }
  stroke(cr, rgb(150, 200, 140), 0.7);
  // A pink bud rising behind the leaf.
  cairo_move_to(cr, w * 0.82, h * 0.5);
  cairo_line_to(cr, w * 0.84, h * 0.25);
  stroke(cr, rgb(80, 130, 80), 1);
  // The bud is a teardrop from 2 to 28 percent of the height; its bottom overlaps the stem's top
  // end at 25 percent.
  cairo_move_to(cr, w * 0.84, h * 0.02);
  cairo_curve_to(cr, w * 0.95, h * 0.12, w * 0.94, h * 0.26, w * 0.84, h * 0.28);
  cairo_curve_to(cr, w * 0.74, h * 0.26, w * 0.73, h * 0.12, w * 0.84, h * 0.02);
  setColor(cr, rgb(246, 150, 176));
  cairo_fill(cr);
}

void moon(cairo_t* cr, double w, double h) {
  // The disc is set left of centre, with a radius of 44 percent of the height. The bite is shifted
  // right and up, so the crescent opens to the upper right and leaves room for the cloud.
  const double cx = w * 0.32, cy = h * 0.5, r = h * 0.44;
  // The crescent: the full disc with a second, offset disc bitten out of it.
  auto crescent = [&](cairo_t* c, RGB color) {
    // Drawing in a group makes the CLEAR operator erase only the disc just filled there, not
    // anything already on the target. cairo_push_group also saves state, so the operator reverts
    // when the group is popped.
    cairo_push_group(c);
    circle(c, cx, cy, r);
    setColor(c, color);
    cairo_fill(c);
    cairo_set_operator(c, CAIRO_OPERATOR_CLEAR);
    circle(c, cx + r * 0.45, cy - r * 0.25, r * 0.85);
    cairo_fill(c);
    cairo_pop_group_to_source(c);
    cairo_paint(c);
  };
  // The crescent is drawn twice: a slightly paler copy blurred as a glow, then the sharp one on
  // top.
  sampleart::blurredLayer(cr, 5, 0.8, [&](cairo_t* c) { crescent(c, rgb(255, 236, 170)); });
  crescent(cr, rgb(255, 232, 150));
  // A small cloud drifting past.
  const double x = w * 0.66, y = h * 0.62;
  cairo_new_path(cr);
  // Three circles and a rounded base form one path and get a single fill, so their overlaps do not
  // double the alpha.
  circle(cr, x, y, 5);
  circle(cr, x + 7, y - 3, 6.5);
  circle(cr, x + 14, y, 5);
  sampleart::roundedRect(cr, x - 5, y, 24, 5, 2.5);
  setColor(cr, kWhite, 0.85);
  cairo_fill(cr);
}

void mapleLeaf(cairo_t* cr, double w, double h) {
  const double cx = w / 2, cy = h * 0.55, s = std::min(w, h) / 2 - 1;
  // Seven lobes around the stem, longest at the top.
  const double lobes[] = {0.55, 0.75, 0.95, 1.0, 0.95, 0.75, 0.55};
  // The outline starts at the stem point below the centre and visits seven lobes at angles from
  // 0.95 pi to 2.05 pi, across the upper half. For each lobe it goes to a shoulder just before the
  // tip at 55 percent, then to the tip, then to a notch just past it at 42 percent. lobes[] sets
  // each tip's length; i = 3 lands at 1.5 pi, straight up.
  auto leaf = [&](cairo_t* c) {
    cairo_move_to(c, cx, cy + s * 0.25);
    for (int i = 0; i < 7; ++i) {
      const double a = kPi * (0.95 + i * 1.1 / 6.0);
      const double tip = s * lobes[i];
      const double notchA = a + kPi * 0.09;
      cairo_line_to(c, cx + std::cos(a - kPi * 0.05) * tip * 0.55, cy + std::sin(a - kPi * 0.05) * tip * 0.55);
      cairo_line_to(c, cx + std::cos(a) * tip, cy + std::sin(a) * tip);
      cairo_line_to(c, cx + std::cos(notchA) * tip * 0.42, cy + std::sin(notchA) * tip * 0.42);
    }
    cairo_close_path(c);
  };
  dropShadow(cr, 3, 1.5, leaf);
  leaf(cr);
  // A linear gradient along the box's diagonal, from orange at the top left to red at the bottom
  // right.
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, h);
  cairo_pattern_add_color_stop_rgb(p, 0, 0.96, 0.62, 0.2);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.82, 0.2, 0.12);
  cairo_set_source(cr, p);
  cairo_pattern_destroy(p);
  cairo_fill(cr);
  // The midrib runs from the bottom edge up past the centre, to 0.6 s above it.
  cairo_move_to(cr, cx, h - 1);
  cairo_line_to(cr, cx, cy - s * 0.6);
  stroke(cr, rgb(130, 50, 20), 0.9, 0.8);
}

void persimmon(cairo_t* cr, double w, double h) {
  // The fruit is slightly wider than tall (1.05 r by 0.92 r) and sits below centre, which leaves
  // room above for the stem.
  const double cx = w / 2, cy = h * 0.56, r = std::min(w, h) * 0.4;
  dropShadow(cr, 3, 1.5, [&](cairo_t* c) { sampleart::ellipsePath(c, cx, cy, r * 1.05, r * 0.92); });
  sampleart::ellipsePath(cr, cx, cy, r * 1.05, r * 0.92);
  sampleart::sphereSource(cr, cx, cy, r, rgb(242, 130, 40));
  cairo_fill(cr);
  // Four calyx lobes around the top of the fruit, at 45 degrees plus quarter turns. Each ellipse
  // is offset 0.22 r along its rotated axis, so it radiates out from that point.
  for (int i = 0; i < 4; ++i) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy - r * 0.86);
    cairo_rotate(cr, i * kPi / 2 + kPi / 4);
    sampleart::ellipsePath(cr, 0, -r * 0.22, r * 0.14, r * 0.26);
    setColor(cr, rgb(80, 120, 50));
    cairo_fill(cr);
    cairo_restore(cr);
  }
  cairo_move_to(cr, cx, cy - r * 0.86);
  cairo_line_to(cr, cx + 1, cy - r * 1.25);
  stroke(cr, rgb(90, 60, 40), 1.4);
}

void snowFrame(cairo_t* cr, double w, double h) {
  sampleart::Rng rng(1212);
  // Falling snow, denser at the top.
  for (int i = 0; i < 90; ++i) {
    // The product of two uniform values leans towards zero, so flakes crowd towards the top; no
    // flake centre lies below 80 percent of the height.
    const double y = h * 0.8 * rng.uniform() * rng.uniform();
    const double x = rng.range(0, w), r = rng.range(0.8, 2.4);
    circle(cr, x, y, r);
    setColor(cr, kWhite, rng.range(0.45, 0.9));
    cairo_fill(cr);
  }
  // Snow lying along the bottom edge, in soft drifts, only in the corners.
  auto drift = [&](cairo_t* c) {
    cairo_move_to(c, 0, h);
    cairo_line_to(c, 0, h - 26);
    cairo_curve_to(c, 26, h - 34, 48, h - 22, 72, h - 14);
    cairo_curve_to(c, 86, h - 9, 100, h - 4, 110, h);
    cairo_close_path(c);
    cairo_move_to(c, w, h);
    cairo_line_to(c, w, h - 30);
    cairo_curve_to(c, w - 30, h - 38, w - 56, h - 22, w - 80, h - 12);
    cairo_curve_to(c, w - 94, h - 7, w - 106, h - 3, w - 116, h);
    cairo_close_path(c);
  };
  // A negative drop lifts the shadow above the drifts' top edges; their bottom edge is the box
  // edge.
  dropShadow(cr, 4, -1, drift);
  drift(cr);
  // The gradient runs from 38 units above the bottom, the height of the right drift's highest
  // control point, down to the bottom.
  sampleart::verticalSource(cr, h - 38, h, rgb(255, 255, 255), rgb(214, 228, 242));
  cairo_fill(cr);
}

// --- the classic templates ---

void filmFrame(cairo_t* cr, double w, double h) {
  // Both bands are 22 units tall at any size, and the holes and text are placed in absolute units
  // from them.
  const double band = 22;
  cairo_rectangle(cr, 0, 0, w, band);
  cairo_rectangle(cr, 0, h - band, w, band);
  setColor(cr, rgb(24, 20, 18), 0.94);
  cairo_fill(cr);
  // Sprocket holes along both bands.
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  // Holes every 16 units from x = 6, for as long as they start before w - 6. Each is 8 by 6 and
  // sits 4 units from the outer edge of its band.
  for (double x = 6; x < w - 6; x += 16) {
    sampleart::roundedRect(cr, x, 4, 8, 6, 1.5);
    sampleart::roundedRect(cr, x, h - 10, 8, 6, 1.5);
  }
  cairo_fill(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  setColor(cr, rgb(230, 150, 60));
  // Text is drawn in the current source, which is the orange set just above.
  drawTextAt(cr, "KAVELIN 400", kSansFamily, 6, 8, band - 9);
  drawTextAt(cr, "24", kSansFamily, 6, w - 20, band - 9);
  drawTextAt(cr, "▶ 24A", kSansFamily, 6, w / 2 - 10, h - band + 11);
}

void instantBand(cairo_t* cr, double w, double h) {
  // The shadow rectangle starts 2 units down and the drop lifts it by 1.5, a net half unit below
  // the band.
  dropShadow(cr, 4, -1.5, [&](cairo_t* c) { cairo_rectangle(c, 0, 2, w, h); });
  cairo_rectangle(cr, 0, 0, w, h);
  sampleart::verticalSource(cr, 0, h, rgb(252, 250, 246), rgb(240, 236, 228));
  cairo_fill(cr);
}

void labelTag(cairo_t* cr, double w, double h) {
  auto shape = [&](cairo_t* c) {
    // The tag's left end comes to a point at (2, h/2), and the body runs to 4 units from the
    // right.
    cairo_move_to(c, 12, 2);
    cairo_line_to(c, w - 4, 2);
    cairo_line_to(c, w - 4, h - 2);
    cairo_line_to(c, 12, h - 2);
    cairo_line_to(c, 2, h / 2);
    cairo_close_path(c);
  };
  dropShadow(cr, 3, 1.5, shape);
  shape(cr);
  setColor(cr, rgb(232, 212, 180));
  cairo_fill(cr);
  // The even-odd rule set here stays on cr until the drawing ends; drawWatermarkImage's
  // cairo_restore undoes it for the caller.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  circle(cr, 13, h / 2, 3);
  setColor(cr, rgb(140, 110, 80));
  cairo_fill(cr);
  // The string leaves the eyelet and curves up to the box's top-left corner.
  cairo_move_to(cr, 13, h / 2);
  cairo_curve_to(cr, 8, h * 0.2, 4, 2, 0, 0);
  stroke(cr, rgb(160, 60, 50), 1);
}

void cornerBrackets(cairo_t* cr, double w, double h) {
  const double inset = 16, arm = 34;
  for (int corner = 0; corner < 4; ++corner) {
    // Bit 0 of corner picks the right side and bit 1 the bottom; sx and sy then point both arms
    // inwards. Corner 3, for example, sits at (w - 16, h - 16), with arms running 34 units left
    // and up.
    const double sx = corner % 2 ? -1 : 1, sy = corner / 2 ? -1 : 1;
    const double x = corner % 2 ? w - inset : inset, y = corner / 2 ? h - inset : inset;
    cairo_move_to(cr, x, y + sy * arm);
    cairo_line_to(cr, x, y);
    cairo_line_to(cr, x + sx * arm, y);
  }
  // The bracket path built on cr is copied into the blurred layer and stroked there, 4 wide in
  // black, as a shadow; the white stroke on cr then draws the brackets.
  sampleart::blurredLayer(cr, 3, 0.45, [&](cairo_t* c) {
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_append_path(c, path);
    cairo_path_destroy(path);
    cairo_set_line_width(c, 4);
    setColor(c, rgb(0, 0, 0));
    cairo_stroke(c);
  });
  stroke(cr, kWhite, 2.6);
}

void priceSticker(cairo_t* cr, double w, double h) {
  const double cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 - 2;
  auto scallop = [&](cairo_t* c) {
    // Forty-one points at steps of pi/20 alternate between r and 0.9 r. The last one, at 2 pi,
    // lands on the first, so the outline has 20 outer tips.
    const int n = 20;
    for (int i = 0; i <= n * 2; ++i) {
      const double a = i * kPi / n;
      const double rr = i % 2 ? r * 0.9 : r;
      if (i == 0) cairo_move_to(c, cx + std::cos(a) * rr, cy + std::sin(a) * rr);
      else cairo_line_to(c, cx + std::cos(a) * rr, cy + std::sin(a) * rr);
    }
    cairo_close_path(c);
  };
  dropShadow(cr, 3, 1.5, scallop);
  scallop(cr);
  setColor(cr, rgb(250, 206, 70));
  cairo_fill(cr);
  circle(cr, cx, cy, r * 0.74);
  stroke(cr, kWhite, 1.2);
  setColor(cr, rgb(150, 60, 40));
  // Text sizes follow r: the main characters are half of r, set above centre, and the small line
  // is 18 percent of r, set below it.
  centredText(cr, "推荐", kSansFamily, r * 0.5, cx, cy - r * 0.14);
  centredText(cr, "GOOD BUY", kSansFamily, r * 0.18, cx, cy + r * 0.34);
}

void ruleLine(cairo_t* cr, double w, double h) {
  // A 1-unit white line across the middle, with a 24-unit accent block over the full height at the
  // left.
  cairo_rectangle(cr, 0, h / 2 - 0.5, w, 1);
  setColor(cr, kWhite, 0.9);
  cairo_fill(cr);
  cairo_rectangle(cr, 0, 0, 24, h);
  setColor(cr, kAccent);
  cairo_fill(cr);
}

// --- the sample packs ---

void notePaper(cairo_t* cr, double w, double h) {
  // The sheet is inset 3 units at the sides, 2 at the top and 3 at the bottom, which leaves room
  // for the shadow.
  auto sheet = [&](cairo_t* c) { cairo_rectangle(c, 3, 2, w - 6, h - 5); };
  dropShadow(cr, 4, 1.5, sheet);
  sheet(cr);
  setColor(cr, kCream);
  cairo_fill(cr);
  // Rules every 11 units from y = 20, stopping 6 units above the bottom, all stroked together; the
  // red margin line goes at x = 22.
  for (double y = 20; y < h - 6; y += 11) {
    cairo_move_to(cr, 10, y);
    cairo_line_to(cr, w - 10, y);
  }
  stroke(cr, rgb(200, 214, 230), 0.6);
  cairo_move_to(cr, 22, 4);
  cairo_line_to(cr, 22, h - 4);
  stroke(cr, rgb(236, 150, 150), 0.6);
}

void washiTape(cairo_t* cr, double w, double h) {
  auto tape = [&](cairo_t* c) {
    cairo_move_to(c, 0, 0);
    // Both short ends are zigzags of seven points at sixths of the height, alternating between the
    // edge and 2.5 units in.
    for (int i = 0; i <= 6; ++i) cairo_line_to(c, i % 2 ? 2.5 : 0, h * i / 6.0);
    cairo_line_to(c, w, h);
    for (int i = 6; i >= 0; --i) cairo_line_to(c, w - (i % 2 ? 2.5 : 0), h * i / 6.0);
    cairo_close_path(c);
  };
  tape(cr);
  setColor(cr, rgb(244, 170, 176), 0.82);
  cairo_fill(cr);
  cairo_save(cr);
  tape(cr);
  // Dots are clipped to the tape, so those near the ends follow the zigzag edge; cairo_restore
  // removes the clip.
  cairo_clip(cr);
  // Dots every 7 units across and 6 down, all painted by one fill.
  for (double x = 4; x < w; x += 7) {
    for (double y = 3; y < h; y += 6) circle(cr, x + (static_cast<int>(y) % 2) * 3, y, 1);
  }
  setColor(cr, kWhite, 0.7);
  cairo_fill(cr);
  cairo_restore(cr);
}

void starPath(cairo_t* cr, double cx, double cy, double outer, double inner) {
  for (int i = 0; i < 10; ++i) {
    const double a = -kPi / 2 + i * kPi / 5;
    const double r = i % 2 ? inner : outer;
    if (i == 0) cairo_move_to(cr, cx + std::cos(a) * r, cy + std::sin(a) * r);
    else cairo_line_to(cr, cx + std::cos(a) * r, cy + std::sin(a) * r);
  }
  cairo_close_path(cr);
}

void starDoodle(cairo_t* cr, double w, double h) {
  const double cx = w / 2, cy = h / 2 + 1, r = std::min(w, h) / 2 - 2;
  dropShadow(cr, 2, 1, [&](cairo_t* c) { starPath(c, cx, cy, r, r * 0.45); });
  starPath(cr, cx, cy, r, r * 0.45);
  setColor(cr, rgb(255, 214, 90));
  cairo_fill_preserve(cr);
  stroke(cr, rgb(120, 80, 60), 1.1);
  // A second, sketchy outline as if drawn twice by hand.
  starPath(cr, cx + 0.8, cy - 0.6, r * 0.97, r * 0.47);
  stroke(cr, rgb(120, 80, 60), 0.5, 0.7);
}

void gridPaperFrame(cairo_t* cr, double w, double h) {
  const double border = 12;
  // Under the even-odd rule, the outer and inner rectangles leave a 12-unit ring, which is filled
  // cream and then reused as the clip for the grid.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_rectangle(cr, border, border, w - 2 * border, h - 2 * border);
  setColor(cr, rgb(250, 247, 238));
  cairo_fill(cr);
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_rectangle(cr, border, border, w - 2 * border, h - 2 * border);
  cairo_clip(cr);
  // Grid lines every 8 units from 4, drawn inside the clip so they show only on the ring.
  for (double v = 4; v < w; v += 8) {
    cairo_move_to(cr, v, 0);
    cairo_line_to(cr, v, h);
    cairo_move_to(cr, 0, v);
    cairo_line_to(cr, w, v);
  }
  stroke(cr, rgb(190, 210, 200), 0.4);
  cairo_restore(cr);
  // The fill rule was set before cairo_save, so cairo_restore does not undo it; it is reset here
  // by hand.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  // The photo sits slightly inside the paper.
  sampleart::blurredLayer(cr, 3, 0.35, [&](cairo_t* c) {
    cairo_rectangle(c, border, border, w - 2 * border, h - 2 * border);
    cairo_set_line_width(c, 2);
    setColor(c, rgb(60, 50, 40));
    cairo_stroke(c);
  });
}

void letterStrip(cairo_t* cr, double w, double h) {
  auto sheet = [&](cairo_t* c) { cairo_rectangle(c, 2, 2, w - 4, h - 4); };
  dropShadow(cr, 4, 1.5, sheet);
  sheet(cr);
  setColor(cr, rgb(248, 240, 222));
  cairo_fill(cr);
  // Two red rules 10 units in from each side, then a fainter frame 6 units in all round.
  for (double x : {10.0, w - 10}) {
    cairo_move_to(cr, x, 6);
    cairo_line_to(cr, x, h - 6);
  }
  stroke(cr, rgb(206, 96, 80), 0.8);
  cairo_rectangle(cr, 6, 6, w - 12, h - 12);
  stroke(cr, rgb(206, 96, 80), 0.5, 0.6);
}

void coffeeCup(cairo_t* cr, double w, double h) {
  // The cup is designed on a 28 x 28 grid and scaled to the shorter side. The scale is in force
  // when each stroke runs, so line widths scale too: a 56 x 56 box gives s = 2, and the 1.6-wide
  // handle becomes 3.2 wide.
  const double s = std::min(w, h) / 28.0;
  cairo_save(cr);
  cairo_scale(cr, s, s);
  // Steam.
  for (double x : {10.0, 15.0}) {
    cairo_move_to(cr, x, 9);
    cairo_curve_to(cr, x - 2.5, 6, x + 2.5, 4.5, x, 1.5);
  }
  stroke(cr, rgb(150, 130, 120), 1, 0.8);
  auto cup = [&](cairo_t* c) {
    cairo_move_to(c, 4, 11);
    cairo_line_to(c, 21, 11);
    cairo_curve_to(c, 21, 20, 18, 25, 12.5, 25);
    cairo_curve_to(c, 7, 25, 4, 20, 4, 11);
    cairo_close_path(c);
  };
  cup(cr);
  setColor(cr, rgb(120, 82, 60));
  cairo_fill(cr);
  // The handle is a right half-circle centred just past the cup's right edge at x 21.
  cairo_arc(cr, 21.5, 15.5, 3.4, -kPi / 2, kPi / 2);
  stroke(cr, rgb(120, 82, 60), 1.6);
  // The coffee surface is a flat ellipse lying across the rim.
  sampleart::ellipsePath(cr, 12.5, 11, 8.5, 1.6);
  setColor(cr, rgb(200, 160, 120));
  cairo_fill(cr);
  cairo_move_to(cr, 2, 26.5);
  cairo_line_to(cr, 24, 26.5);
  stroke(cr, rgb(120, 82, 60), 1.2);
  cairo_restore(cr);
}

void receiptPaper(cairo_t* cr, double w, double h) {
  // The top edge is straight, and the bottom has 12 saw teeth. Twenty-four points run from right
  // to left, alternating between h for odd i and h - 4 for even i; they start after (w - 2, h - 4)
  // and end at (2, h - 4), before the path closes to the top left.
  auto paper = [&](cairo_t* c) {
    cairo_move_to(c, 2, 0);
    cairo_line_to(c, w - 2, 0);
    const int teeth = 12;
    cairo_line_to(c, w - 2, h - 4);
    for (int i = teeth * 2 - 1; i >= 0; --i) cairo_line_to(c, 2 + (w - 4) * i / (teeth * 2.0), i % 2 ? h : h - 4);
    cairo_close_path(c);
  };
  dropShadow(cr, 4, 1.5, paper);
  paper(cr);
  setColor(cr, rgb(252, 252, 248));
  cairo_fill(cr);
  cairo_set_dash(cr, std::array<double, 2>{2, 2}.data(), 2, 0);
  // Dashed rules at fixed heights of 44 and 112 units, whatever the box height; the dash is
  // cleared after the stroke so it does not carry over.
  for (double y : {44.0, 112.0}) {
    cairo_move_to(cr, 8, y);
    cairo_line_to(cr, w - 8, y);
  }
  stroke(cr, rgb(150, 140, 134), 0.6);
  cairo_set_dash(cr, nullptr, 0, 0);
}

void postmark(cairo_t* cr, double w, double h) {
  // r leaves 3 units so the 2.2-wide outer ring fits; all ink is drawn at 85 percent opacity.
  const double cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 - 3;
  const RGB ink = rgb(48, 92, 124);
  circle(cr, cx, cy, r);
  stroke(cr, ink, 2.2, 0.85);
  circle(cr, cx, cy, r * 0.8);
  stroke(cr, ink, 0.9, 0.85);
  setColor(cr, ink, 0.85);
  // Text size and placement follow r; both lines sit inside the inner ring, which is at 0.8 r.
  centredText(cr, "KAVELIN POST", kSansFamily, r * 0.14, cx, cy - r * 0.58);
  centredText(cr, "★ ★ ★", kSansFamily, r * 0.12, cx, cy + r * 0.62);
}

void stampFrame(cairo_t* cr, double w, double h) {
  // The white stamp and its picture are built in a group, so the CLEAR used for the perforation
  // removes only the stamp's own paper and leaves the shadow already on cr.
  dropShadow(cr, 3, 1.5, [&](cairo_t* c) { cairo_rectangle(c, 2, 2, w - 4, h - 4); });
  cairo_push_group(cr);
  cairo_rectangle(cr, 2, 2, w - 4, h - 4);
  setColor(cr, kWhite);
  cairo_fill(cr);
  // The perforation bites round notches out of the edges.
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  // Notches 1.4 units in radius every 5 units, centred on the paper's edge 2 units in, so half of
  // each circle bites into the paper.
  for (double x = 5; x < w - 3; x += 5) {
    circle(cr, x, 2, 1.4);
    circle(cr, x, h - 2, 1.4);
  }
  for (double y = 5; y < h - 3; y += 5) {
    circle(cr, 2, y, 1.4);
    circle(cr, w - 2, y, 1.4);
  }
  cairo_fill(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  // The picture: a sky, a sun and two hills.
  const double x0 = 7, y0 = 7, iw = w - 14, ih = h - 20;
  cairo_rectangle(cr, x0, y0, iw, ih);
  sampleart::verticalSource(cr, y0, y0 + ih, rgb(150, 200, 230), rgb(230, 240, 240));
  cairo_fill(cr);
  circle(cr, x0 + iw * 0.7, y0 + ih * 0.32, ih * 0.14);
  setColor(cr, rgb(250, 180, 80));
  cairo_fill(cr);
  // The hills are one filled shape: two curves rising from 70 percent of the picture height at the
  // left, through a point at 62 percent of the width, and back to 70 percent at the right.
  cairo_move_to(cr, x0, y0 + ih);
  cairo_line_to(cr, x0, y0 + ih * 0.7);
  cairo_curve_to(cr, x0 + iw * 0.3, y0 + ih * 0.35, x0 + iw * 0.5, y0 + ih * 0.55, x0 + iw * 0.62, y0 + ih * 0.62);
  cairo_curve_to(cr, x0 + iw * 0.8, y0 + ih * 0.5, x0 + iw * 0.9, y0 + ih * 0.6, x0 + iw, y0 + ih * 0.7);
  cairo_line_to(cr, x0 + iw, y0 + ih);
  cairo_close_path(cr);
  setColor(cr, rgb(90, 150, 110));
  cairo_fill(cr);
  setColor(cr, rgb(64, 110, 140));
  drawTextAt(cr, "8分", kSansFamily, 6, x0, y0 + ih + 1.5);
  // The group becomes the source and is painted once, so the whole stamp lands on cr in one
  // operation.
  cairo_pop_group_to_source(cr);
  cairo_paint(cr);
}

using Drawing = std::function<void(cairo_t*, double, double)>;

// Built on the first call and kept for the rest of the program; the keys are image stems. The
// three seal entries share one drawing and differ only in their characters. A stem with no entry
// makes drawWatermarkImage return false.
const std::map<std::string, Drawing>& drawings() {
  static const std::map<std::string, Drawing> table = {
      {"tag_badge", tagBadge},
      {"bubble", bubble},
      {"seal_red",
       [](cairo_t* cr, double w, double h) {
         seal(cr, w, h, {"好", "物"});
       }},
      {"snowflake", snowflake},
      {"plum_branch", plumBranch},
      {"kite", kite},
      {"rain_frame", rainFrame},
      {"tulips", tulips},
      {"watermelon", watermelon},
      {"sun", sun},
      {"lotus_leaf", lotusLeaf},
      {"moon", moon},
      {"maple_leaf", mapleLeaf},
      {"persimmon", persimmon},
      {"snow_frame", snowFrame},
      {"film_frame", filmFrame},
      {"instant_band", instantBand},
      {"seal_small",
       [](cairo_t* cr, double w, double h) {
         seal(cr, w, h, {"清", "欢"});
       }},
      {"label_tag", labelTag},
      {"corner_brackets", cornerBrackets},
      {"price_sticker", priceSticker},
      {"rule_line", ruleLine},
      {"note_paper", notePaper},
      {"washi_tape", washiTape},
      {"star_doodle", starDoodle},
      {"grid_paper_frame", gridPaperFrame},
      {"letter_strip", letterStrip},
      {"ink_seal", [](cairo_t* cr, double w, double h) { seal(cr, w, h, {"吉"}); }},
      {"receipt_paper", receiptPaper},
      {"coffee_cup", coffeeCup},
      {"postmark", postmark},
      {"stamp_frame", stampFrame},
  };
  return table;
}

}  // namespace

namespace {

// Creates a layout for cr with the family at an absolute size in user units; the caller owns it
// and must unref it. The font description is freed at once, because the layout keeps its own copy.
PangoLayout* textLayout(cairo_t* cr, const std::string& text, const std::string& family, double size) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, family.c_str());
  pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  pango_layout_set_text(layout, text.c_str(), -1);
  return layout;
}

}  // namespace

void measureText(cairo_t* cr, const std::string& text, const std::string& family, double size, double* width,
                 double* height) {
  PangoLayout* layout = textLayout(cr, text, family, size);
  PangoRectangle logical;
  // Uses logical rather than ink extents, converted from Pango units; either output pointer may be
  // null.
  pango_layout_get_extents(layout, nullptr, &logical);
  if (width) *width = logical.width / double(PANGO_SCALE);
  if (height) *height = logical.height / double(PANGO_SCALE);
  g_object_unref(layout);
}

void drawTextAt(cairo_t* cr, const std::string& text, const std::string& family, double size, double x, double y) {
  PangoLayout* layout = textLayout(cr, text, family, size);
  // pango_cairo_show_layout draws with the layout's top-left corner at the current point, in the
  // current source.
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
}

bool drawWatermarkImage(cairo_t* cr, const std::string& stem, double width, double height) {
  // An unknown stem returns false before any state on cr is touched.
  auto it = drawings().find(stem);
  if (it == drawings().end()) return false;
  // The save and restore stop the operators, fill rules, dashes, sources and transforms that
  // drawings leave set from reaching the caller.
  cairo_save(cr);
  it->second(cr, width, height);
  cairo_restore(cr);
  return true;
}

void drawSamplePhoto(cairo_t* cr, int scene, double side) {
  // Three of the development server's sample photos: a mug, tea on a tray, a plant.
  static const int kPhotos[] = {0, 3, 4};
  // scene is taken modulo 3, picking one of the three indices into the sample-art photo list.
  const auto& photo = sampleart::photos()[static_cast<size_t>(kPhotos[scene % 3])];
  cairo_surface_t* surface = sampleart::render(photo);
  cairo_save(cr);
  // Each axis is scaled on its own, so the photo is stretched to fill the square exactly; the
  // rendered surface is destroyed once it has been painted.
  cairo_scale(cr, side / photo.width, side / photo.height);
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(surface);
}

}  // namespace kvtools
