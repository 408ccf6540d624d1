// A topic's page as the list gets it from the answer cache: the development server's first page
// of collection 1 (20 pictures, with the topic) stored as a real answer would be, then per pass
// read from leveldb, mapped into its models, handed to the page's view model and laid out in a
// collection view as 20 picture cards or as 20 grid tiles (cells made and filled, sizes asked).
#include <benchmark/benchmark.h>

#include "bench/cached_answer.h"
#include "feeds/cells/TimelineGridCell.h"
#include "feeds/cells/TimelineViewCell.h"
#include "feeds/topic/TopicDetailHeaderView.h"
#include "feeds/topic/TopicDetailViewModel.h"
#include "models/ServerModels.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/lists/collection_view.h"

namespace {

// The first page of collection 1, as the server answers it. Its pictures point at a port nobody
// listens on: their loads fail at once, as they would offline.
fnd::Value samplePage() {
  auto store = kvbench::sampleStore();
  const devserver::Parameters parameters = {{"theme", "1"}, {"page", "1"}, {"order_type", "0"}};
  const devserver::Call call{
      .parameters = parameters, .origin = "http://127.0.0.1:9", .now = fnd::Date::now().timeIntervalSince1970()};
  return devserver::topics::topicDetail(store, call).envelope;
}

// A session manager whose cache answers "theme_detail" page 1 of collection 1, stored once.
std::shared_ptr<kv::KVHTTPSessionManager> cachedManager() {
  static const auto manager = kvbench::managerAnswering("topic", "theme_detail?order_type=0&page=1&theme=1",
                                                        samplePage(), kv::TimelineModel::classInfo());
  return manager;
}

// One pass: the cached page into a fresh view model and a fresh collection view, laid out.
void layOutPage(long style) {
  auto model = std::make_shared<kv::TopicDetailViewModel>(kv::Text("1"));
  cachedManager()->GET("theme_detail", {{"order_type", "0"}, {"page", 1}, {"theme", "1"}},
                       [&](const kv::AnswerObject& object, const auto&) {
                         if (auto page = object.as<kv::TimelineModel>())
                           model->dataSource().assign(page->pictures.begin(), page->pictures.end());
                       });
  if (model->dataSource().size() != 20) std::abort();  // the cache must answer the whole page
  model->changeTopicStyle(style);
  auto collection = std::make_shared<ui::CollectionView>(ui::Screen::main().bounds());
  collection->registerClass<kv::TimelineViewCell>(kv::TopicDetailViewModel::kTimelineCellIdentifier);
  collection->registerClass<kv::TimelineGridCell>(kv::TopicDetailViewModel::kGridCellIdentifier);
  collection->registerSupplementaryViewClass<kv::TopicDetailHeaderView>(
      std::string(ui::CollectionElementKindSectionHeader), kv::TopicDetailViewModel::kHeaderIdentifier);
  collection->setDataSource(model);
  collection->setDelegate(model);
  collection->reloadData();
  collection->layoutIfNeeded();
  // Every item's place, as a scroll through the page asks for them.
  for (int i = 0; i < 20; ++i)
    benchmark::DoNotOptimize(collection->layoutAttributesForItemAtIndexPath(ui::IndexPath::forItem(i, 0)));
}

void TopicPageAsCards(benchmark::State& state) {
  for (auto _ : state) layOutPage(kv::TopicDetailViewModel::kStyleList);
  state.counters["cards/s"] = benchmark::Counter(20.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(TopicPageAsCards)->Unit(benchmark::kMillisecond);

void TopicPageAsTiles(benchmark::State& state) {
  for (auto _ : state) layOutPage(kv::TopicDetailViewModel::kStyleGrid);
  state.counters["tiles/s"] = benchmark::Counter(20.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(TopicPageAsTiles)->Unit(benchmark::kMillisecond);

}  // namespace
