#pragma once
// The camera source of the camera screen: the live picture of the back or front camera in a
// square preview, a still cut to a square three screen widths on a side, one of the eighteen
// filters run over it, the flash cycle and tap to focus with its marker, and back to the live
// picture for a retake.
//
//   live:  camera -> filter (pass-through) -> previewView
//   still: sourcePicture (input 0) and the filter's lookup pictures (inputs 1..n) -> filter
//          (an ImageFilter) -> previewView; the camera feeds nothing.
//
// Main thread, except where said: the still's completion runs on the capture system's queue,
// the filter's preparation on the concurrent "com.kavelin.prepareFilterQueue".
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/dispatch_queue.h"
#include "platform/foundation/result.h"
#include "platform/foundation/value.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/gestures/gesture_recognizer.h"
#include "services/image_pipeline/pipeline_filter.h"
#include "services/image_pipeline/preview_view.h"
#include "services/image_pipeline/still_picture.h"
#include "services/image_pipeline/video_camera.h"

namespace kv {

// The resource name of filter type 0 to 17 (the program <name>.fsh and the key of the filter
// list); any other type uses "normal".
std::string FilterResourceNameForType(unsigned long type);

class CameraManager;

// Told about stills; every call optional.
class CameraManagerDelegate {
 public:
  virtual ~CameraManagerDelegate() = default;
  // Inside takePhoto, before the still is requested.
  virtual void cameraWillStartCapture(CameraManager& manager) {}
  // On the main queue once rawImage holds the square still and its filter pass has started
  // (finfishImage may still be none).
  virtual void cameraDidFinishCapture(CameraManager& manager) {}
  // On the main queue when the still failed; the live picture runs again, so the shutter works.
  virtual void cameraDidFailCapture(CameraManager& manager, const fnd::Error& error) {}
};

class CameraManager : public svc::VideoCamera {
 public:
  static constexpr const char* kPrepareFilterQueueLabel = "com.kavelin.prepareFilterQueue";
  // The focus marker: it appears (alpha 1, from twice its size) over kFocusAppearDuration, then
  // after kFocusFadeDelay fades out over kFocusFadeDuration.
  static constexpr double kFocusAppearDuration = 0.3, kFocusFadeDelay = 0.5, kFocusFadeDuration = 0.5;

  // initWithFrame:atView:. The camera with its preview of `frame` and the focus marker in
  // `hostView`; capture does not start. None when the phone has no back camera.
  static std::shared_ptr<CameraManager> create(const gfx::Rect& frame, const ui::ViewPtr& hostView);

  // For std::make_shared only.
  struct Passkey {};
  explicit CameraManager(Passkey);
  // Clears the delegate, drops every target and purges the framebuffers nothing holds.
  ~CameraManager() override;

  std::shared_ptr<CameraManagerDelegate> cameraDelegate() const;
  void setCameraDelegate(std::weak_ptr<CameraManagerDelegate> delegate);

  // The square still before filtering (a capture's, or an imported photo the screen sets);
  // none while the live picture runs. Any thread.
  gfx::ImagePtr rawImage() const;
  void setRawImage(gfx::ImagePtr image);
  // The square still after the current filter, tagged upright; none until the first pass on a
  // still has ended, and again after a retake. Any thread.
  gfx::ImagePtr finfishImage() const;
  // The current filter type (0 after construction and after a retake). Any thread.
  unsigned long filterType() const;
  double rotationAngle() const { return rotationAngle_; }

  const std::shared_ptr<svc::StillImageOutput>& stillImageOutput() const { return stillImageOutput_; }
  const std::shared_ptr<svc::PreviewView>& previewView() const { return previewView_; }
  // The filter feeding the preview: pass-through while live, an ImageFilter on a still.
  std::shared_ptr<svc::PipelineFilter> filter() const;
  // The still source made from rawImage; none while live.
  std::shared_ptr<svc::StillPicture> sourcePicture() const;
  const fnd::DispatchQueue& prepareFilterQueue() const { return prepareFilterQueue_; }
  // The parsed "FilterList" of the bundle, loaded on first use and then shared; none when it
  // cannot be read (tried again next time). Any thread.
  std::optional<fnd::Value> filterDataSource();
  const std::shared_ptr<ui::ImageView>& focusView() const { return focusView_; }
  // Centre of the last focus marker in the preview's superview; (0, 0) at first.
  gfx::Point currTouchPoint() const { return currTouchPoint_; }

