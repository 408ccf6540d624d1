// The discover tab as a person sees it, fed from the development server's sample, at 320 x 568,
// 375 x 667 and 414 x 736, signed in: the three pages, search mode with users found, and the
// create-topic card. The PNGs are kept in $KV_SNAPSHOT_DIR when set.
#include <gtest/gtest.h>

#include <cstdlib>

#include "feeds/discover/CreateTopicPopView.h"
#include "platform/render/window_renderer.h"
#include "tests/app/discover/discover_test_env.h"
#include "tests/app/feature/feature_test_env.h"

namespace {

namespace fs = std::filesystem;

class DiscoverSnapshotTest : public kvtest::DiscoverEnvironment {
 protected:
  void shoot(const std::string& name) {
    window->layoutIfNeeded();
    loop.runUntilIdle();  // the pictures now in view
    window->layoutIfNeeded();
    const gfx::Size size = ui::Screen::main().bounds().size;
    const fs::path png = scratch("snapshots") / ("discover-" + name + "-" + std::to_string(int(size.width)) + "x" +
                                                 std::to_string(int(size.height)) + ".png");
    auto shot = render::renderWindow(*window);
    ASSERT_TRUE(shot.ok());
    ASSERT_TRUE((*shot)->writePNG(png).ok());
    if (const char* keep = std::getenv("KV_SNAPSHOT_DIR"))
      fs::copy_file(png, fs::path(keep) / png.filename(), fs::copy_options::overwrite_existing);
  }
};

TEST_F(DiscoverSnapshotTest, ThePagesSearchAndTheCreateTopicCardOnThreePhones) {
  signIn();
  for (ui::ScreenModel model : kvtest::kThreeScreens) {
    ui::Screen::main().select(model);
    SCOPED_TRACE(ui::Screen::main().bounds().width());
    window.reset();
    showDiscover();
    auto& c = content();
    ASSERT_FALSE(c.featureListView()->viewModel()->dataSource().empty());
    shoot("features");
    for (int page : {1, 2}) {
      tapSegment(page);
      loop.runFor(1);
      ASSERT_FALSE(c.selectedListView()->viewModel()->dataSource().empty());
      shoot(page == 1 ? "topics" : "users");
    }

    // Search: users whose names hold "小", the keyboard put away.
    automation::Driver driver(window);
    ASSERT_TRUE(driver.tapView(*discover()->searchBar()->textField()).ok());
    loop.runFor(1);
    c.searchSegmentedControl()->setSelectedSegmentIndex(1);
    c.searchSegmentedControl()->sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
    ASSERT_TRUE(driver.type("小").ok());
    ASSERT_TRUE(driver.pressReturn().ok());
    loop.runFor(1);
    loop.runUntilIdle();
    ASSERT_FALSE(c.searchReusltView()->viewModel()->dataSource().empty());
    shoot("search");
    ASSERT_TRUE(driver.tapView(*discover()->searchBar()->cancelButton()).ok());
    loop.runFor(1);

    auto card = kv::CreateTopicPopView::create();
    card->show();
    loop.runFor(1);
    loop.runUntilIdle();
    shoot("create-topic");
    card->hidden();
    loop.runFor(1);
  }
}

}  // namespace
