// The pack preview card: where its photos, dots, texts and buy button go for a pack not
// obtained, obtained and installed; the dot following the photo paged to; the buy button closing
// the card before the library's block runs; a long description scrolling above the button.
#include "watermark/WatermarkPreviewView.h"

#include <gtest/gtest.h>

#include "platform/foundation/files.h"
#include "platform/ui/controls/image_view.h"
#include "tests/app/watermark/watermark_test_env.h"
#include "watermark/WatermarkManager.h"

namespace {

namespace fs = std::filesystem;
using fnd::Value;
using kv::WatermarkPreviewView;

// The photos fill a W by W square at the top of the card, so W is at once the page width, the
// photo side and the y where the texts begin below it.
constexpr double W = 260;  // the card's content area
constexpr double H = 389;

// Photo addresses nothing answers: the layout does not wait for them.
Value pack(bool buy, const std::string& id = "11", int photos = 3, const std::string& desc = "纸胶带和小星星。") {
  Value pics = Value::array();
  // There is one address per photo, numbered from 0, so `photos` sets the page count and the photo
  // scroller's content width that the checks below expect.
  for (int i = 0; i < photos; ++i) pics.push_back("http://127.0.0.1:9/preview" + std::to_string(i) + ".jpg");
  // The price of 20 comes back in the not-obtained button title "所需积分：20", and `buy` tells a pack
  // the user has obtained from one still to buy.
  return {{"id", id},     {"title", "手账时光"}, {"author", "Kavelin 设计组"}, {"price", 20}, {"buy", buy},
          {"desc", desc}, {"pics", pics}};
}

std::shared_ptr<WatermarkPreviewView> card(const Value& json) {
  return WatermarkPreviewView::initWithWatermarkLibraryModel(kv::WatermarkLibraryModel::fromJSON(json).value());
}

class WatermarkPreviewTest : public kvtest::CanvasTestEnvironment {};

TEST_F(WatermarkPreviewTest, TheCardLaysOutPhotosTextsAndTheButtonOfAPackNotInstalled) {
  // A folder named after pack 12 makes the third case count as installed, while id 11 has none.
  // create_directories returns false when the folder already exists, so this also checks that the
  // test starts without it.
  ASSERT_TRUE(fs::create_directories(kv::WatermarkManager::packsFolder() / "12"));
  struct Case {
    const char* what;
    Value json;
    std::optional<std::string> button;
  };
  const Case cases[] = {
      {"not obtained", pack(false), "所需积分：20"},
      {"obtained, not installed", pack(true), "离线"},
      {"installed", pack(true, "12"), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto preview = card(c.json);
    // Every expected rectangle below is computed from W and H, so a card of another size stops the
    // case here.
    ASSERT_EQ(preview->contentView()->bounds().size, (gfx::Size{W, H}));
    EXPECT_EQ(preview->photoScrollView()->frame(), (gfx::Rect{0, 0, W, W}));
    EXPECT_TRUE(preview->photoScrollView()->isPagingEnabled());
    EXPECT_EQ(preview->photoScrollView()->contentSize(), (gfx::Size{3 * W, W}));
    std::vector<std::shared_ptr<ui::ImageView>> photos;
    // Only image views exactly W wide count as photos, which skips other subviews such as the
    // scroll indicators.
    for (const auto& view : preview->photoScrollView()->subviews())
      if (auto photo = std::dynamic_pointer_cast<ui::ImageView>(view); photo && photo->frame().width() == W)
        photos.push_back(photo);
    ASSERT_EQ(photos.size(), 3u);
    // Each photo sits at its page index times W, so the third starts at 2W.
    EXPECT_EQ(photos[2]->frame(), (gfx::Rect{2 * W, 0, W, W}));
    EXPECT_EQ(photos[2]->backgroundColor(), WatermarkPreviewView::kPhotoBackground);
    ASSERT_TRUE(preview->pageControl());
    // The dots are 10 high with their bottom 8 above the square's lower edge, over the photos.
    EXPECT_EQ(preview->pageControl()->frame(), (gfx::Rect{0, W - 18, W, 10}));
    EXPECT_EQ(preview->pageControl()->numberOfPages(), 3);

    EXPECT_EQ(preview->titleLabel()->text(), "手账时光");
    EXPECT_EQ(preview->titleLabel()->frame().origin, (gfx::Point{15, W + 10}));
    EXPECT_EQ(preview->creatorLabel()->text(), "设计师：Kavelin 设计组");
    EXPECT_DOUBLE_EQ(preview->creatorLabel()->frame().maxX(), W - 15);
    EXPECT_DOUBLE_EQ(preview->creatorLabel()->frame().midY(), preview->titleLabel()->frame().midY());
    const gfx::Rect desc = preview->descLabel()->frame();
    EXPECT_EQ(desc.origin, (gfx::Point{15, preview->titleLabel()->frame().maxY() + 10}));
    EXPECT_LE(desc.width(), W - 30);
    EXPECT_EQ(preview->descLabel()->attributedText()->paragraphStyle().lineSpacing, 5);
    // The scrollable height is the description's bottom plus a 10 margin, so scrolling covers
    // exactly the texts.
    EXPECT_EQ(preview->contentScrollView()->contentSize(), (gfx::Size{W, desc.maxY() + 10}));

    if (!c.button) {
      EXPECT_FALSE(preview->buyButton());
      EXPECT_EQ(preview->contentScrollView()->frame().height(), H) << "the text reaches the bottom";
      continue;
    }
    ASSERT_TRUE(preview->buyButton());
    EXPECT_EQ(preview->buyButton()->currentTitle(), *c.button);
    // The button is 35 high with 10 below it, so its top is 389 - 45 = 344; the text area is 389 -
    // 55 = 334 high and ends 10 above it.
    EXPECT_EQ(preview->buyButton()->frame(), (gfx::Rect{15, H - 45, W - 30, 35}));
    EXPECT_EQ(preview->buyButton()->backgroundColor(), WatermarkPreviewView::kBuyColor);
    EXPECT_EQ(preview->contentScrollView()->frame().height(), H - 55);
    // The download mark is the button's last subview. In the button's coordinates its right edge
    // is 10 inside the 230-wide button, at 220, and its middle is at 17.5.
    auto mark = std::dynamic_pointer_cast<ui::ImageView>(preview->buyButton()->subviews().back());
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->image()->bundleName(), "watermark_library_download_white");
    EXPECT_DOUBLE_EQ(mark->frame().maxX(), W - 30 - 10);
    EXPECT_DOUBLE_EQ(mark->frame().midY(), 35.0 / 2);
  }

  // Without photos the square stays empty and there are no dots.
  auto bare = card(pack(false, "11", 0));
  EXPECT_FALSE(bare->pageControl());
  EXPECT_TRUE(bare->photoScrollView()->subviews().size() <= 2u) << "the scroll indicators at most";
}

TEST_F(WatermarkPreviewTest, TheDotFollowsThePhotoPagedTo) {
  auto preview = card(pack(false));
  // The offsets go 2, 1, 0 so each step changes the page, and the halfway offset 1.5W must still
  // give page 1.
  for (const auto& [offset, page] : std::vector<std::pair<double, int>>{{2 * W, 2}, {1.5 * W, 1}, {0, 0}}) {
    preview->photoScrollView()->setContentOffset({offset, 0});
    EXPECT_EQ(preview->pageControl()->currentPage(), page) << offset;
  }
}

TEST_F(WatermarkPreviewTest, BuyClosesTheCardAndThenRunsTheLibrarysBlock) {
  auto preview = card(pack(false));
  int runs = 0;
  // This starts true, so a block that never runs also fails the check below.
  bool shownWhenRun = true;
  preview->setPreviewBuyWatermarkBlock([&] {
    ++runs;
    // An alpha above 0.99 counts as fully shown, so the block records whether the closing had
    // already begun when it ran.
    shownWhenRun = preview->alpha() > 0.99;
  });
  preview->show();
  // One second lets the show animation finish before the tap.
  loop.runFor(1);
  ASSERT_EQ(preview->superview(), window.get());
  tapView(*preview->buyButton());
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(shownWhenRun) << "the card was on its way out";
  // tapView already runs the loop for half a second after the tap; this further second lets the
  // closing end and take the card off the window.
  loop.runFor(1);
  EXPECT_EQ(preview->superview(), nullptr);
}

TEST_F(WatermarkPreviewTest, ALongDescriptionScrollsAboveTheButton) {
  std::string longText;
  // Thirty repetitions make the description far taller than the space left above the button.
  for (int i = 0; i < 30; ++i) longText += "纸胶带、便签和小星星，把每一件好物记进手账。";
  auto preview = card(pack(false, "11", 3, longText));
  const auto scroll = preview->contentScrollView();
  EXPECT_GT(scroll->contentSize().height, scroll->frame().height());
  EXPECT_LE(scroll->frame().maxY(), preview->buyButton()->frame().minY());
}

}  // namespace
