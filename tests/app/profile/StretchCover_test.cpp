// The stretching cover: the box each blur value asks for, what one blur makes of a picture, the
// frame and picture at several pulls and scrolled up, a series still filling and one that a
// newer picture superseded, and the cover leaving its scroll view.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/foundation/run_loop.h"
#include "platform/graphics/bitmap_context.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/lists/scroll_view.h"
#include "profile/CoverBlur.h"
#include "profile/StretchCoverView.h"
#include "tests/support/test_env.h"

namespace {

using kv::StretchCoverView;

// A picture `w` x `h` pixels (scale 1): `left` on the left half, `right` on the right.
gfx::ImagePtr twoHalves(int w, int h, gfx::Color left, gfx::Color right) {
  auto bitmap = gfx::BitmapContext::create({double(w), double(h)}, 1);
  EXPECT_TRUE(bitmap.ok());
  bitmap->context().setFillColor(left);
  bitmap->context().fillRect({0, 0, w / 2.0, double(h)});
  bitmap->context().setFillColor(right);
  bitmap->context().fillRect({w / 2.0, 0, w / 2.0, double(h)});
  return bitmap->image();
}

gfx::ImagePtr flat(gfx::Color color) { return twoHalves(48, 32, color, color); }

TEST(BoxBlur, EachBlurValueAsksForItsBox) {
  const int expected[StretchCoverView::kBlurCount] = {5,  5,  7,  9,  11, 13, 13, 15, 17, 19,
                                                      19, 21, 23, 25, 27, 29, 29, 31, 33, 35};
  for (int k = 1; k <= StretchCoverView::kBlurCount; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(kv::boxSizeForBlur(StretchCoverView::blurValue(k)), expected[k - 1]);
  }
  EXPECT_LT(StretchCoverView::blurValue(11), 0.5) << "summed, entry 11 comes just under 0.5";
  struct Case {
    double blur;
    int box;
  };
  for (const Case& c : {Case{1.5, 21}, Case{-0.2, 21}, Case{0, 1}, Case{1, 41}, Case{0.1, 5}, Case{0.125, 5}}) {
    SCOPED_TRACE(c.blur);
    EXPECT_EQ(kv::boxSizeForBlur(c.blur), c.box);
  }
}

class StretchCoverTest : public kvtest::TestEnvironment {
 protected:
  void SetUp() override {
    kvtest::TestEnvironment::SetUp();
    scroll = std::make_shared<ui::ScrollView>(gfx::Rect{0, 0, W, 667});
    scroll->setContentSize({W, 2000});
    cover = kv::addStretchCoverWithImage(*scroll, nullptr);
  }

  // Runs the main loop's tasks as the series' background work hands them over, until the list
  // holds `count` entries (one entry is in the making at a time, so it stops right there).
  void fillUntil(size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (cover->blurImages().size() < count && std::chrono::steady_clock::now() < deadline) {
      if (loop.nextDueTime() <= loop.now()) loop.runDue();
      else std::this_thread::yield();
    }
    ASSERT_EQ(cover->blurImages().size(), count);
  }
  // The index of the entry the cover shows after the scroll view moved to `offset`; -1 when
  // it shows none of them.
  int shownAt(double offset) {
    scroll->setContentOffset({0, offset}, false);
    scroll->layoutIfNeeded();
    const auto& list = cover->blurImages();
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i] == cover->image()) return int(i);
    return -1;
  }

  const double W = ui::Screen::main().bounds().width();
  fnd::RunLoop& loop = fnd::RunLoop::main();
  std::shared_ptr<ui::ScrollView> scroll;
  std::shared_ptr<StretchCoverView> cover;
};

TEST_F(StretchCoverTest, OneBlurIsAnOpaqueBoxBlurOfTheDecodedPicture) {
  const auto picture = twoHalves(60, 40, gfx::Color::black(), gfx::Color::whiteColor());
  auto narrow = kv::boxblurImageWithBlur(*picture, 0.1);
  auto wide = kv::boxblurImageWithBlur(*picture, 0.86);
  ASSERT_TRUE(narrow.ok() && wide.ok());
  EXPECT_EQ((*narrow)->pixelWidth(), 60);
  EXPECT_EQ((*narrow)->pixelHeight(), 40);
  EXPECT_EQ((*narrow)->scale(), 1);
  // Far from the edge the halves keep their colours; at the edge they meet half way; a wider
  // box spreads the white further.
  EXPECT_LT((*narrow)->pixel(2, 20).r, 8);
  EXPECT_GT((*narrow)->pixel(57, 20).r, 247);
  EXPECT_NEAR((*narrow)->pixel(30, 20).r, 128, 30);
  EXPECT_LT((*narrow)->pixel(20, 20).r, 8);
  EXPECT_GT((*wide)->pixel(20, 20).r, 40);

  // A picture with transparent parts comes out opaque.
  const auto clear = twoHalves(20, 20, gfx::Color::clear(), gfx::Color::rgb(200, 40, 40));
  auto opaque = kv::boxblurImageWithBlur(*clear, 0.3);
  ASSERT_TRUE(opaque.ok());
  EXPECT_EQ((*opaque)->pixel(0, 10).a, 255);
  EXPECT_EQ((*opaque)->pixel(19, 10).a, 255);
}

