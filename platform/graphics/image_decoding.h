#pragma once
// Decoding plumbing shared by the codec files of this library (not public).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>

#include "platform/foundation/result.h"
#include "platform/graphics/image.h"
#include "platform/graphics/pixels.h"

namespace gfx::detail {

inline fnd::Error codecError(long code, std::string message) {
  return fnd::Error{kImageErrorDomain, code, std::move(message)};
}

// The most stored pixels a decode may make: `maxPixels` when positive (and below the
// library's own limit), else that limit.
inline std::int64_t pixelLimit(std::int64_t maxPixels) {
  return maxPixels > 0 && maxPixels < kMaxPixels ? maxPixels : kMaxPixels;
}

// Whether a picture of w x h stored pixels may be made: within Cairo's sides and `limit` pixels.
inline bool fitsLimit(std::int64_t w, std::int64_t h, std::int64_t limit) { return sizeFits(w, h) && w * h <= limit; }

// The most a decode within a budget may hold of the whole picture while it makes a smaller one
// (a progressive JPEG's coefficients, a lossless WebP's pixels, a WebP's alpha plane): a phone
// camera's original up to about 24 megapixels fits, a 12000 x 12000 picture does not.
constexpr std::int64_t kMaxWholePictureMemory = std::int64_t(96) << 20;

// The largest w x h of the picture's shape within `limit` pixels (the picture's own size when
// it fits), at least 1 x 1.
struct ScaledSize {
  std::int64_t w, h;
};
inline ScaledSize largestWithin(std::int64_t w, std::int64_t h, std::int64_t limit) {
  if (w * h <= limit) return {w, h};
  const double f = std::sqrt(double(limit) / (double(w) * double(h)));
  ScaledSize s{std::max<std::int64_t>(1, std::int64_t(double(w) * f)),
               std::max<std::int64_t>(1, std::int64_t(double(h) * f))};
  while (s.w * s.h > limit && (s.w > 1 || s.h > 1)) (s.w >= s.h ? s.w : s.h) -= 1;
  return s;
}

// The error of a `kind` picture of w x h pixels that is too large to make.
inline fnd::Error tooLarge(const std::string& kind, std::int64_t w, std::int64_t h, std::int64_t limit) {
  return codecError(kImageTooLarge, kind + " of " + std::to_string(w) + "x" + std::to_string(h) +
                                        " pixels is too large (at most " + std::to_string(limit) + " pixels)");
}

// The first frame of a GIF, on its logical screen (transparent around the frame), and a WebP
// (the first frame of an animated one, on its canvas). `limit` bounds the pixels made: a larger
// GIF is refused from its header before any are made; a larger WebP is decoded scaled down to
// the largest size of its shape within it (refused when reading it would hold more than
// kMaxWholePictureMemory). Any thread.
fnd::Result<ImagePtr> decodeGIF(std::span<const std::uint8_t> bytes, double scale, std::int64_t limit);
fnd::Result<ImagePtr> decodeWebP(std::span<const std::uint8_t> bytes, double scale, std::int64_t limit);

}  // namespace gfx::detail
