#include "network/KVHTTPRequest.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "models/ServerModels.h"
#include "network/KVNetworkConfigManager.h"
#include "network/KVResponse.h"
#include "platform/foundation/settings.h"
#include "platform/net/url_error.h"
#include "tests/network/network_test_env.h"
#include "tools/devserver/devserver.h"

namespace {

using fnd::Value;
using kv::AnswerObject;
using kv::KVHTTPRequest;
namespace fs = std::filesystem;

// Requests signed by the app against the development server, over a sample folder of the
// test's own (two fixed timeline pages plus answers for the cases below).
class RequestTest : public kvtest::NetworkTestEnvironment {
 protected:
  void SetUp() override {
    NetworkTestEnvironment::SetUp();
    const fs::path data = scratch("devdata");
    fs::create_directories(data / "api");
    fs::copy_file(kvtest::sourceDir() / "tests/fixtures/devserver/timeline.json", data / "api/timeline.json");
    write(data / "api/follow.json", {{"status", false}, {"code", 22}, {"message", "已关注"}});
    write(data / "api/rs_action.json", {{"status", true}, {"code", 0}, {"message", "ok"}, {"data", {{"point", 5}}}});
    write(data / "api/recommend.json",
          {{"status", true},
           {"has_more", true},
           {"data", {{{"didudozed", "20001"}, {"username", "林小满"}}, {{"didudozed", "20002"}}}}});

    auto keys = kv::signingKeys(fnd::Settings::shared());
    server = std::make_unique<devserver::DevServer>(devserver::Options{
        .dataDir = data, .appId = keys.appId, .secret = keys.secret, .port = 0, .log = [this](const std::string& line) {
          std::lock_guard lock(logMutex);
          log.push_back(line);
          logged.notify_all();
        }});
    auto started = server->start();
    ASSERT_TRUE(started.ok()) << started.error().message;
    useSiteRoot(server->port());
  }
  void TearDown() override {
    server.reset();
    NetworkTestEnvironment::TearDown();
  }

  static void write(const fs::path& file, const Value& json) { std::ofstream(file) << json.dump(); }

  // The server writes a request's log line just after its answer, so the client may see the
  // answer first: wait (bounded) for the line, or stop the server for the complete log.
  bool waitForLines(size_t count) {
    std::unique_lock lock(logMutex);
    return logged.wait_for(lock, std::chrono::seconds(5), [&] { return log.size() >= count; });
  }
  size_t linesOnceStopped() {
    server->stop();
    std::lock_guard lock(logMutex);
    return log.size();
  }
  std::string lastLine() {
    std::lock_guard lock(logMutex);
    return log.empty() ? "" : log.back();
  }

  std::unique_ptr<devserver::DevServer> server;
  std::mutex logMutex;
  std::condition_variable logged;
  std::vector<std::string> log;
};

TEST_F(RequestTest, SignedGetMapsIntoTheTableClassAndIsThenAnsweredFromTheCache) {
  auto request = std::make_shared<KVHTTPRequest>(kv::ModelClassTable{{"timeline", &kv::TimelineModel::classInfo()}});
  request->setTimeoutInterval(20);
  request->setTimeinFromCache(30);

  std::shared_ptr<kv::TimelineModel> page;
  std::optional<fnd::Error> failure;
  auto task = request->getRequest<kv::TimelineModel>(
      "timeline", {{"page", 1}}, [&](const auto& model) { page = model; }, [&](const fnd::Error& e) { failure = e; });
  ASSERT_TRUE(task);
  EXPECT_EQ(task->originalRequest().timeoutInterval, 20);
  loop.runUntilIdle();
  ASSERT_FALSE(failure) << failure->message;  // the server checked the signature
  ASSERT_TRUE(waitForLines(1));
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->has_more);
  ASSERT_EQ(page->pictures.size(), 2u);
  EXPECT_EQ(page->pictures[0]->title, "搪瓷杯");
  EXPECT_EQ(page->pictures[0]->owner->username, "林小满");
  EXPECT_NE(lastLine().find("appid"), std::string::npos) << lastLine();
  EXPECT_NE(lastLine().find("sign"), std::string::npos) << lastLine();

