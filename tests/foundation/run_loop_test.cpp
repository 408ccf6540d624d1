#include "platform/foundation/run_loop.h"

#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/dispatch_queue.h"
#include "tests/support/test_env.h"

namespace {

using fnd::RunLoop;
using Log = std::vector<std::pair<std::string, double>>;

class RunLoopTest : public kvtest::TestEnvironment {
 protected:
  // A task that notes its name and the time it saw.
  std::function<void()> note(std::string name) {
    return [this, name] { log.emplace_back(name, loop.now()); };
  }

  RunLoop& loop = RunLoop::main();
  Log log;
};

TEST_F(RunLoopTest, RunsTasksInDueOrderEachAtItsOwnTime) {
  EXPECT_TRUE(loop.usesVirtualClock());
  EXPECT_TRUE(RunLoop::isMainThread());
  EXPECT_EQ(loop.now(), 0.0);

  loop.postDelayed(1.0, note("due 1, first"));
  loop.post(note("posted 1"));
  loop.postDelayed(0.5, [&] {
    note("due 0.5")();
    loop.postDelayed(0.25, note("posted by 0.5 for 0.75"));
    loop.post(note("posted by 0.5 for now"));
  });
  loop.postDelayed(1.0, [&] {
    note("due 1, second")();
    loop.postDelayed(0.5, note("posted by 1 for 1.5"));
  });
  loop.post(note("posted 2"));
  loop.postDelayed(-3, note("negative delay"));
  loop.runFor(1.0);

  EXPECT_EQ(log, (Log{{"posted 1", 0},
                      {"posted 2", 0},
                      {"negative delay", 0},
                      {"due 0.5", 0.5},
                      {"posted by 0.5 for now", 0.5},
                      {"posted by 0.5 for 0.75", 0.75},
                      {"due 1, first", 1},
                      {"due 1, second", 1}}));
  EXPECT_EQ(loop.now(), 1.0);

  log.clear();
  loop.runFor(0.25);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(loop.now(), 1.25);
  loop.runFor(0.25);
  EXPECT_EQ(log, (Log{{"posted by 1 for 1.5", 1.5}}));
}

TEST_F(RunLoopTest, CancelStopsOnlyTasksThatHaveNotRun) {
  int ran = 0;
  auto early = loop.postDelayed(1, [&] { ran += 1; });
  auto late = loop.postDelayed(2, [&] { ran += 10; });
  fnd::TaskHandle sameMoment;
  loop.postDelayed(2, [&] { EXPECT_TRUE(sameMoment.cancel()); });
  sameMoment = loop.postDelayed(2, [&] { ran += 100; });
  auto captured = std::make_shared<int>(0);
  auto holding = loop.postDelayed(5, [captured] {});

  EXPECT_TRUE(late.pending());
  EXPECT_TRUE(late.cancel());
  EXPECT_FALSE(late.pending());
  EXPECT_FALSE(late.cancel());
  EXPECT_EQ(captured.use_count(), 2);
  holding.cancel();
  EXPECT_EQ(captured.use_count(), 1);  // a cancelled task lets go of what it holds

  loop.runFor(3);
  EXPECT_EQ(ran, 1);
  EXPECT_FALSE(early.pending());
  EXPECT_FALSE(early.cancel());  // it ran: nothing to undo
  EXPECT_FALSE(fnd::TaskHandle().cancel());
}

TEST_F(RunLoopTest, RunUntilIdleRunsWhatIsDueWithoutMovingTime) {
  loop.runFor(2);
  loop.post([&] {
    note("a")();
    loop.post(note("posted by a"));
  });
  loop.postDelayed(0, note("zero delay"));
  loop.postDelayed(0.5, note("later"));
  loop.runUntilIdle();
  EXPECT_EQ(log, (Log{{"a", 2}, {"zero delay", 2}, {"posted by a", 2}}));
  EXPECT_EQ(loop.now(), 2.0);
  loop.runFor(0.5);
  EXPECT_EQ(log.back(), (std::pair<std::string, double>{"later", 2.5}));
}

TEST_F(RunLoopTest, RunDueRunsOnlyWhatWasDueAtTheCallSoAHostLoopIsNeverStarved) {
  EXPECT_EQ(loop.nextDueTime(), std::numeric_limits<double>::infinity());
  loop.runFor(1);
  loop.postDelayed(0.5, note("later"));
  EXPECT_EQ(loop.nextDueTime(), 1.5);
  // A task that posts itself again at once would spin a loop that runs until nothing is due.
  std::function<void()> again = [&] {
    note("again")();
    loop.post(again);
  };
  loop.post(again);
  loop.post(note("b"));
  EXPECT_EQ(loop.nextDueTime(), 1.0);
  EXPECT_EQ(loop.runDue(), 2u);
  EXPECT_EQ(log, (Log{{"again", 1}, {"b", 1}}));
  EXPECT_EQ(loop.runDue(), 1u) << "the re-post waits for the next turn";
  EXPECT_EQ(loop.now(), 1.0);
  EXPECT_EQ(loop.nextDueTime(), 1.0);
}

TEST_F(RunLoopTest, IsIdleOnlyWithNothingDueAndNoBackgroundWork) {
  EXPECT_TRUE(loop.isIdle());
  loop.postDelayed(1, [] {});
  EXPECT_TRUE(loop.isIdle()) << "a task due later does not count";
  loop.post([] {});
  EXPECT_FALSE(loop.isIdle());
  loop.runUntilIdle();
  EXPECT_TRUE(loop.isIdle());

  std::atomic<bool> release{false};
  fnd::DispatchQueue::global().async([&] {
    while (!release) std::this_thread::yield();
  });
  EXPECT_FALSE(loop.isIdle()) << "background work in flight";
  release = true;
  loop.runUntilIdle();
  EXPECT_TRUE(loop.isIdle());
}

// Work on a thread of its own (a web page loading) holds time on the virtual clock as a queue's
// job does: a timer due later waits until the work has posted its answer.
TEST_F(RunLoopTest, OutsideWorkHoldsVirtualTimeUntilItEnds) {
  auto work = std::make_shared<RunLoop::WorkInFlight>(loop.beginWorkInFlight());
  EXPECT_FALSE(loop.isIdle());
  loop.postDelayed(1, note("timer"));
  std::thread outside([&] {
    // Posted while the main thread waits in runFor, at the moment time stood still for it.
    loop.post(note("answer"));
    work->reset();
  });
  loop.runFor(2);
  outside.join();
  EXPECT_EQ(log, (Log{{"answer", 0.0}, {"timer", 1.0}}));
  EXPECT_TRUE(loop.isIdle());

  // A token of the world before a reset is forgotten, not waited for, and ends in nothing.
  RunLoop::WorkInFlight stale = loop.beginWorkInFlight();
  loop.resetToVirtualClock();
  EXPECT_TRUE(loop.isIdle());
  stale.reset();
  RunLoop::WorkInFlight fresh = loop.beginWorkInFlight();
  EXPECT_FALSE(loop.isIdle()) << "the old token's end took nothing from the new world";
  fresh.reset();
  EXPECT_TRUE(loop.isIdle());
}

// A wait for outside work blocks in real time until a task falls due, and moves no time.
TEST_F(RunLoopTest, WaitForDueTaskWakesOnAPostFromAnotherThread) {
  EXPECT_FALSE(loop.waitForDueTask(0.01)) << "nothing came";
  std::thread outside([&] { loop.post(note("posted")); });
  EXPECT_TRUE(loop.waitForDueTask(60));
  outside.join();
  EXPECT_TRUE(log.empty()) << "nothing runs";
  loop.runUntilIdle();
  EXPECT_EQ(log, (Log{{"posted", 0.0}}));
}

TEST_F(RunLoopTest, ResetDropsPendingTasksAndRestartsTimeAtZero) {
  int ran = 0;
  auto handle = loop.postDelayed(1, [&] { ++ran; });
  loop.post([&] { ++ran; });
  loop.runFor(0.5);
  EXPECT_EQ(ran, 1);

  loop.resetToVirtualClock();
  EXPECT_EQ(loop.now(), 0.0);
  EXPECT_FALSE(handle.pending());
  EXPECT_FALSE(handle.cancel());
  loop.runFor(5);
  EXPECT_EQ(ran, 1);
}

TEST_F(RunLoopTest, ThreadsPostingAtOnceKeepEachThreadsOrder) {
  constexpr int kThreads = 4, kPosts = 500;
  std::vector<std::vector<int>> seen(kThreads);
  int total = 0;
  bool allOnMain = true;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPosts; ++i) {
        loop.post([&, t, i] {
          allOnMain = allOnMain && RunLoop::isMainThread();
          seen[t].push_back(i);
          if (++total == kThreads * kPosts) loop.stop();
        });
      }
    });
  }
  loop.run();  // wakes for each post; the last task stops it
  for (auto& thread : threads) thread.join();

  EXPECT_TRUE(allOnMain);
  for (const auto& fromOneThread : seen) {
    ASSERT_EQ(fromOneThread.size(), size_t(kPosts));
    for (int i = 0; i < kPosts; ++i) EXPECT_EQ(fromOneThread[i], i);
  }
}

TEST_F(RunLoopTest, RealClockRunsUntilStopped) {
  loop.useRealClock();
  EXPECT_FALSE(loop.usesVirtualClock());
  const double before = loop.now();
  int ran = 0;
  loop.post([&] {
    ++ran;
    loop.post([&] {
      ++ran;
      loop.stop();
    });
  });
  loop.run();
  EXPECT_EQ(ran, 2);

  std::thread([&] { loop.stop(); }).join();  // a stop from elsewhere ends the next run at once
  loop.run();

  loop.post([&] { ++ran; });
  loop.runFor(0);
  EXPECT_EQ(ran, 3);
  EXPECT_GE(loop.now(), before);
}

}  // namespace
