// The watermark template store: the launch build (the bundle's template folders read and
// mapped, two stored packs, a recent list of five) and installing a sample pack (unzip on the
// global queue, its templates read, the categories published and the pack stored).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include "platform/foundation/environment.h"
#include "platform/foundation/files.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/singleton.h"
#include "platform/foundation/user_defaults.h"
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
  if (!install("101", "手账时光") || !install("102", "竖排诗笺")) return state.SkipWithError("sample packs not installed");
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

}  // namespace