TEST_F(StretchCoverTest, APullStretchesTheCoverAndPicksAnEntryByTenPoints) {
  EXPECT_EQ(kv::stretchCoverView(*scroll), cover);
  EXPECT_EQ(cover->backgroundColor(), gfx::Color::rgb(57, 45, 81, 0.5));
  EXPECT_EQ(cover->contentMode(), gfx::ContentMode::ScaleAspectFill);
  // Without a picture there is nothing to stretch.
  EXPECT_EQ(shownAt(-100), -1);
  EXPECT_EQ(cover->frame(), gfx::Rect(0, 0, W, 285));

  const auto picture = twoHalves(64, 40, gfx::Color::rgb(200, 60, 40), gfx::Color::rgb(40, 90, 200));
  cover->setImage(picture);
  EXPECT_EQ(cover->image(), picture) << "shown at once";
  loop.runUntilIdle();
  ASSERT_EQ(cover->blurImages().size(), 21u);
  EXPECT_EQ(cover->blurImages()[0], picture);

  struct Case {
    double offset;
    gfx::Rect frame;
    int entry;
  };
  const Case cases[] = {
      {-9, {-9, -9, W + 18, 294}, 0},         {-10, {-10, -10, W + 20, 295}, 1}, {-125, {-125, -125, W + 250, 410}, 12},
      {-250, {-250, -250, W + 500, 535}, 20}, {40, {0, 0, W, 285}, 0},           {0, {0, 0, W, 285}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    EXPECT_EQ(shownAt(c.offset), c.entry);
    EXPECT_EQ(cover->frame(), c.frame);
  }
  // The blurs are the picture's, ever blurrier: where the halves meet, the deepest entry has
  // mixed the colours further from the edge.
  const auto& list = cover->blurImages();
  EXPECT_GT(list[20]->pixel(24, 20).b, list[1]->pixel(24, 20).b + 20);

  // No picture leaves the picture and its list as they are.
  cover->setImage(nullptr);
  loop.runUntilIdle();
  EXPECT_EQ(cover->blurImages().size(), 21u);
  EXPECT_EQ(cover->blurImages()[0], picture);
}

TEST_F(StretchCoverTest, APartlyFilledSeriesShowsItsLastEntryForAnyDeeperPull) {
  cover->setImage(flat(gfx::Color::rgb(120, 150, 90)));
  fillUntil(4);
  EXPECT_EQ(shownAt(-20), 2);
  EXPECT_EQ(shownAt(-30), 3);
  EXPECT_EQ(shownAt(-180), 3);
  EXPECT_EQ(cover->frame(), gfx::Rect(-180, -180, W + 360, 465));
  loop.runUntilIdle();
  EXPECT_EQ(cover->blurImages().size(), 21u);
  EXPECT_EQ(shownAt(-180), 18);
}

TEST_F(StretchCoverTest, ANewPictureSupersedesTheSeriesOfTheOldOne) {
  const auto red = flat(gfx::Color::rgb(220, 30, 30));
  const auto blue = flat(gfx::Color::rgb(30, 30, 220));
  cover->setImage(red);
  fillUntil(3);
  cover->setImage(blue);
  EXPECT_TRUE(cover->blurImages().empty());
  loop.runUntilIdle();
  const auto& list = cover->blurImages();
  ASSERT_EQ(list.size(), 21u) << "the old series added nothing";
  EXPECT_EQ(list[0], blue);
  for (size_t i = 1; i < list.size(); ++i) {
    SCOPED_TRACE(i);
    const gfx::RGBA middle = list[i]->pixel(24, 16);
    EXPECT_GT(middle.b, 180);
    EXPECT_LT(middle.r, 80);
  }
}

// A cover shows at most its own pixels (the screen's width by 285 points, aspect fill), blurred
// or not: the blurs of a larger picture, such as a camera's original from the network, are made
// from it reduced to fill those, so the twenty of them cost what cover-sized pictures do; the
// picture itself stays entry 0, and a smaller picture's blurs keep its size.
TEST_F(StretchCoverTest, BlursOfAPictureLargerThanTheCoverAreMadeAtTheCoversPixels) {
  ASSERT_EQ(ui::Screen::main().scale(), 2);  // the cover: 750 x 570 pixels
  const struct {
    int w, h;
    int blurW, blurH;
  } cases[] = {
      {1500, 1500, 750, 750},  // as wide as the cover
      {3000, 600, 2850, 570},  // as tall as the cover
      {600, 400, 600, 400},    // smaller: as it is
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    const auto picture = twoHalves(c.w, c.h, gfx::Color::rgb(200, 60, 40), gfx::Color::rgb(40, 90, 200));
    cover->setImage(picture);
    loop.runUntilIdle();
    const auto& list = cover->blurImages();
    ASSERT_EQ(list.size(), 21u);
    EXPECT_EQ(list[0], picture);
    for (size_t i = 1; i < list.size(); ++i) {
      EXPECT_EQ(list[i]->pixelWidth(), c.blurW) << i;
      EXPECT_EQ(list[i]->pixelHeight(), c.blurH) << i;
    }
    // Still the picture, blurred: its halves on either side.
    EXPECT_GT(list[1]->pixel(5, c.blurH / 2).r, 150);
    EXPECT_GT(list[1]->pixel(c.blurW - 5, c.blurH / 2).b, 150);
  }
}

TEST_F(StretchCoverTest, ARemovedCoverNoLongerFollowsItsScrollView) {
  cover->setImage(flat(gfx::Color::rgb(90, 90, 90)));
  loop.runUntilIdle();
  scroll->layoutIfNeeded();
  kv::removeStretchCoverView(*scroll);
  EXPECT_EQ(kv::stretchCoverView(*scroll), nullptr);
  EXPECT_EQ(cover->superview(), nullptr);
  scroll->setContentOffset({0, -120}, false);
  cover->layoutIfNeeded();
  EXPECT_EQ(cover->frame(), gfx::Rect(0, 0, W, 285));
}

}  // namespace
