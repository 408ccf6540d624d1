#include "platform/foundation/weak_bind.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/dispatch_queue.h"
#include "platform/foundation/run_loop.h"
#include "tests/support/test_env.h"

namespace {

using fnd::DispatchQueue;
using fnd::RunLoop;

// A shared-owned object, as views and screens are.
struct Counter : std::enable_shared_from_this<Counter> {
  explicit Counter(std::vector<std::string>* log) : log(log) {}
  ~Counter() { log->push_back("destroyed"); }
  void add(int n) { log->push_back("add " + std::to_string(n)); }
  void poke() { log->push_back("poke"); }
  std::vector<std::string>* log;
};

// Binds in its constructor, before anything owns it.
struct Anchored : std::enable_shared_from_this<Anchored> {
  explicit Anchored(std::vector<std::string>* log)
      : log(log), callback(fnd::weakBind(anchor, this, [](Anchored& self, int n) {
          self.log->push_back("add " + std::to_string(n) + (self.weak_from_this().expired() ? " unowned" : ""));
        })) {}
  std::vector<std::string>* log;
  fnd::WeakAnchor anchor;
  std::function<void(int)> callback;
};

class WeakBindTest : public kvtest::TestEnvironment {};

TEST_F(WeakBindTest, RunsWhileTheOwnerLivesOnAnyQueueAndNeverAfter) {
  struct Case {
    const char* name;
    bool released;  // the last owner lets go before the call
    bool background;
    std::vector<std::string> log;
  };
  const std::vector<Case> cases = {
      {"alive, main queue", false, false, {"add 5", "destroyed"}},
      {"alive, serial queue", false, true, {"add 5", "destroyed"}},
      {"gone, main queue", true, false, {"destroyed"}},
      {"gone, serial queue", true, true, {"destroyed"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> log;
    auto counter = std::make_shared<Counter>(&log);
    std::function<void(int)> callback = fnd::weakBind(counter.get(), &Counter::add);
    if (c.released) counter.reset();
    DispatchQueue queue = c.background ? DispatchQueue::serial("com.kavelin.test.weak") : DispatchQueue::main();
    bool ran = false;
    queue.async([&] {
      EXPECT_EQ(RunLoop::isMainThread(), !c.background);
      callback(5);
      DispatchQueue::main().async([&] { ran = true; });
    });
    RunLoop::main().runUntilIdle();
    ASSERT_TRUE(ran);
    counter.reset();
    EXPECT_EQ(log, c.log);
  }
}

TEST_F(WeakBindTest, DropsTrailingArgumentsTheFunctionDoesNotTake) {
  std::vector<std::string> log;
  auto counter = std::make_shared<Counter>(&log);
  std::function<void(int, const std::string&)> member = fnd::weakBind(counter, &Counter::add);
  std::function<void(int)> none = fnd::weakBind(std::weak_ptr<Counter>(counter), &Counter::poke);
  std::function<void(const std::string&)> lambda = fnd::weakBind(
      counter, [](Counter& self, const std::string& s) { self.log->push_back(s); });
  member(1, "sender");
  none(2);
  lambda("text");
  EXPECT_EQ(log, (std::vector<std::string>{"add 1", "poke", "text"}));
}

TEST_F(WeakBindTest, HoldsTheOwnerForTheCallWhenTheCallLetsGoOfIt) {
  std::vector<std::string> log;
  auto counter = std::make_shared<Counter>(&log);
  std::function<void()> callback = fnd::weakBind(counter.get(), [&](Counter& self) {
    counter.reset();  // as a button that closes its own screen
    self.poke();      // still there
  });
  callback();
  EXPECT_EQ(log, (std::vector<std::string>{"poke", "destroyed"}));
}

TEST_F(WeakBindTest, AnAnchorCoversTheConstructorAndEndsWithTheObject) {
  std::vector<std::string> log;
  std::function<void(int)> kept;
  {
    Anchored unowned(&log);
    unowned.callback(1);
    auto owned = std::make_shared<Anchored>(&log);
    owned->callback(2);
    kept = owned->callback;
  }
  kept(3);
  EXPECT_EQ(log, (std::vector<std::string>{"add 1 unowned", "add 2"}));
  // A copy of an object has its own anchor: the copy's callbacks do not answer for the original.
  auto original = std::make_unique<Anchored>(&log);
  Anchored copy = *original;
  auto fromOriginal = original->callback;
  original.reset();
  fromOriginal(4);
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(WeakBindTest, BoundThroughThisBeforeAnythingOwnsItNeverRuns) {
  std::vector<std::string> log;
  Counter onStack(&log);
  std::function<void()> callback = fnd::weakBind(&onStack, &Counter::poke);
  callback();
  EXPECT_TRUE(log.empty());
}

}  // namespace
