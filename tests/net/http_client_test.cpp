/*
 * Drives HTTPClient against loopback servers and checks what its completions report. Each test
 * records completions into a Seen through record, drains the main run loop with runUntilIdle, then
 * compares what the server echoed with what the client handed back. The fixture's TestServer
 * answers a few fixed routes (a held answer, redirects on and off the web, a redirect to an
 * outside host) and echoes every other GET or POST as JSON. Other tests cover URL resolution,
 * cancellation, transport errors, the loopback-only rule, the activity indicator, multipart
 * upload, and, on a RawServer, which requests are resent on a dead kept-alive connection.
 */
#include "platform/net/http_client.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/environment.h"
#include "platform/foundation/run_loop.h"
#include "platform/net/activity_indicator.h"
#include "platform/net/reach.h"
#include "platform/net/url_error.h"
#include "tests/net/raw_server.h"
#include "tests/net/test_server.h"
#include "tests/support/test_env.h"

namespace {

using fnd::RunLoop;
using fnd::URL;
using fnd::Value;
using net::DataTask;
using net::DataTaskResult;
using net::HTTPClient;

// What a completion saw: how often it ran, whether always on the main thread, the last result.
struct Seen {
  int calls = 0;
  bool allOnMain = true;
  DataTaskResult result;

  // Returns a shared empty Value when the result holds no JSON, so tests can index the answer, as
  // in json()["method"], without checking for a failed parse first.
  const Value& json() const {
    static const Value none;
    const Value* v = result.object.json();
    return v ? *v : none;
  }
};

net::DataTaskCompletion record(Seen& seen) {
  // Captures seen by reference: the Seen must outlive the task's completion, which is why every
  // test drains the loop before its Seen leaves scope.
  return [&seen](const DataTaskResult& result) {
    ++seen.calls;
    // Latches: one call off the main thread turns it false for good, so a later main-thread call
    // cannot hide it.
    seen.allOnMain = seen.allOnMain && RunLoop::isMainThread();
    seen.result = result;
  };
}

class HTTPClientTest : public kvtest::TestEnvironment {
 protected:
  void SetUp() override {
    TestEnvironment::SetUp();
    auto& routes = server.routes();
    // The answer is sent only after server.hold() returns; the cancel test waits for it with
    // waitForHeld, and the 0.2 s timeout test relies on the answer not arriving first.
    routes.Get("/hold", [this](const httplib::Request&, httplib::Response& res) {
      server.hold();
      res.set_content("{}", "application/json");
    });
    routes.Get("/old", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/api/echo?from=old"); });
    routes.Get("/to-phone", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("tel:10086"); });
    // Counts how often the redirect source is asked, so the loopback test can show the redirect
    // was fetched once while its outside target was never reached.
    routes.Get("/away", [this](const httplib::Request&, httplib::Response& res) {
      ++awayAsked;
      res.set_redirect("http://kavelin-outside.invalid/landing");
    });
    // Everything else answers with what arrived.
    const auto echo = [](const httplib::Request& req, httplib::Response& res) {
      Value params = Value::object();
      for (const auto& [name, value] : req.params) params[name] = value;
      Value out{{"method", req.method},
                {"path", req.path},
                {"target", req.target},
                {"body", req.body},
                {"contentType", req.get_header_value("Content-Type")},
                {"params", params}};
      res.set_content(out.dump(), "application/json; charset=utf-8");
    };
    // Registered after the fixed routes because httplib tries handlers in registration order, and
    // ".*" would otherwise answer /hold, /old and the rest.
    routes.Get(".*", echo);
    routes.Post(".*", echo);
  }

  std::shared_ptr<HTTPClient> makeClient(const std::string& basePath = "/api") {
    return std::make_shared<HTTPClient>(*URL::parse(server.url(basePath)));
  }

