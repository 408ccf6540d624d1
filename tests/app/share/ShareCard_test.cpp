// The share card: where its parts go for no text, one line and a text cut after five lines, and
// the card drawn over a photo (kept as share_card.png in $KV_SNAPSHOT_DIR when set).
#include "Managers/ShareCard.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/graphics/text_layout.h"
#include "tests/support/dev_server.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/support/test_env.h"

namespace {

using kv::ShareCardLayout;

// Checks the share card in two ways: the layout from kv::shareCardLayout for no text, one line and
// a text long enough to be cut, and the image kv::drawShareCard paints over a photo from the
// development server. The layout test checks each box against fixed numbers: a 320-point card and
// a 290-point photo square. The drawing test reads pixels inside those same boxes at scale 2.
class ShareCardTest : public kvtest::TestEnvironment {};

// Too long for five lines at 230 points, so the layout must cut it.
const std::string kLongText =
    "「楼下杂货铺淘来的老搪瓷杯，杯底还印着一九八几年的厂名。洗干净以后用来泡茶，刚好一人一杯。"
    "夏天放在窗台上晒着，杯身的红色一年比一年淡，倒更像它本来的样子了。朋友来家里总要问一句哪里买的，"
    "其实就在巷口那家开了三十年的小店，老板说这是最后一只，下次去大概就没有了。」";

TEST_F(ShareCardTest, TheCardGrowsWithItsTextAndEndsTwentyPointsBelowTheLogo) {
  const gfx::Size logo{90, 22};
  const std::string date = "Dec 12, 2026";
  const ShareCardLayout none = kv::shareCardLayout("", date, logo);
  const ShareCardLayout one = kv::shareCardLayout("「搪瓷杯」", date, logo);
  const ShareCardLayout five = kv::shareCardLayout(kLongText, date, logo);

  for (const ShareCardLayout* card : {&none, &one, &five}) {
    // A 15-point margin around the 290-point square gives the 320-point width; the logo's x of 115
    // is (320 − 90) / 2.
    EXPECT_EQ(card->photo, gfx::Rect(15, 15, 290, 290));
    EXPECT_EQ(card->size.width, 320);
    EXPECT_DOUBLE_EQ(card->date.midX(), 160);
    EXPECT_EQ(card->logo, gfx::Rect(115, card->date.maxY() + 15, 90, 22));
    EXPECT_DOUBLE_EQ(card->size.height, card->logo.maxY() + 20);
  }
  // Without text the date takes the text's place.
  EXPECT_FALSE(none.text);
  // 305 is the photo's bottom (15 + 290); the first part below it starts 25 points lower, at 330.
  EXPECT_DOUBLE_EQ(none.date.y(), 305 + 25);

  ASSERT_TRUE(one.text && five.text);
  EXPECT_DOUBLE_EQ(one.text->y(), 330);
  EXPECT_DOUBLE_EQ(one.text->midX(), 160);
  EXPECT_DOUBLE_EQ(one.date.y(), one.text->maxY() + 5);
  EXPECT_LE(five.text->width(), 230);
  EXPECT_DOUBLE_EQ(five.date.y(), five.text->maxY() + 5);

  // The long text stops after five lines, its middle cut out.
  const gfx::TextMetrics metrics = gfx::measureText(kv::shareCardText(kLongText), {230, 1e9}, 5);
  EXPECT_EQ(metrics.lineCount, 5);
  EXPECT_TRUE(metrics.truncated);
  EXPECT_EQ(five.text->height(), metrics.integralSize().height);
  // Five lines against one add four line heights; 3.5 leaves room for each box's rounding.
  EXPECT_GT(five.size.height - one.size.height,
            3.5 * gfx::measureText(kv::shareCardText("杯"), {230, 1e9}, 1).size.height);
}

TEST_F(ShareCardTest, TheDrawnCardShowsThePhotoTextDateAndLogo) {
  kvtest::ScopedTimeZone zone("UTC0");
  EXPECT_EQ(kv::shareCardDateText(fnd::Date::now()), "Dec 12, 2026");

  auto sample = gfx::Image::fromFile(kvtest::devServerImages() / "photo-01.jpg", 1);
  ASSERT_TRUE(sample.ok());
  const gfx::ImagePtr photo = *sample;
  const gfx::ImagePtr card = kv::drawShareCard(photo, kLongText, "Dec 12, 2026", 2);
  ASSERT_TRUE(card);
  const ShareCardLayout layout = kv::shareCardLayout(kLongText, "Dec 12, 2026",
                                                     gfx::Image::named("share_card_logo")->size());
  EXPECT_EQ(card->size(), layout.size);
  EXPECT_EQ(card->pixelWidth(), 640);

  // Points to pixels: the card was drawn at scale 2, so point (5, 5) reads pixel (10, 10).
  auto at = [&](double x, double y) { return card->pixel(int(x * 2), int(y * 2)); };
  // Inside the 15-point margin, so this is the card's background, not the photo.
  EXPECT_EQ(at(5, 5), (gfx::RGBA{237, 237, 233, 255}));
  const gfx::RGBA middle = photo->pixel(photo->pixelWidth() / 2, photo->pixelHeight() / 2);
  // (160, 160) is the middle of the photo square (15 + 145), compared channel by channel with the
  // source's middle pixel, with 12 levels allowed for scaling.
  for (int i = 0; i < 3; ++i) {
    const int shown[] = {at(160, 160).r, at(160, 160).g, at(160, 160).b};
    const int original[] = {middle.r, middle.g, middle.b};
    EXPECT_NEAR(shown[i], original[i], 12) << "the photo fills its square";
  }
  // Ink in each of the text's, the date's and the logo's boxes.
  auto inked = [&](const gfx::Rect& box) {
    int n = 0;
    // Half-point steps reach each device pixel of the box once at scale 2.
    for (double y = box.minY(); y < box.maxY(); y += 0.5)
      for (double x = box.minX(); x < box.maxX(); x += 0.5) n += at(x, y) != gfx::RGBA{237, 237, 233, 255};
    return n;
  };
  EXPECT_GT(inked(*layout.text), 500);
  EXPECT_GT(inked(layout.date), 20);
  EXPECT_GT(inked(layout.logo), 100);

  // Written to scratch first; the copy below happens only when the variable is set.
  const auto file = scratch("snapshots") / "share_card.png";
  ASSERT_TRUE(card->writePNG(file).ok());
  if (const char* keep = std::getenv("KV_SNAPSHOT_DIR"))
    std::filesystem::copy_file(file, std::filesystem::path(keep) / "share_card.png",
                               std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
