// The program's launch, as a person starts it: a new process each run, so the dynamic loader's
// work before main() counts. `kavelin --help` is the floor (loading, then printing and leaving);
// the launch runs headless on the real clock against its own development server, in a home whose
// intro is over (a first, untimed run ends it), until the first frame of the home screen is
// written (a script: `idle`, then `snapshot`; the PNG's encoding is in the figure). Each figure is
// one run; min, median and max over the repetitions, beside the figure they are compared with,
// with the run's CPU time (cpu_ms: user and system, to its exit) and the machine's load average
// (load) beside them: on a busy machine the wall time says more about the others' work.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/load_average.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 7;

// Starts `args` with its output thrown away; its pid, or -1.
pid_t spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Its exit status (-1 when it did not exit normally); `cpu` (when given) gets the CPU time
// (user and system) it spent, its threads and children included, in seconds.
int finish(pid_t pid, double* cpu = nullptr) {
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status)) return -1;
  if (cpu) {
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    *cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  }
  return WEXITSTATUS(status);
}

using kvbench::loadAverage;

void write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

// A home of its own, its intro over.
class Home {
 public:
  Home() {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("kavelin-launch-bench-" + std::to_string(rd()));
    fs::create_directories(dir_ / "out");
    write(
        dir_ / "intro.script",
        "wait-for-text \"跳过\"\ntap-text \"跳过\"\nwait 1\ntap-text \"先去逛逛\"\nwait 1.5\ntap-text \"好！\"\nwait 1\n"
        "wait-for-text \"精选推荐\"\n");
    write(dir_ / "home.script", "idle\nsnapshot home.png\nexpect-text \"精选推荐\"\n");
    const pid_t pid = spawn({KV_PROGRAM, "--headless", "--home", (dir_ / "sandbox").string(), "--out",
                             (dir_ / "out").string(), "--script", (dir_ / "intro.script").string()});
    ready_ = pid > 0 && finish(pid) == 0;
  }
  ~Home() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  bool ready() const { return ready_; }
  const fs::path& dir() const { return dir_; }

 private:
  fs::path dir_;
  bool ready_ = false;
};

void label(benchmark::State& state, const char* text) {
  state.SetLabel(text);
  state.counters["runs"] = kRuns;
}

// The process's CPU time (user and system, all its threads) as a counter, in ms: less moved by
// the machine's load than the wall time.
void cpuCounter(benchmark::State& state, double seconds) {
  state.counters["cpu_ms"] = benchmark::Counter(seconds * 1000);
  state.counters["load"] = benchmark::Counter(loadAverage());
}

void BM_HelpToExit(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = Clock::now();
    const pid_t pid = spawn({KV_PROGRAM, "--help"});
    double cpu = 0;
    if (pid < 0 || finish(pid, &cpu) != 0) return state.SkipWithError("kavelin --help failed");
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    cpuCounter(state, cpu);
  }
  label(state, "anchor: 290-480 ms (80% in the loader)");
}
BENCHMARK(BM_HelpToExit)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(kRuns)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
    ->ReportAggregatesOnly(true);

void BM_StartToFirstHomeFrame(benchmark::State& state) {
  static Home home;
  if (!home.ready()) return state.SkipWithError("the first run (ending the intro) failed");
  const fs::path out = home.dir() / "out";
  for (auto _ : state) {
    fs::remove(out / "home.png");
    const int watch = inotify_init1(IN_CLOEXEC);
    inotify_add_watch(watch, out.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);  // written in place or moved there
    const auto start = Clock::now();
    const pid_t pid = spawn({KV_PROGRAM, "--headless", "--real-time", "--home", (home.dir() / "sandbox").string(),
                             "--out", out.string(), "--script", (home.dir() / "home.script").string()});
    if (pid < 0) return state.SkipWithError("kavelin did not start");
    // The snapshot's file is in place: the frame is drawn and written.
    bool drawn = false;
    while (!drawn) {
      pollfd ready{watch, POLLIN, 0};
      if (poll(&ready, 1, 30000) <= 0) break;
      alignas(inotify_event) char buffer[4096];
      const ssize_t n = read(watch, buffer, sizeof buffer);
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len && std::strcmp(event->name, "home.png") == 0) drawn = true;
        at += ssize_t(sizeof(inotify_event) + event->len);
      }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    close(watch);
    double cpu = 0;
    const int status = finish(pid, &cpu);
    if (!drawn) return state.SkipWithError("no home frame within 30 s");
    if (status != 0) return state.SkipWithError("the home screen did not show its cards");
    state.SetIterationTime(seconds);
    // The whole run's, to its exit (the script ends with the snapshot).
    cpuCounter(state, cpu);
  }
  label(state, "anchor: 274 ms median quiet, 1052 ms busy; goal: <= 250 ms quiet");
}
BENCHMARK(BM_StartToFirstHomeFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(kRuns)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
    ->ReportAggregatesOnly(true);

}  // namespace
