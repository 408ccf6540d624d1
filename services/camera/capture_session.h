#pragma once
// A capture session: the camera in use (its input), a still-image output, and, while it runs,
// a steady stream of preview frames from the cameras of `CameraService::shared()`.
//
// Frames come on the session's own serial queue, timed by the main run loop's clock (virtual in
// tests: they come as a test advances it), `framesPerSecond` a second. Stills are taken on
// another serial queue, the capture system's, where their completion runs. Calls are recorded
// as "camera.<method>" in the service call log. Methods: any thread unless said.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/dispatch_queue.h"
#include "platform/foundation/dispatch_timer.h"
#include "services/call_log/service_call_log.h"
#include "services/camera/camera_service.h"

namespace svc {

// How a session is set up: for still photos (full-size stills) or for video alone.
enum class CaptureSessionPreset { Photo, High };

// A link from the session's input to an output, carrying its media types ("video").
class CaptureConnection {
 public:
  explicit CaptureConnection(std::vector<std::string> mediaTypes) : mediaTypes_(std::move(mediaTypes)) {}
  // The media types of the input ports feeding it.
  const std::vector<std::string>& inputPortMediaTypes() const { return mediaTypes_; }

 private:
  std::vector<std::string> mediaTypes_;
};
inline constexpr const char kMediaTypeVideo[] = "video";

class CaptureSession;

// Takes stills through the session it was added to.
class StillImageOutput {
 public:
  // Output settings; stills are JPEG ("codec": "jpeg").
  const fnd::Value& outputSettings() const { return settings_; }
  void setOutputSettings(fnd::Value settings) { settings_ = std::move(settings); }

  // One connection with a video input port while it belongs to a session that has a camera.
  std::vector<std::shared_ptr<CaptureConnection>> connections() const;

  // The JPEG bytes of a still, or why there is none: the session is not running, has no
  // camera, or the camera failed (kCameraErrorDomain).
  using StillHandler = std::function<void(fnd::Result<fnd::Data> jpeg)>;
  // Takes a still through `connection` and hands it to `handler` later, on the capture
  // system's queue (never inside this call). Recorded as "captureStillImage".
  void captureStillImageAsynchronously(const std::shared_ptr<CaptureConnection>& connection, StillHandler handler);

 private:
  friend class CaptureSession;
  fnd::Value settings_ = fnd::Value::object();
  std::weak_ptr<CaptureSession> session_;
  std::shared_ptr<CaptureConnection> connection_;
};

class CaptureSession : public std::enable_shared_from_this<CaptureSession> {
 public:
  // A frame: the picture (upright, 750 x 1000) and its clock time.
  using FrameHandler = std::function<void(const gfx::ImagePtr& frame, double time)>;

  // Made with std::make_shared.
  explicit CaptureSession(CaptureSessionPreset preset = CaptureSessionPreset::Photo);
  ~CaptureSession();

  CaptureSessionPreset sessionPreset() const { return preset_; }

  // The camera it captures from (one at a time; null: none). Replacing it while running
  // switches the frames over at once.
  std::shared_ptr<CaptureDevice> input() const;
  void setInput(std::shared_ptr<CaptureDevice> device);
  // Adds a still output; it takes stills from this session's camera.
  void addOutput(const std::shared_ptr<StillImageOutput>& output);
  // Where preview frames go, on the session's queue (empty: nowhere).
  void setFrameHandler(FrameHandler handler);

  // Starts or stops the frames. Recorded as "startRunning" / "stopRunning" (when they change
  // anything).
  void startRunning();
  void stopRunning();
  bool isRunning() const;

 private:
  friend class StillImageOutput;
  void deliverFrame();

  const CaptureSessionPreset preset_;
  std::shared_ptr<CameraService> cameras_;
  StandInCallRecord record_{"camera"};
  fnd::DispatchQueue queue_;
  mutable std::mutex mutex_;
  std::shared_ptr<CaptureDevice> input_;
  std::vector<std::shared_ptr<StillImageOutput>> outputs_;
  FrameHandler frameHandler_;
  std::unique_ptr<fnd::DispatchTimer> timer_;
};

}  // namespace svc
