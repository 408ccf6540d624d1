#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/dispatch_queue.h"
#include "platform/foundation/dispatch_timer.h"
#include "platform/foundation/parallel_for.h"
#include "platform/foundation/run_loop.h"
#include "tests/support/held_workers.h"
#include "tests/support/test_env.h"

namespace {

using fnd::DispatchQueue;
using fnd::DispatchTimer;
using fnd::RunLoop;

class DispatchTest : public kvtest::TestEnvironment {
 protected:
  RunLoop& loop = RunLoop::main();
};

// Handler calls seen from any thread: the loop time of each and whether it was the main thread.
struct Fires {
  void note() {
    std::lock_guard lock(mutex);
    times.push_back(RunLoop::main().now());
    onMain.push_back(RunLoop::isMainThread());
  }
  std::vector<double> snapshot() {
    std::lock_guard lock(mutex);
    return times;
  }
  std::mutex mutex;
  std::vector<double> times;
  std::vector<bool> onMain;
};

TEST_F(DispatchTest, RunUntilIdleWaitsForBackgroundWorkThatPostsBack) {
  auto serial = DispatchQueue::serial("com.kavelin.test.bounce");
  std::atomic<bool> backgroundOnMain{false};
  int returns = 0;
  std::uint64_t checksum = 0;
  std::function<void(int)> bounce = [&](int left) {
    // Alternate the global queue and a serial one; each hop does real work before returning.
    DispatchQueue queue = left % 2 ? DispatchQueue::global() : serial;
    queue.async([&, left] {
      if (RunLoop::isMainThread()) backgroundOnMain = true;
      std::uint64_t sum = 0;
      for (std::uint64_t i = 0; i < 200000; ++i) sum += i * i % 7;
      DispatchQueue::main().async([&, left, sum] {
        EXPECT_TRUE(RunLoop::isMainThread());
        ++returns;
        checksum += sum;
        if (left > 1) bounce(left - 1);
      });
    });
  };
  bounce(20);
  loop.runUntilIdle();
  EXPECT_EQ(returns, 20);
  EXPECT_GT(checksum, 0u);
  EXPECT_FALSE(backgroundOnMain);
  EXPECT_EQ(loop.now(), 0.0);
}

TEST_F(DispatchTest, ConcurrentPerformRunsEveryIndexOnceBeforeReturning) {
  // From the main thread and from inside global-queue work (which then waits on its own pool).
  for (bool nested : {false, true}) {
    SCOPED_TRACE(nested ? "nested" : "main");
    std::vector<std::atomic<int>> runs(1000);
    std::atomic<bool> returnedEarly{false};
    auto perform = [&] {
      DispatchQueue::concurrentPerform(runs.size(), [&](size_t i) { ++runs[i]; });
      for (auto& r : runs)
        if (r != 1) returnedEarly = true;
    };
    if (nested) DispatchQueue::global().async(perform);
    else perform();
    loop.runUntilIdle();
    EXPECT_FALSE(returnedEarly);
    for (size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i], 1) << i;
  }
  int calls = 0;
  DispatchQueue::concurrentPerform(0, [&](size_t) { ++calls; });
  EXPECT_EQ(calls, 0);
}

TEST_F(DispatchTest, ConcurrentPerformFinishesOnTheCallerWhenEveryWorkerIsBusy) {
  ASSERT_GE(DispatchQueue::globalWorkerCount(), 2u);
  kvtest::HeldWorkers held;
  std::vector<int> runs(64, 0);
  const auto caller = std::this_thread::get_id();
  bool allOnCaller = true;
  DispatchQueue::concurrentPerform(runs.size(), [&](size_t i) {
    ++runs[i];
    if (std::this_thread::get_id() != caller) allOnCaller = false;
  });
  EXPECT_EQ(runs, std::vector<int>(64, 1));
  EXPECT_TRUE(allOnCaller);
}

