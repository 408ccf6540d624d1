#pragma once
// Helpers for the control tests: touches handed straight to a view's touch hooks, pictures of
// views and windows, and pixel classes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/render/window_renderer.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/core/touch.h"
#include "platform/ui/core/view.h"
#include "platform/ui/core/window.h"

namespace kvtest {

// One finger driven through a view's touch hooks, as the touch machinery would: the same
// Touch object from began to ended, its location in window coordinates.
class Finger {
 public:
  explicit Finger(ui::View& view) : view_(view) {}
  void down(gfx::Point windowPoint, int taps = 1) {
    touch_ = std::make_shared<ui::Touch>();
    touch_->locationInWindow = touch_->previousLocationInWindow = windowPoint;
    touch_->tapCount = taps;
    touch_->view = view_.weak_from_this();
    view_.touchesBegan({touch_}, nullptr);
  }
  void move(gfx::Point windowPoint) {
    moveTo(windowPoint, ui::Touch::Phase::Moved);
    view_.touchesMoved({touch_}, nullptr);
  }
  void up(gfx::Point windowPoint) {
    moveTo(windowPoint, ui::Touch::Phase::Ended);
    view_.touchesEnded({touch_}, nullptr);
  }
  void cancel() {
    touch_->phase = ui::Touch::Phase::Cancelled;
    view_.touchesCancelled({touch_}, nullptr);
  }
  const std::shared_ptr<ui::Touch>& touch() const { return touch_; }

 private:
  void moveTo(gfx::Point windowPoint, ui::Touch::Phase phase) {
    touch_->previousLocationInWindow = touch_->locationInWindow;
    touch_->locationInWindow = windowPoint;
    touch_->timestamp += 0.01;
    touch_->phase = phase;
  }

  ui::View& view_;
  std::shared_ptr<ui::Touch> touch_;
};

// A window filling the main screen, white, shown.
inline std::shared_ptr<ui::Window> whiteWindow() {
  auto window = std::make_shared<ui::Window>();
  window->setBackgroundColor(gfx::Color::whiteColor());
  window->makeKeyAndVisible();
  return window;
}

// Renders `window` to `folder`/`name` and, when $KV_SNAPSHOT_DIR is set, copies it there for
// a person to look at. Returns the decoded picture (null on failure, with a test failure).
inline gfx::ImagePtr snapshot(ui::Window& window, const std::filesystem::path& folder, const std::string& name) {
  const auto path = folder / name;
  const auto status = render::renderWindowToPNG(window, path);
  EXPECT_TRUE(status.ok()) << (status.ok() ? "" : status.error().message);
  if (const char* keep = std::getenv("KV_SNAPSHOT_DIR"))
    std::filesystem::copy_file(path, std::filesystem::path(keep) / name,
                               std::filesystem::copy_options::overwrite_existing);
  auto image = gfx::Image::fromFile(path, ui::Screen::main().scale());
  EXPECT_TRUE(image.ok());
  return image.ok() ? *image : nullptr;
}

// The pixel under point p of a picture at its scale.
inline gfx::RGBA pixelAt(const gfx::Image& image, gfx::Point p) {
  return image.pixel(int(p.x * image.scale()), int(p.y * image.scale()));
}

// Counts the pixels of `image` inside the point rect `area` for which `match` holds.
inline int countPixels(const gfx::Image& image, const gfx::Rect& area, const std::function<bool(gfx::RGBA)>& match) {
  const double s = image.scale();
  int n = 0;
  for (int y = int(area.minY() * s); y < int(area.maxY() * s); ++y)
    for (int x = int(area.minX() * s); x < int(area.maxX() * s); ++x)
      if (match(image.pixel(x, y))) ++n;
  return n;
}

// Pixel classes: "mostly this colour" for anti-aliased text, which never hits exact values.
inline bool reddish(gfx::RGBA p) { return p.a > 128 && p.r > 150 && p.g < 100 && p.b < 100; }
inline bool bluish(gfx::RGBA p) { return p.a > 128 && p.b > 150 && p.r < 100 && p.g < 100; }
inline bool inked(gfx::RGBA p) { return p.a > 128; }

// The box of the pixels (in points) for which `match` holds, or an empty rect.
inline gfx::Rect inkBox(const gfx::Image& image, const std::function<bool(gfx::RGBA)>& match) {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  for (int y = 0; y < image.pixelHeight(); ++y)
    for (int x = 0; x < image.pixelWidth(); ++x)
      if (match(image.pixel(x, y)))
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  if (x1 < 0) return {};
  const double s = image.scale();
  return {x0 / s, y0 / s, (x1 + 1 - x0) / s, (y1 + 1 - y0) / s};
}

}  // namespace kvtest
