// The profile page: the stretching cover's series (twenty box blurs of one picture, each after
// a JPEG round trip, three passes, boxes 5 to 35 pixels) for 640 x 640 and 1280 x 1280
// pictures; and the layout of a page of 20 picture cards at width 375, as the profile's
// collection view lays it out again (item heights from the card height function, the cards on
// screen filled).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <random>

#include "bench/picture_page.h"
#include "platform/foundation/environment.h"
#include "platform/foundation/run_loop.h"
#include "platform/graphics/bitmap_context.h"
#include "platform/ui/core/screen.h"
#include "profile/CoverBlur.h"
#include "profile/ProfileContentView.h"
#include "profile/StretchCoverView.h"

namespace {

namespace fs = std::filesystem;

// A picture `side` pixels square of coloured blocks, as a cover photo has edges to blur.
gfx::ImagePtr blocks(int side) {
  auto bitmap = gfx::BitmapContext::create({double(side), double(side)}, 1, true);
  std::mt19937 random(3);
  bitmap->context().setFillColor(gfx::Color::rgb(200, 190, 180));
  bitmap->context().fillRect({0, 0, double(side), double(side)});
  for (int i = 0; i < 80; ++i) {
    bitmap->context().setFillColor(gfx::Color::rgb(int(random() % 256), int(random() % 256), int(random() % 256)));
    bitmap->context().fillRect({double(random() % side), double(random() % side), side / 8.0, side / 10.0});
  }
  return bitmap->image();
}

void BM_CoverBlurSeries(benchmark::State& state) {
  const gfx::ImagePtr picture = blocks(int(state.range(0)));
  for (auto _ : state) {
    for (int k = 1; k <= kv::StretchCoverView::kBlurCount; ++k) {
      auto blurred = kv::boxblurImageWithBlur(*picture, kv::StretchCoverView::blurValue(k));
      benchmark::DoNotOptimize(blurred);
    }
  }
  state.counters["blurs/s"] = benchmark::Counter(20.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CoverBlurSeries)->Arg(640)->Arg(1280)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ProfileListLayout(benchmark::State& state) {
  const fs::path home = fs::temp_directory_path() / ("kavelin-bench-profile-" + std::to_string(::getpid()));
  fnd::Environment::setUp({home, KV_BUNDLE_DIR, {}});
  ui::Screen::main().select(ui::ScreenModel::Phone375x667);
  {
    auto content = std::make_shared<kv::ProfileContentView>(gfx::Rect{0, 0, 375, 618}, nullptr, true);
    auto model = content->profileViewModel();
    for (const auto& picture : kvbench::picturePage()) model->dataSource().push_back(picture);
    model->setHeaderHeight(412);
    auto list = content->collectionView();
    list->reloadData();
    list->layoutIfNeeded();
    for (auto _ : state) {
      list->invalidateLayout();
      list->layoutIfNeeded();
      benchmark::DoNotOptimize(list->contentSize());
    }
    state.counters["pictures/s"] = benchmark::Counter(20.0 * double(state.iterations()), benchmark::Counter::kIsRate);
    fnd::RunLoop::main().runUntilIdle();
  }
  fnd::Environment::setUp({});
  fs::remove_all(home);
}
BENCHMARK(BM_ProfileListLayout)->Unit(benchmark::kMicrosecond);

}  // namespace
