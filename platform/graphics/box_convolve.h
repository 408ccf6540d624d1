#pragma once
// Box blurring: the mean of a rectangle of neighbours for every pixel of a four-channel 8-bit
// bitmap, the picture's edge pixels extended outward where the rectangle leaves it. Repeated
// passes approach a Gaussian blur; the blurred backdrop and the stretching cover use them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/foundation/result.h"
#include "platform/graphics/image.h"
#include "platform/graphics/pixel_buffer.h"

namespace gfx {

// Error codes of the box routines (domain "gfx.boxConvolve").
enum BoxConvolveError : long {
  kBoxConvolveInvalidBuffer = -1,      // no data, a size under 1, or rows shorter than width x 4
  kBoxConvolveInvalidKernelSize = -2,  // a kernel side that is not odd and positive
  kBoxConvolveSizeMismatch = -3,       // source and destination of different sizes
  kBoxConvolveBuffersOverlap = -4,     // the memory ranges of source and destination overlap
  kBoxConvolveOutOfMemory = -5,
};

// Writes into `destination` the box convolution of `source` with a kernelWidth x kernelHeight
// box centred on each pixel: per channel, the sum of the samples under the box divided by
// kernelWidth x kernelHeight, rounded to nearest (halves up). Samples outside the picture take
// the value of the nearest edge pixel (edge extension), so a box larger than the picture is
// fine. Both buffers have the same size; the source is only read. An error, and the destination
// untouched, for an invalid buffer, a kernel side that is not odd and positive, sizes that
// differ, or buffers whose memory ranges overlap, interleaved rows included (the filter cannot
// work in place). Running sums: the cost hardly depends on the box. Large pictures are split into
// bands of rows filtered side by side on the calling thread and the global queue's workers
// (fnd::DispatchQueue::concurrentPerform), so global-queue work may call it too. Any thread;
// buffers used by one call at a time.
fnd::Status boxConvolve(const PixelBuffer& source, const PixelBuffer& destination, int kernelWidth, int kernelHeight);

// `image`'s stored pixels (premultiplied, orientation and scale kept) after `passes` square box
// convolutions of side `boxSize` (made odd by adding one when even). `passes` <= 0 or a box of
// 1 gives an unchanged copy. An error when memory runs out. Any thread.
fnd::Result<ImagePtr> boxBlurredImage(const Image& image, int boxSize, int passes);
// The same, writing the result into the pixels of `spare` when nothing else holds them any more
// and they are the picture's size (a blur shown before, say), and going between passes through
// `scratch` (grown when short; kept by the caller, used by one call at a time), so blurring again
// and again makes no new bitmaps. Either may be null.
fnd::Result<ImagePtr> boxBlurredImage(const Image& image, int boxSize, int passes, ImagePtr&& spare,
                                      std::vector<uint8_t>* scratch);

}  // namespace gfx
