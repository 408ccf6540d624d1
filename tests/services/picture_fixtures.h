#pragma once
// Pictures for the image loading tests.
#include <cairo.h>

#include <cstdint>

#include "platform/graphics/image.h"

namespace kvtest {

// One colour all over, w x h pixels at scale 1.
inline gfx::ImagePtr solidImage(gfx::RGBA c, int w = 8, int h = 8) {
  return gfx::Image::withColor(gfx::Color::rgb(c.r, c.g, c.b, c.a / 255.0), {double(w), double(h)}, 1);
}

// Opaque noise, so its PNG stays large (about 3 bytes a pixel): a body that arrives in pieces.
inline gfx::ImagePtr noiseImage(int w, int h) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  std::uint32_t seed = 12345;
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    for (int x = 0; x < w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      row[x] = 0xff000000u | (seed >> 8);
    }
  }
  cairo_surface_mark_dirty(surface);
  gfx::ImagePtr image = gfx::Image::fromSurface(surface, 1);
  cairo_surface_destroy(surface);
  return image;
}

}  // namespace kvtest
