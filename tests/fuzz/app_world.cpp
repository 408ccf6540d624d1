/*
 * Launches the app once per process and returns it to its starting state between inputs.
 * launchedApp builds the fuzz world first, marks the intro as seen, grants notifications,
 * launches, registers for pushes, then sends the app to the background. settleAndReset runs the
 * main loop, dismisses what each tab presents, pops navigation stacks and reselects the first tab.
 */
#include "tests/fuzz/app_world.h"

#include "Managers/AppConstants.h"
#include "app/AppDelegate.h"
#include "app/KVTabBarController.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "tests/fuzz/fuzz_world.h"

namespace kvfuzz {

std::shared_ptr<ui::Application> launchedApp() {
  // A function-local static, so the launch sequence runs only on the first call and every later
  // call returns the same application.
  static const std::shared_ptr<ui::Application> app = [] {
    world();
    fnd::UserDefaults::standard()->setBool(kv::UDKeyNameShowAppIntroGame, true);
    auto launched = ui::Application::shared();
    launched->setNotificationPermission(ui::NotificationPermission::Granted);
    launched->setDelegate(std::make_shared<kv::AppDelegate>());
    check(launched->launch(fnd::Value::object()), "the app did not launch");
    launched->registerForRemoteNotifications();
    // Gives the main loop two seconds of virtual time before the registration check below.
    fnd::RunLoop::main().runFor(2.0);
    check(launched->isRegisteredForRemoteNotifications(), "the app is not registered for pushes");
    launched->resignActive();
    launched->enterBackground();
    fnd::RunLoop::main().runUntilIdle();
    return launched;
  }();
  return app;
}

void settleAndReset() {
  auto& loop = fnd::RunLoop::main();
  // Long enough for a screen's push and for the camera a push opens after a delay; the camera's
  // frames after that would cost much and find nothing new.
  loop.runFor(0.5);
  auto tabs = kv::AppDelegate::shared()->tabBarController();
  for (const auto& controller : tabs->viewControllers()) {
    // Each dismissal removes one presented controller; the cap of eight keeps a controller that
    // keeps presenting from looping forever.
    for (int guard = 0; controller->presentedViewController() && guard < 8; ++guard)
      controller->dismissViewController(false);
    if (auto stack = std::dynamic_pointer_cast<ui::NavigationController>(controller))
      if (stack->viewControllers().size() > 1) stack->popToRootViewController(false);
  }
  for (int guard = 0; tabs->presentedViewController() && guard < 8; ++guard) tabs->dismissViewController(false);
  if (tabs->selectedIndex() != 0) tabs->setSelectedIndex(0);
  // Drains what the dismissals and pops queued, so the next input starts from a quiet loop.
  loop.runUntilIdle();
}

}  // namespace kvfuzz
