/*
 * Keeps the key window, shows and hides the window, and holds the status bar's state. The key
 * window sits in a process-wide weak slot that an environment reset clears, so keyWindow returns
 * null once the window is released or the environment is reset. Showing or hiding notifies the
 * controllers on both sides of the change to the view's hidden flag. Toggling the status bar marks
 * every view that has a controller for layout.
 */
#include "platform/ui/core/window.h"

#include <utility>

#include "platform/foundation/environment.h"
#include "platform/ui/core/controller_hooks.h"
#include "platform/ui/core/screen.h"

namespace ui {

namespace {

// The key window is held weakly: the app (or a test) owns its windows. A new environment
// forgets it.
std::weak_ptr<Window>& keyWindowSlot() {
  static std::weak_ptr<Window> slot;
  // The static initializer registers the reset hook once, on the slot's first use.
  static bool hooked = [] {
    fnd::Environment::addResetHook([] { slot.reset(); });
    return true;
  }();
  (void)hooked;
  return slot;
}

}  // namespace

Window::Window() : Window(Screen::main().bounds()) {}

// Calls View::setHidden directly, so constructing a window sends no controller notifications.
Window::Window(const gfx::Rect& frame) : View(frame) { View::setHidden(true); }

std::shared_ptr<Window> Window::keyWindow() { return keyWindowSlot().lock(); }

void Window::makeKeyWindow() { keyWindowSlot() = std::static_pointer_cast<Window>(shared_from_this()); }

void Window::makeKeyAndVisible() {
  makeKeyWindow();
  setHidden(false);
}

void Window::setHidden(bool hidden) {
  if (hidden == isHidden()) return;
  detail::controllersWillChangeScreen(*this, !hidden);
  View::setHidden(hidden);
  detail::controllersDidChangeScreen(*this);
}

namespace {
void relayoutControllerViews(View& view) {
  if (view.viewController()) view.setNeedsLayout();
  for (const auto& sub : view.subviews()) relayoutControllerViews(*sub);
}
}  // namespace

void Window::setStatusBarHidden(bool hidden) {
  if (hidden == statusBarHidden_) return;
  statusBarHidden_ = hidden;
  relayoutControllerViews(*this);
}

bool Window::isKeyWindow() const { return keyWindowSlot().lock().get() == this; }

gfx::Rect Window::statusBarFrame() const {
  if (statusBarHidden_) return {};
  return {0, 0, bounds().width(), kStatusBarHeight};
}

}  // namespace ui
