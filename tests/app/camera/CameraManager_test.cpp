// The camera manager on the stand-in cameras: the square cut of a still, the filter switch (the
// latest choice wins, every new photo drawn afresh, upright result, failures back
// to the live picture), retake, flash, tap to focus and its marker.
#include <gtest/gtest.h>

#include <fstream>

#include "camera/CameraManager.h"
#include "camera/ImageFilter.h"
#include "platform/foundation/environment.h"
#include "services/camera/stand_in_camera.h"
#include "tests/app/camera/camera_test_env.h"

namespace {

using kv::CameraManager;
using svc::CaptureFlashMode;

class CameraManagerTest : public kvtest::CameraTestEnvironment {};

// Which band a pixel shows.
char band(gfx::RGBA p) {
  if (p.r > 150 && p.g < 100 && p.b < 100) return 'r';
  if (p.g > 150 && p.r < 100 && p.b < 100) return 'g';
  if (p.b > 150 && p.r < 100 && p.g < 100) return 'b';
  return '?';
}

TEST_F(CameraManagerTest, AStillIsCutToASquareThreeScreenWidthsOnASide) {
  // The stand-in's still of the three-band picture is 3024 x 4032 upright; resized to fill the
  // square it is `side` x 4/3 side, cut at `y`: the bands' edges (at a third and two thirds of
  // the resized height) land `y` higher in the square.
  struct Case {
    ui::ScreenModel screen;
    int side, y;
  };
  for (const Case& c :
       {Case{ui::ScreenModel::Phone320x480, 960, 160}, Case{ui::ScreenModel::Phone375x667, 1125, 188}}) {
    SCOPED_TRACE(c.side);
    useCameraSettings({{"pictures", bandsFolder().string()}});
    useScreen(c.screen);
    makeCamera();
    takeStill();
    EXPECT_EQ(events->events, (std::vector<std::string>{"willStart", "didFinish with a still"}));
    events->events.clear();
    const auto raw = manager->rawImage();
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->pixelWidth(), c.side);
    EXPECT_EQ(raw->pixelHeight(), c.side);
    EXPECT_EQ(raw->orientation(), gfx::ImageOrientation::Up);
    const int resizedHeight = c.side * 4 / 3;
    const int edge1 = resizedHeight / 3 - c.y, edge2 = 2 * resizedHeight / 3 - c.y;
    const int x = c.side / 2;
    EXPECT_EQ(band(raw->pixel(x, 0)), 'r');
    EXPECT_EQ(band(raw->pixel(x, edge1 - 4)), 'r');
    EXPECT_EQ(band(raw->pixel(x, edge1 + 4)), 'g');
    EXPECT_EQ(band(raw->pixel(x, edge2 - 4)), 'g');
    EXPECT_EQ(band(raw->pixel(x, edge2 + 4)), 'b');
    EXPECT_EQ(band(raw->pixel(x, c.side - 1)), 'b');
    // Type 0 draws the photo unchanged; the capture stopped the live picture.
    const auto filtered = manager->finfishImage();
    ASSERT_TRUE(filtered);
    EXPECT_TRUE(samePixels(*filtered, *raw));
    EXPECT_FALSE(manager->captureSession()->isRunning());
    EXPECT_TRUE(manager->targets().empty()) << "the camera feeds nothing while a still is shown";
    manager.reset();
  }
}

TEST_F(CameraManagerTest, FiltersAreDrawnFromTheSameStillAndTheLatestChoiceWins) {
  makeCamera();
  takeStill();
  const auto raw = manager->rawImage();
  ASSERT_TRUE(raw);
  auto preview = manager->previewView();

  manager->switchFilterWithType(1);
  loop.runUntilIdle();
  EXPECT_EQ(manager->filterType(), 1u);
  auto amaro = manager->finfishImage();
  ASSERT_TRUE(amaro);
  EXPECT_EQ(amaro->orientation(), gfx::ImageOrientation::Up);
  EXPECT_TRUE(samePixels(*amaro, *throughLook(raw, "amaro")));
  EXPECT_EQ(manager->rawImage(), raw) << "the still stays";
  ASSERT_TRUE(preview->displayedFrame());
  EXPECT_TRUE(samePixels(*preview->displayedFrame(), *amaro)) << "the preview shows the filtered still";

  // The type already shown: nothing is drawn again.
  const auto filter = manager->filter();
  manager->switchFilterWithType(1);
  loop.runUntilIdle();
  EXPECT_EQ(manager->filter(), filter);

  // Choices in quick succession prepare side by side; whichever finishes last, the last choice
  // is what shows.
  for (int round = 0; round < 6; ++round) {
    const unsigned long first = round % 2 ? 8 : 4, last = round % 2 ? 4 : 8;
    manager->switchFilterWithType(first);
    manager->switchFilterWithType(last);
    loop.runUntilIdle();
    EXPECT_EQ(manager->filterType(), last);
    EXPECT_TRUE(samePixels(*manager->finfishImage(), *throughLook(raw, kv::FilterResourceNameForType(last))))
        << "round " << round;
  }

  // Types beyond the table use "normal": the photo itself.
  manager->switchFilterWithType(18);
  loop.runUntilIdle();
  EXPECT_EQ(manager->filterType(), 18u);
  EXPECT_TRUE(samePixels(*manager->finfishImage(), *raw));
}

