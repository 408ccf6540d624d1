// Regular expressions on ICU: literal patterns made from any text, case-insensitive matching by
// Unicode's rules, byte ranges of UTF-8 text, and patterns that do not compile.
#include "platform/foundation/regular_expression.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace {

using fnd::RegularExpression;
using Match = RegularExpression::Match;

std::vector<Match> literalMatches(const std::string& literal, const std::string& text,
                                  RegularExpression::Options options = RegularExpression::kCaseInsensitive) {
  auto regex = RegularExpression::make(RegularExpression::escapedPattern(literal), options);
  EXPECT_TRUE(regex.ok()) << literal << ": " << (regex.ok() ? "" : regex.error().message);
  return regex.ok() ? regex->matches(text) : std::vector<Match>{};
}

TEST(RegularExpression, AnEscapedTextMatchesItselfLiterallyInAnyCaseAsByteRanges) {
  struct Case {
    const char* literal;
    const char* text;
    std::vector<Match> found;
  };
  const Case cases[] = {
      // Every pattern character stands for itself.
      {"a.b*c", "axbbc a.b*c", {{6, 5}}},
      {"(x)[y]{2}^$|\\?+", "(x)[y]{2}^$|\\?+", {{0, 15}}},
      {"#@-/:", "##@-/:", {{1, 5}}},
      {"\\Q\\E", "a\\Q\\E", {{1, 4}}},
      // Case does not matter, beyond ASCII too; the ranges are UTF-8 bytes.
      {"Tom：", "tom：你好 TOM：再见", {{0, 6}, {13, 6}}},
      {"Émile", "émile ÉMILE", {{0, 6}, {7, 6}}},
      {"林小满：", "林小满：好看，林小满：", {{0, 12}, {21, 12}}},
      {"aa", "aaaa", {{0, 2}, {2, 2}}},
      {"x", "", {}},
      {"中",
       "a\xff"
       "中",
       {{2, 3}}},  // a stray byte before it
  };
  for (const Case& c : cases) EXPECT_EQ(literalMatches(c.literal, c.text), c.found) << c.literal << " in " << c.text;
  EXPECT_TRUE(literalMatches("Tom", "tom", RegularExpression::kNone).empty()) << "case counts without the option";
  EXPECT_EQ(RegularExpression::escapedPattern("a.b 中"), "a\\.b\\ 中");
}

TEST(RegularExpression, WordClassesAreUnicodesAndTheFirstMatchStopsTheSearch) {
  struct Case {
    const char* pattern;
    const char* text;
    std::optional<Match> first;
  };
  const Case cases[] = {
      // A Chinese name is a word; a blank, a full-width colon or a comma ends it.
      {"^@\\w+", "@林小满 你好", Match{0, 10}},
      {"^@\\w+", "@林小满：你好", Match{0, 10}},
      {"^@\\w+", "@Émile_2，hi", Match{0, 9}},
      // Combining marks belong to the word (e + U+0301).
      {"^@\\w+", "@Re\xcc\x81my ok", Match{0, 7}},
      {"^@\\w+", "@ 林小满", std::nullopt},
      {"^@\\w+", "好 @林小满", std::nullopt},
      {"\\p{Han}+", "Tom说好看", Match{3, 9}},
      {"TOM", "ab tom TOM", Match{3, 3}},
  };
  for (const Case& c : cases) {
    auto regex = RegularExpression::make(c.pattern, RegularExpression::kCaseInsensitive);
    ASSERT_TRUE(regex.ok()) << c.pattern;
    EXPECT_EQ(regex->firstMatch(c.text), c.first) << c.pattern << " in " << c.text;
    const auto all = regex->matches(c.text);
    EXPECT_EQ(all.empty() ? std::nullopt : std::optional<Match>(all.front()), c.first) << "the first of all matches";
  }
}

TEST(RegularExpression, PatternsThatDoNotCompileAreErrorsAndSearchesMayRunOnManyThreads) {
  for (const char* bad : {"(", "a{2", "[z-a]", "\xff"}) {
    auto regex = RegularExpression::make(bad);
    ASSERT_FALSE(regex.ok()) << bad;
    EXPECT_EQ(regex.error().domain, "RegularExpression");
  }
  auto words = RegularExpression::make("[a-z]+", RegularExpression::kCaseInsensitive);
  ASSERT_TRUE(words.ok());
  EXPECT_EQ(words->matches("ab 12 CD"), (std::vector<Match>{{0, 2}, {6, 2}}));
  std::vector<std::vector<Match>> seen(4);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&, i] {
      for (int n = 0; n < 200; ++n) seen[i] = words->matches("one two three");
    });
  for (auto& t : threads) t.join();
  for (const auto& s : seen) EXPECT_EQ(s, (std::vector<Match>{{0, 3}, {4, 3}, {8, 5}}));
}

}  // namespace
