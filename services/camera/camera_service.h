#pragma once
// The phone's cameras as the app sees them: whether the user lets the app use them, the capture
// devices (a back and a front camera, each with or without a flash and focus and exposure
// points), and the pictures they see: live preview frames and full-size stills.
//
// The app reaches them only through this interface; `CameraService::shared()` is the one in use
// (the stand-in on the device's settings, `StandInCamera`, unless the program or a test installs
// another). Capture sessions (capture_session.h) draw their frames and stills from it.
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/foundation/result.h"
#include "platform/foundation/value.h"
#include "platform/graphics/geometry.h"
#include "platform/graphics/image.h"

namespace svc {

// The app's permission to use the camera, as the phone reports it.
enum class CameraAuthorizationStatus { NotDetermined, Restricted, Denied, Authorized };

enum class CaptureDevicePosition { Unspecified, Back, Front };
enum class CaptureFlashMode { Off = 0, On = 1, Auto = 2 };
enum class CaptureFocusMode { Locked = 0, AutoFocus = 1, ContinuousAutoFocus = 2 };
enum class CaptureExposureMode { Locked = 0, AutoExpose = 1, ContinuousAutoExposure = 2 };

// Errors of the cameras (domain "svc.camera").
inline constexpr const char kCameraErrorDomain[] = "svc.camera";
enum CameraErrorCode : long {
  kCameraErrorConfigurationLocked = 1,  // another client holds the device's configuration
  kCameraErrorStillFailed = 2,          // the still could not be taken
  kCameraErrorNotRunning = 3,           // the session is not running
  kCameraErrorNoDevice = 4,             // the session has no camera
};

// One camera. Its settings change only while the caller holds its configuration lock (setters
// without it change nothing and return false), as on the phone. Any thread.
class CaptureDevice {
 public:
  struct Capabilities {
    bool flash = false;
    bool focusPointOfInterest = false;     // and the auto-focus mode
    bool exposurePointOfInterest = false;  // and continuous auto-exposure
  };
  // `refuseLock` answers whether a lock request is refused now (the service's override).
  CaptureDevice(CaptureDevicePosition position, Capabilities capabilities, std::function<bool()> refuseLock);

  CaptureDevicePosition position() const { return position_; }
  const Capabilities& capabilities() const { return capabilities_; }

  // Takes the configuration lock; an error (kCameraErrorConfigurationLocked) when refused.
  fnd::Status lockForConfiguration();
  void unlockForConfiguration();
  bool isLockedForConfiguration() const;

  bool hasFlash() const { return capabilities_.flash; }
  bool isFlashModeSupported(CaptureFlashMode mode) const;
  CaptureFlashMode flashMode() const;
  bool setFlashMode(CaptureFlashMode mode);

  bool isFocusPointOfInterestSupported() const { return capabilities_.focusPointOfInterest; }
  bool isFocusModeSupported(CaptureFocusMode mode) const;
  gfx::Point focusPointOfInterest() const;
  // The point in the sensor's landscape frame, (0, 0) top-left to (1, 1) bottom-right.
  bool setFocusPointOfInterest(gfx::Point point);
  CaptureFocusMode focusMode() const;
  bool setFocusMode(CaptureFocusMode mode);

  bool isExposurePointOfInterestSupported() const { return capabilities_.exposurePointOfInterest; }
  bool isExposureModeSupported(CaptureExposureMode mode) const;
  gfx::Point exposurePointOfInterest() const;
  bool setExposurePointOfInterest(gfx::Point point);
  CaptureExposureMode exposureMode() const;
  bool setExposureMode(CaptureExposureMode mode);

 private:
  const CaptureDevicePosition position_;
  const Capabilities capabilities_;
  std::function<bool()> refuseLock_;
  mutable std::mutex mutex_;
  bool locked_ = false;
  CaptureFlashMode flashMode_ = CaptureFlashMode::Off;
  gfx::Point focusPoint_{0.5, 0.5}, exposurePoint_{0.5, 0.5};
  CaptureFocusMode focusMode_ = CaptureFocusMode::ContinuousAutoFocus;
  CaptureExposureMode exposureMode_ = CaptureExposureMode::ContinuousAutoExposure;
};

class CameraService {
 public:
  // What a preview frame measures, upright (portrait), in pixels.
  static constexpr int kPreviewWidth = 750, kPreviewHeight = 1000;
  // What a still measures as the sensor stores it (landscape; tagged to show upright).
  static constexpr int kStillWidth = 4032, kStillHeight = 3024;

  virtual ~CameraService() = default;

  // The cameras in use in the current environment: the ones installed with `setShared`, else a
  // `StandInCamera` made on first use. A fresh environment starts without one. Main thread.
  static std::shared_ptr<CameraService> shared();
  static void setShared(std::shared_ptr<CameraService> service);

  // The app's permission now. Any thread.
  virtual CameraAuthorizationStatus authorizationStatus() = 0;
  // Asks for the permission; `completion` runs later on the main run loop with whether it is
  // granted. Only a not-determined permission is asked about. Main thread.
  virtual void requestAccess(std::function<void(bool granted)> completion) = 0;

  // Every camera, back first. Any thread.
  virtual std::vector<std::shared_ptr<CaptureDevice>> devices() = 0;
  // Whether the phone has a camera to take pictures with (what a system picker offers the
  // camera by). Any thread.
  virtual bool hasCamera() { return !devices().empty(); }
  // The camera at `position`, or null. Any thread.
  std::shared_ptr<CaptureDevice> device(CaptureDevicePosition position);

  // Preview frames a second while a session runs.
  virtual double framesPerSecond() = 0;
  // What `device` sees at clock time `time`, upright, kPreviewWidth x kPreviewHeight. Null when
  // there is nothing to show. Any thread (sessions call it on their own queue).
  virtual gfx::ImagePtr previewFrame(const CaptureDevice& device, double time) = 0;
  // A still as the sensor gives it: JPEG bytes of kStillWidth x kStillHeight pixels, tagged
  // to show upright in portrait; an error when it fails. Any thread.
  virtual fnd::Result<fnd::Data> stillPhoto(const CaptureDevice& device, double time) = 0;
};

}  // namespace svc
