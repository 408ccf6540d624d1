// Vertical text on rendered pixels: columns read top to bottom from the right, Chinese upright
// and Latin sideways on the column's centre line, punctuation in its vertical form, kerning,
// column spacing and alignment, breaking without hyphens, and which columns a frame shows.
#include <gtest/gtest.h>

#include "platform/graphics/vertical_text.h"
#include "tests/graphics/ink_sheet.h"
#include "tests/support/test_env.h"

namespace {

using gfx::AttributedString;
using gfx::Color;
using gfx::Font;
using gfx::ParagraphStyle;
using gfx::Rect;
using gfx::TextAlignment;
using gfx::TextAttributes;
using kvtest::Sheet;

const Color kInkRed = Color::rgb(220, 0, 0);

// The Chinese system font at 20 points: every ideograph is 20 points along the column and a
// column is as thick as the font is high.
const Font kFont = Font::systemFont(20);

TextAttributes font(const Font& f) { return {f, {}, {}, {}}; }
TextAttributes colour(Color c) { return {{}, c, {}, {}}; }
TextAttributes kern(double k) { return {{}, {}, {}, k}; }
TextAttributes style(TextAlignment alignment, double spacing = 0) {
  return {{}, {}, ParagraphStyle{alignment, spacing, gfx::LineBreakMode::WordWrap}, {}};
}

// The byte range of `part` in `text`.
gfx::TextRange rangeOf(const AttributedString& text, const std::string& part) {
  return {text.text().find(part), part.size()};
}

bool redder(const kvtest::Pixel& p) { return p.r > 150 && p.g < 90; }

class VerticalText : public kvtest::TestEnvironment {};

TEST_F(VerticalText, ColumnsReadTopToBottomWithTheFirstAtTheRight) {
  // Six ideographs in columns 60 points long: three to a column. The first three are red.
  AttributedString text("一二三四五六", font(kFont));
  text.addAttributes(colour(kInkRed), rangeOf(text, "一二三"));
  const auto m = gfx::measureVerticalText(text, 60);
  EXPECT_EQ(m.columnCount, 2);
  EXPECT_NEAR(m.size.height, 60, 0.01);
  const double thickness = m.size.width / 2;
  EXPECT_NEAR(thickness, kFont.lineHeight(), 0.01);

  Sheet sheet(140, 80);
  const Rect frame(10, 10, 120, 60);
  sheet.drawVertical(text, frame);
  // The right column is red, the next one to its left black; nothing further left.
  const Rect first(frame.maxX() - thickness, frame.y(), thickness, 60);
  const Rect second(frame.maxX() - 2 * thickness, frame.y(), thickness, 60);
  EXPECT_TRUE(redder(sheet.darkest(first)));
  const auto black = sheet.darkest(second);
  EXPECT_LT(black.r + black.g + black.b, 120);
  EXPECT_FALSE(sheet.inkBounds({frame.x(), frame.y(), second.x() - frame.x() - 1, 60}));
  // Down the right column: one stroke, two, three (一, 二, 三 from the top).
  const long one = sheet.inkSum({first.x(), first.y(), thickness, 20});
  const long two = sheet.inkSum({first.x(), first.y() + 20, thickness, 20});
  const long three = sheet.inkSum({first.x(), first.y() + 40, thickness, 20});
  EXPECT_LT(one * 1.5, two);
  EXPECT_LT(two * 1.2, three);
}

TEST_F(VerticalText, ChineseStandsUprightAndLatinLiesSidewaysOnTheCentreLine) {
  // For each font: the system font, whose baseline table gives its ideographic em box, and the
  // book face, which has none.
  for (const char* family : {"Noto Sans CJK SC", "AR PL SungtiL GB"}) {
    SCOPED_TRACE(family);
    AttributedString text("两字ABC一I", font(Font::named(family, 20)));
    text.addAttributes({{}, {}, {}, {}, true});
    text.addAttributes({{}, kInkRed, {}, {}, false}, rangeOf(text, "ABC"));
    text.addAttributes({{}, kInkRed, {}, {}, false}, rangeOf(text, "I"));
    const auto m = gfx::measureVerticalText(text, 0);
    EXPECT_EQ(m.columnCount, 1);

    Sheet sheet(60, 140);
    const Rect frame(10, 5, m.size.width, m.size.height);
    sheet.drawVertical(text, frame);
    const double centre = frame.midX();
    // Ideographs take 20 points each from the top, the sideways letters their own widths.
    const auto han = sheet.inkBounds({0, frame.y(), 60, 40});
    const auto abc = sheet.inkBounds({0, frame.y() + 41, 60, 36});
    ASSERT_TRUE(han && abc);
    EXPECT_NEAR(han->midX(), centre, 0.75);
    EXPECT_NEAR(abc->midX(), centre, 1.25);
    // Sideways, three capitals are long along the column and a cap height across it.
    EXPECT_GT(abc->height(), 2 * abc->width());
    EXPECT_TRUE(redder(sheet.darkest(*abc)));

    // 一 upright is a horizontal stroke, I on its side too; set upright, I stands.
    auto inkOf = [&](const std::string& glyph, bool upright) {
      AttributedString one(glyph, font(Font::named(family, 20)));
      one.addAttributes({{}, {}, {}, {}, upright});
      Sheet alone(60, 40);
      alone.drawVertical(one, {10, 5, gfx::measureVerticalText(one, 0).size.width, 30});
      return alone.inkBounds({0, 0, 60, 40}).value_or(Rect());
    };
    const Rect yi = inkOf("一", true), sideways = inkOf("I", false), standing = inkOf("I", true);
    EXPECT_GT(yi.width(), 3 * yi.height());
    EXPECT_GT(sideways.width(), 1.5 * sideways.height());
    EXPECT_GT(standing.height(), 1.5 * standing.width());
  }
}

TEST_F(VerticalText, PunctuationTakesItsVerticalFormAndColumnsBreakWithoutHyphens) {
  // The full-width comma set vertically sits in the upper right of its square.
  AttributedString comma("一，", font(kFont));
  Sheet sheet(120, 80);
  const auto m = gfx::measureVerticalText(comma, 0);
  const Rect frame(10, 10, m.size.width, 40);
  sheet.drawVertical(comma, frame);
  const auto mark = sheet.inkBounds({frame.x(), frame.y() + 20, frame.width(), 20});
  ASSERT_TRUE(mark);
  EXPECT_GT(mark->midX(), frame.midX() + 2);
  EXPECT_LT(mark->midY(), frame.y() + 30 - 2);

  // A word broken over columns three letters at a time draws exactly as three lines of three:
  // no hyphen marks the breaks.
  const Font latin = Font::named("DejaVu Sans", 20);
  const double letter = gfx::measureVerticalText(AttributedString("m", font(latin)), 0).size.height;
  AttributedString broken("mmmmmmmm", font(latin)), lines("mmm\nmmm\nmm", font(latin));
  const double length = letter * 3.5;
  EXPECT_EQ(gfx::measureVerticalText(broken, length).columnCount, 3);
  Sheet a(120, 80), b(120, 80);
  const Rect box(10, 5, 100, length);
  a.drawVertical(broken, box);
  b.drawVertical(lines, box);
  EXPECT_GT(a.inkSum(box), 0);
  EXPECT_DOUBLE_EQ(a.sameAs(b, {0, 0, 120, 80}), 1.0);
}

TEST_F(VerticalText, KernSpacingAndAlignmentPlaceTheCharacters) {
  // Kern: extra points after each ideograph along the column; a column as long as measured
  // holds them all.
  AttributedString plain("一一一一", font(kFont));
  AttributedString kerned = plain;
  kerned.addAttributes(kern(5));
  EXPECT_NEAR(gfx::measureVerticalText(plain, 0).size.height, 80, 0.01);
  const double length = gfx::measureVerticalText(kerned, 0).size.height;
  EXPECT_NEAR(length, 100, 0.01);
  EXPECT_EQ(gfx::verticalColumnCount(kerned, {40, length}), 1);
  Sheet sheet(60, 120);
  sheet.drawVertical(kerned, {10, 10, 40, 100});
  const auto strokes = sheet.inkBounds({0, 0, 60, 120});
  ASSERT_TRUE(strokes);
  // From the first stroke to the last: three steps of 20 + 5.
  const auto last = sheet.inkBounds({0, strokes->maxY() - 5, 60, 10});
  const auto firstStroke = sheet.inkBounds({0, strokes->minY() - 1, 60, 10});
  ASSERT_TRUE(last && firstStroke);
  EXPECT_NEAR(last->minY() - firstStroke->minY(), 75, 1);

  // Spacing between columns and centring along them.
  AttributedString spaced("一二三四", font(kFont));
  spaced.addAttributes(style(TextAlignment::Center, 6));
  const auto m = gfx::measureVerticalText(spaced, 60);
  EXPECT_EQ(m.columnCount, 2);
  EXPECT_NEAR(m.size.width, 2 * kFont.lineHeight() + 6, 0.01);
  Sheet centred(100, 80);
  const Rect frame(10, 10, m.size.width, 60);
  centred.drawVertical(spaced, frame);
  // 四 alone in the left column, in the middle of its 60 points.
  const auto four = centred.inkBounds({frame.x(), frame.y(), kFont.lineHeight(), 60});
  ASSERT_TRUE(four);
  EXPECT_NEAR(four->midY(), frame.y() + 30, 1.5);
}

TEST_F(VerticalText, AFrameShowsTheWholeColumnsItHolds) {
  AttributedString text("一二三四五六七", font(kFont));  // three columns of up to three at 60
  const double t = kFont.lineHeight();
  struct Case {
    gfx::Size frame;
    int columns;
  };
  for (const auto& c : {Case{{3 * t, 60}, 3}, Case{{2 * t + 1, 60}, 2}, Case{{t - 1, 60}, 0}, Case{{3 * t, 140}, 1},
                        Case{{3 * t, 0}, 0}, Case{{0, 60}, 0}}) {
    EXPECT_EQ(gfx::verticalColumnCount(text, c.frame), c.columns) << c.frame.width << " x " << c.frame.height;
  }
  // Drawing shows the same columns: in a frame two and a bit columns wide, the third (七) is
  // left out, not cut.
  Sheet sheet(120, 80);
  sheet.drawVertical(text, {10, 10, 2 * t + 10, 60});
  EXPECT_FALSE(sheet.inkBounds({0, 0, 20, 80}));
  EXPECT_TRUE(sheet.inkBounds({20, 0, 100, 80}));
  // An empty text measures nothing.
  EXPECT_EQ(gfx::measureVerticalText(AttributedString(), 60), gfx::VerticalTextMetrics{});
  // Line breaks end columns when the length does not limit them.
  const auto paragraphs = gfx::measureVerticalText(AttributedString("一二三\n四五", font(kFont)), 0);
  EXPECT_EQ(paragraphs.columnCount, 2);
  EXPECT_NEAR(paragraphs.size.height, 60, 0.01);
}

}  // namespace