TEST_F(DispatchTest, ConcurrentPerformRethrowsAfterTheOtherIndicesRan) {
  std::vector<std::atomic<int>> runs(40);
  try {
    DispatchQueue::concurrentPerform(runs.size(), [&](size_t i) {
      ++runs[i];
      if (i % 13 == 5) throw std::runtime_error("index " + std::to_string(i));
    });
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_TRUE(std::string(e.what()) == "index 5" || std::string(e.what()) == "index 18" ||
                std::string(e.what()) == "index 31")
        << e.what();
  }
  for (size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i], 1) << i;
  loop.runUntilIdle();
}

TEST_F(DispatchTest, SerialQueueRunsOneItemAtATimeInOrder) {
  auto queue = DispatchQueue::serial("com.kavelin.test.order");
  auto other = DispatchQueue::serial("com.kavelin.test.other");
  EXPECT_EQ(queue.label(), "com.kavelin.test.order");
  std::vector<int> order, otherOrder;
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  for (int i = 0; i < 300; ++i) {
    queue.async([&, i] {
      if (inside++ != 0) overlapped = true;
      order.push_back(i);
      --inside;
    });
    other.async([&, i] { otherOrder.push_back(i); });
  }
  loop.runUntilIdle();
  std::vector<int> expected(300);
  std::iota(expected.begin(), expected.end(), 0);
  EXPECT_EQ(order, expected);
  EXPECT_EQ(otherOrder, expected);
  EXPECT_FALSE(overlapped);
}

TEST_F(DispatchTest, AfterWaitsOnTheMainLoopClockThenRunsOnTheTarget) {
  for (auto queue : {DispatchQueue::main(), DispatchQueue::global(), DispatchQueue::serial("com.kavelin.test.after")}) {
    SCOPED_TRACE(queue.label());
    Fires fires;
    const double start = loop.now();
    queue.after(2.0, [&] { fires.note(); });
    loop.runFor(1.75);
    EXPECT_TRUE(fires.snapshot().empty());
    loop.runFor(0.25);
    EXPECT_EQ(fires.snapshot(), std::vector<double>{start + 2.0});
    EXPECT_EQ(fires.onMain, std::vector<bool>{queue.isMain()});
  }
}

TEST_F(DispatchTest, TimerStartsSuspendedCoalescesMissedFiresAndKeepsItsGrid) {
  for (auto queue : {DispatchQueue::main(), DispatchQueue::global(), DispatchQueue::serial("com.kavelin.test.timer")}) {
    SCOPED_TRACE(queue.label());
    loop.resetToVirtualClock();
    Fires fires;
    DispatchTimer timer(queue);
    timer.setEventHandler([&] { fires.note(); });
    timer.setTimer(1, 2);
    loop.runFor(4);
    EXPECT_TRUE(fires.snapshot().empty());  // not resumed yet

    timer.resume();  // deadlines 1 and 3 were missed: one fire now, then on the grid
    loop.runFor(3.5);
    EXPECT_EQ(fires.snapshot(), (std::vector<double>{4, 5, 7}));
    EXPECT_EQ(fires.onMain, std::vector<bool>(3, queue.isMain()));
  }
}

// The new-message poll: a global-queue timer that fires at once and then every 60 s with 10 s
// leeway; the main thread suspends it while a count banner is up and resumes it when it leaves.
TEST_F(DispatchTest, PollTimerOnGlobalQueueStandsStillWhileBannerIsUp) {
  DispatchTimer poll(DispatchQueue::global());
  std::vector<double> polls;
  std::vector<double> bannerGone;
  std::atomic<bool> handlerOnMain{false};
  auto showBanner = [&](double seconds) {
    poll.suspend();
    loop.postDelayed(seconds, [&] {
      bannerGone.push_back(loop.now());
      poll.resume();
    });
  };
  poll.setTimer(0, 60, 10);
  poll.setEventHandler([&] {
    if (RunLoop::isMainThread()) handlerOnMain = true;
    const double at = RunLoop::main().now();
    DispatchQueue::main().async([&, at] {
      polls.push_back(at);
      if (polls.size() == 2) showBanner(11.2);  // springs in, rests 10 s, springs out
      if (polls.size() == 3) showBanner(130);   // up across two deadlines
    });
  });
  poll.resume();
  loop.runUntilIdle();
  EXPECT_EQ(polls, std::vector<double>{0});  // at once

  loop.runFor(300);
  // 60: banner until 71.2, next poll on the grid at 120. 120: banner until 250, so 180 and 240
  // become one poll at 250; the grid goes on at 300. Leeway allows lateness, the virtual clock
  // takes none.
  EXPECT_EQ(polls, (std::vector<double>{0, 60, 120, 250, 300}));
  ASSERT_EQ(bannerGone.size(), 2u);
  EXPECT_DOUBLE_EQ(bannerGone[0], 71.2);
  EXPECT_EQ(poll.leeway(), 10.0);
  EXPECT_FALSE(handlerOnMain);
}

