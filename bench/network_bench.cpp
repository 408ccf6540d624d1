// The answer path of a feed page: a 20-picture "timeline" page mapped into its wrapper model
// (from parsed JSON, and from the body bytes through the response serializer), and the same
// page answered by a GET from the leveldb answer cache inside its window (restore included),
// beside its anchor: a plain get of the stored entry from the same database and the decode of
// those bytes into the page. Its counters: the stored entry's size beside the answer's body
// ("stored / answer", goal: at most 1). Run with --benchmark_repetitions=5 for min, median and
// max.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "models/ServerModels.h"
#include "network/KVHTTPSessionManager.h"
#include "network/KVModelResponseSerializer.h"
#include "network/KVResponse.h"
#include "network/StoredAnswer.h"
#include "platform/foundation/date.h"
#include "platform/foundation/environment.h"
#include "platform/net/level_db.h"

namespace {

fnd::Value picture(int i) {
  const std::string id = std::to_string(10400 + i);
  const fnd::Value user = {{"didudozed", std::to_string(20000 + i % 7)},
                           {"username", "用户" + std::to_string(i % 7)},
                           {"icon", "http://127.0.0.1/images/avatar.png"},
                           {"followed", i % 2 == 0},
                           {"like", 30 + i}};
  return {{"picid", id},
          {"src", "http://127.0.0.1/images/picture-" + id + ".jpg"},
          {"title", "搪瓷杯 " + id},
          {"desc", "楼下杂货铺淘来的老搪瓷杯，喝茶刚好。 A mug from the shop downstairs."},
          {"category", i % 5},
          {"create_time", "2015-06-12 20:31:05"},
          {"view", std::to_string(100 + i)},
          {"like", 12 + i},
          {"comment", 2},
          {"tag_count", 1},
          {"can_tag_count", 3},
          {"can_pin", 2},
          {"has_liked", false},
          {"has_collected", i % 3 == 0},
          {"owner", user},
          {"theme", {{"id", "301"}, {"theme_name", "我的杯子"}, {"followed", true}, {"can_join", true}}},
          {"like_user_list", {user, user}},
          {"comment_list",
           {{{"content", "颜色好看！"}, {"picid", id}, {"user", user}},
            {{"content", "在哪里买的？"}, {"picid", id}, {"user", user}, {"to_user", user}}}},
          {"tags", {{{"id", "7"}, {"tag_name", "想要"}, {"tag_type", 1}, {"count", 2}}}},
          {"goods_list",
           {{{"id", "5501"},
             {"title", "搪瓷杯"},
             {"picid", id},
             {"position_x", 0.42},
             {"position_y", 0.61},
             {"effective", true}}}}};
}

fnd::Value feedPage() {
  fnd::Value pictures = fnd::Value::array();
  for (int i = 0; i < 20; ++i) pictures.push_back(picture(i));
  return {{"status", true}, {"code", 0}, {"message", ""}, {"data", {{"has_more", true}, {"pictures", pictures}}}};
}

net::HTTPResponse answer() {
  net::HTTPResponse response;
  response.statusCode = 200;
  response.url = *fnd::URL::parse("http://127.0.0.1:9/api/timeline?page=1");
  response.headers = {{"Content-Type", "application/json; charset=utf-8"}};
  return response;
}

void BM_MapFeedPage(benchmark::State& state) {
  const fnd::Value page = feedPage();
  const net::HTTPResponse response = answer();
  for (auto _ : state) {
    auto envelope = kv::KVResponse::responseWithHTTPResponse(response, &page, &kv::TimelineModel::classInfo());
    benchmark::DoNotOptimize(envelope);
  }
}
BENCHMARK(BM_MapFeedPage);

void BM_SerializeFeedPage(benchmark::State& state) {
  const std::string text = feedPage().dump();
  const fnd::Data body(std::vector<std::uint8_t>(text.begin(), text.end()));
  const net::HTTPResponse response = answer();
  auto serializer = kv::KVModelResponseSerializer::serializerWithURLMatcher(
      std::make_shared<kv::KVURLMatcher>("/api", kv::ModelClassTable{{"timeline", &kv::TimelineModel::classInfo()}}),
      kv::KVResponse::classInfo());
  for (auto _ : state) benchmark::DoNotOptimize(serializer->serialize(response, body));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_SerializeFeedPage);

void withSpread(benchmark::internal::Benchmark* b) {
  b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
  b->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}

// A world in a temporary home whose answer cache holds the feed page as the session manager
// stores an answer, dropped at the end of the scope.
class CachedPage {
 public:
  CachedPage() : home_(std::filesystem::temp_directory_path() / ("kavelin-bench-" + std::to_string(::getpid()))) {
    fnd::Environment::setUp({home_, home_ / "bundle", {}});
    const fnd::Value page = feedPage();
    auto envelope = kv::KVResponse::responseWithHTTPResponse(answer(), &page, &kv::TimelineModel::classInfo());
    key = kv::KVHTTPSessionManager::answerKey(answer().url);
    kv::storeAnswer(key, envelope->data);
    db = kv::KVHTTPSessionManager::levelDB();
    answerBytes = page.dump().size();
    auto stored = db->get(key);
    storedBytes = stored ? fnd::Value::to_cbor(*stored).size() : 0;
  }
  ~CachedPage() {
    db.reset();
    fnd::Environment::setUp({});
    std::filesystem::remove_all(home_);
  }
  void count(benchmark::State& state) const {
    state.counters["answer bytes"] = double(answerBytes);
    state.counters["stored bytes"] = double(storedBytes);
    state.counters["stored / answer"] = double(storedBytes) / double(answerBytes);
  }

  std::string key;
  std::shared_ptr<net::LevelDB> db;
  size_t answerBytes = 0, storedBytes = 0;

 private:
  std::filesystem::path home_;
};

// The anchor: the stored entry got from the database and decoded into the page.
void BM_PlainGetAndDecode(benchmark::State& state) {
  CachedPage cached;
  size_t pictures = 0;
  for (auto _ : state) {
    auto value = cached.db->get(cached.key);
    if (!value) return state.SkipWithError("nothing stored");
    auto page = kv::answerFromStoredValue(*value);
    if (auto timeline = page ? page->as<kv::TimelineModel>() : nullptr) pictures += timeline->pictures.size();
  }
  if (pictures != 20 * size_t(state.iterations())) state.SkipWithError("the page did not decode");
  cached.count(state);
}
BENCHMARK(BM_PlainGetAndDecode)->Apply(withSpread);

// The page as a GET inside the cache window finds it (goal: at most 1.1 times the anchor).
void BM_CachedGetFromLevelDB(benchmark::State& state) {
  CachedPage cached;
  auto manager = std::make_shared<kv::KVHTTPSessionManager>(*fnd::URL::parse("http://127.0.0.1:9/api"));
  manager->setTimeinFromCache(1e9);
  size_t pictures = 0;
  for (auto _ : state) {
    auto task = manager->GET("timeline", {{"page", 1}}, [&](const kv::AnswerObject& object, const auto&) {
      if (auto timeline = object.as<kv::TimelineModel>()) pictures += timeline->pictures.size();
    });
    if (task) return state.SkipWithError("the cache did not answer");
  }
  if (pictures != 20 * size_t(state.iterations())) state.SkipWithError("the page did not decode");
  cached.count(state);
}
BENCHMARK(BM_CachedGetFromLevelDB)->Apply(withSpread);

}  // namespace
