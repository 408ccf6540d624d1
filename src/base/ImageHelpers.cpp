/*
 * Thin wrappers over the graphics library's image calls that turn a missing input into a null
 * image instead of calling through.
 */
#include "base/ImageHelpers.h"

#include <cmath>
#include <cstdio>

#include "platform/ui/core/view.h"

namespace kv {

gfx::ImagePtr imageWithColor(gfx::Color color, gfx::Size size) { return gfx::Image::withColor(color, size, 1); }

gfx::ImagePtr imageWithView(ui::View& view) {
  auto image = view.snapshotImage();
  // snapshotImage gives an optional; an absent snapshot becomes a null image.
  return image ? *image : nullptr;
}

gfx::ImagePtr mergeImage(const gfx::ImagePtr& first, const gfx::ImagePtr& second) {
  if (!first || !second) return nullptr;
  return gfx::Image::merge(*first, *second, gfx::deviceScale());
}

gfx::ImagePtr cropImageCenterWithSize(const gfx::ImagePtr& image, gfx::Size size) {
  if (!image) return nullptr;
  const gfx::Size whole = image->size();
  // Example: a 300 × 200 image cropped to 100 × 100 starts at (100, 50).
  return cropImageWithFrame(
      image, gfx::Rect((whole.width - size.width) / 2, (whole.height - size.height) / 2, size.width, size.height));
}

gfx::ImagePtr cropImageWithFrame(const gfx::ImagePtr& image, gfx::Rect frame) {
  return image ? image->cropped(frame) : nullptr;
}

gfx::ImagePtr scaleToSize(const gfx::ImagePtr& image, gfx::Size size) {
  gfx::ImagePtr scaled;
  // Each side must be 1 to 32767; fractional sizes round up, so 99.2 × 50 gives a 100 × 50 bitmap.
  if (image && size.width >= 1 && size.height >= 1 && size.width <= 32767 && size.height <= 32767)
    scaled = image->scaled(int(std::ceil(size.width)), int(std::ceil(size.height)), gfx::InterpolationQuality::High);
  if (!scaled) std::fprintf(stderr, "could not scale image\n");
  return scaled;
}

}  // namespace kv
