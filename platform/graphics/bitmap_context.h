#pragma once
// Drawing into a new bitmap, then taking it as an image.
#include <memory>

#include "platform/foundation/result.h"
#include "platform/graphics/drawing_context.h"
#include "platform/graphics/image.h"

namespace gfx {

class BitmapContext {
 public:
  // A bitmap of `size` points at `scale` (<= 0: the device scale), i.e. size x scale pixels
  // rounded up, with the context's user space in points (y down). It starts transparent, or
  // black when `opaque`. An error for an empty size or one over 32767 pixels a side.
  // Any thread; the context is then used from one thread at a time.
  static fnd::Result<BitmapContext> create(Size size, double scale = 0, bool opaque = false);
  // The same, drawing into the pixels of `spare` (an image from takeImage, say the last frame)
  // when nothing else holds them any more and they have the size asked for, so a frame drawn
  // again and again needs no new bitmap; otherwise into a new one, as create does.
  static fnd::Result<BitmapContext> create(Size size, double scale, bool opaque, ImagePtr&& spare);

  BitmapContext(BitmapContext&&) noexcept = default;
  BitmapContext& operator=(BitmapContext&&) noexcept = default;
  ~BitmapContext();

  DrawingContext& context() { return *context_; }
  double scale() const { return scale_; }
  int pixelWidth() const;
  int pixelHeight() const;

  // A copy of what has been drawn so far, as an image at the context's scale (orientation Up;
  // fully opaque when the context is). Drawing may go on afterwards. Null only when memory runs out.
  ImagePtr image() const;
  // What has been drawn, as an image over the context's own pixels (no copy): the context is
  // spent (only destroying or assigning it remain). Null when called again, or when memory runs
  // out.
  ImagePtr takeImage();

 private:
  BitmapContext(cairo_surface_t* surface, double scale, bool opaque);

  struct SurfaceRelease {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
  };
  std::unique_ptr<cairo_surface_t, SurfaceRelease> surface_;
  std::unique_ptr<DrawingContext> context_;
  double scale_ = 1;
  bool opaque_ = false;
};

}  // namespace gfx
