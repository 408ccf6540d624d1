#pragma once
// The main thread's run loop: posted and delayed tasks, on one clock.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/foundation/clock.h"

namespace fnd {

// A handle on one delayed task of the main run loop, to cancel it before it runs (the banner's
// "cancel the scheduled dismiss"). An empty handle does nothing. Copies share the task.
class TaskHandle {
 public:
  TaskHandle() = default;

  // Stops the task if it has not started, and releases its function; returns whether it did.
  // A task that ran, is running, was cancelled or was dropped by a reset is left alone (false).
  // Any thread.
  bool cancel();
  // Whether the task is still waiting to run. Any thread.
  bool pending() const;

 private:
  friend class RunLoop;
  struct State;
  explicit TaskHandle(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

// The main thread's loop. Tasks run on the main thread one at a time, in due-time order and
// first-in first-out among equal times. Time is the loop's clock: the steady clock by default,
// or a virtual clock (tests) that moves only inside `runFor`.
class RunLoop {
 public:
  using Task = std::function<void()>;
  class WorkInFlight;

  // The main loop, created on first use; the thread that first uses it is the main thread
  // until a reset names another.
  static RunLoop& main();
  // Whether the caller is the main loop's thread. Any thread.
  static bool isMainThread();

  // The loop clock's time in seconds. Any thread.
  double now() const;

  // Queues `task` to run on the main thread after the tasks already due. Any thread.
  void post(Task task);
  // Queues `task` to run `seconds` from now (negative or NaN: now); the handle cancels it.
  // Any thread.
  TaskHandle postDelayed(double seconds, Task task);
  // Queues `task` for the clock time `time` (a past time or NaN: as soon as possible). Any thread.
  TaskHandle postAt(double time, Task task);

  // run, runFor and runUntilIdle: main thread only, and not from inside a task.

  // Runs tasks as they fall due until `stop()`; waits on a condition while nothing is due (on the
  // virtual clock only posts wake it, as time stands still).
  void run();
  // Makes the current `run()` (or real-clock `runFor()`) return after the task in hand; if none
  // is running, the next one returns at once. Any thread.
  void stop();
  // Real clock: runs tasks as they fall due for `seconds` of real time (or until `stop()`).
  // Virtual clock: moves time to now + `seconds`, running every task that falls due in order,
  // each seeing `now()` at its own due time, tasks posted on the way included. Before time moves
  // past a moment, background work in flight on the dispatch queues is waited for (as in
  // `runUntilIdle`), so what it posts back runs at the moment it was started.
  void runFor(double seconds);
  // Runs every task due now and what they post, and waits (blocked on a condition) for work in
  // flight on the global and serial dispatch queues, until the main loop has nothing due and the
  // background queues are quiet. Does not move virtual time. Never returns while tasks keep
  // re-posting themselves or background work never ends.
  void runUntilIdle();
  // Whether nothing is due now on the main loop and no background work is in flight on the
  // dispatch queues: what a caller on the real clock polls to wait for quiet with a time limit.
  // Any thread.
  bool isIdle() const;
  // Counts work that runs outside the dispatch queues (a page loading on a web engine's own
  // thread) as background work in flight until the returned token goes: runFor, runUntilIdle
  // and isIdle wait for it as for a queue's job. A reset forgets the tokens of the world before
  // it (it does not wait for them). Any thread.
  WorkInFlight beginWorkInFlight();
  // Blocks up to `seconds` of real time until a task is due (a post from another thread, on
  // the virtual clock; any due task on the real one); whether one is. Time does not move and
  // nothing runs. Main thread.
  bool waitForDueTask(double seconds);

  // --- For a host that runs its own event loop (the desktop window) around this one ---

  // Runs the tasks due at the moment of the call, in order; tasks they post (even for "now")
  // and tasks falling due meanwhile wait for the next call, so the host's events are never
  // starved. Returns how many ran. Does not move virtual time. Main thread, not from a task.
  size_t runDue();
  // The clock time at which the earliest pending task falls due (a past time when one is due
  // already); infinity when nothing is pending. Any thread.
  double nextDueTime() const;

  // Starts a fresh world on a virtual clock at 0: waits for background work in flight to end,
  // then drops every pending task (their handles report not pending) and makes the caller the
  // main thread. Main thread (the one it names).
  void resetToVirtualClock();
  // Switches to the steady clock, dropping pending tasks as the reset does; the caller becomes
  // the main thread.
  void useRealClock();
  // Whether the loop runs on a virtual clock. Any thread.
  bool usesVirtualClock() const;

 private:
  friend class DispatchQueue;
  friend class TaskHandle;
  struct Key {
    double due;
    std::uint64_t seq;
    auto operator<=>(const Key&) const = default;
  };
  struct Entry {
    std::shared_ptr<TaskHandle::State> state;  // null for plain posts
    Task task;
  };

  RunLoop();
  Key enqueue(double due, Entry entry);
  void forget(const Key& key);
  // Pops the first task due at `limit` or earlier and runs it; false when none is due.
  bool runOneDue(double limit);
  // Runs due tasks as they come until `until` on the loop clock or `stop()`.
  void serve(double until);
  void drainAndWaitForBackground();
  void startFreshWorld(std::shared_ptr<Clock> clock, std::shared_ptr<VirtualClock> virtualClock);

  // Background work accounting for the dispatch queues: a job counts from submission to end.
  void backgroundWorkBegan();
  void backgroundWorkEnded();
  void outsideWorkEnded(std::uint64_t world);

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::map<Key, Entry> tasks_;
  std::shared_ptr<Clock> clock_;
  std::shared_ptr<VirtualClock> virtual_;  // set when clock_ is virtual
  std::atomic<std::thread::id> mainThread_;
  std::uint64_t nextSeq_ = 0;
  int backgroundInFlight_ = 0;
  // Tokens of this world still held (counted in backgroundInFlight_ as well); a reset starts a
  // new world and forgets them.
  int outsideInFlight_ = 0;
  std::uint64_t world_ = 1;
  bool stopRequested_ = false;
};

// One piece of outside work in flight (RunLoop::beginWorkInFlight); empty when default-made or
// moved from. Ends when destroyed or reset. Any thread.
class RunLoop::WorkInFlight {
 public:
  WorkInFlight() = default;
  WorkInFlight(WorkInFlight&& other) noexcept : world_(std::exchange(other.world_, 0)) {}
  WorkInFlight& operator=(WorkInFlight&& other) noexcept {
    if (this != &other) {
      reset();
      world_ = std::exchange(other.world_, 0);
    }
    return *this;
  }
  ~WorkInFlight() { reset(); }
  void reset() {
    if (world_) RunLoop::main().outsideWorkEnded(std::exchange(world_, 0));
  }
  explicit operator bool() const { return world_ != 0; }

 private:
  friend class RunLoop;
  explicit WorkInFlight(std::uint64_t world) : world_(world) {}
  std::uint64_t world_ = 0;  // the world it began in (worlds count from 1); 0: nothing held
};

}  // namespace fnd
