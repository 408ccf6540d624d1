// The tag widgets as a person sees them, over the development server's sample catalogue: the
// overlay open with two rows of chips on a large and a small screen, the long group's two-page
// board, and the cloud over a dimmed photo. The PNGs are kept in $KV_SNAPSHOT_DIR when set.
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/BaseViewController.h"
#include "platform/graphics/bitmap_context.h"
#include "platform/render/window_renderer.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/image_view.h"
#include "tags/TagCloudView.h"
#include "tags/TagInputView.h"
#include "tests/app/tags/tags_test_env.h"
#include "tests/support/dev_server.h"

namespace {

namespace fs = std::filesystem;
using kv::TagInputView;

// A still life drawn here, so the scene owns its photo: a mug on a table against a warm wall.
gfx::ImagePtr stillLife(double side) {
  // Every shape is placed as a fraction of `side`, so the picture looks the same at any screen
  // width. The wall fills the top 62 percent and the table the rest, so for side 375 the edge
  // falls at 232.5 points.
  auto bitmap = gfx::BitmapContext::create({side, side}, 2, true);
  EXPECT_TRUE(bitmap.ok());
  gfx::DrawingContext& c = bitmap->context();
  c.setFillColor(gfx::Color::rgb(226, 214, 196));
  c.fillRect({0, 0, side, side * 0.62});
  c.setFillColor(gfx::Color::rgb(150, 108, 74));
  c.fillRect({0, side * 0.62, side, side * 0.38});
  c.setFillColor(gfx::Color::rgb(0, 0, 0, 0.18));
  // The translucent rounded rectangle runs from 0.72 to 0.78 of the height and is filled before
  // the mug. The mug's body ends at 0.75, so it covers the upper part and only a strip shows below
  // it as a shadow.
  c.fill(gfx::Path::roundedRect({side * 0.3, side * 0.72, side * 0.44, side * 0.06}, side * 0.03));
  gfx::Path handle;
  // The arc's centre is at x 0.66, which is the right edge of the mug's body (0.34 + 0.32). The
  // handle is stroked before the body is filled, so the body hides the arc's inner half.
  handle.arc({side * 0.66, side * 0.55}, side * 0.08, -1.4, 1.4, true);
  c.setStrokeColor(gfx::Color::rgb(187, 94, 78));
  c.setLineWidth(side * 0.035);
  c.stroke(handle);
  c.setFillColor(gfx::Color::rgb(187, 94, 78));
  c.fill(gfx::Path::roundedRect({side * 0.34, side * 0.38, side * 0.32, side * 0.37}, side * 0.03));
  return bitmap->image();
}

class TagWidgetsRenderTest : public kvtest::TagsTestEnvironment {
 protected:
  // The base SetUp points the site root at its own recording server and puts up a window. Here the
  // site root is pointed at the development server instead, so load() fetches the sample
  // catalogue, and the test stops if no catalogue came back.
  void SetUp() override {
    TagsTestEnvironment::SetUp();
    devServer = kvtest::startDevServer();
    ASSERT_GT(devServer->port(), 0);
    useSiteRoot(devServer->port());
    ASSERT_NE(load(), nullptr);
  }
  // The development server is released first, the reverse of the order in which SetUp started
  // things.
  void TearDown() override {
    devServer.reset();
    TagsTestEnvironment::TearDown();
  }

  // A picture screen of the app under its navigation bar, on the screen `model`.
  void showPictureScreen(ui::ScreenModel model) {
    // useScreen switches the screen model and puts up a new window, so the width read below is
    // that of the screen just chosen.
    useScreen(model);
    auto screen = std::make_shared<kv::BaseViewController>();
    screen->setTitle("照片详情");
    window->setRootViewController(ui::NavigationController::withRootViewController(screen));
    const double W = ui::Screen::main().bounds().size.width;
    // The photo is a square as wide as the screen, starting at y 64, for example 375 x 375 from y
    // 64 on Phone375x667.
    auto photo = std::make_shared<ui::ImageView>(gfx::Rect{0, 64, W, W});
    photo->setImage(stillLife(W));
    photo->setContentMode(gfx::ContentMode::ScaleAspectFill);
    photo->setClipsToBounds(true);
    screen->view()->addSubview(photo);
    // A short run of the loop lets the navigation controller and the photo lay out before anything
    // is shown over them.
    loop.runFor(0.1);
  }
  std::shared_ptr<TagInputView> openOverlay() {
    auto overlay = TagInputView::create({});
    overlay->showInView(*window);
    // 0.4 s of loop time lets the showing finish before the test taps the overlay's board.
    loop.runFor(0.4);
    return overlay;
  }
  // The segment is found by its title rather than a fixed index, so the test does not depend on
  // the order of the catalogue's groups. The index is set and ValueChanged is sent, as a tap on
  // the segment would do.
  void selectGroup(const TagInputView& overlay, const std::string& name) {
    const auto& bar = overlay.segmentedControl();
    const auto& titles = bar->sectionTitles();
    const auto it = std::find(titles.begin(), titles.end(), name);
    ASSERT_NE(it, titles.end()) << name;
    bar->setSelectedSegmentIndex(int(it - titles.begin()));
    bar->sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
  }
  void snapshot(const std::string& name) {
    const fs::path png = scratch("snapshots") / name;
    // The PNG is always rendered into the scratch folder. It is copied to KV_SNAPSHOT_DIR only
    // when that variable is set, replacing any file of the same name.
    ASSERT_TRUE(render::renderWindowToPNG(*window, png).ok());
    if (const char* keep = std::getenv("KV_SNAPSHOT_DIR"))
      fs::copy_file(png, fs::path(keep) / name, fs::copy_options::overwrite_existing);
  }

