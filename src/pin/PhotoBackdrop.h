#pragma once
// The backdrop of the pin step's overlays: the photo, blurred and darkened. Main thread only.
#include <memory>

#include "platform/graphics/image.h"
#include "services/blur_view/blur_view.h"

namespace kv {

// A static, untinted blur of `image` aspect-filling `frame`, holding a black layer at alpha 0.5
// over its bounds.
std::shared_ptr<svc::BlurView> makePhotoBackdrop(const gfx::Rect& frame, const gfx::ImagePtr& image);

}  // namespace kv
