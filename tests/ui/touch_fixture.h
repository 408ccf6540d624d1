#pragma once
// A visible window on the virtual clock, fingers to touch it with, and a view that writes down
// the touches it gets.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/run_loop.h"
#include "platform/ui/core/event.h"
#include "platform/ui/core/window.h"
#include "tests/support/test_env.h"

namespace kvtest {

// Writes "name.began", "name.moved", "name.ended", "name.cancelled" into a shared log.
class TouchLogView : public ui::View {
 public:
  TouchLogView(std::string name, std::vector<std::string>& log, gfx::Rect frame)
      : View(frame), name_(std::move(name)), log_(log) {}

  void touchesBegan(const ui::TouchSet& touches, const ui::Event*) override {
    log_.push_back(name_ + ".began");
    lastTouches = touches;
  }
  void touchesMoved(const ui::TouchSet& touches, const ui::Event*) override { log_.push_back(name_ + ".moved"); }
  void touchesEnded(const ui::TouchSet& touches, const ui::Event*) override {
    log_.push_back(name_ + ".ended");
    lastTouches = touches;
  }
  void touchesCancelled(const ui::TouchSet&, const ui::Event*) override { log_.push_back(name_ + ".cancelled"); }

  ui::TouchSet lastTouches;

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

class TouchTest : public TestEnvironment {
 protected:
  using Phase = ui::Touch::Phase;

  void SetUp() override {
    TestEnvironment::SetUp();
    window = std::make_shared<ui::Window>();
    window->makeKeyAndVisible();
  }

  std::shared_ptr<TouchLogView> logView(const std::string& name, gfx::Rect frame) {
    return std::make_shared<TouchLogView>(name, log, frame);
  }

  void wait(double seconds) { fnd::RunLoop::main().runFor(seconds); }
  void down(gfx::Point p, int finger = 0) { ASSERT_TRUE(window->sendTouch(Phase::Began, p, finger).ok()); }
  void move(gfx::Point p, int finger = 0) { ASSERT_TRUE(window->sendTouch(Phase::Moved, p, finger).ok()); }
  void up(gfx::Point p, int finger = 0) { ASSERT_TRUE(window->sendTouch(Phase::Ended, p, finger).ok()); }
  void tap(gfx::Point p) {
    down(p);
    wait(0.05);
    up(p);
  }
  // A finger from `from` to `to` in `steps` even moves `dt` seconds apart, then lifted there.
  void drag(gfx::Point from, gfx::Point to, int steps = 10, double dt = 0.016) {
    down(from);
    for (int i = 1; i <= steps; ++i) {
      wait(dt);
      const double f = double(i) / steps;
      move({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
    }
    up(to);
  }

  std::shared_ptr<ui::Window> window;
  std::vector<std::string> log;
};

}  // namespace kvtest
