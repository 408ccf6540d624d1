#pragma once
// A white sheet to draw text on and read the ink back from, in points at 2x.
#include <cairo.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/graphics/text_layout.h"
#include "platform/graphics/vertical_text.h"

namespace kvtest {

constexpr double kScale = 2;  // drawn at 2x, as on the default phone screen

struct Pixel {
  int r, g, b;
  int ink() const { return 765 - r - g - b; }  // 0 on white
};

// A white sheet in points, backed by a 2x ARGB surface.
class Sheet {
 public:
  Sheet(double width, double height)
      : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width * kScale), int(height * kScale))),
        cr_(cairo_create(surface_)) {
    cairo_scale(cr_, kScale, kScale);
    cairo_set_source_rgb(cr_, 1, 1, 1);
    cairo_paint(cr_);
  }
  ~Sheet() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  cairo_t* cr() { return cr_; }

  void draw(const gfx::AttributedString& text, const gfx::Rect& rect, int lines = 0) {
    gfx::drawText(cr_, text, rect, lines);
    cairo_surface_flush(surface_);
  }
  // The text in vertical columns in `rect`.
  void drawVertical(const gfx::AttributedString& text, const gfx::Rect& rect) {
    gfx::drawVerticalText(cr_, text, rect);
    cairo_surface_flush(surface_);
  }

  Pixel at(int px, int py) const {
    const unsigned char* row = cairo_image_surface_get_data(surface_) + py * cairo_image_surface_get_stride(surface_);
    uint32_t v = reinterpret_cast<const uint32_t*>(row)[px];  // opaque, so not premultiplied in effect
    return {int((v >> 16) & 0xff), int((v >> 8) & 0xff), int(v & 0xff)};
  }

  // The bounding box in points of the pixels with ink inside `region`; none when it is blank.
  std::optional<gfx::Rect> inkBounds(const gfx::Rect& region, int threshold = 30) const {
    int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
    forEach(region, [&](int x, int y, Pixel p) {
      if (p.ink() < threshold) return;
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    });
    if (x1 < 0) return std::nullopt;
    return gfx::Rect(x0 / kScale, y0 / kScale, (x1 + 1 - x0) / kScale, (y1 + 1 - y0) / kScale);
  }

  // The pixel with the most ink inside `region` (the fully covered middle of a stroke).
  Pixel darkest(const gfx::Rect& region) const {
    Pixel best{255, 255, 255};
    forEach(region, [&](int, int, Pixel p) {
      if (p.ink() > best.ink()) best = p;
    });
    return best;
  }

  long inkSum(const gfx::Rect& region) const {
    long sum = 0;
    forEach(region, [&](int, int, Pixel p) { sum += p.ink(); });
    return sum;
  }

  // Share of pixels in `region` equal (within a few levels) to the same pixels of `other`.
  double sameAs(const Sheet& other, const gfx::Rect& region) const {
    long same = 0, all = 0;
    forEach(region, [&](int x, int y, Pixel p) {
      Pixel q = other.at(x, y);
      ++all;
      if (std::abs(p.r - q.r) <= 8 && std::abs(p.g - q.g) <= 8 && std::abs(p.b - q.b) <= 8) ++same;
    });
    return all ? double(same) / all : 0;
  }

  void writePng(const std::string& path) const { cairo_surface_write_to_png(surface_, path.c_str()); }

 private:
  template <class F>
  void forEach(const gfx::Rect& region, F f) const {
    int w = cairo_image_surface_get_width(surface_), h = cairo_image_surface_get_height(surface_);
    int x0 = std::max(0, int(std::floor(region.minX() * kScale))),
        x1 = std::min(w, int(std::ceil(region.maxX() * kScale)));
    int y0 = std::max(0, int(std::floor(region.minY() * kScale))),
        y1 = std::min(h, int(std::ceil(region.maxY() * kScale)));
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) f(x, y, at(x, y));
  }

  cairo_surface_t* surface_;
  cairo_t* cr_;
};

}  // namespace kvtest
