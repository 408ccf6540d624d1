// The web engine's thread: work posted from a task on it runs after that task, in order, as work
// posted from any other thread does.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "platform/web/webkit_module.h"

namespace {

TEST(WebEngineThread, ATaskThatPostsQueuesItsWorkBehindItself) {
  const auto& loaded = ui::webkit::module();
  ASSERT_TRUE(loaded.ok()) << loaded.error().message;
  ui::webkit::Module* engine = *loaded;
  ASSERT_TRUE(engine->status().ok()) << engine->status().error().message;

  struct Record {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> steps;
    void add(const std::string& step) {
      std::lock_guard lock(mutex);
      steps.push_back(step);
      changed.notify_all();
    }
    // The steps once there are `count` of them, or those there are after a generous wait.
    std::vector<std::string> awaited(size_t count) {
      std::unique_lock lock(mutex);
      changed.wait_for(lock, std::chrono::seconds(30), [&] { return steps.size() >= count; });
      return steps;
    }
  } record;

  // The thread waits until both are posted, or it could run the first, and what that posts,
  // before this thread posts the second.
  std::promise<void> bothPosted;
  engine->post([posted = bothPosted.get_future().share()] { posted.wait(); });
  engine->post([&] {
    engine->post([&] { record.add("posted by the first"); });
    record.add("first ends");
  });
  engine->post([&] { record.add("second"); });
  bothPosted.set_value();
  ASSERT_EQ(record.awaited(3), (std::vector<std::string>{"first ends", "second", "posted by the first"}));

  // Posts from posted work, three deep: each waits for the one in hand.
  engine->post([&] {
    engine->post([&] {
      engine->post([&] { record.add("third"); });
      record.add("second ends");
    });
    record.add("first ends");
  });
  EXPECT_EQ(record.awaited(6), (std::vector<std::string>{"first ends", "second", "posted by the first", "first ends",
                                                         "second ends", "third"}));
}

}  // namespace