TEST_F(CameraManagerTest, EveryNewPhotoIsDrawnAfreshEvenWithTheSameFilter) {
  makeCamera();
  takeStill();
  manager->switchFilterWithType(11);
  loop.runUntilIdle();
  const auto firstSource = manager->sourcePicture();
  // An imported photo: the screen sets it and switches to the current type.
  auto bitmap = gfx::BitmapContext::create({1125, 1125}, 1, true);
  bitmap->context().setFillColor(gfx::Color::rgb(200, 40, 40));
  bitmap->context().fillRect({0, 0, 1125, 1125});
  const auto imported = bitmap->image();
  manager->setRawImage(imported);
  manager->switchFilterWithType(11);
  loop.runUntilIdle();
  EXPECT_NE(manager->sourcePicture(), firstSource);
  const auto filtered = manager->finfishImage();
  ASSERT_TRUE(filtered);
  EXPECT_TRUE(samePixels(*filtered, *throughLook(imported, "inkwell"))) << "the new photo, in black and white";
  const auto p = filtered->pixel(500, 500);
  EXPECT_TRUE(p.r == p.g && p.g == p.b);
}

TEST_F(CameraManagerTest, RetakeGoesBackToTheLivePictureAndFilterZero) {
  makeCamera();
  takeStill();
  manager->switchFilterWithType(5);
  loop.runUntilIdle();
  manager->retakePhoto();
  EXPECT_EQ(manager->filterType(), 0u);
  EXPECT_FALSE(manager->rawImage());
  EXPECT_FALSE(manager->finfishImage());
  EXPECT_FALSE(manager->sourcePicture());
  EXPECT_FALSE(std::dynamic_pointer_cast<kv::ImageFilter>(manager->filter())) << "a pass-through filter";
  EXPECT_TRUE(manager->captureSession()->isRunning());
  const int shown = manager->previewView()->displayedFrameCount();
  loop.runFor(0.3);
  EXPECT_GT(manager->previewView()->displayedFrameCount(), shown) << "live frames again";

  // The next still is drawn with type 0.
  takeStill();
  ASSERT_TRUE(manager->finfishImage());
  EXPECT_TRUE(samePixels(*manager->finfishImage(), *manager->rawImage()));
}

TEST_F(CameraManagerTest, AWaitForTheFilterPassEndsWithThePictureOfTheLatestSwitchOrARetake) {
  makeCamera();
  takeStill();
  const auto raw = manager->rawImage();
  ASSERT_TRUE(raw);
  std::vector<bool> filtered;  // at each waiter: whether the photo read is the new filter's
  auto record = [&] {
    auto photo = manager->finfishImage();
    filtered.push_back(photo && !samePixels(*photo, *raw));
  };
  // Nothing under way: at once (on the next turn).
  manager->whenFilterPassEnds(record);
  loop.runUntilIdle();
  EXPECT_EQ(filtered, std::vector<bool>{false});

  // Two switches in a row: the waiters go once the latest has been drawn.
  manager->switchFilterWithType(4);
  manager->whenFilterPassEnds(record);
  manager->switchFilterWithType(5);
  manager->whenFilterPassEnds(record);
  EXPECT_EQ(filtered.size(), 1u);
  loop.runUntilIdle();
  EXPECT_EQ(filtered, (std::vector<bool>{false, true, true}));
  EXPECT_EQ(manager->filterType(), 5u);

  // A retake while waiting lets the waiter go; there is no photo then.
  manager->switchFilterWithType(6);
  bool gone = false;
  manager->whenFilterPassEnds([&] { gone = !manager->rawImage() && !manager->finfishImage(); });
  manager->retakePhoto();
  loop.runUntilIdle();
  EXPECT_TRUE(gone);
}

