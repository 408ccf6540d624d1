#pragma once
// Image helpers shared by the features: plain-colour images, the watermark merge, crops and
// scaling. Safe on any thread (they use only bitmaps and images), except imageWithView.
#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"
#include "platform/graphics/image.h"

namespace ui {
class View;
}

namespace kv {

// An image of `size` (scale 1) filled with `color`; none for an empty size.
gfx::ImagePtr imageWithColor(gfx::Color color, gfx::Size size);

// An image of the view's bounds size (not opaque) at the main screen's scale, rendered from
// the view's layer as it is now; none when the bounds are empty or too large. Main thread.
gfx::ImagePtr imageWithView(ui::View& view);

// An image of the first image's size at the device's screen scale (not opaque): the first
// image at its own size and the second stretched over the same rectangle. None when either
// image is none or the first is empty.
gfx::ImagePtr mergeImage(const gfx::ImagePtr& first, const gfx::ImagePtr& second);

// The centred part of `size`: cropImageWithFrame with origin ((image width - width) / 2,
// (image height - height) / 2).
gfx::ImagePtr cropImageCenterWithSize(const gfx::ImagePtr& image, gfx::Size size);

// The part of the stored bitmap inside `frame` (pixel coordinates, clamped to the bitmap) as a
// new image (scale 1, orientation Up); none when nothing of the bitmap is inside.
gfx::ImagePtr cropImageWithFrame(const gfx::ImagePtr& image, gfx::Rect frame);

// The bitmap redrawn to exactly `size` pixels with high-quality interpolation, keeping the
// source's orientation (pixels not turned), scale 1. On failure logs "could not scale image"
// and returns none.
gfx::ImagePtr scaleToSize(const gfx::ImagePtr& image, gfx::Size size);

}  // namespace kv
