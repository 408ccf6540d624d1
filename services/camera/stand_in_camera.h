#pragma once
// The cameras as they run here, described by the settings key "device.camera":
//
//   {"authorization": "authorized" | "denied" | "restricted" | "notDetermined",
//    "framesPerSecond": 30,
//    "pictures": "/a/folder",
//    "back":  {"flash": true,  "focusPoint": true,  "exposurePoint": true},
//    "front": {"flash": false, "focusPoint": false, "exposurePoint": true}}
//
// (the defaults shown; an unknown authorization counts as not determined). Settings without a
// "device.camera" object describe a phone without a camera as far as `hasCamera` goes (the
// system picker offers none); sessions opened on it anyway still see the default cameras.
// Without "pictures" the cameras see a drawn scene of goods on a table with a warm light
// drifting across it; with it, the folder's image files in name order (undecodable ones
// skipped; none left: the scene), each for kPictureSeconds of the clock in turn. The front
// camera's preview is mirrored as a phone mirrors it. Preview frames are 750 x 1000; a still is
// a JPEG of 4032 x 3024 stored landscape and tagged to show upright in portrait, as a phone's
// sensor gives it.
//
// The permission, a still that fails and a refused configuration lock can be set per
// environment, as a person does in the phone's settings or as tests need (the automation
// script's `permission camera ...`). Calls are recorded as "camera.<method>" in the service
// call log.
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "services/call_log/service_call_log.h"
#include "services/camera/camera_service.h"

namespace svc {

class StandInCamera : public CameraService {
 public:
  static constexpr double kPictureSeconds = 3;
  // The drawn scene's light moves in steps this long: frames in between are the same picture.
  static constexpr double kLightStep = 0.2;

  // Reads the settings of the current environment.
  StandInCamera();

  // Recorded as "authorizationStatus".
  CameraAuthorizationStatus authorizationStatus() override;
  // Recorded as "requestAccess". A not-determined permission is granted (the user allows it).
  void requestAccess(std::function<void(bool granted)> completion) override;
  std::vector<std::shared_ptr<CaptureDevice>> devices() override { return devices_; }
  // Whether the settings describe a camera ("device.camera" is an object).
  bool hasCamera() override { return described_; }
  double framesPerSecond() override { return framesPerSecond_; }
  gfx::ImagePtr previewFrame(const CaptureDevice& device, double time) override;
  // Recorded as "stillPhoto".
  fnd::Result<fnd::Data> stillPhoto(const CaptureDevice& device, double time) override;

  // The device's permission from now on in this environment; none goes back to the settings.
  static void setAuthorizationStatus(std::optional<CameraAuthorizationStatus> status);
  // The next still request in this environment fails (once).
  static void failNextStill();
  // Whether configuration lock requests are refused in this environment.
  static void setConfigurationLockRefused(bool refused);

  std::vector<std::string> calls() const { return record_.calls(); }

 private:
  // The folder's pictures, read once; empty for the drawn scene.
  const std::vector<gfx::ImagePtr>& pictures();
  // The picture at `time`, or null for the scene.
  gfx::ImagePtr pictureAt(double time);

  StandInCallRecord record_{"camera"};
  std::vector<std::shared_ptr<CaptureDevice>> devices_;
  double framesPerSecond_ = 30;
  bool described_ = false;
  std::string picturesFolder_;
  std::mutex mutex_;
  std::optional<std::vector<gfx::ImagePtr>> pictures_;
  // The scene without its light, and each picture fitted to a preview frame, kept.
  gfx::ImagePtr previewScene_;
  std::map<const gfx::Image*, gfx::ImagePtr> previewPictures_;
  // The last frame made, by camera and light step.
  struct LastFrame {
    CaptureDevicePosition position;
    const gfx::Image* picture;
    double step;
    gfx::ImagePtr frame;
  };
  std::optional<LastFrame> lastFrame_;
};

}  // namespace svc
