#include "platform/graphics/spare_pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace {

uint8_t* pixels(cairo_surface_t* s) { return cairo_image_surface_get_data(s); }
size_t bytes(cairo_surface_t* s) {
  return size_t(cairo_image_surface_get_stride(s)) * size_t(cairo_image_surface_get_height(s));
}

void paint(cairo_surface_t* s) {
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgba(cr, 1, 0, 0, 1);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(s);
}

// Memory given back is handed out again for a surface of another size and format that fits in
// it, cleared; memory still held elsewhere is not, and keeps what was drawn in it.
TEST(SparePixels, MemoryGivenBackIsReusedClearedAndHeldMemoryIsLeftAlone) {
  cairo_surface_t* first = gfx::takeSparePixels(CAIRO_FORMAT_ARGB32, 300, 200);
  ASSERT_TRUE(first);
  paint(first);
  uint8_t* const memory = pixels(first);
  gfx::giveSparePixels(first);

  cairo_surface_t* second = gfx::takeSparePixels(CAIRO_FORMAT_A8, 1000, 230);
  ASSERT_TRUE(second);
  EXPECT_EQ(pixels(second), memory) << "the memory given back";
  EXPECT_TRUE(std::all_of(pixels(second), pixels(second) + bytes(second), [](uint8_t v) { return v == 0; }));

  cairo_surface_t* held = cairo_surface_reference(second);
  paint(second);
  gfx::giveSparePixels(second);
  cairo_surface_t* third = gfx::takeSparePixels(CAIRO_FORMAT_A8, 1000, 230);
  ASSERT_TRUE(third);
  EXPECT_NE(pixels(third), memory) << "still held";
  EXPECT_TRUE(std::all_of(pixels(held), pixels(held) + bytes(held), [](uint8_t v) { return v == 255; }));
  cairo_surface_destroy(held);
  gfx::giveSparePixels(third);

  EXPECT_EQ(gfx::takeSparePixels(CAIRO_FORMAT_ARGB32, 0, 10), nullptr);
}

}  // namespace
