#pragma once
// Pictures for the image loading tests.
#include <cairo.h>

#include <cstdint>

#include "platform/graphics/bitmap_context.h"
#include "platform/graphics/image.h"

namespace kvtest {

// One colour all over, w x h pixels at scale 1.
inline gfx::ImagePtr solidImage(gfx::RGBA c, int w = 8, int h = 8) {
  return gfx::Image::withColor(gfx::Color::rgb(c.r, c.g, c.b, c.a / 255.0), {double(w), double(h)}, 1);
}

// A 300 x 400 picture of three bands: red above, green, blue below (which way up a camera's
// still came out is plain from it).
inline gfx::ImagePtr bandsImage() {
  auto bitmap = gfx::BitmapContext::create({300, 400}, 1, true);
  const gfx::Color colours[] = {gfx::Color::rgb(220, 30, 30), gfx::Color::rgb(30, 200, 30),
                                gfx::Color::rgb(30, 30, 220)};
  for (int i = 0; i < 3; ++i) {
    bitmap->context().setFillColor(colours[i]);
    bitmap->context().fillRect({0, 400.0 * i / 3, 300, 400.0 / 3 + 1});
  }
  return bitmap->image();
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
