// Starts the web engine's start-up (WpeWebEngine::prestart) and, as soon as its thread begins the
// step named on the command line (libraries, thread, check, spare), ends the process the way the
// program's main does: tests/web/web_engine_exit_test.cpp runs it many times at each step. Prints
// "exiting at <step>" then. The step's work is held until the exit has begun to take the
// libraries down, which then waits for it (web_exit_hold.c): an exit by chance meets it so on a
// busy machine. Exit status 3 when the start-up ended before that step (WebKit did not start), 2
// for a wrong argument, 4 when the hold does not load.
#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/foundation/run_loop.h"
#include "platform/web/wpe_web_engine.h"

namespace {

using Step = ui::WpeWebEngine::StartUpStep;

// Globals, not main's locals: the start-up thread still hears its later steps as main returns.
std::atomic<bool> reached{false};
Step target = Step::LoadingLibraries;
std::atomic<void (*)()> nextStepBegun{nullptr};

std::optional<Step> stepNamed(const std::string& name) {
  if (name == "libraries") return Step::LoadingLibraries;
  if (name == "thread") return Step::StartingThread;
  if (name == "check") return Step::CheckPage;
  if (name == "spare") return Step::SparePage;
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  const auto step = argc == 2 ? stepNamed(argv[1]) : std::nullopt;
  if (!step) {
    std::fprintf(stderr, "usage: %s libraries|thread|check|spare\n", argv[0]);
    return 2;
  }
  target = *step;
  fnd::RunLoop& loop = fnd::RunLoop::main();
  loop.useRealClock();
  ui::WpeWebEngine::observeStartUp([](Step begun) {
    if (auto next = nextStepBegun.exchange(nullptr)) return next();
    if (begun != target || reached.exchange(true)) return;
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
  });
  ui::WpeWebEngine::prestart([](const fnd::Status&) { fnd::RunLoop::main().stop(); });
  // The main loop runs meanwhile, as the program's does: the start-up asks it a question.
  loop.run();
  if (!reached) {
    std::fprintf(stderr, "the start-up ended before the step %s\n", argv[1]);
    return 3;
  }
  std::printf("exiting at %s\n", argv[1]);
  ui::WpeWebEngine::leaveIfStartingUp(0);  // as the program's main ends
  return 0;
}
