#pragma once
// The pipeline's camera source: a capture session on one of the phone's cameras whose preview
// frames go to its targets, each at its clock time, as they come (a frame that arrives while the
// last is still being processed is dropped, as a phone drops late frames). The frames come
// upright in portrait; capture is started, stopped, paused and resumed here, and the camera in
// use switched between back and front. Main thread unless said. Made with std::make_shared.
#include <atomic>
#include <memory>

#include "services/camera/capture_session.h"
#include "services/image_pipeline/frame_pipeline.h"

namespace svc {

class VideoCamera : public FrameOutput, public std::enable_shared_from_this<VideoCamera> {
 public:
  // A session with `preset` on the camera at `position` (none there: the session has no camera
  // and sends nothing). Capture does not start.
  VideoCamera(CaptureSessionPreset preset, CaptureDevicePosition position);
  ~VideoCamera() override;

  const std::shared_ptr<CaptureSession>& captureSession() const { return session_; }
  // The camera in use (null when the phone has none at the position asked for).
  std::shared_ptr<CaptureDevice> inputCamera() const { return session_->input(); }
  CaptureDevicePosition cameraPosition() const;

  void startCameraCapture();
  void stopCameraCapture();
  // While paused, frames that come are dropped; the session keeps running.
  void pauseCameraCapture();
  void resumeCameraCapture();
  bool isPaused() const { return paused_; }
  // Switches between the back and the front camera (nothing when the other is missing).
  void rotateCamera();

  // How many frames have gone to the targets. Any thread.
  int processedFrameCount() const { return processed_; }

 private:
  void processFrame(const gfx::ImagePtr& frame, double time);

  std::shared_ptr<CaptureSession> session_;
  std::atomic<bool> paused_{false};
  std::atomic<bool> busy_{false};
  std::atomic<int> processed_{0};
};

}  // namespace svc
