#pragma once
// Screens that note their appearance calls in a journal, for the container tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/run_loop.h"
#include "platform/ui/controllers/view_controller.h"
#include "platform/ui/core/window.h"

namespace kvtest {

using ScreenJournal = std::vector<std::string>;

// Notes will/did appear/disappear as "name.willAppear(1)" (1 animated, 0 not).
class JournalScreen : public ui::ViewController {
 public:
  JournalScreen(std::string name, ScreenJournal& journal) : name_(std::move(name)), journal_(journal) {
    setTitle(name_);
  }
  std::string className() const override { return "JournalScreen"; }
  void viewWillAppear(bool animated) override { note("willAppear", animated); }
  void viewDidAppear(bool animated) override { note("didAppear", animated); }
  void viewWillDisappear(bool animated) override { note("willDisappear", animated); }
  void viewDidDisappear(bool animated) override { note("didDisappear", animated); }
  const std::string& name() const { return name_; }

 private:
  void note(const char* what, bool animated) { journal_.push_back(name_ + "." + what + (animated ? "(1)" : "(0)")); }
  std::string name_;
  ScreenJournal& journal_;
};

// A finger tapping `view` in its middle through its window's touch delivery (layout, hit
// testing and recognisers included).
inline void tap(ui::View& view) {
  ui::Window* window = view.window();
  ASSERT_TRUE(window) << view.className() << " is in no window";
  window->layoutIfNeeded();
  const gfx::Point middle = view.convertPoint(view.bounds().center(), nullptr);
  ASSERT_TRUE(window->sendTouch(ui::Touch::Phase::Began, middle).ok());
  ASSERT_TRUE(window->sendTouch(ui::Touch::Phase::Ended, middle).ok());
}

// A finger dragged across `window` from `from` to `to` in ten moves 16 ms apart, then lifted
// at once (a flick) or after resting there for `rest` seconds.
inline void drag(ui::Window& window, gfx::Point from, gfx::Point to, double rest = 0) {
  ASSERT_TRUE(window.sendTouch(ui::Touch::Phase::Began, from).ok());
  for (int i = 1; i <= 10; ++i) {
    fnd::RunLoop::main().runFor(0.016);
    const double f = i / 10.0;
    ASSERT_TRUE(
        window.sendTouch(ui::Touch::Phase::Moved, {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f}).ok());
  }
  if (rest > 0) fnd::RunLoop::main().runFor(rest);
  ASSERT_TRUE(window.sendTouch(ui::Touch::Phase::Ended, to).ok());
}

}  // namespace kvtest