  // Within the window: answered inside the call, no task, nothing sent.
  loop.runFor(29);
  std::shared_ptr<kv::TimelineModel> cached;
  EXPECT_EQ(request->getRequest<kv::TimelineModel>(
                "timeline", {{"page", 1}}, [&](const auto& model) { cached = model; }, nullptr),
            nullptr);
  ASSERT_TRUE(cached);
  EXPECT_EQ(*cached, *page);

  // A GET without callbacks is still stored.
  request->getRequest("timeline", {{"page", 2}}, nullptr, nullptr);
  loop.runUntilIdle();
  int served = 0;
  EXPECT_EQ(
      request->getRequest(
          "timeline", {{"page", 2}}, [&](const AnswerObject& o) { served += o.is<kv::TimelineModel>(); }, nullptr),
      nullptr);
  EXPECT_EQ(served, 1);

  // The stored answer of a request the cache answered (no task names it) can still be dropped:
  // the next GET of that page goes to the server, the other page is still answered at once.
  request->removeCacheWithRequest("timeline", {{"page", 1}});
  EXPECT_NE(request->getRequest("timeline", {{"page", 1}}, nullptr, nullptr), nullptr);
  EXPECT_EQ(request->getRequest("timeline", {{"page", 2}}, nullptr, nullptr), nullptr);
  loop.runUntilIdle();
  EXPECT_EQ(linesOnceStopped(), 3u);  // the answers from the cache sent nothing
}

TEST_F(RequestTest, AnArrayPayloadMapsIntoItsWrapperAndAMismatchIsAFailure) {
  auto request = std::make_shared<KVHTTPRequest>(
      kv::ModelClassTable{{"recommend", &kv::DiscoverDataModel::classInfo()}});
  std::shared_ptr<kv::DiscoverDataModel> users;
  request->getRequest<kv::DiscoverDataModel>(
      "recommend", {{"page", 1}}, [&](const auto& model) { users = model; }, nullptr);
  // A path without a class gives raw JSON: it reaches a plain caller as JSON and a caller that
  // requires a model as a failure.
  AnswerObject raw;
  std::optional<fnd::Error> mismatch;
  request->getRequest(
      "timeline", {{"page", 1}}, [&](const AnswerObject& o) { raw = o; }, nullptr);
  request->getRequest<kv::TimelineModel>(
      "timeline", {{"page", 1}}, [](const auto&) { FAIL(); }, [&](const fnd::Error& e) { mismatch = e; });
  loop.runUntilIdle();

  ASSERT_TRUE(users);
  EXPECT_TRUE(users->has_more);  // from the top level of the answer
  ASSERT_EQ(users->data.size(), 2u);
  EXPECT_EQ(users->data[0]->username, "林小满");
  ASSERT_TRUE(raw.isJSON());
  EXPECT_FALSE(raw.is<kv::TimelineModel>());
  EXPECT_EQ((*raw.json())["pictures"].size(), 2u);
  ASSERT_TRUE(mismatch);
  EXPECT_EQ(mismatch->domain, kv::kModelErrorDomain);
  EXPECT_EQ(mismatch->message, "The answer of \"timeline\" is raw JSON, not a TimelineModel");
}

