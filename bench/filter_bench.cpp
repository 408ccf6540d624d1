// The camera filters' colour lookup, side by side in one run:
// - a 3024 x 4032 photo through one look's Hald table (天青, amaro_lookup.png from the bundle):
//   our kernel (vector path, and the portable one), a plain copy of the same pixels (the bound
//   the memory sets), and ImageMagick's Hald lookup (HaldClutImage, what -hald-clut runs) in the
//   same process on the same pixels and table, when its library is there (bench/setup);
// - a 750 x 1000 camera frame through a lookup look into the preview, as the pipeline runs it:
//   into a framebuffer, through the six-input filter, out to the preview view.
// - a 4032 x 3024 still through a look as the camera applies it: the still made a source, the
//   look's filter with its lookup picture, the preview and the captured image.
// Before timing, the kernel's output is checked against plain trilinear interpolation in double
// precision: the "worst level" counter is the largest difference found (at most 1).
// The photo-sized ones also count their time in plain copies of the same pixels, timed in the
// same run ("copies"), beside their goal. Run with --benchmark_repetitions=5 for min, median
// and max.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "camera/ImageFilter.h"
#include "platform/foundation/environment.h"
#include "platform/foundation/run_loop.h"
#include "platform/graphics/color_kernels.h"
#include "services/image_pipeline/preview_view.h"
#include "services/image_pipeline/still_picture.h"

#ifdef KV_HAVE_MAGICKCORE
#if __has_include(<MagickCore/MagickCore.h>)
#include <MagickCore/MagickCore.h>
#else
#include <magick/MagickCore.h>
#endif
#endif

namespace {

constexpr int kPhotoWidth = 3024, kPhotoHeight = 4032;

// A photo-like picture: smooth gradients with noise, opaque, in Cairo's ARGB32 words.
std::vector<uint32_t> photoPixels(int w, int h) {
  std::vector<uint32_t> pixels(size_t(w) * h);
  std::mt19937 random(7);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int r = std::clamp(x * 255 / w + int(random() % 17) - 8, 0, 255);
      const int g = std::clamp(y * 255 / h + int(random() % 17) - 8, 0, 255);
      const int b = std::clamp((x + y) * 255 / (w + h) + int(random() % 33) - 16, 0, 255);
      pixels[size_t(y) * w + x] = 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
    }
  return pixels;
}

gfx::PixelBuffer buffer(std::vector<uint32_t>& words, int w, int h) {
  return {reinterpret_cast<uint8_t*>(words.data()), w, h, size_t(w) * 4};
}

struct Fixture {
  Fixture() {
    fnd::Environment::setUp({std::filesystem::temp_directory_path() / "kavelin-filter-bench", KV_BUNDLE_DIR, {}});
    lookupImage = *gfx::Image::fromFile(std::filesystem::path(KV_BUNDLE_DIR) / "amaro_lookup.png", 1);
    table = std::make_unique<gfx::HaldTable>(*gfx::HaldTable::fromImage(*lookupImage));
    photo = photoPixels(kPhotoWidth, kPhotoHeight);
  }
  gfx::ImagePtr lookupImage;
  std::unique_ptr<gfx::HaldTable> table;
  std::vector<uint32_t> photo;
};
Fixture& fixture() {
  static Fixture f;
  return f;
}

// The largest difference, in levels, between the kernel and trilinear interpolation in double
// precision, over a sample of the photo's pixels.
double worstLevel(const std::vector<uint32_t>& in, const std::vector<uint32_t>& out, const gfx::HaldTable& t) {
  const int last = t.size() - 1;
  double worst = 0;
  for (size_t i = 0; i < in.size(); i += 997) {
    const int v[3] = {int(in[i] >> 16 & 0xFF), int(in[i] >> 8 & 0xFF), int(in[i] & 0xFF)};
    int i0[3], i1[3];
    double f[3];
    for (int c = 0; c < 3; ++c) {
      const double p = v[c] * double(last) / 255;
      i0[c] = std::min(int(p), last);
      i1[c] = std::min(i0[c] + 1, last);
      f[c] = p - i0[c];
    }
    double want[3] = {0, 0, 0};
    for (int k = 0; k < 8; ++k) {
      const int r = k & 1 ? i1[0] : i0[0], g = k & 2 ? i1[1] : i0[1], b = k & 4 ? i1[2] : i0[2];
      const double w = (k & 1 ? f[0] : 1 - f[0]) * (k & 2 ? f[1] : 1 - f[1]) * (k & 4 ? f[2] : 1 - f[2]);
      const gfx::RGBA e = t.entry(r, g, b);
      want[0] += w * e.r;
      want[1] += w * e.g;
      want[2] += w * e.b;
    }
    const int got[3] = {int(out[i] >> 16 & 0xFF), int(out[i] >> 8 & 0xFF), int(out[i] & 0xFF)};
    for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(got[c] - want[c]));
  }
  return worst;
}

