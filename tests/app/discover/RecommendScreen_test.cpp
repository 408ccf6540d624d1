// The related-content screen over the development server's sample, opened for a tag through the
// app-wide push: its title, back item and page view; the sizes of cards, tiles and headings at
// every screen height; where a tap leads; and snapshots (320 x 568, 375 x 667, 414 x 736) of a
// tag with topics, users and pictures and of a keyword with pictures only, kept in
// $KV_SNAPSHOT_DIR when set.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Managers/GlobalManager.h"
#include "feeds/recommend/RecommendSectionHeaderView.h"
#include "feeds/recommend/RecommendViewController.h"
#include "feeds/topic/TopicDetailViewController.h"
#include "picture/PictureDetailPageViewController.h"
#include "platform/render/window_renderer.h"
#include "platform/ui/lists/collection_view_flow_layout.h"
#include "tests/app/discover/discover_test_env.h"

namespace {

namespace fs = std::filesystem;
using kv::RecommendViewController;

// A type-3 model whose keyword and title are the same word. In the size test it yields pictures
// only.
std::shared_ptr<kv::RecommendModel> word(const std::string& keyword) {
  return kv::RecommendModel::fromJSON({{"type", 3}, {"keyword", keyword}, {"title", keyword}}).value();
}

class RecommendScreenTest : public kvtest::DiscoverEnvironment {
 protected:
  // A tab window is only made when there is none. Tests reset the window after changing the screen
  // model, so each size gets a fresh one.
  std::shared_ptr<RecommendViewController> open(std::shared_ptr<kv::RecommendModel> recommend) {
    if (!window) showTabs();
    kv::GlobalManager::sharedManager()->pushRecommendViewWithRecommendModel(recommend);
    loop.runFor(1);
    loop.runUntilIdle();
    window->layoutIfNeeded();
    // Returns null if the push did not leave a RecommendViewController on top of the home
    // navigation. Callers assert against null.
    auto screen = std::dynamic_pointer_cast<RecommendViewController>(homeNavigation()->topViewController());
    if (screen) collection(*screen).layoutIfNeeded();
    return screen;
  }
  static ui::CollectionView& collection(RecommendViewController& screen) {
    return *screen.listView()->collectionView();
  }
  // An empty Rect stands for "no attributes", so isEmpty() checks mean that no header or item is
  // laid out there.
  static gfx::Rect item(RecommendViewController& screen, int section, int row) {
    auto a = collection(screen).layoutAttributesForItemAtIndexPath(ui::IndexPath::forItem(row, section));
    return a ? a->frame : gfx::Rect();
  }
  static gfx::Rect header(RecommendViewController& screen, int section) {
    auto a = collection(screen).layoutAttributesForSupplementaryElementOfKind(ui::CollectionElementKindSectionHeader,
                                                                              ui::IndexPath::forItem(0, section));
    return a ? a->frame : gfx::Rect();
  }
  // Writes name-WxH.png under the scratch snapshots folder and copies it, overwriting, into
  // $KV_SNAPSHOT_DIR when that is set.
  void snapshot(const std::string& name) {
    loop.runUntilIdle();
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
};

TEST_F(RecommendScreenTest, SizesOverTheScreenHeights) {
  struct Case {
    ui::ScreenModel screen;
    gfx::Size topic, user, tile;
  };
  // Cards are W - 20 wide. Tiles are (W - 30) / 2 wide and 65 points taller than wide: at 375,
  // (375 - 30) / 2 = 172.5 and 172.5 + 65 = 237.5. Both 320-wide phones give the same sizes.
  const Case cases[] = {
      {ui::ScreenModel::Phone320x480, {300, 110}, {300, 58}, {145, 210}},
      {ui::ScreenModel::Phone320x568, {300, 110}, {300, 58}, {145, 210}},
      {ui::ScreenModel::Phone375x667, {355, 123}, {355, 58}, {172.5, 237.5}},
      {ui::ScreenModel::Phone414x736, {394, 130}, {394, 58}, {192, 257}},
  };
  for (const Case& c : cases) {
    ui::Screen::main().select(c.screen);
    window.reset();
    const double W = ui::Screen::main().bounds().width();
    SCOPED_TRACE(W);
    auto screen = open(kvtest::relatedTagModel());
    ASSERT_NE(screen, nullptr);
    auto model = screen->listView()->recommendViewModel();
    ASSERT_EQ(model->topicData().size(), 2u);
    ASSERT_EQ(model->userData().size(), 3u);
    ASSERT_EQ(model->dataSource().size(), 8u);
    // The content is inset 64 points from the top, and the frames below are in content coordinates
    // starting at 0.
    EXPECT_EQ(collection(*screen).contentInset().top, 64);

    // Topics under their heading, users under theirs, then the grid 10 points in.
    EXPECT_EQ(header(*screen, 0), gfx::Rect(0, 0, W, 40));
    EXPECT_EQ(item(*screen, 0, 0), gfx::Rect(10, 40, c.topic.width, c.topic.height));
    EXPECT_EQ(item(*screen, 0, 1).y(), 40 + c.topic.height);
    // At 375: topics start at 40 and 163, so the users heading sits at 40 + 2 × 123 = 286. The
    // grid starts at 286 + 40 + 3 × 58 + 10 = 510.
    const double users = 40 + 2 * c.topic.height;
    EXPECT_EQ(header(*screen, 1), gfx::Rect(0, users, W, 40));
    EXPECT_EQ(item(*screen, 1, 0), gfx::Rect(10, users + 40, c.user.width, c.user.height));
    const double grid = users + 40 + 3 * c.user.height + 10;
    EXPECT_EQ(item(*screen, 2, 0), gfx::Rect(10, grid, c.tile.width, c.tile.height));
    // The second tile is right-aligned: 375 - 10 - 172.5 = 192.5. The third tile starts one row
    // down, at 510 + 237.5 + 10 = 757.5.
    EXPECT_EQ(item(*screen, 2, 1), gfx::Rect(W - 10 - c.tile.width, grid, c.tile.width, c.tile.height));
    EXPECT_EQ(item(*screen, 2, 2).y(), grid + c.tile.height + 10);
    EXPECT_TRUE(header(*screen, 2).isEmpty());

    // Headings read as their sections.
    auto heading = std::dynamic_pointer_cast<kv::RecommendSectionHeaderView>(
        collection(*screen).supplementaryViewForElementKind(ui::CollectionElementKindSectionHeader,
                                                            ui::IndexPath::forItem(0, 1)));
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->textLabel()->text(), "推荐用户");
    // The heading's content is inset 10 points at the left and top, inside the 40-point heading.
    EXPECT_EQ(heading->contentView()->frame(), gfx::Rect(10, 10, W - 20, 30));
    // Popping to root makes the next open() push a new screen rather than reuse this one.
    homeNavigation()->popToRootViewController(false);
    loop.runFor(1);
  }

