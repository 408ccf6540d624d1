// The push card: its logo by type, the toggles that only change their look, and "好！", which
// closes the card and runs the action as the closing starts.
#include "onboarding/PushOAuthPopView.h"

#include <gtest/gtest.h>

#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "tests/app/onboarding/onboarding_test_env.h"
#include "tests/ui/control_test_support.h"

namespace {

using kv::PushOAuthPopView;

// The fixture builds on the intro environment; each card is created and shown by its helper.
class PushCardTest : public kvtest::IntroTestEnvironment {
 protected:
  // Running the loop for a second lets the showing finish before frames and colours are read.
  std::shared_ptr<PushOAuthPopView> shownCard(std::int64_t type) {
    auto card = PushOAuthPopView::initWithType(type);
    card->show();
    loop.runFor(1);
    return card;
  }
};

TEST_F(PushCardTest, TheCardShowsItsLogoTextAndThreeToggles) {
  // Only type 0 gets "push_logo0"; types 1 and 5 both get the game logo.
  for (std::int64_t type : {0, 1, 5}) {
    SCOPED_TRACE(type);
    auto card = shownCard(type);
    EXPECT_TRUE(card->cancelButton()->isHidden()) << "only \"好！\" closes it";
    const auto& logo = card->logoView();
    EXPECT_EQ(logo->image()->bundleName(), type == 0 ? "push_logo0" : "push_logo_game");
    EXPECT_EQ(logo->frame(), gfx::Rect({20, 25}, logo->image()->size()));
    auto text = kvtest::findViewOfClass<ui::Label>(card->contentView());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "选择合适的通知方式，\n不错过每一个互动瞬间。");
    // The text sits 20 below the logo at x 20; its width is at most 220, that is 260 less 40.
    EXPECT_EQ(text->frame().origin, gfx::Point(20, logo->frame().maxY() + 20));
    EXPECT_LE(text->frame().width(), 260 - 40);

    const auto& toggles = card->toggles();
    ASSERT_EQ(toggles.size(), 3u);
    const char* titles[] = {"接收评论通知", "接收点赞通知", "接收活动消息通知"};
    // The first toggle is 20 below the text and each next one 15 below the previous bottom, so
    // text ending at 100 puts toggles at 120, 155 and 190.
    double top = text->frame().maxY() + 20;
    for (size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(titles[i]);
      const auto& toggle = toggles[i];
      EXPECT_EQ(toggle->frame(), gfx::Rect(20, top, 220, 20));
      top = toggle->frame().maxY() + 15;
      EXPECT_EQ(toggle->currentAttributedTitle()->text(), titles[i]);
      // The first two toggles start selected with "push_selected"; the third starts unselected
      // with "push_normal".
      EXPECT_EQ(toggle->isSelected(), i < 2);
      EXPECT_EQ(toggle->currentImage()->bundleName(), i < 2 ? "push_selected" : "push_normal");
      EXPECT_EQ(toggle->titleRect().minX(), toggle->imageRect().maxX() + 5);
    }
    // The kind stands out in green within the bold dark line; the activity line is plain grey.
    const auto comments = *toggles[0]->currentAttributedTitle();
    EXPECT_EQ(comments.attributesAt(0).foregroundColor, gfx::Color::rgb(91, 77, 74));
    // The offset is the UTF-8 byte length of the two-character prefix, so the green colour is
    // checked on the first character after it.
    EXPECT_EQ(comments.attributesAt(std::string("接收").size()).foregroundColor, gfx::Color::rgb(147, 186, 100));
    EXPECT_EQ(comments.attributesAt(0).font, gfx::Font::boldSystemFont(15));
    EXPECT_EQ(toggles[2]->currentAttributedTitle()->attributesAt(0).font, gfx::Font::systemFont(15));

    const auto& ok = card->okButton();
    // The button is 240 wide at x 10, its top 50 above 389, at 339.
    EXPECT_EQ(ok->frame(), gfx::Rect(10, 389 - 50, 240, 35));
    EXPECT_EQ(ok->currentTitle(), "好！");
    EXPECT_EQ(ok->backgroundColor(), gfx::Color::rgb(147, 186, 100));
    if (type == 1) kvtest::snapshot(*window, scratch("snapshots"), "push_card_game.png");
    card->removeFromSuperview();
  }
}

TEST_F(PushCardTest, TogglesFlipOnlyTheirLookAndOkClosesThenActs) {
  auto card = shownCard(1);
  // Taps flip only the tapped toggles: the first turns off, the third on, the second stays as it
  // was, and the card stays shown.
  kvtest::tap(card->toggles()[0]);
  kvtest::tap(card->toggles()[2]);
  EXPECT_FALSE(card->toggles()[0]->isSelected());
  EXPECT_TRUE(card->toggles()[1]->isSelected());
  EXPECT_TRUE(card->toggles()[2]->isSelected());
  EXPECT_NE(card->superview(), nullptr);

  int actions = 0;
  card->setPushOAuthActionBlock([&] {
    ++actions;
    EXPECT_NE(card->superview(), nullptr) << "the action runs as the closing starts";
  });
  // The action runs during the tap itself, before any closing time has passed.
  kvtest::tap(card->okButton());
  EXPECT_EQ(actions, 1);
  // At 0.15 s the card itself is still fully opaque while its background view has already faded to
  // 0.
  loop.runFor(0.15);
  EXPECT_EQ(card->alpha(), 1) << "the dimmed overlay stays while the card fades";
  EXPECT_EQ(card->backgroundView()->alpha(), 0);
  // By 0.35 s in all, the card is removed and its subviews are cleared.
  loop.runFor(0.2);
  EXPECT_EQ(card->superview(), nullptr);
  EXPECT_TRUE(card->subviews().empty());

  // Without an action the card just closes.
  auto plain = shownCard(0);
  kvtest::tap(plain->okButton());
  loop.runFor(0.5);
  EXPECT_EQ(plain->superview(), nullptr);
}

}  // namespace
