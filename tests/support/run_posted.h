#pragma once
// Running the main loop while a request is held on its way: runUntilIdle would wait for it.
#include <chrono>
#include <functional>

#include "platform/foundation/run_loop.h"

namespace kvtest {

// Runs what is posted to `loop` as it comes, without waiting for work in flight (a request the
// server holds) and without moving time, until `done`; false when `limit` seconds of real time
// passed first.
inline bool runPostedUntil(fnd::RunLoop& loop, const std::function<bool()>& done, double limit = 20) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    loop.waitForDueTask(0.05);
    loop.runDue();
  }
  return true;
}

}  // namespace kvtest
