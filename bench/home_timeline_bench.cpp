// The following timeline's first page as the home screen gets it from the answer cache: the
// development server's sample answer for 林小满 (20 pictures) stored as a real answer would be,
// then per pass read from leveldb, mapped into its models and every card's height computed
// (with the text measurement cache warm, cold and off).
#include "bench/cached_answer.h"
#include "bench/page_heights.h"
#include "feeds/cells/TimelineViewCell.h"
#include "models/ServerModels.h"

namespace {

// The sample's first timeline page for 10086, as the server answers it.
fnd::Value samplePage() {
  auto store = kvbench::sampleStore();
  const devserver::Parameters parameters = {{"page", "1"}};
  const devserver::Call call{.parameters = parameters,
                             .signer = store.signer("10086", "sample-token-10086"),
                             .origin = "http://127.0.0.1:8080",
                             .now = fnd::Date::now().timeIntervalSince1970()};
  return devserver::feeds::timeline(store, call).envelope;
}

// A session manager whose cache answers "timeline" page 1, stored once.
std::shared_ptr<kv::KVHTTPSessionManager> cachedManager() {
  static const auto manager = kvbench::managerAnswering("home", "timeline?page=1", samplePage(),
                                                        kv::TimelineModel::classInfo());
  return manager;
}

double firstPageFromCache() {
  double total = 0;
  size_t pictures = 0;
  cachedManager()->GET("timeline", {{"page", 1}}, [&](const kv::AnswerObject& object, const auto&) {
    if (auto timeline = object.as<kv::TimelineModel>()) {
      pictures = timeline->pictures.size();
      for (const auto& picture : timeline->pictures)
        total += kv::TimelineViewCell::heighForCelltWithPictureModel(*picture);
    }
  });
  if (pictures != 20) std::abort();  // the cache must answer the whole page
  return total;
}

const bool registered = kvbench::registerPageHeightBenchmarks(firstPageFromCache, 20, "cards");

}  // namespace
