// Laying out the tag widgets: a board of 200 tags (about eight pages of buttons on a 375-point
// screen), and a cloud of five with its fade-ins set up. Titles are measured through the shared
// measurement cache, warm after the first pass, as on a screen that shows the same tags again.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/foundation/run_loop.h"
#include "tags/KVTagBoardView.h"
#include "tags/TagCloudView.h"

namespace {

kv::ModelList<kv::TagModel> makeTags(int count) {
  const char* names[] = {"杯子",     "保温壶",   "钥匙扣", "性价比高", "种草了",
                         "少即是多", "好物分享", "手感好", "治愈",     "生活美学的仪式感"};
  kv::ModelList<kv::TagModel> tags;
  for (int i = 0; i < count; ++i) {
    auto tag = std::make_shared<kv::TagModel>();
    tag->tid = std::to_string(1000 + i);
    tag->name = std::string(names[i % 10]) + (i % 3 ? "" : std::to_string(i));
    tag->count = (i * 7) % 23;
    tags.push_back(tag);
  }
  return tags;
}

void BM_TagBoardOf200Tags(benchmark::State& state) {
  auto board = kv::KVTagBoardView::create();
  const auto tags = makeTags(200);
  for (auto _ : state) {
    board->setTagsData(tags);
    benchmark::DoNotOptimize(board->pageControl()->numberOfPages());
  }
  state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_TagBoardOf200Tags)->Unit(benchmark::kMicrosecond);

void BM_TagCloudOfFive(benchmark::State& state) {
  fnd::RunLoop& loop = fnd::RunLoop::main();
  loop.resetToVirtualClock();
  auto cloud = std::make_shared<kv::TagCloudView>(gfx::Rect{0, 0, 375, 375});
  const auto tags = makeTags(5);
  int shown = 0;
  for (auto _ : state) {
    cloud->setTagsArray(tags);
    // Let the fade-ins run out now and then, off the clock, so their tasks do not pile up.
    if (++shown % 64 == 0) {
      state.PauseTiming();
      loop.runFor(2);
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations() * 5);
}
BENCHMARK(BM_TagCloudOfFive)->Unit(benchmark::kMicrosecond);

}  // namespace
