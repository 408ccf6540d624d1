#include "platform/graphics/text_layout.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using gfx::AttributedString;
using gfx::Font;
using gfx::LineBreakMode;
using gfx::ParagraphStyle;
using gfx::TextAlignment;
using gfx::TextAttributes;
using gfx::TextMetrics;
using gfx::TextRange;

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

AttributedString styled(const std::string& text, Font font, double spacing = 0,
                        LineBreakMode mode = LineBreakMode::WordWrap) {
  return AttributedString(text, {font, {}, ParagraphStyle{TextAlignment::Left, spacing, mode}, {}});
}

// The system font (Noto Sans CJK SC) sets every ideograph one em wide and its lines 1.448 em
// apart, so Chinese measurements follow from the design: at 14.5 points an ideograph is 14.5
// wide, 23 fit in the 335 points of a card's text (375 - 40), and a line is 20.99609375 high.
// Latin rows are pinned from the same font's proportional advances.
struct MeasureCase {
  const char* name;
  AttributedString text;
  double width;
  double height;
  int numberOfLines;
  int lines;
  double measuredWidth;
  double measuredHeight;
  bool truncated;
};

TEST(TextLayout, MeasurementsOfKnownTextsAtKnownWidths) {
  const double L = 20.99609375;  // one line at 14.5 points
  const std::string ideographs23 = repeat("善物", 11) + "善";
  const std::string fox = "The quick brown fox jumps over the lazy dog";
  const Font sys = Font::systemFont(14.5);
  const Font book = Font::named("FZQKBYSJW--GB1-0", 13);
  const double bookLine = 13 * 1.437;  // Noto Serif CJK: ascender 1151, descender -286
  const MeasureCase cases[] = {
      {"23 ideographs fill one line", styled(ideographs23, sys), 335, 0, 0, 1, 333.5, L, false},
      {"the 24th wraps", styled(ideographs23 + "品", sys), 335, 0, 0, 2, 333.5, 2 * L, false},
      {"spacing 3 between two lines", styled(repeat(ideographs23, 2), sys, 3), 335, 0, 0, 2, 333.5, 2 * L + 3, false},
      {"spacing 3 between three lines", styled(repeat(ideographs23, 2) + "品", sys, 3), 335, 0, 0, 3, 333.5, 3 * L + 6,
       false},
      // A full stop may not begin a line: the last ideograph moves down with it.
      {"full stop keeps its ideograph", styled(ideographs23 + "。", sys), 335, 0, 0, 2, 319, 2 * L, false},
      {"line break", styled("善物\n良品", sys), 335, 0, 0, 2, 29, 2 * L, false},
      {"trailing line break opens a line", styled("善物\n", sys), 335, 0, 0, 2, 29, 2 * L, false},
      {"book face", styled(repeat("善物", 17), book, 3), 230, 0, 0, 2, 221, 2 * bookLine + 3, false},
      {"Latin on one line", styled("Hello world", sys), 0, 0, 0, 1, 77.9531, L, false},
      {"Latin word wrap", styled(fox, sys), 100, 0, 0, 4, 81.4189, 4 * L, false},
      {"Latin char wrap", styled(fox, sys, 0, LineBreakMode::CharWrap), 100, 0, 0, 4, 98.2812, 4 * L, false},
      {"long word breaks inside", styled("Supercalifragilisticexpialidocious", sys), 60, 0, 0, 5, 58.8838, 5 * L,
       false},
      {"mixed at 13 points", styled("Kavelin 善物良品 community 分享照片 hello world 好东西", Font::systemFont(13), 3),
       120, 0, 0, 4, 113.1396, 4 * 18.82421875 + 9, false},
      // Limits: the line count, or the height that holds whole lines.
      {"two lines of four", styled(fox, sys), 100, 0, 2, 2, 67.1650, 2 * L, true},  // "brown fox"
      {"tail-truncated fills the width", styled(fox, sys, 0, LineBreakMode::TruncateTail), 100, 0, 2, 2, 100, 2 * L,
       true},
      {"height holds two lines", styled(fox, sys, 0, LineBreakMode::TruncateTail), 100, 45, 0, 2, 100, 2 * L, true},
      {"height below one line shows one", styled(fox, sys), 100, 5, 0, 1, 65.9463, L, true},  // "The quick"
      {"limit above the lines changes nothing", styled(fox, sys), 100, 1e4, 9, 4, 81.4189, 4 * L, false},
      {"empty", styled("", sys), 100, 0, 0, 0, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextMetrics m = gfx::measureText(c.text, {c.width, c.height}, c.numberOfLines);
    EXPECT_EQ(m.lineCount, c.lines);
    EXPECT_NEAR(m.size.width, c.measuredWidth, 0.001);
    EXPECT_NEAR(m.size.height, c.measuredHeight, 0.001);
    EXPECT_EQ(m.truncated, c.truncated);
    if (c.numberOfLines == 0 && c.height == 0) {
      EXPECT_EQ(gfx::lineCount(c.text, c.width), c.lines);
    }
  }
}

TEST(TextLayout, RoundingSingleLineWidthAndAttributesThatMoveText) {
  const Font sys = Font::systemFont(14.5);
  TextMetrics two = gfx::measureText(styled(repeat("善物", 12), sys), {335, 0});
  EXPECT_EQ(two.integralSize(), (gfx::Size{334, 42}));  // 333.5 x 41.99 rounded outwards

  EXPECT_DOUBLE_EQ(gfx::singleLineWidth(styled("善物良品", sys)), 58);
  EXPECT_DOUBLE_EQ(gfx::singleLineWidth(styled("善物\n善物良品", sys)), 58);  // the widest line
  EXPECT_GT(gfx::singleLineWidth(styled("Kavelin", Font::boldSystemFont(14.5))),
            gfx::singleLineWidth(styled("Kavelin", sys)));

  // Kerning: extra space between characters; 0 turns pair kerning off (DejaVu kerns "AV").
  AttributedString spaced = styled("善物良品", sys);
  spaced.addAttributes({{}, {}, {}, 2.0});
  EXPECT_NEAR(gfx::singleLineWidth(spaced), 58 + 3 * 2, 0.01);
  AttributedString av = styled("AVAV", Font::named("DejaVu Sans", 20));
  double kerned = gfx::singleLineWidth(av);
  av.addAttributes({{}, {}, {}, 0.0});
  EXPECT_GT(gfx::singleLineWidth(av), kerned + 1);

  // Alignment places lines but does not change the size; a bigger font on one range does.
  AttributedString centred = styled(repeat("善物", 12), sys);
  centred.addAttributes({{}, {}, ParagraphStyle{TextAlignment::Center, 0, LineBreakMode::WordWrap}, {}});
  EXPECT_EQ(gfx::measureText(centred, {335, 0}), two);
  AttributedString mixed = styled("善物良品", sys);
  mixed.addAttributes({Font::systemFont(29), {}, {}, {}}, {6, 6});
  EXPECT_NEAR(gfx::measureText(mixed, {335, 0}).size.height, 2 * 20.99609375, 0.001);
}

TEST(TextLayout, BrokenUtf8IsMeasuredByteForByte) {
  // Each stray byte is laid out as one "?" instead of failing the whole text.
  AttributedString broken(std::string("ab\xff\xfe") + "c" + std::string("\xe5\x96", 2),
                          {Font::systemFont(14.5), {}, {}, {}});
  AttributedString question("ab??c??", {Font::systemFont(14.5), {}, {}, {}});
  EXPECT_DOUBLE_EQ(gfx::singleLineWidth(broken), gfx::singleLineWidth(question));
  EXPECT_EQ(gfx::lineCount(broken, 0), 1);
}

TEST(TextLayout, CharacterIndexAtPointFollowsTheLayout) {
  // Ideographs are one em wide and 3 bytes long; 4 fit in 58 points at 14.5, then the line wraps.
  const double L = 20.99609375;
  const AttributedString text = styled("善物良品分享照片", Font::systemFont(14.5), 8);
  const gfx::Size width{58, 0};
  struct Case {
    const char* name;
    gfx::Point point;
    std::optional<size_t> index;
  };
  const Case cases[] = {
      {"first character", {1, 1}, 0},
      {"third character", {14.5 * 2 + 3, L - 1}, 6},
      {"second line, first character", {1, L + 8 + 1}, 12},
      {"second line, last character", {57, 2 * L + 7}, 21},
      {"in the spacing between the lines", {10, L + 4}, std::nullopt},
      {"right of a line", {60, 5}, std::nullopt},
      {"left of a line", {-1, 5}, std::nullopt},
      {"below the last line", {10, 2 * L + 8 + 1}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(gfx::characterIndexAtPoint(text, width, c.point), c.index);
  }
  // A centred line starts further right.
  AttributedString centred = styled("善物", Font::systemFont(14.5));
  centred.addAttributes({{}, {}, ParagraphStyle{TextAlignment::Center, 0, LineBreakMode::WordWrap}, {}});
  EXPECT_EQ(gfx::characterIndexAtPoint(centred, {100, 0}, {10, 5}), std::nullopt);
  EXPECT_EQ(gfx::characterIndexAtPoint(centred, {100, 0}, {52, 5}), 3u);
  EXPECT_EQ(gfx::characterIndexAtPoint(styled("", Font::systemFont(14.5)), {100, 0}, {0, 0}), std::nullopt);
}

TEST(AttributedString, RangesAreClippedToTheTextAndToWholeCharacters) {
  AttributedString s("中a文");  // bytes: 中 0-2, a 3, 文 4-6
  struct Case {
    TextRange given, stored;
  } cases[] = {
      {{3, 1}, {3, 1}},    // the "a"
      {{1, 3}, {0, 4}},    // starts inside 中: moves to its first byte
      {{3, 2}, {3, 1}},    // ends inside 文: stops before it
      {{4, 100}, {4, 3}},  // past the end
      {{9, 2}, {7, 0}},    // wholly past the end: nothing
      {{2, SIZE_MAX}, {0, 7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.given.location) + "+" + std::to_string(c.given.length));
    EXPECT_EQ(s.clip(c.given), c.stored);
  }

  const gfx::Color red = gfx::Color::rgb(255, 0, 0), blue = gfx::Color::rgb(0, 0, 255);
  s.addAttributes({Font::systemFont(20), red, {}, {}});
  s.addAttributes({{}, blue, {}, {}}, {3, 1});
  s.addAttributes({{}, blue, {}, {}}, {9, 1});  // past the end: ignored
  EXPECT_EQ(s.spans().size(), 2u);
  auto runs = s.runs();
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[1].range, (TextRange{3, 1}));
  EXPECT_EQ(runs[1].attributes.foregroundColor, blue);
  EXPECT_EQ(runs[1].attributes.font, Font::systemFont(20));  // kept from below
  EXPECT_EQ(runs[2].attributes.foregroundColor, red);
  EXPECT_EQ(s.attributesAt(5).foregroundColor, red);  // inside 文

  AttributedString plain("x");
  EXPECT_EQ(plain.attributesAt(0), gfx::defaultTextAttributes());
  EXPECT_EQ(plain.paragraphStyle(), ParagraphStyle{});
}

class MeasureCache : public ::testing::Test {
 protected:
  void SetUp() override {
    gfx::TextMeasureCache::setCapacity(gfx::TextMeasureCache::kDefaultCapacity);
    gfx::TextMeasureCache::clear();
    gfx::TextMeasureCache::resetCounters();
  }
  void TearDown() override { SetUp(); }
};

TEST_F(MeasureCache, RepeatedMeasurementsAreAnsweredFromTheCache) {
  AttributedString text = styled("小明：这个杯子真好看 Kavelin", Font::systemFont(13), 3);
  TextMetrics first = gfx::measureText(text, {120, 0});
  EXPECT_EQ(gfx::TextMeasureCache::misses(), 1u);
  EXPECT_EQ(gfx::measureText(text, {120, 0}), first);
  EXPECT_EQ(gfx::TextMeasureCache::hits(), 1u);

  // Anything that can change the layout is part of the key.
  AttributedString bigger = text;
  bigger.addAttributes({Font::systemFont(14), {}, {}, {}}, {0, 3});
  gfx::measureText(text, {121, 0});
  gfx::measureText(text, {120, 0}, 1);
  gfx::measureText(text, {120, 19}, 0);
  EXPECT_NE(gfx::measureText(bigger, {120, 0}), first);
  EXPECT_EQ(gfx::TextMeasureCache::hits(), 1u);
  EXPECT_EQ(gfx::TextMeasureCache::misses(), 5u);

  // Unlimited widths are one key, however they are written.
  gfx::measureText(text, {0, 0});
  gfx::measureText(text, {3.4028234663852886e38, 3.4028234663852886e38});
  EXPECT_EQ(gfx::TextMeasureCache::hits(), 2u);
}

TEST_F(MeasureCache, LeastRecentlyUsedGoFirstAndZeroCapacityTurnsItOff) {
  gfx::TextMeasureCache::setCapacity(2);
  AttributedString a = styled("a", Font()), b = styled("b", Font()), c = styled("c", Font());
  gfx::measureText(a, {50, 0});
  gfx::measureText(b, {50, 0});
  gfx::measureText(a, {50, 0});  // a is now the most recent
  gfx::measureText(c, {50, 0});  // evicts b
  EXPECT_EQ(gfx::TextMeasureCache::size(), 2u);
  gfx::TextMeasureCache::resetCounters();
  gfx::measureText(a, {50, 0});
  gfx::measureText(b, {50, 0});
  EXPECT_EQ(gfx::TextMeasureCache::hits(), 1u);
  EXPECT_EQ(gfx::TextMeasureCache::misses(), 1u);

  gfx::TextMeasureCache::setCapacity(0);
  EXPECT_EQ(gfx::TextMeasureCache::size(), 0u);
  TextMetrics uncached = gfx::measureText(a, {50, 0});
  EXPECT_EQ(gfx::measureText(a, {50, 0}), uncached);
  EXPECT_EQ(gfx::TextMeasureCache::size(), 0u);
  EXPECT_EQ(gfx::TextMeasureCache::hits(), 1u);
}

TEST_F(MeasureCache, ThreadsMeasureTheSameAsTheMainThread) {
  std::vector<AttributedString> texts;
  for (int i = 0; i < 40; ++i)
    texts.push_back(
        styled(repeat("善物良品 Kavelin ", i % 7 + 1) + std::to_string(i), Font::systemFont(13 + i % 3), 3));
  std::vector<TextMetrics> expected;
  gfx::TextMeasureCache::setCapacity(0);  // every thread lays out for itself
  for (const auto& t : texts) expected.push_back(gfx::measureText(t, {200, 0}));
  gfx::TextMeasureCache::setCapacity(16);  // and then through a small shared cache
  for (int round = 0; round < 2; ++round) {
    std::vector<std::thread> threads;
    std::vector<int> mismatches(4, 0);
    for (int k = 0; k < 4; ++k)
      threads.emplace_back([&, k] {
        for (size_t i = 0; i < texts.size(); ++i)
          if (gfx::measureText(texts[(i + k * 10) % texts.size()], {200, 0}) != expected[(i + k * 10) % texts.size()])
            ++mismatches[k];
      });
    for (auto& t : threads) t.join();
    for (int k = 0; k < 4; ++k) EXPECT_EQ(mismatches[k], 0) << "thread " << k;
  }
}

}  // namespace
