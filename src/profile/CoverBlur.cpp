/*
 * Blurs a picture by first putting it through a JPEG encode and decode, then running three box
 * convolutions between two scratch buffers and a new cairo surface, and finally setting every
 * pixel opaque. boxSizeForBlur picks the box side. The passes go A to C, C to A, then A to B, so
 * only the last one writes into the surface that becomes the returned image.
 */
#include "profile/CoverBlur.h"

#include <cairo.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "platform/graphics/box_convolve.h"

namespace kv {

namespace {

constexpr int kOutOfRangeBoxSize = 20;
constexpr double kBoxSizePerBlur = 40;
constexpr int kPasses = 3;

fnd::Error blurError(std::string message) { return {"kv.blur", -1, std::move(message)}; }

struct SurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

}  // namespace

int boxSizeForBlur(double blur) {
  // The value is truncated before the lowest bit is set, so 0.26 gives 10 and then 11.
  const int size = blur < 0 || blur > 1 ? kOutOfRangeBoxSize : static_cast<int>(blur * kBoxSizePerBlur);
  return size | 1;
}

fnd::Result<gfx::ImagePtr> boxblurImageWithBlur(const gfx::Image& image, double blur) {
  // The round trip leaves an opaque bitmap of four 8-bit samples per pixel, whatever the
  // picture was stored as.
  auto jpeg = image.jpegData(1.0);
  if (!jpeg) return jpeg.error();
  auto decoded = gfx::Image::decode(*jpeg, 1);
  if (!decoded) return decoded.error();
  cairo_surface_t* source = (*decoded)->surface();
  cairo_surface_flush(source);
  const int width = cairo_image_surface_get_width(source);
  const int height = cairo_image_surface_get_height(source);
  const size_t rowBytes = static_cast<size_t>(cairo_image_surface_get_stride(source));
  const size_t bytes = rowBytes * static_cast<size_t>(height);
  const int box = boxSizeForBlur(blur);

  // A the picture's copy, C a spare, B the result's own memory.
  std::unique_ptr<uint8_t[]> a(new (std::nothrow) uint8_t[bytes]);
  std::unique_ptr<uint8_t[]> c(new (std::nothrow) uint8_t[bytes]);
  Surface result(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  // The result must have the same stride as the source, because all three buffers share one
  // rowBytes.
  const bool resultMade = cairo_surface_status(result.get()) == CAIRO_STATUS_SUCCESS &&
                          static_cast<size_t>(cairo_image_surface_get_stride(result.get())) == rowBytes;
  if (!a || !c || !resultMade) {
    std::fprintf(stderr, "No pixelbuffer\n");
    return blurError("No pixelbuffer");
  }
  // The first pass reads this copy, so the decoded image's own pixels are left unchanged.
  std::memcpy(a.get(), cairo_image_surface_get_data(source), bytes);
  const gfx::PixelBuffer bufferA{a.get(), width, height, rowBytes};
  const gfx::PixelBuffer bufferB{cairo_image_surface_get_data(result.get()), width, height, rowBytes};
  const gfx::PixelBuffer bufferC{c.get(), width, height, rowBytes};
  // Each pair is source then destination. A is read again only after C has been written back into
  // it, so three passes need just two scratch buffers plus the result.
  const gfx::PixelBuffer passes[kPasses][2] = {{bufferA, bufferC}, {bufferC, bufferA}, {bufferA, bufferB}};
  for (const auto& pass : passes) {
    // A failed pass is only logged, and later passes still run on whatever the buffers hold.
    if (auto status = gfx::boxConvolve(pass[0], pass[1], box, box); !status.ok())
      std::fprintf(stderr, "error from convolution %ld\n", status.error().code);
  }

  // No alpha: whatever the alpha samples came to, the picture is opaque.
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(bufferB.data + rowBytes * static_cast<size_t>(y));
    // Cairo's ARGB32 keeps alpha in the top byte of each native 32-bit word, so this sets alpha to
    // full and leaves the colour alone.
    for (int x = 0; x < width; ++x) row[x] |= 0xFF000000u;
  }
  // Tells cairo its pixels were written directly before they are wrapped as an image.
  cairo_surface_mark_dirty(result.get());
  gfx::ImagePtr blurred = gfx::Image::fromSurface(result.get(), 1, (*decoded)->orientation());
  if (!blurred) return blurError("No pixelbuffer");
  return blurred;
}

}  // namespace kv
