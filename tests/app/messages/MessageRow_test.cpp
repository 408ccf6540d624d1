// The message row: its text, colours, right-hand control, chips, answer buttons and height by
// kind at two screen widths, and the owner's answer to a guess (shown at once, sent, and taken
// back when the server refuses it or cannot be reached).
#include "messages/MessageTableViewCell.h"

#include <gtest/gtest.h>

#include "platform/ui/core/screen.h"
#include "services/hud/progress_hud.h"
#include "tests/app/messages/messages_test_env.h"

namespace {

using fnd::Value;
using kv::MessageTableViewCell;

// The name's colour, and the colour of the topic line in kinds 7 and 8.
constexpr gfx::Color kAccent = gfx::Color::rgb(187, 94, 78);
// The colour of a content or topic line in every other kind.
constexpr gfx::Color kBody = gfx::Color::rgb(91, 77, 74);
// The colour of each kind's fixed phrase.
constexpr gfx::Color kSecondary = gfx::Color::rgb(152, 144, 138);

// The colour the text shows at byte `at` (none when the label's own colour applies).
std::optional<gfx::Color> colourAt(const gfx::AttributedString& text, size_t at) {
  // Each span with a foreground colour that covers `at` overwrites the result, so when spans
  // overlap the last one listed wins; a byte no coloured span covers gives nullopt.
  std::optional<gfx::Color> colour;
  for (const auto& span : text.spans())
    if (span.attributes.foregroundColor && at >= span.range.location && at < span.range.end())
      colour = span.attributes.foregroundColor;
  return colour;
}

// Tag records with ids 401, 402, … and names 好用0, 好用1, …; a comment row shows one chip per record.
Value tags(int n) {
  Value out = Value::array();
  for (int i = 0; i < n; ++i)
    out.push_back({{"id", std::to_string(401 + i)}, {"tag_name", "好用" + std::to_string(i)}, {"tag_type", 0}});
  return out;
}

using MessageRowTest = kvtest::TestEnvironment;

// Each case is checked twice: once through the attributed text alone and once through a row laid
// out at that text's height.
TEST_F(MessageRowTest, RowsByKindShowTheirTextColoursControlsAndHeightAtTwoWidths) {
  // What the row shows at its right edge: a 35-point thumbnail, the follow button or nothing.
  enum Right { kThumbnail, kFollow, kNothing };
  // The guess part: none, the two answer buttons, or the verdict line in its right or wrong form.
  enum Guess { kNone, kButtons, kRight, kWrong };
  struct Case {
    const char* name;
    Value json;
    std::string text;
    Right right = kThumbnail;
    size_t chips = 0;
    Guess guess = kNone;
    const char* line = nullptr;  // the content or topic line, and its colour
    gfx::Color lineColour = kBody;
    // Kind 17's owner rows (pin type 1 to 3, or no pin) add 35 points below the text for the
    // answer buttons or the verdict, even when the buttons are hidden.
    bool guessRoom = false;
  };
  const std::vector<Case> cases = {
      {"0 a like", {{"event_type", 0}}, "ab 喜欢了你分享的好物"},
      {"1 a share", {{"event_type", 1}}, "ab 分享了你的照片"},
      {"2 a comment in blanks with three tags",
       {{"event_type", 2}, {"content", "  好看\n "}, {"tags", tags(3)}},
       "ab 评论了你 \n好看",
       kThumbnail,
       3,
       kNone,
       "\n好看"},
      {"2 a comment without tags",
       {{"event_type", 2}, {"content", "好看"}},
       "ab 评论了你 \n好看",
       kThumbnail,
       0,
       kNone,
       "\n好看"},
      {"3 a follower already followed",
       {{"event_type", 3}, {"user", {{"didudozed", "20030"}, {"username", "ab"}, {"followed", true}}}},
       "ab 关注了你",
       kFollow},
      {"5 featured", {{"event_type", 5}}, "ab 把你分享的好物列为精选"},
      {"6 a topic shared",
       {{"event_type", 6}, {"content", "#猫"}, {"pic", nullptr}},
       "ab 分享了你的话题 \n#猫",
       kNothing,
       0,
       kNone,
       "\n#猫"},
      {"7 approved, titled 猫",
       {{"event_type", 7}, {"title", "猫"}, {"content", "猫咪日常"}},
       "ab 你创建的话题 \n#猫 已成功通过审核",
       kThumbnail,
       0,
       kNone,
       "\n#猫",
       kAccent},
      {"8 refused, untitled",
       {{"event_type", 8}, {"content", " 狗 "}},
       "ab 你创建的话题 \n#狗 暂未通过审核",
       kThumbnail,
       0,
       kNone,
       "\n#狗",
       kAccent},
      {"9 waiting without content", {{"event_type", 9}, {"title", "猫"}}, "ab 正在审核当中"},
      {"17 waiting for the verdict",
       {{"event_type", 17}, {"pin", {{"id", "909"}, {"type", 1}}}},
       "ab 猜了猜你的好物",
       kThumbnail,
       0,
       kButtons,
       nullptr,
       kBody,
       true},
      {"17 confirmed",
       {{"event_type", 17}, {"pin", {{"id", "909"}, {"type", 2}}}},
       "ab 猜了猜你的好物",
       kThumbnail,
       0,
       kRight,
       nullptr,
       kBody,
       true},
      {"17 rejected",
       {{"event_type", 17}, {"pin", {{"id", "909"}, {"type", 3}}}},
       "ab 猜了猜你的好物",
       kThumbnail,
       0,
       kWrong,
       nullptr,
       kBody,
       true},
      {"17 one's own guess right",
       {{"event_type", 17}, {"pin", {{"id", "908"}, {"type", 4}}}},
       "ab 非常高兴地告诉你猜对了"},
      {"17 one's own guess wrong",
       {{"event_type", 17}, {"pin", {{"id", "908"}, {"type", 5}}}},
       "ab 非常遗憾的告诉你猜错了"},
      {"17 without a pin", {{"event_type", 17}}, "ab 猜了猜你的好物", kThumbnail, 0, kNone, nullptr, kBody, true},
      {"18 a game played", {{"event_type", 18}}, "ab 玩了你的游戏"},
      {"16, a kind without a phrase, with content",
       {{"event_type", 16}, {"content", "hello"}},
       "ab  \nhello",
       kThumbnail,
       0,
       kNone,
       "\nhello"},
      {"a picture without an address",
       {{"event_type", 0}, {"pic", {{"picid", "10401"}}}},
       "ab 喜欢了你分享的好物",
       kNothing},
      {"a sender without a name", {{"event_type", 0}, {"user", {{"didudozed", "20030"}}}}, " 喜欢了你分享的好物"},
      {"a name the phrase holds again",
       {{"event_type", 0}, {"user", kvtest::sender("20030", "好物")}},
       "好物 喜欢了你分享的好物"},
      {"a long comment",
       {{"event_type", 2}, {"content", std::string(60, 'x')}},
       "ab 评论了你 \n" + std::string(60, 'x'),
       kThumbnail,
       0,
       kNone,
       nullptr},
  };
  // Both screens run every case, so each width derived below is checked at 375 and at 320.
  for (const auto screen : {ui::ScreenModel::Phone375x667, ui::ScreenModel::Phone320x568}) {
    ui::Screen::main().select(screen);
    const double width = ui::Screen::main().bounds().size.width;
    // One row per screen, filled again for every case, so a part left visible by an earlier fill
    // would fail a later case.
    auto row = std::make_shared<MessageTableViewCell>(ui::TableViewCellStyle::Default, "MessageTableViewCell");
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << width << ": " << c.name);
      // Every case starts from a kind-0 message and overrides only the keys it gives.
      Value json = kvtest::messageJSON(0, "2026-12-11 23:00:00");
      json.update(c.json);
      // A null "pic" in a case removes the base message's picture entirely, so the row has nothing
      // at its right edge.
      if (json["pic"].is_null()) json.erase("pic");
      auto message = kvtest::messageModel(json);
      const gfx::AttributedString text = kv::MessageDescriptionAttributedText(*message);
      EXPECT_EQ(text.text(), c.text);
      EXPECT_EQ(text.attributesAt(0).font, gfx::Font::systemFont(14.5));
      EXPECT_EQ(text.paragraphStyle().lineSpacing, 3);
      EXPECT_EQ(text.paragraphStyle().lineBreakMode, gfx::LineBreakMode::CharWrap);
      // An empty sender name puts the blank at byte 0; then no byte before it takes the name's
      // colour.
      const size_t space = text.text().find(' ');
      EXPECT_EQ(colourAt(text, 0), space == 0 ? std::nullopt : std::optional(kAccent)) << "the name, when there is one";
      EXPECT_EQ(colourAt(text, space), std::nullopt) << "the blank keeps the label's colour";
      for (const char* phrase :
           {"喜欢了你分享的好物", "分享了你的照片", "评论了你", "关注了你", "把你分享的好物列为精选", "分享了你的话题",
            "已成功通过审核", "暂未通过审核", "正在审核当中", "猜了猜你的好物", "非常高兴地告诉你猜对了",
            "非常遗憾的告诉你猜错了", "玩了你的游戏"})
        if (const size_t at = text.text().find(phrase); at != std::string::npos) {
          EXPECT_EQ(colourAt(text, at), kSecondary) << "the phrase";
        }
      if (c.line) {
        const size_t at = text.text().find(c.line);
        ASSERT_NE(at, std::string::npos);
        // The line starts with its newline, so the byte after it is the first visible character.
        EXPECT_EQ(colourAt(text, at + 1), c.lineColour) << "the line";
      }

      // The row reused for every case: each fill shows exactly its own parts.
      row->setMessage(message);
      // The height comes from the message alone, before any layout; the row is then sized to it,
      // so the row's frames must agree with that figure.
      const double height = MessageTableViewCell::heighForCelltWithMessageModel(*message);
      row->setFrame({0, 0, width, height});
      row->layoutIfNeeded();
      EXPECT_EQ(row->contentLabel()->attributedText()->text(), c.text);
      EXPECT_EQ(!row->pictureView()->isHidden(), c.right == kThumbnail);
      EXPECT_EQ(!row->followButton()->isHidden(), c.right == kFollow);
      if (c.right == kFollow) {
        EXPECT_TRUE(row->followButton()->isSelected()) << "the follow style of a followed sender";
        // 60 wide and 10 from the right edge; at 375 that is x 305. The y of 22.5 centres its 20
        // points in a 65-point row.
        EXPECT_EQ(row->followButton()->frame(), (gfx::Rect{width - 70, 22.5, 60, 20}));
      }
      if (c.right == kThumbnail) {
        EXPECT_EQ(row->pictureView()->frame(), (gfx::Rect{width - 45, 10, 35, 35}));
      }
      // A hidden chip view counts as no chips, whatever subviews it still holds.
      EXPECT_EQ(row->tagDispalyView()->isHidden() ? 0 : row->tagDispalyView()->subviews().size(), c.chips);
      EXPECT_EQ(!row->guessYesButton()->isHidden(), c.guess == kButtons);
      EXPECT_EQ(!row->guessNoButton()->isHidden(), c.guess == kButtons);
      EXPECT_EQ(!row->guessResultButton()->isHidden(), c.guess == kRight || c.guess == kWrong);
      if (c.guess == kRight || c.guess == kWrong) {
        EXPECT_EQ(row->guessResultButton()->isSelected(), c.guess == kRight);
        EXPECT_EQ(row->guessResultButton()->currentTitle(),
                  c.guess == kRight ? MessageTableViewCell::kGuessRightTitle : MessageTableViewCell::kGuessWrongTitle);
      }

      // The text wraps at S - 63 - 35 - 10, 25 points narrower for a follower's row; the height
      // is the text's plus 50, the chips and the guess room, and never below 65.
      const double textWidth = width - 63 - (c.right == kFollow ? 60 : 35) - 10;
      const gfx::Rect label = row->contentLabel()->frame();
      EXPECT_EQ(label.origin, (gfx::Point{53, 20}));
      EXPECT_LE(label.size.width, textWidth);
      EXPECT_EQ(MessageTableViewCell::textWidth(message->event_type), textWidth);
      // For example, a label 12 points tall with no chips and no guess room gives 62, which the
      // floor raises to 65.
      double expected = label.size.height + 50;
      if (c.chips) expected += row->tagDispalyView()->frame().size.height + 10;
      if (c.guessRoom) expected += 35;
      // The row's height is a float, so the expected value is rounded the same way before
      // comparing.
      EXPECT_EQ(height, static_cast<float>(std::max(expected, 65.0)));
      // The time sits 10 points under the chips when there are any, else 5 under the text.
      EXPECT_EQ(row->timeLabel()->frame().minY(),
                c.chips ? row->tagDispalyView()->frame().maxY() + 10 : label.maxY() + 5);
      if (c.chips) {
        EXPECT_EQ(row->tagDispalyView()->frame().minY(), label.maxY() + 5);
      }
      if (c.guess == kButtons) {
        // Both buttons sit 35 points above the row's bottom; 不是 starts at 53 + 60 + 10 = 123.
        EXPECT_EQ(row->guessYesButton()->frame(), (gfx::Rect{53, height - 35, 60, 20}));
        EXPECT_EQ(row->guessNoButton()->frame(), (gfx::Rect{123, height - 35, 60, 20}));
      }
      // Every part still visible after the fill must fit inside the row's computed height.
      for (const auto& part : row->contentView()->subviews())
        if (!part->isHidden()) {
          EXPECT_LE(part->frame().maxY(), height) << part->className();
        }
    }
  }
  // One line of a like is a 14.5-point line plus 50, at least 65; a long comment is taller.
  ui::Screen::main().select(ui::ScreenModel::Phone375x667);
  // A kind-0 message with an empty date string: one line of text.
  const double like = MessageTableViewCell::heighForCelltWithMessageModel(
      *kvtest::messageModel(kvtest::messageJSON(0, "")));
  EXPECT_GE(like, 65);
  EXPECT_LT(like, 75);
}

