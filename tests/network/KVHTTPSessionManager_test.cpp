#include "network/KVHTTPSessionManager.h"

#include <leveldb/db.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "models/ServerModels.h"
#include "network/KVResponse.h"
#include "network/NetworkCacheManager.h"
#include "network/StoredAnswer.h"
#include "platform/foundation/date.h"
#include "platform/foundation/sandbox.h"
#include "platform/net/url_error.h"
#include "tests/network/network_test_env.h"

namespace {

using fnd::Value;
using kv::AnswerObject;
using kv::KVHTTPSessionManager;
using kvtest::AnswerServer;

// What one completion saw.
struct Seen {
  int calls = 0;
  AnswerObject object;
  std::optional<fnd::Error> error;

  KVHTTPSessionManager::Completion record() {
    return [this](const AnswerObject& o, const std::optional<fnd::Error>& e) {
      ++calls;
      object = o;
      error = e;
    };
  }
  std::string username() const {
    auto user = object.as<kv::UserModel>();
    return user && user->username ? *user->username : "(no user)";
  }
};

Value userEnvelope(const std::string& name) {
  return {{"status", true}, {"code", 0}, {"data", {{"didudozed", "20001"}, {"username", name}}}};
}

class SessionManagerTest : public kvtest::NetworkTestEnvironment {
 protected:
  void SetUp() override {
    NetworkTestEnvironment::SetUp();
    server = std::make_unique<AnswerServer>();
    server->setEnvelope("/api/user", userEnvelope("林小满"));
    manager = makeManager();
  }
  void TearDown() override {
    manager.reset();
    server.reset();
    NetworkTestEnvironment::TearDown();
  }

  std::shared_ptr<KVHTTPSessionManager> makeManager() {
    auto m = std::make_shared<KVHTTPSessionManager>(*fnd::URL::parse(server->url("/api")));
    m->setupResponseSerializer({{"user", &kv::UserModel::classInfo()}});
    return m;
  }

  // A GET run to its end.
  Seen get(const std::string& endpoint = "user", const Value& parameters = {{"page", 1}}) {
    Seen seen;
    manager->GET(endpoint, parameters, seen.record());
    loop.runUntilIdle();
    EXPECT_EQ(seen.calls, 1);
    return seen;
  }

  std::string keyOf(const std::string& pathAndQuery) {
    return KVHTTPSessionManager::answerKey(*fnd::URL::parse(server->url(pathAndQuery)));
  }

