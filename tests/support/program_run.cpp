#include "tests/support/program_run.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "platform/foundation/files.h"

extern char** environ;

namespace kvtest {

namespace {

namespace fs = std::filesystem;

// How long the reaper waits, past the limit, for the processes it killed there to go.
constexpr unsigned kGoneLimit = 5;

// What the reaper tells the test, in one write.
struct Report {
  int status = 0;  // the program's, as waitpid gives it
  int allGone = 0;
  int crashedCount = 0;
  struct Crash {
    int pid, signal, core;
  } crashed[16] = {};
  // The processes still running at the limit (killed then), with their names.
  int leftCount = 0;
  struct Left {
    int pid;
    char name[16];
  } left[16] = {};
};

volatile sig_atomic_t timedOut = 0;

void onAlarm(int) { timedOut = 1; }

// --- The reaper's side, in the forked child of a threaded process: system calls only ---

// A running process's parent and name (at most 15 bytes, as the kernel keeps it), from
// /proc/<pid>/stat; false when it has ended or is a zombie.
bool readStat(const char* pid, int* parent, char* name) {
  char path[64] = "/proc/";
  size_t at = 6;
  for (const char* c = pid; *c && at < sizeof path - 6; ++c) path[at++] = *c;
  for (const char* c = "/stat"; *c; ++c) path[at++] = *c;
  path[at] = 0;
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char stat[512];
  const ssize_t n = read(fd, stat, sizeof stat - 1);
  close(fd);
  if (n <= 0) return false;
  stat[n] = 0;
  // "<pid> (<name>) <state> <parent> ...": the name may hold spaces and parentheses itself.
  char* open = std::strchr(stat, '(');
  char* close = std::strrchr(stat, ')');
  if (!open || !close || close < open || close[1] != ' ' || close[2] == 0 || close[2] == 'Z') return false;
  size_t length = 0;
  for (char* c = open + 1; c < close && length < 15; ++c) name[length++] = *c;
  name[length] = 0;
  *parent = 0;
  for (char* c = close + 4; *c >= '0' && *c <= '9'; ++c) *parent = *parent * 10 + (*c - '0');
  return true;
}

// The running processes descended from this one: the program's orphans come here, and the rest
// descend from them. Up to `capacity` of them in `out`; how many there are.
int descendants(Report::Left* out, int capacity) {
  struct Process {
    int pid, parent;
    char name[16];
    bool ours;
  };
  static Process all[8192];
  int count = 0;
  const int proc = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (proc < 0) return 0;
  alignas(8) char entries[8192];
  for (;;) {
    const long n = syscall(SYS_getdents64, proc, entries, sizeof entries);
    if (n <= 0) break;
    for (long at = 0; at < n;) {
      const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
      at += entry->d_reclen;
      int pid = 0;
      const char* c = entry->d_name;
      for (; *c >= '0' && *c <= '9'; ++c) pid = pid * 10 + (*c - '0');
      if (*c || pid <= 0 || count == int(sizeof all / sizeof all[0])) continue;
      Process& p = all[count];
      if (readStat(entry->d_name, &p.parent, p.name)) {
        p.pid = pid;
        p.ours = false;
        ++count;
      }
    }
  }
  close(proc);
  const int self = getpid();
  int found = 0;
  for (bool more = true; more;) {
    more = false;
    for (int i = 0; i < count; ++i) {
      if (all[i].ours) continue;
      bool parentOurs = all[i].parent == self;
      for (int j = 0; j < count && !parentOurs; ++j) parentOurs = all[j].ours && all[j].pid == all[i].parent;
      if (!parentOurs) continue;
      all[i].ours = more = true;
      if (found < capacity) {
        out[found].pid = all[i].pid;
        std::memcpy(out[found].name, all[i].name, sizeof out[found].name);
      }
      ++found;
    }
  }
  return found < capacity ? found : capacity;
}

[[noreturn]] void reap(char* const* argv, char* const* envp, const char* output, const char* errors, unsigned limit,
                       int reportFd) {
  // The program's orphans come here, to be waited for.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  const pid_t program = fork();
  if (program == 0) {
    // A process group of its own, which the processes it starts join: all of them can be ended.
    setpgid(0, 0);
    const int out = open(output, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0) _exit(126);
    dup2(out, 1);
    dup2(out, 2);
    if (errors[0]) {
      const int err = open(errors, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (err < 0) _exit(126);
      dup2(err, 2);
    }
    execve(argv[0], argv, envp);
    _exit(127);
  }
  Report report;
  if (program < 0) _exit(1);
  setpgid(program, program);
  struct sigaction alarmAction = {};
  alarmAction.sa_handler = onAlarm;  // no SA_RESTART: a wait returns at the limit
  sigaction(SIGALRM, &alarmAction, nullptr);
  alarm(limit);
  report.allGone = 1;
  bool programEnded = false;
  for (;;) {
    int status = 0;
    const pid_t ended = programEnded ? wait(&status) : waitpid(program, &status, 0);
    if (ended == program) {
      report.status = status;
      programEnded = true;
    } else if (ended > 0) {
      const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
      const bool core = WIFSIGNALED(status) && WCOREDUMP(status);
      if ((WIFSIGNALED(status) && !killed) || core) {
        if (report.crashedCount < 16)
          report.crashed[report.crashedCount++] = {int(ended), WIFSIGNALED(status) ? WTERMSIG(status) : 0, core};
      }
    } else if (errno == ECHILD) {
      break;
    } else if (errno == EINTR && timedOut) {
      timedOut = 0;
      // Past the wait for those killed at the limit: given up, they are named all the same.
      if (!report.allGone) break;
      report.allGone = 0;
      // Each by name, as some may have left the program's group; then the time to go.
      report.leftCount = descendants(report.left, 16);
      kill(-program, SIGKILL);
      for (int i = 0; i < report.leftCount; ++i) kill(report.left[i].pid, SIGKILL);
      alarm(kGoneLimit);
    }
  }
  _exit(write(reportFd, &report, sizeof report) == sizeof report ? 0 : 1);
}

}  // namespace

ProgramRun runProgram(const std::vector<std::string>& args, const ProgramOptions& options) {
  ProgramRun run;
  fs::path output = options.output;
  const bool ownOutput = output.empty();
  if (ownOutput) {
    char name[] = "/tmp/kv-program-run-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return run;
    close(fd);
    output = name;
  }
  // Everything the forked processes need is made before the fork.
  std::vector<std::string> variables;
  for (char** v = environ; *v; ++v) {
    const std::string variable = *v;
    const std::string name = variable.substr(0, variable.find('='));
    bool replaced = false;
    for (const auto& added : options.environment) replaced = replaced || added.substr(0, added.find('=')) == name;
    if (!replaced) variables.push_back(variable);
  }
  variables.insert(variables.end(), options.environment.begin(), options.environment.end());
  std::vector<char*> argv, envp;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (auto& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  const std::string errors = options.errors.string();

  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return run;
  const pid_t reaper = fork();
  if (reaper == 0) {
    close(pipeFds[0]);
    reap(argv.data(), envp.data(), output.c_str(), errors.c_str(), options.limit, pipeFds[1]);
  }
  close(pipeFds[1]);
  Report report;
  ssize_t got = 0;
  while (reaper > 0 && got < ssize_t(sizeof report)) {
    const ssize_t n = read(pipeFds[0], reinterpret_cast<char*>(&report) + got, sizeof report - size_t(got));
    if (n > 0) got += n;
    else if (n == 0 || errno != EINTR) break;
  }
  close(pipeFds[0]);
  int reaped = 0;
  if (reaper > 0) waitpid(reaper, &reaped, 0);
  if (auto text = fnd::files::read(output)) run.output = *text;
  if (ownOutput) fs::remove(output);
  if (got != ssize_t(sizeof report) || !WIFEXITED(reaped) || WEXITSTATUS(reaped) != 0) return run;
  run.status = WIFEXITED(report.status) ? WEXITSTATUS(report.status) : -1;
  run.signal = WIFSIGNALED(report.status) ? WTERMSIG(report.status) : 0;
  run.allGone = report.allGone != 0;
  for (int i = 0; i < report.leftCount; ++i) {
    const auto& left = report.left[i];
    run.left.push_back("pid " + std::to_string(left.pid) + " (" + std::string(left.name, strnlen(left.name, 16)) + ")");
  }
  for (int i = 0; i < report.crashedCount; ++i) {
    const auto& c = report.crashed[i];
    run.crashed.push_back("pid " + std::to_string(c.pid) + ": signal " + std::to_string(c.signal) +
                          (c.core ? " (core)" : ""));
  }
  return run;
}

void expectNothingWentWrong(const ProgramRun& ran, const std::string& output) {
  EXPECT_EQ(engineErrorLines(output), std::vector<std::string>{}) << "the output:\n" << output;
  EXPECT_EQ(ran.crashed, std::vector<std::string>{}) << "processes the program started; the output:\n" << output;
  std::string left;
  for (const auto& process : ran.left) left += (left.empty() ? "" : ", ") + process;
  EXPECT_TRUE(ran.allGone) << "still running at the limit: " << left << "; the output:\n" << output;
}

ProgramRun expectProbeEndsCleanly(const std::string& probe, const std::vector<std::string>& args,
                                  const std::string& says) {
  std::string moment;
  for (const auto& arg : args) moment += (moment.empty() ? "" : " + ") + arg;
  SCOPED_TRACE(moment);
  std::vector<std::string> command = {probe};
  command.insert(command.end(), args.begin(), args.end());
  ProgramOptions options;
  options.limit = 60;
  const ProgramRun ran = runProgram(command, options);
  EXPECT_EQ(ran.status, 0) << "signal " << ran.signal << "\n" << ran.output;
  EXPECT_NE(ran.output.find(says + " " + moment), std::string::npos) << ran.output;
  expectNothingWentWrong(ran, ran.output);
  return ran;
}

std::vector<std::string> engineErrorLines(const std::string& output) {
  std::vector<std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    if (line.find("ERROR **") != std::string::npos || line.find("CRITICAL **") != std::string::npos ||
        line.find("Bail out!") != std::string::npos)
      lines.push_back(line);
  }
  return lines;
}

}  // namespace kvtest