// Only the first place each part occurs is coloured, so a name that also appears inside the phrase
// is coloured only at byte 0.
TEST_F(MessageRowTest, TheNameThePhraseAndTheLineAreColouredWhereTheyFirstOccur) {
  // The name is also inside the phrase: only its first place is the name's colour.
  auto text = kv::MessageDescriptionAttributedText(
      *kvtest::messageModel(kvtest::messageJSON(0, "", {{"user", kvtest::sender("1", "好物")}})));
  // The phrase begins at 喜欢, after the name and its blank.
  const size_t phrase = text.text().find("喜欢");
  EXPECT_EQ(colourAt(text, 0), kAccent);
  EXPECT_EQ(colourAt(text, phrase), kSecondary);
  // rfind lands on the 好物 that ends the phrase, which keeps the phrase's colour.
  EXPECT_EQ(colourAt(text, text.text().rfind("好物")), kSecondary);
  // Latin letters are found in any case: a name in capitals colours the first "ab" too.
  text = kv::MessageDescriptionAttributedText(
      *kvtest::messageModel(kvtest::messageJSON(2, "", {{"user", kvtest::sender("1", "AB")}, {"content", "ab"}})));
  // The name stays in its capitals.
  EXPECT_EQ(text.text(), "AB 评论了你 \nab");
  // The content's lower-case "ab" keeps the line's colour, even though the name search ignores
  // case.
  EXPECT_EQ(colourAt(text, text.text().rfind("ab")), kBody);
}

