#pragma once
// Runs a program of the build as a person's shell would, and hears how it and every process it
// started ended: the processes it leaves behind (WebKit's, say) are handed to a reaper of the
// test's, which waits for them, so a process that crashed after the program had ended, or that is
// still running, is seen, and what they wrote on the shared output is in the run's output.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kvtest {

struct ProgramRun {
  int status = -1;  // the program's exit status; -1 when a signal ended it or it did not run
  int signal = 0;   // the signal that ended it
  // Processes it started that ended by a signal other than SIGKILL (the way a program ends its
  // helpers), or dumped a core: "pid 123: signal 6 (core)".
  std::vector<std::string> crashed;
  // Every process it started ended within the limit (those still running then are killed).
  bool allGone = false;
  // Those still running at the limit, named: "pid 123 (WPEWebProcess)". The runner waits a few
  // seconds more for them to go after killing them, then gives up.
  std::vector<std::string> left;
  // Its standard output and error, and those of the processes it started.
  std::string output;
};

struct ProgramOptions {
  // Where the output goes ("" for a file of the run's own, removed once read).
  std::filesystem::path output;
  // Standard error apart, when named (then not in `output`).
  std::filesystem::path errors;
  // Variables ("NAME=value") added to the environment.
  std::vector<std::string> environment;
  // How long the program and the processes it started may take, in seconds.
  unsigned limit = 120;
};

// Runs `args` (args[0] the program's path). Blocks until the program and every process it
// started have ended, or until a little after the limit: every process still running then is
// killed, in the program's process group or not.
ProgramRun runProgram(const std::vector<std::string>& args, const ProgramOptions& options = {});

// Fails the test when the program, or a process it started, left a GLib or WebKit error on its
// output (`output`: the run's, with its standard error when kept apart), crashed, or was still
// running at the limit.
void expectNothingWentWrong(const ProgramRun& ran, const std::string& output);

// Runs a probe: `probe` with `args` (a moment it names, the way tests/probes/ take it), within a
// minute. Fails the test unless it exits with status 0 after printing "`says` <the arguments
// joined by " + ">" and nothing went wrong (expectNothingWentWrong). Returns the run.
ProgramRun expectProbeEndsCleanly(const std::string& probe, const std::vector<std::string>& args,
                                  const std::string& says);

// The lines of `output` in which GLib, or a library logging through it (WebKit, its WPE
// backend), reports an error or a critical problem, or aborts ("Bail out!").
std::vector<std::string> engineErrorLines(const std::string& output);

}  // namespace kvtest
