/*
 * Tests drive HTTPClient against a local test server whose /answer route replies with whatever
 * status, content type and body the query names. fetch issues one GET and drains the main run loop
 * so the completion has filled in the result. The first test walks a table of replies through the
 * default JSON serializer and checks the object, error domain and error code. The second installs
 * a serializer subclass that turns object-shaped JSON into an app object, then removes it. The
 * third uses a probe serializer to check that reading happens off the main thread and that a
 * cancel issued during the read is what the completion reports.
 */
#include "platform/net/response_serializer.h"

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/run_loop.h"
#include "platform/net/http_client.h"
#include "platform/net/url_error.h"
#include "tests/net/test_server.h"
#include "tests/support/test_env.h"

namespace {

using fnd::RunLoop;
using fnd::URL;
using fnd::Value;
using net::DataTaskResult;
using net::HTTPClient;

class ResponseSerializerTest : public kvtest::TestEnvironment {
 protected:
  void SetUp() override {
    TestEnvironment::SetUp();
    // Answers with the status, content type and body the query asks for.
    server.routes().Get("/answer", [](const httplib::Request& req, httplib::Response& res) {
      // The status arrives as query text; every fetch sends an int, so std::stoi gets a number.
      res.status = std::stoi(req.get_param_value("status"));
      res.set_content(req.get_param_value("body"), req.get_param_value("type").c_str());
    });
    client = std::make_shared<HTTPClient>(*URL::parse(server.url("/")));
  }

  // The completion writes into `out` by reference, so it must run before the return; runUntilIdle
  // is what delivers it. If it never ran, `out` stays default-constructed.
  DataTaskResult fetch(int status, const std::string& type, const std::string& body) {
    DataTaskResult out;
    client->GET("answer", {{"status", status}, {"type", type}, {"body", body}},
                [&](const DataTaskResult& r) { out = r; });
    RunLoop::main().runUntilIdle();
    return out;
  }

  kvtest::TestServer server;
  std::shared_ptr<HTTPClient> client;
};

TEST_F(ResponseSerializerTest, JSONCheckAcceptsStatusAndContentTypeAsDocumented) {
  struct Case {
    int status;
    std::string type;
    std::string body;
    std::optional<Value> object;  // none: no object
    std::string errorDomain;      // empty: no error
    long errorCode;
  };
  const std::string url = net::kURLErrorDomain, json = net::kJSONErrorDomain;
  // A status outside the accepted range still parses a JSON body but adds kBadServerResponse (404,
  // 500). At 200, a non-JSON type gives kCannotDecodeContentData and a bare string like "OK" gives
  // a JSON reading error. Empty or whitespace-only bodies give neither an object nor an error,
  // whatever the type.
  const std::vector<Case> cases = {
      {200, "application/json", R"({"status":true,"data":[1,2]})", Value{{"status", true}, {"data", {1, 2}}}, "", 0},
      {201, "Text/JSON; charset=utf-8", "[1,\"二\"]", Value::array({1, "二"}), "", 0},
      {200, "text/javascript", "{}", Value::object(), "", 0},
      {404, "application/json", R"({"message":"gone"})", Value{{"message", "gone"}}, url,
       net::urlerror::kBadServerResponse},
      {500, "application/json", R"({"status":false})", Value{{"status", false}}, url,
       net::urlerror::kBadServerResponse},
      {500, "application/json", "{broken", std::nullopt, url, net::urlerror::kBadServerResponse},
      {500, "text/html", "<h1>oops</h1>", std::nullopt, url, net::urlerror::kBadServerResponse},
      {200, "text/html", "<html></html>", std::nullopt, url, net::urlerror::kCannotDecodeContentData},
      {200, "application/json", "{\"a\":", std::nullopt, json, net::kJSONReadingCorruptError},
      {200, "application/json", "\"OK\"", std::nullopt, json, net::kJSONReadingCorruptError},
      {200, "application/json", "", std::nullopt, "", 0},
      {200, "text/html", "", std::nullopt, "", 0},  // nothing to read, nothing to refuse
      {200, "application/json", " \r\n", std::nullopt, "", 0},
  };
  for (const Case& c : cases) {
    // Labels any failure with the row, e.g. "500 text/html [<h1>oops</h1>]".
    SCOPED_TRACE(std::to_string(c.status) + " " + c.type + " [" + c.body + "]");
    DataTaskResult r = fetch(c.status, c.type, c.body);
    ASSERT_TRUE(r.response);
    EXPECT_EQ(r.response->statusCode, c.status);
    // The raw body comes back unchanged in every row, whatever the serializer concluded.
    EXPECT_EQ(std::string(r.body.begin(), r.body.end()), c.body);
    if (c.object) {
      ASSERT_TRUE(r.object.json());
      EXPECT_EQ(*r.object.json(), *c.object);
    } else {
      EXPECT_TRUE(r.object.isNone());
    }
    if (c.errorDomain.empty()) {
      // gtest evaluates the streamed message only when the expectation fails, which is exactly
      // when `error` is set, so the dereference is reached only then.
      EXPECT_FALSE(r.error) << r.error->message;
    } else {
      ASSERT_TRUE(r.error);
      EXPECT_EQ(r.error->domain, c.errorDomain);
      EXPECT_EQ(r.error->code, c.errorCode);
    }
  }
}

// An app-side serializer on top of the JSON one, as the envelope serializer will be.
struct Envelope {
  bool status = false;
};

// Runs the base JSON reading first, then swaps only an object-shaped value for an Envelope.
// Arrays, unparsed bodies and the base's error pass through as they are.
class EnvelopeSerializer : public net::JSONResponseSerializer {
 public:
  net::SerializedResponse serialize(const net::HTTPResponse& response, const fnd::Data& body) const override {
    net::SerializedResponse out = JSONResponseSerializer::serialize(response, body);
    const Value* json = out.object.json();
    if (!json || !json->is_object()) return out;
    auto envelope = std::make_shared<Envelope>();
    // A missing "status" key reads as false.
    envelope->status = json->value("status", false);
    out.object = net::ResponseObject::fromObject(envelope);
    return out;
  }
};

TEST_F(ResponseSerializerTest, AnInstalledSerializersAppObjectReachesTheCompletion) {
  client->setResponseSerializer(std::make_shared<EnvelopeSerializer>());
  DataTaskResult ok = fetch(200, "application/json", R"({"status":true})");
  DataTaskResult refused = fetch(500, "application/json", R"({"status":false})");
  DataTaskResult raw = fetch(200, "application/json", "[1]");

  ASSERT_TRUE(ok.object.object<Envelope>());
  EXPECT_TRUE(ok.object.object<Envelope>()->status);
  // After the swap the JSON is gone, and the stored object is found only under its own type, not
  // under int.
  EXPECT_FALSE(ok.object.json());
  EXPECT_FALSE(ok.object.object<int>());  // only the type it was stored as

  // A 500 still carries the envelope, because the base result's error is kept alongside the
  // replaced object.
  ASSERT_TRUE(refused.object.object<Envelope>());
  EXPECT_FALSE(refused.object.object<Envelope>()->status);
  ASSERT_TRUE(refused.error);
  EXPECT_EQ(refused.error->code, net::urlerror::kBadServerResponse);

  // Not an envelope: the caller is handed the raw JSON and can tell.
  EXPECT_FALSE(raw.object.object<Envelope>());
  ASSERT_TRUE(raw.object.json());
  EXPECT_EQ(*raw.object.json(), Value::parse("[1]"));

  // With no serializer nothing is read: no object and no error, even for a JSON body.
  client->setResponseSerializer(nullptr);
  DataTaskResult unread = fetch(200, "application/json", "[1]");
  EXPECT_TRUE(unread.object.isNone());
  EXPECT_FALSE(unread.error);
  EXPECT_EQ(std::string(unread.body.begin(), unread.body.end()), "[1]");
}

// Reads the answer as JSON, but first hands the main thread `onMain` and waits for it to have
// run there: it can only run if the reading is not itself holding the main thread.
class MainThreadProbe : public net::JSONResponseSerializer {
 public:
  struct Seen {
    // Starts true so that a serialize that never ran fails the check that reading was off the main
    // thread.
    bool readOnMain = true;
    bool mainRanMeanwhile = false;
  };
  MainThreadProbe(std::shared_ptr<Seen> seen, std::function<void()> onMain)
      : seen_(std::move(seen)), onMain_(std::move(onMain)) {}

