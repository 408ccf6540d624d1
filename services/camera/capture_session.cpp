/*
 * Runs a capture session's preview timer and a still output's requests against the shared camera
 * service. A session owns its input, its outputs and a repeating timer on its own serial queue; it
 * counts as running exactly while that timer exists, and each tick pulls a preview frame for the
 * current input and passes it to the frame handler. A still output holds only a weak link to its
 * session, set by addOutput, and checks that session at call time before queueing the still on a
 * separate serial queue.
 */
#include "services/camera/capture_session.h"

#include "platform/foundation/run_loop.h"

namespace svc {

namespace {

fnd::DispatchQueue stillQueue() {
  // Created once, on first use, as a function-local static, so every still from every session goes
  // through this one serial queue, one after another.
  static const fnd::DispatchQueue queue = fnd::DispatchQueue::serial("com.kavelin.camera.still");
  return queue;
}

}  // namespace

std::vector<std::shared_ptr<CaptureConnection>> StillImageOutput::connections() const {
  auto session = session_.lock();
  if (!session || !session->input()) return {};
  return {connection_};
}

void StillImageOutput::captureStillImageAsynchronously(const std::shared_ptr<CaptureConnection>& connection,
                                                       StillHandler handler) {
  auto session = session_.lock();
  if (session) session->record_.record("captureStillImage");
  std::optional<fnd::Error> refusal;
  std::shared_ptr<CaptureDevice> device = session ? session->input() : nullptr;
  // Decided on the caller's thread at call time: a destroyed session, a missing input, or a
  // connection other than the one addOutput made all refuse with no device, and stopping the
  // session later does not change the answer.
  if (!session || !device || !connection || connection != connection_)
    refusal = fnd::Error{kCameraErrorDomain, kCameraErrorNoDevice, "the output has no camera to take a still with"};
  else if (!session->isRunning())
    refusal = fnd::Error{kCameraErrorDomain, kCameraErrorNotRunning, "the capture session is not running"};
  std::shared_ptr<CameraService> cameras = session ? session->cameras_ : nullptr;
  const double time = fnd::RunLoop::main().now();
  // The device and service are captured now, so a later setInput does not change which camera
  // takes this still; the handler always runs on the still queue, never inside this call.
  stillQueue().async([handler = std::move(handler), refusal, cameras, device, time] {
    if (!handler) return;
    if (refusal) {
      handler(*refusal);
      return;
    }
    handler(cameras->stillPhoto(*device, time));
  });
}

CaptureSession::CaptureSession(CaptureSessionPreset preset)
    : preset_(preset),
      cameras_(CameraService::shared()),
      queue_(fnd::DispatchQueue::serial("com.kavelin.camera.session")) {}

CaptureSession::~CaptureSession() {
  std::unique_ptr<fnd::DispatchTimer> timer;
  {
    std::lock_guard lock(mutex_);
    // The timer is cancelled outside mutex_, which deliverFrame on the session queue also takes.
    timer = std::move(timer_);
  }
  if (timer) timer->cancel();
}

std::shared_ptr<CaptureDevice> CaptureSession::input() const {
  std::lock_guard lock(mutex_);
  return input_;
}

void CaptureSession::setInput(std::shared_ptr<CaptureDevice> device) {
  std::lock_guard lock(mutex_);
  input_ = std::move(device);
}

void CaptureSession::addOutput(const std::shared_ptr<StillImageOutput>& output) {
  if (!output) return;
  std::lock_guard lock(mutex_);
  output->session_ = weak_from_this();
  output->connection_ = std::make_shared<CaptureConnection>(std::vector<std::string>{kMediaTypeVideo});
  outputs_.push_back(output);
}

void CaptureSession::setFrameHandler(FrameHandler handler) {
  std::lock_guard lock(mutex_);
  frameHandler_ = std::move(handler);
}

void CaptureSession::startRunning() {
  std::lock_guard lock(mutex_);
  if (timer_) return;
  record_.record("startRunning");
  timer_ = std::make_unique<fnd::DispatchTimer>(queue_);
  // Only a weak pointer is held, so the timer does not keep the session alive, and a tick after
  // the session is gone does nothing.
  timer_->setEventHandler([weak = weak_from_this()] {
    if (auto self = weak.lock()) self->deliverFrame();
  });
  // The period is 1 / framesPerSecond seconds: a rate of 30 gives about 0.033.
  timer_->setTimer(0, 1 / cameras_->framesPerSecond());
  timer_->resume();
}

void CaptureSession::stopRunning() {
  std::unique_ptr<fnd::DispatchTimer> timer;
  {
    std::lock_guard lock(mutex_);
    if (!timer_) return;
    record_.record("stopRunning");
    timer = std::move(timer_);
  }
  timer->cancel();
}

bool CaptureSession::isRunning() const {
  std::lock_guard lock(mutex_);
  return timer_ != nullptr;
}

void CaptureSession::deliverFrame() {
  std::shared_ptr<CaptureDevice> device;
  FrameHandler handler;
  {
    std::lock_guard lock(mutex_);
    // A tick already queued when stopRunning cleared timer_ delivers nothing.
    if (!timer_) return;
    device = input_;
    handler = frameHandler_;
  }
  // The handler is called after mutex_ is released, so it may call setInput or stopRunning without
  // deadlocking.
  if (!device || !handler) return;
  const double time = fnd::RunLoop::main().now();
  if (auto frame = cameras_->previewFrame(*device, time)) handler(frame, time);
}

}  // namespace svc
