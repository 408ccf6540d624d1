#include "platform/graphics/box_convolve.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/pixels.h"

namespace gfx {
namespace {

fnd::Error boxError(long code, std::string message) { return {"gfx.boxConvolve", code, std::move(message)}; }

bool validBuffer(const PixelBuffer& b) {
  return b.data && b.width >= 1 && b.height >= 1 && b.rowBytes >= size_t(b.width) * 4;
}

// The bytes a buffer spans, first pixel to last.
std::pair<const uint8_t*, const uint8_t*> span(const PixelBuffer& b) {
  return {b.data, b.data + b.rowBytes * size_t(b.height - 1) + size_t(b.width) * 4};
}

// Rounded division by a fixed divisor above 1: a 64-bit reciprocal and a multiply-high are exact
// for any 32-bit numerator, and several times faster than dividing per sample.
class RoundedDivider32 {
 public:
  explicit RoundedDivider32(uint32_t d) : half_(d / 2), m_(std::numeric_limits<uint64_t>::max() / d + 1) {}
  uint8_t operator()(uint32_t sum) const {
    __extension__ using u128 = unsigned __int128;
    return uint8_t((u128(m_) * (sum + half_)) >> 64);
  }

 private:
  uint32_t half_;
  uint64_t m_;
};

class RoundedDivider64 {
 public:
  explicit RoundedDivider64(uint64_t d) : d_(d) {}
  uint8_t operator()(uint64_t sum) const { return uint8_t((sum + d_ / 2) / d_); }