  kvtest::TestServer server;
  std::atomic<int> awayAsked{0};
  RunLoop& loop = RunLoop::main();
};

TEST_F(HTTPClientTest, GetQueryAndPostBodyArriveAsSent) {
  auto client = makeClient();
  const Value params{{"q", "中文 & more"}, {"a", "x=y"}, {"page", 2}};
  // The expected wire form lists the keys as a, page, q rather than in the order written, escapes
  // "=" and "&", and encodes the space as %20 rather than "+"; page's integer 2 is sent as text.
  const std::string wire = "a=x%3Dy&page=2&q=%E4%B8%AD%E6%96%87%20%26%20more";
  Seen get, post;
  client->GET("echo", params, record(get));
  client->POST("echo", params, record(post));
  loop.runUntilIdle();

  ASSERT_FALSE(get.result.error) << get.result.error->message;
  EXPECT_EQ(get.json()["method"], "GET");
  EXPECT_EQ(get.json()["target"], "/api/echo?" + wire);
  EXPECT_EQ(get.json()["body"], "");

  ASSERT_FALSE(post.result.error) << post.result.error->message;
  EXPECT_EQ(post.json()["method"], "POST");
  EXPECT_EQ(post.json()["target"], "/api/echo");
  EXPECT_EQ(post.json()["contentType"], "application/x-www-form-urlencoded");
  EXPECT_EQ(post.json()["body"], wire);

  for (const Seen* seen : {&get, &post}) {
    const Value& arrived = seen->json()["params"];
    EXPECT_EQ(arrived["q"], "中文 & more");
    EXPECT_EQ(arrived["a"], "x=y");
    // The echo reads params from the query for GET and from the form body for POST, so both must
    // decode to the same strings; page comes back as "2" because form values are text.
    EXPECT_EQ(arrived["page"], "2");
  }
}

TEST_F(HTTPClientTest, RelativeEndpointsResolveAgainstTheBase) {
  auto client = makeClient("/api");
  // The base gains a trailing "/": without it, resolving "timeline" against ".../api" would drop
  // the last segment and give /timeline instead of /api/timeline.
  EXPECT_EQ(client->baseURL()->absoluteString(), server.url("/api/"));

  struct Case {
    std::string endpoint;
    std::string path;
  };
  const std::vector<Case> cases = {
      {"timeline", "/api/timeline"},
      {"collect/picture", "/api/collect/picture"},
      {"/timeline", "/timeline"},  // a leading "/" starts from the host root
      {server.url("/elsewhere/x"), "/elsewhere/x"},
  };
  // Sized before any record call and never resized, so the references each completion holds into
  // the vector stay valid.
  std::vector<Seen> seen(cases.size());
  for (size_t i = 0; i < cases.size(); ++i) client->GET(cases[i].endpoint, nullptr, record(seen[i]));
  loop.runUntilIdle();
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].endpoint);
    ASSERT_TRUE(seen[i].result.response);
    EXPECT_EQ(seen[i].json()["path"], cases[i].path);
    // Both the server's view and the response URL are checked, so a resolution that the server
    // corrected silently would still fail here.
    EXPECT_EQ(seen[i].result.response->url.path(), cases[i].path);
  }
}

TEST_F(HTTPClientTest, RedirectGivesTheFinalURL) {
  auto client = makeClient();
  Seen seen;
  auto task = client->GET("/old", nullptr, record(seen));
  loop.runUntilIdle();

  ASSERT_TRUE(seen.result.response);
  EXPECT_EQ(seen.result.response->statusCode, 200);
  EXPECT_EQ(seen.result.response->url.absoluteString(), server.url("/api/echo?from=old"));
  EXPECT_EQ(seen.json()["params"]["from"], "old");
  // currentURL follows the redirect while originalRequest keeps the "/old" endpoint as asked.
  EXPECT_EQ(task->currentURL().absoluteString(), server.url("/api/echo?from=old"));
  EXPECT_EQ(task->originalRequest().url.path(), "/old");
}