  std::unique_ptr<devserver::DevServer> devServer;
};

TEST_F(TagWidgetsRenderTest, TheOverlayWithTwoRowsOfChipsOnALargeAndASmallScreen) {
  // Both screens run in one test, each on the fresh window that showPictureScreen puts up. The
  // overlay is dismissed at the end of each pass and given 0.4 s, so the next pass starts without
  // it.
  for (const auto& [model, file] : {std::pair{ui::ScreenModel::Phone375x667, "tag_input_375x667.png"},
                                    std::pair{ui::ScreenModel::Phone320x480, "tag_input_320x480.png"}}) {
    SCOPED_TRACE(file);
    showPictureScreen(model);
    auto overlay = openOverlay();
    for (const char* name : {"杯子", "保温壶", "钥匙扣", "雨伞", "好用"}) choose(*overlay, name);
    ASSERT_EQ(overlay->chips().size(), 5u);
    // The five chips must wrap into two rows on both widths, which makes the chip area 60 points
    // high.
    EXPECT_DOUBLE_EQ(overlay->tagContentView()->frame().size.height, 60);
    snapshot(file);
    overlay->dismiss();
    loop.runFor(0.4);
  }
}

TEST_F(TagWidgetsRenderTest, TheSamplesLongGroupTakesTwoBoardPagesOnA568PointScreen) {
  showPictureScreen(ui::ScreenModel::Phone320x568);
  auto overlay = openOverlay();
  selectGroup(*overlay, "心情");
  const auto& board = overlay->tagBoardView();
  // This group has enough tags for two board pages on a 320-point screen, and the page control is
  // expected to show.
  ASSERT_EQ(board->pageControl()->numberOfPages(), 2);
  EXPECT_FALSE(board->pageControl()->isHidden());
  choose(*overlay, "治愈");
  snapshot("tag_board_page1_320x568.png");

  // The board scrolls one page width (320) to the right with animation. Half a second lets it
  // settle, so the page control reads 1, the second page.
  board->scrollView()->setContentOffset({320, 0}, true);
  loop.runFor(0.5);
  EXPECT_EQ(board->pageControl()->currentPage(), 1);
  snapshot("tag_board_page2_320x568.png");

  // The tag whose id is no number goes out as its id.
  std::string ids;
  // The send block records the id string the overlay sends. The tag chosen on the first page is
  // expected to go out as "cozy".
  overlay->setSendTagActionBlock([&](const std::string& s, const kv::ModelList<kv::TagModel>&) { ids = s; });
  tapView(*overlay->sendButton());
  EXPECT_EQ(ids, "cozy");
}

TEST_F(TagWidgetsRenderTest, TheCloudOfFiveOverADimmedPhoto) {
  showPictureScreen(ui::ScreenModel::Phone375x667);
  // The dim layer and the cloud cover exactly the photo's square, 375 wide at y 64. The cloud is
  // added after the dim layer, so it lies above it.
  auto dim = std::make_shared<ui::View>(gfx::Rect{0, 64, 375, 375});
  dim->setBackgroundColor(gfx::Color::rgb(0, 0, 0, 0.45));
  window->addSubview(dim);
  auto cloud = std::make_shared<kv::TagCloudView>(gfx::Rect{0, 64, 375, 375});
  window->addSubview(cloud);
  using kvtest::makeTag;
  cloud->setTagsArray({makeTag("502", "种草了", 12), makeTag("101", "杯子", 1), makeTag("cozy", "治愈", 3),
                       makeTag("503", "颜值高", 7), makeTag("506", "怀旧", 2), makeTag("105", "好用", 1)});
  // Two seconds of loop time let the cloud finish placing its tags before the snapshot.
  loop.runFor(2);
  snapshot("tag_cloud_375x667.png");
}

}  // namespace
