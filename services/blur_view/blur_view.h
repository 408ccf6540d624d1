#pragma once
// The blurred backdrop: a view that shows a box-blurred copy of what lies under it (the views
// of its underlying view behind it) or of a picture it is given, optionally tinted. Live, it
// takes a new copy on a timer while it is on screen; static, it blurs once when it first needs
// to be shown (and again when its size or settings change), or when asked. The copy is taken
// on the main thread; the blur itself runs on the global queue when asked to run
// asynchronously, and is shown, and the caller told, back on the main queue.
// Main thread only, like every view.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/dispatch_timer.h"
#include "platform/graphics/content_mode.h"
#include "platform/graphics/image.h"
#include "platform/ui/core/view.h"

namespace svc {

class BlurView : public ui::View {
 public:
  // Live, radius 40, 3 passes, no tint, refreshed every 0.1 s, the superview underneath.
  explicit BlurView(const gfx::Rect& frame = {});
  ~BlurView() override;

  std::string className() const override { return "BlurView"; }

  // Live (true, the default): a new blur every `updateInterval` seconds while the view is in a
  // window and not hidden. Static: no timer; the view blurs when it needs to (see above).
  bool isDynamic() const { return dynamic_; }
  void setDynamic(bool dynamic);
  // Seconds between live blurs (0.1 by default; values under 1/60 count as 1/60).
  double updateInterval() const { return updateInterval_; }
  void setUpdateInterval(double seconds);

  // Blur radius in points: each pass is a square box of 2 x radius pixels (at the screen's
  // scale) plus one. 40 by default; 0 shows the copy sharp.
  double blurRadius() const { return blurRadius_; }
  void setBlurRadius(double radius);
  // Box passes (3 by default, close to a Gaussian); 0 shows the copy sharp.
  int iterations() const { return iterations_; }
  void setIterations(int iterations);
  // A colour laid over the blurred copy (by its own alpha); none by default.
  const std::optional<gfx::Color>& tintColor() const { return tintColor_; }
  void setTintColor(std::optional<gfx::Color> color);

  // The view whose content is blurred: the views in it that are drawn behind this one. Null
  // (the default) means the superview. Not kept alive by this view.
  std::shared_ptr<ui::View> underlyingView() const;
  void setUnderlyingView(const std::shared_ptr<ui::View>& view);
  // A picture to blur instead of the underlying view, fitted to the bounds by `contentMode`.
  const gfx::ImagePtr& sourceImage() const { return sourceImage_; }
  void setSourceImage(gfx::ImagePtr image);
  gfx::ContentMode contentMode() const { return contentMode_; }
  void setContentMode(gfx::ContentMode mode);

  // Takes a copy now and blurs it: at once on this thread when `async` is false (the
  // completion is called before returning), else on the global queue, the result shown and
  // `completion` called on the main queue (even when this view has gone by then). A newer blur
  // that finished first is not replaced by an older one. Main thread.
  void updateAsynchronously(bool async, std::function<void()> completion = {});

  // The blurred picture shown now (bounds size at the screen's scale); null before the first.
  const gfx::ImagePtr& blurredImage() const { return blurred_; }

  void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;
  void setHidden(bool hidden) override;
  void didMoveToWindow() override;
  void layoutSubviews() override;

 private:
  struct Job;
  // The copy to blur, drawn now on the main thread; null when there is nothing to copy.
  gfx::ImagePtr takeCopy();
  // The blur of one copy with the settings of `job`; runs on any thread.
  static gfx::ImagePtr blur(const gfx::ImagePtr& copy, Job& job);
  void apply(gfx::ImagePtr image, unsigned long long generation);
  // Marks the shown blur out of date; a static view in a window redraws it on the next turn.
  void invalidate();
  void scheduleStaticRender();
  void updateTimer();
  bool onScreen() const;

  bool dynamic_ = true;
  double updateInterval_ = 0.1;
  double blurRadius_ = 40;
  int iterations_ = 3;
  std::optional<gfx::Color> tintColor_;
  std::weak_ptr<ui::View> underlying_;
  bool hasUnderlying_ = false;
  gfx::ImagePtr sourceImage_;
  gfx::ContentMode contentMode_ = gfx::ContentMode::ScaleToFill;

  gfx::ImagePtr blurred_;
  gfx::ImagePtr spare_;  // the blur shown before, its pixels drawn into again when let go
  std::shared_ptr<std::vector<uint8_t>> scratch_ = std::make_shared<std::vector<uint8_t>>();
  gfx::Size renderedSize_;
  bool stale_ = true;
  bool staticRenderPending_ = false;
  bool liveJobInFlight_ = false;
  unsigned long long nextGeneration_ = 1;
  unsigned long long shownGeneration_ = 0;
  std::unique_ptr<fnd::DispatchTimer> timer_;
};

}  // namespace svc
