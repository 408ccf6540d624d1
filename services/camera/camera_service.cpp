#include "services/camera/camera_service.h"

#include "services/camera/stand_in_camera.h"
#include "services/service_slot.h"

namespace svc {

CaptureDevice::CaptureDevice(CaptureDevicePosition position, Capabilities capabilities,
                             std::function<bool()> refuseLock)
    : position_(position), capabilities_(capabilities), refuseLock_(std::move(refuseLock)) {}

fnd::Status CaptureDevice::lockForConfiguration() {
  // `refuseLock_` is consulted before `mutex_` is taken, so the callback runs unlocked. An empty
  // function never refuses, and a refused request leaves `locked_` as it was.
  if (refuseLock_ && refuseLock_())
    return fnd::Error{kCameraErrorDomain, kCameraErrorConfigurationLocked,
                      "the camera's configuration is held by another client"};
  std::lock_guard lock(mutex_);
  locked_ = true;
  return {};
}

void CaptureDevice::unlockForConfiguration() {
  std::lock_guard lock(mutex_);
  locked_ = false;
}

bool CaptureDevice::isLockedForConfiguration() const {
  std::lock_guard lock(mutex_);
  return locked_;
}

bool CaptureDevice::isFlashModeSupported(CaptureFlashMode mode) const {
  // `Off` is always supported, so a device without a flash refuses only `On` and `Auto`. The focus
  // and exposure checks below accept `Locked` in the same way.
  return capabilities_.flash || mode == CaptureFlashMode::Off;
}

CaptureFlashMode CaptureDevice::flashMode() const {
  std::lock_guard lock(mutex_);
  return flashMode_;
}

bool CaptureDevice::setFlashMode(CaptureFlashMode mode) {
  std::lock_guard lock(mutex_);
  // `isFlashModeSupported` reads only the constant capabilities, so calling it while `mutex_` is
  // held takes no second lock.
  if (!locked_ || !isFlashModeSupported(mode)) return false;
  flashMode_ = mode;
  return true;
}

bool CaptureDevice::isFocusModeSupported(CaptureFocusMode mode) const {
  return capabilities_.focusPointOfInterest || mode == CaptureFocusMode::Locked;
}

gfx::Point CaptureDevice::focusPointOfInterest() const {
  std::lock_guard lock(mutex_);
  return focusPoint_;
}

bool CaptureDevice::setFocusPointOfInterest(gfx::Point point) {
  std::lock_guard lock(mutex_);
  // The point is stored exactly as given; nothing here checks it against the 0-1 range.
  if (!locked_ || !capabilities_.focusPointOfInterest) return false;
  focusPoint_ = point;
  return true;
}

CaptureFocusMode CaptureDevice::focusMode() const {
  std::lock_guard lock(mutex_);
  return focusMode_;
}

bool CaptureDevice::setFocusMode(CaptureFocusMode mode) {
  std::lock_guard lock(mutex_);
  if (!locked_ || !isFocusModeSupported(mode)) return false;
  focusMode_ = mode;
  return true;
}

bool CaptureDevice::isExposureModeSupported(CaptureExposureMode mode) const {
  return capabilities_.exposurePointOfInterest || mode == CaptureExposureMode::Locked;
}

gfx::Point CaptureDevice::exposurePointOfInterest() const {
  std::lock_guard lock(mutex_);
  return exposurePoint_;
}

bool CaptureDevice::setExposurePointOfInterest(gfx::Point point) {
  std::lock_guard lock(mutex_);
  if (!locked_ || !capabilities_.exposurePointOfInterest) return false;
  exposurePoint_ = point;
  return true;
}

CaptureExposureMode CaptureDevice::exposureMode() const {
  std::lock_guard lock(mutex_);
  return exposureMode_;
}

bool CaptureDevice::setExposureMode(CaptureExposureMode mode) {
  std::lock_guard lock(mutex_);
  if (!locked_ || !isExposureModeSupported(mode)) return false;
  exposureMode_ = mode;
  return true;
}

std::shared_ptr<CameraService> CameraService::shared() { return ServiceSlot<CameraService>::get<StandInCamera>(); }

void CameraService::setShared(std::shared_ptr<CameraService> service) {
  ServiceSlot<CameraService>::set(std::move(service));
}

// Asks the virtual `devices()` each time and returns the first device whose position matches, in
// that order. It returns null when none matches.
std::shared_ptr<CaptureDevice> CameraService::device(CaptureDevicePosition position) {
  for (auto& d : devices())
    if (d->position() == position) return d;
  return nullptr;
}

}  // namespace svc