  // From the camera in use; what the setters store is never read.
  bool isPositionFront() const;
  bool isPositionBack() const;
  void setIsPositionFront(bool front) { storedFront_ = front; }
  void setIsPositionBack(bool back) { storedBack_ = back; }

  // Requests one still; it arrives later (the delegate hears of it).
  void takePhoto();
  // Drops the still and restarts the live picture, filter type 0.
  void retakePhoto();
  // Makes `type` current and, when a still is held, filters it: the preparation off the main
  // queue, the build on it. The latest choice wins however the preparations finish. Any thread.
  void switchFilterWithType(unsigned long type);
  // Cycles the flash of the camera in use: off, on, auto, off. Nothing without a flash or when
  // the configuration lock is refused.
  void switchFlashMode();
  // Sets that flash mode (0 off, 1 on, 2 auto); negative values and cameras without a flash
  // are ignored.
  void switchFlashMode(long mode);
  // The preview's tap: focus and expose there and show the marker, while capturing.
  void handleTapToFocus(ui::GestureRecognizer& recognizer);
  // Runs `done` on the main queue once the filter pass of the latest switch has been drawn, at
  // once when none is under way; a retake ends the wait too (the still is gone then). So a
  // photo is only read once the picture shown is the one that is read. Main thread.
  void whenFilterPassEnds(std::function<void()> done);
  // The camera, sourcePicture and filter each drop all their targets. Any thread.
  void removeCameraAllTargets();
  // Turns the preview a quarter anticlockwise (animated over 0.2 s).
  void transformMakeRotation();
  // `image` tagged with the orientation of rotationAngle (unchanged at 0).
  gfx::ImagePtr getRotateImage(const gfx::ImagePtr& image) const;

 private:
  struct FilterEntry {
    int count = 0;
    std::vector<std::string> images;
  };
  FilterEntry filterEntry(const std::string& resourceName);
  // Puts the filter prepared for switch `generation` in place and draws the still through it,
  // unless a later switch or a retake came since. Main thread.
  void buildFilter(uint64_t generation, unsigned long type, int count,
                   std::vector<std::shared_ptr<svc::StillPicture>> lookups);
  // Marks `generation` as ended and lets the waiters of whenFilterPassEnds go. Main thread.
  void filterPassEnded(uint64_t generation);
  // After a failed still: the live chain and capture again, and the delegate told.
  void restoreLivePicture(const fnd::Error& error);
  void stillArrived(fnd::Result<fnd::Data> jpeg, double side);

  std::weak_ptr<CameraManagerDelegate> delegate_;
  std::shared_ptr<svc::StillImageOutput> stillImageOutput_;
  std::shared_ptr<svc::PreviewView> previewView_;
  std::shared_ptr<ui::ImageView> focusView_;
  fnd::DispatchQueue prepareFilterQueue_;
  double rotationAngle_ = 0;
  gfx::Point currTouchPoint_;
  bool storedFront_ = false, storedBack_ = false;

  // Shared with the capture and preparation queues.
  mutable std::mutex mutex_;
  gfx::ImagePtr rawImage_, finfishImage_;
  unsigned long filterType_ = 0;
  std::shared_ptr<svc::PipelineFilter> filter_;
  std::shared_ptr<svc::StillPicture> sourcePicture_;
  gfx::ImagePtr sourcePictureImage_;                // the rawImage sourcePicture was made from
  uint64_t switches_ = 0;                           // filter switches and retakes so far
  uint64_t endedSwitch_ = 0;                        // the switch (or retake) whose pass ended last
  std::vector<std::function<void()>> passWaiters_;  // main thread
  std::mutex listMutex_;
  std::optional<fnd::Value> filterList_;
};

}  // namespace kv
