// The camera still picker: whether the phone has a camera, the permission on first showing, a
// shot reviewed, retaken and used (driven by a script as the headless program drives it), a
// failed shot, "取消", and how it looks.
#include "services/camera_picker/camera_still_picker.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/automation/driver.h"
#include "platform/automation/script_runner.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/core/window.h"
#include "services/call_log/service_call_log.h"
#include "services/camera/stand_in_camera.h"
#include "tests/services/picture_fixtures.h"
#include "tests/support/test_env.h"
#include "tests/ui/control_test_support.h"

namespace {

using Phase = svc::CameraStillPickerController::Phase;
using svc::CameraAuthorizationStatus;

// Keeps what the picker reports and dismisses it, as a caller does.
struct Caller : svc::CameraStillPickerDelegate {
  std::vector<gfx::ImagePtr> used;
  int cancels = 0;
  void cameraStillPicker(svc::CameraStillPickerController& picker, const gfx::ImagePtr& image) override {
    used.push_back(image);
    picker.dismissViewController(true);
  }
  void cameraStillPickerDidCancel(svc::CameraStillPickerController& picker) override {
    ++cancels;
    picker.dismissViewController(true);
  }
};

int callCount(const std::string& call) {
  const auto calls = svc::ServiceCallLog::shared()->entries();
  return int(std::count(calls.begin(), calls.end(), call));
}

class CameraStillPickerTest : public kvtest::TestEnvironment {
 protected:
  fnd::RunLoop& loop = fnd::RunLoop::main();
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::ViewController> screen;
  std::shared_ptr<svc::CameraStillPickerController> picker;
  std::shared_ptr<Caller> caller = std::make_shared<Caller>();

  // A fresh world whose settings hold `device` as "device", with a screen in the window.
  void useDevice(const fnd::Value& device) {
    setUpWithSettings(fnd::Value{{"device", device}}.dump());
    window = kvtest::whiteWindow();
    screen = std::make_shared<ui::ViewController>();
    window->setRootViewController(screen);
    window->layoutIfNeeded();
  }
  // The picker presented over the screen, its transition over.
  void present() {
    picker = std::make_shared<svc::CameraStillPickerController>();
    picker->setDelegate(caller);
    ASSERT_TRUE(screen->presentViewController(picker, true));
    loop.runFor(ui::ViewController::kTransitionDuration + 0.1);
    window->layoutIfNeeded();
  }

