#pragma once
#include <cstdint>

namespace gfx {

// A colour in device RGB with alpha; components 0-1, not premultiplied.
struct Color {
  double red = 0, green = 0, blue = 0, alpha = 1;

  // From 0-255 components as the app writes them (RGB 164/164/164), alpha 0-1.
  static constexpr Color rgb(int r, int g, int b, double alpha = 1.0) {
    return {r / 255.0, g / 255.0, b / 255.0, alpha};
  }
  // From 0xRRGGBB.
  static constexpr Color hex(uint32_t rgb, double alpha = 1.0) {
    return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, alpha};
  }
  static constexpr Color white(double w, double alpha = 1.0) { return {w, w, w, alpha}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color whiteColor() { return {1, 1, 1, 1}; }

  constexpr Color withAlpha(double a) const { return {red, green, blue, a}; }
  constexpr bool isClear() const { return alpha <= 0; }

  friend constexpr bool operator==(const Color&, const Color&) = default;
};

}  // namespace gfx
