// The tests' program runner: at its limit every process the program left running is named and
// killed, whether or not it stayed in the program's process group, and the run ends soon after.
#include "tests/support/program_run.h"

#include <signal.h>

#include <cerrno>
#include <string>

namespace {

TEST(ProgramRun, ProcessesStillRunningAtTheLimitAreNamedAndKilled) {
  struct Case {
    const char* what;
    const char* script;
    int status;  // the program's
  };
  const Case cases[] = {
      {"left in the program's group", "sleep 600 & exit 3", 3},
      {"gone from the group into a session of its own", "setsid sleep 600 & exit 3", 3},
      {"the program itself", "exec sleep 600", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kvtest::ProgramOptions options;
    options.limit = 1;
    const kvtest::ProgramRun ran = kvtest::runProgram({"/bin/sh", "-c", c.script}, options);
    EXPECT_EQ(ran.status, c.status);
    EXPECT_FALSE(ran.allGone);
    ASSERT_EQ(ran.left.size(), 1u);
    EXPECT_TRUE(ran.left[0].starts_with("pid ") && ran.left[0].ends_with(" (sleep)")) << ran.left[0];
    const pid_t pid = std::stoi(ran.left[0].substr(4));
    EXPECT_TRUE(kill(pid, 0) == -1 && errno == ESRCH) << "still there: " << ran.left[0];
  }

  const kvtest::ProgramRun clean = kvtest::runProgram({"/bin/sh", "-c", "sleep 0 & wait"});
  EXPECT_EQ(clean.status, 0);
  EXPECT_TRUE(clean.allGone);
  EXPECT_TRUE(clean.left.empty());
}

}  // namespace