  std::unique_ptr<AnswerServer> server;
  std::shared_ptr<KVHTTPSessionManager> manager;
};

// A cached model leaves out what is at its class's defaults and restores equal: an empty text
// is not none, an empty list not none, a nested record at its defaults not none.
TEST(AnswerArchive, LeavesOutOnlyWhatIsAtItsDefaults) {
  std::vector<kv::ModelPtr> models;
  for (const auto& [cls, file] : {std::pair{"PictureModel", "picture.json"},
                                  {"PictureDetailModel", "picture_detail.json"},
                                  {"MessageDataModel", "message_list.json"}}) {
    std::ifstream in(kvtest::sourceDir() / "tests/fixtures/models" / file);
    auto model = kv::modelFromJSON(cls, Value::parse(in));
    ASSERT_TRUE(model.ok()) << file;
    models.push_back(*model);
  }
  for (const auto& [cls, json] :
       {std::pair{"PictureModel", Value{{"title", ""}, {"owner", Value::object()}, {"has_liked", false}, {"like", 0}}},
        {"RecommendModel", Value{{"themes", Value::array()}, {"users", {Value::object()}}, {"title", nullptr}}}}) {
    auto model = kv::modelFromJSON(cls, json);
    ASSERT_TRUE(model.ok()) << json.dump();
    ASSERT_FALSE(**model == *(*model)->modelClass().make());
    models.push_back(*model);
  }
  for (const auto& model : models) {
    SCOPED_TRACE(model->toJSON().dump());
    const AnswerObject answer(model);
    EXPECT_LT(Value::to_cbor(answer.archive()).size(), Value::to_cbor(kv::archiveValue(*model)).size());
    auto restored = AnswerObject::unarchive(answer.archive());
    ASSERT_TRUE(restored);
    EXPECT_EQ(*restored, answer);
  }
}

TEST_F(SessionManagerTest, FreshAnswersComeFromTheCacheAtOnceUntilTheWindowCloses) {
  manager->setTimeinFromCache(20);
  Seen first = get();
  ASSERT_FALSE(first.error) << first.error->message;
  EXPECT_EQ(first.username(), "林小满");
  EXPECT_EQ(server->count("/api/user"), 1);

  // Stored under the MD5 of the full URL, with its time, as the store keeps them.
  auto db = KVHTTPSessionManager::levelDB();
  ASSERT_TRUE(db);
  const std::string key = keyOf("/api/user?page=1");
  EXPECT_EQ(key.size(), 32u);
  EXPECT_EQ(db->get(key), kv::storedAnswerValue(first.object, kvtest::kTestEpoch));

  server->setEnvelope("/api/user", userEnvelope("Mika"));
  for (double wait : {0.0, 20.0}) {  // the window's end still serves
    loop.runFor(wait);
    Seen cached;
    EXPECT_EQ(manager->GET("user", {{"page", 1}}, cached.record()), nullptr);
    EXPECT_EQ(cached.calls, 1);  // inside the call
    EXPECT_FALSE(cached.error);
    EXPECT_EQ(cached.username(), "林小满");
  }
  EXPECT_EQ(server->count("/api/user"), 1);

  // Other parameters are another entry.
  EXPECT_EQ(get("user", {{"page", 2}}).username(), "Mika");
  EXPECT_EQ(server->count("/api/user"), 2);

  loop.runFor(0.5);  // past the window
  Seen late;
  EXPECT_NE(manager->GET("user", {{"page", 1}}, late.record()), nullptr);
  EXPECT_EQ(late.calls, 0);
  loop.runUntilIdle();
  EXPECT_EQ(late.username(), "Mika");
  EXPECT_EQ(server->count("/api/user"), 3);

  // Without a window every GET goes out, even with a fresh answer stored.
  manager->setTimeinFromCache(-1);
  get();
  EXPECT_EQ(server->count("/api/user"), 4);
}

TEST_F(SessionManagerTest, AStoredAnswerFromTheFutureIsNotServed) {
  manager->setTimeinFromCache(60);
  const Seen first = get();
  const std::string key = keyOf("/api/user?page=1");
  auto db = KVHTTPSessionManager::levelDB();
  // As after the clock was set back: the answer's time lies ahead of now, in an entry as
  // stored now and in one of an earlier version (the archive, its time apart).
  const std::function<void()> ahead[] = {
      [&] { db->put(key, kv::storedAnswerValue(first.object, kvtest::kTestEpoch + 5)); },
      [&] {
        db->put(key, kv::archiveValue(*first.object.model()));
        db->put("time" + key, kvtest::kTestEpoch + 5);
      },
  };
  int requests = 1;
  for (const auto& store : ahead) {
    store();
    EXPECT_NE(manager->GET("user", {{"page", 1}}, nullptr), nullptr);
    loop.runUntilIdle();
    EXPECT_EQ(server->count("/api/user"), ++requests);
  }
}

TEST_F(SessionManagerTest, AnswersStoredByAnEarlierVersionStillServeUntilReplaced) {
  // The archive in full under the key, its time apart: as earlier versions stored an answer.
  const std::string key = keyOf("/api/user?page=1");
  auto db = KVHTTPSessionManager::levelDB();
  auto user = kv::UserModel::fromJSON({{"didudozed", "20001"}, {"username", "旧版本"}});
  ASSERT_TRUE(user.ok());
  db->put(key, kv::archiveValue(**user));
  db->put("time" + key, kvtest::kTestEpoch);

  manager->setTimeinFromCache(20);
  Seen cached;
  EXPECT_EQ(manager->GET("user", {{"page", 1}}, cached.record()), nullptr);
  EXPECT_EQ(cached.username(), "旧版本");
  server->set("/api/user", AnswerServer::Reply::json("{}", 500));
  manager->setTimeinFromCache(-1);
  Seen failed = get();
  EXPECT_FALSE(failed.error);
  EXPECT_EQ(failed.username(), "旧版本");

  // A new answer takes its place, and the time apart goes.
  server->setEnvelope("/api/user", userEnvelope("林小满"));
  EXPECT_EQ(get().username(), "林小满");
  EXPECT_FALSE(db->has("time" + key));
  manager->setTimeinFromCache(20);
  Seen fresh;
  EXPECT_EQ(manager->GET("user", {{"page", 1}}, fresh.record()), nullptr);
  EXPECT_EQ(fresh.username(), "林小满");
}

TEST_F(SessionManagerTest, AStoredPageRestoresEqualAndTakesNoMoreRoomThanTheAnswer) {
  std::ifstream file(kvtest::sourceDir() / "tests/fixtures/devserver/timeline.json");
  const Value page = Value::parse(file)["variants"]["1"];
  ASSERT_TRUE(page.is_object());
  server->setEnvelope("/api/timeline", page);
  manager->setupResponseSerializer({{"timeline", &kv::TimelineModel::classInfo()}});
  const Seen first = get("timeline");
  ASSERT_FALSE(first.error);
  auto timeline = first.object.as<kv::TimelineModel>();
  ASSERT_TRUE(timeline);
  ASSERT_FALSE(timeline->pictures.empty());

  auto stored = KVHTTPSessionManager::levelDB()->get(keyOf("/api/timeline?page=1"));
  ASSERT_TRUE(stored);
  EXPECT_LE(Value::to_cbor(*stored).size(), page.dump().size());
  EXPECT_EQ(kv::answerFromStoredValue(*stored), first.object);
  manager->setTimeinFromCache(20);
  Seen cached;
  EXPECT_EQ(manager->GET("timeline", {{"page", 1}}, cached.record()), nullptr);
  EXPECT_EQ(cached.object, first.object);
}

TEST_F(SessionManagerTest, FailedGetsFallBackToTheStoredAnswerOfAnyAge) {
  enum class Failure { Status500, Timeout, Cancel, ServerDown };
  struct Case {
    const char* name;
    Failure failure;
    long code;  // the client's error, seen when nothing was stored
  };
  const Case cases[] = {
      {"HTTP 500", Failure::Status500, net::urlerror::kBadServerResponse},
      {"timeout", Failure::Timeout, net::urlerror::kTimedOut},
      {"cancelled", Failure::Cancel, net::urlerror::kCancelled},
      {"server down", Failure::ServerDown, net::urlerror::kCannotConnectToHost},  // last
  };
  int held = 0;
  // A GET of user?page=`page` that fails as `failure` says.
  auto failingGet = [&](Failure failure, int page) {
    Seen seen;
    switch (failure) {
      case Failure::Status500:
        server->set("/api/user", AnswerServer::Reply::json(userEnvelope("坏").dump(), 500));
        manager->GET("user", {{"page", page}}, seen.record());
        break;
      case Failure::Timeout:
        server->set("/api/user", AnswerServer::Reply::held());
        manager->setTimeoutInterval(0.2);  // real seconds: the server must be slow
        manager->GET("user", {{"page", page}}, seen.record());
        break;
      case Failure::Cancel: {
        server->set("/api/user", AnswerServer::Reply::held());
        auto task = manager->GET("user", {{"page", page}}, seen.record());
        EXPECT_TRUE(server->waitForHeld(++held));
        task->cancel();
        break;
      }
      case Failure::ServerDown:
        server.reset();  // nobody listens on the port any more; the URL stays the same
        manager->GET("user", {{"page", page}}, seen.record());
        break;
    }
    loop.runUntilIdle();
    return seen;
  };

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server->setEnvelope("/api/user", userEnvelope("林小满"));
    manager->setTimeoutInterval(30);
    ASSERT_FALSE(get("user", {{"page", 1}}).error);  // stored for page 1, not for page 2
    loop.runFor(3600);                               // any age, and no window, still fall back

    Seen bare = failingGet(c.failure, 2);
    ASSERT_EQ(bare.calls, 1);
    ASSERT_TRUE(bare.error);
    EXPECT_EQ(bare.error->domain, net::kURLErrorDomain);
    EXPECT_EQ(bare.error->code, c.code);
    // A refused status still brings its envelope along; the others bring nothing.
    EXPECT_EQ(bare.object.is<kv::KVResponse>(), c.failure == Failure::Status500);

    Seen fallback = failingGet(c.failure, 1);
    ASSERT_EQ(fallback.calls, 1);
    EXPECT_FALSE(fallback.error) << fallback.error->message;
    EXPECT_EQ(fallback.username(), "林小满");
  }
}

