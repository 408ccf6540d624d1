// Box blurring, side by side with a plain copy of the same bytes:
// - a full phone screen (750 x 1334 pixels, the 375 x 667 screen at scale 2): one pass at
//   several box sizes (running sums make the cost independent of the box), against memcpy of
//   the screen's bytes;
// - the blurred backdrop's default (three 81-pixel passes) over a screen image, by itself and
//   through the view (copy of the picture drawn, blurred, shown);
// - the stretching cover's series: twenty blurs of a cover-sized picture (750 x 400) at the
//   rising box sizes 5 to 35, three passes each.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/graphics/bitmap_context.h"
#include "platform/graphics/box_convolve.h"
#include "services/blur_view/blur_view.h"

namespace {

constexpr int kWidth = 750, kHeight = 1334;

std::vector<uint8_t> noise(size_t bytes) {
  std::vector<uint8_t> out(bytes);
  std::mt19937 random(1);
  for (auto& b : out) b = uint8_t(random());
  return out;
}

void BM_CopyScreen(benchmark::State& state) {
  std::vector<uint8_t> src = noise(size_t(kWidth) * kHeight * 4), dst(src.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
  state.SetBytesProcessed(state.iterations() * int64_t(src.size()));
}
BENCHMARK(BM_CopyScreen)->Unit(benchmark::kMicrosecond);

void BM_BoxConvolveOnePass(benchmark::State& state) {
  const int box = int(state.range(0));
  std::vector<uint8_t> src = noise(size_t(kWidth) * kHeight * 4), dst(src.size());
  const gfx::PixelBuffer from{src.data(), kWidth, kHeight, size_t(kWidth) * 4};
  const gfx::PixelBuffer to{dst.data(), kWidth, kHeight, size_t(kWidth) * 4};
  for (auto _ : state) {
    auto status = gfx::boxConvolve(from, to, box, box);
    benchmark::DoNotOptimize(status);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
  state.SetBytesProcessed(state.iterations() * int64_t(src.size()));
}
BENCHMARK(BM_BoxConvolveOnePass)
    ->Arg(3)
    ->Arg(5)
    ->Arg(21)
    ->Arg(81)
    ->Arg(201)
    ->Arg(1001)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

gfx::ImagePtr screenPicture() {
  auto bitmap = gfx::BitmapContext::create({375, 667}, 2);
  bitmap->context().setFillColor(gfx::Color::rgb(120, 180, 240));
  bitmap->context().fillRect({0, 0, 375, 400});
  bitmap->context().setFillColor(gfx::Color::rgb(150, 105, 70));
  bitmap->context().fillRect({0, 400, 375, 267});
  return bitmap->image();
}

void BM_BackdropBlur(benchmark::State& state) {
  const gfx::ImagePtr screen = screenPicture();
  for (auto _ : state) {
    auto blurred = gfx::boxBlurredImage(*screen, 81, 3);
    benchmark::DoNotOptimize(blurred);
  }
}
BENCHMARK(BM_BackdropBlur)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole static render of a full-screen backdrop with its default settings: the picture
// drawn into a screen-sized copy, blurred, shown.
void BM_BackdropBlurView(benchmark::State& state) {
  auto view = std::make_shared<svc::BlurView>(gfx::Rect(0, 0, 375, 667));
  view->setDynamic(false);
  view->setSourceImage(screenPicture());
  for (auto _ : state) {
    view->updateAsynchronously(false);
    benchmark::DoNotOptimize(view->blurredImage());
  }
}
BENCHMARK(BM_BackdropBlurView)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CoverSeries(benchmark::State& state) {
  auto bitmap = gfx::BitmapContext::create({750, 400}, 1);
  std::mt19937 random(2);
  for (int i = 0; i < 60; ++i) {
    bitmap->context().setFillColor(gfx::Color::rgb(random() % 256, random() % 256, random() % 256));
    bitmap->context().fillRect({double(random() % 700), double(random() % 360), 80, 60});
  }
  const gfx::ImagePtr cover = bitmap->image();
  const int boxes[20] = {5, 5, 7, 9, 11, 13, 13, 15, 17, 19, 19, 21, 23, 25, 27, 29, 29, 31, 33, 35};
  for (auto _ : state) {
    for (int box : boxes) {
      auto blurred = gfx::boxBlurredImage(*cover, box, 3);
      benchmark::DoNotOptimize(blurred);
    }
  }
}
BENCHMARK(BM_CoverSeries)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
