/*
 * Tests the crash reporter from start to the next launch. A reporter started with a key and a
 * one-second delay installs its signal handlers only once the main run loop has run past that
 * delay. Forked children then die of five different signals, and each leaves its own ".crash"
 * report in the reports folder. Releasing the reporter restores the SIGABRT handler it found. A
 * later reporter's start logs each report to stderr and moves it into "reported", and the start
 * after that finds nothing.
 */
#include "services/crash_reporter/stand_in_crash_reporter.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/foundation/files.h"
#include "platform/foundation/run_loop.h"
#include "tests/support/test_env.h"

namespace {

using svc::StandInCrashReporter;
namespace fs = std::filesystem;

// The same key is passed to every start; the test checks that it never shows up in a report file
// or in the logged text.
constexpr char kReporterKey[] = "3f9a1c0d5e7b2468ace13579bdf02468ace13579";

class CrashReporterTest : public kvtest::TestEnvironment {
 protected:
  // The delayed handler install only happens while this loop runs, so the test drives time with
  // runFor.
  fnd::RunLoop& loop = fnd::RunLoop::main();
};

// Crashes a child process in the way given and returns the signal it died of (0: it did not).
int crashChild(int signal) {
  // Forking lets the crash kill a child rather than the test process; the child inherits the
  // installed handlers, so it is the child that writes the report.
  pid_t child = fork();
  if (child == 0) {
    // With a zero core limit the deliberate crashes leave no core files behind.
    const struct rlimit noCore { 0, 0 };
    setrlimit(RLIMIT_CORE, &noCore);  // the crash is on purpose: no core file
    if (signal == SIGSEGV) {
      // Volatile keeps the compiler from dropping the write, so the child takes a real
      // segmentation fault.
      volatile int* nowhere = nullptr;
      *nowhere = 1;  // a real fault, not a raised signal
    } else if (signal == SIGABRT) {
      std::abort();
    } else {
      raise(signal);
    }
    // This is reached only if the signal did not end the child; the exit status then makes
    // crashChild return 0.
    _exit(0);
  }
  int status = 0;
  // -1 marks a failed fork or wait and cannot match any signal number the caller compares against.
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  // For the check to pass, the handler must let the child end with the signal it received, so
  // WTERMSIG equals the signal passed in.
  return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

// Only top-level names ending in ".crash" count, so the "reported" subfolder and other files are
// left out; a folder that cannot be listed gives an empty list.
std::vector<std::string> reportNames(const fs::path& folder) {
  std::vector<std::string> names;
  if (auto list = fnd::files::list(folder))
    for (const auto& name : *list)
      if (name.ends_with(".crash")) names.push_back(name);
  return names;
}

TEST_F(CrashReporterTest, CrashesAfterTheDelayLeaveReportsThatTheNextStartHandsOnOnce) {
  struct sigaction before {};
  // The SIGABRT disposition is recorded before start so it can be compared after the reporter is
  // gone.
  sigaction(SIGABRT, nullptr, &before);

  auto reporter = std::make_shared<StandInCrashReporter>();
  reporter->startWithApiKey(kReporterKey, 1.0);
  EXPECT_TRUE(reporter->previousReports().empty());
  // Running 0.9 s and then 0.2 s straddles the 1.0 s delay, showing the install happens neither
  // early nor late.
  loop.runFor(0.9);
  EXPECT_FALSE(reporter->handlersInstalled()) << "not before the delay";
  loop.runFor(0.2);
  ASSERT_TRUE(reporter->handlersInstalled());
  EXPECT_EQ(reporter->calls(), (std::vector<std::string>{"start delay=1.0", "installHandlers"}));

  // Each child dies of its signal as it would have, after writing its report.
  const std::vector<std::pair<int, std::string>> crashes = {
      {SIGSEGV, "SIGSEGV"}, {SIGABRT, "SIGABRT"}, {SIGBUS, "SIGBUS"}, {SIGFPE, "SIGFPE"}, {SIGILL, "SIGILL"}};
  for (const auto& [signal, name] : crashes) EXPECT_EQ(crashChild(signal), signal) << name;

  const fs::path folder = reporter->reportsFolder();
  EXPECT_EQ(folder.filename(), "CrashReports");
  const auto names = reportNames(folder);
  // Five crashes must give five distinct files, so no report may reuse another's name.
  ASSERT_EQ(names.size(), crashes.size()) << "one report per crash, none overwritten";
  std::string all;
  for (const auto& name : names) {
    auto text = fnd::files::read(folder / name);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("\ntime: 20"), std::string::npos) << *text;
    EXPECT_EQ(text->find(kReporterKey), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat((folder / name).c_str(), &st), 0);
    // Only the owner may read and write each report.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    all += *text;
  }
  // All reports are joined first, because the order in which files are listed is not fixed.
  for (const auto& [signal, name] : crashes)
    EXPECT_NE(all.find("signal: " + std::to_string(signal) + " (" + name + ")"), std::string::npos) << name;

  // Gone, the reporter gives back the handlers it found.
  reporter.reset();
  struct sigaction after {};
  sigaction(SIGABRT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);

  // The next launch hands each report on and moves it aside; the one after finds none.
  auto next = std::make_shared<StandInCrashReporter>();
  // previousReports is already filled when start returns, so the logging happens inside start and
  // has to be captured around that call.
  testing::internal::CaptureStderr();
  next->startWithApiKey(kReporterKey, 1.0);
  const std::string logged = testing::internal::GetCapturedStderr();
  ASSERT_EQ(next->previousReports().size(), names.size());
  for (const auto& report : next->previousReports()) {
    EXPECT_NE(logged.find("crash report from previous run: " + report.name + ": signal: "), std::string::npos)
        << logged;
    EXPECT_EQ(report.movedTo, folder / "reported" / report.name);
    EXPECT_TRUE(fnd::files::exists(report.movedTo));
  }
  EXPECT_EQ(logged.find(kReporterKey), std::string::npos);
  // The moved reports are now under "reported", which reportNames does not look into.
  EXPECT_TRUE(reportNames(folder).empty());
  EXPECT_FALSE(next->lastError());

  auto third = std::make_shared<StandInCrashReporter>();
  testing::internal::CaptureStderr();
  third->startWithApiKey(kReporterKey, 1.0);
  // With nothing left to hand on, start writes nothing to stderr.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(third->previousReports().empty());
}

}  // namespace
