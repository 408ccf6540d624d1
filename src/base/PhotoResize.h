#pragma once
// Cropping, resizing and re-orienting photos (camera and profile editor). Safe on any thread.
#include "platform/foundation/result.h"
#include "platform/graphics/content_mode.h"
#include "platform/graphics/geometry.h"
#include "platform/graphics/image.h"

namespace kv {

// The part of the stored bitmap inside `bounds` (pixel coordinates, clamped) as a new image
// (scale 1, orientation Up); none when nothing of the bitmap is inside.
gfx::ImagePtr croppedImage(const gfx::ImagePtr& image, gfx::Rect bounds);

// The picture redrawn upright at `newSize` (scale 1) with `quality`.
gfx::ImagePtr resizedImage(const gfx::ImagePtr& image, gfx::Size newSize, gfx::InterpolationQuality quality);

// A bitmap of `newSize` rounded outwards, with `transform` (bottom-left origin, y up, as the
// orientation transforms are written) applied, in which the stored bitmap is drawn into
// (0, 0, new height, new width) when `transpose`, else into the whole rect.
gfx::ImagePtr resizedImage(const gfx::ImagePtr& image, gfx::Size newSize, const gfx::AffineTransform& transform,
                           bool transpose, gfx::InterpolationQuality quality);

// Resized to fit (ScaleAspectFit: the smaller of bounds / size ratios) or fill
// (ScaleAspectFill: the larger) `bounds`. Any other mode is an error
// ("NSInvalidArgumentException", "Unsupported content mode: <number>").
fnd::Result<gfx::ImagePtr> resizedImageWithContentMode(const gfx::ImagePtr& image, gfx::ContentMode contentMode,
                                                       gfx::Size bounds, gfx::InterpolationQuality quality);

// The image itself when it is Up; otherwise the picture redrawn upright at its size in points.
gfx::ImagePtr fixOrientation(const gfx::ImagePtr& image);

// The transform (y up) that turns a bitmap drawn in a y-up bitmap of `newSize` to show the
// image's orientation upright.
gfx::AffineTransform transformForOrientation(const gfx::ImagePtr& image, gfx::Size newSize);

}  // namespace kv
