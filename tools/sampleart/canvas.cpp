#include "tools/sampleart/canvas.h"

// jpeglib.h needs FILE declared first.
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <filesystem>
#include <vector>

namespace sampleart {

RGB mix(RGB a, RGB b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// Each call advances state_ by a fixed step and scrambles the result, so the sequence depends only
// on the starting state.
uint64_t Rng::next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The shift keeps the top 53 bits, and dividing by 2^53 maps them onto [0, 1) without ever
// reaching 1.
double Rng::uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }

void setColor(cairo_t* cr, RGB c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // The radius is limited to half the shorter side, so a 10 x 6 rectangle with r = 5 gets r = 3
  // and its short ends become full semicircles.
  r = std::min({r, w / 2, h / 2});
  // A new sub-path keeps a line from being drawn from the current point to the first arc.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_close_path(cr);
  // The path keeps the ellipse shape built under the scale, while restore undoes the scale itself,
  // so a later stroke is not squashed.
  cairo_restore(cr);
}

void fillEllipse(cairo_t* cr, double cx, double cy, double rx, double ry, RGB c, double alpha) {
  ellipsePath(cr, cx, cy, rx, ry);
  setColor(cr, c, alpha);
  cairo_fill(cr);
}

namespace {

void addStop(cairo_pattern_t* p, double at, RGB c, double alpha = 1) {
  cairo_pattern_add_color_stop_rgba(p, at, c.r, c.g, c.b, alpha);
}

void setPattern(cairo_t* cr, cairo_pattern_t* p) {
  cairo_set_source(cr, p);
  // The context holds its own reference, so the caller's pattern is released here and must not be
  // used after the call.
  cairo_pattern_destroy(p);
}

// Three passes of a box blur over every channel of a premultiplied ARGB32 surface: close to a
// Gaussian of about `radius` pixels.
void boxBlur(cairo_surface_t* surface, double radius) {
  cairo_surface_flush(surface);
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  // Half-width of the box. A radius of 24 gives 14, a window of 29 pixels. Small radii still get
  // at least 3.
  const int half = std::max(1, static_cast<int>(std::lround(radius * 0.58)));
  std::vector<unsigned char> line(static_cast<size_t>(std::max(w, h)) * 4);
  auto pass = [&](int count, int length, auto at) {
    for (int i = 0; i < count; ++i) {
      // Each line is copied out first, so the running sum reads unblurred values while results are
      // written back in place.
      for (int j = 0; j < length; ++j) std::copy_n(at(i, j), 4, &line[static_cast<size_t>(j) * 4]);
      for (int c = 0; c < 4; ++c) {
        int sum = 0;
        // Indices past either end are clamped, so the edge pixels repeat beyond the line.
        for (int k = -half; k <= half; ++k) sum += line[static_cast<size_t>(std::clamp(k, 0, length - 1)) * 4 + c];
        const int window = 2 * half + 1;
        for (int j = 0; j < length; ++j) {
          at(i, j)[c] = static_cast<unsigned char>(sum / window);
          const int add = std::min(j + half + 1, length - 1), drop = std::max(j - half, 0);
          // Slide the window: add the pixel that enters on the right and drop the one that leaves
          // on the left, with both clamped like the start.
          sum += line[static_cast<size_t>(add) * 4 + c] - line[static_cast<size_t>(drop) * 4 + c];
        }
      }
    }
  };
  for (int round = 0; round < 3; ++round) {
    // Rows first (h lines of w pixels), then columns (w lines of h pixels). The lambdas map line
    // and position to a pixel pointer.
    pass(h, w, [&](int y, int x) { return data + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4; });
    pass(w, h, [&](int x, int y) { return data + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4; });
  }
  cairo_surface_mark_dirty(surface);
}

}  // namespace

void cylinderSource(cairo_t* cr, double x0, double x1, RGB base, double highlight) {
  // Dark edges, a highlight at 30% of the way across, darker towards the right: a round object lit
  // from the left.
  cairo_pattern_t* p = cairo_pattern_create_linear(x0, 0, x1, 0);
  addStop(p, 0.0, darker(base, 0.18));
  addStop(p, 0.12, base);
  addStop(p, 0.3, lighter(base, highlight));
  addStop(p, 0.42, lighter(base, highlight * 0.4));
  addStop(p, 0.75, darker(base, 0.12));
  addStop(p, 0.94, darker(base, 0.28));
  addStop(p, 1.0, darker(base, 0.2));
  setPattern(cr, p);
}

void verticalSource(cairo_t* cr, double y0, double y1, RGB top, RGB bottom) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
  addStop(p, 0, top);
  addStop(p, 1, bottom);
  setPattern(cr, p);
}