 private:
  uint64_t d_;
};

// The running-sum filter. For every output row the column sums hold, per pixel and channel,
// the sum of the row sums of the kernelHeight rows around it; a row's horizontal sums are
// computed when it enters the window and again when it leaves, so the memory used is a few rows.
template <class Sum, class Divider>
void convolve(const PixelBuffer& src, const PixelBuffer& dst, int kw, int kh, Divider divide) {
  const int w = src.width, h = src.height, rx = kw / 2, ry = kh / 2;
  const size_t samples = size_t(w) * 4;
  std::vector<Sum> rowSums(samples), columns(samples, 0);

  // Horizontal box sums of source row `y` (clamped into the picture) into rowSums; the four
  // channels of a pixel side by side.
  auto sumRow = [&](int y) {
    const uint8_t* row = src.data + src.rowBytes * size_t(std::clamp(y, 0, h - 1));
    auto px = [&](int x) { return row + size_t(std::clamp(x, 0, w - 1)) * 4; };
    Sum s[4];
    for (int c = 0; c < 4; ++c) s[c] = Sum(rx + 1) * row[c];
    for (int i = 1; i <= rx; ++i) {
      const uint8_t* p = px(i);
      for (int c = 0; c < 4; ++c) s[c] += p[c];
    }
    Sum* out = rowSums.data();
    for (int x = 0; x < w; ++x, out += 4) {
      const uint8_t* in = px(x + rx + 1);
      const uint8_t* gone = px(x - rx);
      for (int c = 0; c < 4; ++c) {
        out[c] = s[c];
        s[c] += Sum(in[c]) - Sum(gone[c]);
      }
    }
  };
  auto addRow = [&](int y) {
    sumRow(y);
    for (size_t i = 0; i < samples; ++i) columns[i] += rowSums[i];
  };
  auto subtractRow = [&](int y) {
    sumRow(y);
    for (size_t i = 0; i < samples; ++i) columns[i] -= rowSums[i];
  };

  for (int j = -ry; j <= ry; ++j) addRow(j);
  for (int y = 0; y < h; ++y) {
    uint8_t* out = dst.data + dst.rowBytes * size_t(y);
    for (size_t i = 0; i < samples; ++i) out[i] = divide(columns[i]);
    if (y + 1 < h) {
      subtractRow(y - ry);
      addRow(y + ry + 1);
    }
  }
}

}  // namespace

fnd::Status boxConvolve(const PixelBuffer& source, const PixelBuffer& destination, int kernelWidth,
                        int kernelHeight) {
  if (!validBuffer(source) || !validBuffer(destination))
    return boxError(kBoxConvolveInvalidBuffer, "pixel buffer without data, empty, or with rows too short");
  if (kernelWidth < 1 || kernelHeight < 1 || kernelWidth % 2 == 0 || kernelHeight % 2 == 0)
    return boxError(kBoxConvolveInvalidKernelSize,
                    "box kernel " + std::to_string(kernelWidth) + " x " + std::to_string(kernelHeight) +
                        " is not odd and positive");
  if (source.width != destination.width || source.height != destination.height)
    return boxError(kBoxConvolveSizeMismatch, "source and destination sizes differ");
  const auto [s0, s1] = span(source);
  const auto [d0, d1] = span(destination);
  if (s0 < d1 && d0 < s1) return boxError(kBoxConvolveBuffersOverlap, "destination overlaps the source");

  const uint64_t area = uint64_t(kernelWidth) * uint64_t(kernelHeight);
  if (area == 1) {  // a 1 x 1 box copies
    for (int y = 0; y < source.height; ++y)
      std::memcpy(destination.data + destination.rowBytes * size_t(y), source.data + source.rowBytes * size_t(y),
                  size_t(source.width) * 4);
    return {};
  }
  try {
    // 32-bit sums while the largest one (255 per sample, plus half the area for rounding)
    // fits; 64-bit beyond.
    if (area * 255 + area / 2 <= std::numeric_limits<uint32_t>::max())
      convolve<uint32_t>(source, destination, kernelWidth, kernelHeight, RoundedDivider32(uint32_t(area)));
    else
      convolve<uint64_t>(source, destination, kernelWidth, kernelHeight, RoundedDivider64(area));
  } catch (const std::bad_alloc&) {
    return boxError(kBoxConvolveOutOfMemory, "out of memory for the box sums");
  }
  return {};
}

fnd::Result<ImagePtr> boxBlurredImage(const Image& image, int boxSize, int passes) {
  const int w = image.pixelWidth(), h = image.pixelHeight();
  cairo_surface_t* a = detail::newSurface(w, h);
  cairo_surface_t* b = detail::newSurface(w, h);
  if (!a || !b) {
    if (a) cairo_surface_destroy(a);
    if (b) cairo_surface_destroy(b);
    return boxError(kBoxConvolveOutOfMemory, "no memory for a " + std::to_string(w) + " x " + std::to_string(h) +
                                                 " blur");
  }
  cairo_surface_t* original = image.surface();
  cairo_surface_flush(original);
  const int inStride = cairo_image_surface_get_stride(original);
  const int stride = cairo_image_surface_get_stride(a);
  const uint8_t* in = cairo_image_surface_get_data(original);
  for (int y = 0; y < h; ++y)
    std::memcpy(cairo_image_surface_get_data(a) + size_t(stride) * y, in + size_t(inStride) * y, size_t(w) * 4);

  const int box = std::max(1, boxSize | 1);
  if (box > 1) {
    for (int i = 0; i < passes; ++i) {
      const PixelBuffer from{cairo_image_surface_get_data(a), w, h, size_t(stride)};
      const PixelBuffer to{cairo_image_surface_get_data(b), w, h, size_t(stride)};
      if (auto status = boxConvolve(from, to, box, box); !status.ok()) {
        cairo_surface_destroy(a);
        cairo_surface_destroy(b);
        return status.error();
      }
      std::swap(a, b);
    }
  }
  cairo_surface_destroy(b);
  cairo_surface_mark_dirty(a);
  ImagePtr result = detail::adopt(a, image.scale(), image.orientation());
  if (!result) return boxError(kBoxConvolveOutOfMemory, "could not make the blurred image");
  return result;
}

}  // namespace gfx
