// A request's maximum body: an answer that passes it is not read on.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/files.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/sandbox.h"
#include "platform/net/http_client.h"
#include "platform/net/url_error.h"
#include "tests/net/test_server.h"
#include "tests/support/test_env.h"

// Named (not anonymous): the folder's files are compiled together.
namespace body_limit {

using net::DataTaskResult;

constexpr std::size_t kBody = 300 * 1024;
// What the endless answer would send at most, were it read on.
constexpr std::size_t kEndless = std::size_t(256) << 20;

class BodyLimitTest : public kvtest::TestEnvironment {
 protected:
  void SetUp() override {
    TestEnvironment::SetUp();
    client->setResponseSerializer(nullptr);
    body.assign(kBody, 'x');
  }

  // The routes, on a server of the test's own: its handlers have ended once it is gone.
  void route(kvtest::TestServer& server) {
    server.serveBody(body);
    auto& routes = server.routes();
    // Announces 50 MB, then sends nothing until the test ends: only the header can fail it.
    routes.Get("/announced", [&server](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(50u << 20, "application/octet-stream", [&server](size_t, size_t, httplib::DataSink&) {
        server.hold();
        return false;
      });
    });
    // No size announced, and more than anyone wants: it goes on while the client reads.
    routes.Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/octet-stream", [this](size_t offset, httplib::DataSink& sink) {
        if (offset >= kEndless) {
          sink.done();
          return true;
        }
        if (!sink.write(body.data(), 64 * 1024)) return false;
        endlessSent = offset + 64 * 1024;
        return true;
      });
    });
  }

  std::string body;
  std::atomic<std::size_t> endlessSent{0};
  std::shared_ptr<net::HTTPClient> client = std::make_shared<net::HTTPClient>();
  fnd::RunLoop& loop = fnd::RunLoop::main();
};

// Bodies up to the limit arrive whole; past it the transfer fails with the phone's code, at once
// when the size is announced, and after no more than the limit otherwise; a download leaves no
// file behind.
TEST_F(BodyLimitTest, AnswersPastTheLimitStopAndFail) {
  constexpr long kTooLong = net::urlerror::kDataLengthExceedsMaximum;
  const struct {
    const char* name;
    std::string path;
    bool download;
    std::optional<std::uint64_t> limit;
    long error;  // 0: the whole body arrives
  } cases[] = {
      {"no limit", "/sized", false, std::nullopt, 0},
      {"announced, at the limit", "/sized", false, kBody, 0},
      {"announced, a byte past", "/sized", false, kBody - 1, kTooLong},
      {"chunked, at the limit", "/chunked", false, kBody, 0},
      {"chunked, a byte past", "/chunked", false, kBody - 1, kTooLong},
      {"announced far past, nothing sent", "/announced", false, 1u << 20, kTooLong},
      {"endless", "/endless", false, 1u << 20, kTooLong},
      {"download, at the limit", "/chunked", true, kBody, 0},
      {"download, a byte past", "/chunked", true, kBody - 1, kTooLong},
  };
  {
    kvtest::TestServer server;
    route(server);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      net::URLRequest request;
      request.url = *fnd::URL::parse(server.url(c.path));
      request.maxBodySize = c.limit;
      DataTaskResult result;
      std::string downloaded;  // the file goes once the completion returns
      const auto done = [&](const DataTaskResult& r) {
        result = r;
        if (!r.location) return;
        if (auto file = fnd::files::read(*r.location)) downloaded = *file;
      };
      (c.download ? client->downloadTask(request, done) : client->dataTask(request, done))->resume();
      loop.runUntilIdle();
      if (!c.error) {
        ASSERT_FALSE(result.error) << result.error->message;
        if (c.download) {
          EXPECT_EQ(downloaded, body);
        } else {
          EXPECT_EQ(result.body.size(), kBody);
        }
        continue;
      }
      ASSERT_TRUE(result.error);
      EXPECT_EQ(result.error->domain, net::kURLErrorDomain);
      EXPECT_EQ(result.error->code, c.error) << result.error->message;
      EXPECT_FALSE(result.location);
      EXPECT_TRUE(result.body.empty());
    }
    auto left = fnd::files::list(fnd::Sandbox::tmp());
    EXPECT_TRUE(!left || left->empty());
  }
  // The endless answer stopped when the client let go: far short of its end.
  EXPECT_LT(endlessSent.load(), kEndless / 4);
}

}  // namespace body_limit
