// The rows under a picture's detail header: the comment text with its leading mention, the
// comment row's height and layout, the comments header's two titles, the comment pop-up (titles,
// hints, what it hands over, its card on each screen, its two ways out) and the related-pictures
// row (source texts, the thumbnail strip, taps).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "picture/CommentPopView.h"
#include "picture/PictureDetailCommentViewCell.h"
#include "picture/PictureDetailRecommendViewCell.h"
#include "platform/ui/core/keyboard.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/core/window.h"
#include "services/hud/progress_hud.h"
#include "services/web_image/web_image_views.h"
#include "tests/support/test_env.h"

namespace {

using fnd::Value;
using kv::CommentPopView;
using kv::PictureDetailCommentViewCell;
using kv::PictureDetailRecommendViewCell;

constexpr gfx::Color kAccent = gfx::Color::rgb(187, 94, 78);
constexpr gfx::Color kBody = gfx::Color::rgb(91, 77, 74);
constexpr gfx::Color kSecondary = gfx::Color::rgb(152, 144, 138);

std::shared_ptr<kv::CommentModel> comment(const std::string& content) {
  auto mapped = kv::CommentModel::fromJSON({{"content", content},
                                            {"create_time", "2026-12-11 23:30:00"},
                                            {"user", {{"didudozed", "20013"}, {"username", " 阿澈 "}, {"icon", ""}}}});
  EXPECT_TRUE(mapped.ok());
  // Records a test failure if the mapping fails but still returns an empty model so the caller can
  // go on. The padded username is trimmed in the row, where it shows as "阿澈".
  return mapped.ok() ? mapped.value() : std::make_shared<kv::CommentModel>();
}

using PictureDetailRowsTest = kvtest::TestEnvironment;

// --- Comments ----------------------------------------------------------------------------------

TEST_F(PictureDetailRowsTest, OnlyAMentionAtTheVeryStartOfTheTrimmedTextIsColoured) {
  // The `mention` field counts UTF-8 bytes, not characters. "@林小满" is 1 + 3 × 3 = 10 bytes.
  // "@Tom_2" is 6, because the full-width colon after it ends the name.
  struct Case {
    const char* content;
    const char* shown;
    size_t mention;  // bytes coloured from the start; 0 for none
  };
  // A mention counts only when the text, after trimming, starts with "@" and a name follows at
  // once. An "@" later in the text, or one followed by a space, colours nothing. In the padded
  // case the 10 bytes are counted in the trimmed text.
  const Case cases[] = {
      {"@林小满 拍得真好", "@林小满 拍得真好", 10},
      {"@Tom_2：同款", "@Tom_2：同款", 6},
      {"拍得真好 @林小满", "拍得真好 @林小满", 0},
      {"@ 林小满", "@ 林小满", 0},
      {"  \n\n @林小满 好看\n ", "@林小满 好看", 10},
      {"\t好看", "好看", 0},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    const gfx::AttributedString text = kv::CommentContentAttributedText(*comment(c.content));
    EXPECT_EQ(text.text(), c.shown);
    // Empty text has no attributes at index 0, so checking the colours would read past its end.
    if (text.empty()) continue;
    EXPECT_EQ(text.attributesAt(0).foregroundColor, c.mention ? kAccent : kBody);
    if (c.mention) {
      // These two checks mark the name's last byte as accent and the byte after it as body, which
      // pins the exact end of the coloured run.
      EXPECT_EQ(text.attributesAt(c.mention - 1).foregroundColor, kAccent);
      EXPECT_EQ(text.attributesAt(c.mention).foregroundColor, kBody) << "the name ends there";
    }
    // Every run must carry its own colour; no run falls back to a default.
    for (const auto& run : text.runs()) EXPECT_NE(run.attributes.foregroundColor, std::nullopt);
    EXPECT_EQ(text.attributesAt(text.length() - 1).font, gfx::Font::systemFont(14.5));
    EXPECT_EQ(text.paragraphStyle().lineSpacing, 3);
  }
  // The accessor must return the same regex object on every call, so the expression is built once.
  EXPECT_EQ(&kv::CommentMentionRegex(), &kv::CommentMentionRegex()) << "one expression for the process";
  EXPECT_EQ(kv::CommentContentAttributedText(kv::CommentModel{}).text(), "") << "no content at all";
}

TEST_F(PictureDetailRowsTest, ARowIsAtLeast80HighAndGrowsWithItsText) {
  const std::string longText =
      "@林小满 这只杯子在哪里买的？I have been looking for an enamel mug like this for ages, "
      "楼下杂货铺还有吗？能不能再拍一张侧面的照片给我看看，谢谢！Thanks a lot, really.";
  const double oneLine = gfx::Font::systemFont(14.5).lineHeight();
  // Two widths make the long text wrap to different line counts, so the height has to follow the
  // layout and not a fixed guess.
  for (ui::ScreenModel model : {ui::ScreenModel::Phone320x568, ui::ScreenModel::Phone414x736}) {
    ui::Screen::main().select(model);
    const double W = ui::Screen::main().bounds().width();
    SCOPED_TRACE(W);
    // Blanks only (nothing to show), one line, many lines.
    for (const std::string& content : {std::string(" \n "), std::string("好看"), longText}) {
      SCOPED_TRACE(content);
      auto c = comment(content);
      // The height is computed from the model alone, before any row exists, and then compared with
      // a row laid out at that height. For example, a 17-point line gives 17 + 62.5 = 79.5, which
      // rises to the 80 floor; 52 points of text gives 114.5.
      const double height = PictureDetailCommentViewCell::heighForCelltWithCommentModel(*c);
      auto row = std::make_shared<PictureDetailCommentViewCell>(gfx::Rect{0, 0, W, height});
      row->setComment(c);
      row->setShowSeparatorLine(true);
      row->layoutIfNeeded();
      const gfx::Rect text = row->contentLabel()->frame();
      if (content == longText) {
        EXPECT_GT(text.height(), 3 * oneLine) << "several lines";
      } else if (content == "好看") {
        EXPECT_NEAR(text.height(), oneLine, 1) << "one line";
      } else {
        // Blanks trim to nothing, so the label is 0 high and the row falls back to the 80 minimum.
        EXPECT_EQ(text.height(), 0);
      }
      // The text's height (whole points) and the fixed parts, never below 80, through single
      // precision: the row is as tall as what it lays out.
      EXPECT_EQ(height, static_cast<float>(std::max(80.0, std::ceil(text.height()) + 62.5)));
      EXPECT_EQ(row->avatarButton()->frame(), (gfx::Rect{10, 12, 25, 25}));
      EXPECT_EQ(row->nameLabel()->text(), "阿澈");
      EXPECT_EQ(row->nameLabel()->frame().origin, (gfx::Point{45, 12}));
      // x 45 is the avatar's 10 plus its 25 plus a 10 gap. Text width up to W − 55 leaves a
      // 10-point right margin.
      EXPECT_EQ(text.origin, (gfx::Point{45, row->nameLabel()->frame().maxY() + 5}));
      EXPECT_LE(text.width(), W - 55);
      // This age text depends on both the creation time set in comment() and the test
      // environment's clock.
      EXPECT_EQ(row->timeLabel()->text(), "30分前");
      EXPECT_EQ(row->timeLabel()->frame().y(), text.maxY() + 5);
      EXPECT_LE(row->timeLabel()->frame().maxY(), height) << "the age line fits in the row";
      EXPECT_FALSE(row->bottomLineView()->isHidden());
      // The separator sits on the row's bottom edge and starts at x 45, in line with the text
      // above it.
      EXPECT_EQ(row->bottomLineView()->frame().maxY(), height);
      EXPECT_EQ(row->bottomLineView()->frame().x(), 45);
    }
  }
  // A default-built row is enough here, because hiding the separator needs no comment or layout.
  PictureDetailCommentViewCell row;
  row.setShowSeparatorLine(false);
  EXPECT_TRUE(row.bottomLineView()->isHidden());
}

TEST_F(PictureDetailRowsTest, TheHeaderCountsTheCommentsOrLoadsEarlierOnes) {
  kv::PictureDetailCommentHeaderView header(gfx::Rect{0, 0, 375, 30});
  header.setHasMore(false);
  header.setCommentCount(12);
  header.layoutIfNeeded();
  EXPECT_EQ(header.commentCountButton()->currentTitle(), "12条评论：");
  // While it shows a count, the button is only a label and takes no taps.
  EXPECT_FALSE(header.commentCountButton()->isUserInteractionEnabled());
  const gfx::Rect button = header.commentCountButton()->frame();
  EXPECT_EQ(button.x(), 10);
  EXPECT_EQ(button.height(), 13);
  // A 13-high button with maxY 30 in a 30-high header sits at y 17, flush with the bottom.
  EXPECT_EQ(button.maxY(), 30);
  EXPECT_EQ(header.commentCountButton()->titleColorForState(ui::ControlStates::Normal), kSecondary);

  // The flag alone changes nothing until the count is set again.
  header.setHasMore(true);
  EXPECT_EQ(header.commentCountButton()->currentTitle(), "12条评论：");
  header.setCommentCount(12);
  // Only when the count is set again with the flag on does the button switch to the load title and
  // start taking taps.
  EXPECT_EQ(header.commentCountButton()->currentTitle(), "加载更多评论");
  EXPECT_TRUE(header.commentCountButton()->isUserInteractionEnabled());
}

// --- The comment pop-up -------------------------------------------------------------------------

class CommentPopViewTest : public kvtest::TestEnvironment {
 protected:
  // Each call makes a fresh key window for the card to attach to and collects every sent text in
  // `sent`. It runs the loop for the show animation so frames and keyboard state are final before
  // the checks.
  std::shared_ptr<CommentPopView> shown(std::optional<std::string> replyName) {
    window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    window->makeKeyAndVisible();
    auto card = CommentPopView::initWithReplyName(std::move(replyName));
    card->setSendCommentActionBlock([this](const std::string& text) { sent.push_back(text); });
    card->show();
    loop.runFor(card->animationDuration());
    return card;
  }
  static void send(CommentPopView& card) {
    card.sendButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  }

