// The desktop window closed at each moment of the start-up (tests/probes/window_close_probe.cpp):
// the close is acted on, and the program and every process it started end cleanly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/test_env.h"

namespace {

class WindowCloseTest : public kvtest::TestEnvironment {};

// Closed before the first frame, after it, as each step of the web engine's start-up begins,
// once a spare page waits, and as a page of the app's own loads (at once and a little later,
// while its web process starts): each time the window's run returns, the program exits with
// status 0, and nothing it started complains, crashes or is left running.
TEST_F(WindowCloseTest, AWindowClosedAtAnyMomentOfTheStartUpEndsTheProgram) {
  const std::vector<std::vector<std::string>> moments = {
      {"open"},  {"frame"}, {"libraries"},  {"thread"},      {"check"},       {"spare"},
      {"ready"}, {"page"},  {"page", "50"}, {"page", "100"}, {"page", "200"}, {"check", "100"}};
  for (const auto& moment : moments) {
    kvtest::expectProbeEndsCleanly(KV_WINDOW_CLOSE_PROBE, moment, "closed at");
    if (HasFailure()) return;
  }
}

}  // namespace
