// The stand-in cameras: the device described by the settings, the permission, preview frames on
// the clock, stills as a sensor stores them, the configuration lock, and the call log.
#include "services/camera/stand_in_camera.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/foundation/run_loop.h"
#include "services/camera/capture_session.h"
#include "tests/services/picture_fixtures.h"
#include "tests/support/test_env.h"

namespace {

using svc::CameraAuthorizationStatus;
using svc::CaptureDevicePosition;
using svc::StandInCamera;

// Each test starts from the environment's default settings; describeCamera rebuilds the world,
// after which the tests fetch CameraService::shared() again instead of keeping an earlier pointer.
class CameraTest : public kvtest::TestEnvironment {
 protected:
  fnd::RunLoop& loop = fnd::RunLoop::main();

  void describeCamera(const fnd::Value& camera) {
    // A null value gives empty settings, so the cameras fall back to their defaults; anything else
    // becomes "device.camera".
    setUpWithSettings(camera.is_null() ? "{}" : fnd::Value{{"device", {{"camera", camera}}}}.dump());
  }

  // A folder holding a 300 x 400 picture of three bands (red above, green, blue below) and a
  // file that is no picture.
  std::filesystem::path bandsFolder() {
    const auto folder = scratch("pictures");
    EXPECT_TRUE(kvtest::bandsImage()->writePNG(folder / "b-bands.png").ok());
    std::ofstream(folder / "a-broken.jpg") << "not a picture";
    return folder;
  }
};

TEST_F(CameraTest, TheSettingsDescribeTheCamerasAndThePermission) {
  // Without a camera key: two devices, a back one with flash and both points of interest, a front
  // one with only an exposure point, 30 frames a second and an undecided permission.
  describeCamera(nullptr);
  auto cameras = svc::CameraService::shared();
  ASSERT_EQ(cameras->devices().size(), 2u);
  auto back = cameras->device(CaptureDevicePosition::Back), front = cameras->device(CaptureDevicePosition::Front);
  EXPECT_TRUE(back->hasFlash() && back->isFocusPointOfInterestSupported() &&
              back->isExposurePointOfInterestSupported());
  EXPECT_FALSE(front->hasFlash() || front->isFocusPointOfInterestSupported());
  EXPECT_TRUE(front->isExposurePointOfInterestSupported());
  EXPECT_EQ(cameras->framesPerSecond(), 30);
  EXPECT_EQ(cameras->authorizationStatus(), CameraAuthorizationStatus::NotDetermined);

  // Each key overrides only its own part, so the front gains a flash and focus point while the
  // back loses only its flash.
  describeCamera({{"authorization", "denied"},
                  {"framesPerSecond", 10},
                  {"front", {{"flash", true}, {"focusPoint", true}}},
                  {"back", {{"flash", false}}}});
  cameras = svc::CameraService::shared();
  EXPECT_TRUE(cameras->device(CaptureDevicePosition::Front)->hasFlash());
  EXPECT_TRUE(cameras->device(CaptureDevicePosition::Front)->isFocusPointOfInterestSupported());
  EXPECT_FALSE(cameras->device(CaptureDevicePosition::Back)->hasFlash());
  EXPECT_EQ(cameras->framesPerSecond(), 10);

  // Asking grants only a permission not yet decided; changed on the device, it holds.
  struct Case {
    const char* setting;
    CameraAuthorizationStatus before;
    bool granted;
  };
  // Only an undecided permission is granted on asking; "maybe" is not a known value and reads as
  // undecided, so it is granted too, while "denied" answers false and stays Denied.
  for (const Case& c : {Case{"authorized", CameraAuthorizationStatus::Authorized, true},
                        Case{"denied", CameraAuthorizationStatus::Denied, false},
                        Case{"restricted", CameraAuthorizationStatus::Restricted, false},
                        Case{"notDetermined", CameraAuthorizationStatus::NotDetermined, true},
                        Case{"maybe", CameraAuthorizationStatus::NotDetermined, true}}) {
    SCOPED_TRACE(c.setting);
    describeCamera({{"authorization", c.setting}});
    auto service = svc::CameraService::shared();
    EXPECT_EQ(service->authorizationStatus(), c.before);
    std::optional<bool> answer;
    service->requestAccess([&](bool granted) { answer = granted; });
    // The answer is not given inside requestAccess; running the main loop until idle delivers it.
    EXPECT_FALSE(answer) << "answered later, on the main loop";
    loop.runUntilIdle();
    EXPECT_EQ(answer, c.granted);
    EXPECT_EQ(service->authorizationStatus(), c.granted ? CameraAuthorizationStatus::Authorized : c.before);
  }
  // Set directly, as a person changing it in the device's settings, the status is read back at
  // once.
  StandInCamera::setAuthorizationStatus(CameraAuthorizationStatus::Denied);
  EXPECT_EQ(svc::CameraService::shared()->authorizationStatus(), CameraAuthorizationStatus::Denied);
  auto calls = svc::ServiceCallLog::shared()->entries();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "camera.requestAccess"), calls.end());
}

