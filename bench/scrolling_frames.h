#pragma once
// Whole frames while a screen scrolls, counted in copies of the window's pixels: the app as the
// kavelin program runs it (headless, virtual clock) against the development server started in
// this process with its sample community and sample pictures, brought to a screen by an
// automation script; then the screen's list is scrolled a fixed distance per frame (450 points
// a second at 60 frames a second, down to its end and back up) and each frame (the offset set,
// the window laid out and drawn at 2 x) is timed against a plain copy of the window's pixels
// timed in the same run. Between frames the app's clock moves a 60th of a second, so pictures
// asked for arrive as they would. Goal: at most 30 copies at the median and 60 at the worst.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Managers/AppConstants.h"
#include "app/AppDelegate.h"
#include "network/KVNetworkConfigManager.h"
#include "platform/automation/driver.h"
#include "platform/automation/script_runner.h"
#include "platform/automation/view_lookup.h"
#include "platform/foundation/date.h"
#include "platform/foundation/dispatch_timer.h"
#include "platform/foundation/environment.h"
#include "platform/foundation/files.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/user_defaults.h"
#include "platform/render/window_renderer.h"
#include "platform/ui/core/application.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/core/window.h"
#include "platform/ui/lists/scroll_view.h"
#include "tools/devserver/devserver.h"

namespace kvbench {

inline double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// This thread's processor time, in milliseconds: what a frame costs when other programs share the
// machine's cores (wall-clock times then count the waits for a core too).
inline double threadMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The median time of a plain copy of `bytes`, the unit frames are counted in: wall clock, and
// this thread's processor time.
struct CopyTimes {
  double wall, processor;
};
inline CopyTimes copyMilliseconds(size_t bytes) {
  std::vector<uint8_t> from(bytes, 7), to(bytes);
  std::vector<double> walls, processors;
  for (int i = 0; i < 101; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const double startProcessor = threadMilliseconds();
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
    walls.push_back(millisecondsSince(start));
    processors.push_back(threadMilliseconds() - startProcessor);
  }
  return {median(walls), median(processors)};
}

// The frame times against the copy's, as the benchmark's counters: "copies_..." on the wall
// clock, and "cpu_copies_..." on this thread's processor time, steadier on a busy machine.
inline void reportFrames(benchmark::State& state, const std::vector<double>& frames,
                         const std::vector<double>& processorFrames, size_t windowBytes) {
  if (frames.empty()) return;
  const CopyTimes copy = copyMilliseconds(windowBytes);
  const double worst = *std::max_element(frames.begin(), frames.end());
  const double processorWorst = *std::max_element(processorFrames.begin(), processorFrames.end());
  state.counters["copy_ms"] = copy.wall;
  state.counters["frame_ms_median"] = median(frames);
  state.counters["frame_ms_worst"] = worst;
  state.counters["copies_median(goal<=30)"] = median(frames) / copy.wall;
  state.counters["copies_worst(goal<=60)"] = worst / copy.wall;
  state.counters["cpu_copies_median(goal<=30)"] = median(processorFrames) / copy.processor;
  state.counters["cpu_copies_worst(goal<=60)"] = processorWorst / copy.processor;
}

// The kavelin program in this process, headless on a 375 x 667 screen, on a home whose
// first-launch intro is done, against its own development server.
class AppOnDevServer {
 public:
  AppOnDevServer() {
    namespace fs = std::filesystem;
    home_ = fs::temp_directory_path() / ("kavelin-frames-bench-" + std::to_string(::getpid()));
    fs::remove_all(home_);
    fs::create_directories(home_ / "tmp");
    fnd::RunLoop::main();
    const fs::path bundle = KV_BUNDLE_DIR;
    const kv::SigningKeys keys = kv::signingKeys(fnd::Settings::load((bundle / "settings.json").string()));
    server_ = std::make_unique<devserver::DevServer>(
        devserver::Options{.dataDir = fs::path(KV_SOURCE_DIR) / "tools/devserver/data",
                           .appId = keys.appId,
                           .secret = keys.secret,
                           .port = 0,
                           .log = [](const std::string&) {},
                           .imagesDir = KV_DEVSERVER_IMAGES_DIR,
                           .packsDir = KV_DEVSERVER_PACKS_DIR});
    if (!server_->start().ok()) std::abort();
    auto text = fnd::files::read(bundle / "settings.json");
    fnd::Value settings = text ? fnd::Value::parse(*text, nullptr, false) : fnd::Value::object();
    const std::string origin = server_->origin();
    settings["server"]["scheme"] = "http";
    settings["server"]["host"] = origin.substr(origin.find("://") + 3);
    settings["storage"]["uploadURL"] = server_->storageUploadURL();
    settings["storage"]["bucketURL"] = server_->bucketURL("{bucket}");
    if (!fnd::files::writePrivately(home_ / "tmp/settings.json", settings.dump(2)).ok()) std::abort();
    {
      fnd::UserDefaults defaults(home_ / "Library/Preferences/com.kavelin.app.defaults");
      defaults.setBool(kv::UDKeyNameShowAppIntroGame, true);
      defaults.synchronize();
    }
    fnd::Environment::setUp({home_, bundle, home_ / "tmp/settings.json"});
    fnd::RunLoop::main().resetToVirtualClock();
    fnd::Date::setNowSource(
        [start = fnd::Date::now().timeIntervalSince1970()] { return start + fnd::RunLoop::main().now(); });
    ui::Screen::main().select(ui::ScreenModel::Phone375x667);
    app_ = ui::Application::shared();
    app_->setDelegate(std::make_shared<kv::AppDelegate>());
    app_->launch(fnd::Value::object());
    window_ = kv::AppDelegate::shared()->window();
    // Lists lay out (and ask for their pictures) at the screen's refresh, as on a phone.
    refresh_ = std::make_unique<fnd::DispatchTimer>(fnd::DispatchQueue::main());
    refresh_->setTimer(0, 1.0 / 60);
    refresh_->setEventHandler([] {
      if (auto key = ui::Window::keyWindow()) key->layoutIfNeeded();
    });
    refresh_->resume();
    driver_ = std::make_unique<automation::Driver>(window_);
    runner_ = std::make_unique<automation::ScriptRunner>(*driver_, home_ / "out");
  }

