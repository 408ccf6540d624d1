// The goods page and the likers list as a person sees them, over the development server's
// sample community with its own images, at 320 x 568, 375 x 667 and 414 x 736: the goods page
// opened from a pin card's record (title and buy button) as a grid and as a list, and the 45
// likers of a picture. The PNGs are kept in $KV_SNAPSHOT_DIR when set.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Managers/GlobalManager.h"
#include "goods/GoodsDetailHeaderView.h"
#include "goods/GoodsDetailViewController.h"
#include "picture/PictureLikeUsersViewController.h"
#include "platform/render/window_renderer.h"
#include "search/SearchResultViewCell.h"
#include "tests/app/feeds/timeline_cards_env.h"
#include "tests/support/phone_sizes.h"

namespace {

namespace fs = std::filesystem;

class GoodsSnapshotTest : public kvtest::TimelineCardsEnvironment {
 protected:
  // The window as a PNG named `name` plus the screen size; kept when KV_SNAPSHOT_DIR is set.
  void snapshot(const std::string& name) {
    loop.runUntilIdle();  // the images of what is now in view
    window->layoutIfNeeded();
    const gfx::Size size = ui::Screen::main().bounds().size;
    const fs::path png = scratch("snapshots") / (name + "-" + std::to_string(int(size.width)) + "x" +
                                                 std::to_string(int(size.height)) + ".png");
    auto shot = render::renderWindow(*window);
    ASSERT_TRUE(shot.ok());
    ASSERT_TRUE((*shot)->writePNG(png).ok());
    if (const char* keep = std::getenv("KV_SNAPSHOT_DIR"))
      fs::copy_file(png, fs::path(keep) / png.filename(), fs::copy_options::overwrite_existing);
  }
  template <class Screen>
  std::shared_ptr<Screen> pushed() {
    loop.runFor(1);
    loop.runUntilIdle();
    window->layoutIfNeeded();
    return std::dynamic_pointer_cast<Screen>(homeNavigation()->topViewController());
  }
};

TEST_F(GoodsSnapshotTest, TheGoodsPageAsGridAndAsList) {
  for (ui::ScreenModel model : kvtest::kPhoneSizes) {
    ui::Screen::main().select(model);
    SCOPED_TRACE(ui::Screen::main().bounds().width());
    window.reset();
    showTabs();
    // The pin card of 10703 hands over its first goods item, as the server shows it.
    const fnd::Value answer = serverAnswer("goods_detail", {{"picid", "10703"}});
    auto goods = kv::GoodsModel::fromJSON(answer["data"]["goods"]);
    ASSERT_TRUE(goods.ok());
    kv::GlobalManager::sharedManager()->pushGoodsDetailViewWithPictureId("10703", goods.value());
    auto page = pushed<kv::GoodsDetailViewController>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->title(), "帆布托特包");
    ASSERT_NE(page->buyButton(), nullptr);
    auto collection = page->goodsDetailView()->collectionView();
    auto header = std::dynamic_pointer_cast<kv::GoodsDetailHeaderView>(collection->supplementaryViewForElementKind(
        ui::CollectionElementKindSectionHeader, ui::IndexPath::forItem(0, 0)));
    ASSERT_NE(header, nullptr);
    snapshot("goods-grid");
    EXPECT_NE(header->avatarButton()->imageForState(ui::ControlStates::Normal),
              gfx::Image::named("image_placeholder70"))
        << "the goods item's own image";

    header->segmentedControl()->setSelectedSegmentIndex(0);
    header->segmentedControl()->sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
    loop.runUntilIdle();
    EXPECT_TRUE(std::dynamic_pointer_cast<kv::TimelineViewCell>(
        collection->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0))));
    snapshot("goods-list");
  }
}

TEST_F(GoodsSnapshotTest, TheLikersList) {
  for (ui::ScreenModel model : kvtest::kPhoneSizes) {
    ui::Screen::main().select(model);
    SCOPED_TRACE(ui::Screen::main().bounds().width());
    window.reset();
    showTabs();
    kv::GlobalManager::sharedManager()->pushOnCurrentNavigation(
        std::make_shared<kv::PictureLikeUsersViewController>("10700", 45));
    auto screen = pushed<kv::PictureLikeUsersViewController>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->title(), "45个人喜欢");
    auto table = screen->likeUsersView()->tableView();
    EXPECT_EQ(table->numberOfRowsInSection(0), 20);
    auto first = std::dynamic_pointer_cast<kv::SearchResultViewCell>(
        table->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    ASSERT_NE(first, nullptr);
    EXPECT_DOUBLE_EQ(first->frame().height(), 55);
    snapshot("likers");
  }
}

}  // namespace