void sphereSource(cairo_t* cr, double cx, double cy, double r, RGB base) {
  // The inner circle sits up and to the left of centre, so the highlight falls there. The outer
  // radius of 1.05 r keeps the darkest stop just outside the visible edge.
  cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.35, cy - r * 0.4, r * 0.05, cx, cy, r * 1.05);
  addStop(p, 0, lighter(base, 0.45));
  addStop(p, 0.45, base);
  addStop(p, 1, darker(base, 0.3));
  setPattern(cr, p);
}

void blurredLayer(cairo_t* cr, double radius, double alpha, const std::function<void(cairo_t*)>& draw) {
  cairo_surface_t* target = cairo_get_target(cr);
  const int w = cairo_image_surface_get_width(target), h = cairo_image_surface_get_height(target);
  // The layer matches the target's size, so the target must be an image surface.
  cairo_surface_t* layer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* lc = cairo_create(layer);
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  // draw() works in the caller's coordinates, so its shapes land where they would on the target.
  cairo_set_matrix(lc, &m);
  draw(lc);
  cairo_destroy(lc);
  boxBlur(layer, radius);
  cairo_save(cr);
  // The layer is already in device pixels, so it is painted with no transform at the origin.
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, layer, 0, 0);
  cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
  cairo_surface_destroy(layer);
}

void softShadow(cairo_t* cr, double radius, double alpha, double dx, double dy,
                const std::function<void(cairo_t*)>& path) {
  // path() only builds the shape. It is moved by dx and dy, filled in a dark warm brown and then
  // blurred.
  blurredLayer(cr, radius, alpha, [&](cairo_t* lc) {
    cairo_translate(lc, dx, dy);
    path(lc);
    cairo_set_source_rgb(lc, 0.16, 0.11, 0.09);
    cairo_fill(lc);
  });
}

void contactShadow(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  // A unit-circle gradient drawn under the scale becomes an ellipse: full alpha at the centre, 55%
  // of it at 0.55 of the way out, nothing at the rim.
  cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
  cairo_pattern_add_color_stop_rgba(p, 0, 0.16, 0.11, 0.09, alpha);
  cairo_pattern_add_color_stop_rgba(p, 0.55, 0.16, 0.11, 0.09, alpha * 0.55);
  cairo_pattern_add_color_stop_rgba(p, 1, 0.16, 0.11, 0.09, 0);
  setPattern(cr, p);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_restore(cr);
}

