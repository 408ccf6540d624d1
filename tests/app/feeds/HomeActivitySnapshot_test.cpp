// The friends' activity list as a person sees it: one page holding every kind of row (both chip
// rows, strips of one to five pictures, a nameless user, a topic and goods missing), rendered
// screen by screen at 375 x 667 and 320 x 568. The PNGs are kept in $KV_SNAPSHOT_DIR when set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "base/BaseViewController.h"
#include "feeds/cells/HomeActivityView.h"
#include "feeds/cells/HomeActivityViewCell.h"
#include "network/KVNetworkConfigManager.h"
#include "platform/foundation/settings.h"
#include "platform/render/window_renderer.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/core/window.h"
#include "tests/app/feeds/feeds_test_env.h"
#include "tools/devserver/devserver.h"

namespace {

namespace fs = std::filesystem;
using fnd::Value;

// The photo file is chosen by i modulo kPictureColours.size(), so indices past the drawn set wrap
// round; the picid is 10401 + i either way. For example, picture(3) has picid 10404.
Value picture(int i) {
  return {{"picid", std::to_string(10401 + i)},
          {"src", "{server}/images/photo-" + std::to_string(i % kvtest::kPictureColours.size()) + ".jpg"}};
}
// Gives n consecutive pictures starting at `from`. For example, pictures(0, 5) holds picids 10401
// to 10405, and pictures(2, 2) holds 10403 and 10404.
Value pictures(int from, int n) {
  Value out = Value::array();
  for (int i = from; i < from + n; ++i) out.push_back(picture(i));
  return out;
}
// The avatar file comes from the numeric id modulo kPictureColours.size(). The id must parse as an
// integer, or std::stoi throws before the page is written.
Value user(const std::string& id, const std::string& name) {
  return {
      {"didudozed", id},
      {"username", name},
      {"icon", "{server}/images/avatar-" + std::to_string(std::stoi(id) % kvtest::kPictureColours.size()) + ".png"}};
}
// Tag ids count up from 400 in list order. Every tag in one call shares the same tag_type.
Value tags(const std::vector<std::string>& names, int type) {
  Value out = Value::array();
  for (size_t i = 0; i < names.size(); ++i)
    out.push_back({{"id", std::to_string(400 + i)}, {"tag_name", names[i]}, {"tag_type", type}});
  return out;
}
// Every topic carries id 301; only its name differs between rows.
Value topic(const std::string& name) { return {{"id", "301"}, {"theme_name", name}}; }

// One page of every kind, newest first.
Value page() {
  // The rows are appended in call order, so the times passed to add must go from newest to oldest
  // to keep the page newest first.
  Value rows = Value::array();
  // Stamps create_time onto each row before appending it, so every row literal below holds only
  // its kind-specific fields.
  auto add = [&](const std::string& time, Value row) {
    row["create_time"] = time;
    rows.push_back(row);
  };
  // A nameless user (empty username) with seven type-1 tags, enough to wrap the chips onto a
  // second row.
  add("2026-12-11 23:30:00",
      {{"event_type", 15},
       {"user", user("20036", "")},
       {"tags", tags({"手冲咖啡爱好者", "周末逛市集", "养植物", "上班族", "摄影", "咖啡", "喝茶"}, 1)}});
  add("2026-12-11 22:10:00", {{"event_type", 11},
                              {"user", user("20016", "Coco")},
                              {"pictures", pictures(0, 1)},
                              {"tags", tags({"怀旧", "好用"}, 0)}});
  add("2026-12-11 20:40:00",
      {{"event_type", 12}, {"user", user("20012", "Tom")}, {"pictures", pictures(1, 1)}, {"theme", topic("我的杯子")}});
  add("2026-12-11 18:00:00",
      {{"event_type", 13}, {"user", user("20025", "Ella")}, {"pictures", pictures(0, 5)}, {"theme", topic("一人食")}});
  add("2026-12-11 12:00:00", {{"event_type", 14},
                              {"user", user("20002", "阿澈")},
                              {"pictures", pictures(2, 2)},
                              {"theme", topic("周末市集")}});
  // Kind 16 carries one picture and nothing else.
  add("2026-12-11 09:30:00", {{"event_type", 16}, {"user", user("20019", "Momo")}, {"pictures", pictures(3, 1)}});
  add("2026-12-11 08:00:00", {{"event_type", 17},
                              {"user", user("20025", "Ella")},
                              {"pictures", pictures(4, 1)},
                              {"goods", {{"id", "g107"}, {"title", "长柄雨伞"}}}});
  add("2026-12-10 21:00:00", {{"event_type", 11},
                              {"user", user("20004", "Leo Chen")},
                              {"pictures", pictures(1, 1)},
                              {"tags", tags({"性价比高", "种草了", "颜值高", "有点贵", "怀旧"}, 0)}});
  // A kind-12 row with neither pictures nor a topic.
  add("2026-12-10 16:00:00", {{"event_type", 12}, {"user", user("20036", "")}});
  add("2026-12-10 10:00:00", {{"event_type", 13},
                              {"user", user("20019", "Momo")},
                              {"pictures", pictures(2, 1)},
                              {"theme", topic("一个名字很长很长的话题用来测试标题在各种地方的换行和截断")}});
  // A kind-17 row whose goods record is missing.
  add("2026-12-09 23:00:00", {{"event_type", 17}, {"user", user("20016", "Coco")}, {"pictures", pictures(3, 1)}});
  add("2026-12-09 20:00:00", {{"event_type", 13},
                              {"user", user("20003", "周末去哪儿")},
                              {"pictures", pictures(1, 3)},
                              {"theme", topic("今天吃什么")}});
  // A kind-13 row with a topic but no picture strip.
  add("2026-12-09 12:00:00", {{"event_type", 13}, {"user", user("20012", "Tom")}, {"theme", topic("早餐桌")}});
  // has_more is false, so the list has no later page to fetch. The thirteen rows built above are
  // the count that renderScreens expects.
  return {{"status", true}, {"data", {{"event_list", rows}, {"has_more", false}}}};
}

// Serves page() and the drawn pictures from a development server, then renders the list at a
// chosen screen size.
class HomeActivitySnapshotTest : public kvtest::NetworkTestEnvironment {
 protected:
  // Writes the page and pictures into a scratch data directory before starting the server, so the
  // first request already finds them. Port 0 lets the system pick the port, which useSiteRoot then
  // reads back from the server.
  void SetUp() override {
    NetworkTestEnvironment::SetUp();
    const fs::path data = scratch("devdata");
    fs::create_directories(data / "api");
    std::ofstream(data / "api/friend_event_list.json") << page().dump();
    kvtest::drawPictures(data / "images");
    auto keys = kv::signingKeys(fnd::Settings::shared());
    server = std::make_unique<devserver::DevServer>(devserver::Options{
        .dataDir = data, .appId = keys.appId, .secret = keys.secret, .port = 0, .log = [](const std::string&) {}});
    ASSERT_TRUE(server->start().ok());
    useSiteRoot(server->port());
  }
  // The server is released before the base environment tears down.
  void TearDown() override {
    server.reset();
    NetworkTestEnvironment::TearDown();
  }