// A redirect to what is no web address (a phone number, another app's) is followed by nobody: it
// fails as an unsupported URL, or, for a request that stops there, is the answer.
TEST_F(HTTPClientTest, ARedirectOffTheWebFailsOrIsTheAnswerOfARequestThatStopsThere) {
  auto client = std::make_shared<HTTPClient>();
  client->setResponseSerializer(nullptr);
  for (const bool stops : {false, true}) {
    SCOPED_TRACE(stops ? "stops there" : "follows");
    net::URLRequest request;
    request.url = *URL::parse(server.url("/to-phone"));
    request.stopsAtRedirectOffTheWeb = stops;
    Seen seen;
    // A task built with dataTask starts only on resume(); the GET and POST helpers return tasks
    // already running.
    client->dataTask(std::move(request), record(seen))->resume();
    loop.runUntilIdle();
    ASSERT_EQ(seen.calls, 1);
    if (!stops) {
      ASSERT_TRUE(seen.result.error);
      EXPECT_EQ(seen.result.error->code, net::urlerror::kUnsupportedURL) << seen.result.error->message;
      EXPECT_FALSE(seen.result.response);
      continue;
    }
    ASSERT_TRUE(seen.result.response) << seen.result.error->message;
    // With stopsAtRedirectOffTheWeb set, the 302 itself is the answer: its URL is the request's
    // own and its Location header still names the off-web target.
    EXPECT_EQ(seen.result.response->statusCode, 302);
    EXPECT_EQ(seen.result.response->url.absoluteString(), server.url("/to-phone"));
    EXPECT_EQ(seen.result.response->header("Location"), "tel:10086");
  }
  // The web's redirects are followed all the same.
  net::URLRequest request;
  request.url = *URL::parse(server.url("/old"));
  // The flag only stops at targets off the web; the same-server redirect from /old is still
  // followed to a 200.
  request.stopsAtRedirectOffTheWeb = true;
  Seen seen;
  client->dataTask(std::move(request), record(seen))->resume();
  loop.runUntilIdle();
  ASSERT_TRUE(seen.result.response);
  EXPECT_EQ(seen.result.response->statusCode, 200);
  EXPECT_EQ(seen.result.response->url.absoluteString(), server.url("/api/echo?from=old"));
}

TEST_F(HTTPClientTest, CompletionsRunLaterOnTheMainThreadEvenWhenNobodyHoldsTheTask) {
  Seen answered, refused;
  {
    // Client and task handles die at the end of this block, before the loop runs, yet the
    // completion below still arrives once.
    auto client = makeClient();
    client->GET("echo", {{"n", 1}}, record(answered));
    // No base: a relative endpoint cannot become a request.
    auto bare = std::make_shared<HTTPClient>();
    // A client without a base cannot resolve "echo", so GET returns no task but still reports
    // kBadURL through the completion, later on the main thread.
    EXPECT_EQ(bare->GET("echo", nullptr, record(refused)), nullptr);
  }
  // Zero calls before the loop runs shows that completions are never made synchronously, not even
  // for a request refused at once.
  EXPECT_EQ(answered.calls, 0);
  EXPECT_EQ(refused.calls, 0);
  loop.runUntilIdle();

  EXPECT_EQ(answered.calls, 1);
  EXPECT_TRUE(answered.allOnMain);
  EXPECT_EQ(answered.json()["params"]["n"], "1");
  ASSERT_EQ(refused.calls, 1);
  EXPECT_TRUE(refused.allOnMain);
  ASSERT_TRUE(refused.result.error);
  EXPECT_EQ(refused.result.error->code, net::urlerror::kBadURL);
}

