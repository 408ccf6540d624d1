// The camera screen as a person sees it: the shutter closed, opening and open over the live
// camera with its tool strip, shutter, album thumbnail and tip; a shot with the filter menu and a
// filtered preview; the watermark panel with the canvas and the text bar; the bar switch of a
// 480-point screen; the refused camera; the album picker and the crop screen. The PNGs are kept
// in $KV_SNAPSHOT_DIR when set.
#include <gtest/gtest.h>

#include "camera/CropImageController.h"
#include "services/album_picker/album_picker.h"
#include "tests/app/camera/camera_screen_env.h"

namespace {

class CameraSnapshotTest : public kvtest::CameraScreenEnvironment {};

TEST_F(CameraSnapshotTest, LiveShotFilterAndWatermark) {
  albumWith({{600, 800}, {800, 800}});
  openCamera(ui::ScreenModel::Phone375x667, false);
  loop.runFor(1.6);  // the shutter open, the tip showing
  loop.runUntilIdle();
  ASSERT_TRUE(content().tipView());
  EXPECT_TRUE(content().albumButton()->imageForState(ui::ControlStates::Normal)) << "the newest photo";
  snapshot("camera-live");

  loop.runFor(3);  // the tip gone
  shoot();
  ASSERT_TRUE(content().takePhotoFinish());
  snapshot("camera-watermark");
  content().segmentedControl()->setSelectedSegmentIndex(1);
  content().segmentedControl()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  loop.runFor(0.5);
  ASSERT_NO_FATAL_FAILURE(
      tapView(*content().filterContainerView()->listView()->cellForItemAtIndexPath(ui::IndexPath::forItem(2, 0))));
  loop.runUntilIdle();
  loop.runFor(0.5);
  EXPECT_EQ(content().selectedFilterType(), 2u);
  snapshot("camera-filter");

  content().segmentedControl()->setSelectedSegmentIndex(0);
  content().segmentedControl()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  typeWatermark("早餐的咖啡杯");
  snapshot("camera-watermark-text");
  content().inputToolBar()->textField()->becomeFirstResponder();
  loop.runFor(0.5);
  snapshot("camera-text-bar");
}

// The pictures follow the shutter: closed over the live picture for the first second, then
// opening in 0.3 s, half open (the halves' outer parts still over it) in the middle.
TEST_F(CameraSnapshotTest, TheShutterIsDrawnClosedThenOpening) {
  openCamera(ui::ScreenModel::Phone375x667, false);
  const double w = content().bounds().width();
  // Near the top of the square (under the upper half until it has nearly gone) and just above
  // its middle (where the halves meet, uncovered first).
  const gfx::Point outer = content().convertPoint({w / 2, 10}, nullptr);
  const gfx::Point inner = content().convertPoint({w / 2, w / 2 - 10}, nullptr);
  auto pixel = [](const gfx::ImagePtr& image, gfx::Point p) {
    return image ? image->pixel(int(p.x * image->scale()), int(p.y * image->scale())) : gfx::RGBA{};
  };
  auto draw = [&] {
    auto image = render::renderWindow(*window);
    EXPECT_TRUE(image.ok());
    return image.ok() ? *image : gfx::ImagePtr{};
  };
  // The window now, and at the same moment without the shutter halves (the live picture
  // changes with time, so it is compared with itself).
  struct Shots {
    gfx::ImagePtr shown, bare;
  };
  auto shots = [&](const std::string& name) {
    snapshot(name);
    Shots s{draw(), nullptr};
    content().overlayUpView()->setHidden(true);
    content().overlayDownView()->setHidden(true);
    s.bare = draw();
    content().overlayUpView()->setHidden(false);
    content().overlayDownView()->setHidden(false);
    return s;
  };
  auto covered = [&](const Shots& s, gfx::Point p) { return pixel(s.shown, p) != pixel(s.bare, p); };

  loop.runFor(0.9);
  const Shots closed = shots("camera-shutter-closed");
  EXPECT_TRUE(covered(closed, outer));
  EXPECT_TRUE(covered(closed, inner)) << "closed for the first second";
  loop.runFor(0.25);  // 1.15 s: half way through the opening
  const Shots opening = shots("camera-shutter-opening");
  EXPECT_TRUE(covered(opening, outer)) << "the upper half still over the top";
  EXPECT_FALSE(covered(opening, inner)) << "the middle already uncovered";
  loop.runFor(0.25);  // 1.4 s: open
  const Shots open = shots("camera-shutter-open");
  EXPECT_FALSE(covered(open, outer));
  EXPECT_FALSE(covered(open, inner));
}

TEST_F(CameraSnapshotTest, TheBarSwitchOfA480PointScreen) {
  openCamera(ui::ScreenModel::Phone320x480);
  snapshot("camera-small-live");
  shoot();
  snapshot("camera-small-photo");
}

TEST_F(CameraSnapshotTest, RefusedCamera) {
  svc::StandInCamera::setAuthorizationStatus(svc::CameraAuthorizationStatus::Denied);
  openCamera();
  snapshot("camera-refused");
}

TEST_F(CameraSnapshotTest, AlbumPickerAndCropScreen) {
  albumWith({{3000, 4000}, {800, 800}, {1200, 900}, {640, 640}, {900, 1600}});
  openCamera();
  tapView(*content().albumButton());
  loop.runUntilIdle();
  loop.runFor(1);
  auto picker = std::dynamic_pointer_cast<ui::NavigationController>(camera->presentedViewController());
  ASSERT_TRUE(picker);
  snapshot("album-grid");
  picker->popViewController(false);
  loop.runFor(0.5);
  snapshot("album-groups");
  std::dynamic_pointer_cast<svc::AlbumPickerController>(picker->topViewController())->showGroup(0, false);
  loop.runFor(0.5);
  auto grid = std::dynamic_pointer_cast<svc::AlbumGridViewController>(picker->topViewController());
  ASSERT_TRUE(grid);
  ASSERT_NO_FATAL_FAILURE(tapView(*grid->gridView()->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0))));
  loop.runUntilIdle();
  loop.runFor(1);
  ASSERT_TRUE(std::dynamic_pointer_cast<kv::CropImageController>(picker->topViewController()));
  snapshot("crop");
}

}  // namespace
