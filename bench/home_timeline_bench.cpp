// The following timeline's first page as the home screen gets it from the answer cache: the
// development server's sample answer for 林小满 (20 pictures) stored as a real answer would be,
// then per pass read from leveldb, mapped into its models and every card's height computed
// (with the text measurement cache warm, cold and off).
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "bench/page_heights.h"
#include "feeds/cells/TimelineViewCell.h"
#include "models/ServerModels.h"
#include "network/KVHTTPSessionManager.h"
#include "network/KVResponse.h"
#include "platform/foundation/date.h"
#include "platform/foundation/environment.h"
#include "tools/devserver/endpoints.h"

namespace {

namespace fs = std::filesystem;

const fs::path& home() {
  static const fs::path path = fs::temp_directory_path() / ("kavelin-bench-home-" + std::to_string(::getpid()));
  return path;
}

// The sample's first timeline page for 10086, as the server answers it.
fnd::Value samplePage() {
  auto store = devserver::Store::loadSample(fs::path(KV_SOURCE_DIR) / "tools/devserver/data/store",
                                            fnd::Date::now().timeIntervalSince1970());
  if (!store.ok()) std::abort();
  const devserver::Parameters parameters = {{"page", "1"}};
  const devserver::Call call{.parameters = parameters,
                             .signer = store->signer("10086", "sample-token-10086"),
                             .origin = "http://127.0.0.1:8080",
                             .now = fnd::Date::now().timeIntervalSince1970()};
  return devserver::feeds::timeline(*store, call).envelope;
}

// A session manager whose cache answers "timeline" page 1, stored once.
std::shared_ptr<kv::KVHTTPSessionManager> cachedManager() {
  static const auto manager = [] {
    fnd::Environment::setUp({home(), fs::path(KV_BUNDLE_DIR), {}});
    std::atexit([] {
      fnd::Environment::setUp({});
      fs::remove_all(home());
    });
    auto made = std::make_shared<kv::KVHTTPSessionManager>(*fnd::URL::parse("http://127.0.0.1:9/api"));
    made->setTimeinFromCache(1e9);
    net::HTTPResponse response;
    response.statusCode = 200;
    response.url = *fnd::URL::parse("http://127.0.0.1:9/api/timeline?page=1");
    const fnd::Value page = samplePage();
    auto envelope = kv::KVResponse::responseWithHTTPResponse(response, &page, &kv::TimelineModel::classInfo());
    const std::string key = kv::KVHTTPSessionManager::answerKey(response.url);
    auto db = kv::KVHTTPSessionManager::levelDB();
    db->put("time" + key, fnd::Date::now().timeIntervalSince1970());
    db->put(key, envelope->data.archive());
    return made;
  }();
  return manager;
}

double firstPageFromCache() {
  double total = 0;
  size_t pictures = 0;
  cachedManager()->GET("timeline", {{"page", 1}}, [&](const kv::AnswerObject& object, const auto&) {
    if (auto timeline = object.as<kv::TimelineModel>()) {
      pictures = timeline->pictures.size();
      for (const auto& picture : timeline->pictures) total += kv::TimelineViewCell::heighForCelltWithPictureModel(*picture);
    }
  });
  if (pictures != 20) std::abort();  // the cache must answer the whole page
  return total;
}

const bool registered = kvbench::registerPageHeightBenchmarks(firstPageFromCache, 20, "cards");

}  // namespace
