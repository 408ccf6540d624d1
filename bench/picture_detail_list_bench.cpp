// A picture's detail list as it gets its answer from the answer cache: a "comment_list" answer of
// the development server's busiest picture with 20 comments and its three groups of related
// pictures, stored as a real answer would be, then per pass read from leveldb, mapped into its
// models, handed to the picture's view model and laid out in a collection view (the header, 20
// comment rows under their header, three related rows: cells made and filled, sizes asked).
#include <benchmark/benchmark.h>

#include "bench/cached_answer.h"
#include "models/ListModels.h"
#include "picture/PictureDetailCommentViewCell.h"
#include "picture/PictureDetailHeaderViewCell.h"
#include "picture/PictureDetailRecommendViewCell.h"
#include "picture/PictureDetailViewModel.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/lists/collection_view.h"

namespace {

using VM = kv::PictureDetailViewModel;

// Picture 10401 as the server answers it, its first two pages of comments in one list. Its
// images point at a port nobody listens on: their loads fail at once, as they would offline.
fnd::Value sampleAnswer() {
  auto store = kvbench::sampleStore();
  auto page = [&](const char* n) {
    const devserver::Parameters parameters = {{"picid", "10401"}, {"page", n}, {"like_count", "11"}};
    const devserver::Call call{
        .parameters = parameters, .origin = "http://127.0.0.1:9", .now = fnd::Date::now().timeIntervalSince1970()};
    return devserver::pictures::commentList(store, call).envelope;
  };
  fnd::Value answer = page("1");
  const fnd::Value second = page("2");
  for (const auto& comment : second["data"]["comment_list"]) answer["data"]["comment_list"].push_back(comment);
  if (answer["data"]["comment_list"].size() != 20 || answer["data"]["recommends"].size() != 3) {
    std::fprintf(stderr, "sample: %zu comments, %zu groups\n", answer["data"]["comment_list"].size(),
                 answer["data"]["recommends"].size());
    std::abort();
  }
  return answer;
}

std::shared_ptr<kv::KVHTTPSessionManager> cachedManager() {
  static const auto manager = kvbench::managerAnswering("picture", "comment_list?like_count=11&page=1&picid=10401",
                                                        sampleAnswer(), kv::PictureDetailModel::classInfo());
  return manager;
}

void PictureDetailList(benchmark::State& state) {
  for (auto _ : state) {
    auto model = std::make_shared<VM>(kv::Text("10401"), std::nullopt);
    cachedManager()->GET("comment_list", {{"like_count", "11"}, {"page", 1}, {"picid", "10401"}},
                         [&](const kv::AnswerObject& object, const auto&) {
                           if (auto answer = object.as<kv::PictureDetailModel>()) model->applyAnswer(false, 1, *answer);
                         });
    if (model->dataSource().size() != 20 || model->recommendSouce().size() != 3) {
      std::fprintf(stderr, "list: %zu comments, %zu groups\n", model->dataSource().size(),
                   model->recommendSouce().size());
      std::abort();
    }
    auto collection = std::make_shared<ui::CollectionView>(ui::Screen::main().bounds());
    collection->registerClass<kv::PictureDetailHeaderViewCell>(VM::kHeaderCellIdentifier);
    collection->registerClass<kv::PictureDetailCommentViewCell>(VM::kCommentCellIdentifier);
    collection->registerClass<kv::PictureDetailRecommendViewCell>(VM::kRecommendCellIdentifier);
    collection->registerSupplementaryViewClass<kv::PictureDetailCommentHeaderView>(
        std::string(ui::CollectionElementKindSectionHeader), VM::kCommentHeaderIdentifier);
    collection->setDataSource(model);
    collection->setDelegate(model);
    collection->reloadData();
    collection->layoutIfNeeded();
    // Every item's place, as a scroll through the whole list asks for them.
    for (int section = 0; section < 3; ++section)
      for (int i = 0; i < collection->numberOfItemsInSection(section); ++i)
        benchmark::DoNotOptimize(collection->layoutAttributesForItemAtIndexPath(ui::IndexPath::forItem(i, section)));
  }
  state.counters["lists/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(PictureDetailList)->Unit(benchmark::kMillisecond);

}  // namespace
