#pragma once
// Decoding plumbing shared by the codec files of this library (not public).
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

// The error of a `kind` picture of w x h pixels that is too large to make.
inline fnd::Error tooLarge(const std::string& kind, std::int64_t w, std::int64_t h, std::int64_t limit) {
  return codecError(kImageTooLarge, kind + " of " + std::to_string(w) + "x" + std::to_string(h) +
                                        " pixels is too large (at most " + std::to_string(limit) + " pixels)");
}

// The first frame of a GIF, on its logical screen (transparent around the frame), and a WebP
// (the first frame of an animated one, on its canvas). `limit` bounds the pixels made; the size
// is checked from the header before any are. Any thread.
fnd::Result<ImagePtr> decodeGIF(std::span<const std::uint8_t> bytes, double scale, std::int64_t limit);
fnd::Result<ImagePtr> decodeWebP(std::span<const std::uint8_t> bytes, double scale, std::int64_t limit);

}  // namespace gfx::detail
