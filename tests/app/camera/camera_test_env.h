#pragma once
// What the camera tests share: a key window on the screen a test chooses, the camera manager
// over its square as the camera's content view makes it, fingers on the window, pictures for the
// stand-in camera's folder, and the still a look makes of a photo when run by hand.
#include <filesystem>
#include <memory>
#include <string>

#include "camera/CameraManager.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/files.h"
#include "platform/foundation/run_loop.h"
#include "platform/graphics/bitmap_context.h"
#include "platform/graphics/filter_program.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/core/window.h"
#include "tests/support/test_env.h"

namespace kvtest {

// Records what the camera manager tells its delegate, in order.
struct CameraEvents : kv::CameraManagerDelegate {
  std::vector<std::string> events;
  std::optional<fnd::Error> failure;
  void cameraWillStartCapture(kv::CameraManager& manager) override { events.push_back("willStart"); }
  void cameraDidFinishCapture(kv::CameraManager& manager) override {
    EXPECT_TRUE(fnd::RunLoop::isMainThread());
    events.push_back(manager.rawImage() ? "didFinish with a still" : "didFinish without a still");
  }
  void cameraDidFailCapture(kv::CameraManager& manager, const fnd::Error& error) override {
    EXPECT_TRUE(fnd::RunLoop::isMainThread());
    events.push_back("didFail");
    failure = error;
  }
};

class CameraTestEnvironment : public TestEnvironment {
 protected:
  fnd::RunLoop& loop = fnd::RunLoop::main();
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::View> host;

  void SetUp() override {
    TestEnvironment::SetUp();
    showWindow();
  }
  void TearDown() override {
    manager.reset();
    loop.runUntilIdle();
    ui::Screen::main().select(ui::ScreenModel::Phone375x667);
    TestEnvironment::TearDown();
  }

  void showWindow() {
    window = std::make_shared<ui::Window>();
    window->makeKeyAndVisible();
    host = std::make_shared<ui::View>(window->bounds());
    window->addSubview(host);
  }
  void useScreen(ui::ScreenModel model) {
    ui::Screen::main().select(model);
    showWindow();
  }
  static double screenWidth() { return ui::Screen::main().bounds().size.width; }

  std::shared_ptr<kv::CameraManager> manager;
  std::shared_ptr<CameraEvents> events = std::make_shared<CameraEvents>();

  // The manager over the top square of the host, its delegate the recorder, capture started.
  void makeCamera() {
    manager = kv::CameraManager::create({0, 0, screenWidth(), screenWidth()}, host);
    ASSERT_TRUE(manager);
    manager->setCameraDelegate(events);
    manager->startCameraCapture();
    loop.runFor(0.1);
  }
  // A still taken and filtered, everything it set off done.
  void takeStill() {
    manager->takePhoto();
    loop.runUntilIdle();
  }

  // A folder for the camera's pictures holding a 300 x 400 picture of three bands: red above,
  // green, blue below.
  std::filesystem::path bandsFolder() {
    const auto folder = scratch("pictures");
    auto bitmap = gfx::BitmapContext::create({300, 400}, 1, true);
    const gfx::Color colours[] = {gfx::Color::rgb(220, 30, 30), gfx::Color::rgb(30, 200, 30),
                                  gfx::Color::rgb(30, 30, 220)};
    for (int i = 0; i < 3; ++i) {
      bitmap->context().setFillColor(colours[i]);
      bitmap->context().fillRect({0, 400.0 * i / 3, 300, 400.0 / 3 + 1});
    }
    EXPECT_TRUE(bitmap->image()->writePNG(folder / "bands.png").ok());
    return folder;
  }
  // A fresh world whose settings describe the camera as `camera` ("device.camera").
  void useCameraSettings(fnd::Value camera) {
    setUpWithSettings(fnd::Value{{"device", {{"camera", std::move(camera)}}}}.dump());
    showWindow();
  }

  // Fingers on the window, in window coordinates; returns with the tap just recognised.
  void tapAt(gfx::Point p) {
    ASSERT_TRUE(window->sendTouch(ui::Touch::Phase::Began, p, 0).ok());
    loop.runFor(0.05);
    ASSERT_TRUE(window->sendTouch(ui::Touch::Phase::Ended, p, 0).ok());
  }

  // `picture` through the bundle's look `name` by hand: its program and lookup images from the
  // bundle, run by the filter engine.
  static gfx::ImagePtr throughLook(const gfx::ImagePtr& picture, const std::string& name) {
    auto text = fnd::files::read(*fnd::Bundle::main().pathForResource(name, "fsh"));
    auto program = gfx::FilterProgram::parse(*text);
    EXPECT_TRUE(program.ok());
    std::vector<gfx::ImagePtr> held;
    std::vector<gfx::FilterProgram::Input> inputs(1);
    for (const char* suffix : {"_lookup", "_vignette"}) {
      if (auto path = fnd::Bundle::main().pathForResource(name + suffix, "png")) {
        held.push_back(*gfx::Image::fromFile(*path, 1));
        inputs.push_back({buffer(*held.back()), nullptr});
      }
    }
    auto bitmap = gfx::BitmapContext::create({double(picture->pixelWidth()), double(picture->pixelHeight())}, 1, true);
    bitmap->context().drawImage(*picture, {0, 0, double(picture->pixelWidth()), double(picture->pixelHeight())});
    auto out = bitmap->image();
    EXPECT_TRUE(program->prepare(inputs).ok());
    EXPECT_TRUE(program->run(buffer(*out), inputs).ok());
    return out;
  }
  static gfx::PixelBuffer buffer(const gfx::Image& image) {
    cairo_surface_flush(image.surface());
    return {cairo_image_surface_get_data(image.surface()), image.pixelWidth(), image.pixelHeight(),
            size_t(cairo_image_surface_get_stride(image.surface()))};
  }
  static bool samePixels(const gfx::Image& a, const gfx::Image& b) {
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return false;
    for (int y = 0; y < a.pixelHeight(); y += 3)
      for (int x = 0; x < a.pixelWidth(); x += 3)
        if (!(a.pixel(x, y) == b.pixel(x, y))) return false;
    return true;
  }
};

}  // namespace kvtest