  // A keyword with pictures only: no headings at all.
  ui::Screen::main().select(ui::ScreenModel::Phone375x667);
  window.reset();
  auto pictures = open(word("帆布"));
  ASSERT_NE(pictures, nullptr);
  EXPECT_EQ(pictures->listView()->recommendViewModel()->dataSource().size(), 5u);
  EXPECT_TRUE(header(*pictures, 0).isEmpty());
  EXPECT_TRUE(header(*pictures, 1).isEmpty());
  // With no headings, the grid starts 10 points from the top.
  EXPECT_EQ(item(*pictures, 2, 0), gfx::Rect(10, 10, 172.5, 237.5));
}

TEST_F(RecommendScreenTest, TitlePageViewAndWhereTapsLead) {
  auto screen = open(kvtest::relatedTagModel());
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->title(), "性价比高");
  const auto analytics = newAnalytics();
  // Opening the screen logs the beginning of its page view.
  EXPECT_NE(std::find(analytics.begin(), analytics.end(), "beginLogPageView 照片相关推荐view"), analytics.end());
  auto model = screen->listView()->recommendViewModel();
  auto& list = collection(*screen);

  struct Tap {
    int section, row;
    std::string screenClass;
  };
  for (const Tap& tap : {Tap{0, 1, "TopicDetailViewController"}, Tap{1, 0, "ProfileViewController"},
                         Tap{2, 3, "PictureDetailPageViewController"}}) {
    SCOPED_TRACE(tap.screenClass);
    // Selection is driven through the view model's handler rather than a touch, with the row and
    // section of each tap.
    model->didSelectItemAtIndexPath(list, ui::IndexPath::forItem(tap.row, tap.section));
    loop.runFor(1);
    auto top = homeNavigation()->topViewController();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->className(), tap.screenClass);
    if (auto topic = std::dynamic_pointer_cast<kv::TopicDetailViewController>(top)) {
      EXPECT_EQ(topic->topicModel(), model->topicData()[1]);
    }
    if (auto pager = std::dynamic_pointer_cast<kv::PictureDetailPageViewController>(top)) {
      // A picture tap opens a pager over all grid rows, positioned at the tapped row.
      EXPECT_EQ(pager->dataSource().size(), model->dataSource().size()) << "the whole grid";
      EXPECT_EQ(pager->index(), 3);
    }
    // Popping after each tap returns to the related screen, which the check after the loop
    // expects.
    homeNavigation()->popViewController(false);
    loop.runFor(1);
  }
  EXPECT_EQ(homeNavigation()->topViewController(), screen);
  homeNavigation()->popViewController(false);
  loop.runFor(1);
  const auto after = newAnalytics();
  // Popping the related screen itself logs the end of its page view.
  EXPECT_NE(std::find(after.begin(), after.end(), "endLogPageView 照片相关推荐view"), after.end());
}

TEST_F(RecommendScreenTest, Snapshots) {
  // Each phone gets a fresh window and a fresh push, popped back to root before the next size.
  for (ui::ScreenModel model :
       {ui::ScreenModel::Phone320x568, ui::ScreenModel::Phone375x667, ui::ScreenModel::Phone414x736}) {
    ui::Screen::main().select(model);
    window.reset();
    ASSERT_NE(open(kvtest::relatedTagModel()), nullptr);
    snapshot("related-tag");
    homeNavigation()->popToRootViewController(false);
    loop.runFor(1);
  }
  ui::Screen::main().select(ui::ScreenModel::Phone375x667);
  window.reset();
  ASSERT_NE(open(word("帆布")), nullptr);
  snapshot("related-word");
}

}  // namespace