  // The list under a navigation bar on a screen of `model`, loaded, its pictures arrived; a
  // snapshot per screenful from the top to the end.
  std::vector<fs::path> renderScreens(ui::ScreenModel model, const std::string& prefix) {
    // The screen model is selected first, so the window built on the next line takes that screen's
    // bounds.
    ui::Screen::main().select(model);
    auto window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    auto screen = std::make_shared<kv::BaseViewController>();
    screen->setTitle("好友动态");
    window->setRootViewController(ui::NavigationController::withRootViewController(screen));
    window->makeKeyAndVisible();
    auto list = std::make_shared<kv::HomeActivityView>(screen->view()->bounds());
    screen->view()->addSubview(list);
    // The request goes out here; runUntilIdle lets its answer arrive and fill the table before
    // rows are counted.
    list->requestData();
    loop.runUntilIdle();
    auto table = list->tableView();
    EXPECT_EQ(table->numberOfRowsInSection(0), 13);

    std::vector<fs::path> shots;
    // One screenful of scrolling is the table height minus the 64-point top and 49-point bottom
    // bars. For example, on the 375 x 667 screen this gives 667 - 113 = 554 points, assuming the
    // table fills the screen.
    const double visible = table->bounds().height() - 64 - 49;
    // The loop takes at most six shots, even if the content is taller than that.
    for (int i = 0; i < 6; ++i) {
      table->layoutIfNeeded();
      loop.runUntilIdle();  // the pictures of the rows now in view
      window->layoutIfNeeded();
      const fs::path png = scratch("snapshots") / (prefix + "-" + std::to_string(i + 1) + ".png");
      auto shot = render::renderWindow(*window);
      EXPECT_TRUE(shot.ok() && (*shot)->writePNG(png).ok());
      // Only the first shot is checked pixel by pixel, because row 1 is in view there.
      if (i == 0 && shot.ok()) {
        // The second row's thumbnail shows its drawn photo: the pale disc in its middle.
        auto row = std::dynamic_pointer_cast<kv::HomeActivityViewCell>(
            table->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0)));
        EXPECT_TRUE(row && !row->rightImageButton()->isHidden());
        if (row) {
          const gfx::Point middle =
              row->rightImageButton()->convertRect(row->rightImageButton()->bounds(), nullptr).center();
          const double scale = ui::Screen::main().scale();
          // The centre is in points, so it is multiplied by the screen scale to reach the pixel in
          // the rendered image.
          const gfx::RGBA pixel = (*shot)->pixel(int(middle.x * scale), int(middle.y * scale));
          // Red and blue must each be within 6 of the disc colour scaled to 0 to 255.
          EXPECT_NEAR(pixel.r, kvtest::kPictureDiscColour.red * 255, 6);
          EXPECT_NEAR(pixel.b, kvtest::kPictureDiscColour.blue * 255, 6);
        }
      }
      // The PNG is kept in the scratch directory and, when KV_SNAPSHOT_DIR is set, also copied
      // there, overwriting any file of the same name.
      if (const char* keep = std::getenv("KV_SNAPSHOT_DIR"))
        fs::copy_file(png, fs::path(keep) / png.filename(), fs::copy_options::overwrite_existing);
      shots.push_back(png);
      // end is the largest offset that still shows the last row above the 49-point bottom bar.
      const double end = table->contentSize().height + 49 - table->bounds().height();
      // Once the offset is within one point of the end, the last screenful has been taken.
      if (table->contentOffset().y >= end - 1) break;
      // The step is clamped to end, so the final shot lines the last row up with the bottom bar
      // rather than scrolling past it.
      table->setContentOffset({0, std::min(end, table->contentOffset().y + visible)}, false);
    }
    return shots;
  }

  std::unique_ptr<devserver::DevServer> server;
};

TEST_F(HomeActivitySnapshotTest, EveryKindOnTwoScreenSizes) {
  for (const auto& [model, prefix] : {std::pair{ui::ScreenModel::Phone375x667, "activity-375x667"},
                                      {ui::ScreenModel::Phone320x568, "activity-320x568"}}) {
    SCOPED_TRACE(prefix);
    const auto shots = renderScreens(model, prefix);
    // At least three shots means the thirteen rows span more than two screenfuls at each size.
    EXPECT_GE(shots.size(), 3u) << "the page is taller than two screens";
  }
}

}  // namespace
