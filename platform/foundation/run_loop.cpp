/*
 * Schedules main-thread tasks in a map ordered by due time, then by sequence number, under one
 * mutex. A condition variable is signalled by every post, stop and end of background work. Handles
 * share a State whose atomic phase settles, by compare-and-swap, whether cancel or the runner
 * claims a pending task. Every runner pops one entry under the lock and runs it unlocked, so tasks
 * may post or cancel. A reset installs a new clock and world number, cancels the dropped tasks and
 * makes tokens of the earlier world end in nothing.
 */
#include "platform/foundation/run_loop.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

namespace fnd {

namespace {

// A task's life: runOneDue and runDue move it to kStarted, cancel or a reset to kCancelled, and
// only one of them can win from kPending.
enum Phase : int { kPending, kStarted, kCancelled };

// Negative and NaN delays both become 0, since NaN > 0 is false.
double delayOrZero(double seconds) { return seconds > 0 ? seconds : 0.0; }

// Reads loop time as seconds since the steady clock's epoch, for wait_until.
std::chrono::steady_clock::time_point steadyTimePoint(double seconds) {
  return std::chrono::steady_clock::time_point(
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds)));
}

// The due time reported when nothing is pending, and the limit of run(), which therefore never
// returns by time.
constexpr double kForever = std::numeric_limits<double>::infinity();

}  // namespace

struct TaskHandle::State {
  std::atomic<int> phase{kPending};
  // Written by enqueue under the lock, so cancel can find the map entry to drop.
  RunLoop::Key key{};
};

bool TaskHandle::cancel() {
  if (!state_) return false;
  int expected = kPending;
  // Fails once the task started or was cancelled, whether by another cancel or by a reset.
  if (!state_->phase.compare_exchange_strong(expected, kCancelled)) return false;
  RunLoop::main().forget(state_->key);
  return true;
}

bool TaskHandle::pending() const { return state_ && state_->phase.load() == kPending; }

RunLoop::RunLoop() : clock_(std::make_shared<SteadyClock>()), mainThread_(std::this_thread::get_id()) {}

RunLoop& RunLoop::main() {
  // Never destroyed: worker threads may still post while the process exits.
  static RunLoop* loop = new RunLoop;
  return *loop;
}

bool RunLoop::isMainThread() { return main().mainThread_.load() == std::this_thread::get_id(); }

double RunLoop::now() const {
  std::lock_guard lock(mutex_);
  return clock_->now();
}

RunLoop::Key RunLoop::enqueue(double due, Entry entry) {
  std::lock_guard lock(mutex_);
  if (std::isnan(due)) due = clock_->now();
  // seq breaks ties: two tasks due at 3.0 with seq 7 and 8 run 7 first, as the map orders by due,
  // then seq.
  Key key{due, nextSeq_++};
  if (entry.state) entry.state->key = key;
  tasks_.emplace(key, std::move(entry));
  wake_.notify_all();
  return key;
}

void RunLoop::post(Task task) {
  // NaN: stamped with the clock's time under the lock, so posts keep their order.
  enqueue(std::numeric_limits<double>::quiet_NaN(), Entry{nullptr, std::move(task)});
}

TaskHandle RunLoop::postDelayed(double seconds, Task task) {
  return postAt(now() + delayOrZero(seconds), std::move(task));
}

TaskHandle RunLoop::postAt(double time, Task task) {
  auto state = std::make_shared<TaskHandle::State>();
  enqueue(time, Entry{state, std::move(task)});
  return TaskHandle(state);
}

void RunLoop::forget(const Key& key) {
  Task released;  // destroyed unlocked: its captures may post or cancel
  std::lock_guard lock(mutex_);
  auto it = tasks_.find(key);
  if (it != tasks_.end()) {
    released = std::move(it->second.task);
    tasks_.erase(it);
  }
}

bool RunLoop::runOneDue(double limit) {
  Entry entry;
  {
    std::lock_guard lock(mutex_);
    if (tasks_.empty() || tasks_.begin()->first.due > limit) return false;
    entry = std::move(tasks_.extract(tasks_.begin()).mapped());
  }
  int expected = kPending;
  // Plain posts always run; a handle's task runs only if this swap beats cancel. A cancelled entry
  // is still popped and reported as run.
  if (!entry.state || entry.state->phase.compare_exchange_strong(expected, kStarted)) entry.task();
  return true;
}

void RunLoop::serve(double until) {
  std::unique_lock lock(mutex_);
  for (;;) {
    // Checked before anything runs, so a stop() made while idle ends the next serve at once;
    // clearing it lets only one serve return.
    if (stopRequested_) {
      stopRequested_ = false;
      return;
    }
    double t = clock_->now();
    // One task per pass, then the stop flag and clock are read again, so stop() takes effect after
    // the task in hand.
    if (!tasks_.empty() && tasks_.begin()->first.due <= t) {
      lock.unlock();
      runOneDue(t);
      lock.lock();
      continue;
    }
    if (t >= until) return;
    // Sleeps until the earlier of the deadline and the first due task; an earlier post wakes it
    // through notify_all.
    double wakeAt = std::min(until, tasks_.empty() ? kForever : tasks_.begin()->first.due);
    // Virtual time does not move by itself: only a post or stop() can make progress here.
    if (virtual_ || std::isinf(wakeAt)) wake_.wait(lock);
    else wake_.wait_until(lock, steadyTimePoint(wakeAt));
  }
}

void RunLoop::run() { serve(kForever); }

void RunLoop::stop() {
  std::lock_guard lock(mutex_);
  stopRequested_ = true;
  wake_.notify_all();
}

