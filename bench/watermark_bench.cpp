// The watermark template store: the launch build (the bundle's template folders read and
// mapped, two stored packs, a recent list of five) and installing a sample pack (unzip on the
// global queue, its templates read, the categories published and the pack stored). The canvas:
// laying a horizontal and a vertical template out over a 375-point photo and snapshotting it,
// and the merge: a 3024 x 4032 photo cut square to 1280 x 1280 with the canvas image drawn over
// it by plain Cairo, then the camera's own merge after "下一步" (CameraContentView::mergedPhoto)
// of a 1280-pixel square photo and the canvas image on the 375- and 414-point screens, beside
// the plain Cairo composite of the same two pictures at 1280 (goal: at most 2 times it). Run
// with --benchmark_repetitions=5 for min, median and max.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>

#include "camera/CameraContentView.h"
#include "platform/foundation/environment.h"
#include "platform/foundation/files.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/singleton.h"
#include "platform/foundation/user_defaults.h"
#include "platform/graphics/bitmap_context.h"
#include "platform/ui/core/screen.h"
#include "watermark/WatermarkCanvasView.h"
#include "watermark/WatermarkManager.h"

namespace {

namespace fs = std::filesystem;

// A world on a fresh home with the built bundle, dropped at the end of the scope.
class BenchWorld {
 public:
  BenchWorld() : home_(fs::temp_directory_path() / ("kavelin-bench-watermark-" + std::to_string(::getpid()))) {
    fs::remove_all(home_);
    fnd::Environment::setUp({home_, KV_BUNDLE_DIR, {}});
  }
  ~BenchWorld() {
    fnd::Environment::setUp({});
    fs::remove_all(home_);
  }

 private:
  fs::path home_;
};

const fs::path kPacks = KV_DEVSERVER_PACKS_DIR;

// Installs the sample pack `id` as `title` and runs it to its end; false when it was refused.
bool install(const std::string& id, const std::string& title) {
  bool installed = false;
  kv::WatermarkManager::sharedManager()->updateWatermarkWithFilePath(kPacks / (id + ".zip"), id, title,
                                                                     [&](bool ok) { installed = ok; });
  fnd::RunLoop::main().runUntilIdle();
  return installed;
}

void BM_LaunchBuild(benchmark::State& state) {
  BenchWorld world;
  auto store = kv::WatermarkManager::sharedManager();
  store->setupDefaultWatermarkModel();
  fnd::RunLoop::main().runUntilIdle();
  if (!install("101", "手账时光") || !install("102", "竖排诗笺"))
    return state.SkipWithError("sample packs not installed");
  for (size_t i = 0; i < kv::WatermarkManager::kRecentLimit; ++i) {
    store->setCurrentWatermarkInfo(store->watermarkModel()->category.back()->configs.at(i));
    store->saveRecentWatermark();
  }
  fnd::UserDefaults::standard()->synchronize();

  size_t categories = 0;
  for (auto _ : state) {
    fnd::Singleton<kv::WatermarkManager>::reset();
    auto fresh = kv::WatermarkManager::sharedManager();
    fresh->setupDefaultWatermarkModel();
    fnd::RunLoop::main().runUntilIdle();
    if (!fresh->watermarkModel()) return state.SkipWithError("nothing was published");
    categories = fresh->watermarkModel()->category.size();
  }
  state.counters["categories"] = double(categories);
}
BENCHMARK(BM_LaunchBuild)->Unit(benchmark::kMillisecond);

void BM_InstallSamplePack(benchmark::State& state) {
  BenchWorld world;
  auto store = kv::WatermarkManager::sharedManager();
  store->setupDefaultWatermarkModel();
  fnd::RunLoop::main().runUntilIdle();
  auto pack = std::make_shared<kv::WatermarkLibraryModel>();
  pack->objectId = "101";
  pack->title = "手账时光";
  for (auto _ : state) {
    if (!install("101", "手账时光")) return state.SkipWithError("the sample pack was refused");
    state.PauseTiming();
    store->removeWatermark(pack);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(kPacks / "101.zip")));
}
BENCHMARK(BM_InstallSamplePack)->Unit(benchmark::kMillisecond);

// The bundled template `name` with its folder.
std::shared_ptr<kv::WatermarkInfoModel> bundledTemplate(const std::string& folder, const std::string& name) {
  const fs::path dir = fs::path(KV_BUNDLE_DIR) / folder;
  auto config = kv::WatermarkManager::configInfoWithFilePath(dir / (name + ".json"));
  if (!config) return nullptr;
  (*config)["filePath"] = dir.string();
  auto info = kv::WatermarkInfoModel::fromJSON(*config);
  return info.ok() ? *info : nullptr;
}

// A canvas on the 375-point screen as the camera applies the template: reset, template, hint,
// then the image the merge takes.
void layOutAndSnapshot(benchmark::State& state, const std::string& folder, const std::string& name) {
  BenchWorld world;
  ui::Screen::main().select(ui::ScreenModel::Phone375x667);
  auto info = bundledTemplate(folder, name);
  if (!info) return state.SkipWithError(("no template " + name).c_str());
  auto canvas = kv::WatermarkCanvasView::create({0, 0, 375, 375});
  for (auto _ : state) {
    canvas->resetPositionCenter();
    canvas->setInfoModel(info);
    canvas->setDefaultText(std::string("标记物品特点"));
    auto image = canvas->snapshotImage();
    if (!image.ok()) return state.SkipWithError(image.error().message.c_str());
    benchmark::DoNotOptimize(image);
  }
}

void BM_CanvasHorizontalTemplate(benchmark::State& state) {
  layOutAndSnapshot(state, "watermark_default.bundle", "default01");
}
BENCHMARK(BM_CanvasHorizontalTemplate)->Unit(benchmark::kMillisecond);