void plasterWall(cairo_t* cr, Rng& rng, double x, double y, double w, double h, RGB base) {
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  // Lit from the upper left.
  cairo_pattern_t* p = cairo_pattern_create_linear(x, y, x + w, y + h);
  addStop(p, 0, lighter(base, 0.35));
  addStop(p, 0.55, base);
  addStop(p, 1, darker(base, 0.1));
  setPattern(cr, p);
  cairo_paint(cr);
  // Mottling: broad faint patches, lighter and darker.
  for (int i = 0; i < 70; ++i) {
    const double cx = x + rng.uniform() * w, cy = y + rng.uniform() * h, r = rng.range(20, 90);
    const bool light = rng.uniform() < 0.5;
    cairo_pattern_t* blob = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    const double a = light ? rng.range(0.02, 0.05) : rng.range(0.008, 0.02);
    // Warm shade rather than grey, so the darker patches read as plaster, not smudges.
    const double cr0 = light ? 1 : 0.35, cg0 = light ? 1 : 0.27, cb0 = light ? 1 : 0.2;
    cairo_pattern_add_color_stop_rgba(blob, 0, cr0, cg0, cb0, a);
    cairo_pattern_add_color_stop_rgba(blob, 1, cr0, cg0, cb0, 0);
    setPattern(cr, blob);
    cairo_paint(cr);
  }
  // Fine speckle of the plaster.
  for (int i = 0; i < static_cast<int>(w * h / 90); ++i) {
    const double a = rng.range(0.02, 0.07);
    if (rng.uniform() < 0.5) cairo_set_source_rgba(cr, 0.3, 0.25, 0.2, a);
    else cairo_set_source_rgba(cr, 1, 1, 1, a);
    cairo_rectangle(cr, x + rng.uniform() * w, y + rng.uniform() * h, 1.3, 1.3);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

void woodSurface(cairo_t* cr, Rng& rng, double x, double y, double w, double h, RGB base, double plank,
                 bool perspective, bool vertical) {
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  if (vertical) {
    // Draw the same planks turned a quarter: across becomes down.
    cairo_translate(cr, x + w, y);
    cairo_rotate(cr, kPi / 2);
    x = 0;
    y = 0;
    std::swap(w, h);
  }
  // Plank edges, from the far edge to the near one; in perspective the far ones are thinner.
  std::vector<double> edges{y};
  while (edges.back() < y + h) {
    const double t = (edges.back() - y) / h;
    // With perspective the planks grow from 0.45 to 1.55 times plank from far to near, so with
    // plank 20 the first is about 9 px and the last about 31 px. The last edge may pass y + h, and
    // the clip hides what lies beyond.
    const double grow = perspective ? 0.45 + 1.1 * t : 1.0;
    edges.push_back(edges.back() + plank * grow * rng.range(0.9, 1.1));
  }
  for (size_t i = 0; i + 1 < edges.size(); ++i) {
    const double y0 = edges[i], y1 = edges[i + 1], ph = y1 - y0;
    // The tone is moved up to 60% towards a darker or a lighter shade, so neighbouring planks
    // differ.
    const RGB tone = mix(base, rng.uniform() < 0.5 ? darker(base, 0.2) : lighter(base, 0.16), rng.range(0, 0.6));
    cairo_rectangle(cr, x, y0, w, ph);
    verticalSource(cr, y0, y1, lighter(tone, 0.05), darker(tone, 0.04));
    cairo_fill(cr);
    // Grain: long wavy lines along the plank.
    const int lines = static_cast<int>(ph / 2.2);
    for (int g = 0; g < lines; ++g) {
      const double gy = y0 + rng.uniform() * ph;
      // The amplitude is scaled by the plank's height relative to plank, so thin far planks get
      // flatter waves.
      const double amp = rng.range(0.3, 2.2) * ph / plank, wave = rng.range(80, 260);
      const double phase = rng.range(0, 2 * kPi);
      cairo_move_to(cr, x, gy);
      // The line runs up to 10 px past the right side, so it reaches the clip edge.
      for (double gx = x; gx <= x + w + 10; gx += 10)
        cairo_line_to(cr, gx, gy + amp * std::sin(gx / wave * 2 * kPi + phase));
      const double a = rng.range(0.04, 0.16);
      setColor(cr, darker(tone, 0.45), a);
      cairo_set_line_width(cr, rng.range(0.5, 1.6) * std::max(0.5, ph / plank));
      cairo_stroke(cr);
    }
    // Now and then a small knot with a few rings around it.
    if (rng.uniform() < 0.3) {
      const double kx = x + rng.range(0.1, 0.9) * w, ky = y0 + ph * rng.range(0.35, 0.65);
      // The knot radius is capped at 7 px. Rings are drawn from the outermost (3) inwards, and
      // only the centre (ring 0) is filled.
      const double kr = std::min(ph * 0.1, 7.0);
      for (int ring = 3; ring >= 0; --ring) {
        ellipsePath(cr, kx, ky, kr * (1 + ring * 0.9) * 1.8, kr * (1 + ring * 0.5));
        setColor(cr, darker(tone, 0.4), ring == 0 ? 0.3 : 0.1);
        if (ring == 0) cairo_fill(cr);
        else {
          cairo_set_line_width(cr, 0.8);
          cairo_stroke(cr);
        }
      }
    }
    // The seam between planks: a dark line with a light lip below it.
    cairo_move_to(cr, x, y1);
    cairo_line_to(cr, x + w, y1);
    setColor(cr, darker(base, 0.55), 0.55);
    // Seams thin out with the planks but stay at least 1 px wide.
    cairo_set_line_width(cr, std::max(1.0, ph / plank * 1.6));
    cairo_stroke(cr);
    cairo_move_to(cr, x, y1 + 1.5);
    cairo_line_to(cr, x + w, y1 + 1.5);
    setColor(cr, lighter(base, 0.4), 0.25);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

void clothSurface(cairo_t* cr, Rng& rng, double x, double y, double w, double h, RGB base, double thread) {
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  setColor(cr, base);
  cairo_paint(cr);
  // The weave: threads across and down, each a little lighter or darker.
  for (double t = 0; t < std::max(w, h); t += thread) {
    const double a = rng.range(0.03, 0.1);
    const bool light = rng.uniform() < 0.5;
    cairo_set_source_rgba(cr, light, light, light, a);
    cairo_rectangle(cr, x + t, y, thread * 0.5, h);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, !light, !light, !light, a * 0.8);
    cairo_rectangle(cr, x, y + t, w, thread * 0.5);
    cairo_fill(cr);
  }
  // Soft folds.
  for (int i = 0; i < 5; ++i) {
    const double fx = x + rng.uniform() * w;
    cairo_pattern_t* p = cairo_pattern_create_linear(fx - 40, 0, fx + 40, 0);
    // Both ends have zero alpha, so the gradient's padded extension leaves everything outside the
    // 80-pixel band untouched.
    cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(p, 0.5, 0, 0, 0, 0.05);
    cairo_pattern_add_color_stop_rgba(p, 0.6, 1, 1, 1, 0.06);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
    setPattern(cr, p);
    cairo_paint(cr);
  }
  cairo_restore(cr);
}

void tiledWall(cairo_t* cr, Rng& rng, double x, double y, double w, double h, RGB base, double tileW, double tileH) {
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  setColor(cr, darker(base, 0.12));  // grout
  cairo_paint(cr);
  int row = 0;
  for (double ty = y; ty < y + h; ty += tileH, ++row) {
    // Odd rows start half a tile to the left of x, giving the brick offset without a gap at the
    // left edge.
    for (double tx = x - (row % 2 ? tileW / 2 : 0); tx < x + w; tx += tileW) {
      const RGB tone = mix(base, lighter(base, 0.3), rng.range(0, 0.4));
      // Insetting each tile by 1.5 px leaves 3-pixel grout lines between tiles.
      roundedRect(cr, tx + 1.5, ty + 1.5, tileW - 3, tileH - 3, 3);
      verticalSource(cr, ty, ty + tileH, lighter(tone, 0.2), darker(tone, 0.05));
      cairo_fill(cr);
      // A glaze highlight.
      roundedRect(cr, tx + 5, ty + 4, tileW * 0.5, 3, 1.5);
      cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
      cairo_fill(cr);
    }
  }
  // A final diagonal wash, lighter at the top left and darker at the bottom right, matches the
  // walls lit from the upper left.
  cairo_pattern_t* p = cairo_pattern_create_linear(x, y, x + w, y + h);
  cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.15);
  cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0.08);
  setPattern(cr, p);
  cairo_paint(cr);
  cairo_restore(cr);
}

void boardEdge(cairo_t* cr, double x, double y, double w, double h, RGB base) {
  cairo_rectangle(cr, x, y, w, h);
  verticalSource(cr, y, y + h, darker(base, 0.05), darker(base, 0.32));
  cairo_fill(cr);
  // A light lip along the top edge, at most 2.5 px high and never more than a fifth of the edge.
  cairo_rectangle(cr, x, y, w, std::min(2.5, h * 0.2));
  setColor(cr, lighter(base, 0.35), 0.8);
  cairo_fill(cr);
}

void windowLight(cairo_t* cr, double x, double y, double w, double h, double slant, double alpha) {
  // A slanted quadrilateral (a parallelogram when slant is nonzero) of warm white, blurred by 24
  // px so its edges fade.
  blurredLayer(cr, 24, alpha, [&](cairo_t* lc) {
    cairo_move_to(lc, x, y);
    cairo_line_to(lc, x + w, y);
    cairo_line_to(lc, x + w + slant, y + h);
    cairo_line_to(lc, x + slant, y + h);
    cairo_close_path(lc);
    cairo_set_source_rgb(lc, 1, 0.97, 0.88);
    cairo_fill(lc);
  });
}

void finish(cairo_surface_t* surface, Rng& rng, double vignette, int grain) {
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  cairo_t* cr = cairo_create(surface);
  const double r = std::hypot(w, h) / 2;
  // r is half the diagonal, so the corners lie just inside the outer circle and get nearly the
  // full vignette alpha. The inner circle is off centre, towards the upper left.
  cairo_pattern_t* p = cairo_pattern_create_radial(w * 0.45, h * 0.42, r * 0.35, w / 2.0, h / 2.0, r * 1.05);
  cairo_pattern_add_color_stop_rgba(p, 0, 0.1, 0.06, 0.05, 0);
  cairo_pattern_add_color_stop_rgba(p, 1, 0.1, 0.06, 0.05, vignette);
  setPattern(cr, p);
  cairo_paint(cr);
  cairo_destroy(cr);
  if (grain <= 0) return;
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      unsigned char* px = data + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4;
      // Premultiplied pixels are plain colours only at alpha 255, and noise elsewhere could push a
      // channel above its alpha. Transparent pixels draw no number, so they also change which
      // numbers later pixels get.
      if (px[3] != 255) continue;  // grain only on opaque pictures
      // A whole number in [-grain, grain]: grain 6 gives 13 possible values.
      const int n = static_cast<int>(rng.next() % static_cast<uint64_t>(2 * grain + 1)) - grain;
      for (int c = 0; c < 3; ++c) px[c] = static_cast<unsigned char>(std::clamp(px[c] + n, 0, 255));
    }
  }
  cairo_surface_mark_dirty(surface);
}

