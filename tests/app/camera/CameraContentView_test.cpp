// The camera's content view on the camera screen: the shutter and the tip over time, the grid,
// the flash and the front camera, the panels per switch, retake and keyboard, the create-topic
// texts, the merge, album import through the crop screen, the refused camera, and a failed still.
#include <gtest/gtest.h>

#include "Managers/AppConstants.h"
#include "base/ImageHelpers.h"
#include "base/PhotoResize.h"
#include "camera/CropImageController.h"
#include "pin/PinPhotoViewController.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/core/screen.h"
#include "services/album_picker/album_picker.h"
#include "tests/app/camera/camera_screen_env.h"
#include "tests/support/dev_server.h"
#include "watermark/WatermarkCanvasView.h"

namespace {

// The helpers below read each layer's presentation values, meaning what is on screen at that
// moment, not the model values. That is why checks placed between loop.runFor steps can catch a
// shutter half or the tip partway through an animation.
class CameraContentViewTest : public kvtest::CameraScreenEnvironment {
 protected:
  // The shown top of a shutter half, in the content view.
  static double shownTop(const ui::View& overlay) {
    const auto shown = overlay.layer().presentation();
    // position.y minus half the bounds height gives the top edge, which assumes the layer's anchor
    // is at its centre. For example, a half 187.5 high centred at y 93.75 has its top at 0.
    return shown.position.y - shown.bounds.height() / 2;
  }
  // The lower half is measured against half the content view's width, not its height. On a
  // 375-wide screen it must start at 187.5 for the shutter to count as shut.
  bool shutterShownClosed() {
    const double w = content().bounds().width();
    return shownTop(*content().overlayUpView()) == 0 && shownTop(*content().overlayDownView()) == w / 2;
  }
  // Open means the upper half sits wholly above the view, with its top at minus its own height,
  // and the lower half starts at the view's bottom. Both checks use exact equality, so a half
  // still in motion is neither shut nor open.
  bool shutterShownOpen() {
    const auto& up = *content().overlayUpView();
    return shownTop(up) == -up.bounds().height() &&
           shownTop(*content().overlayDownView()) == content().bounds().height();
  }
  // Both the shutter button and the tool strip must be enabled. The first test relies on this
  // staying false until the shutter has fully opened.
  bool usable() { return content().takePhotoButton()->isEnabled() && content().toolView()->enabled(); }

  void tapSegment(int index) {
    // at() throws on an index past the last button instead of reading beyond the list. The
    // following 0.3 s lets the panel switch finish.
    tapView(*content().segmentedControl()->buttons().at(size_t(index)));
    loop.runFor(0.3);
  }
  bool watermarkShown() { return !content().watermarkContainerView()->isHidden(); }
  bool filtersShown() { return !content().filterContainerView()->isHidden(); }

