// The share sheet's layouts with and without QQ and with the picture's extra row, showing and
// going, the binding gate in front of Weibo; the Weibo card's heights, send and close.
#include "share/ShareActionSheet.h"

#include <gtest/gtest.h>

#include "Managers/ShareTypes.h"
#include "platform/ui/controls/control.h"
#include "platform/ui/core/keyboard.h"
#include "platform/ui/core/screen.h"
#include "services/analytics/stand_in_analytics_reporter.h"
#include "services/installed_apps/installed_apps.h"
#include "share/ShareWeiboPopView.h"
#include "tests/app/account/account_test_env.h"

namespace {

using kv::ShareActionSheet;
using kv::ShareWeiboPopView;
using kvtest::RecordingServer;

// The item buttons of a sheet's panel (the cancel button left out), in the order laid out.
std::vector<std::shared_ptr<ui::Button>> items(const ShareActionSheet& sheet) {
  std::vector<std::shared_ptr<ui::Button>> out;
  for (const auto& view : sheet.contentView()->subviews())
    if (auto button = std::dynamic_pointer_cast<ui::Button>(view); button && button->tag() != 0) out.push_back(button);
  return out;
}

// The frames of the line layers on a layer (its views' layers left out).
std::vector<gfx::Rect> lineFrames(const ui::Layer& layer) {
  std::vector<gfx::Rect> out;
  for (const auto& sublayer : layer.sublayers())
    if (sublayer->backgroundColor() == ShareActionSheet::kLineColor) out.push_back(sublayer->frame());
  return out;
}

// Signed in with a WeChat main account and Weibo not bound yet, so the Weibo item needs a
// binding first.
class ShareSheetTest : public kvtest::AccountTestEnvironment {
 protected:
  void SetUp() override {
    AccountTestEnvironment::SetUp();
    // The status answer is registered before signing in, so the sign-in's first read of bound
    // accounts already sees Weibo unbound.
    answerBoundAccounts(false);
    signIn("wxsession");
    // Lets the sign-in's requests and callbacks finish before a test body runs.
    loop.runUntilIdle();
  }
  void answerBoundAccounts(bool weibo) {
    // The type 2 main account is always bound. The type 0 entry gets a non-empty id and is bound
    // only when weibo is true. The binding test calls this again with true so the re-read after
    // binding sees Weibo bound.
    server.on("/api/account_status",
              RecordingServer::json(
                  {{"status", true},
                   {"data",
                    {{"accounts",
                      {{{"account_id", "UNION-1"}, {"account_type", 2}, {"is_main", true}, {"has_binded", true}},
                       {{"account_id", weibo ? "2810375501" : ""},
                        {"account_type", 0},
                        {"is_main", false},
                        {"has_binded", weibo}}}}}}}));
  }
  std::shared_ptr<ShareActionSheet> shownSheet(std::vector<std::string> extras = {}) {
    // The selected block collects every reported tag in chosen. The 0.2 s run lets the slide-up
    // finish before callers check the panel.
    auto sheet = ShareActionSheet::initWithOtherlItem(std::move(extras));
    sheet->setItemSelectedBlock([this](std::int64_t tag) { chosen.push_back(tag); });
    sheet->show();
    loop.runFor(0.2);
    return sheet;
  }
  std::vector<std::int64_t> chosen;
};

TEST_F(ShareSheetTest, RowsLinesAndPanelFollowQQAndTheExtraItems) {
  struct Case {
    const char* name;
    bool qq;
    std::vector<std::string> extras;
    std::vector<std::int64_t> tags;
    double height;
  };
  // Worked rows: with QQ the first row holds tags 1 to 4, and without QQ only 1 to 3. Three extra
  // titles add a second row at y 106, so the panel grows from 150 (106 plus a 44-point cancel) to
  // 256 (212 plus 44). A different third extra title yields tag 8 instead of 7.
  const Case cases[] = {
      {"with QQ", true, {}, {1, 2, 3, 4}, 150},
      {"without QQ", false, {}, {1, 2, 3}, 150},
      {"a picture of another", true, {"下载", "收藏", "举报"}, {1, 2, 3, 4, 5, 6, 7}, 256},
      {"one's own picture without QQ", false, {"下载", "收藏", "删除"}, {1, 2, 3, 5, 6, 8}, 256},
  };
  // 375 matches the 375 by 667 frame expected below. Each column is 93.75 points wide.
  const double W = 375, quarter = W / 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before the sheet is built, since its items are checked straight after construction.
    svc::setAppInstalledOnDevice("qq", c.qq);
    auto sheet = ShareActionSheet::initWithOtherlItem(c.extras);
    EXPECT_EQ(sheet->frame(), gfx::Rect(0, 0, W, 667));
    // Before show the panel sits at y 667, the screen height, just out of sight.
    EXPECT_EQ(sheet->contentView()->frame(), gfx::Rect(0, 667, W, c.height)) << "waiting below the screen";
    EXPECT_EQ(sheet->otherItemTitles(), c.extras);

    const auto buttons = items(*sheet);
    std::vector<std::int64_t> tags;
    const size_t firstRow = c.qq ? 4 : 3;
    for (size_t i = 0; i < buttons.size(); ++i) {
      const auto& button = buttons[i];
      tags.push_back(button->tag());
      // Example: with QQ and extras, i 5 falls in column 1 of the second row, framed at x 93.75, y
      // 106.
      const size_t column = i < firstRow ? i : i - firstRow;
      EXPECT_EQ(button->frame(), gfx::Rect(column * quarter, i < firstRow ? 0 : 106, quarter, 106));
      // The image 30 points down, the title 8 under it, both centred.
      const gfx::Rect image = button->imageRect(), title = button->titleRect();
      // Image x is (93.75 - 45) / 2 = 24.375.
      EXPECT_EQ(image, gfx::Rect((quarter - 45) / 2, 30, 45, 45));
      // 83 is the image top 30 plus its height 45 plus the 8-point gap.
      EXPECT_EQ(title.y(), 83);
      EXPECT_NEAR(title.midX(), quarter / 2, 0.5);
      EXPECT_EQ(button->accessibilityIdentifier(), ShareActionSheet::itemIdentifier(button->tag()));
      // The first three of a row carry the line on their right.
      const std::vector<gfx::Rect> expected = column < 3 ? std::vector<gfx::Rect>{{quarter - 0.5, 0, 0.5, 106}}
                                                         : std::vector<gfx::Rect>{};
      EXPECT_EQ(lineFrames(button->layer()), expected);
    }
    EXPECT_EQ(tags, c.tags);
    // One full-width line under the first row at 106, and a second at 212 only when extras make a
    // second row.
    std::vector<gfx::Rect> lines{{0, 106, W, 0.5}};
    if (!c.extras.empty()) lines.push_back({0, 212, W, 0.5});
    EXPECT_EQ(lineFrames(sheet->contentView()->layer()), lines);
    auto cancel = std::dynamic_pointer_cast<ui::Button>(kvtest::findView(sheet, ShareActionSheet::kCancelIdentifier));
    ASSERT_NE(cancel, nullptr);
    // The cancel button fills the panel's last 44 points: y 106 for a 150 panel, y 212 for 256.
    EXPECT_EQ(cancel->frame(), gfx::Rect(0, c.height - 44, W, 44));
    EXPECT_EQ(cancel->currentTitle(), "取消");
  }
  // An unknown title maps to tag 0 and no image, the same tag the items helper filters out.
  EXPECT_EQ(ShareActionSheet::ShareSheetItemTag("分享"), 0);
  EXPECT_EQ(ShareActionSheet::ShareSheetItemImageName("分享"), nullptr);
}