TEST_F(SessionManagerTest, RefusalsInTheEnvelopeAreServerErrorsAndStoreNothing) {
  struct Case {
    const char* name;
    std::string body;
    std::string message;
  };
  const Case cases[] = {
      {"status false with a message", R"({"status": false, "message": "请先登录"})", "请先登录"},
      {"status false without one", R"({"status": false, "code": 3})", "status = false"},
      {"status true without data", R"({"status": true, "message": "空"})", "空"},
      {"status true, data null", R"({"status": true, "data": null})", "status = false"},
      {"no status at all", R"({"data": {"username": "x"}})", "status = false"},
      {"an empty body", "", "status = false"},
  };
  // A stored answer exists; a refusal is still a refusal, not a reason to read it.
  ASSERT_FALSE(get("user", {{"page", 9}}).error);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server->set("/api/user", AnswerServer::Reply::json(c.body));
    server->set("/api/other", AnswerServer::Reply::json(c.body));
    for (const char* endpoint : {"user", "other"}) {
      Seen seen = get(endpoint, {{"page", 9}});
      ASSERT_TRUE(seen.error);
      EXPECT_EQ(seen.error->domain, kv::kServerErrorDomain);
      EXPECT_EQ(seen.error->code, -1);
      EXPECT_EQ(seen.error->message, c.message);
      EXPECT_TRUE(seen.object.is<kv::KVResponse>());
    }
    EXPECT_FALSE(KVHTTPSessionManager::levelDB()->has(keyOf("/api/other?page=9")));
  }
}

