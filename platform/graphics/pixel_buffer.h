#pragma once
// A view of a bitmap's memory for the pixel kernels (box blur, colour tables, blends).
#include <cstddef>
#include <cstdint>

namespace gfx {

// Four 8-bit samples per pixel, rows `rowBytes` apart. Kernels that treat every channel alike
// (the box blur) do not care about their order; the colour kernels read Cairo's ARGB32 layout:
// premultiplied, one native-endian 32-bit word per pixel, alpha in the top byte, then red,
// green, blue. Does not own the memory.
struct PixelBuffer {
  uint8_t* data = nullptr;
  int width = 0;
  int height = 0;
  size_t rowBytes = 0;

  // Whether it has memory, at least one pixel, and rows long enough for its width.
  bool isValid() const { return data && width >= 1 && height >= 1 && rowBytes >= size_t(width) * 4; }
};

}  // namespace gfx
