// The machine's load beside a bench's wall-clock figures, which move with it.
#pragma once

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <thread>

namespace kvbench {

// The load over the last minute as the kernel reports it.
inline double loadAverage() {
  double one = 0;
  std::ifstream("/proc/loadavg") >> one;
  return one;
}

// Said once in the context printed above the table.
inline const bool kLoadSaid = [] {
  benchmark::AddCustomContext("load average at start", std::to_string(loadAverage()) + " over " +
                                                           std::to_string(std::thread::hardware_concurrency()) +
                                                           " CPUs (quiet: below 1)");
  return true;
}();

}  // namespace kvbench