TEST_F(HTTPClientTest, TransportFailuresCarryThePhonesCodes) {
  auto client = makeClient();
  Seen timedOut, refused;
  // The 0.2 s timeout is shorter than the held answer from /hold, so the request fails with
  // kTimedOut.
  auto slow = client->GET("/hold", nullptr, record(timedOut), /*timeoutInterval=*/0.2);
  auto closed = std::make_shared<HTTPClient>(
      *URL::parse("http://127.0.0.1:" + std::to_string(kvtest::TestServer::closedPort()) + "/api"));
  closed->POST("login", {{"user", "a"}}, record(refused));
  loop.runUntilIdle();

  struct Case {
    const char* name;
    // Held by reference: the braced list of Cases lives for the whole loop, and the Seens outlive
    // it.
    const Seen& seen;
    long code;
  };
  for (const Case& c : {Case{"timeout", timedOut, net::urlerror::kTimedOut},
                        Case{"refused", refused, net::urlerror::kCannotConnectToHost}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.seen.calls, 1);
    EXPECT_TRUE(c.seen.allOnMain);
    ASSERT_TRUE(c.seen.result.error);
    EXPECT_EQ(c.seen.result.error->domain, net::kURLErrorDomain);
    EXPECT_EQ(c.seen.result.error->code, c.code);
    EXPECT_FALSE(c.seen.result.response);
    // A failed transfer leaves no parsed object behind, only the error.
    EXPECT_TRUE(c.seen.result.object.isNone());
  }
  // A task that timed out counts as Completed, not left running.
  EXPECT_EQ(slow->state(), DataTask::State::Completed);
}

// Under test, requests reach this machine only: another host fails at once, asked for or
// redirected to, with an error naming it rather than the failed lookup a name that resolves
// nowhere would give.
TEST_F(HTTPClientTest, UnderTestOnlyThisMachineIsReached) {
  struct Case {
    const char* name;
    std::string address;
  };
  const Case cases[] = {
      {"asked for", "http://kavelin-outside.invalid/api/echo"},
      {"redirected to", server.url("/away")},
  };
  auto client = std::make_shared<HTTPClient>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Seen seen;
    // The first case is refused before any lookup; the second reaches /away and is refused only at
    // the redirect.
    client->GET(c.address, nullptr, record(seen));
    loop.runUntilIdle();
    ASSERT_EQ(seen.calls, 1);
    ASSERT_TRUE(seen.result.error);
    EXPECT_EQ(seen.result.error->code, net::urlerror::kNotConnectedToInternet) << seen.result.error->message;
    // The error message names the refused host, so the failure cannot be mistaken for a failed
    // name lookup.
    EXPECT_NE(seen.result.error->message.find("kavelin-outside.invalid"), std::string::npos)
        << seen.result.error->message;
    EXPECT_FALSE(seen.result.response);
  }
  // One ask in total: the "asked for" case never reached the server, and the redirect case asked
  // /away once.
  EXPECT_EQ(awayAsked, 1);

  // Which hosts are this machine, read from the address alone.
  const std::pair<const char*, bool> hosts[] = {
      {"127.0.0.1", true},
      {"127.8.9.10", true},
      {"::1", true},
      {"localhost", true},
      {"kavelin-ic.localhost", true},
      {"LocalHost", true},
      {"128.0.0.1", false},
      {"127.0.0", false},
      {"127.0.0.1.example.com", false},
      {"localhost.com", false},
      {"10.0.0.1", false},
      {"::2", false},
      {"www.kavelin.com", false},
  };
  for (const auto& [host, loopback] : hosts) EXPECT_EQ(net::isLoopbackHost(host), loopback) << host;

  // The app itself is not kept to the machine.
  const URL outside = *URL::parse("https://www.kavelin.com/questions");
  // Refused here because the test environment has loopback-only switched on.
  EXPECT_TRUE(net::refusedHost(outside));
  fnd::Environment::setLoopbackOnly(false);
  EXPECT_FALSE(net::refusedHost(outside));
  // Switched back on so that later tests still run under the loopback-only rule.
  fnd::Environment::setLoopbackOnly(true);
}