TEST_F(SessionManagerTest, UnmatchedPathsDeliverRawJSONAndAGetWithoutCompletionStoresNothing) {
  server->setEnvelope("/api/plain", {{"status", true}, {"data", {{"username", "raw"}}}});
  Seen raw = get("plain");
  ASSERT_FALSE(raw.error);
  ASSERT_TRUE(raw.object.isJSON());
  EXPECT_FALSE(raw.object.is<kv::UserModel>());
  EXPECT_EQ((*raw.object.json())["username"], "raw");

  // Without an envelope serializer there is no status to judge a GET by: a failure, not a guess.
  auto plain = std::make_shared<KVHTTPSessionManager>(*manager->baseURL());
  Seen unjudged;
  plain->GET("plain", nullptr, unjudged.record());
  loop.runUntilIdle();
  ASSERT_TRUE(unjudged.error);
  EXPECT_EQ(unjudged.error->domain, kv::kServerErrorDomain);
  EXPECT_TRUE(unjudged.object.isJSON());

  EXPECT_NE(manager->GET("user", {{"page", 5}}, nullptr), nullptr);
  loop.runUntilIdle();
  EXPECT_EQ(server->count("/api/user"), 1);
  EXPECT_FALSE(KVHTTPSessionManager::levelDB()->has(keyOf("/api/user?page=5")));
  EXPECT_FALSE(KVHTTPSessionManager::levelDB()->has("time" + keyOf("/api/user?page=5")));
}

TEST_F(SessionManagerTest, RemovingATasksAnswerUsesTheURLItWasStoredUnder) {
  // The server moves the endpoint: the answer arrives from another URL.
  server->set("/api/old", AnswerServer::Reply::redirectTo("/api/user?moved=1"));
  manager->setTimeinFromCache(20);
  Seen first;
  auto task = manager->GET("old", {{"page", 1}}, first.record());
  ASSERT_TRUE(task);
  loop.runUntilIdle();
  ASSERT_FALSE(first.error);
  EXPECT_EQ(first.username(), "林小满");  // matched by the final URL's path
  EXPECT_EQ(task->currentURL().path(), "/api/user");

  const std::string key = keyOf("/api/old?page=1");
  ASSERT_TRUE(KVHTTPSessionManager::levelDB()->has(key));
  KVHTTPSessionManager::removeCacheWithDataTask(task);
  EXPECT_FALSE(KVHTTPSessionManager::levelDB()->has(key));

  // Inside the window, yet the next GET goes out; its answer is stored again and serves.
  Seen second;
  auto again = manager->GET("old", {{"page", 1}}, second.record());
  EXPECT_NE(again, nullptr);
  loop.runUntilIdle();
  EXPECT_EQ(server->count("/api/old"), 2);
  Seen cached;
  EXPECT_EQ(manager->GET("old", {{"page", 1}}, cached.record()), nullptr);
  // No task (the cache answered): nothing to remove, nothing removed.
  KVHTTPSessionManager::removeCacheWithDataTask(nullptr);
  EXPECT_TRUE(KVHTTPSessionManager::levelDB()->has(key));
}

