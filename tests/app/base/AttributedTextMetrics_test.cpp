/*
 * Measures attributed card texts at a fixed width, checking each case's line count and its height
 * within a size. Each case in one table is checked both ways. The line count looks only at the
 * width, while the height also respects the size's height limit.
 */
#include "base/AttributedTextMetrics.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

using gfx::AttributedString;
using gfx::LineBreakMode;
using gfx::ParagraphStyle;
using gfx::TextAlignment;

// The largest float stands for an unbounded height, so only the width limits these cases.
const double kFloatMax = std::numeric_limits<float>::max();
const gfx::Color kBody = gfx::Color::rgb(91, 77, 74);

AttributedString text(const std::string& s, double size, double spacing) {
  return AttributedString(
      s,
      {gfx::Font::systemFont(size), kBody, ParagraphStyle{TextAlignment::Left, spacing, LineBreakMode::WordWrap}, {}});
}

// Texts as the picture cards build them: descriptions at 14.5 points and comment previews at
// 13 points, measured at 335 points (a 375-point screen less 40), line spacing 3 from two lines.
TEST(NSAttributedStringExtensions, HeightsAndLineCountsOfCardTexts) {
  const std::string line23 = "今天在街角的小店里发现了一只手工烧制的陶瓷杯子";  // 23 ideographs
  struct Case {
    const char* name;
    AttributedString text;
    gfx::Size size;
    int lines;
    double height;
  } cases[] = {
      {"one line", text(line23, 14.5, 0), {335, kFloatMax}, 1, 21},
      {"two lines and spacing", text(line23 + line23, 14.5, 3), {335, kFloatMax}, 2, 45},  // 41.99 + 3
      {"three lines", text(line23 + line23 + "好", 14.5, 3), {335, kFloatMax}, 3, 69},     // 62.99 + 6
      {"height holds one line", text(line23 + line23, 14.5, 3), {335, 30}, 2, 21},
      {"comment preview", text("小明：真好看\n小红：@小明 楼下超市就有", 13, 3), {335, kFloatMax}, 2, 41},  // 37.65 + 3
      {"empty", text("", 14.5, 0), {335, kFloatMax}, 0, 0},
  };
  // Heights are compared exactly, so the measured height must come out whole. For example, 41.99
  // for two lines plus 3 spacing gives 45. In "height holds one line" the count stays 2 because it
  // is measured by width alone.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(kv::lineCountWithLimitedToWidth(c.text, c.size.width), c.lines);
    EXPECT_EQ(kv::heightWithConstraints(c.text, c.size), c.height);
  }
}

}  // namespace