TEST_F(DispatchTest, TimerSuspensionsAreCounted) {
  int calls = 0;
  DispatchTimer timer(DispatchQueue::main());
  timer.setEventHandler([&] { ++calls; });
  timer.setTimer(1, 1);
  timer.resume();
  loop.runFor(1);
  EXPECT_EQ(calls, 1);

  timer.suspend();
  timer.suspend();
  timer.resume();
  loop.runFor(3);
  EXPECT_EQ(calls, 1);  // still suspended once
  timer.resume();
  loop.runUntilIdle();
  EXPECT_EQ(calls, 2);  // the missed 2, 3 and 4 as one fire

  timer.resume();  // unbalanced: ignored
  timer.suspend();
  loop.runFor(3);
  EXPECT_EQ(calls, 2);
}

TEST_F(DispatchTest, CancelOrDestroyStopsEvenAFireAlreadyPosted) {
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "cancelled");
    int calls = 0;
    auto held = std::make_shared<int>(0);
    auto timer = std::make_unique<DispatchTimer>(DispatchQueue::main());
    timer->setEventHandler([&calls, held] { ++calls; });
    timer->setTimer(1, 1);
    timer->resume();
    // At 1 the timer posts its fire to the main queue; this task, queued earlier for the same
    // moment, runs between the two.
    loop.postDelayed(1, [&] {
      if (destroy) timer.reset();
      else timer->cancel();
    });
    loop.runFor(5);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(held.use_count(), 1);  // the handler was released
    if (!destroy) {
      EXPECT_TRUE(timer->isCancelled());
      timer->setTimer(0, 1);
      timer->resume();
      loop.runFor(2);
      EXPECT_EQ(calls, 0);
    }
  }
}

TEST_F(DispatchTest, TimerTakesANewScheduleWhileRunning) {
  Fires fires;
  DispatchTimer timer(DispatchQueue::serial("com.kavelin.test.reschedule"));
  timer.setEventHandler([&] { fires.note(); });
  timer.setTimer(10, 10);
  timer.resume();
  loop.runFor(15);
  timer.setTimer(1, 5);
  loop.runFor(10);
  timer.setTimer(2, DispatchTimer::kNoRepeat);
  loop.runFor(20);
  EXPECT_EQ(fires.snapshot(), (std::vector<double>{10, 16, 21, 27}));
}

TEST_F(DispatchTest, ParallelForCoversTheRangeInChunksFixedByCountAndGrain) {
  struct Case {
    size_t count, grain;
    std::vector<std::pair<size_t, size_t>> chunks;
  };
  const std::vector<Case> cases = {
      {0, 4, {}},
      {3, 8, {{0, 3}}},
      {10, 4, {{0, 4}, {4, 8}, {8, 10}}},
      {5, 0, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}}},
  };
  for (const auto& c : cases) {
    std::mutex mutex;
    std::vector<std::pair<size_t, size_t>> seen;
    fnd::parallelFor(c.count, c.grain, [&](size_t begin, size_t end) {
      std::lock_guard lock(mutex);
      seen.emplace_back(begin, end);
    });
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, c.chunks) << c.count << " by " << c.grain;
  }
  // Large ranges run side by side and every index once; a throw comes back after the rest.
  std::vector<std::atomic<int>> runs(100000);
  EXPECT_THROW(fnd::parallelFor(runs.size(), 1000,
                                [&](size_t begin, size_t end) {
                                  for (size_t i = begin; i < end; ++i) ++runs[i];
                                  if (begin == 5000) throw std::runtime_error("chunk");
                                }),
               std::runtime_error);
  for (size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i], 1) << i;
}

}  // namespace