TEST_F(ShareSheetTest, TheSheetSlidesUpAndGoesOnTheBackdropCancelOrAnItem) {
  auto sheet = shownSheet();
  EXPECT_EQ(sheet->superview(), window.get());
  // Once shown, the panel's top is 667 - 150 = 517, resting on the screen's bottom.
  EXPECT_EQ(sheet->contentView()->frame().y(), 667 - 150);
  EXPECT_EQ(sheet->backgroundColor(), gfx::Color::black().withAlpha(0.5));
  auto analytics = std::dynamic_pointer_cast<svc::StandInAnalyticsReporter>(svc::AnalyticsReporter::shared());
  ASSERT_NE(analytics, nullptr);
  const auto calls = analytics->calls();
  // Showing the sheet reports exactly one featureButton event.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "event featureButton"), 1);

  // The backdrop (the control behind the panel) takes it away without a choice.
  auto backdrop = std::dynamic_pointer_cast<ui::Control>(sheet->subviews().front());
  ASSERT_NE(backdrop, nullptr);
  backdrop->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  // 0.2 s covers the dismissal animation. chosen stays empty because no item was reported.
  loop.runFor(0.2);
  EXPECT_EQ(sheet->superview(), nullptr);
  EXPECT_TRUE(chosen.empty());

  sheet = shownSheet();
  kvtest::tap(kvtest::findView(sheet, ShareActionSheet::kCancelIdentifier));
  loop.runFor(0.2);
  EXPECT_EQ(sheet->superview(), nullptr);
  EXPECT_TRUE(chosen.empty());

  sheet = shownSheet({"下载", "收藏", "举报"});
  kvtest::tap(kvtest::findView(sheet, ShareActionSheet::itemIdentifier(kv::ShareItemTypeReport)));
  // The tag is reported on the tap itself, before the loop runs, while removal waits for the
  // animation.
  EXPECT_EQ(chosen, std::vector<std::int64_t>{kv::ShareItemTypeReport});
  loop.runFor(0.2);
  EXPECT_EQ(sheet->superview(), nullptr);
}