TEST_F(HTTPClientTest, CancelReportsCancelledOnceOnTheMainThread) {
  auto client = makeClient();
  Seen running, neverStarted, finished;

  auto task = client->GET("/hold", nullptr, record(running));
  // Waiting until the server holds the request makes the cancel below hit a task that is truly in
  // flight, not one still queued.
  ASSERT_TRUE(server.waitForHeld(1));  // the request is on the server, waiting for its answer
  task->cancel();
  auto suspended = client->dataTask(*client->requestWithMethod("GET", "echo", nullptr), record(neverStarted));
  // A task cancelled before it was ever resumed still completes, once, with kCancelled.
  suspended->cancel();
  auto done = client->GET("echo", nullptr, record(finished));
  loop.runUntilIdle();
  // Cancelling a task that has completed adds no second call, so finished.calls stays 1 and its
  // success stands.
  done->cancel();  // too late: it has completed
  task->cancel();  // a second cancel changes nothing
  loop.runUntilIdle();

  for (const Seen* seen : {&running, &neverStarted}) {
    EXPECT_EQ(seen->calls, 1);
    EXPECT_TRUE(seen->allOnMain);
    ASSERT_TRUE(seen->result.error);
    EXPECT_EQ(seen->result.error->domain, net::kURLErrorDomain);
    EXPECT_EQ(seen->result.error->code, net::urlerror::kCancelled);
  }
  EXPECT_EQ(task->state(), DataTask::State::Completed);
  EXPECT_EQ(suspended->state(), DataTask::State::Completed);
  EXPECT_EQ(finished.calls, 1);
  EXPECT_FALSE(finished.result.error);
}

TEST_F(HTTPClientTest, ActivityIndicatorCountsEveryRequestUntilItsCompletion) {
  auto indicator = net::NetworkActivityIndicator::shared();
  indicator->setEnabled(true);
  auto client = makeClient();
  auto closed = std::make_shared<HTTPClient>(
      *URL::parse("http://127.0.0.1:" + std::to_string(kvtest::TestServer::closedPort())));
  int runningSeenInCompletions = 0;
  const auto note = [&](const DataTaskResult&) { runningSeenInCompletions += indicator->runningRequests(); };

  client->GET("echo", nullptr, note);
  closed->GET("/x", nullptr, note);
  client->dataTask(*client->requestWithMethod("GET", "echo", nullptr), nullptr);  // never resumed
  // Two, not three: the task made with dataTask and never resumed is not counted, so counting
  // starts at resume.
  EXPECT_EQ(indicator->runningRequests(), 2);
  EXPECT_TRUE(indicator->visible());
  loop.runUntilIdle();

  EXPECT_EQ(indicator->runningRequests(), 0);
  EXPECT_FALSE(indicator->visible());
  // Each completion already sees its own request counted off: 1 + 0.
  EXPECT_EQ(runningSeenInCompletions, 1);
}