  ~AppOnDevServer() {
    refresh_.reset();
    runner_.reset();
    driver_.reset();
    fnd::RunLoop::main().runUntilIdle();
    app_->terminate();
    server_->stop();
    window_.reset();
    app_->setDelegate(nullptr);
    fnd::Environment::setUp({});
    std::filesystem::remove_all(home_);
  }

  // Runs an automation script (platform/automation/README.md); false, with the error on
  // standard error, when a line fails.
  bool run(const std::string& script) {
    auto ran = runner_->run(script);
    if (!ran.ok()) std::fprintf(stderr, "script: %s\n", ran.error().message.c_str());
    return ran.ok();
  }

  ui::Window& window() const { return *window_; }

  // The list the screen shows: the largest seen view that scrolls up and down.
  std::shared_ptr<ui::ScrollView> mainList() const {
    window_->layoutIfNeeded();
    std::shared_ptr<ui::ScrollView> best;
    double bestArea = 0;
    std::function<void(const ui::ViewPtr&)> visit = [&](const ui::ViewPtr& view) {
      if (auto list = std::dynamic_pointer_cast<ui::ScrollView>(view)) {
        auto seen = automation::visibleRect(*list, *window_);
        const double area = seen ? seen->width() * seen->height() : 0;
        if (list->contentSize().height > list->bounds().height() && area > bestArea) {
          best = list;
          bestArea = area;
        }
      }
      for (const auto& child : view->subviews()) visit(child);
    };
    visit(window_);
    return best;
  }

 private:
  std::filesystem::path home_;
  std::unique_ptr<devserver::DevServer> server_;
  std::shared_ptr<ui::Application> app_;
  std::shared_ptr<ui::Window> window_;
  std::unique_ptr<fnd::DispatchTimer> refresh_;
  std::unique_ptr<automation::Driver> driver_;
  std::unique_ptr<automation::ScriptRunner> runner_;
};

// The offsets of `frames` frames scrolling `list` from its top by `step` points a frame, down
// to its end and back up.
inline std::vector<double> scrollOffsets(const ui::ScrollView& list, int frames, double step) {
  const double top = -list.contentInset().top;
  const double end = std::max(top, list.contentSize().height + list.contentInset().bottom - list.bounds().height());
  std::vector<double> offsets;
  double y = top, direction = 1;
  for (int i = 0; i < frames; ++i) {
    if (y + direction * step > end || y + direction * step < top) direction = -direction;
    y = std::clamp(y + direction * step, top, end);
    offsets.push_back(y);
  }
  return offsets;
}

// Times the frames of the screen `app` shows after `script` (which brings it up and waits for
// it), one per benchmark iteration. The scroll is made once untimed first, without drawing, so
// the pictures it shows are loaded and decoded (as for a list seen before) but never yet drawn.
inline void measureScrollingFrames(benchmark::State& state, const std::string& script) {
  AppOnDevServer app;
  if (!app.run(script)) return state.SkipWithError("the script did not reach the screen");
  auto list = app.mainList();
  if (!list) return state.SkipWithError("no list to scroll on the screen");
  const auto offsets = scrollOffsets(*list, int(state.max_iterations), 7.5);
  const gfx::Point start = list->contentOffset();
  for (double y : offsets) {
    list->setContentOffset({start.x, y}, false);
    app.window().layoutIfNeeded();
    fnd::RunLoop::main().runFor(1.0 / 60);
  }
  list->setContentOffset(start, false);
  fnd::RunLoop::main().runFor(1.0 / 60);
  // The screen as it first appears, before the scrolling is timed.
  if (!render::renderWindow(app.window()).ok()) return state.SkipWithError("the window did not draw");
  std::vector<double> frames, processorFrames;
  size_t bytes = 0;
  size_t next = 0;
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    const double beginProcessor = threadMilliseconds();
    list->setContentOffset({start.x, offsets[next++ % offsets.size()]}, false);
    auto shot = render::renderWindow(app.window());
    processorFrames.push_back(threadMilliseconds() - beginProcessor);
    frames.push_back(millisecondsSince(begin));
    if (!shot.ok()) return state.SkipWithError("the window did not draw");
    bytes = size_t(cairo_image_surface_get_stride((*shot)->surface())) * size_t((*shot)->pixelHeight());
    fnd::RunLoop::main().runFor(1.0 / 60);
  }
  state.counters["list_height"] = list->contentSize().height;
  reportFrames(state, frames, processorFrames, bytes);
}

}  // namespace kvbench
