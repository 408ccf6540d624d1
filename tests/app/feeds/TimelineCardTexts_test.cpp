// The picture card's texts and height, as pure functions measured by the text system: the
// description and its fallback, its line spacing by the lines it takes at each screen width,
// the comment preview with its names and reply marks coloured wherever they stand in any case,
// and the card heights at 320, 375 and 414 points.
#include <gtest/gtest.h>

#include <cfloat>

#include "base/AttributedTextMetrics.h"
#include "feeds/cells/TimelineViewCell.h"
#include "platform/graphics/text_layout.h"
#include "platform/ui/core/screen.h"
#include "tests/support/house_colours.h"
#include "tests/support/phone_sizes.h"
#include "tests/support/test_env.h"

namespace {

using kvtest::kAccent;
using kvtest::kBody;
using fnd::Value;
using kv::PictureModel;

// This maps JSON through the model's own parser. A parse failure is recorded, and an empty model
// is returned so the test can continue.
std::shared_ptr<PictureModel> picture(Value json) {
  auto mapped = PictureModel::fromJSON(json);
  EXPECT_TRUE(mapped.ok());
  return mapped.ok() ? mapped.value() : std::make_shared<PictureModel>();
}

// This builds one comment entry. `to_user` is added only when a reply target is named; an empty
// `to` means a plain comment.
Value comment(const std::string& name, const std::string& content, const std::string& to = "") {
  Value out = {{"content", content}, {"user", {{"didudozed", "20001"}, {"username", name}}}};
  if (!to.empty()) out["to_user"] = {{"didudozed", "20002"}, {"username", to}};
  return out;
}

// The colour the text shows at byte `at` (none where only the whole text's applies).
gfx::Color shownColourAt(const gfx::AttributedString& text, size_t at) {
  return *text.attributesAt(at).foregroundColor;
}

using TimelineCardTextTest = kvtest::TestEnvironment;

TEST_F(TimelineCardTextTest, TheDescriptionIsTheTrimmedTextOrTitleElseTheOwnersShare) {
  struct Case {
    const char* name;
    Value json;
    const char* text;
  };
  // The username has spaces around it, so the fallback text also checks that the owner's name is
  // trimmed.
  const Value owner = {{"didudozed", "20012"}, {"username", " Tom "}};
  const Case cases[] = {
      {"a description",
       {{"desc", "\n 老搪瓷杯，喝茶刚好。 \t"}, {"title", "搪瓷杯"}, {"owner", owner}},
       "老搪瓷杯，喝茶刚好。"},
      {"no description: the title", {{"title", "  杯子  "}, {"owner", owner}}, "杯子"},
      {"an empty description hides the title", {{"desc", ""}, {"title", "杯子"}, {"owner", owner}}, "Tom分享了照片"},
      {"a blank description", {{"desc", " \n "}, {"title", "杯子"}, {"owner", owner}}, "Tom分享了照片"},
      {"nothing at all", {{"owner", owner}}, "Tom分享了照片"},
      {"nothing and nobody", Value::object(), "分享了照片"},
  };
  // The cases cover trimming of the description and title, and show that a present but empty or
  // blank description skips the title and goes straight to the owner fallback.
  for (const Case& c : cases) EXPECT_EQ(kv::PictureDescriptionText(*picture(c.json)), c.text) << c.name;
}

TEST_F(TimelineCardTextTest, TextsTakeLineSpacingOnlyWhenTheyWrapAtTheCardsTextWidth) {
  // About 300 points of text: two lines in the 280 points of a 320 screen, one in 335 and 374.
  const std::string medium = "周末在旧货市场淘到一只搪瓷杯，真是喜欢极了";
  const std::string longer = "这是一段很长的描述，用来看看卡片上的文字怎么换行、怎么截断，一直写到第二行。";
  // Each phone size is selected globally in turn, because the text functions read the main
  // screen's width.
  for (ui::ScreenModel model : kvtest::kPhoneSizes) {
    ui::Screen::main().select(model);
    const double W = ui::Screen::main().bounds().width();
    SCOPED_TRACE(W);
    gfx::TextAttributes font;
    font.font = gfx::Font::systemFont(14.5);
    const double mediumWidth = gfx::singleLineWidth(gfx::AttributedString(medium, font));
    // These bounds keep the chosen text's width between 280 and 335, the text widths on the 320
    // and 375 screens. The expected line counts depend on this.
    ASSERT_GT(mediumWidth, 280);
    ASSERT_LT(mediumWidth, 335);
    // The expected line count per text: one character always takes 1 line, the longer text always
    // 2, and the medium text 2 only at width 320.
    for (const auto& [text, lines] : {std::pair{std::string("晴"), 1}, {medium, W == 320 ? 2 : 1}, {longer, 2}}) {
      const auto description = kv::TimelineDescriptionAttributedText(text, gfx::LineBreakMode::TruncateTail);
      EXPECT_EQ(description.text(), text);
      EXPECT_EQ(description.attributesAt(0).font, gfx::Font::systemFont(14.5));
      EXPECT_EQ(shownColourAt(description, 0), kBody);
      EXPECT_EQ(description.paragraphStyle().lineBreakMode, gfx::LineBreakMode::TruncateTail);
      // Line spacing is 3 when the text wraps to two or more lines, and 0 when it fits on one.
      EXPECT_EQ(description.paragraphStyle().lineSpacing, lines >= 2 ? 3 : 0) << text;
    }
    // The preview follows the same rule in its own font.
    auto one = picture({{"comment_list", {comment("Tom", "好看")}}});
    auto two = picture({{"comment_list", {comment("Tom", "好看"), comment("Ella", "想要")}}});
    // A single short comment fits on one line and gets no spacing. Two comments are two lines
    // joined by a newline, so they get spacing 3.
    EXPECT_EQ(kv::TimelineCommentsAttributedText(one->comment_list).paragraphStyle().lineSpacing, 0);
    EXPECT_EQ(kv::TimelineCommentsAttributedText(two->comment_list).paragraphStyle().lineSpacing, 3);
    EXPECT_EQ(kv::TimelineCommentsAttributedText(two->comment_list).attributesAt(0).font, gfx::Font::systemFont(13));
  }
}

TEST_F(TimelineCardTextTest, ThePreviewColoursNamesAndReplyMarksWhereverTheyStandInAnyCase) {
  auto p = picture({{"comment_list",
                     {comment(" Tom ", " 好看 "), comment("林小满", "@TOM 同感，tom：说得对", "tom"),
                      comment("a.b", "axb：不是我"), comment("C++(dev)", "c++(DEV)：在吗")}}});
  // Each comment becomes a line made of the trimmed name, a full-width colon, and the trimmed
  // content. Lines are joined by newlines.
  const auto text = kv::TimelineCommentsAttributedText(p->comment_list);
  const std::string expected = "Tom：好看\n林小满：@TOM 同感，tom：说得对\na.b：axb：不是我\nC++(dev)：c++(DEV)：在吗";
  ASSERT_EQ(text.text(), expected);
  const std::string& s = text.text();
  // Every byte of each occurrence is coloured, and the text around it keeps the body colour.
  auto coloured = [&](const std::string& piece, size_t from) {
    // The search starts at `from`, which lets a caller skip an earlier match. Every byte of the
    // piece must be in the accent colour.
    const size_t at = s.find(piece, from);
    if (at == std::string::npos) return testing::AssertionFailure() << piece << " not found";
    for (size_t i = at; i < at + piece.size(); ++i)
      if (shownColourAt(text, i) != kAccent) return testing::AssertionFailure() << piece << " byte " << i - at;
    return testing::AssertionSuccess();
  };
  EXPECT_TRUE(coloured("Tom：", 0));
  EXPECT_TRUE(coloured("林小满：", 0));
  EXPECT_TRUE(coloured("@TOM", 0)) << "the reply mark \"@tom\" in another case";
  EXPECT_TRUE(coloured("tom：", 0)) << "a name inside a comment, in another case";
  EXPECT_TRUE(coloured("a.b：", 0));
  // If the name "a.b" were matched as a pattern, its dot would match the x and colour this text.
  EXPECT_EQ(shownColourAt(text, s.find("axb")), kBody) << "a name's dot is no wildcard";
  EXPECT_TRUE(coloured("C++(dev)：", 0));
  // The search starts just past the speaker's name, so it checks the differently cased copy inside
  // the comment. The plus signs and parentheses must be matched literally there as well.
  EXPECT_TRUE(coloured("c++(DEV)：", s.find("C++(dev)：") + 1));
  for (const char* plain : {"好看", "同感", "说得对", "不是我", "在吗"}) {
    EXPECT_EQ(shownColourAt(text, s.find(plain)), kBody) << plain;
  }
  // Missing people and texts are empty pieces.
  auto bare = picture({{"comment_list", {{{"content", "嗯"}}, Value::object()}}});
  // A comment with no user gives an empty name before the colon, and an empty object gives a lone
  // colon.
  EXPECT_EQ(kv::TimelineCommentsAttributedText(bare->comment_list).text(), "：嗯\n：");
  EXPECT_TRUE(kv::TimelineCommentsAttributedText({}).text().empty());
}

TEST_F(TimelineCardTextTest, CardHeightsAtEachScreenWidth) {
  const std::string oneLine = "通勤必备。";
  const std::string manyLines = std::string("这是一段很长的描述，用来看看卡片上的文字怎么换行、怎么截断。") +
                                "这是一段很长的描述，用来看看卡片上的文字怎么换行、怎么截断。" +
                                "这是一段很长的描述，用来看看卡片上的文字怎么换行、怎么截断。";
  const Value topic = {{"id", "301"}, {"theme_name", "我的杯子"}};
  const Value comments = {comment("Tom", "好看"), comment("林小满", "在哪里买的？想要一个一样的，颜色也好看", "Tom")};
  const Value owner = {{"didudozed", "20012"}, {"username", " Tom "}};
  struct Case {
    const char* name;
    Value json;
    std::string measured;  // the description as measured
    double topicPart;      // what the topic line adds
    double commentGaps;    // what the preview adds besides its own height (0: no preview)
  };
  const std::vector<Case> cases = {
      {"one line", {{"desc", oneLine}}, oneLine, 15, 0},
      {"many lines, counted as 60", {{"desc", manyLines}}, manyLines, 15, 0},
      {"a topic", {{"desc", oneLine}, {"theme", topic}}, oneLine, 40.5, 0},
      {"a topic without a name", {{"desc", oneLine}, {"theme", {{"id", "301"}, {"theme_name", ""}}}}, oneLine, 15, 0},
      {"two comments of two", {{"desc", oneLine}, {"comment_list", comments}, {"comment", 2}}, oneLine, 15, 24},
      {"two comments of five", {{"desc", oneLine}, {"comment_list", comments}, {"comment", 5}}, oneLine, 15, 52},
      {"all of it",
       {{"desc", manyLines}, {"theme", topic}, {"comment_list", comments}, {"comment", 5}},
       manyLines,
       40.5,
       52},
      {"the fallback, trimmed", {{"desc", ""}, {"owner", owner}}, "Tom分享了照片", 15, 0},
  };
  for (ui::ScreenModel model : kvtest::kPhoneSizes) {
    ui::Screen::main().select(model);
    const double W = ui::Screen::main().bounds().width();
    // The height limit is the largest float value, so measurement is bounded only by the width,
    // which is the screen less 40.
    const gfx::Size constraint{W - 40, 3.4028234663852886e38};
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << W << ": " << c.name);
      auto p = picture(c.json);
      // Every case gets the same owner, so the fallback case measures the trimmed name.
      p->owner = picture({{"owner", owner}})->owner;
      const double d = kv::heightWithConstraints(
          kv::TimelineDescriptionAttributedText(c.measured, gfx::LineBreakMode::WordWrap), constraint);
      ASSERT_GT(d, 0);
      // The expected height is the square photo at the screen width less 20, plus 97.5, plus the
      // description capped at 60, plus the topic part. The topic part is 15, or 40.5 when the
      // topic has a name.
      double expected = (W - 20) + 97.5 + std::min(d, 60.0) + c.topicPart;
      if (c.commentGaps > 0)
        expected += kv::heightWithConstraints(kv::TimelineCommentsAttributedText(p->comment_list), constraint) +
                    c.commentGaps;
      EXPECT_EQ(kv::TimelineViewCell::heighForCelltWithPictureModel(*p), expected);
    }
    // A description beyond 60 points counts 60: 527.5 on a 375-point screen.
    const double capped = kv::TimelineViewCell::heighForCelltWithPictureModel(*picture({{"desc", manyLines}}));
    // At 375 the capped card is 355 + 97.5 + 60 + 15 = 527.5. At 320 it is 300 + 97.5 + 60 + 15 =
    // 472.5, and at 414 it is 394 + 97.5 + 60 + 15 = 566.5.
    EXPECT_EQ(capped, W == 320 ? 472.5 : W == 375 ? 527.5 : 566.5);
  }
}

TEST_F(TimelineCardTextTest, HeightsAreMeasuredOnceAndThenComeFromTheTextCache) {
  auto p = picture(
      {{"desc", "攒了一排玻璃瓶，阳光照进来很好看。"}, {"comment_list", {comment("Tom", "好看")}}, {"comment", 3}});
  // Clearing the cache and its counters makes the first height call measure from scratch, so its
  // misses can be told apart from the second call's hits.
  gfx::TextMeasureCache::clear();
  gfx::TextMeasureCache::resetCounters();
  const double first = kv::TimelineViewCell::heighForCelltWithPictureModel(*p);
  const uint64_t misses = gfx::TextMeasureCache::misses();
  EXPECT_GT(misses, 0u);
  EXPECT_EQ(kv::TimelineViewCell::heighForCelltWithPictureModel(*p), first);
  EXPECT_EQ(gfx::TextMeasureCache::misses(), misses) << "a second pass lays nothing out";
  EXPECT_GT(gfx::TextMeasureCache::hits(), 0u);
}

}  // namespace
