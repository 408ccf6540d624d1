// A program shaped as the app's windowed run (a window host on the real clock, the web engine
// started after the first frame, main's way out) whose desktop window is closed at a moment of
// its start-up: tests/shell/window_close_test.cpp runs it at each moment.
//
//   window_close_probe MOMENT [MS]   closes the window MS milliseconds (0 by default) after MOMENT:
//     open        the window has opened, nothing is drawn yet
//     frame       its first frame is drawn (the web engine has not begun to start)
//     libraries, thread, check, spare
//                 the web engine's start-up thread begins that step
//     ready       the start-up is over: a spare page waits, its web process up
//     page        the app has begun loading a page of its own
//
// Prints "closed at <moment>" once the window's run has returned. SDL's offscreen driver stands
// for the desktop: no display is needed. Exit status 2 for a wrong argument, 1 when the window
// does not open.
#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/foundation/run_loop.h"
#include "platform/shell/window_host.h"
#include "platform/ui/core/application.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/core/window.h"
#include "platform/web/web_view.h"
#include "platform/web/wpe_web_engine.h"

namespace {

using Step = ui::WpeWebEngine::StartUpStep;

std::string moment;
double delay = 0;
std::atomic<bool> closing{false};

// Closes the window as the desktop does, `delay` after now; once. Any thread.
void closeSoon() {
  if (closing.exchange(true)) return;
  fnd::RunLoop::main().post([] {
    fnd::RunLoop::main().postDelayed(delay, [] {
      SDL_Event close{};
      close.type = SDL_WINDOWEVENT;
      close.window.event = SDL_WINDOWEVENT_CLOSE;
      SDL_PushEvent(&close);
    });
  });
}

// Runs `then` once the screen's first frame has been drawn.
void afterFirstFrame(std::function<void()> then) {
  if (ui::Screen::main().framesDrawn() > 0) return then();
  fnd::RunLoop::main().postDelayed(0.005, [then = std::move(then)] { afterFirstFrame(then); });
}

const char* stepName(Step step) {
  switch (step) {
    case Step::LoadingLibraries: return "libraries";
    case Step::StartingThread: return "thread";
    case Step::CheckPage: return "check";
    case Step::SparePage: return "spare";
  }
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  moment = argc >= 2 ? argv[1] : "";
  if (argc == 3) delay = std::atof(argv[2]) / 1000;
  const std::string moments[] = {"open", "frame", "libraries", "thread", "check", "spare", "ready", "page"};
  bool known = false;
  for (const auto& m : moments) known = known || m == moment;
  if (!known || argc > 3 || delay < 0) {
    std::fprintf(stderr, "usage: %s open|frame|libraries|thread|check|spare|ready|page [MILLISECONDS]\n", argv[0]);
    return 2;
  }
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  fnd::RunLoop::main().useRealClock();
  auto app = ui::Application::shared();
  auto window = std::make_shared<ui::Window>();
  window->setBackgroundColor(gfx::Color::whiteColor());
  window->makeKeyAndVisible();
  app->launch();
  std::shared_ptr<ui::WebView> page;

  ui::WpeWebEngine::install({});
  ui::WpeWebEngine::observeStartUp([](Step step) {
    if (moment == stepName(step)) closeSoon();
  });
  ui::WpeWebEngine::prestartAfterFirstFrame(0.25, 2, [](const fnd::Status&) {
    if (moment == "ready") closeSoon();
  });
  if (moment == "open") closeSoon();
  if (moment == "frame") afterFirstFrame(closeSoon);
  if (moment == "page") {
    afterFirstFrame([&page, &window] {
      page = std::make_shared<ui::WebView>(window->bounds());
      window->addSubview(page);
      page->loadHTMLString("<html><body><p>probe</p></body></html>", std::nullopt);
      closeSoon();
    });
  }

  shell::WindowHost host;
  const fnd::Status ran = host.run();
  if (!ran.ok()) std::fprintf(stderr, "window: %s\n", ran.error().message.c_str());
  std::printf("closed at %s%s%s\n", moment.c_str(), argc == 3 ? " + " : "", argc == 3 ? argv[2] : "");
  const int status = ran.ok() ? 0 : 1;
  page.reset();
  window.reset();
  ui::WpeWebEngine::endForExit(status);
  return status;
}
