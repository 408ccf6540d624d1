#include "base/PhotoResize.h"

#include <cmath>
#include <numbers>
#include <string>

namespace kv {
namespace {

// Draws the stored bitmap the way a bottom-left-origin bitmap does: `transform` is in y-up
// coordinates of a canvas `canvasHeight` high, and the bitmap lands upright (in y-up terms) in
// `drawSize` at the origin. The flips on both sides turn that into our y-down drawing.
gfx::ImagePtr drawYUp(const gfx::Image& image, gfx::Size canvas, const gfx::AffineTransform& transform,
                      gfx::Size drawSize, gfx::InterpolationQuality quality) {
  const gfx::AffineTransform bitmapFlip{1, 0, 0, -1, 0, drawSize.height};
  const gfx::AffineTransform canvasFlip{1, 0, 0, -1, 0, canvas.height};
  gfx::AffineTransform t = bitmapFlip.concat(transform).concat(canvasFlip);
  // Rotating by pi leaves 1e-16 where 0 is meant; snap so quarter turns land pixel on pixel.
  for (double* v : {&t.a, &t.b, &t.c, &t.d, &t.tx, &t.ty})
    if (std::abs(*v - std::round(*v)) < 1e-9) *v = std::round(*v);
  return image.drawnWithTransform(canvas, t, gfx::Rect(0, 0, drawSize.width, drawSize.height), quality);
}

}  // namespace

gfx::ImagePtr croppedImage(const gfx::ImagePtr& image, gfx::Rect bounds) {
  return image ? image->cropped(bounds) : nullptr;
}

gfx::ImagePtr resizedImage(const gfx::ImagePtr& image, gfx::Size newSize, gfx::InterpolationQuality quality) {
  if (!image) return nullptr;
  // Only the quarter-turned orientations draw transposed: transposing an Up picture into a
  // non-square size would squash it and cut half of it away.
  const bool transpose = gfx::isTransposed(image->orientation());
  return resizedImage(image, newSize, transformForOrientation(image, newSize), transpose, quality);
}

gfx::ImagePtr resizedImage(const gfx::ImagePtr& image, gfx::Size newSize, const gfx::AffineTransform& transform,
                           bool transpose, gfx::InterpolationQuality quality) {
  if (!image) return nullptr;
  const gfx::Size canvas{std::ceil(newSize.width), std::ceil(newSize.height)};
  const gfx::Size draw = transpose ? gfx::Size{canvas.height, canvas.width} : canvas;
  return drawYUp(*image, canvas, transform, draw, quality);
}

fnd::Result<gfx::ImagePtr> resizedImageWithContentMode(const gfx::ImagePtr& image, gfx::ContentMode contentMode,
                                                       gfx::Size bounds, gfx::InterpolationQuality quality) {
  if (contentMode != gfx::ContentMode::ScaleAspectFit && contentMode != gfx::ContentMode::ScaleAspectFill)
    return fnd::Error{"NSInvalidArgumentException", long(contentMode),
                      "Unsupported content mode: " + std::to_string(int(contentMode))};
  if (!image) return gfx::ImagePtr();
  const gfx::Size size = image->size();
  const double horizontal = bounds.width / size.width, vertical = bounds.height / size.height;
  const double ratio = contentMode == gfx::ContentMode::ScaleAspectFit ? std::min(horizontal, vertical)
                                                                       : std::max(horizontal, vertical);
  return resizedImage(image, gfx::Size{size.width * ratio, size.height * ratio}, quality);
}

gfx::ImagePtr fixOrientation(const gfx::ImagePtr& image) {
  if (!image || image->orientation() == gfx::ImageOrientation::Up) return image;
  const gfx::Size size = image->size();
  const gfx::Size canvas{std::ceil(size.width), std::ceil(size.height)};
  const gfx::Size draw = gfx::isTransposed(image->orientation()) ? gfx::Size{size.height, size.width} : size;
  return drawYUp(*image, canvas, transformForOrientation(image, size), draw, gfx::InterpolationQuality::Default);
}

gfx::AffineTransform transformForOrientation(const gfx::ImagePtr& image, gfx::Size newSize) {
  using O = gfx::ImageOrientation;
  constexpr double pi = std::numbers::pi;
  gfx::AffineTransform t = gfx::AffineTransform::identity();
  if (!image) return t;
  switch (image->orientation()) {
    case O::Down:
    case O::DownMirrored: t = t.translated(newSize.width, newSize.height).rotated(pi); break;
    case O::Left:
    case O::LeftMirrored: t = t.translated(newSize.width, 0).rotated(pi / 2); break;
    case O::Right:
    case O::RightMirrored: t = t.translated(0, newSize.height).rotated(-pi / 2); break;
    default: break;
  }
  switch (image->orientation()) {
    case O::UpMirrored:
    case O::DownMirrored: t = t.translated(newSize.width, 0).scaled(-1, 1); break;
    case O::LeftMirrored:
    case O::RightMirrored: t = t.translated(newSize.height, 0).scaled(-1, 1); break;
    default: break;
  }
  return t;
}

}  // namespace kv