TEST_F(RequestTest, PostsReachSuccessWithTheEnvelopeOrTheRawDictionary) {
  // A refusal in the envelope is a successful POST.
  auto request = std::make_shared<KVHTTPRequest>(kv::ModelClassTable{{"follow", &kv::UserModel::classInfo()}});
  std::shared_ptr<kv::KVResponse> refusal;
  request->postRequest<kv::KVResponse>(
      "follow", {{"to_user", "20002"}}, [&](const auto& envelope) { refusal = envelope; },
      [](const fnd::Error& e) { FAIL() << e.message; });

  // Made with `manager` and not kept: the request still runs and hands over the dictionary.
  AnswerObject dictionary;
  std::optional<fnd::Error> notAnEnvelope;
  KVHTTPRequest::manager()->postRequest(
      "rs_action", {{"type", 1}}, [&](const AnswerObject& o) { dictionary = o; },
      [](const fnd::Error& e) { FAIL() << e.message; });
  KVHTTPRequest::manager()->postRequest<kv::KVResponse>(
      "rs_action", {{"type", 1}}, [](const auto&) { FAIL(); }, [&](const fnd::Error& e) { notAnEnvelope = e; });
  loop.runUntilIdle();

  ASSERT_TRUE(refusal);
  EXPECT_FALSE(refusal->status);
  EXPECT_EQ(refusal->code, 22);
  EXPECT_EQ(refusal->message, "已关注");
  ASSERT_TRUE(refusal->HTTPResponse);
  EXPECT_EQ(refusal->HTTPResponse->statusCode, 200);

  ASSERT_TRUE(dictionary.isJSON());
  EXPECT_EQ(*dictionary.json(), (Value{{"status", true}, {"code", 0}, {"message", "ok"}, {"data", {{"point", 5}}}}));
  ASSERT_TRUE(notAnEnvelope);
  EXPECT_EQ(notAnEnvelope->domain, kv::kModelErrorDomain);
  EXPECT_EQ(linesOnceStopped(), 3u);
}

TEST_F(RequestTest, AWriteWhoseAnswerIsLostIsSettledByItsReadBack) {
  // Only an answer lost on its way leaves the outcome open; the read-back then decides it. What
  // the server answered, and a server never reached, are reported as they are.
  using Kind = devserver::Fault::Kind;
  enum class Outcome { Success, CarriedOut, Failure };
  struct Case {
    const char* what;
    std::optional<Kind> fault;  // none: nobody listens any more
    bool held;                  // what a read-back finds
    Outcome expected;
    bool readBack;
  };
  const Case cases[] = {
      {"connection closed, the server holds the write", Kind::Drop, true, Outcome::CarriedOut, true},
      {"connection closed, the server does not hold it", Kind::Drop, false, Outcome::Failure, true},
      {"answer cut short, not held", Kind::CutShort, false, Outcome::Failure, true},
      {"refused", Kind::Refuse, true, Outcome::Success, false},
      {"HTTP 500", Kind::Error, true, Outcome::Failure, false},
      {"no server", std::nullopt, true, Outcome::Failure, false},  // last: stops the server
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.fault) server->faults().add("rs_action", {.kind = *c.fault});
    else server->stop();
    std::vector<Outcome> outcomes;
    std::optional<fnd::Error> failure;
    int readBacks = 0;
    KVHTTPRequest::manager()->postRequest(
        "rs_action", {{"type", 1}}, [&](const AnswerObject&) { outcomes.push_back(Outcome::Success); },
        [&](const fnd::Error& e) {
          outcomes.push_back(Outcome::Failure);
          failure = e;
        },
        {.readBack =
             [&, held = c.held](KVHTTPRequest::Settle settle) {
               ++readBacks;
               settle(KVHTTPRequest::outcomeOf(true, held));
             },
         .carriedOut = [&](const Value&) { outcomes.push_back(Outcome::CarriedOut); }});
    loop.runUntilIdle();
    EXPECT_EQ(outcomes, std::vector<Outcome>{c.expected});
    EXPECT_EQ(readBacks, c.readBack ? 1 : 0);
    if (failure) {
      EXPECT_EQ(KVHTTPRequest::isAnswerLost(*failure), c.readBack) << failure->message;
    }
  }
}