void BM_CanvasVerticalTemplate(benchmark::State& state) {
  layOutAndSnapshot(state, "watermark_default.bundle", "default03");
}
BENCHMARK(BM_CanvasVerticalTemplate)->Unit(benchmark::kMillisecond);

void BM_MergeCanvasOverPhoto(benchmark::State& state) {
  BenchWorld world;
  ui::Screen::main().select(ui::ScreenModel::Phone375x667);
  // A camera still: 3024 x 4032 pixels.
  auto still = gfx::BitmapContext::create({3024, 4032}, 1, true);
  if (!still.ok()) return state.SkipWithError("no bitmap");
  still->context().setFillColor(gfx::Color::rgb(150, 108, 74));
  still->context().fillRect({0, 0, 3024, 4032});
  still->context().setFillColor(gfx::Color::rgb(226, 214, 196));
  still->context().fill(gfx::Path::roundedRect({600, 1200, 1800, 1600}, 200));
  const gfx::ImagePtr photo = still->image();
  auto canvas = kv::WatermarkCanvasView::create({0, 0, 375, 375});
  canvas->setInfoModel(bundledTemplate("watermark_default.bundle", "default01"));
  canvas->setDefaultText(std::string("标记物品特点"));
  auto mark = canvas->snapshotImage();
  if (!photo || !mark.ok()) return state.SkipWithError("no photo or canvas image");
  for (auto _ : state) {
    auto merged = gfx::BitmapContext::create({1280, 1280}, 1, true);
    if (!merged.ok()) return state.SkipWithError("no bitmap");
    gfx::DrawingContext& c = merged->context();
    // The square middle of the photo, scaled to 1280, then the watermark over all of it.
    c.save();
    c.clipToRect({0, 0, 1280, 1280});
    c.drawImage(*photo, {0, -1280.0 * (4032 - 3024) / 2 / 3024, 1280, 1280.0 * 4032 / 3024});
    c.restore();
    c.drawImage(**mark, {0, 0, 1280, 1280});
    benchmark::DoNotOptimize(merged->image());
  }
}
BENCHMARK(BM_MergeCanvasOverPhoto)->Unit(benchmark::kMillisecond);

void withSpread(benchmark::internal::Benchmark* b) {
  b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
  b->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}

// The photo the camera merges: a 3024 x 4032 still cut square and resized to 1280 pixels as the
// crop step does, and the canvas image of a template on the screen `model`.
struct MergeInputs {
  gfx::ImagePtr photo, mark;
};
MergeInputs mergeInputs(ui::ScreenModel model) {
  ui::Screen::main().select(model);
  auto still = gfx::BitmapContext::create({3024, 4032}, 1, true);
  if (!still.ok()) return {};
  still->context().setFillColor(gfx::Color::rgb(150, 108, 74));
  still->context().fillRect({0, 0, 3024, 4032});
  still->context().setFillColor(gfx::Color::rgb(226, 214, 196));
  still->context().fill(gfx::Path::roundedRect({600, 1200, 1800, 1600}, 200));
  auto square = still->image()->cropped({0, 504, 3024, 3024});
  const double width = ui::Screen::main().bounds().size.width;
  auto canvas = kv::WatermarkCanvasView::create({0, 0, width, width});
  canvas->setInfoModel(bundledTemplate("watermark_default.bundle", "default01"));
  canvas->setDefaultText(std::string("标记物品特点"));
  auto mark = canvas->snapshotImage();
  if (!square || !mark.ok()) return {};
  return {square->scaled(1280, 1280, gfx::InterpolationQuality::High), *mark};
}

// Arg: the screen's width in points (375: @2x, 414: @3x).
ui::ScreenModel screenOf(const benchmark::State& state) {
  return state.range(0) == 414 ? ui::ScreenModel::Phone414x736 : ui::ScreenModel::Phone375x667;
}

// The plain Cairo composite of the camera's two pictures at 1280: the anchor.
void BM_PlainCompositeAt1280(benchmark::State& state) {
  BenchWorld world;
  const MergeInputs in = mergeInputs(screenOf(state));
  if (!in.photo || !in.mark) return state.SkipWithError("no photo or canvas image");
  for (auto _ : state) {
    auto merged = gfx::BitmapContext::create({1280, 1280}, 1, true);
    if (!merged.ok()) return state.SkipWithError("no bitmap");
    merged->context().drawImage(*in.photo, {0, 0, 1280, 1280});
    merged->context().drawImage(*in.mark, {0, 0, 1280, 1280});
    benchmark::DoNotOptimize(merged->image());
  }
  state.counters["mark pixels"] = in.mark->pixelWidth();
}
BENCHMARK(BM_PlainCompositeAt1280)->Arg(375)->Arg(414)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(withSpread);

// The camera's merge of the same two pictures.
void BM_CameraMerge(benchmark::State& state) {
  BenchWorld world;
  const MergeInputs in = mergeInputs(screenOf(state));
  if (!in.photo || !in.mark) return state.SkipWithError("no photo or canvas image");
  gfx::ImagePtr merged;
  for (auto _ : state) {
    merged = kv::CameraContentView::mergedPhoto(in.photo, in.mark);
    benchmark::DoNotOptimize(merged);
  }
  if (!merged || merged->pixelWidth() != 1280 || merged->pixelHeight() != 1280)
    state.SkipWithError("the merge is not a 1280-pixel square");
  state.counters["mark pixels"] = in.mark->pixelWidth();
}
BENCHMARK(BM_CameraMerge)->Arg(375)->Arg(414)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(withSpread);

}  // namespace
