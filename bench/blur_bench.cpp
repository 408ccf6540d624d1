// Box blurring a full phone screen (750 x 1334 pixels, the 375 x 667 screen at scale 2), as the
// blurred backdrop does: one pass at several box sizes (the running sums should make the cost
// nearly independent of the box), and the backdrop's default of three 81-pixel passes over an
// image.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "platform/graphics/bitmap_context.h"
#include "platform/graphics/box_convolve.h"

namespace {

constexpr int kWidth = 750, kHeight = 1334;

std::vector<uint8_t> noise() {
  std::vector<uint8_t> bytes(size_t(kWidth) * kHeight * 4);
  std::mt19937 random(1);
  for (auto& b : bytes) b = uint8_t(random());
  return bytes;
}

void BM_BoxConvolveOnePass(benchmark::State& state) {
  const int box = int(state.range(0));
  std::vector<uint8_t> src = noise(), dst(src.size());
  const gfx::PixelBuffer from{src.data(), kWidth, kHeight, size_t(kWidth) * 4};
  const gfx::PixelBuffer to{dst.data(), kWidth, kHeight, size_t(kWidth) * 4};
  for (auto _ : state) {
    auto status = gfx::boxConvolve(from, to, box, box);
    benchmark::DoNotOptimize(status);
    benchmark::DoNotOptimize(dst.data());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_BoxConvolveOnePass)->Arg(5)->Arg(21)->Arg(81)->Arg(201)->Unit(benchmark::kMillisecond);

void BM_BackdropBlur(benchmark::State& state) {
  auto bitmap = gfx::BitmapContext::create({375, 667}, 2);
  bitmap->context().setFillColor(gfx::Color::rgb(120, 180, 240));
  bitmap->context().fillRect({0, 0, 375, 400});
  bitmap->context().setFillColor(gfx::Color::rgb(150, 105, 70));
  bitmap->context().fillRect({0, 400, 375, 267});
  const gfx::ImagePtr screen = bitmap->image();
  for (auto _ : state) {
    auto blurred = gfx::boxBlurredImage(*screen, 81, 3);
    benchmark::DoNotOptimize(blurred);
  }
}
BENCHMARK(BM_BackdropBlur)->Unit(benchmark::kMillisecond);

}  // namespace
