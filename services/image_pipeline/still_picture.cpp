#include "services/image_pipeline/still_picture.h"

#include <cstring>

namespace svc {

StillPicture::StillPicture(const gfx::ImagePtr& image, bool smoothlyScaleOutput) : smooth_(smoothlyScaleOutput) {
  const gfx::ImagePtr upright = image ? image->upright() : nullptr;
  if (!upright) return;
  auto framebuffer = FramebufferCache::shared()->fetch(upright->pixelWidth(), upright->pixelHeight());
  if (!framebuffer) return;
  framebuffer->disableReferenceCounting();
  cairo_surface_t* surface = upright->surface();
  cairo_surface_flush(surface);
  const unsigned char* from = cairo_image_surface_get_data(surface);
  const size_t fromStride = size_t(cairo_image_surface_get_stride(surface));
  const gfx::PixelBuffer to = framebuffer->pixels();
  for (int y = 0; y < to.height; ++y)
    std::memcpy(to.data + to.rowBytes * size_t(y), from + fromStride * size_t(y), size_t(to.width) * 4);
  framebuffer_ = std::move(framebuffer);
}

gfx::Size StillPicture::outputImageSize() const { return framebuffer_ ? framebuffer_->size() : gfx::Size(); }

void StillPicture::processImage() {
  if (!framebuffer_) return;
  ProcessingQueue::runSynchronously([&] { informTargets(framebuffer_, FrameTime::indefinite()); });
}

}  // namespace svc
