#pragma once
// What the watermark tests share: templates read from a folder as the store reads them, the
// alert on screen, and a canvas world: a key window on the screen a test chooses, the canvas
// over a photo's square, the text bar's broadcast and fingers on the window.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Managers/AppConstants.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/controls/alert_view.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/core/window.h"
#include "tests/support/test_env.h"
#include "watermark/WatermarkCanvasView.h"
#include "watermark/WatermarkManager.h"

namespace kvtest {

using Templates = std::vector<std::shared_ptr<kv::WatermarkInfoModel>>;

// The templates of a folder, in the bundle's listing order, each with its folder.
inline Templates templatesIn(const std::filesystem::path& folder) {
  Templates templates;
  for (const auto& file : fnd::Bundle(folder).pathsForResourcesOfType("json")) {
    auto config = kv::WatermarkManager::configInfoWithFilePath(file);
    EXPECT_TRUE(config) << file;
    if (!config) continue;
    (*config)["filePath"] = folder.string();
    templates.push_back(kv::WatermarkInfoModel::fromJSON(*config).value());
  }
  return templates;
}

// A template from its JSON object (the file form), without a folder.
inline std::shared_ptr<kv::WatermarkInfoModel> templateFrom(const std::string& json) {
  return kv::WatermarkInfoModel::fromJSON(fnd::Value::parse(json)).value();
}

// The alert shown in `view`'s tree, or null.
inline std::shared_ptr<ui::AlertView> visibleAlert(const ui::ViewPtr& view) {
  if (auto alert = std::dynamic_pointer_cast<ui::AlertView>(view); alert && alert->isVisible()) return alert;
  for (const auto& child : view->subviews())
    if (auto found = visibleAlert(child)) return found;
  return nullptr;
}

class CanvasTestEnvironment : public TestEnvironment {
 protected:
  void SetUp() override {
    TestEnvironment::SetUp();
    showWindow();
  }

  void showWindow() {
    window = std::make_shared<ui::Window>();
    window->makeKeyAndVisible();
  }
  // Switches the screen and puts up a window of its size.
  void useScreen(ui::ScreenModel model) {
    ui::Screen::main().select(model);
    showWindow();
  }
  static double screenWidth() { return ui::Screen::main().bounds().size.width; }

  // A canvas over the photo's square at the top of the window, as the camera makes it.
  std::shared_ptr<kv::WatermarkCanvasView> makeCanvas() {
    auto canvas = kv::WatermarkCanvasView::create({0, 0, screenWidth(), screenWidth()});
    window->addSubview(canvas);
    return canvas;
  }
  // What the text bar broadcasts after an edit.
  static void type(const std::string& text) {
    fnd::NotificationCenter::defaultCenter()->post(kv::notificationWatermarkTextChange, text);
  }

  // Fingers on the window (window coordinates). A tap comes a second after anything before it,
  // so two taps never make a double tap, and returns once the recognisers waiting for a
  // second tap have given up.
  void tapAt(gfx::Point p) { taps(p, 1); }
  void tapView(const ui::View& view) { tapAt(view.convertPoint(view.bounds().center(), nullptr)); }
  void doubleTapAt(gfx::Point p) { taps(p, 2); }
  void taps(gfx::Point p, int count) {
    loop.runFor(1);
    for (int i = 0; i < count; ++i) {
      ASSERT_TRUE(window->sendTouch(ui::Touch::Phase::Began, p, 0).ok());
      loop.runFor(0.05);
      ASSERT_TRUE(window->sendTouch(ui::Touch::Phase::Ended, p, 0).ok());
      loop.runFor(0.1);
    }
    loop.runFor(0.5);
  }
  // A finger dragged from `from` by `by` in a few moves.
  void drag(gfx::Point from, gfx::Point by) {
    ASSERT_TRUE(window->sendTouch(ui::Touch::Phase::Began, from, 0).ok());
    gfx::Point at = from;
    for (int i = 1; i <= 4; ++i) {
      loop.runFor(0.02);
      at = {from.x + by.x * i / 4, from.y + by.y * i / 4};
      ASSERT_TRUE(window->sendTouch(ui::Touch::Phase::Moved, at, 0).ok());
    }
    loop.runFor(0.02);
    ASSERT_TRUE(window->sendTouch(ui::Touch::Phase::Ended, at, 0).ok());
    loop.runFor(0.05);
  }

  fnd::RunLoop& loop = fnd::RunLoop::main();
  std::shared_ptr<ui::Window> window;
};

}  // namespace kvtest
