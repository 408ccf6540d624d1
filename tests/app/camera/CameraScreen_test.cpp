// The camera screen: its bar per state on a 480-point screen and on an ordinary one, "下一步"
// (one merge, the untouched text's keyboard), pausing and resuming capture with the application
// only while the camera is the visible screen, the album button when photo access is refused, and
// the cancel that closes the camera.
#include <gtest/gtest.h>

#include "Managers/GlobalManager.h"
#include "permission/PrivateHelperViewController.h"
#include "pin/PinPhotoViewController.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/core/application.h"
#include "services/analytics/analytics_reporter.h"
#include "tests/app/camera/camera_screen_env.h"

namespace {

class CameraScreenTest : public kvtest::CameraScreenEnvironment {
 protected:
  // What the bar shows: the left button's state, the title view and the right item's view.
  struct Bar {
    bool leftSelected;
    std::string title;  // "flash", "switch" or ""
    std::string right;  // "rotate", "next" or ""
    bool titleHidden;
    bool operator==(const Bar&) const = default;
  };
  Bar bar() {
    auto item = camera->navigationItem();
    Bar b{camera->leftCancelButton()->isSelected(), "", "", false};
    if (const auto& title = item->titleView()) {
      b.title = title == camera->centerFlashButton()         ? "flash"
                : title == camera->titleViewSegmentControl() ? "switch"
                                                             : "?";
      b.titleHidden = title->isHidden();
    }
    if (const auto& right = item->rightBarButtonItem()) {
      const auto& view = right->customView();
      b.right = view == camera->rightRotateButton() ? "rotate" : view == camera->rightNextButton() ? "next" : "?";
    }
    return b;
  }
  std::shared_ptr<kv::PinPhotoViewController> pinStep() {
    return std::dynamic_pointer_cast<kv::PinPhotoViewController>(navigation->topViewController());
  }
  static void post(const char* name) { fnd::NotificationCenter::defaultCenter()->post(name); }
};

TEST_F(CameraScreenTest, TheBarPerStateOnA480PointScreenAndAnOrdinaryOne) {
  struct Case {
    ui::ScreenModel screen;
    Bar live, photo;
  };
  const Case cases[] = {
      {ui::ScreenModel::Phone320x480, {false, "flash", "rotate", false}, {true, "switch", "next", false}},
      {ui::ScreenModel::Phone375x667, {false, "", "", false}, {true, "", "next", false}},
  };
  for (const Case& c : cases) {
    openCamera(c.screen);
    SCOPED_TRACE(ui::Screen::main().bounds().height());
    const bool small = c.screen == ui::ScreenModel::Phone320x480;
    EXPECT_EQ(bool(camera->centerFlashButton()), small);
    EXPECT_EQ(bool(content().toolView()), !small) << "the tool strip is the bar's on a 480-point screen";
    EXPECT_EQ(bar(), c.live);
    shoot();
    EXPECT_EQ(bar(), c.photo);
    EXPECT_EQ(camera->titleViewSegmentControl()->selectedSegmentIndex(), 0);
    EXPECT_FALSE(content().watermarkContainerView()->isHidden()) << "the switch's actions reached the panels";

    // The left button with a photo goes back to the live camera and never closes it.
    tapView(*camera->leftCancelButton());
    loop.runFor(1);
    EXPECT_FALSE(content().takePhotoFinish());
    EXPECT_EQ(root->presentedViewController(), navigation);
    EXPECT_EQ(bar(), c.live);
    EXPECT_TRUE(content().watermarkContainerView()->isHidden());
    EXPECT_TRUE(content().filterContainerView()->isHidden());

    if (small) {
      // The front camera has no flash: the title's flash button hides, and comes back.
      tapView(*camera->rightRotateButton());
      EXPECT_TRUE(content().cameraManager()->isPositionFront());
      EXPECT_TRUE(camera->rightRotateButton()->isSelected());
      EXPECT_TRUE(bar().titleHidden);
      tapView(*camera->rightRotateButton());
      EXPECT_FALSE(bar().titleHidden);
      // Front camera at the shot: after a retake the flash button is shown again.
      tapView(*camera->rightRotateButton());
      shoot();
      tapView(*camera->leftCancelButton());
      EXPECT_EQ(bar(), c.live);
    }
    root->dismissViewController(false);
    loop.runUntilIdle();
  }
}

TEST_F(CameraScreenTest, NextWithAnUntouchedTextOpensTheKeyboardThenOneMergePushesThePinStep) {
  openCamera();
  shoot();
  chooseTemplate("month");  // a template whose text counts as untouched until typed
  auto next = camera->rightNextButton();
  auto field = content().inputToolBar()->textField();

  tapView(*next);
  loop.runFor(1);
  EXPECT_TRUE(field->isFirstResponder()) << "the keyboard asks for the watermark text";
  EXPECT_TRUE(next->isEnabled());
  EXPECT_EQ(navigation->viewControllers().size(), 1u);

  field->insertText("我的杯子");
  field->resignFirstResponder();
  loop.runFor(0.5);
  // Two quick taps: the second lands on a disabled button.
  tapView(*next);
  EXPECT_FALSE(next->isEnabled());
  tapView(*next, 0);
  loop.runUntilIdle();
  loop.runFor(1);
  ASSERT_TRUE(pinStep());
  EXPECT_EQ(navigation->viewControllers().size(), 2u) << "one merge, one pin step";
  EXPECT_TRUE(next->isEnabled());
  EXPECT_EQ(pinStep()->text(), kv::Text("我的杯子"));
  ASSERT_TRUE(pinStep()->image());
  EXPECT_EQ(pinStep()->image()->pixelWidth(), 1125);
  EXPECT_EQ(pinStep()->image()->pixelHeight(), 1125);
}

TEST_F(CameraScreenTest, CapturePausesAndResumesWithTheAppOnlyWhileTheCameraIsVisible) {
  openCamera();
  auto manager = content().cameraManager();
  EXPECT_TRUE(kv::GlobalManager::sharedManager()->isTakingPhoto());
  post(ui::kApplicationDidEnterBackgroundNotification);
  EXPECT_TRUE(manager->isPaused());
  post(ui::kApplicationWillEnterForegroundNotification);
  EXPECT_FALSE(manager->isPaused());

  // The pin step on top: the camera is covered and the application's comings and goings pass
  // it by.
  shoot();
  typeWatermark("一只杯子");
  tapView(*camera->rightNextButton());
  loop.runUntilIdle();
  loop.runFor(1);
  ASSERT_TRUE(pinStep());
  post(ui::kApplicationDidEnterBackgroundNotification);
  EXPECT_FALSE(manager->isPaused());
  navigation->popViewController(false);
  loop.runFor(0.5);
  post(ui::kApplicationDidEnterBackgroundNotification);
  EXPECT_TRUE(manager->isPaused()) << "visible again";
  post(ui::kApplicationWillEnterForegroundNotification);
  EXPECT_TRUE(content().takePhotoFinish()) << "the photo is still there";
}

TEST_F(CameraScreenTest, RefusedPhotoAccessPushesTheHelpScreenNeverThePicker) {
  for (auto status : {svc::PhotoAuthorizationStatus::Denied, svc::PhotoAuthorizationStatus::Restricted}) {
    svc::StandInPhotoLibrary::setAuthorizationStatus(status);
    openCamera();
    tapView(*content().albumButton());
    loop.runUntilIdle();
    loop.runFor(1);
    EXPECT_EQ(camera->presentedViewController(), nullptr);
    auto help = std::dynamic_pointer_cast<kv::PrivateHelperViewController>(navigation->topViewController());
    ASSERT_TRUE(help);
    EXPECT_EQ(help->privateType(), 1);
    EXPECT_TRUE(content().cameraManager()->captureSession()->isRunning()) << "capture goes on";
    root->dismissViewController(false);
    loop.runUntilIdle();
  }
}

TEST_F(CameraScreenTest, CancelWithoutAPhotoClosesTheCameraAndEndsTheTakingPhotoState) {
  openCamera();
  EXPECT_TRUE(kv::GlobalManager::sharedManager()->isTakingPhoto());
  EXPECT_TRUE(window->isStatusBarHidden());
  tapView(*camera->leftCancelButton());
  loop.runFor(1);
  EXPECT_FALSE(kv::GlobalManager::sharedManager()->isTakingPhoto());
  EXPECT_EQ(root->presentedViewController(), nullptr);
}

}  // namespace