  // The album opened, its photo `item` chosen, and "完成" tapped on the crop screen as it opens.
  std::shared_ptr<kv::CropImageController> cropAlbumPhoto(int item, bool tapDone = true) {
    // After every tap, the loop first drains queued work and then runs a full second, so each
    // present or push animation has ended before the top view controller is read.
    tapView(*content().albumButton());
    loop.runUntilIdle();
    loop.runFor(1);
    // The album comes up as a navigation controller presented over the camera. The grid and the
    // crop screen are pushed onto that same stack.
    auto picker = std::dynamic_pointer_cast<ui::NavigationController>(camera->presentedViewController());
    EXPECT_TRUE(picker);
    // Each step returns nullptr after a failed expectation, so callers ASSERT on the result and
    // stop there.
    if (!picker) return nullptr;
    auto grid = std::dynamic_pointer_cast<svc::AlbumGridViewController>(picker->topViewController());
    EXPECT_TRUE(grid);
    if (!grid) return nullptr;
    // Item numbers are in section 0 and follow the order of the sizes given to albumWith.
    tapView(*grid->gridView()->cellForItemAtIndexPath(ui::IndexPath::forItem(item, 0)));
    loop.runUntilIdle();
    loop.runFor(1);
    auto crop = std::dynamic_pointer_cast<kv::CropImageController>(picker->topViewController());
    EXPECT_TRUE(crop);
    // With tapDone false, the crop screen stays open so a test can go back from it to the grid.
    if (crop && tapDone) {
      crop->doneButtonPressed();
      loop.runUntilIdle();
      loop.runFor(1);
      // This last drain runs work queued by timers that fired during the preceding second.
      loop.runUntilIdle();
    }
    return crop;
  }
  // "下一步" on the camera screen, the pin step it pushes.
  std::shared_ptr<kv::PinPhotoViewController> next() {
    tapView(*camera->rightNextButton());
    loop.runUntilIdle();
    loop.runFor(1.5);
    // The result is null if anything other than the pin step is on top after 1.5 s.
    return std::dynamic_pointer_cast<kv::PinPhotoViewController>(navigation->topViewController());
  }
};

TEST_F(CameraContentViewTest, TheShutterOpensAfterASecondAndTheTipShowsThenFadesAgainAfterARetakeNotAfterAShot) {
  // The loop's times below are counted from this open. The shutter must stay shut through 0.9 s,
  // be moving at 1.1 s and be fully open by 1.35 s.
  openCamera(ui::ScreenModel::Phone375x667, false);
  loop.runFor(0.9);
  EXPECT_TRUE(shutterShownClosed());
  EXPECT_FALSE(usable());
  loop.runFor(0.2);  // 1.1 s: opening
  EXPECT_FALSE(shutterShownClosed());
  EXPECT_FALSE(shutterShownOpen());
  EXPECT_FALSE(usable());
  loop.runFor(0.25);  // 1.35 s: open
  EXPECT_TRUE(shutterShownOpen());
  EXPECT_TRUE(usable());
  auto tip = content().tipView();
  ASSERT_TRUE(tip);
  EXPECT_EQ(tip->text(), "对准要记录的好物");
  // On the 375-point phone, the tip spans the full width, is 20 high, and sits at y 325, which is
  // 375 minus 50.
  EXPECT_EQ(tip->frame(), gfx::Rect(0, 375 - 50, 375, 20));
  loop.runFor(1.4);  // 2.75 s
  EXPECT_EQ(tip->layer().presentation().opacity, 1);
  loop.runFor(0.5);  // 3.25 s: fading
  EXPECT_GT(tip->layer().presentation().opacity, 0);
  EXPECT_LT(tip->layer().presentation().opacity, 1);
  loop.runFor(0.6);  // 3.85 s: gone
  // By 3.85 s the faded tip has been removed from its superview, not merely made transparent.
  EXPECT_FALSE(tip->superview());
  tip.reset();

  // A shot does not bring the tip back. Only the retake further down does.
  shoot();
  loop.runFor(1);
  EXPECT_FALSE(content().tipView()) << "no tip after a shot";
  EXPECT_TRUE(shutterShownOpen());

  camera->cancelItemPressed();  // retake
  // The retake puts both halves back at shut synchronously, before the loop runs. They hold there
  // past 0.45 s and are open again by 0.85 s.
  EXPECT_TRUE(shutterShownClosed()) << "the halves jump shut";
  loop.runFor(0.45);
  EXPECT_TRUE(shutterShownClosed());
  EXPECT_FALSE(content().tipView());
  loop.runFor(0.4);
  EXPECT_TRUE(shutterShownOpen());
  ASSERT_TRUE(content().tipView()) << "the tip again after a retake";
}

TEST_F(CameraContentViewTest, GridFlashAndFrontCamera) {
  openCamera();
  auto tools = content().toolView();
  // A shot with the grid on turns the grid off first.
  tapView(*tools->gridButton());
  EXPECT_TRUE(tools->gridButton()->isSelected());
  EXPECT_FALSE(content().gridlineView()->isHidden());
  // Shooting with the grid on clears both the button's selection and the grid overlay.
  shoot();
  EXPECT_FALSE(tools->gridButton()->isSelected());
  EXPECT_TRUE(content().gridlineView()->isHidden());
  camera->cancelItemPressed();
  loop.runFor(1);

  auto flash = tools->flashButton();
  EXPECT_EQ(flash->imageForState(ui::ControlStates::Normal), gfx::Image::named("camera_flash_off"));
  std::vector<gfx::ImagePtr> shown;
  // Starting from off, three taps cycle on, auto, off. That returns the button to its starting
  // image, which proves the cycle wraps.
  for (int i = 0; i < 3; ++i) {
    tapView(*flash);
    shown.push_back(flash->imageForState(ui::ControlStates::Normal));
  }
  EXPECT_EQ(shown,
            (std::vector<gfx::ImagePtr>{gfx::Image::named("camera_flash_on"), gfx::Image::named("camera_flash_auto"),
                                        gfx::Image::named("camera_flash_off")}));
  // One more tap leaves the flash on, so the check after the trip to the front camera and back can
  // tell that the setting survived.
  tapView(*flash);  // on

  tapView(*tools->rotateButton());
  EXPECT_TRUE(content().cameraManager()->isPositionFront());
  EXPECT_TRUE(tools->rotateButton()->isSelected());
  EXPECT_TRUE(flash->isHidden()) << "the front camera has no flash";
  tapView(*tools->rotateButton());
  EXPECT_FALSE(flash->isHidden());
  EXPECT_EQ(flash->imageForState(ui::ControlStates::Normal), gfx::Image::named("camera_flash_on"));
}

TEST_F(CameraContentViewTest, ThePanelsFollowTheSwitchTheKeyboardAndARetake) {
  openCamera();
  EXPECT_TRUE(content().segmentedControl()->isHidden());
  EXPECT_FALSE(watermarkShown());
  EXPECT_FALSE(filtersShown());
  shoot();
  // After a shot the capture controls give way to the segmented control, and the watermark panel
  // is the default of the two panels.
  EXPECT_FALSE(content().segmentedControl()->isHidden());
  EXPECT_TRUE(content().takePhotoButton()->isHidden());
  EXPECT_TRUE(content().albumButton()->isHidden());
  EXPECT_TRUE(content().toolView()->isHidden());
  EXPECT_TRUE(watermarkShown());
  EXPECT_FALSE(filtersShown());

  tapSegment(1);
  EXPECT_FALSE(watermarkShown());
  EXPECT_TRUE(filtersShown());
  EXPECT_TRUE(content().segmentedControl()->buttons()[1]->isSelected());
  tapSegment(0);
  EXPECT_TRUE(watermarkShown());
  EXPECT_FALSE(filtersShown());

  // The keyboard up hides the picker; down, it is back.
  content().inputToolBar()->textField()->becomeFirstResponder();
  loop.runFor(0.5);
  EXPECT_FALSE(watermarkShown());
  // Raising the keyboard hides the watermark panel, and dismissing it restores the panel. Each
  // step is given half a second.
  content().inputToolBar()->textField()->resignFirstResponder();
  loop.runFor(0.5);
  EXPECT_TRUE(watermarkShown());

  tapSegment(1);
  // The retake is done from the filter segment, so the check shows that both panels, the segment
  // and the filter type all return to their pre-shot state.
  camera->cancelItemPressed();
  loop.runFor(1);
  EXPECT_FALSE(watermarkShown());
  EXPECT_FALSE(filtersShown());
  EXPECT_TRUE(content().segmentedControl()->isHidden());
  EXPECT_FALSE(content().takePhotoButton()->isHidden());
  EXPECT_EQ(content().selectedFilterType(), 0u);
}

TEST_F(CameraContentViewTest, TextsOfTheCreateTopicMode) {
  struct Case {
    bool createTopic;
    const char *defaultText, *placeholder, *tip;
  };
  for (const Case& c : {Case{true, "添加话题名称", "添加话题名称", "为创建的话题发布一张照片"},
                        Case{false, "标记物品特点", "标记特点：够用就好、美味、巧妙设计", "对准要记录的好物"}}) {
    SCOPED_TRACE(c.createTopic);
    // The flag is read when the screen opens, so it is set before openCamera. The screen is then
    // dismissed after each case so the next case opens fresh.
    fnd::UserDefaults::standard()->setBool(kv::UDKeyNameCreateTopic, c.createTopic);
    openCamera();
    EXPECT_EQ(content().canvasView()->defaultText(), kv::Text(c.defaultText));
    EXPECT_EQ(content().inputToolBar()->textField()->placeholder(), c.placeholder);
    ASSERT_TRUE(content().tipView());
    EXPECT_EQ(content().tipView()->text(), c.tip);
    root->dismissViewController(false);
    loop.runUntilIdle();
  }
}

TEST_F(CameraContentViewTest, TheMergeJoinsTheTextsAndKeepsTheDefaultTextOutOfThePhoto) {
  openCamera();
  shoot();
  auto canvas = content().canvasView();
  // The later typing step taps the detail label, so the test needs the first template to have one.
  ASSERT_TRUE(canvas->isExistDetailText()) << "the first template has a detail text";
  auto mainLabel = canvas->containerView()->viewWithTag(kv::WatermarkCanvasView::kMainTextTag);
  ASSERT_TRUE(mainLabel);

  // Untouched: the default main text is hidden while the canvas is drawn, and shown again a
  // second after the photo is handed over.
  tapView(*camera->rightNextButton());
  // The default main label is hidden synchronously, inside the tap's handling, before the canvas
  // is drawn into the photo.
  EXPECT_TRUE(mainLabel->isHidden());
  loop.runUntilIdle();
  loop.runFor(0.5);
  auto pin = std::dynamic_pointer_cast<kv::PinPhotoViewController>(navigation->topViewController());
  ASSERT_TRUE(pin);
  EXPECT_EQ(pin->image()->pixelWidth(), pin->image()->pixelHeight());
  EXPECT_EQ(pin->image()->pixelWidth(), 1125);
  // The label is still hidden 0.5 s after the hand-over and shown again by 1.5 s.
  EXPECT_TRUE(mainLabel->isHidden());
  loop.runFor(1);
  EXPECT_FALSE(mainLabel->isHidden());
  navigation->popViewController(false);
  loop.runFor(0.5);

  // Both texts typed: joined by "-", nothing hidden.
  tapView(*mainLabel);
  typeWatermark("咖啡杯");
  auto detailLabel = canvas->containerView()->viewWithTag(kv::WatermarkCanvasView::kDetailTextTag);
  ASSERT_TRUE(detailLabel);
  tapView(*detailLabel);
  typeWatermark("早餐");
  EXPECT_EQ(canvas->latestText(), "咖啡杯");
  EXPECT_EQ(canvas->latestDetailText(), "早餐");
  pin = next();
  ASSERT_TRUE(pin);
  EXPECT_EQ(pin->text(), kv::Text("咖啡杯-早餐"));
  EXPECT_FALSE(canvas->containerView()->viewWithTag(kv::WatermarkCanvasView::kMainTextTag)->isHidden());
}

TEST_F(CameraContentViewTest, AlbumPhotosAreCutToTheBoxAndCappedAt1280) {
  struct Case {
    gfx::Size photo;
    int side;
  };
  // Photo 0 is 3000 square and photo 1 is 800 square. The case picks its photo by index according
  // to its width.
  albumWith({{3000, 3000}, {800, 800}});
  for (const Case& c : {Case{{3000, 3000}, 1280}, Case{{800, 800}, 800}}) {
    SCOPED_TRACE(c.photo.width);
    openCamera();
    ASSERT_TRUE(cropAlbumPhoto(c.photo.width == 3000 ? 0 : 1));
    EXPECT_EQ(camera->presentedViewController(), nullptr) << "the picker's stack closed";
    EXPECT_TRUE(content().takePhotoFinish());
    EXPECT_FALSE(content().canvasView()->isHidden());
    const auto raw = content().cameraManager()->rawImage();
    ASSERT_TRUE(raw);
    // The 3000-pixel photo is capped at 1280 pixels on a side, while the 800-pixel one keeps its
    // size and is never scaled up.
    EXPECT_EQ(raw->pixelWidth(), c.side);
    EXPECT_EQ(raw->pixelHeight(), c.side);
    // The photo's darker top band came along: the box was over the photo's top.
    EXPECT_LT(raw->pixel(c.side / 2, 2).r, 100);
    EXPECT_GT(raw->pixel(c.side / 2, c.side / 2).r, 150);
    // After the import, the right bar item is the next button again, so next() can tap it.
    EXPECT_EQ(camera->navigationItem()->rightBarButtonItem()->customView(), camera->rightNextButton());
    typeWatermark("相册里的");
    auto pin = next();
    ASSERT_TRUE(pin);
    // The pin step receives the imported side unchanged, with no further resize on the way.
    EXPECT_EQ(pin->image()->pixelWidth(), c.side);
    EXPECT_EQ(pin->image()->pixelHeight(), c.side);
    root->dismissViewController(false);
    loop.runUntilIdle();
  }
}

TEST_F(CameraContentViewTest, ACancelledPickerRestartsTheCameraAndBackFromTheCropReturnsToThePicker) {
  albumWith({{800, 800}});
  openCamera();
  auto manager = content().cameraManager();
  auto crop = cropAlbumPhoto(0, false);
  ASSERT_TRUE(crop);
  // Capture is halted while the album is up.
  EXPECT_FALSE(manager->captureSession()->isRunning()) << "capture stopped for the album";
  auto picker = crop->navigationController();
  // Popping the crop screen returns to the grid inside the same picker, not to the camera.
  picker->popViewController(false);
  loop.runFor(0.5);
  EXPECT_TRUE(std::dynamic_pointer_cast<svc::AlbumGridViewController>(picker->topViewController()));

  auto grid = picker->topViewController();
  auto cancel = grid->navigationItem()->rightBarButtonItem();
  ASSERT_TRUE(cancel);
  // The cancel item's action is called directly with the item itself, the same as a tap on it.
  cancel->action()(*cancel);
  loop.runFor(0.2);
  // Within 0.2 s capture runs again with the shutter shut. It then opens once the picker has gone,
  // and no photo counts as taken.
  EXPECT_TRUE(manager->captureSession()->isRunning());
  EXPECT_TRUE(shutterShownClosed());
  loop.runFor(1);
  EXPECT_EQ(camera->presentedViewController(), nullptr);
  EXPECT_TRUE(shutterShownOpen());
  EXPECT_FALSE(content().takePhotoFinish());
}

TEST_F(CameraContentViewTest, WithTheCameraRefusedTheAlbumStillLeadsToAPhoto) {
  svc::StandInCamera::setAuthorizationStatus(svc::CameraAuthorizationStatus::Denied);
  albumWith({{800, 800}});
  openCamera();
  auto help = content().privateHelperView();
  ASSERT_TRUE(help);
  EXPECT_FALSE(help->isHidden());
  // With the camera refused, the help view replaces the shutter, and the shot and tool controls
  // stay disabled.
  EXPECT_TRUE(content().overlayUpView()->isHidden());
  EXPECT_FALSE(content().toolView()->enabled());
  EXPECT_FALSE(content().takePhotoButton()->isEnabled());

  ASSERT_TRUE(cropAlbumPhoto(0));
  // An album photo still leads to a finished photo and hides the help. A retake brings back the
  // help view and the disabled controls.
  EXPECT_TRUE(help->isHidden());
  EXPECT_TRUE(content().takePhotoFinish());
  ASSERT_TRUE(content().cameraManager()->rawImage());

  camera->cancelItemPressed();
  loop.runFor(1);
  EXPECT_FALSE(help->isHidden());
  EXPECT_FALSE(content().takePhotoButton()->isEnabled());
  EXPECT_FALSE(content().toolView()->enabled());
}

TEST_F(CameraContentViewTest, AFailedStillReopensTheShutter) {
  openCamera();
  // The failure applies only to the next still, which is why the shot at the end of the test
  // succeeds.
  svc::StandInCamera::failNextStill();
  tapView(*content().takePhotoButton());
  loop.runUntilIdle();
  loop.runFor(1);
  EXPECT_FALSE(content().takePhotoFinish());
  // After the failure, the shutter button must accept touches again and the shutter must be shown
  // open.
  EXPECT_TRUE(content().takePhotoButton()->isUserInteractionEnabled());
  EXPECT_TRUE(usable());
  EXPECT_TRUE(shutterShownOpen());
  shoot();
  EXPECT_TRUE(content().takePhotoFinish()) << "the next shot works";
}

// The merge draws the photo and the canvas image once, at the final size. The earlier way
// (merged at the screen's scale, then resized) resampled the photo twice, which softened fine
// detail; on smooth pictures the two agree within rounding, and the photo itself now comes
// through as it is wherever the watermark leaves it uncovered.
class MergedPhotoTest : public kvtest::TestEnvironment {
 protected:
  // A 512-pixel square of smooth gradients, opaque.
  static gfx::ImagePtr smoothPhoto() {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 512, 512);
    // Cairo requires a flush before its pixel data is written directly, and mark_dirty afterwards,
    // so the drawing layer sees the change.
    cairo_surface_flush(surface);
    for (int y = 0; y < 512; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface) +
                                              y * cairo_image_surface_get_stride(surface));
      for (int x = 0; x < 512; ++x)
        row[x] = 0xFF000000u | uint32_t(40 + x * 180 / 511) << 16 | uint32_t(200 - y * 150 / 511) << 8 |
                 uint32_t(90 + (x + y) * 60 / 1022);
    }
    cairo_surface_mark_dirty(surface);
    auto image = gfx::Image::fromSurface(surface);
    // This releases the reference created at 420, once the image has been built from the surface.
    cairo_surface_destroy(surface);
    return image;
  }
  // A real photo cut square and scaled to 512 pixels.
  static gfx::ImagePtr realPhoto() {
    const auto sample = gfx::Image::fromFile(kvtest::devServerImages() / "photo-01.jpg", 1);
    // If the sample file cannot be read, the function returns null, and the test's ASSERT on the
    // photo stops that case.
    if (!sample.ok()) return nullptr;
    // The cut is a centred square. For a 4000 x 3000 photo it is 3000 wide, starting 500 in from
    // the left and at the top edge.
    const int w = (*sample)->pixelWidth(), h = (*sample)->pixelHeight(), cut = std::min(w, h);
    return (*sample)
        ->cropped({double(w - cut) / 2, double(h - cut) / 2, double(cut), double(cut)})
        ->scaled(512, 512, gfx::InterpolationQuality::High);
  }
  // A canvas image as the watermark canvas gives one: 150 points at the screen's scale,
  // transparent, with a translucent label and opaque strokes on it.
  static gfx::ImagePtr mark() {
    auto canvas = gfx::BitmapContext::create({150, 150});
    if (!canvas.ok()) return nullptr;
    // The 0.45 alpha makes the label translucent, so the photo blends through it. The fractional
    // rectangles give antialiased, partly covered edge pixels: six bars 6.6 wide, spaced 15.2
    // apart, starting at x 30.5.
    canvas->context().setFillColor(gfx::Color::rgb(20, 20, 20, 0.45));
    canvas->context().fill(gfx::Path::roundedRect({20.3, 90.6, 110.2, 36.4}, 8));
    canvas->context().setFillColor(gfx::Color::rgb(255, 255, 255));
    for (int i = 0; i < 6; ++i) canvas->context().fillRect({30.5 + i * 15.2, 98.3, 6.6, 20.1});
    return canvas->image();
  }
  static int difference(gfx::RGBA a, gfx::RGBA b) {
    // This returns the largest absolute difference over the four channels, alpha included.
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
  }
};

