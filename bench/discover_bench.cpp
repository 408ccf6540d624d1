// The discover tab's latest-topics list on a 375 x 667 screen, 60 topics of five pictures each,
// their pictures in the memory cache as for cards seen before: one frame of scrolling by a
// card's height (cells reused, filled and laid out), and apart, drawing the whole window. Goal:
// the frame's work within half a 60 fps frame (8.3 ms).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "feeds/discover/DiscoverListView.h"
#include "feeds/discover/DiscoverListViewCell.h"
#include "models/RecordModels.h"
#include "platform/foundation/environment.h"
#include "platform/graphics/bitmap_context.h"
#include "platform/render/window_renderer.h"
#include "platform/ui/screen.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"
#include "services/web_image/web_image_manager.h"

namespace {

// Where nobody listens: the list's own first request fails, the rows are set here.
constexpr char kSiteRoot[] = "127.0.0.1:9";
constexpr char kImageRoot[] = "http://127.0.0.1:9/images/";
constexpr int kTopics = 60;

class TopicsScreen {
 public:
  TopicsScreen() {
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
    auto bitmap = gfx::BitmapContext::create({2 * side, 2 * side}, 1);
    auto image = bitmap->image();
    auto cache = svc::WebImageManager::sharedManager()->imageCache();
    kv::RowList& rows = list_->viewModel()->dataSource();
    for (int i = 0; i < kTopics; ++i) {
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
        cache->storeImage(image,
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

}  // namespace
