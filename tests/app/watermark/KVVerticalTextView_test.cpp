// The vertical text view on its own rendered pixels: Chinese upright and "ABC" sideways on the
// column's centre line, the first column at the right, the kern used whole, and the columns
// counted in the bounds that sizeToFitWithHeight gave.
#include "watermark/KVVerticalTextView.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/graphics/vertical_text.h"
#include "tests/support/test_env.h"

namespace {

using kv::KVVerticalTextView;

// The box in points around the pixels of `image` (scale `scale`) inside `region` with some
// alpha; none when they are all clear.
std::optional<gfx::Rect> inkBounds(const gfx::Image& image, const gfx::Rect& region, double scale) {
  int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
  for (int y = int(region.minY() * scale); y < int(region.maxY() * scale); ++y)
    for (int x = int(region.minX() * scale); x < int(region.maxX() * scale); ++x)
      if (x >= 0 && y >= 0 && x < image.pixelWidth() && y < image.pixelHeight() && image.pixel(x, y).a > 60) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
  if (x1 < 0) return std::nullopt;
  return gfx::Rect(x0 / scale, y0 / scale, (x1 + 1 - x0) / scale, (y1 + 1 - y0) / scale);
}

class KVVerticalTextViewTest : public kvtest::TestEnvironment {
 protected:
  static std::shared_ptr<KVVerticalTextView> textView(const std::string& text, double height) {
    auto view = std::make_shared<KVVerticalTextView>(gfx::Rect(0, 0, 0, 0));
    view->setFont(gfx::Font::systemFont(20));
    view->setText(text);
    view->sizeToFitWithHeight(height);
    return view;
  }
  static gfx::ImagePtr snapshot(KVVerticalTextView& view) {
    auto image = view.snapshotImage();
    EXPECT_TRUE(image.ok());
    return image.ok() ? *image : nullptr;
  }
};

TEST_F(KVVerticalTextViewTest, ChineseUprightAndLatinSidewaysOnTheCentreOfOneColumn) {
  auto view = textView("两字ABC", 0);
  const auto styled = view->attributedString();
  // Upright over the whole text, kern 5 on the ideographs, sideways on the letters.
  EXPECT_EQ(styled.attributesAt(0).verticalForms, true);
  EXPECT_EQ(styled.attributesAt(0).kern, 5.0);
  EXPECT_EQ(styled.attributesAt(6).verticalForms, false);
  EXPECT_FALSE(styled.attributesAt(6).kern);
  EXPECT_EQ(view->lineCount(), 1);

  const double scale = 2;
  auto image = snapshot(*view);
  ASSERT_TRUE(image);
  const double centre = view->bounds().width() / 2;
  // The ideographs fill the top 2 x (20 + 5) points, the letters lie below them.
  const auto han = inkBounds(*image, {0, 0, view->bounds().width(), 45}, scale);
  const auto abc = inkBounds(*image, {0, 50, view->bounds().width(), view->bounds().height() - 50}, scale);
  ASSERT_TRUE(han && abc);
  EXPECT_NEAR(han->midX(), centre, 0.75);
  EXPECT_NEAR(abc->midX(), centre, 1.25);
  EXPECT_GT(abc->height(), 2 * abc->width()) << "three capitals on their side run down the column";
  EXPECT_LT(abc->width(), 17) << "a cap height across, not three letters stacked upright";
}

TEST_F(KVVerticalTextViewTest, TheKernIsUsedWholeAndColumnsFollowFromTheRight) {
  // 2.7 draws exactly as 2 and not as 3.
  auto draw = [&](double kern) {
    auto view = std::make_shared<KVVerticalTextView>(gfx::Rect(0, 0, 40, 120));
    view->setFont(gfx::Font::systemFont(20));
    view->setText("一一一一");
    view->setTextKern(kern);
    return snapshot(*view);
  };
  const auto two = draw(2), cut = draw(2.7), three = draw(3);
  ASSERT_TRUE(two && cut && three);
  auto same = [](const gfx::Image& a, const gfx::Image& b) {
    for (int y = 0; y < a.pixelHeight(); ++y)
      for (int x = 0; x < a.pixelWidth(); ++x)
        if (a.pixel(x, y) != b.pixel(x, y)) return false;
    return true;
  };
  EXPECT_TRUE(same(*two, *cut));
  EXPECT_FALSE(same(*two, *three));
  // From the first stroke to the fourth: three steps of 20 + 2.
  const auto strokes = inkBounds(*cut, {0, 0, 40, 120}, 2);
  ASSERT_TRUE(strokes);
  const auto fourth = inkBounds(*cut, {0, strokes->minY() + 60, 40, 20}, 2);
  ASSERT_TRUE(fourth);
  EXPECT_NEAR(fourth->minY() - strokes->minY(), 66, 0.5);

  // In columns 60 long, six ideographs at kern 0 take two columns; the first (一二三) at the
  // right.
  auto columns = textView("一二三四五六", 60);
  columns->setTextKern(0);
  columns->sizeToFitWithHeight(60);
  EXPECT_EQ(columns->frame().height(), 60);
  EXPECT_EQ(columns->lineCount(), 2);
  const auto image = snapshot(*columns);
  ASSERT_TRUE(image);
  const double half = columns->bounds().width() / 2;
  // 一 is one stroke: the right column's top square has less ink than the left column's (四).
  auto ink = [&](const gfx::Rect& r) {
    long sum = 0;
    for (int y = int(r.minY() * 2); y < int(r.maxY() * 2); ++y)
      for (int x = int(r.minX() * 2); x < int(r.maxX() * 2); ++x) sum += image->pixel(x, y).a;
    return sum;
  };
  EXPECT_LT(ink({half, 0, half, 20}) * 2, ink({0, 0, half, 20}));
}

TEST_F(KVVerticalTextViewTest, SizeToFitWithHeightGivesTheColumnsThatLineCountCounts) {
  struct Case {
    const char* text;
    double height;
    int columns;
  };
  for (const auto& c : {Case{"一二三四五六", 75, 2}, Case{"一二三四五六", 150, 1}, Case{"一二三四五六七八九", 50, 5},
                        Case{"人间有味ABC123", 100, 2}}) {
    auto view = textView(c.text, c.height);
    EXPECT_EQ(view->lineCount(), c.columns) << c.text << " at " << c.height;
    EXPECT_LE(view->frame().height(), c.height) << c.text;
    // Whole points, measured by the vertical layout itself.
    const auto m = gfx::measureVerticalText(view->attributedString(), c.height);
    EXPECT_EQ(view->frame().size, gfx::Size(std::ceil(m.size.width), std::ceil(m.size.height))) << c.text;
  }
  // No text: no size, at the same origin; nothing drawn.
  auto empty = std::make_shared<KVVerticalTextView>(gfx::Rect(12, 30, 50, 50));
  empty->sizeToFitWithHeight(100);
  EXPECT_EQ(empty->frame(), gfx::Rect(12, 30, 0, 0));
  EXPECT_EQ(empty->lineCount(), 0);
}

}  // namespace
