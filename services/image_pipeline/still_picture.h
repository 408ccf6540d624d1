#pragma once
// A still-picture source: an image drawn upright once into a framebuffer it keeps, handed to
// its targets whenever it is processed, at an indefinite time (a still belongs to no moment).
// Made with std::make_shared.
#include <memory>

#include "services/image_pipeline/frame_pipeline.h"

namespace svc {

class StillPicture : public FrameOutput {
 public:
  // The picture of `image` at its pixel size, upright. `smoothlyScaleOutput` asks targets that
  // show it smaller to resample it smoothly (the photo; lookup tables use plain scaling). An
  // image that cannot be held gives a source with no frame, which processes nothing.
  explicit StillPicture(const gfx::ImagePtr& image, bool smoothlyScaleOutput = false);

  bool hasFrame() const { return framebuffer_ != nullptr; }
  // The framebuffer it keeps its picture in (none without a frame).
  const std::shared_ptr<Framebuffer>& framebuffer() const { return framebuffer_; }
  bool smoothlyScalesOutput() const { return smooth_; }
  gfx::Size outputImageSize() const;

  // Hands the frame to every target and returns when they have handled it (drawn what it set
  // off). Nothing without a frame. Any thread.
  void processImage();

 protected:
  std::shared_ptr<Framebuffer> keptFramebuffer() const override { return framebuffer_; }

 private:
  std::shared_ptr<Framebuffer> framebuffer_;
  bool smooth_;
};

}  // namespace svc