  // A folder holding the picture of three bands, red above.
  std::string bandsFolder() {
    const auto folder = scratch("pictures");
    EXPECT_TRUE(kvtest::bandsImage()->writePNG(folder / "bands.png").ok());
    return folder.string();
  }
};

TEST_F(CameraStillPickerTest, APhoneHasACameraOnlyWhenItsSettingsDescribeOne) {
  struct Case {
    const char* name;
    fnd::Value device;
    bool available;
  };
  const Case cases[] = {
      {"nothing about the device", fnd::Value::object(), false},
      {"other parts only", {{"location", {{"latitude", 30.27}}}}, false},
      {"the camera switched off", {{"camera", false}}, false},
      {"a camera with the defaults", {{"camera", fnd::Value::object()}}, true},
      {"a camera the app may not use", {{"camera", {{"authorization", "denied"}}}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    useDevice(c.device);
    EXPECT_EQ(svc::CameraStillPickerController::isCameraAvailable(), c.available);
    // The camera screen's sessions keep their cameras either way.
    EXPECT_EQ(svc::CameraService::shared()->devices().size(), 2u);
  }

  // Presented anyway on a phone without one, the picker shows no picture and its shutter is
  // off; "取消" still closes it.
  useDevice(fnd::Value::object());
  present();
  EXPECT_EQ(picker->phase(), Phase::NoCamera);
  EXPECT_FALSE(picker->shutterButton()->isEnabled());
  EXPECT_TRUE(picker->previewView()->isHidden());
  EXPECT_EQ(callCount("camera.startRunning"), 0);
  picker->cancelButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  EXPECT_EQ(caller->cancels, 1);
}

TEST_F(CameraStillPickerTest, ThePermissionIsAskedWhenUndecidedAndARefusalShowsNoPicture) {
  struct Case {
    const char* authorization;
    bool asked;
    Phase phase;
  };
  const Case cases[] = {
      {"authorized", false, Phase::Live},
      {"notDetermined", true, Phase::Live},
      {"denied", false, Phase::Refused},
      {"restricted", false, Phase::Refused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.authorization);
    useDevice({{"camera", {{"authorization", c.authorization}}}});
    present();
    loop.runFor(0.5);
    EXPECT_EQ(picker->phase(), c.phase);
    EXPECT_EQ(callCount("camera.requestAccess"), c.asked ? 1 : 0);
    const bool live = c.phase == Phase::Live;
    EXPECT_EQ(picker->previewView()->displayedFrameCount() > 0, live);
    EXPECT_EQ(picker->previewView()->isHidden(), !live);
    EXPECT_EQ(picker->refusalLabel()->isHidden(), live);
    EXPECT_EQ(picker->refusalLabel()->text(), "没有访问相机的权限");
    EXPECT_EQ(picker->shutterButton()->isEnabled(), live);
    EXPECT_TRUE(window->isStatusBarHidden());

    // "取消" tells the caller, which dismisses: the camera stops and the status bar is back.
    picker->cancelButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    loop.runFor(ui::ViewController::kTransitionDuration + 0.1);
    EXPECT_EQ(caller->cancels, 1);
    caller->cancels = 0;
    EXPECT_FALSE(picker->isViewOnScreen());
    EXPECT_FALSE(window->isStatusBarHidden());
    EXPECT_EQ(callCount("camera.stopRunning"), live ? 1 : 0);
  }
}

TEST_F(CameraStillPickerTest, AScriptTakesRetakesAndUsesAStill) {
  useDevice({{"camera", {{"authorization", "authorized"}, {"pictures", bandsFolder()}}}});
  present();
  automation::Driver driver(window);
  automation::ScriptRunner runner(driver, scratch("script"));

  // A shot: the review replaces the live picture and its buttons the shutter and "取消".
  auto ran = runner.run(R"(wait 0.5
tap-id cameraPicker.shutter
idle
expect-text "重拍"
expect-text "使用照片"
)");
  ASSERT_TRUE(ran.ok()) << ran.error().message;
  EXPECT_EQ(picker->phase(), Phase::Review);
  EXPECT_FALSE(driver.findByText("取消").ok());
  EXPECT_TRUE(picker->shutterButton()->isHidden());
  EXPECT_TRUE(picker->previewView()->isHidden());
  const int frames = picker->previewView()->displayedFrameCount();
  loop.runFor(0.5);
  EXPECT_EQ(picker->previewView()->displayedFrameCount(), frames) << "the camera stopped";
  // The still upright at the camera's full size: the picture's red above and blue below.
  const gfx::ImagePtr first = picker->still();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->orientation(), gfx::ImageOrientation::Up);
  EXPECT_EQ(first->scale(), 1);
  EXPECT_EQ(first->pixelWidth(), 3024);
  EXPECT_EQ(first->pixelHeight(), 4032);
  EXPECT_GT(first->pixel(1512, 200).r, 180);
  EXPECT_GT(first->pixel(1512, 3900).b, 180);
  // The review shows a copy fitted to the picture area (375 x 500 points at 2x), not the still.
  ASSERT_TRUE(picker->reviewView()->image());
  EXPECT_EQ(picker->reviewView()->image()->pixelWidth(), 750);
  EXPECT_EQ(picker->reviewView()->image()->pixelHeight(), 1000);

  // "重拍": live again; a shot that fails leaves the live picture and a working shutter.
  ran = runner.run(R"(tap-text "重拍"
wait 0.5
expect-text "取消"
)");
  ASSERT_TRUE(ran.ok()) << ran.error().message;
  EXPECT_EQ(picker->phase(), Phase::Live);
  EXPECT_FALSE(picker->still());
  EXPECT_GT(picker->previewView()->displayedFrameCount(), frames);
  svc::StandInCamera::failNextStill();
  ran = runner.run("tap-id cameraPicker.shutter\nidle\n");
  ASSERT_TRUE(ran.ok()) << ran.error().message;
  EXPECT_EQ(picker->phase(), Phase::Live);
  EXPECT_TRUE(picker->shutterButton()->isEnabled());

  // Another shot, and "使用照片": the caller gets the still under review and dismisses.
  ran = runner.run(R"(tap-id cameraPicker.shutter
idle
tap-text "使用照片"
wait 0.5
)");
  ASSERT_TRUE(ran.ok()) << ran.error().message;
  ASSERT_EQ(caller->used.size(), 1u);
  EXPECT_NE(caller->used[0], first);
  EXPECT_EQ(caller->used[0], picker->still());
  EXPECT_EQ(callCount("camera.captureStillImage"), 3);
  EXPECT_EQ(caller->cancels, 0);
  EXPECT_FALSE(picker->isViewOnScreen());
  EXPECT_EQ(screen->presentedViewController(), nullptr);
}

TEST_F(CameraStillPickerTest, LooksLikeTheCameraLiveAndInReview) {
  useDevice({{"camera", {{"authorization", "authorized"}}}});
  present();
  loop.runFor(0.5);
  window->layoutIfNeeded();
  using kvtest::pixelAt;
  auto live = kvtest::snapshot(*window, scratch("shots"), "camera_picker_live.png");
  ASSERT_TRUE(live);
  // Black above the picture and around the shutter; the drawn scene between; the shutter's
  // white disc in the middle of the bar below (40 + 500 + 127 points).
  EXPECT_EQ(pixelAt(*live, {187, 20}), (gfx::RGBA{0, 0, 0, 255}));
  EXPECT_GT(kvtest::countPixels(*live, {0, 40, 375, 500}, [](gfx::RGBA p) { return p.r + p.g + p.b > 150; }), 50000);
  EXPECT_EQ(pixelAt(*live, {187.5, 603.5}), (gfx::RGBA{255, 255, 255, 255}));
  EXPECT_EQ(pixelAt(*live, {187.5 + 26, 603.5}), (gfx::RGBA{0, 0, 0, 255})) << "between the disc and the ring";
  EXPECT_EQ(pixelAt(*live, {300, 603.5}), (gfx::RGBA{0, 0, 0, 255}));
  EXPECT_GT(kvtest::countPixels(*live, {0, 580, 80, 50}, kvtest::inked), 0);
  EXPECT_GT(kvtest::countPixels(*live, {0, 580, 80, 50}, [](gfx::RGBA p) { return p.r > 200 && p.g > 200; }), 20)
      << "取消 in white";

  picker->takePicture();
  loop.runUntilIdle();
  ASSERT_EQ(picker->phase(), Phase::Review);
  window->layoutIfNeeded();
  auto review = kvtest::snapshot(*window, scratch("shots"), "camera_picker_review.png");
  ASSERT_TRUE(review);
  EXPECT_EQ(pixelAt(*review, {187.5, 603.5}), (gfx::RGBA{0, 0, 0, 255})) << "no shutter";
  auto white = [](gfx::RGBA p) { return p.r > 200 && p.g > 200 && p.b > 200; };
  EXPECT_GT(kvtest::countPixels(*review, {0, 580, 80, 50}, white), 20) << "重拍 on the left";
  EXPECT_GT(kvtest::countPixels(*review, {260, 580, 115, 50}, white), 20) << "使用照片 on the right";
  EXPECT_GT(kvtest::countPixels(*review, {0, 40, 375, 500}, [](gfx::RGBA p) { return p.r + p.g + p.b > 150; }), 50000);
}

TEST_F(CameraStillPickerTest, OnTheSmallestScreenTheButtonsKeepTheirBarAndARefusalIsCentred) {
  useDevice({{"camera", {{"authorization", "denied"}}}});
  ui::Screen::main().select(ui::ScreenModel::Phone320x480);
  window = kvtest::whiteWindow();
  window->setRootViewController(screen);
  present();
  // The bar keeps its height; the picture area gives way (480 - 40 - 96 points).
  EXPECT_EQ(picker->refusalLabel()->superview()->bounds().size, (gfx::Size{320, 480}));
  const gfx::Rect shutter = picker->shutterButton()->convertRect(picker->shutterButton()->bounds(), nullptr);
  EXPECT_EQ(shutter, (gfx::Rect{127, 384 + 15, 66, 66}));
  auto shot = kvtest::snapshot(*window, scratch("shots"), "camera_picker_refused.png");
  ASSERT_TRUE(shot);
  // The refusal in the middle of the picture area, nothing else in it.
  auto ink = [&](const gfx::Rect& area) {
    return kvtest::countPixels(*shot, area, [](gfx::RGBA p) { return p.r > 150; });
  };
  EXPECT_GT(ink({70, 192, 180, 40}), 200);
  EXPECT_EQ(ink({0, 40, 320, 150}), 0);
  EXPECT_EQ(ink({0, 234, 320, 150}), 0);
  EXPECT_EQ(ink({0, 40, 70, 344}), 0);
  EXPECT_EQ(ink({250, 40, 70, 344}), 0);
  EXPECT_LT(kvtest::pixelAt(*shot, {160, 432}).r, 150) << "the shutter faint while there is no picture";
}

}  // namespace