TEST_F(CameraManagerTest, AFailedStillGoesBackToTheLivePictureAndTellsTheDelegate) {
  makeCamera();
  svc::StandInCamera::failNextStill();
  takeStill();
  EXPECT_EQ(events->events, (std::vector<std::string>{"willStart", "didFail"}));
  ASSERT_TRUE(events->failure);
  EXPECT_EQ(events->failure->code, svc::kCameraErrorStillFailed);
  EXPECT_FALSE(manager->rawImage());
  EXPECT_TRUE(manager->captureSession()->isRunning());
  ASSERT_EQ(manager->targets().size(), 1u);
  EXPECT_EQ(manager->targets()[0].first, manager->filter());
  const int shown = manager->previewView()->displayedFrameCount();
  loop.runFor(0.3);
  EXPECT_GT(manager->previewView()->displayedFrameCount(), shown);

  // The shutter works again.
  events->events.clear();
  takeStill();
  EXPECT_EQ(events->events, (std::vector<std::string>{"willStart", "didFinish with a still"}));
}

TEST_F(CameraManagerTest, WhatTheFilterNeedsIsMissingAndTheStillStaysUnfiltered) {
  // A bundle of our own: the real one's camera files, with one thing broken in each case.
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> breakIt;
    unsigned long type;
  };
  const Case cases[] = {
      {"filter list unreadable", [](const auto& b) { std::ofstream(b / "FilterList.plist") << "<plist><dict>"; }, 1},
      {"lookup image missing", [](const auto& b) { std::filesystem::remove(b / "amaro_lookup.png"); }, 1},
      {"lookup image undecodable", [](const auto& b) { std::ofstream(b / "amaro_lookup.png") << "png?"; }, 1},
      {"program missing", [](const auto& b) { std::filesystem::remove(b / "inkwell.fsh"); }, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto bundle = scratch(std::string("bundle-") + c.name);
    for (const auto& entry : std::filesystem::directory_iterator(kvtest::bundleDir())) {
      const auto ext = entry.path().extension();
      if (entry.path().filename() == "images" || ext == ".fsh" || ext == ".plist" || ext == ".png")
        std::filesystem::copy(entry.path(), bundle / entry.path().filename(), std::filesystem::copy_options::recursive);
    }
    c.breakIt(bundle);
    fnd::Environment::setUp({home(), bundle, {}});
    showWindow();
    makeCamera();
    // An imported photo, as the screen hands it over.
    manager->setRawImage(gfx::Image::withColor(gfx::Color::rgb(90, 140, 60), {1125, 1125}, 1));
    manager->switchFilterWithType(c.type);
    loop.runUntilIdle();
    ASSERT_TRUE(manager->rawImage());
    EXPECT_EQ(manager->finfishImage(), manager->rawImage());
    manager.reset();
  }
}

TEST_F(CameraManagerTest, TheFlashCyclesWhereThereIsOneAndTheLockAllows) {
  makeCamera();
  auto back = manager->inputCamera();
  std::vector<CaptureFlashMode> modes;
  for (int i = 0; i < 3; ++i) {
    manager->switchFlashMode();
    modes.push_back(back->flashMode());
  }
  EXPECT_EQ(modes,
            (std::vector<CaptureFlashMode>{CaptureFlashMode::On, CaptureFlashMode::Auto, CaptureFlashMode::Off}));

  manager->switchFlashMode(2);
  EXPECT_EQ(back->flashMode(), CaptureFlashMode::Auto);
  manager->switchFlashMode(-1);
  EXPECT_EQ(back->flashMode(), CaptureFlashMode::Auto);

  // Refused lock: nothing changes.
  svc::StandInCamera::setConfigurationLockRefused(true);
  manager->switchFlashMode();
  EXPECT_EQ(back->flashMode(), CaptureFlashMode::Auto);
  svc::StandInCamera::setConfigurationLockRefused(false);

  // The front camera has no flash.
  manager->rotateCamera();
  EXPECT_TRUE(manager->isPositionFront());
  EXPECT_FALSE(manager->isPositionBack());
  manager->switchFlashMode();
  EXPECT_EQ(manager->inputCamera()->flashMode(), CaptureFlashMode::Off);
  manager->switchFlashMode(1);
  EXPECT_EQ(manager->inputCamera()->flashMode(), CaptureFlashMode::Off);
}

