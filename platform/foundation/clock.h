#pragma once
// Where time comes from: the steady clock in the app, a virtual clock in tests.
#include <atomic>

namespace fnd {

// A source of monotonic time in seconds. Implementations are thread-safe.
class Clock {
 public:
  virtual ~Clock() = default;
  // The current time in seconds; never goes backwards. Any thread.
  virtual double now() const = 0;
};

// The machine's steady clock (seconds since an arbitrary fixed point, e.g. boot).
class SteadyClock final : public Clock {
 public:
  double now() const override;
};

// Time that starts at 0 and moves only when its owner advances it.
class VirtualClock final : public Clock {
 public:
  double now() const override { return now_.load(); }
  // Moves time forward to `time`; an earlier time is ignored, so time never goes back. Any thread.
  void advanceTo(double time);

 private:
  std::atomic<double> now_{0.0};
};

}  // namespace fnd
