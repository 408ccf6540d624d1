/*
 * Shows pipeline frames in a view. The processing queue turns the held input framebuffer into an
 * image and leaves it in pending_. One main-queue task at a time moves the newest pending image
 * into displayed_ and asks for a redraw. mutex_ guards pending_ between the two threads, while
 * displayed_ and displayedCount_ are touched only on the main queue.
 */
#include "services/image_pipeline/preview_view.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/dispatch_queue.h"
#include "platform/ui/controls/image_view.h"

namespace svc {

PreviewView::PreviewView(const gfx::Rect& frame) : ui::View(frame) {
  setClipsToBounds(true);
  setBackgroundColor(gfx::Color::rgb(0, 0, 0));
}

PreviewView::~PreviewView() {
  if (input_) input_->unlock();
}

void PreviewView::drawRect(gfx::DrawingContext& context, const gfx::Rect&) {
  if (!displayed_) return;
  // Stretch fills the view ignoring proportions, PreserveAspectRatio fits the frame inside, and
  // any other mode fills the view and crops.
  const gfx::ContentMode mode = fillMode_ == FillMode::Stretch               ? gfx::ContentMode::ScaleToFill
                                : fillMode_ == FillMode::PreserveAspectRatio ? gfx::ContentMode::ScaleAspectFit
                                                                             : gfx::ContentMode::ScaleAspectFill;
  context.save();
  context.clipToRect(bounds());
  context.setInterpolationQuality(gfx::InterpolationQuality::High);
  context.drawImage(*displayed_, ui::contentModeRect(mode, displayed_->size(), bounds()));
  context.restore();
}

void PreviewView::addDumpFields(nlohmann::json& node) const {
  if (displayed_)
    node["frame"] = std::to_string(displayed_->pixelWidth()) + "x" + std::to_string(displayed_->pixelHeight());
}

void PreviewView::setInputFramebuffer(const std::shared_ptr<Framebuffer>& framebuffer, int) {
  if (input_) input_->unlock();
  input_ = framebuffer;
  if (input_) input_->lock();
}

void PreviewView::newFrameReadyAtTime(FrameTime, int) {
  if (!input_) return;
  gfx::ImagePtr frame = input_->newImage();
  // The input is released as soon as its image is made, even when making the image failed.
  input_->unlock();
  input_.reset();
  if (!frame) return;
  bool posted;
  {
    std::lock_guard lock(mutex_);
    // A non-null pending_ means a task is already queued, and that task will take this frame
    // instead.
    posted = pending_ != nullptr;
    pending_ = std::move(frame);
  }
  if (posted) return;  // the update already on its way shows this newer frame
  std::weak_ptr<ui::View> weak = weak_from_this();
  fnd::DispatchQueue::main().async([weak] {
    auto self = std::static_pointer_cast<PreviewView>(weak.lock());
    if (!self) return;
    std::lock_guard lock(self->mutex_);
    if (!self->pending_) return;
    self->displayed_ = std::move(self->pending_);
    self->pending_.reset();
    ++self->displayedCount_;
    self->setNeedsDisplay();
  });
}

}  // namespace svc
