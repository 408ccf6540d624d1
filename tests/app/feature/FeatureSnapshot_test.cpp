// The feature article as a person sees it, fed from the development server's sample, at
// 320 x 568, 375 x 667 and 414 x 736, signed in: the ranking and the interview at rest, pulled
// down with the finger still on the screen, and scrolled to their end (editor texts and the
// goods button); the ranking's users list and goods list. The PNGs are kept in
// $KV_SNAPSHOT_DIR when set.
#include <gtest/gtest.h>

#include <cstdlib>

#include "feeds/feature/FeatureUsersViewController.h"
#include "feeds/feature/FeaturesGoodsViewController.h"
#include "platform/render/window_renderer.h"
#include "tests/app/feature/feature_test_env.h"

namespace {

namespace fs = std::filesystem;
using kvtest::FeatureEnvironment;

class FeatureSnapshotTest : public FeatureEnvironment {
 protected:
  void shoot(const std::string& name) {
    window->layoutIfNeeded();
    loop.runUntilIdle();  // the photos now in view
    window->layoutIfNeeded();
    const gfx::Size size = ui::Screen::main().bounds().size;
    const fs::path png = scratch("snapshots") / ("feature-" + name + "-" + std::to_string(int(size.width)) + "x" +
                                                 std::to_string(int(size.height)) + ".png");
    auto shot = render::renderWindow(*window);
    ASSERT_TRUE(shot.ok());
    ASSERT_TRUE((*shot)->writePNG(png).ok());
    if (const char* keep = std::getenv("KV_SNAPSHOT_DIR"))
      fs::copy_file(png, fs::path(keep) / png.filename(), fs::copy_options::overwrite_existing);
  }
  // A finger pulling the list down from near its top, still on the screen.
  void pullWithoutLetting(ui::TableView& list) {
    const double x = list.bounds().width() / 2;
    ASSERT_TRUE(window->sendTouch(ui::Touch::Phase::Began, {x, 120}).ok());
    for (double y = 130; y <= 420; y += 10) {
      loop.runFor(1.0 / 60);
      ASSERT_TRUE(window->sendTouch(ui::Touch::Phase::Moved, {x, y}).ok());
    }
    loop.runFor(0.3);
  }
  void letGo(ui::TableView& list) {
    ASSERT_TRUE(window->sendTouch(ui::Touch::Phase::Ended, {list.bounds().width() / 2, 420}).ok());
    loop.runFor(2);
    loop.runUntilIdle();
  }
  void scrollToEnd(ui::TableView& list) {
    list.layoutIfNeeded();
    const double end = list.contentSize().height + list.contentInset().bottom - list.bounds().height();
    list.setContentOffset({0, end}, false);
  }
};

TEST_F(FeatureSnapshotTest, TheArticlesAndTheirListsOnThreePhones) {
  signIn();
  for (ui::ScreenModel model : kvtest::kThreeScreens) {
    ui::Screen::main().select(model);
    SCOPED_TRACE(ui::Screen::main().bounds().width());
    window.reset();
    driver.reset();
    showTabs();
    for (const char* id : {"702", "704"}) {
      const std::string kind = std::string(id) == "702" ? "ranking" : "interview";
      auto screen = openById(std::string(id), 1.5);
      ASSERT_FALSE(details(screen).dataSource().empty());
      shoot(kind + "-rest");
      pullWithoutLetting(table(screen));
      EXPECT_EQ(pullDown(screen)->state(), svc::RefreshHeader::State::Pulling);
      shoot(kind + "-pulled");
      letGo(table(screen));
      EXPECT_FALSE(pullDown(screen)->isRefreshing());
      scrollToEnd(table(screen));
      shoot(kind + "-end");
      homeNavigation()->popToRootViewController(false);
      loop.runFor(1);
    }
    auto ranking = readArticle("702");
    kv::GlobalManager::sharedManager()->pushOnCurrentNavigation(
        std::make_shared<kv::FeatureUsersViewController>(ranking->users));
    loop.runFor(1);
    shoot("users");
    homeNavigation()->popToRootViewController(false);
    kv::GlobalManager::sharedManager()->pushOnCurrentNavigation(
        std::make_shared<kv::FeaturesGoodsViewController>(ranking->goods_list));
    loop.runFor(1);
    shoot("goods");
    homeNavigation()->popToRootViewController(false);
    kv::GlobalManager::sharedManager()->pushOnCurrentNavigation(
        std::make_shared<kv::FeaturesGoodsViewController>(kv::ModelList<kv::GoodsModel>{}));
    loop.runFor(1);
    shoot("goods-empty");
    homeNavigation()->popToRootViewController(false);
    loop.runFor(1);
  }
}

}  // namespace
