#pragma once
// The pipeline's preview view: shows the newest frame that reached it, filled into its bounds
// by its fill mode (aspect fill by default: proportions kept, the whole view covered, the rest
// clipped). Frames arrive on the processing queue and show on the main run loop; a frame that
// arrives before the last was shown replaces it. A view (main thread), and a frame input.
#include <memory>
#include <mutex>

#include "platform/ui/core/view.h"
#include "services/image_pipeline/frame_pipeline.h"

namespace svc {

class PreviewView : public ui::View, public FrameInput {
 public:
  enum class FillMode { Stretch, PreserveAspectRatio, PreserveAspectRatioAndFill };

  explicit PreviewView(const gfx::Rect& frame = {});
  ~PreviewView() override;
  std::string className() const override { return "PreviewView"; }

  FillMode fillMode() const { return fillMode_; }
  void setFillMode(FillMode mode) { fillMode_ = mode; }
  // The frame shown now (null before the first). Main thread.
  const gfx::ImagePtr& displayedFrame() const { return displayed_; }
  // How many frames it has shown. Main thread.
  int displayedFrameCount() const { return displayedCount_; }

  void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;
  // "frame": the shown frame's pixel size, "WxH", when there is one.
  void addDumpFields(nlohmann::json& node) const override;

  // FrameInput (processing queue).
  void newFrameReadyAtTime(FrameTime time, int index) override;
  void setInputFramebuffer(const std::shared_ptr<Framebuffer>& framebuffer, int index) override;

 private:
  FillMode fillMode_ = FillMode::PreserveAspectRatioAndFill;
  gfx::ImagePtr displayed_;
  int displayedCount_ = 0;
  // Processing queue: the input held until its frame is ready.
  std::shared_ptr<Framebuffer> input_;
  // Between the queue and the main loop: the newest frame not yet shown.
  std::mutex mutex_;
  gfx::ImagePtr pending_;
};

}  // namespace svc