  fnd::RunLoop& loop = fnd::RunLoop::main();
  std::shared_ptr<ui::Window> window;
  std::vector<std::string> sent;
};

TEST_F(CommentPopViewTest, TitledForACommentOrAReplyAndHintingWhenEmpty) {
  struct Case {
    std::optional<std::string> replyName;
    const char* title;
    const char* hint;
  };
  // A null name and an empty name both give the plain comment title; only a non-empty name gives
  // "回复@name" and the reply hint.
  const Case cases[] = {{std::nullopt, "评论", "请输入评论内容"},
                        {"", "评论", "请输入评论内容"},
                        {"林小满", "回复@林小满", "请输入回复内容"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    auto card = shown(c.replyName);
    EXPECT_EQ(card->contentView()->frame().y(), 30);
    EXPECT_TRUE(ui::Keyboard::main().isVisible());
    const auto& title = *card->titleLabel()->attributedText();
    EXPECT_EQ(title.text(), c.title);
    EXPECT_EQ(title.attributesAt(0).foregroundColor, kSecondary);
    // From "@" to the end, the name is in accent; the prefix before it stays secondary.
    if (const size_t at = title.text().find('@'); at != std::string::npos) {
      EXPECT_EQ(title.attributesAt(at).foregroundColor, kAccent);
      EXPECT_EQ(title.attributesAt(title.length() - 1).foregroundColor, kAccent);
    }

    // Only blanks and line breaks: the input empties, the hint shows for 2 s, nothing goes.
    card->textView()->setText(" \n\t \n");
    send(*card);
    EXPECT_EQ(card->textView()->text(), "");
    auto hud = svc::ProgressHUD::HUDForView(*card);
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->labelText(), c.hint);
    // Checks at 1.9 s and 2.4 s bracket the 2-second hint: it is still up just before and gone
    // just after.
    loop.runFor(1.9);
    EXPECT_TRUE(hud->isShowing());
    loop.runFor(0.5);
    EXPECT_EQ(svc::ProgressHUD::HUDForView(*card), nullptr);
    EXPECT_EQ(card->superview(), window.get()) << "the card stays";
    EXPECT_TRUE(sent.empty());
    // Closes the card and waits out its 0.3 s exit so the next case starts with no card left on
    // screen.
    card->cancelCommentButtonPressed();
    loop.runFor(0.3);
  }
}

TEST_F(CommentPopViewTest, SendsThePaddedWordAloneOnceAndCancelSendsNothing) {
  auto card = shown("Tom");
  card->textView()->setText("\n  好看 \n");
  send(*card);
  // Leading and trailing blanks and line breaks are trimmed, and the block runs exactly once.
  EXPECT_EQ(sent, std::vector<std::string>{"好看"});
  EXPECT_FALSE(ui::Keyboard::main().isVisible());
  // A second tap while the card shrinks away sends nothing more.
  card->textView()->setText("again");
  // A tenth of a second into the exit, neither another send nor a cancel reaches the block again.
  loop.runFor(0.1);
  send(*card);
  card->cancelCommentButtonPressed();
  EXPECT_EQ(sent.size(), 1u);
  loop.runFor(0.3);
  EXPECT_EQ(card->superview(), nullptr);
  // After the 0.3 s exit the card has left the window and has also dropped its own subviews.
  EXPECT_TRUE(card->subviews().empty());

  // Closed with text in it: gone without a word.
  auto closed = shown(std::nullopt);
  closed->textView()->setText("不发了");
  // The close button dismisses the card, and a send tapped afterwards goes nowhere.
  closed->closeButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  EXPECT_FALSE(ui::Keyboard::main().isVisible());
  send(*closed);
  loop.runFor(0.3);
  EXPECT_EQ(closed->superview(), nullptr);
  EXPECT_EQ(sent.size(), 1u);
}

TEST_F(CommentPopViewTest, TheCardFitsAboveTheKeyboardOnEveryScreen) {
  // The card heights expected on each screen size.
  const std::pair<ui::ScreenModel, double> screens[] = {{ui::ScreenModel::Phone320x480, 174},
                                                        {ui::ScreenModel::Phone320x568, 262},
                                                        {ui::ScreenModel::Phone375x667, 345},
                                                        {ui::ScreenModel::Phone414x736, 384}};
  for (const auto& [model, height] : screens) {
    ui::Screen::main().select(model);
    const gfx::Size screen = ui::Screen::main().bounds().size;
    SCOPED_TRACE(screen.height);
    auto card = CommentPopView::initWithReplyName(std::nullopt);
    // A 15-point margin on each side.
    const double w = screen.width - 30;
    EXPECT_EQ(card->frame(), gfx::Rect({0, 0}, screen));
    EXPECT_EQ(card->contentView()->frame(), (gfx::Rect{15, 30, w, height}));
    // The text view starts under the 44-point title area and leaves 35 points for the send row. On
    // the 320 × 568 screen that is 262 − 44 − 35 = 183.
    EXPECT_EQ(card->textView()->frame(), (gfx::Rect{0, 44, w, height - 44 - 35}));
    // The 60 × 25 button sits 5 points in from the right and bottom: w − 60 − 5 and height − 25 −
    // 5.
    EXPECT_EQ(card->sendButton()->frame(), (gfx::Rect{w - 65, height - 30, 60, 25}));
    EXPECT_EQ(card->sendButton()->currentTitle(), "发送");
    EXPECT_EQ(card->closeButton()->frame().maxX(), w - 15);
    EXPECT_EQ(card->titleLabel()->frame().x(), 15);
    // The 30-point top, the card and a 20-point gap must fit above the keyboard. On the 568 screen
    // that is 30 + 262 + 20 = 312.
    EXPECT_LE(30 + height + 20, screen.height - ui::Keyboard::defaultHeight()) << "clear of the keyboard";
  }
}

// --- Related pictures ---------------------------------------------------------------------------

std::shared_ptr<kv::RecommendModel> group(int type, const std::string& title, int pictures) {
  // Picture ids count up from 10401 and sources are named p0, p1 and so on, so the fifth thumbnail
  // loads p4.
  Value list = Value::array();
  for (int i = 0; i < pictures; ++i)
    list.push_back(
        {{"picid", std::to_string(10401 + i)}, {"src", "http://127.0.0.1:9/p" + std::to_string(i) + ".jpg"}});
  auto mapped = kv::RecommendModel::fromJSON({{"type", type}, {"title", title}, {"pictures", list}});
  EXPECT_TRUE(mapped.ok());
  return mapped.ok() ? mapped.value() : std::make_shared<kv::RecommendModel>();
}

TEST_F(PictureDetailRowsTest, TheRelatedRowNamesItsSourceByTypeAndRebuildsItsStrip) {
  const double W = ui::Screen::main().bounds().width();
  auto row = std::make_shared<PictureDetailRecommendViewCell>(gfx::Rect{0, 0, W, 143});
  struct Case {
    int type;
    const char* text;  // null: no source shown
  };
  // Type 0 uses the topic wording, 1 and 7 the plain wording, and 2 shows no source line.
  for (const Case& c :
       {Case{0, "来自话题：#一人食"}, Case{1, "来自：#一人食"}, Case{7, "来自：#一人食"}, Case{2, nullptr}}) {
    SCOPED_TRACE(c.type);
    row->setRecommend(group(c.type, "一人食", 5));
    row->layoutIfNeeded();
    EXPECT_EQ(row->textLabel()->text(), "猜你喜欢");
    EXPECT_EQ(row->textLabel()->frame().origin, (gfx::Point{10, 15}));
    EXPECT_EQ(row->titleLabel()->isHidden(), c.text == nullptr);
    if (!c.text) continue;
    const auto& title = *row->titleLabel()->attributedText();
    EXPECT_EQ(title.text(), c.text);
    EXPECT_EQ(title.attributesAt(0).foregroundColor, kSecondary);
    // The source name from "#" onward is in accent.
    EXPECT_EQ(title.attributesAt(title.text().find('#')).foregroundColor, kAccent);
    EXPECT_EQ(title.attributesAt(0).font, gfx::Font::systemFont(13));
    // Right-aligned, with a 10-point margin.
    EXPECT_EQ(row->titleLabel()->frame().maxX(), W - 10);
    EXPECT_EQ(row->titleLabel()->frame().y(), 15);
  }

  // Five pictures: 85-point thumbnails 87 apart from x 10, asked at 170 x 170.
  const auto& strip = *row->scrollView();
  EXPECT_EQ(strip.frame(), (gfx::Rect{0, 43, W, 85}));
  // The content width is 20 + 87 × n: five pictures give 455 and none give 20 (see below).
  // Thumbnail i sits at x 10 + 87 × i, so the fifth is at 358.
  EXPECT_EQ(strip.contentSize(), (gfx::Size{455, 85}));
  ASSERT_EQ(strip.subviews().size(), 5u);
  auto fifth = std::dynamic_pointer_cast<ui::Button>(strip.subviews()[4]);
  ASSERT_NE(fifth, nullptr);
  EXPECT_EQ(fifth->frame(), (gfx::Rect{358, 0, 85, 85}));
  // Each button's tag is 1000 plus its index in the group.
  EXPECT_EQ(fifth->tag(), 1004);
  EXPECT_EQ(fifth->backgroundColor(), gfx::Color::rgb(244, 242, 238));
  // Thumbnails are requested at 170 × 170, twice their 85-point size.
  EXPECT_EQ(svc::imageURL(*fifth, ui::ControlStates::Normal)->absoluteString(),
            "http://127.0.0.1:9/p4.jpg?imageView/1/w/170/h/170");

  // A tap on the third reports index 2 and all the group's pictures.
  std::vector<std::pair<std::int64_t, size_t>> taps;
  // The action gets the tapped index and the group's whole list of pictures, not just the one
  // tapped.
  row->setPictureItemAtIndexAction([&](std::int64_t index, const kv::ModelList<kv::PictureModel>& pictures) {
    taps.push_back({index, pictures.size()});
    EXPECT_EQ(pictures, row->recommend()->pictures);
  });
  std::dynamic_pointer_cast<ui::Button>(strip.subviews()[2])
      ->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  EXPECT_EQ(taps, (std::vector<std::pair<std::int64_t, size_t>>{{2, 5}}));

  // A group without pictures leaves nothing of the last one.
  row->setRecommend(group(0, "一个名字很长很长很长很长很长很长很长很长很长很长的话题", 0));
  row->layoutIfNeeded();
  // Setting a new group removes the previous thumbnails instead of adding to them.
  EXPECT_TRUE(strip.subviews().empty());
  EXPECT_EQ(strip.contentSize(), (gfx::Size{20, 85}));
  // The source takes what is left beside "猜你喜欢" after the two 10-point margins, so a long name is
  // cut to that width.
  EXPECT_EQ(row->titleLabel()->frame().width(), W - 20 - row->textLabel()->frame().width()) << "a long source is cut";
}

}  // namespace
