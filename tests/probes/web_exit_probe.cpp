// Ends the process the way the program's main does (WpeWebEngine::endForExit) at a moment of the
// web engine's start-up: tests/web/web_engine_exit_test.cpp runs it many times at each moment.
//
//   web_exit_probe STEP          as the start-up thread (WpeWebEngine::prestart) begins STEP
//                                (libraries, thread, check, spare); the step's work is held until
//                                the exit has begun to take the libraries down, which then waits
//                                for it (web_exit_hold.c): an exit by chance meets it so on a busy
//                                machine.
//   web_exit_probe STEP MS       MS milliseconds after the start-up thread began STEP (check or
//                                spare: the page whose web process starts then), nothing held.
//   web_exit_probe page MS       MS milliseconds after the main thread made a page of its own,
//                                whose web process starts then (no start-up thread runs).
//   ... MS held                  as above, but the engine thread is held from that moment on, so
//                                a web process connecting to its display then gets no answer
//                                (as on a machine too busy to give it one); the exit comes
//                                kHeldFor later.
//
// Prints "exiting at <moment>" then. Exit status 3 when the start-up ended before that step
// (WebKit did not start), 2 for a wrong argument, 4 when the hold does not load.
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/run_loop.h"
#include "platform/web/webkit_module.h"
#include "platform/web/wpe_web_engine.h"

namespace {

using Step = ui::WpeWebEngine::StartUpStep;

// Globals, not main's locals: the start-up thread still hears its later steps as main returns.
std::atomic<bool> reached{false};
Step target = Step::LoadingLibraries;
double delay = -1;  // seconds after the step; below 0: the step is held instead
bool holdEngine = false;
// How long a held engine thread is held before the exit.
constexpr double kHeldFor = 0.3;
std::atomic<void (*)()> nextStepBegun{nullptr};

std::optional<Step> stepNamed(const std::string& name) {
  if (name == "libraries") return Step::LoadingLibraries;
  if (name == "thread") return Step::StartingThread;
  if (name == "check") return Step::CheckPage;
  if (name == "spare") return Step::SparePage;
  return std::nullopt;
}

// Holds the step until the exit's teardown of the libraries has begun.
void holdStep() {
  void* hold = dlopen(KV_WEB_EXIT_HOLD, RTLD_NOW);
  auto holdStep = hold ? reinterpret_cast<void (*)()>(dlsym(hold, "kv_web_exit_hold_step")) : nullptr;
  auto next = hold ? reinterpret_cast<void (*)()>(dlsym(hold, "kv_web_exit_next_step_begun")) : nullptr;
  if (!holdStep || !next) {
    std::fprintf(stderr, "%s does not load\n", KV_WEB_EXIT_HOLD);
    std::_Exit(4);
  }
  nextStepBegun = next;
  fnd::RunLoop::main().stop();
  holdStep();
}

// The end of the wait: holds the engine thread for good when asked to, and stops the main loop.
void momentCame() {
  fnd::RunLoop& loop = fnd::RunLoop::main();
  if (!holdEngine) return loop.stop();
  (*ui::webkit::module())->post([] {
    for (;;) pause();
  });
  loop.postDelayed(kHeldFor, [&loop] { loop.stop(); });
}

}  // namespace

int main(int argc, char** argv) {
  const std::string moment = argc >= 2 ? argv[1] : "";
  const auto step = stepNamed(moment);
  if (argc >= 3) delay = std::atof(argv[2]) / 1000;
  holdEngine = argc == 4 && std::string(argv[3]) == "held";
  const bool valid = (argc == 2 && step) || ((argc == 3 || holdEngine) && delay >= 0 &&
                                             (moment == "page" || step == Step::CheckPage || step == Step::SparePage));
  if (!valid) {
    std::fprintf(stderr, "usage: %s libraries|thread|check|spare, or check|spare|page MILLISECONDS [held]\n", argv[0]);
    return 2;
  }
  fnd::RunLoop& loop = fnd::RunLoop::main();
  loop.useRealClock();
  std::shared_ptr<ui::WpeWebEngine> page;
  if (moment == "page") {
    // Its web process starts with its first load.
    page = std::make_shared<ui::WpeWebEngine>();
    page->loadHTMLString("<html><body>probe</body></html>", std::nullopt);
    reached = true;
    loop.postDelayed(delay, momentCame);
  } else {
    target = *step;
    ui::WpeWebEngine::observeStartUp([](Step begun) {
      if (auto next = nextStepBegun.exchange(nullptr)) return next();
      if (begun != target || reached.exchange(true)) return;
      if (delay < 0) return holdStep();
      fnd::RunLoop::main().post([] { fnd::RunLoop::main().postDelayed(delay, momentCame); });
    });
    // Without a delay the start-up's end stops the loop when the step never came.
    ui::WpeWebEngine::prestart([](const fnd::Status&) {
      if (delay < 0) fnd::RunLoop::main().stop();
    });
  }
  // The main loop runs meanwhile, as the program's does: the start-up asks it a question.
  loop.run();
  if (!reached) {
    std::fprintf(stderr, "the start-up ended before the step %s\n", argv[1]);
    return 3;
  }
  std::string at = argv[1];
  for (int i = 2; i < argc; ++i) at += std::string(" + ") + argv[i];
  std::printf("exiting at %s\n", at.c_str());
  ui::WpeWebEngine::endForExit(0);  // as the program's main ends
  return 0;
}
