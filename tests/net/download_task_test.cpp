/*
 * Tests HTTPClient data and download tasks against a local server that serves a 300 KiB patterned
 * body at /sized (length announced) and /chunked (no length). Each test builds its requests with
 * request(), resumes the tasks, then runs the main loop until idle, by which point the completions
 * have run. The checks cover progress reports, handing over and removing the temporary file, and
 * failed or cancelled downloads leaving nothing behind in tmp.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/files.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/sandbox.h"
#include "platform/net/http_client.h"
#include "platform/net/url_error.h"
#include "tests/net/test_server.h"
#include "tests/support/test_env.h"

namespace {

using fnd::RunLoop;
using net::DataTaskResult;

class DownloadTaskTest : public kvtest::TestEnvironment {
 protected:
  void SetUp() override {
    TestEnvironment::SetUp();
    client->setResponseSerializer(nullptr);  // bytes, not JSON
    body.resize(300 * 1024);
    // The repeating pattern makes misplaced or reordered chunks show up as a mismatch. For
    // example, byte 10 is 310 % 251 = 59.
    for (size_t i = 0; i < body.size(); ++i) body[i] = char(i * 31 % 251);
    server.serveBody(body);  // /sized and /chunked (no size announced)
  }

  net::URLRequest request(const std::string& path) {
    net::URLRequest r;
    r.url = *fnd::URL::parse(server.url(path));
    return r;
  }

  // Files left in tmp (partial downloads).
  std::vector<std::string> inTmp() const {
    auto names = fnd::files::list(fnd::Sandbox::tmp());
    return names ? *names : std::vector<std::string>{};
  }

  std::string body;
  std::shared_ptr<net::HTTPClient> client = std::make_shared<net::HTTPClient>();
  kvtest::TestServer server;
  RunLoop& loop = RunLoop::main();
};

// Received counts must rise strictly and end at the full size. The expected total is the announced
// size, or -1 when the answer is chunked.
TEST_F(DownloadTaskTest, ProgressCountsTheBodyWithTheAnnouncedSize) {
  struct Case {
    const char* path;
    std::int64_t expected;
  };
  const std::int64_t size = std::int64_t(body.size());
  for (const Case& c : {Case{"/sized", size}, Case{"/chunked", -1}}) {
    SCOPED_TRACE(c.path);
    // The progress handler can run on the transfer's thread, so the report list is guarded by the
    // mutex.
    std::mutex mutex;
    std::vector<std::pair<std::int64_t, std::int64_t>> reports;
    DataTaskResult seen;
    auto task = client->dataTask(request(c.path), [&](const DataTaskResult& r) { seen = r; });
    task->setDownloadProgressHandler([&](std::int64_t received, std::int64_t expected) {
      std::lock_guard lock(mutex);
      reports.emplace_back(received, expected);
    });
    task->resume();
    loop.runUntilIdle();

    ASSERT_FALSE(seen.error) << seen.error->message;
    EXPECT_EQ(seen.body.size(), body.size());
    ASSERT_FALSE(reports.empty());
    for (size_t i = 1; i < reports.size(); ++i) EXPECT_GT(reports[i].first, reports[i - 1].first);
    EXPECT_EQ(reports.back(), std::make_pair(size, c.expected));
  }
}

// Two downloads of the same URL get distinct temporary files. The unmoved file is deleted once its
// completion returns, while the moved one survives at its new path.
TEST_F(DownloadTaskTest, TheFileIsHandedOverOnceAndGoesUnlessMoved) {
  const auto kept = fnd::Sandbox::documents() / "kept.bin";
  std::optional<std::filesystem::path> dropped, moved;
  std::string contentSeen;
  client
      ->downloadTask(request("/sized"),
                     [&](const DataTaskResult& r) {
                       // A failing ASSERT here returns only from the completion. The outer checks
                       // then catch the unset paths.
                       ASSERT_FALSE(r.error) << r.error->message;
                       ASSERT_TRUE(r.location);
                       dropped = r.location;
                       contentSeen = *fnd::files::read(*r.location);
                     })
      ->resume();
  client
      ->downloadTask(request("/sized"),
                     [&](const DataTaskResult& r) {
                       ASSERT_TRUE(r.location);
                       moved = r.location;
                       ASSERT_TRUE(fnd::files::move(*r.location, kept));
                     })
      ->resume();
  loop.runUntilIdle();

  ASSERT_TRUE(dropped && moved);
  EXPECT_NE(*dropped, *moved);
  EXPECT_EQ(contentSeen, body);
  EXPECT_FALSE(fnd::files::exists(*dropped));
  EXPECT_EQ(*fnd::files::read(kept), body);
  EXPECT_TRUE(inTmp().empty());
}

TEST_F(DownloadTaskTest, RefusedOrCancelledDownloadsLeaveNothing) {
  DataTaskResult refused, cancelled;
  client->downloadTask(request("/missing"), [&](const DataTaskResult& r) { refused = r; })->resume();
  auto task = client->downloadTask(request("/sized"), [&](const DataTaskResult& r) { cancelled = r; });
  // Cancelled from the transfer's own thread as soon as bytes are on disk.
  task->setDownloadProgressHandler([&](std::int64_t, std::int64_t) { task->cancel(); });
  task->resume();
  loop.runUntilIdle();

  ASSERT_TRUE(refused.error);
  EXPECT_EQ(refused.error->code, net::urlerror::kBadServerResponse);
  // A 404 is reported as a bad server response, but the response itself, with its status code, is
  // still attached.
  EXPECT_EQ(refused.response->statusCode, 404);
  EXPECT_FALSE(refused.location);
  ASSERT_TRUE(cancelled.error);
  EXPECT_EQ(cancelled.error->code, net::urlerror::kCancelled);
  EXPECT_FALSE(cancelled.location);
  EXPECT_TRUE(inTmp().empty());
}

}  // namespace