namespace {

struct JpegError {
  // mgr is the first member, so libjpeg's err pointer can be cast back to the whole JpegError.
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// libjpeg's default error_exit ends the process. This one formats the message and jumps back into
// writeJpeg instead.
void onJpegError(j_common_ptr info) {
  auto* err = reinterpret_cast<JpegError*>(info->err);
  (*info->err->format_message)(info, err->message);
  std::longjmp(err->jump, 1);
}

// Replaces `file` by the finished "<file>.part".
std::string moveIntoPlace(const std::string& part, const std::string& file) {
  std::error_code ec;
  // The rename replaces an existing file at `file`. On failure the part file is removed.
  std::filesystem::rename(part, file, ec);
  if (ec) {
    std::filesystem::remove(part, ec);
    return file + ": " + ec.message();
  }
  return "";
}

}  // namespace

std::string writeJpeg(cairo_surface_t* surface, const std::string& file, int quality) {
  cairo_surface_flush(surface);
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const std::string part = file + ".part";
  std::FILE* out = std::fopen(part.c_str(), "wb");
  if (!out) return file + ": " + std::strerror(errno);

  jpeg_compress_struct info{};
  JpegError err{};
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = onJpegError;
  std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
  // Set before the first libjpeg call that can fail. A libjpeg error lands here with the message
  // already formatted, and the part file is discarded.
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&info);
    std::fclose(out);
    std::filesystem::remove(part);
    return file + ": " + err.message;
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, out);
  info.image_width = static_cast<JDIMENSION>(w);
  info.image_height = static_cast<JDIMENSION>(h);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  // TRUE keeps the quantisation tables within baseline JPEG.
  jpeg_set_quality(&info, quality, TRUE);
  // Optimal Huffman tables: a smaller file for the same pixels, at the cost of a second pass.
  info.optimize_coding = TRUE;
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // Cairo keeps native-endian 32-bit pixels (0xAARRGGBB); the pictures are opaque.
    const auto* px = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(info.next_scanline) * stride);
    for (int x = 0; x < w; ++x) {
      // Shifting the whole word gives red, green and blue in that order on any byte order. The
      // alpha byte is dropped.
      row[static_cast<size_t>(x) * 3] = static_cast<unsigned char>(px[x] >> 16);
      row[static_cast<size_t>(x) * 3 + 1] = static_cast<unsigned char>(px[x] >> 8);
      row[static_cast<size_t>(x) * 3 + 2] = static_cast<unsigned char>(px[x]);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // The error flag is read before fclose, and fclose itself must also succeed, since buffered
  // bytes are written only at close.
  const bool failed = std::ferror(out) != 0;
  if (std::fclose(out) != 0 || failed) {
    std::filesystem::remove(part);
    return file + ": could not be written";
  }
  return moveIntoPlace(part, file);
}

std::string writePng(cairo_surface_t* surface, const std::string& file) {
  const std::string part = file + ".part";
  // Cairo writes the whole PNG to the part file. A failed write leaves no part behind.
  const cairo_status_t status = cairo_surface_write_to_png(surface, part.c_str());
  if (status != CAIRO_STATUS_SUCCESS) {
    std::error_code ec;
    std::filesystem::remove(part, ec);
    return file + ": " + cairo_status_to_string(status);
  }
  return moveIntoPlace(part, file);
}

}  // namespace sampleart
