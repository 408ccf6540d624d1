// The process's exit meeting the web engine's start-up at each of its moments, many times: a
// probe process (tests/probes/web_exit_probe.cpp) ends as the program's main does while the
// start-up thread begins a step, or a while after a page's web process began to start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/test_env.h"

namespace {

class WebEngineExitTest : public kvtest::TestEnvironment {
 protected:
  // Runs the probe with `args`: the exit has status 0, says the moment it exited at, GLib says
  // nothing, and nothing it started crashed, complained or was left running.
  static void exitAt(const std::vector<std::string>& args) {
    const kvtest::ProgramRun ran = kvtest::expectProbeEndsCleanly(KV_WEB_EXIT_PROBE, args, "exiting at");
    EXPECT_EQ(ran.output.find("GLib"), std::string::npos) << ran.output;
  }
};

// Exits as the libraries load and as the engine's thread starts (where a library loaded while
// the exit handlers took the libraries down aborted the process in GObject's set-up), as the
// check's page and as the spare page are made: each exit has the status main returned, GLib says
// nothing, and WebKit's processes end with the probe.
TEST_F(WebEngineExitTest, TheProcessExitsCleanlyAtEveryStepOfTheStartUp) {
  struct Step {
    const char* name;
    int runs;
  };
  // Each run costs about a quarter of a second of processor time.
  const Step steps[] = {{"libraries", 5}, {"thread", 5}, {"check", 3}, {"spare", 3}};
  for (const Step& step : steps) {
    for (int run = 0; run < step.runs; ++run) {
      exitAt({step.name});
      if (HasFailure()) return;
    }
  }
}

// A web process starting (the start-up check's, the spare page's, or that of a page the app made
// itself, with no start-up under way) as the process exits, from before it exists to after its
// first frame: a web process still connecting to the display the process serves aborted
// ("Failed to bind wl_compositor") once its connection went with the process, and an exit with
// a page's process just started could wait forever on WebKit's thread teardown. Held: the engine
// thread, which serves that display, is held from the moment on, as a busy machine holds it, so
// a process that began to connect is still connecting when the exit comes.
TEST_F(WebEngineExitTest, AWebProcessStartingAsTheProcessExitsEndsWithItCleanly) {
  for (const char* moment : {"check", "spare", "page"}) {
    for (const char* milliseconds : {"0", "25", "50", "100", "150", "200"}) {
      exitAt({moment, milliseconds});
      if (HasFailure()) return;
    }
  }
  for (const char* moment : {"check", "page"}) {
    for (const char* milliseconds : {"50", "100", "150", "200", "300", "400"}) {
      exitAt({moment, milliseconds, "held"});
      if (HasFailure()) return;
    }
  }
}

}  // namespace