TEST_F(CameraManagerTest, ATapFocusesThereAndShowsTheMarker) {
  useCameraSettings({{"front", {{"focusPoint", true}}}});
  makeCamera();
  const double w = screenWidth();
  // The preview's top-left corner: the sensor's (0, 1) on the back camera, (0, 0) in front
  // (its picture is mirrored).
  tapAt({0, 0});
  EXPECT_EQ(manager->inputCamera()->focusPointOfInterest(), (gfx::Point{0, 1}));
  EXPECT_EQ(manager->inputCamera()->exposurePointOfInterest(), (gfx::Point{0, 1}));
  EXPECT_EQ(manager->inputCamera()->focusMode(), svc::CaptureFocusMode::AutoFocus);
  loop.runFor(2);
  manager->rotateCamera();
  tapAt({0, 0});
  EXPECT_EQ(manager->inputCamera()->focusPointOfInterest(), (gfx::Point{0, 0}));
  loop.runFor(2);
  manager->rotateCamera();

  // The marker: centred on the tap, from twice its size to its own and visible over 0.3 s,
  // held 0.5 s, faded out over 0.5 s.
  const gfx::Point at{w * 0.6, w * 0.25};
  tapAt(at);
  EXPECT_EQ(manager->inputCamera()->focusPointOfInterest(), (gfx::Point{0.25, 0.4}));
  EXPECT_EQ(manager->currTouchPoint(), at);
  const auto& marker = manager->focusView();
  EXPECT_EQ(marker->center(), at);
  EXPECT_EQ(marker->image()->bundleName(), "camera_touch_focus");
  loop.runFor(0.15);
  const auto midway = marker->layer().presentation();
  EXPECT_GT(midway.opacity, 0.1);
  EXPECT_LT(midway.opacity, 0.95);
  EXPECT_GT(midway.transform.a, 1.05);
  loop.runFor(0.2);  // 0.35 s
  EXPECT_NEAR(marker->layer().presentation().opacity, 1, 1e-9);
  EXPECT_NEAR(marker->layer().presentation().transform.a, 1, 1e-9);
  loop.runFor(0.4);  // 0.75 s: still held
  EXPECT_NEAR(marker->layer().presentation().opacity, 1, 1e-9);
  loop.runFor(0.3);  // 1.05 s: fading
  EXPECT_GT(marker->layer().presentation().opacity, 0.05);
  EXPECT_LT(marker->layer().presentation().opacity, 0.95);
  loop.runFor(0.3);  // 1.35 s
  EXPECT_EQ(marker->layer().presentation().opacity, 0);
  EXPECT_EQ(marker->alpha(), 0);
}

TEST_F(CameraManagerTest, TapsAreIgnoredWhileAStillIsShownOrWhereFocusIsUnsupported) {
  makeCamera();
  const gfx::Point before = manager->inputCamera()->focusPointOfInterest();
  // The default front camera has no focus point.
  manager->rotateCamera();
  tapAt({40, 40});
  loop.runFor(1);
  EXPECT_EQ(manager->currTouchPoint(), (gfx::Point{0, 0}));
  EXPECT_EQ(manager->focusView()->alpha(), 0);
  manager->rotateCamera();
  // Capture stopped with a still shown.
  takeStill();
  tapAt({40, 40});
  loop.runFor(1);
  EXPECT_EQ(manager->inputCamera()->focusPointOfInterest(), before);
  EXPECT_EQ(manager->currTouchPoint(), (gfx::Point{0, 0}));
  // A refused lock changes nothing either.
  manager->retakePhoto();
  svc::StandInCamera::setConfigurationLockRefused(true);
  tapAt({40, 40});
  loop.runFor(1);
  EXPECT_EQ(manager->inputCamera()->focusPointOfInterest(), before);
  EXPECT_EQ(manager->focusView()->alpha(), 0);
}

TEST_F(CameraManagerTest, ReleasingTheManagerLetsGoOfEverything) {
  makeCamera();
  takeStill();
  auto filter = manager->filter();
  auto source = manager->sourcePicture();
  std::weak_ptr<CameraManager> weak = manager;
  manager.reset();
  loop.runUntilIdle();
  EXPECT_TRUE(weak.expired());
  EXPECT_TRUE(filter->targets().empty());
  EXPECT_TRUE(source->targets().empty());
  EXPECT_EQ(svc::FramebufferCache::shared()->unassignedCount(), 0u);
}

}  // namespace