TEST_F(SessionManagerTest, PostsHandOverTheEnvelopeAsItArrivesAndAreNeverCached) {
  server->setEnvelope("/api/follow", {{"status", false}, {"code", 22}, {"message", "已关注"}});
  Seen refused;
  manager->POST("follow", {{"to_user", "20001"}}, refused.record());
  loop.runUntilIdle();
  EXPECT_FALSE(refused.error);
  auto envelope = refused.object.as<kv::KVResponse>();
  ASSERT_TRUE(envelope);
  EXPECT_FALSE(envelope->status);
  EXPECT_EQ(envelope->code, 22);
  EXPECT_EQ(envelope->message, "已关注");

  // The client's errors are the only failures; nothing is stored and nothing read.
  server->set("/api/follow", AnswerServer::Reply::json(R"({"status": false})", 503));
  Seen failed;
  manager->POST("follow", {{"to_user", "20001"}}, failed.record());
  loop.runUntilIdle();
  ASSERT_TRUE(failed.error);
  EXPECT_EQ(failed.error->code, net::urlerror::kBadServerResponse);
  EXPECT_EQ(server->lastTarget("/api/follow"), "/api/follow");  // parameters in the body
}

// Emptying the cache, as a logout does, also keeps out the answers of GETs already on their way:
// they were asked with parameters of what may be an ended session.
TEST_F(SessionManagerTest, RemovingAllAnswersDropsTheStoredOnesAndThoseStillOnTheirWay) {
  get("user", {{"page", 1}});
  auto held = AnswerServer::Reply::json(userEnvelope("Mika").dump());
  held.hold = true;
  server->set("/api/user", held);
  Seen late;
  ASSERT_NE(manager->GET("user", {{"page", 2}}, late.record()), nullptr);
  ASSERT_TRUE(server->waitForHeld(1));

  ASSERT_TRUE(kv::NetworkCacheManager::sharedManager()->removeAllAnswers().ok());
  server->release();
  loop.runUntilIdle();
  EXPECT_EQ(late.username(), "Mika") << "the answer still reaches its caller";
  auto db = KVHTTPSessionManager::levelDB();
  ASSERT_TRUE(db);
  EXPECT_FALSE(db->has(keyOf("/api/user?page=1")));
  EXPECT_FALSE(db->has(keyOf("/api/user?page=2")));

  // GETs sent afterwards are stored as before.
  server->setEnvelope("/api/user", userEnvelope("阿澈"));
  get("user", {{"page", 3}});
  EXPECT_TRUE(db->has(keyOf("/api/user?page=3")));
}