  net::SerializedResponse serialize(const net::HTTPResponse& response, const fnd::Data& body) const override {
    seen_->readOnMain = RunLoop::isMainThread();
    // The promise is shared so it stays alive for the posted task even after a timed-out wait has
    // returned.
    auto ran = std::make_shared<std::promise<void>>();
    std::future<void> done = ran->get_future();
    RunLoop::main().post([ran, onMain = onMain_] {
      if (onMain) onMain();
      ran->set_value();
    });
    // A safety net so a reading on the main thread fails the test instead of hanging it.
    seen_->mainRanMeanwhile = done.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    return JSONResponseSerializer::serialize(response, body);
  }

 private:
  std::shared_ptr<Seen> seen_;
  std::function<void()> onMain_;
};

TEST_F(ResponseSerializerTest, AnswersAreReadOffTheMainThreadAndACancelMeanwhileWins) {
  auto seen = std::make_shared<MainThreadProbe::Seen>();
  client->setResponseSerializer(std::make_shared<MainThreadProbe>(seen, nullptr));
  DataTaskResult read = fetch(200, "application/json", R"({"rows":[1,2,3]})");
  EXPECT_FALSE(seen->readOnMain);
  EXPECT_TRUE(seen->mainRanMeanwhile) << "the main thread was held while the answer was read";
  ASSERT_TRUE(read.object.json());
  EXPECT_EQ(*read.object.json(), Value::parse(R"({"rows":[1,2,3]})"));
  EXPECT_FALSE(read.error);

  // The caller gives up while its answer is being read: it hears of the cancel, not the answer.
  std::shared_ptr<net::DataTask> task;
  seen = std::make_shared<MainThreadProbe::Seen>();
  // The lambda captures `task` by reference. It is assigned before runUntilIdle lets the probe's
  // posted task run, so it is set when cancel() is called mid-read.
  client->setResponseSerializer(std::make_shared<MainThreadProbe>(seen, [&] { task->cancel(); }));
  std::optional<DataTaskResult> heard;
  int calls = 0;
  task = client->GET("answer", {{"status", 200}, {"type", "application/json"}, {"body", "[1]"}},
                     [&](const DataTaskResult& r) {
                       heard = r;
                       ++calls;
                     });
  RunLoop::main().runUntilIdle();
  EXPECT_TRUE(seen->mainRanMeanwhile);
  // Exactly one call: the cancel takes the answer's place rather than adding a second delivery.
  EXPECT_EQ(calls, 1);
  ASSERT_TRUE(heard && heard->error);
  EXPECT_EQ(heard->error->code, net::urlerror::kCancelled);
  EXPECT_TRUE(heard->object.isNone());
}

}  // namespace