// The fastest of five plain copies of the photo's pixels into a buffer already in memory, in
// seconds: the unit of the "copies" counters.
double copyTime() {
  auto& f = fixture();
  std::vector<uint32_t> out(f.photo.size(), 1);
  double best = 1e9;
  for (int i = 0; i < 5; ++i) {
    const auto start = std::chrono::steady_clock::now();
    std::memcpy(out.data(), f.photo.data(), f.photo.size() * 4);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// Times the loop of `state` (wall clock) and counts it in copies beside `goal`.
class InCopies {
 public:
  InCopies(benchmark::State& state, double goal) : state_(state), goal_(goal), copy_(copyTime()) {}
  void start() { start_ = std::chrono::steady_clock::now(); }
  void stop() {
    const double each = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count() /
                        double(std::max<benchmark::IterationCount>(state_.iterations(), 1));
    state_.counters["copies"] = each / copy_;
    state_.counters["copy ms"] = copy_ * 1e3;
    state_.counters["goal copies"] = goal_;
  }

 private:
  benchmark::State& state_;
  double goal_, copy_;
  std::chrono::steady_clock::time_point start_;
};

void withSpread(benchmark::internal::Benchmark* b) {
  b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
  b->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}

void BM_CopyPhoto(benchmark::State& state) {
  auto& f = fixture();
  std::vector<uint32_t> out(f.photo.size());
  for (auto _ : state) {
    std::memcpy(out.data(), f.photo.data(), f.photo.size() * 4);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(f.photo.size()));
  state.SetBytesProcessed(state.iterations() * int64_t(f.photo.size()) * 4);
}
BENCHMARK(BM_CopyPhoto)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(withSpread);

// Arg 0: the path picked for the processor; 1: the portable path.
void BM_HaldLookupPhoto(benchmark::State& state) {
  auto& f = fixture();
  gfx::forcePortableColorKernels(state.range(0) == 1);
  std::vector<uint32_t> in = f.photo, out(f.photo.size());
  if (!gfx::applyHaldTable(buffer(in, kPhotoWidth, kPhotoHeight), buffer(out, kPhotoWidth, kPhotoHeight), *f.table)) {
    state.SkipWithError("the lookup failed");
    return;
  }
  const double worst = worstLevel(in, out, *f.table);
  if (worst > 1) state.SkipWithError("the output is more than one level from trilinear interpolation");
  InCopies copies(state, 3);
  copies.start();
  for (auto _ : state) {
    auto done = gfx::applyHaldTable(buffer(in, kPhotoWidth, kPhotoHeight), buffer(out, kPhotoWidth, kPhotoHeight),
                                    *f.table);
    benchmark::DoNotOptimize(done);
    benchmark::ClobberMemory();
  }
  copies.stop();
  state.SetLabel(gfx::colorKernelPath());
  state.counters["worst level"] = worst;
  state.SetItemsProcessed(state.iterations() * int64_t(f.photo.size()));
  state.SetBytesProcessed(state.iterations() * int64_t(f.photo.size()) * 4);
  gfx::forcePortableColorKernels(false);
}
BENCHMARK(BM_HaldLookupPhoto)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(withSpread);

// The same on the calling thread alone, row by row: the kernel's own speed, whatever the load.
void BM_HaldLookupPhotoOneThread(benchmark::State& state) {
  auto& f = fixture();
  std::vector<uint32_t> in = f.photo, out(f.photo.size());
  for (auto _ : state) {
    for (int y = 0; y < kPhotoHeight; ++y) {
      auto done = gfx::applyHaldTable(
          {reinterpret_cast<uint8_t*>(&in[size_t(y) * kPhotoWidth]), kPhotoWidth, 1, size_t(kPhotoWidth) * 4},
          {reinterpret_cast<uint8_t*>(&out[size_t(y) * kPhotoWidth]), kPhotoWidth, 1, size_t(kPhotoWidth) * 4},
          *f.table);
      benchmark::DoNotOptimize(done);
    }
    benchmark::ClobberMemory();
  }
  state.SetLabel(gfx::colorKernelPath());
  state.SetItemsProcessed(state.iterations() * int64_t(f.photo.size()));
}
BENCHMARK(BM_HaldLookupPhotoOneThread)->Unit(benchmark::kMillisecond);

#ifdef KV_HAVE_MAGICKCORE
void BM_ImageMagickHaldClutPhoto(benchmark::State& state) {
  auto& f = fixture();
  MagickCoreGenesis(nullptr, MagickFalse);
  ExceptionInfo* exception = AcquireExceptionInfo();
  // The same pixels and table, handed over as BGRA bytes (Cairo's words on this machine).
  Image* photo = ConstituteImage(kPhotoWidth, kPhotoHeight, "BGRA", CharPixel, f.photo.data(), exception);
  cairo_surface_t* surface = f.lookupImage->surface();
  cairo_surface_flush(surface);
  std::vector<uint32_t> hald(512 * 512);
  for (int y = 0; y < 512; ++y)
    std::memcpy(&hald[size_t(y) * 512],
                cairo_image_surface_get_data(surface) + size_t(y) * cairo_image_surface_get_stride(surface), 512 * 4);
  Image* table = ConstituteImage(512, 512, "BGRA", CharPixel, hald.data(), exception);
  if (!photo || !table) {
    state.SkipWithError("ImageMagick could not take the pixels");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    Image* copy = CloneImage(photo, 0, 0, MagickTrue, exception);
    state.ResumeTiming();
    HaldClutImage(copy, table);
    state.PauseTiming();
    DestroyImage(copy);
    state.ResumeTiming();
  }
  state.SetLabel(std::string("ImageMagick ") + GetMagickVersion(nullptr));
  state.SetItemsProcessed(state.iterations() * int64_t(f.photo.size()));
  DestroyImage(photo);
  DestroyImage(table);
  DestroyExceptionInfo(exception);
}
BENCHMARK(BM_ImageMagickHaldClutPhoto)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
#endif

// A 4032 x 3024 still through 天青 as the camera applies a look to its photo: the still made the
// source, the look's filter (its program read from the bundle) fed the lookup picture, the
// preview as a target, the drawn frame captured as an image. The lookup pictures are read
// beforehand (the camera reads them on another queue), and the last captured image is held
// while the next is drawn, as the camera holds the photo shown.
void BM_LookOnStill(benchmark::State& state) {
  auto& f = fixture();
  constexpr int w = 4032, h = 3024;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  {
    const std::vector<uint32_t> pixels = photoPixels(w, h);
    cairo_surface_flush(surface);
    for (int y = 0; y < h; ++y)
      std::memcpy(cairo_image_surface_get_data(surface) + size_t(y) * cairo_image_surface_get_stride(surface),
                  &pixels[size_t(y) * w], size_t(w) * 4);
    cairo_surface_mark_dirty(surface);
  }
  const gfx::ImagePtr still = gfx::Image::fromSurface(surface);
  cairo_surface_destroy(surface);
  auto lookup = std::make_shared<svc::StillPicture>(f.lookupImage);
  auto preview = std::make_shared<svc::PreviewView>(gfx::Rect(0, 0, 375, 375));
  gfx::ImagePtr shown;
  InCopies copies(state, 5);
  copies.start();
  for (auto _ : state) {
    auto source = std::make_shared<svc::StillPicture>(still, true);
    auto filter = kv::ImageFilter::create("amaro", 2);
    source->addTarget(filter);
    lookup->addTarget(filter);
    lookup->processImage();
    filter->addTarget(preview);
    filter->useNextFrameForImageCapture();
    source->processImage();
    shown = filter->newImageFromCurrentlyProcessedOutput();
    if (!shown) return state.SkipWithError("the look drew nothing");
    lookup->removeAllTargets();
    fnd::RunLoop::main().runUntilIdle();
  }
  copies.stop();
  if (shown->pixelWidth() != w || shown->pixelHeight() != h) state.SkipWithError("the captured image has another size");
  state.SetItemsProcessed(state.iterations() * int64_t(w) * h);
}
BENCHMARK(BM_LookOnStill)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(withSpread);

// The lookup alone on a camera frame's pixels.
void BM_HaldLookupFrame(benchmark::State& state) {
  auto& f = fixture();
  std::vector<uint32_t> in = photoPixels(750, 1000), out(in.size());
  for (auto _ : state) {
    auto done = gfx::applyHaldTable(buffer(in, 750, 1000), buffer(out, 750, 1000), *f.table);
    benchmark::DoNotOptimize(done);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HaldLookupFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A camera frame through 天青 into the preview: the frame copied into a framebuffer (as the
// camera source does), the filter's copy and lookup, and the preview's copy of what it shows.
void BM_CameraFrameThroughLookIntoPreview(benchmark::State& state) {
  auto& f = fixture();
  auto frame = gfx::Image::withColor(gfx::Color::rgb(120, 140, 160), {750, 1000}, 1);
  std::vector<uint32_t> framePixels = photoPixels(750, 1000);
  auto filter = kv::ImageFilter::create("amaro", 2);
  // The lookup counts as there whenever a frame comes, as for a stream of camera frames.
  filter->disableFrameCheck(1);
  auto lookup = std::make_shared<svc::StillPicture>(f.lookupImage);
  auto preview = std::make_shared<svc::PreviewView>(gfx::Rect(0, 0, 375, 375));
  lookup->addTarget(filter, 1);
  lookup->processImage();
  filter->addTarget(preview);
  double time = 0;
  for (auto _ : state) {
    svc::ProcessingQueue::runSynchronously([&] {
      auto framebuffer = svc::FramebufferCache::shared()->fetch(750, 1000);
      const gfx::PixelBuffer to = framebuffer->pixels();
      for (int y = 0; y < 1000; ++y) std::memcpy(to.data + to.rowBytes * y, &framePixels[size_t(y) * 750], 750 * 4);
      filter->setInputSize({750, 1000}, 0);
      filter->setInputFramebuffer(framebuffer, 0);
      filter->newFrameReadyAtTime(svc::FrameTime::at(time += 1 / 30.0), 0);
      framebuffer->unlock();
    });
  }
  if (filter->drawnFrameCount() != int(state.iterations())) state.SkipWithError("a frame was not drawn");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CameraFrameThroughLookIntoPreview)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