TEST_F(ShareSheetTest, WeiboWhileUnboundStartsTheBindingAndKeepsTheSheetUntilItIsBound) {
  auto sheet = shownSheet();
  kvtest::tap(kvtest::findView(sheet, ShareActionSheet::itemIdentifier(kv::ShareItemTypeWeibo)));
  // While unbound, the Weibo tap opens Weibo's authorisation page instead of reporting a choice,
  // and the sheet stays up.
  loop.runFor(1);
  EXPECT_EQ(service()->openPagePlatform(), "sina") << "Weibo's page asks for the account to bind";
  EXPECT_EQ(sheet->superview(), window.get());
  EXPECT_TRUE(chosen.empty());

  // The page authorises, the server binds it, and the bound accounts are read again.
  server.on("/api/account_action", RecordingServer::json({{"status", true}, {"code", "030"}}));
  answerBoundAccounts(true);
  // Completing the page triggers one bind request and a fresh read of bound accounts. The loop
  // runs are for both.
  ASSERT_TRUE(service()->authorizeOpenPage(0));
  loop.runFor(1);
  loop.runUntilIdle();
  ASSERT_EQ(server.requests("/api/account_action").size(), 1u);
  ASSERT_TRUE(manager()->hasBindedWithPlatform("sina"));

  // The same item, now bound, reports its tag and dismisses like any other item.
  kvtest::tap(kvtest::findView(sheet, ShareActionSheet::itemIdentifier(kv::ShareItemTypeWeibo)));
  EXPECT_EQ(chosen, std::vector<std::int64_t>{kv::ShareItemTypeWeibo});
  loop.runFor(0.2);
  EXPECT_EQ(sheet->superview(), nullptr);
}