// The lost-answer policy on the virtual clock: a reading that cannot decide (nothing found after
// a timeout, a read that failed after any loss) is made once more, later, before anything is
// shown; a write still unread then fails but stays unknown, and a send of the same write reads
// the earlier one back before it goes.
TEST_F(RequestTest, ALostWriteIsShownOnlyOnceItsOutcomeIsKnownAndAnUnknownOneIsReadBackBeforeItIsSentAgain) {
  using Outcome = KVHTTPRequest::WriteOutcome;
  constexpr auto C = Outcome::CarriedOut, N = Outcome::NotCarriedOut, U = Outcome::Unread;
  enum class Shown { CarriedOut, Failure, Sent };
  struct Case {
    const char* what;
    long code;
    std::vector<Outcome> reads;  // what each reading finds, in turn (the retry's check last)
    Shown shown;
    double after;                               // seconds from the loss until the outcome is shown
    bool kept;                                  // unknown after: a retry reads it back first
    std::optional<Shown> retry = std::nullopt;  // then the same write sent again
  };
  const double grace = KVHTTPRequest::kTimedOutWriteGrace, delay = KVHTTPRequest::kUnreadWriteDelay;
  const long closed = net::urlerror::kNetworkConnectionLost, timedOut = net::urlerror::kTimedOut;
  const Case cases[] = {
      {"closed, held", closed, {C}, Shown::CarriedOut, 0, false},
      {"closed, not held: a retry simply sends", closed, {N}, Shown::Failure, 0, false, Shown::Sent},
      {"closed, unread, then held", closed, {U, C}, Shown::CarriedOut, delay, false},
      {"closed, unread, then not held", closed, {U, N}, Shown::Failure, delay, false},
      {"timed out, held at once", timedOut, {C}, Shown::CarriedOut, 0, false},
      {"timed out, stored meanwhile", timedOut, {N, C}, Shown::CarriedOut, grace, false},
      {"timed out, never stored", timedOut, {N, N}, Shown::Failure, grace, false},
      {"timed out, unread, then held", timedOut, {U, C}, Shown::CarriedOut, grace, false},
      {"unread twice, the retry finds it landed", closed, {U, U, C}, Shown::Failure, delay, true, Shown::CarriedOut},
      {"unread twice, the retry finds it did not", closed, {U, U, N}, Shown::Failure, delay, true, Shown::Sent},
      {"unread twice, the retry cannot read either", closed, {U, U, U}, Shown::Failure, delay, true, Shown::Failure},
      {"timed out, unread twice, then landed", timedOut, {U, U, C}, Shown::Failure, grace, true, Shown::CarriedOut},
      {"HTTP error: the server answered", net::urlerror::kBadServerResponse, {}, Shown::Failure, 0, false},
  };
  int send = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case its own write: the same endpoint, another picture.
    const Value parameters = {{"didudozed", "10086"}, {"token", "t"}, {"picid", std::to_string(++send)}};
    const std::string write = KVHTTPRequest::writeKey("rs_action", parameters);
    std::vector<Shown> shown;
    size_t reads = 0;
    auto readBack = [&](KVHTTPRequest::Settle settle) {
      ASSERT_LT(reads, c.reads.size());
      settle(c.reads[reads++]);
    };
    KVHTTPRequest::LostAnswer lost{.readBack = readBack,
                                   .carriedOut = [&](const Value&) { shown.push_back(Shown::CarriedOut); }};
    KVHTTPRequest::settleLostAnswer(
        fnd::Error{net::kURLErrorDomain, c.code, c.what}, lost,
        [&](const fnd::Error&) { shown.push_back(Shown::Failure); }, write);
    if (c.after > 0) {
      loop.runFor(c.after - 1);
      EXPECT_TRUE(shown.empty()) << "shown before the outcome could be known";
    }
    loop.runFor(2);
    EXPECT_EQ(shown, std::vector<Shown>{c.shown});
    EXPECT_EQ(KVHTTPRequest::isUnsettled(write), c.kept);
    if (!c.retry) {
      EXPECT_EQ(reads, c.reads.size());
      continue;
    }
    // The user sends the same write again (a fresh token changes nothing).
    Value again = parameters;
    again["token"] = "t2";
    shown.clear();
    // A fault that changes nothing but tells whether the request arrived.
    server->faults().add("rs_action", {.kind = devserver::Fault::Kind::Delay, .seconds = 0});
    KVHTTPRequest::manager()->postRequest(
        "rs_action", again, [&](const AnswerObject&) { shown.push_back(Shown::Sent); },
        [&](const fnd::Error&) { shown.push_back(Shown::Failure); }, lost);
    loop.runUntilIdle();
    EXPECT_EQ(shown, std::vector<Shown>{*c.retry});
    EXPECT_EQ(reads, c.reads.size());
    EXPECT_EQ(!server->faults().pending("rs_action"), *c.retry == Shown::Sent) << "sent only when it never landed";
    server->faults().clear();
    EXPECT_EQ(KVHTTPRequest::isUnsettled(write), *c.retry == Shown::Failure) << "still unknown";
  }
}