TEST_F(HTTPClientTest, MultipartUploadArrivesPartByPartWithProgress) {
  std::string fields, fileBytes, fileName, fileType;
  // A server of its own, so the multipart handler is not shadowed by the fixture's catch-all POST
  // route.
  kvtest::TestServer storage;
  storage.routes().Post("/upload", [&](const httplib::Request& req, httplib::Response& res) {
    for (const char* name : {"token", "key"})
      fields += std::string(name) + "=" + req.get_file_value(name).content + ";";
    const auto file = req.get_file_value("file");
    fileBytes = file.content;
    fileName = file.filename;
    fileType = file.content_type;
    res.set_content(R"({"ok": true})", "application/json");
  });
  // The file holds what a boundary line looks like, and a zero byte.
  std::string bytes(200000, '\x7f');
  // The 24-character boundary-like text replaces 24 bytes, leaving the file at 200000 bytes; the
  // body must still parse, so a boundary taken from these bytes would break it.
  bytes.replace(1000, 24, "\r\n------KavelinFormBound");
  bytes[5] = '\0';
  net::MultipartFormData form;
  // The quotes in the value check that field contents travel unaltered inside the part.
  form.appendField("token", "t\"ok\"en");
  form.appendField("key", "a.jpg");
  form.appendFile("file", "a.jpg", "image/jpeg", bytes);

  auto client = std::make_shared<HTTPClient>(*URL::parse(storage.url("/")));
  std::vector<std::int64_t> sent;
  std::int64_t total = 0;
  std::mutex mutex;
  Seen seen;
  auto task = client->upload(
      "upload", form,
      [&](std::int64_t n, std::int64_t of) {
        // The progress callback may be called off the main thread, so its writes are locked.
        std::lock_guard lock(mutex);
        sent.push_back(n);
        total = of;
      },
      record(seen));
  ASSERT_NE(task, nullptr);
  loop.runUntilIdle();

  ASSERT_EQ(seen.calls, 1);
  EXPECT_FALSE(seen.result.error);
  EXPECT_EQ(seen.json(), (Value{{"ok", true}}));
  EXPECT_EQ(fields, "token=t\"ok\"en;key=a.jpg;");
  EXPECT_EQ(fileBytes, bytes);
  EXPECT_EQ(fileName, "a.jpg");
  EXPECT_EQ(fileType, "image/jpeg");
  ASSERT_FALSE(sent.empty());
  // Progress counts only grow, the last one reaches the total, and the total is the exact size of
  // the encoded form body.
  EXPECT_TRUE(std::is_sorted(sent.begin(), sent.end()));
  EXPECT_EQ(sent.back(), total) << "the whole body went out";
  EXPECT_EQ(total, static_cast<std::int64_t>(form.body().size()));
}

}  // namespace

// A kept-alive connection the server closes: a read may be sent again on a new connection, a
// write never (the server may have carried it out before the connection died).
class HTTPClientRetryTest : public kvtest::TestEnvironment {};

TEST_F(HTTPClientRetryTest, AWriteIsNeverSentTwiceWhenItsConnectionDies) {
  using kvtest::RawServer;
  // POST is read whole and then its connection is dropped with no answer; /api/last is answered
  // and then closed; everything else is answered on a kept-alive connection.
  RawServer server([](const std::string& method, const std::string& target) {
    if (method == "POST") return RawServer::Reply::Close;  // carried out, then the line drops
    return target.starts_with("/api/last") ? RawServer::Reply::AnswerThenClose : RawServer::Reply::Answer;
  });
  auto client = std::make_shared<HTTPClient>(*URL::parse(server.url("/api")));
  RunLoop& loop = RunLoop::main();

  Seen warm, write, last, read;
  // The answered GET leaves its connection open for the POST that follows to reuse.
  client->GET("warm", nullptr, record(warm));  // leaves a kept-alive connection behind
  loop.runUntilIdle();
  client->POST("write", {{"text", "一条评论"}}, record(write));
  loop.runUntilIdle();
  client->GET("last", nullptr, record(last));  // answered, then that connection is closed
  loop.runUntilIdle();
  // The server closed this connection after answering last, so the first send is lost before any
  // read and the GET is resent on a new connection.
  client->GET("read", nullptr, record(read));  // finds the connection dead: sent again, fresh
  loop.runUntilIdle();

  for (const Seen* ok : {&warm, &last, &read}) EXPECT_FALSE(ok->result.error) << ok->result.error->message;
  ASSERT_TRUE(write.result.error);
  EXPECT_EQ(write.calls, 1);
  // The POST fails with kNetworkConnectionLost rather than being resent, since the server had
  // already read it and might have carried it out.
  EXPECT_EQ(write.result.error->code, net::urlerror::kNetworkConnectionLost);
  // arrived records each request the server read whole, so a resent POST would show twice; GET
  // /api/read shows once because its first try never reached the server.
  EXPECT_EQ(server.arrived(),
            (std::vector<std::string>{"GET /api/warm", "POST /api/write", "GET /api/last", "GET /api/read"}));
}
