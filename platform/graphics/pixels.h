#pragma once
// Surface plumbing shared by the image, codec and context code of this library (not public).
#include <cairo.h>

#include <cmath>
#include <cstdint>

#include "platform/graphics/geometry.h"
#include "platform/graphics/image.h"

namespace gfx::detail {

// Cairo's own limit per side; the area limit keeps a lying file header from asking for
// gigabytes (16384 x 16384 is 1 GiB of pixels).
constexpr int kMaxSide = 32767;
constexpr int64_t kMaxPixels = int64_t(16384) * 16384;

inline bool sizeFits(int64_t w, int64_t h) {
  return w >= 1 && h >= 1 && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels;
}

// Pixels needed for `points` at `scale`: rounded up, so a fraction of a pixel still shows.
inline int64_t pixelsFor(double points, double scale) {
  double v = std::ceil(points * scale - 1e-9);
  if (!std::isfinite(v) || v < 0) return 0;
  return v > kMaxSide ? int64_t(kMaxSide) + 1 : int64_t(v);
}

// A new transparent ARGB32 surface, or null when the size does not fit or memory runs out.
inline cairo_surface_t* newSurface(int64_t w, int64_t h) {
  if (!sizeFits(w, h)) return nullptr;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(w), int(h));
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  return s;
}

inline cairo_filter_t filterFor(InterpolationQuality q) {
  switch (q) {
    case InterpolationQuality::None: return CAIRO_FILTER_NEAREST;
    case InterpolationQuality::Low: return CAIRO_FILTER_FAST;
    case InterpolationQuality::Medium:
    case InterpolationQuality::Default: return CAIRO_FILTER_GOOD;
    case InterpolationQuality::High: return CAIRO_FILTER_BEST;
  }
  return CAIRO_FILTER_GOOD;
}

// Drops what drawing kept for `surface`'s pixels (drawing_context.cpp), before the surface is
// drawn into again. Any thread.
void forgetKeptWork(cairo_surface_t* surface);

// The pixels of `image` to draw into again, when they are w x h and nothing else holds them
// once `image` is let go (a reference the caller releases); else null. `image` is let go either
// way. Any thread.
inline cairo_surface_t* reclaimPixels(ImagePtr&& image, int64_t w, int64_t h) {
  if (!image) return nullptr;
  cairo_surface_t* pixels = cairo_surface_reference(image->surface());
  image.reset();
  if (cairo_surface_get_reference_count(pixels) != 1 || cairo_image_surface_get_width(pixels) != w ||
      cairo_image_surface_get_height(pixels) != h) {
    cairo_surface_destroy(pixels);
    return nullptr;
  }
  forgetKeptWork(pixels);
  return pixels;
}

inline cairo_matrix_t toCairo(const AffineTransform& t) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
  return m;
}

// An image that takes over the caller's reference to `surface` (destroyed on failure). Pixels
// written straight into the surface's memory must have been marked dirty first.
inline ImagePtr adopt(cairo_surface_t* surface, double scale = 1, ImageOrientation orientation = ImageOrientation::Up) {
  if (!surface) return nullptr;
  ImagePtr image = Image::fromSurface(surface, scale, orientation);
  cairo_surface_destroy(surface);
  return image;
}

}  // namespace gfx::detail