// What names an unsettled write, how many are kept, and that they can all be forgotten.
TEST_F(RequestTest, UnsettledWritesAreKeptByWhatTheySendBoundedAndForgotten) {
  const Value like = {{"didudozed", "10086"}, {"token", "a"}, {"type", "0"}, {"picid", "10410"}};
  Value signedAgain = like;
  signedAgain["token"] = "b";
  signedAgain["sign"] = "x";
  signedAgain["appid"] = "y";
  EXPECT_EQ(KVHTTPRequest::writeKey("add_user_event", like), KVHTTPRequest::writeKey("add_user_event", signedAgain));
  Value another = like;
  another["didudozed"] = "20001";
  EXPECT_NE(KVHTTPRequest::writeKey("add_user_event", like), KVHTTPRequest::writeKey("add_user_event", another));
  EXPECT_NE(KVHTTPRequest::writeKey("add_user_event", like), KVHTTPRequest::writeKey("rs_action", like));

  // Unread twice, each on its own picture, one more than are kept.
  const KVHTTPRequest::LostAnswer unread{
      .readBack = [](KVHTTPRequest::Settle settle) { settle(KVHTTPRequest::WriteOutcome::Unread); },
      .carriedOut = nullptr};
  std::vector<std::string> writes;
  for (size_t i = 0; i <= KVHTTPRequest::kUnsettledWriteLimit; ++i) {
    Value parameters = like;
    parameters["picid"] = std::to_string(i);
    writes.push_back(KVHTTPRequest::writeKey("add_user_event", parameters));
    KVHTTPRequest::settleLostAnswer(fnd::Error{net::kURLErrorDomain, net::urlerror::kNetworkConnectionLost, "lost"},
                                    unread, nullptr, writes.back());
  }
  loop.runFor(KVHTTPRequest::kUnreadWriteDelay + 1);
  EXPECT_FALSE(KVHTTPRequest::isUnsettled(writes.front())) << "the oldest pushed out";
  for (size_t i = 1; i < writes.size(); ++i) EXPECT_TRUE(KVHTTPRequest::isUnsettled(writes[i]));
  KVHTTPRequest::forgetUnsettledWrites();
  for (const auto& write : writes) EXPECT_FALSE(KVHTTPRequest::isUnsettled(write));
}

TEST_F(RequestTest, EndpointsResolveAgainstTheServerTakenAtCreation) {
  const std::string root = "http://127.0.0.1:" + std::to_string(server->port());
  auto production = KVHTTPRequest::manager();
  kv::KVNetworkConfigManager::sharedManager()->setTestAPI(true);
  auto test = KVHTTPRequest::manager();

  struct Case {
    const char* endpoint;
    std::string expected;
  };
  const Case cases[] = {
      {"timeline", root + "/api/timeline"},
      {"collect/picture", root + "/api/collect/picture"},
      {"/share/picture", root + "/share/picture"},
      {"http://other.example/x?y=1", "http://other.example/x?y=1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.endpoint);
    EXPECT_EQ(production->urlForEndpoint(c.endpoint)->absoluteString(), c.expected);
  }
  EXPECT_EQ(production->baseURL()->absoluteString(), root + "/api/");
  EXPECT_EQ(test->baseURL()->absoluteString(), "http://test.127.0.0.1:" + std::to_string(server->port()) + "/api/");
  EXPECT_EQ(KVHTTPRequest::classBaseURL()->absoluteString(),
            "http://test.127.0.0.1:" + std::to_string(server->port()) + "/api");
}

}  // namespace
