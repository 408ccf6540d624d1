// The discover tab's latest-topics list on a 375 x 667 screen, 60 topics of five pictures each,
// their pictures in the memory cache as for cards seen before: one frame of scrolling by a
// card's height (cells reused, filled and laid out), and apart, drawing the whole window. Goal:
// the frame's work within half a 60 fps frame (8.3 ms).
// Then whole frames while the list scrolls (layout and drawing), with pictures of the size the
// development server serves for the strip's tiles (300 pixels, drawn at 2 x the strip's side),
// against a plain copy of the window's pixels timed in the same run: the counters give the
// frame's median and worst cost in copies. Goal: at most 30 at the median, 60 at the worst.
// Arg 1 keeps drawing work between frames (the default), 0 draws everything afresh.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/scrolling_frames.h"
#include "feeds/discover/DiscoverListView.h"
#include "feeds/discover/DiscoverListViewCell.h"
#include "models/RecordModels.h"
#include "platform/foundation/environment.h"
#include "platform/graphics/bitmap_context.h"
#include "platform/render/window_renderer.h"
#include "platform/ui/controllers/view_controller.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/core/window.h"
#include "services/web_image/web_image_manager.h"

namespace {

// Where nobody listens: the list's own first request fails, the rows are set here.
constexpr char kSiteRoot[] = "127.0.0.1:9";
constexpr char kImageRoot[] = "http://127.0.0.1:9/images/";
constexpr int kTopics = 60;

class TopicsScreen {
 public:
  // Pictures of `picturePixels` a side (0: exactly the drawn size); fewer topics for larger
  // pictures, so all stay in the memory cache.
  explicit TopicsScreen(int picturePixels = 0) {
    const int topics = picturePixels > 0 ? kTopics / 2 : kTopics;
    home_ = std::filesystem::temp_directory_path() / ("kavelin-discover-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home_);
    std::ofstream(home_ / "settings.json") << R"({"server": {"scheme": "http", "host": ")" << kSiteRoot << R"("}})";
    fnd::Environment::setUp({home_, KV_BUNDLE_DIR, home_ / "settings.json"});
    ui::Screen::main().select(ui::ScreenModel::Phone375x667);

    window_ = std::make_shared<ui::Window>();
    auto root = std::make_shared<ui::ViewController>();
    window_->setRootViewController(root);
    window_->makeKeyAndVisible();
    list_ = std::make_shared<kv::DiscoverListView>(root->view()->bounds(), kv::kDiscoverTopics);
    root->view()->addSubview(list_);

    const double side = kv::DiscoverListViewCell::stripSide();
    const double picture = picturePixels > 0 ? picturePixels : 2 * side;
    auto bitmap = gfx::BitmapContext::create({picture, picture}, 1);
    // Stripes and blocks, as a photo has detail to resample.
    for (int x = 0; x < int(picture); x += 3) {
      bitmap->context().setFillColor(gfx::Color::rgb(x % 256, (x * 7) % 256, 200));
      bitmap->context().fillRect({double(x), 0, 1, picture});
    }
    auto cache = svc::WebImageManager::sharedManager()->imageCache();
    kv::RowList& rows = list_->viewModel()->dataSource();
    for (int i = 0; i < topics; ++i) {
      auto topic = std::make_shared<kv::TopicModel>();
      topic->tid = std::to_string(900 + i);
      topic->theme_name = "一个名字很长很长的话题 " + std::to_string(i);
      topic->desc = "每个人都有一只离不开的杯子。晒出你的杯子吧，说说它的故事。";
      topic->followed = i % 3 == 0;
      for (int p = 0; p < 5; ++p) {
        auto picture = std::make_shared<kv::PictureModel>();
        picture->picid = std::to_string(i * 10 + p);
        picture->src = std::string(kImageRoot) + "photo-" + *picture->picid + ".jpg";
        const int pixels = int(2 * side);
        // A picture of its own each, as what is kept for one picture does not serve another.
        cache->storeImage(bitmap->image(),
                          *picture->src + "?imageView/1/w/" + std::to_string(pixels) + "/h/" + std::to_string(pixels),
                          false);
        topic->pictures.push_back(picture);
      }
      rows.push_back(topic);
    }
    list_->collectionView()->reloadData();
    list_->collectionView()->layoutIfNeeded();
  }
  ~TopicsScreen() {
    list_.reset();
    window_.reset();
    fnd::Environment::setUp({});
    std::filesystem::remove_all(home_);
  }

  ui::CollectionView& collection() const { return *list_->collectionView(); }
  ui::Window& window() const { return *window_; }

 private:
  std::filesystem::path home_;
  std::shared_ptr<ui::Window> window_;
  std::shared_ptr<kv::DiscoverListView> list_;
};

void BM_LatestTopicsScrolledByACard(benchmark::State& state) {
  TopicsScreen screen;
  auto& list = screen.collection();
  const double card = kv::DiscoverListViewCell::stripSide() + 60 + 10;  // a card and its gap
  const double top = -list.contentInset().top;
  const double end = list.contentSize().height - list.bounds().height();
  double y = top;
  for (auto _ : state) {
    y += card;
    if (y > end) y = top;
    list.setContentOffset({0, y}, false);
    list.layoutIfNeeded();
  }
  state.counters["cards_on_screen"] = double(list.visibleCells().size());
}
BENCHMARK(BM_LatestTopicsScrolledByACard)->Unit(benchmark::kMicrosecond);

void BM_DiscoverWindowDrawn(benchmark::State& state) {
  TopicsScreen screen;
  for (auto _ : state) {
    auto shot = render::renderWindow(screen.window());
    if (!shot.ok()) return state.SkipWithError("the window did not draw");
    benchmark::DoNotOptimize(shot);
  }
}
BENCHMARK(BM_DiscoverWindowDrawn)->Unit(benchmark::kMillisecond);

void BM_LatestTopicsScrollingFrameInCopies(benchmark::State& state) {
  gfx::setDrawingCachesEnabled(state.range(0) != 0);
  {
    TopicsScreen screen(300);
    auto& list = screen.collection();
    const double step = 7.5;  // 450 points a second at 60 frames a second
    const double top = -list.contentInset().top;
    const double end = list.contentSize().height - list.bounds().height();
    double y = top;
    std::vector<double> frames, processorFrames;
    size_t bytes = 0;
    // The screen as it first appears, before the scrolling is timed.
    if (!render::renderWindow(screen.window()).ok()) return state.SkipWithError("the window did not draw");
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      const double startProcessor = kvbench::threadMilliseconds();
      y += step;
      if (y > end) y = top;
      list.setContentOffset({0, y}, false);
      auto shot = render::renderWindow(screen.window());
      processorFrames.push_back(kvbench::threadMilliseconds() - startProcessor);
      frames.push_back(kvbench::millisecondsSince(start));
      if (!shot.ok()) return state.SkipWithError("the window did not draw");
      bytes = size_t(cairo_image_surface_get_stride((*shot)->surface())) * size_t((*shot)->pixelHeight());
    }
    kvbench::reportFrames(state, frames, processorFrames, bytes);
  }
  gfx::setDrawingCachesEnabled(true);
}
BENCHMARK(BM_LatestTopicsScrollingFrameInCopies)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(240);

}  // namespace