// --- The answer to a guess -------------------------------------------------------------------

class GuessAnswerTest : public kvtest::MessagesTestEnvironment {
 protected:
  // The row is added to the window so that taps reach its buttons and the progress HUD can be
  // found there.
  void SetUp() override {
    MessagesTestEnvironment::SetUp();
    signIn();
    row = std::make_shared<MessageTableViewCell>(ui::TableViewCellStyle::Default, "MessageTableViewCell");
    row->setFrame({0, 0, 375, 100});
    window->addSubview(row);
  }
  // A fresh message on every call, with pin type 1 (waiting for the owner's answer), so the row
  // shows both answer buttons.
  std::shared_ptr<kv::MessageModel> guess() {
    return kvtest::messageModel(
        kvtest::messageJSON(17, "", {{"pin", {{"id", "909"}, {"type", 1}, {"title", "砧板"}}}}));
  }
  // The HUD in the window, or null once it has gone.
  std::shared_ptr<svc::ProgressHUD> hud() { return kvtest::findViewOfClass<svc::ProgressHUD>(window); }

  std::shared_ptr<MessageTableViewCell> row;
};

// Tag 2 is 是 (the guess was right), tag 3 is 不是.
TEST_F(GuessAnswerTest, TheVerdictShowsAtOnceAndIsSentAndARefusalPutsTheButtonsBack) {
  struct Case {
    const char* name;
    int tag;
    kvtest::RecordingServer::Reply answer;
    // Whether the verdict still stands once the server has answered.
    bool kept;
  };
  const Case cases[] = {
      {"不是, accepted", 3, kvtest::RecordingServer::json({{"status", true}}), true},
      {"是, an answer without status", 2, kvtest::RecordingServer::json({{"message", "ok"}}), true},
      {"是, refused", 2, kvtest::RecordingServer::json({{"status", false}, {"message", "已经回复过了"}}), false},
      {"不是, the server failing", 3, kvtest::RecordingServer::Reply{500, "oops", "text/plain"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for every case, so the post count below counts only this case's post.
    server.clear();
    // This case's reply is set before the tap, so it is the one the check_pin post gets.
    postAnswer = c.answer;
    auto message = guess();
    row->setMessage(message);
    // Nothing is served until the loop runs, so the checks that follow see only what the tap
    // itself changed.
    kvtest::tap(c.tag == 2 ? row->guessYesButton() : row->guessNoButton());

    // At once, before any answer: the verdict line in place of the buttons.
    EXPECT_EQ(message->pin->type, c.tag);
    EXPECT_TRUE(row->guessYesButton()->isHidden());
    EXPECT_FALSE(row->guessResultButton()->isHidden());
    // The selected form of the verdict is the right one.
    EXPECT_EQ(row->guessResultButton()->isSelected(), c.tag == 2);
    EXPECT_EQ(row->guessResultButton()->currentTitle(),
              c.tag == 2 ? "Kavelin君已代你转达TA猜对了" : "Kavelin君已代你转达TA猜错了");
    EXPECT_EQ(row->guessResultButton()->currentImage(),
              gfx::Image::named(c.tag == 2 ? "message_guess_yes" : "message_guess_no"));

    loop.runUntilIdle();
    const auto posts = sent("/api/check_pin");
    ASSERT_EQ(posts.size(), 1u);
    // 是 is sent as type 1 and 不是 as type 0, next to the pin id and the sign-in parameters.
    EXPECT_EQ(posts[0], signedIn({{"pin_id", "909"}, {"type", c.tag == 2 ? "1" : "0"}}));
    // A refusal or a server error puts the pin back to type 1, so both buttons show again; an
    // answer without a status counts as accepted.
    EXPECT_EQ(message->pin->type, c.kept ? c.tag : 1);
    EXPECT_EQ(row->guessYesButton()->isHidden(), c.kept);
    EXPECT_EQ(row->guessResultButton()->isHidden(), !c.kept);
    if (c.kept) {
      EXPECT_EQ(hud(), nullptr);
    } else {
      ASSERT_NE(hud(), nullptr);
      // The failure message shows only when the verdict is taken back; an accepted answer shows no
      // HUD.
      EXPECT_EQ(hud()->labelText(), "提交失败，请稍后再试");
      // 2.5 s covers the HUD's 2 s with some room.
      loop.runFor(2.5);
      EXPECT_EQ(hud(), nullptr) << "gone after 2 s";
    }
  }
}

// The refusal arrives only when the loop runs, after the row has been given another message.
TEST_F(GuessAnswerTest, ARefusalArrivingAfterTheRowShowsAnotherMessageLeavesThatOne) {
  postAnswer = kvtest::RecordingServer::json({{"status", false}});
  auto answered = guess();
  row->setMessage(answered);
  kvtest::tap(row->guessYesButton());
  auto other = guess();
  // Another model for the same pin; the row now shows this one.
  row->setMessage(other);  // the row scrolled away and came back with another message
  loop.runUntilIdle();
  // The rollback is applied to the model that was answered, even though no row shows it any more.
  EXPECT_EQ(answered->pin->type, 1) << "the answered message waits again";
  EXPECT_EQ(row->message(), other);
  // The new message's buttons stay as its own waiting state leaves them.
  EXPECT_FALSE(row->guessYesButton()->isHidden());
}

}  // namespace