TEST_F(MergedPhotoTest, TheMergeAtTheFinalSizeIsTheEarlierPictureWithinRounding) {
  // The two screens give different scales, so the same 150-point mark arrives at different pixel
  // sizes.
  for (auto screen : {ui::ScreenModel::Phone375x667, ui::ScreenModel::Phone414x736}) {
    ui::Screen::main().select(screen);
    SCOPED_TRACE(ui::Screen::main().scale());
    const auto overlay = mark();
    ASSERT_TRUE(overlay);
    for (bool smooth : {true, false}) {
      SCOPED_TRACE(smooth ? "smooth photo" : "real photo");
      const auto photo = smooth ? smoothPhoto() : realPhoto();
      ASSERT_TRUE(photo);
      const auto merged = kv::CameraContentView::mergedPhoto(photo, overlay);
      // The reference picture merges first and then resizes the result to 512 with high-quality
      // interpolation.
      const auto earlier = kv::resizedImage(kv::mergeImage(photo, overlay), {512, 512},
                                            gfx::InterpolationQuality::High);
      ASSERT_TRUE(merged && earlier);
      ASSERT_EQ(merged->pixelWidth(), 512);
      ASSERT_EQ(merged->pixelHeight(), 512);
      EXPECT_EQ(merged->scale(), 1);
      // The counters are: marked, the pixels under the watermark; off, the pixels more than 2 away
      // from the reference; and worstFromPhoto, the largest departure from the photo anywhere
      // outside the watermark.
      int marked = 0, off = 0, worstFromPhoto = 0;
      double total = 0;
      for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
          const gfx::RGBA now = merged->pixel(x, y), before = earlier->pixel(x, y), own = photo->pixel(x, y);
          const int d = difference(now, before);
          total += d;
          off += d > 2;
          // Because the reference is resampled twice, it strays from the photo even where nothing
          // covers it. So only a difference above 24 there counts as watermark, while the new
          // merge must match the photo within 2.
          const bool under = difference(now, own) > 2 || difference(before, own) > 24;
          marked += under;
          if (!under) worstFromPhoto = std::max(worstFromPhoto, difference(now, own));
        }
      // 20000 is roughly 7.6% of the 262144 pixels.
      EXPECT_GT(marked, 20000) << "the watermark shows";
      if (smooth) {
        // Within rounding but for a band a pixel or two wide along the watermark's sharp edges.
        EXPECT_LT(total / (512 * 512), 0.5);
        EXPECT_LT(off, 512 * 512 / 50);
      }
      // This holds for the real photo too, where the reference is allowed to differ more.
      EXPECT_LE(worstFromPhoto, 2) << "the photo comes through unsoftened";
    }
  }
}

}  // namespace