TEST_F(CameraTest, ARunningSessionDeliversFramesOnTheClockWithTheLightMoving) {
  auto session = std::make_shared<svc::CaptureSession>();
  session->setInput(svc::CameraService::shared()->device(CaptureDevicePosition::Back));
  // Frames arrive off the main thread, so the handler guards the vector with this lock.
  std::mutex mutex;
  std::vector<std::pair<gfx::ImagePtr, double>> frames;
  session->setFrameHandler([&](const gfx::ImagePtr& frame, double time) {
    EXPECT_FALSE(fnd::RunLoop::isMainThread());
    std::lock_guard lock(mutex);
    frames.emplace_back(frame, time);
  });
  loop.runFor(1);
  EXPECT_TRUE(frames.empty()) << "nothing before it runs";
  session->startRunning();
  loop.runFor(1);
  // One second at the default 30 frames a second gives 30 frames, or 31 when a frame falls at both
  // ends of the second.
  ASSERT_GE(frames.size(), 30u);
  EXPECT_LE(frames.size(), 31u);
  EXPECT_EQ(frames[0].first->pixelWidth(), 750);
  EXPECT_EQ(frames[0].first->pixelHeight(), 1000);
  // Timestamps are one frame period apart: 1 / 30 of a second.
  EXPECT_NEAR(frames[1].second - frames[0].second, 1 / 30.0, 1e-9);
  // Three seconds on the light has moved across the wall.
  loop.runFor(2);
  const auto first = frames.front().first, later = frames.back().first;
  // A grid of 9 rows by 7 columns samples 63 pixels; more than 20 must differ between the first
  // and the last frame.
  int changed = 0;
  for (int y = 50; y < 500; y += 50)
    for (int x = 50; x < 750; x += 100) changed += first->pixel(x, y) != later->pixel(x, y);
  EXPECT_GT(changed, 20);

  session->stopRunning();
  const size_t count = frames.size();
  // After stopRunning a further second brings no frames.
  loop.runFor(1);
  EXPECT_EQ(frames.size(), count);
  const auto calls = svc::ServiceCallLog::shared()->entries();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "camera.startRunning"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "camera.stopRunning"), 1);
}

