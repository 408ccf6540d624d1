/*
 * Draws into cairo image surfaces sized in pixels as points times scale, behind a DrawingContext
 * whose user space is scaled to points. An opaque bitmap is painted black at creation and gets
 * black composited behind its content on export, so translucent drawing comes out fully opaque.
 * create can reuse the pixels of an earlier image when detail::reclaimPixels gives them back.
 * image() copies the pixels and leaves the context usable, while takeImage() hands the surface
 * itself to the image.
 */
#include "platform/graphics/bitmap_context.h"

#include <cstring>

#include "platform/graphics/pixels.h"

namespace gfx {

fnd::Result<BitmapContext> BitmapContext::create(Size size, double scale, bool opaque) {
  // Written as !(scale > 0) so that NaN also falls back to the device scale.
  if (!(scale > 0) || !std::isfinite(scale)) scale = deviceScale();
  const int64_t w = detail::pixelsFor(size.width, scale), h = detail::pixelsFor(size.height, scale);
  if (w < 1 || h < 1)
    return fnd::Error{"gfx.bitmap", 1,
                      "empty bitmap size " + std::to_string(size.width) + "x" + std::to_string(size.height)};
  cairo_surface_t* surface = detail::newSurface(w, h);
  if (!surface)
    return fnd::Error{"gfx.bitmap", 2,
                      "cannot make a bitmap of " + std::to_string(w) + "x" + std::to_string(h) + " pixels"};
  return BitmapContext(surface, scale, opaque);
}

fnd::Result<BitmapContext> BitmapContext::create(Size size, double scale, bool opaque, ImagePtr&& spare) {
  if (!spare) return create(size, scale, opaque);
  if (!(scale > 0) || !std::isfinite(scale)) scale = deviceScale();
  cairo_surface_t* pixels = detail::reclaimPixels(std::move(spare), detail::pixelsFor(size.width, scale),
                                                  detail::pixelsFor(size.height, scale));
  if (!pixels) return create(size, scale, opaque);
  if (!opaque) {
    // A new bitmap starts transparent (an opaque one is painted black below).
    cairo_t* cr = cairo_create(pixels);
    // CLEAR zeroes every pixel, so nothing of the reused frame shows through.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  return BitmapContext(pixels, scale, opaque);
}

BitmapContext::BitmapContext(cairo_surface_t* surface, double scale, bool opaque)
    : surface_(surface), scale_(scale), opaque_(opaque) {
  cairo_t* cr = cairo_create(surface);
  if (opaque) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
  }
  cairo_scale(cr, scale, scale);
  context_ = std::make_unique<DrawingContext>(cr);
  cairo_destroy(cr);
}

BitmapContext::~BitmapContext() = default;

int BitmapContext::pixelWidth() const { return cairo_image_surface_get_width(surface_.get()); }
int BitmapContext::pixelHeight() const { return cairo_image_surface_get_height(surface_.get()); }

namespace {

// Whatever was cleared or drawn translucent still shows over black in an opaque bitmap.
void blackBehind(cairo_surface_t* surface) {
  cairo_t* cr = cairo_create(surface);
  // DEST_OVER puts black only beneath existing content, so a pixel of alpha a gains black at
  // weight 1 - a and ends with alpha 1.
  cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OVER);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
}

}  // namespace

ImagePtr BitmapContext::takeImage() {
  if (!surface_) return nullptr;
  // The drawing context is destroyed before the surface is handed on, so no further drawing can
  // reach pixels the image now owns.
  context_.reset();
  cairo_surface_t* surface = surface_.release();
  cairo_surface_flush(surface);
  if (opaque_) blackBehind(surface);
  cairo_surface_flush(surface);
  return detail::adopt(surface, scale_);
}

ImagePtr BitmapContext::image() const {
  cairo_surface_t* src = surface_.get();
  cairo_surface_flush(src);
  cairo_surface_t* copy = detail::newSurface(pixelWidth(), pixelHeight());
  if (!copy) return nullptr;
  const int stride = cairo_image_surface_get_stride(src);
  std::memcpy(cairo_image_surface_get_data(copy), cairo_image_surface_get_data(src), size_t(stride) * pixelHeight());
  // The bytes were written behind cairo's back, so it has to be told they changed.
  cairo_surface_mark_dirty(copy);
  // Only the copy gets the black backing, so the context's own pixels keep their alpha and later
  // drawing still composites as before.
  if (opaque_) blackBehind(copy);
  return detail::adopt(copy, scale_);
}

}  // namespace gfx
