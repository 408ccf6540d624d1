/*
 * Turns capture-session frames into pipeline frames. The session's handler calls processFrame,
 * which drops the frame when paused or while another is still in flight. Otherwise it copies the
 * frame on the processing queue into a cache framebuffer and sends it to the targets. busy_ is set
 * before queueing and cleared after the targets return, so at most one frame is in flight.
 */
#include "services/image_pipeline/video_camera.h"

#include "platform/foundation/dispatch_queue.h"

namespace svc {

VideoCamera::VideoCamera(CaptureSessionPreset preset, CaptureDevicePosition position)
    : session_(std::make_shared<CaptureSession>(preset)) {
  session_->setInput(CameraService::shared()->device(position));
}

VideoCamera::~VideoCamera() {
  session_->setFrameHandler({});
  session_->stopRunning();
}

CaptureDevicePosition VideoCamera::cameraPosition() const {
  auto device = inputCamera();
  return device ? device->position() : CaptureDevicePosition::Unspecified;
}

void VideoCamera::startCameraCapture() {
  // The handler holds the camera weakly: a camera that went away gets nothing.
  session_->setFrameHandler([weak = weak_from_this()](const gfx::ImagePtr& frame, double time) {
    if (auto self = weak.lock()) self->processFrame(frame, time);
  });
  session_->startRunning();
}

void VideoCamera::stopCameraCapture() { session_->stopRunning(); }

void VideoCamera::pauseCameraCapture() { paused_ = true; }

void VideoCamera::resumeCameraCapture() { paused_ = false; }

void VideoCamera::rotateCamera() {
  // A camera at an unspecified position switches to the front.
  const auto other = cameraPosition() == CaptureDevicePosition::Front ? CaptureDevicePosition::Back
                                                                      : CaptureDevicePosition::Front;
  if (auto device = CameraService::shared()->device(other)) session_->setInput(device);
}

void VideoCamera::processFrame(const gfx::ImagePtr& frame, double time) {
  if (paused_ || !frame) return;
  // exchange sets busy_ and reports whether it was already set in one step, so two frames cannot
  // both pass.
  if (busy_.exchange(true)) return;
  ProcessingQueue::runAsynchronously([weak = weak_from_this(), frame, time] {
    auto self = weak.lock();
    if (!self) return;
    if (auto framebuffer = FramebufferCache::shared()->fetch(frame->pixelWidth(), frame->pixelHeight())) {
      framebuffer->copyFrom(*frame);
      self->informTargets(framebuffer, FrameTime::at(time));
      // The framebuffer is unlocked only after every target has been told.
      framebuffer->unlock();
      ++self->processed_;
    }
    self->busy_ = false;
    // A camera whose owners let go meanwhile goes on the main queue, with the views it holds.
    if (self.use_count() == 1) fnd::DispatchQueue::main().async([self = std::move(self)] {});
  });
}

}  // namespace svc
