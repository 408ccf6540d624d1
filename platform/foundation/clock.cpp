/*
 * Reads std::chrono::steady_clock for SteadyClock, and moves VirtualClock forward with a
 * compare-exchange loop that only ever raises it.
 */
#include "platform/foundation/clock.h"

#include <chrono>

namespace fnd {

double SteadyClock::now() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void VirtualClock::advanceTo(double time) {
  double current = now_.load();
  while (time > current && !now_.compare_exchange_weak(current, time)) {
  }
}

}  // namespace fnd
