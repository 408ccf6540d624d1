// A page of search results shown: a 20-record answer read from the answer cache and mapped,
// applied by the view model, the table reloaded, laid out and its rows on screen filled (for
// pictures, users and topics); and a load-more page of 20 appended below 200 rows with the
// list scrolled to its end. Images are in the memory cache, as for rows seen before. Goal: each
// within half a 60 fps frame (8.3 ms).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "models/ListModels.h"
#include "network/KVHTTPRequest.h"
#include "network/KVNetworkConfigManager.h"
#include "network/StoredAnswer.h"
#include "platform/foundation/date.h"
#include "platform/foundation/environment.h"
#include "platform/graphics/bitmap_context.h"
#include "platform/ui/controllers/view_controller.h"
#include "platform/ui/core/window.h"
#include "search/DiscoverSearchResultView.h"
#include "services/web_image/web_image_manager.h"

namespace {

using fnd::Value;

// Where nobody listens: every answer must come from the cache.
constexpr char kSiteRoot[] = "127.0.0.1:9";
constexpr char kImageRoot[] = "http://127.0.0.1:9/images/";

Value record(long kind, int i) {
  const std::string id = std::to_string(10000 + i);
  const Value owner = {{"didudozed", std::to_string(20000 + i)},
                       {"username", "一个名字特别长的用户 " + id},
                       {"icon", std::string(kImageRoot) + "avatar-" + id + ".png"},
                       {"desc", "喜欢拍生活里的小物件，也喜欢把它们写下来。 Ceramics and plants."},
                       {"followed", i % 2 == 0}};
  if (kind == kv::kSearchUsers) return owner;
  if (kind == kv::kSearchTopics)
    return {{"id", id},
            {"theme_name", "一个名字很长很长的话题 " + id},
            {"cover", std::string(kImageRoot) + "cover-" + id + ".jpg"},
            {"desc", "每个人都有一只离不开的杯子。晒出你的杯子吧。"},
            {"followed", i % 3 == 0}};
  return {{"picid", id},
          {"src", std::string(kImageRoot) + "photo-" + id + ".jpg"},
          {"title", "搪瓷杯 " + id},
          {"desc", "楼下杂货铺淘来的老搪瓷杯，喝茶刚好。"},
          {"create_time", "2026-12-12 08:00:00"},
          {"like", 12 + i},
          {"comment", 3},
          {"owner", owner},
          {"theme", {{"id", "301"}, {"theme_name", "我的杯子"}}}};
}

// The world of one benchmark: a sandbox, a window with the list, the answers in the cache.
class SearchScreen {
 public:
  explicit SearchScreen(long kind) : kind_(kind) {
    home_ = std::filesystem::temp_directory_path() / ("kavelin-search-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home_);
    std::ofstream(home_ / "settings.json") << R"({"server": {"scheme": "http", "host": ")" << kSiteRoot << R"("}})";
    fnd::Environment::setUp({home_, KV_BUNDLE_DIR, home_ / "settings.json"});

    window_ = std::make_shared<ui::Window>();
    auto root = std::make_shared<ui::ViewController>();
    window_->setRootViewController(root);
    window_->makeKeyAndVisible();
    list_ = std::make_shared<kv::DiscoverSearchResultView>(gfx::Rect{0, 64, 375, 603}, kind, gfx::EdgeInsets{});
    root->view()->addSubview(list_);
  }
  ~SearchScreen() {
    list_.reset();
    window_.reset();
    fnd::Environment::setUp({});
    std::filesystem::remove_all(home_);
  }

  // Stores page `page` of 20 records where the list's request for it will look, fresh, with
  // its images in the memory cache.
  void storePage(int page) {
    Value records = Value::array();
    for (int i = 0; i < 20; ++i) records.push_back(record(kind_, (page - 1) * 20 + i));
    const char* typeText = kind_ == kv::kSearchPictures ? "pic" : kind_ == kv::kSearchUsers ? "user" : "theme";
    Value parameters = {{"page", page}, {"type", typeText}};
    if (kind_ == kv::kSearchTopics) parameters["query_type"] = "1";
    auto request = kv::KVHTTPRequest::manager()->requestWithMethod(
        "GET", "search", kv::KVNetworkConfigManager::sharedManager()->encryptParameters(parameters));
    const kv::ModelClass& type = kind_ == kv::kSearchPictures ? kv::SearchResultPictureModel::classInfo()
                                 : kind_ == kv::kSearchUsers  ? kv::SearchResultUserModel::classInfo()
                                                              : kv::SearchResultTopicModel::classInfo();
    auto mapped = type.fromJSON(Value{{"data", records}});
    const std::string key = kv::KVHTTPSessionManager::answerKey(request->url);
    kv::storeAnswer(key, kv::AnswerObject(*mapped));

    auto bitmap = gfx::BitmapContext::create({70, 70}, 1);
    auto image = bitmap->image();
    auto cache = svc::WebImageManager::sharedManager()->imageCache();
    for (const auto& r : records) {
      for (const char* field : {"icon", "cover", "src"}) {
        if (!r.contains(field)) continue;
        std::string url = r[field];
        if (std::string(field) != "icon") url += "?imageView/1/w/70/h/70";
        cache->storeImage(image, url, false);
      }
      if (r.contains("owner")) cache->storeImage(image, r["owner"]["icon"].get<std::string>(), false);
    }
  }

  const std::shared_ptr<kv::DiscoverSearchResultView>& list() const { return list_; }
  const std::shared_ptr<kv::SearchViewModel> model() const { return list_->searchViewModel(); }

 private:
  long kind_;
  std::filesystem::path home_;
  std::shared_ptr<ui::Window> window_;
  std::shared_ptr<kv::DiscoverSearchResultView> list_;
};

void BM_ResultPageShown(benchmark::State& state) {
  const long kind = state.range(0);
  SearchScreen screen(kind);
  screen.storePage(1);
  auto table = screen.list()->tableView();
  std::int64_t shown = 0;
  screen.list()->setLoadDataSourceAction([&](long kind, const auto&) { shown += kind == kv::kListReload; });
  for (auto _ : state) {
    screen.list()->setKeywords(std::nullopt);  // answered from the cache, inside the call
    table->layoutIfNeeded();
  }
  if (shown != state.iterations()) state.SkipWithError("a page was not answered from the cache");
  state.counters["rows_on_screen"] = double(table->visibleCells().size());
}
BENCHMARK(BM_ResultPageShown)
    ->ArgName("kind")
    ->Arg(kv::kSearchPictures)
    ->Arg(kv::kSearchUsers)
    ->Arg(kv::kSearchTopics)
    ->Unit(benchmark::kMillisecond);

void BM_LoadMorePageAppendedTo200Rows(benchmark::State& state) {
  SearchScreen screen(kv::kSearchPictures);
  for (int page = 1; page <= 11; ++page) screen.storePage(page);
  auto model = screen.model();
  auto table = screen.list()->tableView();
  screen.list()->setKeywords(std::nullopt);
  for (int page = 2; page <= 10; ++page) {
    model->setIsLoadMore(true);
    model->requestData();
  }
  if (model->dataSource().size() != 200) return state.SkipWithError("the 200 rows did not load");
  const kv::RowList first200 = model->dataSource();
  for (auto _ : state) {
    state.PauseTiming();
    model->dataSource() = first200;
    model->setPageNum(11);
    table->reloadData();
    table->layoutIfNeeded();
    table->setContentOffset({0, table->contentSize().height - table->bounds().height()}, false);
    table->layoutIfNeeded();
    state.ResumeTiming();

    model->setIsLoadMore(true);
    model->requestData();  // page 11, answered from the cache inside the call
    table->layoutIfNeeded();
    if (model->dataSource().size() != 220) return state.SkipWithError("a page was not answered from the cache");
  }
}
BENCHMARK(BM_LoadMorePageAppendedTo200Rows)->Unit(benchmark::kMillisecond);

}  // namespace
