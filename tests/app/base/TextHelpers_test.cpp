#include "base/TextHelpers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NSStringExtensions, TrimmingRemovesSpacesAndLineBreaksAtBothEnds) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"  hello \n", "hello"},
      {"\t\r\n", ""},
      {"", ""},
      {"a b\nc", "a b\nc"},                                              // inside stays
      {"\xE3\x80\x80中文\xE3\x80\x80", "中文"},                          // ideographic spaces
      {"\xC2\xA0x\xC2\x85", "x"},                                        // no-break space, next line
      {"\xE2\x80\xA8 善物 \xE2\x80\xA9\xE2\x80\x83", "善物"},            // line/paragraph separators, em space
      {"\xE2\x80\x8Bzero\xE2\x80\x8B", "\xE2\x80\x8Bzero\xE2\x80\x8B"},  // zero-width space is not white space
      {" \xFF bad ", "\xFF bad"},                                        // stray bytes are text
      {" \xE4\xB8", "\xE4\xB8"},                                         // cut-off character at the end is text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(kv::trimming(c.in), c.out);
  }
}

TEST(NSStringExtensions, HeightWithFontIsTheWrappedHeightRoundedUp) {
  // The system font's ideographs are one em wide and its lines 1.448 em apart: at 14.5 points
  // 23 ideographs fill the 335 points of a card's text, and a line is 20.996 high.
  const std::string line23 = "善物良品善物良品善物良品善物良品善物良品善物良";
  const gfx::Font font = gfx::Font::systemFont(14.5);
  struct Case {
    std::string text;
    double width, height;
  } cases[] = {
      {"", 335, 0},
      {line23, 335, 21},
      {line23 + "品", 335, 42},
      {"The quick brown fox jumps over the lazy dog", 100, 84},  // four lines of 20.996
      {"善物\n\n良品", 335, 63},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(kv::heightWithFont(c.text, font, c.width), c.height);
  }
  // At twice the size 11 ideographs fit a line: three lines of 41.99.
  EXPECT_EQ(kv::heightWithFont(line23, gfx::Font::systemFont(29), 335), 126);
}

}  // namespace

namespace {

TEST(NSStringExtensions, IntegerValueReadsTheLeadingNumber) {
  const std::pair<const char*, std::int64_t> cases[] = {{"12", 12},
                                                        {"  -7", -7},
                                                        {"+3 apples", 3},
                                                        {"", 0},
                                                        {"abc", 0},
                                                        {"4.9", 4},
                                                        {"99999999999999999999", 9999999999999}};
  for (const auto& [text, value] : cases) EXPECT_EQ(kv::integerValue(text), value) << text;
}

}  // namespace
