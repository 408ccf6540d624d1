/*
 * Keeps the one installed router in a function-local static and answers the shell's questions,
 * falling back to the key window, its root or none when no router is installed.
 */
#include "base/ScreenRouter.h"

#include "platform/ui/core/application.h"

namespace kv {

namespace {

// The static starts out null; install replaces it, so installing another router releases the
// previous one.
std::shared_ptr<ScreenRouter>& installed() {
  static std::shared_ptr<ScreenRouter> router;
  return router;
}

}  // namespace

ScreenRouter* ScreenRouter::shared() { return installed().get(); }

void ScreenRouter::install(std::shared_ptr<ScreenRouter> router) { installed() = std::move(router); }

std::shared_ptr<ui::Window> ScreenRouter::appWindow() {
  if (auto router = shared()) return router->window();
  return ui::Application::shared()->keyWindow();
}

ui::ViewControllerPtr ScreenRouter::currentScreen() {
  // Without a router the answer is the window's root, or null when there is no window.
  if (auto router = shared()) return router->frontScreen();
  auto window = appWindow();
  return window ? window->rootViewController() : nullptr;
}

std::shared_ptr<ui::TabBarController> ScreenRouter::appTabs() {
  auto router = shared();
  return router ? router->tabs() : nullptr;
}

}  // namespace kv
