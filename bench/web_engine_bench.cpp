// Web pages from the development server: WebKit's load of the script page to its first frame
// (in a live web view, in a new one whose web process starts first, and in a new one that takes
// a page prestarted while the app was idle), a script round trip
// to the page, and the text-only engine's load of the same page. Real clock throughout: the
// engines work beside the main run loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/load_average.h"
#include "platform/foundation/environment.h"
#include "platform/foundation/run_loop.h"
#include "platform/web/basic_web_engine.h"
#include "platform/web/web_view.h"
#include "platform/web/wpe_web_engine.h"
#include "tools/devserver/devserver.h"

namespace {

namespace fs = std::filesystem;

using kvbench::loadAverage;

// Counts the finished and failed loads of a web view.
class Loads : public ui::WebViewDelegate {
 public:
  void webViewDidFinishLoad(ui::WebView&) override { ++finished; }
  void webViewDidFailLoad(ui::WebView&, const fnd::Error&) override { ++failed; }
  int finished = 0, failed = 0;
};

// A sandbox, the main run loop on the real clock, and the development server.
class World {
 public:
  World() {
    std::random_device rd;
    home_ = fs::temp_directory_path() / ("kavelin-bench-" + std::to_string(rd()));
    fnd::RunLoop::main();
    fnd::Environment::setUp({home_, fs::path(KV_SOURCE_DIR) / "resources", {}});
    fnd::RunLoop::main().useRealClock();
    server_ = std::make_unique<devserver::DevServer>(
        devserver::Options{.dataDir = fs::path(KV_SOURCE_DIR) / "tools/devserver/data",
                           .appId = "bench",
                           .secret = "bench",
                           .port = 0,
                           .log = [](const std::string&) {},
                           .imagesDir = KV_DEVSERVER_IMAGES_DIR});
    started_ = server_->start();
  }
  ~World() {
    server_->stop();
    fnd::Environment::setUp({});
    std::error_code ec;
    fs::remove_all(home_, ec);
  }
  const fnd::Status& started() const { return started_; }
  ui::WebRequest page(const std::string& path) const {
    return *ui::WebRequest::withURLString(server_->origin() + path);
  }

 private:
  fs::path home_;
  std::unique_ptr<devserver::DevServer> server_;
  fnd::Status started_;
};

// Runs the main loop until `done`; false after 30 s.
bool runUntil(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    fnd::RunLoop::main().runFor(0.0005);
  }
  return true;
}

// Loads the script page once in `webView`; false when it did not finish.
bool load(ui::WebView& webView, Loads& loads, const World& world) {
  const int before = loads.finished + loads.failed;
  webView.loadRequest(world.page("/try/script"));
  return runUntil([&] { return loads.finished + loads.failed > before; }) && loads.failed == 0;
}

std::shared_ptr<ui::WebView> webView(std::shared_ptr<ui::WebEngine> engine, const std::shared_ptr<Loads>& loads) {
  auto view = std::make_shared<ui::WebView>(gfx::Rect(0, 0, 375, 603), std::move(engine));
  view->setDelegate(loads);
  return view;
}

// A WebKit web view showing the script page; `problem` says why not when it does not.
struct ShownPage {
  World world;
  std::shared_ptr<Loads> loads = std::make_shared<Loads>();
  std::shared_ptr<ui::WebView> view;
  const char* problem = nullptr;

  ShownPage() {
    if (!world.started().ok()) problem = "the development server did not start";
    else if (!ui::WpeWebEngine::startUpCheck().ok()) problem = "WebKit does not start here";
    if (problem) return;
    view = webView(std::make_shared<ui::WpeWebEngine>(), loads);
    if (!load(*view, *loads, world)) problem = "the page did not load";
  }
};

// A finished load is reported once the page's first frame came.
void BM_WebKitLoadToFirstFrame(benchmark::State& state) {
  ShownPage page;
  if (page.problem) return state.SkipWithError(page.problem);
  for (auto _ : state) {
    if (!load(*page.view, *page.loads, page.world)) return state.SkipWithError("the page did not load");
  }
}
BENCHMARK(BM_WebKitLoadToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WebKitNewViewLoadToFirstFrame(benchmark::State& state) {
  World world;
  if (!world.started().ok()) return state.SkipWithError(world.started().error().message.c_str());
  if (!ui::WpeWebEngine::startUpCheck().ok()) return state.SkipWithError("WebKit does not start here");
  auto loads = std::make_shared<Loads>();
  for (auto _ : state) {
    auto view = webView(std::make_shared<ui::WpeWebEngine>(), loads);
    if (!load(*view, *loads, world)) return state.SkipWithError("the page did not load");
  }
}
BENCHMARK(BM_WebKitNewViewLoadToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// A new web view in an app that was idle a moment before: it takes the page prestarted then
// (WpeWebEngine::prestart, which the program runs when the launched app is idle), whose web
// process is up already. Each run: the app idle until a page is ready (not timed), then the new
// view's load of the script page to its first frame.
void BM_WebKitNewViewPrestartedToFirstFrame(benchmark::State& state) {
  World world;
  if (!world.started().ok()) return state.SkipWithError(world.started().error().message.c_str());
  if (!ui::WpeWebEngine::startUpCheck().ok()) return state.SkipWithError("WebKit does not start here");
  auto loads = std::make_shared<Loads>();
  for (auto _ : state) {
    state.PauseTiming();
    ui::WpeWebEngine::prestart();
    if (!runUntil([] { return ui::WpeWebEngine::hasSparePage(); }))
      return state.SkipWithError("no page was prestarted");
    state.ResumeTiming();
    auto view = webView(std::make_shared<ui::WpeWebEngine>(), loads);
    if (!load(*view, *loads, world)) return state.SkipWithError("the page did not load");
    state.PauseTiming();
    view.reset();
    state.counters["load"] = benchmark::Counter(loadAverage());
    state.ResumeTiming();
  }
  state.SetLabel("anchor: 769-1349 ms without (a live view 50-87 ms); goal: <= 300 ms");
}
BENCHMARK(BM_WebKitNewViewPrestartedToFirstFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(7)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
    ->ReportAggregatesOnly(true);

void BM_WebKitScriptRoundTrip(benchmark::State& state) {
  ShownPage page;
  if (page.problem) return state.SkipWithError(page.problem);
  for (auto _ : state) {
    auto value = page.view->evaluateScript("document.getElementById('state').textContent");
    if (!value.ok()) return state.SkipWithError(value.error().message.c_str());
    benchmark::DoNotOptimize(value->data());
  }
}
BENCHMARK(BM_WebKitScriptRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The text-only engine: the page fetched over loopback and its text laid out.
void BM_TextEngineLoad(benchmark::State& state) {
  World world;
  if (!world.started().ok()) return state.SkipWithError(world.started().error().message.c_str());
  auto loads = std::make_shared<Loads>();
  auto view = webView(std::make_shared<ui::BasicWebEngine>(), loads);
  for (auto _ : state) {
    if (!load(*view, *loads, world)) return state.SkipWithError("the page did not load");
  }
}
BENCHMARK(BM_TextEngineLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
