#pragma once
// One box blur of a picture, for the stretching cover's series of ever blurrier pictures.
#include "platform/foundation/result.h"
#include "platform/graphics/image.h"

namespace kv {

// The side in pixels of the box a blur value asks for: 20 outside 0 to 1, else the whole part of
// value x 40; made odd by setting its lowest bit (0 gives 1, 0.1 gives 5, 1.5 gives 21).
int boxSizeForBlur(double blur);

// `image` passed through a JPEG round trip at quality 1.0, then three passes of a square box of
// boxSizeForBlur(blur) pixels with the edges extended, as a new opaque image of the decoded
// bitmap's size, scale 1, keeping the picture's orientation. An error ("No pixelbuffer" logged
// when the buffers cannot be had) when the round trip fails or memory runs out; a failed pass is
// logged ("error from convolution <code>") and the others still run. Any thread.
fnd::Result<gfx::ImagePtr> boxblurImageWithBlur(const gfx::Image& image, double blur);

}  // namespace kv
