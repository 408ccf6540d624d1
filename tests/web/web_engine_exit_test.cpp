// The process's exit meeting the web engine's start-up (WpeWebEngine::prestart) at each of its
// steps, many times: a probe process (tests/probes/web_exit_probe.cpp) ends as the program's main
// does while its start-up thread begins the step.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/foundation/files.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

struct Ending {
  int status = -1;       // the probe's exit status; -1 when it did not exit (a signal ended it)
  int signal = 0;        // the signal that ended it
  bool allGone = false;  // every process it started ended too
  std::string output;    // its standard output and error, and its processes'
};

// Runs the probe at `step`, its output going to `output`, and waits until it and every process
// it started have ended (they are handed to a reaper in between, which gives up after a minute).
Ending runProbe(const std::string& step, const fs::path& output) {
  Ending ending;
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return ending;
  const pid_t reaper = fork();
  if (reaper == 0) {
    close(report[0]);
    // The probe's orphans (WebKit's processes) come here, to be waited for.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    alarm(60);
    const pid_t probe = fork();
    if (probe == 0) {
      const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (fd < 0) _exit(126);
      dup2(fd, 1);
      dup2(fd, 2);
      execl(KV_WEB_EXIT_PROBE, KV_WEB_EXIT_PROBE, step.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    if (probe < 0 || waitpid(probe, &status, 0) != probe) _exit(1);
    while (wait(nullptr) > 0 || errno == EINTR) {
    }
    const int said[2] = {WIFEXITED(status) ? WEXITSTATUS(status) : -1, WIFSIGNALED(status) ? WTERMSIG(status) : 0};
    _exit(write(report[1], said, sizeof said) == sizeof said ? 0 : 1);
  }
  close(report[1]);
  int said[2] = {-1, 0};
  const bool heard = reaper > 0 && read(report[0], said, sizeof said) == sizeof said;
  close(report[0]);
  int reaped = 0;
  if (reaper > 0) waitpid(reaper, &reaped, 0);
  ending.status = said[0];
  ending.signal = said[1];
  ending.allGone = heard && WIFEXITED(reaped) && WEXITSTATUS(reaped) == 0;
  auto text = fnd::files::read(output);
  if (text) ending.output = *text;
  return ending;
}

class WebEngineExitTest : public kvtest::TestEnvironment {};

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
  const fs::path folder = scratch("probe");
  for (const Step& step : steps) {
    for (int run = 0; run < step.runs; ++run) {
      SCOPED_TRACE(std::string(step.name) + ", run " + std::to_string(run + 1));
      const Ending ending = runProbe(step.name, folder / (std::string(step.name) + ".txt"));
      EXPECT_EQ(ending.status, 0) << "signal " << ending.signal << "\n" << ending.output;
      EXPECT_NE(ending.output.find(std::string("exiting at ") + step.name), std::string::npos) << ending.output;
      EXPECT_EQ(ending.output.find("GLib"), std::string::npos) << ending.output;
      EXPECT_EQ(ending.output.find("Bail out"), std::string::npos) << ending.output;
      EXPECT_TRUE(ending.allGone) << "a process it started was still running after a minute";
      if (HasFailure()) return;
    }
  }
}

}  // namespace
