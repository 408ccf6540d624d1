#pragma once
// What the camera screen's tests share: a key window on the screen a test chooses with a plain
// root screen that presents the camera in its own navigation controller (as the camera tab
// does), the watermark store ready, an album folder of photos a test writes, fingers on the
// window and snapshots kept in $KV_SNAPSHOT_DIR.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

#include "camera/CameraViewController.h"
#include "platform/graphics/bitmap_context.h"
#include "platform/render/window_renderer.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/text_field.h"
#include "services/camera/stand_in_camera.h"
#include "services/photo_library/stand_in_photo_library.h"
#include "tests/app/camera/camera_test_env.h"
#include "watermark/WatermarkManager.h"

namespace kvtest {

class CameraScreenEnvironment : public CameraTestEnvironment {
 protected:
  std::shared_ptr<ui::ViewController> root;
  std::shared_ptr<ui::NavigationController> navigation;
  std::shared_ptr<kv::CameraViewController> camera;

  void SetUp() override {
    CameraTestEnvironment::SetUp();
    readyWatermarks();
  }
  void TearDown() override {
    camera.reset();
    navigation.reset();
    root.reset();
    window.reset();
    loop.runUntilIdle();
    CameraTestEnvironment::TearDown();
  }

  static void readyWatermarks() {
    kv::WatermarkManager::sharedManager()->setupDefaultWatermarkModel();
    fnd::RunLoop::main().runUntilIdle();
  }

  // A window of `model` whose root screen presents the camera; returns once its shutter is
  // open (1.3 s) unless `waitForShutter` is false.
  void openCamera(ui::ScreenModel model = ui::ScreenModel::Phone375x667, bool waitForShutter = true) {
    ui::Screen::main().select(model);
    window = std::make_shared<ui::Window>();
    root = std::make_shared<ui::ViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    camera = std::make_shared<kv::CameraViewController>();
    navigation = ui::NavigationController::withRootViewController(camera);
    root->presentViewController(navigation, false);
    window->layoutIfNeeded();
    loop.runFor(waitForShutter ? 1.4 : 0.01);
  }
  kv::CameraContentView& content() { return *camera->contentView(); }

  // The shutter tapped and the still taken and filtered.
  void shoot() {
    tapView(*content().takePhotoButton());
    loop.runUntilIdle();
    loop.runFor(0.5);
    loop.runUntilIdle();
  }
  // The first template of the first category whose name begins with `prefix`, tapped in the
  // watermark picker.
  void chooseTemplate(const std::string& prefix) {
    const auto& configs = kv::WatermarkManager::sharedManager()->watermarkModel()->category.at(0)->configs;
    int item = -1;
    for (size_t i = 0; i < configs.size() && item < 0; ++i)
      if (configs[i]->name && configs[i]->name->starts_with(prefix)) item = int(i);
    ASSERT_GE(item, 0) << prefix;
    const std::string name = prefix;
    auto list = content().watermarkContainerView()->listView();
    list->scrollToItemAtIndexPath(ui::IndexPath::forItem(item, 0),
                                  ui::CollectionViewScrollPosition::CenteredHorizontally, false);
    list->layoutIfNeeded();
    auto cell = list->cellForItemAtIndexPath(ui::IndexPath::forItem(item, 0));
    ASSERT_TRUE(cell) << name;
    tapView(*cell);
    loop.runFor(0.5);
  }
  // What the text bar's field says, typed and sent as a person does.
  void typeWatermark(const std::string& text) {
    auto field = content().inputToolBar()->textField();
    field->becomeFirstResponder();
    loop.runFor(0.5);
    field->setText("");  // what the field was given is cleared first
    field->insertText(text);
    field->resignFirstResponder();
    loop.runFor(0.5);
  }

  // Fingers on the window (window coordinates): a tap a moment after anything before it.
  void tap(gfx::Point p, double after = 0.4) {
    loop.runFor(after);
    window->layoutIfNeeded();
    ASSERT_TRUE(window->sendTouch(ui::Touch::Phase::Began, p, 0).ok());
    loop.runFor(0.05);
    ASSERT_TRUE(window->sendTouch(ui::Touch::Phase::Ended, p, 0).ok());
    loop.runFor(0.05);
  }
  void tapView(const ui::View& view, double after = 0.4) {
    window->layoutIfNeeded();
    tap(view.convertPoint(view.bounds().center(), nullptr), after);
  }

  // `count` photos of `size` pixels in the album folder, the last written the newest; each a
  // flat colour with a darker top band so a cut shows where it was taken.
  std::filesystem::path albumWith(std::initializer_list<gfx::Size> sizes) {
    const auto folder = svc::StandInPhotoLibrary::albumFolder();
    std::filesystem::create_directories(folder);
    int n = 0;
    for (gfx::Size size : sizes) {
      auto bitmap = gfx::BitmapContext::create(size, 1, true);
      bitmap->context().setFillColor(gfx::Color::rgb(200, 120 + 20 * (n % 5), 60));
      bitmap->context().fillRect({0, 0, size.width, size.height});
      bitmap->context().setFillColor(gfx::Color::rgb(30, 30, 160));
      bitmap->context().fillRect({0, 0, size.width, size.height / 8});
      const auto file = folder / ("IMG_" + std::to_string(1000 + n) + ".PNG");
      EXPECT_TRUE(bitmap->image()->writePNG(file).ok());
      std::filesystem::last_write_time(
          file, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(10 * (int(sizes.size()) - n)));
      ++n;
    }
    return folder;
  }

  // The window as a PNG named `name` plus the screen size; kept when KV_SNAPSHOT_DIR is set.
  void snapshot(const std::string& name) {
    window->layoutIfNeeded();
    const gfx::Size size = ui::Screen::main().bounds().size;
    const auto png = scratch("snapshots") /
                     (name + "-" + std::to_string(int(size.width)) + "x" + std::to_string(int(size.height)) + ".png");
    auto shot = render::renderWindow(*window);
    ASSERT_TRUE(shot.ok());
    ASSERT_TRUE((*shot)->writePNG(png).ok());
    if (const char* keep = std::getenv("KV_SNAPSHOT_DIR"))
      std::filesystem::copy_file(png, std::filesystem::path(keep) / png.filename(),
                                 std::filesystem::copy_options::overwrite_existing);
  }
};

}  // namespace kvtest
