#include "services/image_pipeline/still_picture.h"

namespace svc {

StillPicture::StillPicture(const gfx::ImagePtr& image, bool smoothlyScaleOutput) : smooth_(smoothlyScaleOutput) {
  const gfx::ImagePtr upright = image ? image->upright() : nullptr;
  if (!upright) return;
  // The picture's own pixels: a still is only read, never drawn into.
  framebuffer_ = Framebuffer::sharing(upright);
}

gfx::Size StillPicture::outputImageSize() const { return framebuffer_ ? framebuffer_->size() : gfx::Size(); }

void StillPicture::processImage() {
  if (!framebuffer_) return;
  ProcessingQueue::runSynchronously([&] { informTargets(framebuffer_, FrameTime::indefinite()); });
}

}  // namespace svc
