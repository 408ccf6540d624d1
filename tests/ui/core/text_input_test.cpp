// Text positions as the phone counts them (UTF-16 units) against our UTF-8 text, and where a
// backspace lands.
#include "platform/ui/core/text_input.h"

#include <gtest/gtest.h>

#include "platform/graphics/text_boundaries.h"

namespace {

using ui::Utf16Range;

// "a", "中" (3 bytes, 1 unit), "😀" (4 bytes, 2 units), "e" + U+0301 combining acute (1 + 2
// bytes, 2 units).
const std::string kMixed =
    "a\xE4\xB8\xAD\xF0\x9F\x98\x80"
    "e\xCC\x81";

// utf16Length counts UTF-16 code units: kMixed gives 1 + 1 + 2 + 2 = 6. An invalid byte becomes
// one replacement character, which takes one unit, so "\xFF" plus "a" is 2.
TEST(Utf16Text, LengthsAndOffsets) {
  EXPECT_EQ(ui::utf16Length(""), 0u);
  EXPECT_EQ(ui::utf16Length(kMixed), 6u);
  EXPECT_EQ(ui::utf16Length("\xFF"
                            "a"),
            2u)
      << "a stray byte counts as one replacement character";

  struct Case {
    size_t units;
    std::optional<size_t> bytes;
  };
  // A unit offset maps to a byte offset only on a code point boundary. Unit 2 is 1 + 3 = 4 bytes;
  // unit 4 passes the emoji's two units to 4 + 4 = 8; unit 5 (byte 9) falls between the e and its
  // accent, which is still a code point boundary. Unit 3 splits the emoji's pair and unit 7 lies
  // past the 6 units, so both give nullopt.
  const Case cases[] = {
      {0, 0}, {1, 1}, {2, 4},  {3, std::nullopt} /* between the halves of the emoji */,
      {4, 8}, {5, 9}, {6, 11}, {7, std::nullopt} /* past the end */,
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.units);
    EXPECT_EQ(ui::utf8Offset(kMixed, c.units), c.bytes);
  }
}

TEST(Utf16Text, RangesBothWays) {
  // {1, 3} starts at byte 1 and spans 中 (3 bytes) and the emoji (4 bytes), so its byte length is
  // 7. An empty range at the very end is valid. A range ending past unit 6, or whose location plus
  // length overflows, is rejected instead of wrapping to a small end.
  EXPECT_EQ(ui::utf8Range(kMixed, {1, 3}), (gfx::TextRange{1, 7})) << "中 and the emoji";
  EXPECT_EQ(ui::utf8Range(kMixed, {2, 1}), std::nullopt) << "half an emoji";
  EXPECT_EQ(ui::utf8Range(kMixed, {6, 0}), (gfx::TextRange{11, 0}));
  EXPECT_EQ(ui::utf8Range(kMixed, {5, 2}), std::nullopt);
  EXPECT_EQ(ui::utf8Range(kMixed, {SIZE_MAX, 2}), std::nullopt) << "a range that wraps around";

  EXPECT_EQ(ui::utf16Range(kMixed, {1, 7}), (Utf16Range{1, 3}));
  // Byte 2 lies inside 中 and snaps to unit 1. The end, byte 6, lies inside the emoji and snaps to
  // its start (byte 4, unit 2), so the length is 1. A start past the end becomes an empty range at
  // unit 6.
  EXPECT_EQ(ui::utf16Range(kMixed, {2, 4}), (Utf16Range{1, 1})) << "offsets inside a character move to its start";
  EXPECT_EQ(ui::utf16Range(kMixed, {8, 100}), (Utf16Range{4, 2})) << "clipped to the text";
  EXPECT_EQ(ui::utf16Range(kMixed, {50, 1}), (Utf16Range{6, 0}));
  // These are exactly the unit offsets that utf8Offset accepts for kMixed, so each one must come
  // back unchanged.
  for (size_t units : {0u, 1u, 2u, 4u, 5u, 6u}) {
    const auto bytes = ui::utf8Offset(kMixed, units);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(ui::utf16Range(kMixed, {*bytes, 0}).location, units) << "round trip at " << units;
  }
}

TEST(Utf16Text, ReplacingCharacters) {
  // The range is in UTF-16 units: {2, 2} is the emoji, which becomes "!". A range may start at the
  // end of the text to append. Ranges that start mid-emoji or run past the end fail.
  auto replaced = ui::replacingCharacters(kMixed, {2, 2}, "!");
  ASSERT_TRUE(replaced.ok());
  EXPECT_EQ(*replaced, "a\xE4\xB8\xAD!e\xCC\x81");
  auto appended = ui::replacingCharacters("abc", {3, 0}, "中");
  ASSERT_TRUE(appended.ok());
  EXPECT_EQ(*appended, "abc中");

  auto bad = ui::replacingCharacters(kMixed, {3, 1}, "x");
  ASSERT_FALSE(bad.ok());
  EXPECT_NE(bad.error().message.find("does not fit"), std::string::npos) << bad.error().message;
  EXPECT_FALSE(ui::replacingCharacters("abc", {2, 5}, "").ok());
}

TEST(Utf16Text, InvalidUtf8IsReplaced) {
  struct Case {
    const char* name;
    std::string in, out;
  };
  // The expected outputs show that every byte of a rejected sequence gets its own replacement
  // character. That holds for a cut sequence (two bytes, two replacements), an overlong form, an
  // encoded surrogate and a code point past U+10FFFF. Valid text comes back unchanged.
  const std::string fffd = "\xEF\xBF\xBD";
  const Case cases[] = {
      {"valid text stays", kMixed, kMixed},
      {"stray continuation byte",
       "a\x80"
       "b",
       "a" + fffd + "b"},
      {"cut sequence at the end", "a\xE4\xB8", "a" + fffd + fffd},
      {"overlong slash", "\xC0\xAF", fffd + fffd},
      {"encoded surrogate", "\xED\xA0\x80", fffd + fffd + fffd},
      {"past U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ui::validUtf8(c.in), c.out);
  }
}

// A backspace removes what a person sees as one character.
TEST(CharacterBoundaries, BackspaceRemovesWholeCharacters) {
  // previousCharacterBoundary returns the byte offset where the last user-perceived character
  // before the offset starts. Every multi-code-point cluster after "a" therefore steps back to 1,
  // and "\r\n" counts as a single character.
  struct Case {
    const char* name;
    std::string text;
    size_t expected;
  };
  const Case cases[] = {
      {"empty", "", 0},
      {"ascii", "ab", 1},
      {"chinese", "a中", 1},
      {"emoji outside the basic plane", "a\xF0\x9F\x98\x80", 1},
      {"letter with a combining accent", "ae\xCC\x81", 1},
      {"emoji with a skin tone", "a\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 1},
      {"joined family emoji", "a\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", 1},
      {"flag", "a\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3", 1},
      {"carriage return and line feed", "a\r\n", 1},
      {"invalid text steps one byte", "a\xFF", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(gfx::previousCharacterBoundary(c.text, c.text.size()), c.expected);
  }
  // An offset of 99 is clipped to the size, 3, and the boundary before that is 2. Offset 0 has
  // nothing before it and stays 0.
  EXPECT_EQ(gfx::previousCharacterBoundary("abc", 99), 2u) << "an offset past the end is clipped";
  EXPECT_EQ(gfx::previousCharacterBoundary("abc", 0), 0u);
}

}  // namespace
