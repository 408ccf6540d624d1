#pragma once
// Small images for the image tests (header only: the graphics library is linked by the
// test binaries that include it).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "platform/graphics/bitmap_context.h"
#include "platform/graphics/image.h"

namespace kvtest {

inline constexpr gfx::RGBA kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kWhite{255, 255, 255, 255}, kGrey{128, 128, 128, 255};

// An image of w x h pixels (scale 1) whose pixel (x, y) is paint(x, y).
template <class Paint>
gfx::ImagePtr pixelImage(int w, int h, Paint paint) {
  auto bitmap = gfx::BitmapContext::create({double(w), double(h)}, 1);
  EXPECT_TRUE(bitmap.ok());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      gfx::RGBA p = paint(x, y);
      bitmap->context().setFillColor(gfx::Color::rgb(p.r, p.g, p.b, p.a / 255.0));
      bitmap->context().fillRect(gfx::Rect(x, y, 1, 1));
    }
  return bitmap->image();
}

// 2 x 3 pixels: red, green / grey, grey / blue, white, so each corner can be followed through
// turns and flips.
inline gfx::ImagePtr cornerImage() {
  return pixelImage(2, 3, [](int x, int y) {
    if (y == 1) return kGrey;
    if (y == 0) return x == 0 ? kRed : kGreen;
    return x == 0 ? kBlue : kWhite;
  });
}

// The corners of an image as shown: top-left, top-right, bottom-left, bottom-right.
inline std::array<gfx::RGBA, 4> corners(const gfx::Image& image) {
  const int w = image.pixelWidth() - 1, h = image.pixelHeight() - 1;
  return {image.pixel(0, 0), image.pixel(w, 0), image.pixel(0, h), image.pixel(w, h)};
}

// Where cornerImage()'s corners are seen for each orientation, as corners() lists them.
struct OrientationCase {
  gfx::ImageOrientation orientation;
  const char* name;
  std::array<gfx::RGBA, 4> shown;
};

inline const std::array<OrientationCase, 8>& orientationCases() {
  using O = gfx::ImageOrientation;
  static const std::array<OrientationCase, 8> cases{{
      {O::Up, "Up", {kRed, kGreen, kBlue, kWhite}},
      {O::UpMirrored, "UpMirrored", {kGreen, kRed, kWhite, kBlue}},
      {O::Down, "Down", {kWhite, kBlue, kGreen, kRed}},
      {O::DownMirrored, "DownMirrored", {kBlue, kWhite, kRed, kGreen}},
      {O::Left, "Left", {kGreen, kWhite, kRed, kBlue}},                    // turned anticlockwise
      {O::Right, "Right", {kBlue, kRed, kWhite, kGreen}},                  // turned clockwise
      {O::LeftMirrored, "LeftMirrored", {kRed, kBlue, kGreen, kWhite}},    // transposed
      {O::RightMirrored, "RightMirrored", {kWhite, kGreen, kBlue, kRed}},  // transversed
  }};
  return cases;
}

// The pixels of `image` inside `region` (in points) that are clearly coloured: channels far
// apart, which neither black, white nor grey text nor its grey edges ever are.
inline int colouredPixels(const gfx::Image& image, const gfx::Rect& region) {
  const double s = image.scale();
  const int x0 = std::max(0, int(region.minX() * s)), x1 = std::min(image.pixelWidth(), int(region.maxX() * s));
  const int y0 = std::max(0, int(region.minY() * s)), y1 = std::min(image.pixelHeight(), int(region.maxY() * s));
  int count = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const gfx::RGBA p = image.pixel(x, y);
      count += p.a > 128 && std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) > 80;
    }
  return count;
}

inline std::string describe(gfx::RGBA p) {
  return "(" + std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + "," + std::to_string(p.a) +
         ")";
}

}  // namespace kvtest

namespace gfx {
inline void PrintTo(const RGBA& p, std::ostream* os) { *os << kvtest::describe(p); }
}  // namespace gfx