// After the user's own change the answers that showed the state before it are forgotten: one
// URL's, or every answer of a path, those of an earlier run included. A forgotten answer serves
// neither within its window nor for a failed GET, and a GET on its way when its answer was
// forgotten (it may have read the server before the change) stores nothing. Answers of other
// paths, and of GETs sent afterwards, serve as before.
TEST_F(SessionManagerTest, ForgottenAnswersServeNothingAndThoseOnTheirWayAreNotStored) {
  server->setEnvelope("/api/other", userEnvelope("别处"));
  manager->setupResponseSerializer({{"user", &kv::UserModel::classInfo()}, {"other", &kv::UserModel::classInfo()}});
  manager->setTimeinFromCache(60);
  auto cache = [] { return kv::NetworkCacheManager::sharedManager(); };
  // Whether a GET is answered from the cache, at once.
  auto served = [&](const std::string& endpoint, int page) {
    Seen seen;
    const bool atOnce = manager->GET(endpoint, {{"page", page}}, seen.record()) == nullptr;
    loop.runUntilIdle();
    return atOnce && seen.calls == 1;
  };
  int heldSoFar = 0;
  // A GET of user?page=`page` whose answer the server holds until `forget` has run.
  auto forgottenOnItsWay = [&](int page, const std::function<void()>& forget) {
    auto held = AnswerServer::Reply::json(userEnvelope("旧").dump());
    held.hold = true;
    server->set("/api/user", held);
    Seen late;
    EXPECT_NE(manager->GET("user", {{"page", page}}, late.record()), nullptr);
    EXPECT_TRUE(server->waitForHeld(++heldSoFar));
    forget();
    server->release();
    loop.runUntilIdle();
    EXPECT_EQ(late.username(), "旧") << "the answer still reaches its caller";
    server->setEnvelope("/api/user", userEnvelope("林小满"));
    return !served("user", page);
  };

  // One URL.
  get("user", {{"page", 1}});
  get("user", {{"page", 2}});
  cache()->forgetAnswer(keyOf("/api/user?page=1"));
  EXPECT_FALSE(served("user", 1));
  EXPECT_TRUE(served("user", 2));
  EXPECT_TRUE(forgottenOnItsWay(3, [&] { cache()->forgetAnswer(keyOf("/api/user?page=3")); }));

  // A path: a page of an earlier run and one of this run, each also for a GET that fails.
  restart();
  manager->setTimeinFromCache(60);
  get("user", {{"page", 4}});
  get("other", {{"page", 1}});
  cache()->forgetAnswersOfPath("/api/user");
  server->set("/api/user", AnswerServer::Reply::json(userEnvelope("坏").dump(), 500));
  for (int page : {2, 4}) {
    SCOPED_TRACE(page);
    EXPECT_FALSE(served("user", page));
    Seen failed = get("user", {{"page", page}});
    EXPECT_TRUE(failed.error) << "no stored answer stands in";
  }
  EXPECT_TRUE(served("other", 1));
  server->setEnvelope("/api/user", userEnvelope("林小满"));
  EXPECT_TRUE(forgottenOnItsWay(5, [&] { cache()->forgetAnswersOfPath("/api/user"); }));

  // Answers of GETs sent afterwards are stored and serve.
  get("user", {{"page", 4}});
  EXPECT_TRUE(served("user", 4));
}

TEST_F(SessionManagerTest, TheAnswerCacheSurvivesARestart) {
  manager->setTimeinFromCache(60);
  Seen first = get();
  ASSERT_FALSE(first.error);
  restart();  // a new launch on the same home: a new cache manager reopens the database
  ASSERT_TRUE(KVHTTPSessionManager::levelDB());

  loop.runFor(30);
  Seen cached;
  EXPECT_EQ(manager->GET("user", {{"page", 1}}, cached.record()), nullptr);
  EXPECT_EQ(server->count("/api/user"), 1);
  ASSERT_EQ(cached.calls, 1);
  EXPECT_EQ(cached.object, first.object);
}

TEST_F(SessionManagerTest, ACorruptDatabaseIsMadeAnewAndAnUnopenableOneIsNoCache) {
  manager->setTimeinFromCache(60);
  ASSERT_FALSE(get().error);
  restart();
  const auto folder = fnd::Sandbox::library() / "urlcache";
  std::ofstream(folder / "CURRENT", std::ios::trunc) << "garbage";

  Seen afterCorruption = get();  // a miss: asked again, answered, stored in the new database
  EXPECT_FALSE(afterCorruption.error);
  EXPECT_EQ(server->count("/api/user"), 2);
  EXPECT_FALSE(kv::NetworkCacheManager::sharedManager()->openError());
  EXPECT_EQ(manager->GET("user", {{"page", 1}}, nullptr), nullptr);

  // Held by someone else: no cache at all, yet requests work and nothing breaks.
  restart();
  auto holder = net::LevelDB::open("urlcache");
  ASSERT_TRUE(holder.ok());
  Seen uncached = get();
  EXPECT_FALSE(uncached.error);
  EXPECT_EQ(uncached.username(), "林小满");
  EXPECT_EQ(server->count("/api/user"), 3);
  EXPECT_FALSE(KVHTTPSessionManager::levelDB());
  EXPECT_TRUE(kv::NetworkCacheManager::sharedManager()->openError());
  KVHTTPSessionManager::removeCacheWithDataTask(manager->GET("user", {{"page", 1}}, nullptr));
  loop.runUntilIdle();
}