TEST_F(ShareSheetTest, TheWeiboCardFitsAboveTheKeyboardOnEveryScreen) {
  // Card height grows with screen height but not by a fixed margin. 480 leaves 306 points and 568
  // also 306, while 667 leaves 322 and 736 leaves 352.
  for (const auto& [size, height] : {std::pair{gfx::Size{320, 480}, 174.0},
                                     {gfx::Size{320, 568}, 262.0},
                                     {gfx::Size{375, 667}, 345.0},
                                     {gfx::Size{414, 736}, 384.0}}) {
    EXPECT_EQ(ShareWeiboPopView::cardHeight(size), height) << size.height;
  }
  // The 320 by 568 screen picks the 262-point card checked below.
  ui::Screen::main().select(ui::ScreenModel::Phone320x568);
  auto card = ShareWeiboPopView::initWithText("分享话题「我的杯子」：");
  // 15 points either side on a 320-wide screen leaves 290.
  EXPECT_EQ(card->contentView()->frame(), gfx::Rect(15, 30, 290, 262));
  // The text view sits between a 44-point header and a 35-point footer: 262 - 44 - 35 = 183 high.
  EXPECT_EQ(card->textView()->frame(), gfx::Rect(0, 44, 290, 262 - 44 - 35));
  // The send button starts at x 225, y 232, leaving 5 points to the right and bottom edges.
  EXPECT_EQ(card->sendButton()->frame(), gfx::Rect(290 - 65, 262 - 30, 60, 25));
  EXPECT_EQ(card->titleLabel()->text(), "分享到新浪微博");
  EXPECT_EQ(card->closeButton()->frame().maxX(), 290 - 15);
  // The card's bottom stays clear of the keyboard.
  EXPECT_LE(30 + 262 + 20, 568 - ui::Keyboard::defaultHeight());
}

TEST_F(ShareSheetTest, TheWeiboCardSendsTrimmedTextAndStaysForAnEmptyOne) {
  std::vector<std::string> sent;
  auto card = ShareWeiboPopView::initWithText("@林小满：喝茶刚好。");
  card->show();
  card->setShareWeiboActionBlock([&](const std::string& text) { sent.push_back(text); });
  // 0.6 s lets the card slide to y 30 and the keyboard come up with the text view editing.
  loop.runFor(0.6);
  EXPECT_EQ(card->contentView()->frame().y(), 30);
  EXPECT_TRUE(ui::Keyboard::main().isVisible());
  EXPECT_TRUE(card->textView()->isEditing());
  EXPECT_EQ(card->textView()->text(), "@林小满：喝茶刚好。");

  // Whitespace-only text is cleared to "" on send, nothing reaches the block, and the card stays.
  card->textView()->setText("  \n \n");
  kvtest::tap(card->sendButton());
  EXPECT_EQ(card->textView()->text(), "");
  EXPECT_TRUE(sent.empty());
  loop.runFor(1);
  EXPECT_EQ(card->superview(), window.get()) << "an empty send keeps the card";

  // Surrounding spaces and newlines are trimmed before sending. The keyboard goes at once, and the
  // card is removed after 0.3 s.
  card->textView()->setText("\n 这只杯子真好看 \n");
  kvtest::tap(card->sendButton());
  EXPECT_EQ(sent, std::vector<std::string>{"这只杯子真好看"});
  EXPECT_FALSE(ui::Keyboard::main().isVisible());
  loop.runFor(0.3);
  EXPECT_EQ(card->superview(), nullptr);

  // Closed: gone without a word.
  auto closed = ShareWeiboPopView::initWithText("text");
  closed->show();
  closed->setShareWeiboActionBlock([&](const std::string& text) { sent.push_back(text); });
  loop.runFor(0.6);
  // Close hides the keyboard and removes the card without calling the block, so sent still holds
  // one text.
  kvtest::tap(closed->closeButton());
  EXPECT_FALSE(ui::Keyboard::main().isVisible());
  loop.runFor(0.3);
  EXPECT_EQ(closed->superview(), nullptr);
  EXPECT_EQ(sent.size(), 1u);
}

}  // namespace