void RunLoop::drainAndWaitForBackground() {
  for (;;) {
    while (runOneDue(now())) {
    }
    std::unique_lock lock(mutex_);
    auto dueNow = [&] { return !tasks_.empty() && tasks_.begin()->first.due <= clock_->now(); };
    // A task posted between the drain and this lock must run before waiting.
    if (dueNow()) continue;
    if (backgroundInFlight_ == 0) return;
    // Wakes for a finished background job or a task one posted back.
    wake_.wait(lock, [&] { return backgroundInFlight_ == 0 || dueNow(); });
  }
}

void RunLoop::runUntilIdle() { drainAndWaitForBackground(); }

bool RunLoop::isIdle() const {
  std::lock_guard lock(mutex_);
  const bool due = !tasks_.empty() && tasks_.begin()->first.due <= clock_->now();
  return !due && backgroundInFlight_ == 0;
}

size_t RunLoop::runDue() {
  Key bound;
  {
    std::lock_guard lock(mutex_);
    // Posted later means a higher sequence: on the virtual clock they share the moment.
    bound = Key{clock_->now(), nextSeq_};
  }
  size_t ran = 0;
  for (;;) {
    Entry entry;
    {
      std::lock_guard lock(mutex_);
      // Only keys below the bound run: with now 5 and nextSeq 10, {5, 9} runs, but {5, 10} posted
      // meanwhile waits for the next call. Cancelled entries count too.
      if (tasks_.empty() || !(tasks_.begin()->first < bound)) return ran;
      entry = std::move(tasks_.extract(tasks_.begin()).mapped());
    }
    int expected = kPending;
    if (!entry.state || entry.state->phase.compare_exchange_strong(expected, kStarted)) entry.task();
    ++ran;
  }
}

double RunLoop::nextDueTime() const {
  std::lock_guard lock(mutex_);
  return tasks_.empty() ? kForever : tasks_.begin()->first.due;
}

void RunLoop::runFor(double seconds) {
  std::shared_ptr<VirtualClock> clock;
  {
    std::lock_guard lock(mutex_);
    clock = virtual_;
  }
  if (!clock) {
    serve(now() + delayOrZero(seconds));
    return;
  }
  const double target = clock->now() + delayOrZero(seconds);
  for (;;) {
    drainAndWaitForBackground();
    std::lock_guard lock(mutex_);
    // Stops before the first task due after the target; otherwise time jumps to that task's due
    // time, so it sees now() equal to it, then drains again.
    if (tasks_.empty() || tasks_.begin()->first.due > target) break;
    clock->advanceTo(tasks_.begin()->first.due);
  }
  // An endless run stops with the last task rather than leave time at infinity.
  if (std::isfinite(target)) clock->advanceTo(target);
}

void RunLoop::startFreshWorld(std::shared_ptr<Clock> clock, std::shared_ptr<VirtualClock> virtualClock) {
  std::map<Key, Entry> dropped;
  {
    std::unique_lock lock(mutex_);
    // Work still running from the old world may post back; let it finish so nothing leaks in.
    wake_.wait(lock, [&] { return backgroundInFlight_ == outsideInFlight_; });
    // Dropped entries are destroyed at return, after unlocking, so captures that post or cancel do
    // not deadlock.
    dropped.swap(tasks_);
    // Outside work of the old world is not waited for (a web page may never end loading); its
    // tokens end in nothing.
    backgroundInFlight_ -= outsideInFlight_;
    outsideInFlight_ = 0;
    // Old-world tokens are now ignored by outsideWorkEnded, their counts having been subtracted
    // just above.
    ++world_;
    clock_ = std::move(clock);
    virtual_ = std::move(virtualClock);
    mainThread_ = std::this_thread::get_id();
    stopRequested_ = false;
  }
  // Marked cancelled so their handles report not pending and cancel() returns false.
  for (auto& [key, entry] : dropped) {
    int expected = kPending;
    if (entry.state) entry.state->phase.compare_exchange_strong(expected, kCancelled);
  }
}

void RunLoop::resetToVirtualClock() {
  auto clock = std::make_shared<VirtualClock>();
  startFreshWorld(clock, clock);
}

void RunLoop::useRealClock() { startFreshWorld(std::make_shared<SteadyClock>(), nullptr); }

bool RunLoop::usesVirtualClock() const {
  std::lock_guard lock(mutex_);
  return virtual_ != nullptr;
}

void RunLoop::backgroundWorkBegan() {
  std::lock_guard lock(mutex_);
  ++backgroundInFlight_;
}

void RunLoop::backgroundWorkEnded() {
  std::lock_guard lock(mutex_);
  --backgroundInFlight_;
  wake_.notify_all();  // a runFor waits for none left, a reset for only outside work left
}

bool RunLoop::waitForDueTask(double seconds) {
  std::unique_lock lock(mutex_);
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(delayOrZero(seconds)));
  // The deadline is real time while the predicate reads the loop clock.
  return wake_.wait_until(lock, deadline,
                          [&] { return !tasks_.empty() && tasks_.begin()->first.due <= clock_->now(); });
}

RunLoop::WorkInFlight RunLoop::beginWorkInFlight() {
  std::lock_guard lock(mutex_);
  // Counted in both totals: drains wait on the first, a reset subtracts the second.
  ++backgroundInFlight_;
  ++outsideInFlight_;
  return WorkInFlight(world_);
}

void RunLoop::outsideWorkEnded(std::uint64_t world) {
  std::lock_guard lock(mutex_);
  // A token from before a reset: its counts were already subtracted there.
  if (world != world_) return;
  --outsideInFlight_;
  --backgroundInFlight_;
  wake_.notify_all();
}

}  // namespace fnd