TEST_F(CameraTest, AStillIsALandscapeJpegTaggedToShowUprightAndCanFail) {
  describeCamera({{"pictures", bandsFolder().string()}});
  auto session = std::make_shared<svc::CaptureSession>();
  session->setInput(svc::CameraService::shared()->device(CaptureDevicePosition::Back));
  auto output = std::make_shared<svc::StillImageOutput>();
  session->addOutput(output);
  ASSERT_EQ(output->connections().size(), 1u);
  EXPECT_EQ(output->connections()[0]->inputPortMediaTypes(), std::vector<std::string>{"video"});
  const auto connection = output->connections()[0];

  std::optional<fnd::Result<fnd::Data>> still;
  // Clearing the result first keeps a previous capture from passing; the completion runs off the
  // main thread and the loop is drained before checking.
  auto take = [&] {
    still.reset();
    output->captureStillImageAsynchronously(connection, [&](fnd::Result<fnd::Data> jpeg) {
      EXPECT_FALSE(fnd::RunLoop::isMainThread());
      still = std::move(jpeg);
    });
    loop.runUntilIdle();
    EXPECT_TRUE(still);
  };
  take();
  // Before the session runs, the capture still completes, with the not-running error.
  EXPECT_EQ(still->error().code, svc::kCameraErrorNotRunning);

  session->startRunning();
  take();
  ASSERT_TRUE(still->ok()) << still->error().message;
  auto image = gfx::Image::decode(**still);
  ASSERT_TRUE(image.ok());
  // The still is stored landscape, 4032 x 3024, and tagged Right, so upright it is 3024 x 4032.
  EXPECT_EQ((*image)->pixelWidth(), 4032);
  EXPECT_EQ((*image)->pixelHeight(), 3024);
  EXPECT_EQ((*image)->orientation(), gfx::ImageOrientation::Right);
  // Upright it is the folder's picture filling a portrait frame: red above, blue below (the
  // broken file skipped).
  const auto upright = (*image)->upright();
  ASSERT_EQ(upright->pixelWidth(), 3024);
  // With three bands of 1344 rows each, rows 200, 2016 and 3900 fall in the red, green and blue
  // bands along the middle column.
  const auto top = upright->pixel(1512, 200), middle = upright->pixel(1512, 2016), bottom = upright->pixel(1512, 3900);
  EXPECT_GT(top.r, 180);
  EXPECT_GT(middle.g, 160);
  EXPECT_GT(bottom.b, 180);
  EXPECT_LT(top.b, 80);

  // The failure applies to one capture only; the next capture succeeds.
  StandInCamera::failNextStill();
  take();
  EXPECT_EQ(still->error().code, svc::kCameraErrorStillFailed);
  take();
  EXPECT_TRUE(still->ok()) << "only the next one fails";
}

TEST_F(CameraTest, SettingsChangeOnlyUnderTheConfigurationLock) {
  auto back = svc::CameraService::shared()->device(CaptureDevicePosition::Back);
  // Setters return false and change nothing unless the device holds the configuration lock.
  EXPECT_FALSE(back->setFlashMode(svc::CaptureFlashMode::On)) << "not locked";
  ASSERT_TRUE(back->lockForConfiguration().ok());
  EXPECT_TRUE(back->setFlashMode(svc::CaptureFlashMode::On));
  EXPECT_TRUE(back->setFocusPointOfInterest({0.25, 0.75}));
  back->unlockForConfiguration();
  // Values set under the lock remain after unlocking.
  EXPECT_EQ(back->flashMode(), svc::CaptureFlashMode::On);
  EXPECT_EQ(back->focusPointOfInterest(), (gfx::Point{0.25, 0.75}));

  // While locks are refused, lockForConfiguration returns the locked error and the flash mode
  // stays On.
  StandInCamera::setConfigurationLockRefused(true);
  const auto refused = back->lockForConfiguration();
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().code, svc::kCameraErrorConfigurationLocked);
  EXPECT_FALSE(back->setFlashMode(svc::CaptureFlashMode::Off));
  EXPECT_EQ(back->flashMode(), svc::CaptureFlashMode::On);

  // A camera without a flash keeps it off.
  auto front = svc::CameraService::shared()->device(CaptureDevicePosition::Front);
  // The refusal is a static switch, so it is turned off again before the front camera is locked.
  StandInCamera::setConfigurationLockRefused(false);
  ASSERT_TRUE(front->lockForConfiguration().ok());
  // The front camera has no flash or focus point by default, so both setters fail even under the
  // lock.
  EXPECT_FALSE(front->setFlashMode(svc::CaptureFlashMode::Auto));
  EXPECT_FALSE(front->setFocusPointOfInterest({0, 0}));
  front->unlockForConfiguration();
}

}  // namespace
