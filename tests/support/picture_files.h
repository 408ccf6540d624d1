#pragma once
// Picture files made here by the formats' own encoders (libjpeg, giflib, libwebp), for the
// decoding tests and the image fuzz target's seeds: JPEGs baseline or progressive, RGB or CMYK,
// GIFs with frames placed on a logical screen, WebPs still or animated.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/foundation/value.h"
#include "platform/graphics/image.h"

namespace kvtest {

// The colour of pixel (x, y) of the picture being made.
using Paint = std::function<gfx::RGBA(int x, int y)>;

// A picture with detail in it (so it does not compress to nothing): a gradient with noise.
gfx::RGBA detailedPixel(int x, int y);

// An image of w x h pixels (scale 1) painted pixel by pixel, straight into its memory (quick
// enough for pictures of millions of pixels).
gfx::ImagePtr paintedImage(int w, int h, const Paint& paint);

// How a JPEG's colours are stored: RGB (as YCbCr), or CMYK as printers' files are. Adobe's
// applications write CMYK inverted (0 = full ink) with their marker, and may store it as YCCK.
enum class JpegInk { RGB, CMYK, AdobeCMYK, AdobeYCCK };

struct JpegOptions {
  int quality = 90;
  bool progressive = false;
  JpegInk ink = JpegInk::RGB;
  // Colour at half the resolution each way (4:2:0, as cameras write it), or at full (4:4:4).
  bool halfColour = true;
};

// A JPEG of w x h pixels; alpha is ignored. Aborts the test on an encoder failure.
fnd::Data jpegFile(int w, int h, const Paint& paint, JpegOptions options = {});

// One GIF frame at (left, top) of the logical screen. Its colours are those of the 6 x 6 x 6
// cube (0, 51, 102 ... 255 per channel, the nearest taken); alpha under 128 is transparent.
struct GifFrame {
  int left = 0, top = 0, width = 0, height = 0;
  Paint paint;
  bool interlaced = false;
};
// A GIF89a of a screenWidth x screenHeight logical screen holding `frames`, in order.
fnd::Data gifFile(int screenWidth, int screenHeight, const std::vector<GifFrame>& frames);

// A WebP of w x h pixels, lossy (quality 90) or lossless.
fnd::Data webpFile(int w, int h, const Paint& paint, bool lossless = false);
// An animated WebP of w x h whose frames are painted in order, each shown 100 ms (lossless).
fnd::Data animatedWebpFile(int w, int h, const std::vector<Paint>& frames);

}  // namespace kvtest