// The answers are the signed-in user's, so the cache is the owner's alone: when made, when an
// earlier version left it readable by all, and when it is made anew after corruption.
TEST_F(SessionManagerTest, TheAnswerCacheIsOwnerOnlyAndSoIsOneMadeBefore) {
  const auto folder = fnd::Sandbox::library() / "urlcache";
  {
    leveldb::Options options;
    options.create_if_missing = true;
    leveldb::DB* raw = nullptr;
    ASSERT_TRUE(leveldb::DB::Open(options, folder.string(), &raw).ok());
    std::unique_ptr<leveldb::DB> db(raw);
    ASSERT_TRUE(db->Put({}, "answer", "of another request").ok());
  }
  ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    ASSERT_EQ(::chmod(entry.path().c_str(), 0644), 0);

  auto expectOwnerOnly = [&] {
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      ASSERT_EQ(::stat(entry.path().c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0600u) << entry.path().filename();
      ++files;
    }
    EXPECT_GE(files, 4);
  };

  restart();
  ASSERT_FALSE(get().error);  // opens the old cache and stores an answer in it
  expectOwnerOnly();

  restart();
  std::ofstream(folder / "CURRENT", std::ios::trunc) << "garbage";
  ASSERT_FALSE(get().error);  // made anew, folder and all
  ASSERT_FALSE(kv::NetworkCacheManager::sharedManager()->openError());
  expectOwnerOnly();
}

TEST_F(SessionManagerTest, AStoredValueThatDoesNotRestoreIsAMiss) {
  const std::string key = keyOf("/api/user?page=1");
  auto cbor = [](const Value& v) {
    auto bytes = Value::to_cbor(v);
    return std::string(bytes.begin(), bytes.end());
  };
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"not CBOR", std::string("\xff\x01 junk", 7)},
      {"an archive of an unknown class", cbor({{"class", "GoneModel"}, {"json", Value::object()}})},
      {"a size beyond memory", std::string("\x9b\x7f\xff\xff\xff\xff\xff\xff\xfe", 9)},
      {"an answer of an unknown class with its time",
       cbor({{"time", kvtest::kTestEpoch}, {"answer", {{"class", "GoneModel"}, {"json", Value::object()}}}})},
      {"an answer with a time that is no number",
       cbor({{"time", "now"}, {"answer", kv::archiveValue(**kv::UserModel::fromJSON({{"username", "x"}}))}})},
  };
  int requests = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Written underneath a closed cache: a fresh time, an unreadable answer.
    restart();
    {
      leveldb::Options options;
      options.create_if_missing = true;
      leveldb::DB* raw = nullptr;
      ASSERT_TRUE(leveldb::DB::Open(options, (fnd::Sandbox::library() / "urlcache").string(), &raw).ok());
      std::unique_ptr<leveldb::DB> db(raw);
      ASSERT_TRUE(db->Put({}, key, c.bytes).ok());
      ASSERT_TRUE(db->Put({}, "time" + key, cbor(fnd::Date::now().timeIntervalSince1970())).ok());
    }
    // A failure finds no stored answer to fall back on.
    server->set("/api/user", AnswerServer::Reply::json("{}", 500));
    Seen failed = get();
    ++requests;
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(failed.error->code, net::urlerror::kBadServerResponse);

    // Inside the window, yet asked again; the answer replaces the unreadable one.
    server->setEnvelope("/api/user", userEnvelope("林小满"));
    manager->setTimeinFromCache(60);
    Seen fresh = get();
    EXPECT_FALSE(fresh.error);
    EXPECT_EQ(server->count("/api/user"), ++requests);
    auto stored = KVHTTPSessionManager::levelDB()->get(key);
    ASSERT_TRUE(stored);
    EXPECT_EQ(kv::answerFromStoredValue(*stored), fresh.object);
    manager->setTimeinFromCache(-1);
  }
}

}  // namespace
