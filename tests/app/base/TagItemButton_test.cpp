// Tag chips and the shared button looks: the numbers the screens rely on.
#include "base/TagItemButton.h"

#include <gtest/gtest.h>

#include "base/ButtonStyles.h"
#include "tests/support/test_env.h"

namespace {

using TagItemButtonTest = kvtest::TestEnvironment;

TEST_F(TagItemButtonTest, ChipRoundsHalfItsHeightAndPlacesTitleAndDeleteIcon) {
  struct Case {
    double height;
    double radius;
  };
  // The radius is half the height, rounded up at .5: 30 gives 15, 25 gives 12.5 → 13, and 21 gives
  // 10.5 → 11.
  for (const Case c : {Case{30, 15}, Case{25, 13}, Case{21, 11}}) {
    SCOPED_TRACE(c.height);
    // Tag 7, no target and an empty action: only the looks are checked here.
    kv::TagItemButton chip({5, 5, 80, c.height}, gfx::Font::systemFont(12), "牙膏", 7, nullptr, {});
    EXPECT_DOUBLE_EQ(chip.layer().cornerRadius(), c.radius);
    EXPECT_DOUBLE_EQ(chip.layer().borderWidth(), 1);
    EXPECT_EQ(chip.layer().borderColor(), gfx::Color::rgb(180, 170, 163));
    const auto& label = chip.titleLabel();
    EXPECT_EQ(label->text(), "牙膏");
    EXPECT_EQ(label->textColor(), gfx::Color::rgb(152, 144, 138));
    EXPECT_DOUBLE_EQ(label->font().pointSize(), 12);
    EXPECT_DOUBLE_EQ(label->frame().origin.x, 10);
    EXPECT_NEAR(label->frame().midY(), c.height / 2, 1e-9);
    EXPECT_GT(label->frame().size.width, 0);
    // The 9 x 9 delete icon sits 10 in from the right (80 - 19 = 61) and is centred vertically.
    // For a height of 30, its y is (30 - 9) / 2 = 10.5.
    EXPECT_EQ(chip.deleteButton()->frame(), (gfx::Rect{80 - 19, (c.height - 9) / 2, 9, 9}));
    // The delete button carries the chip's tag.
    EXPECT_EQ(chip.deleteButton()->tag(), 7);
  }
}

TEST_F(TagItemButtonTest, OnlyTheGrownDeleteIconTakesTouchesAndSendsTheAction) {
  int pressedTag = -1;
  auto chip = std::make_shared<kv::TagItemButton>(gfx::Rect{0, 0, 100, 30}, gfx::Font::systemFont(13), "杯子", 42, this,
                                                  [&](ui::Control& sender) { pressedTag = sender.tag(); });
  // 8 points left of the 9 x 9 icon at (81, 10.5) is still the icon; the title is not.
  EXPECT_EQ(chip->hitTest({73, 15}), chip->deleteButton());
  EXPECT_NE(chip->hitTest({15, 15}), chip->deleteButton());
  // The action gets the delete button as sender, so its tag of 42 is what is reported.
  chip->deleteButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  EXPECT_EQ(pressedTag, 42);
}

TEST_F(TagItemButtonTest, FollowButtonStylesSetTitlesFontsAndColoursPerState) {
  struct Case {
    void (*setup)(ui::Button&);
    double fontSize;
    gfx::Color normal, selected;
  };
  const Case cases[] = {
      {kv::setupFollowButtonWithBackground, 13, gfx::Color::rgb(255, 255, 255), gfx::Color::rgb(255, 255, 255)},
      {kv::setupFollowButtonWithBorder, 14.5, gfx::Color::rgb(147, 186, 100), gfx::Color::rgb(180, 170, 163)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fontSize);
    ui::Button button({0, 0, 60, 25});
    c.setup(button);
    EXPECT_EQ(button.titleForState(ui::ControlStates::Normal), "关注");
    EXPECT_EQ(button.titleForState(ui::ControlStates::Selected), "已关注");
    EXPECT_DOUBLE_EQ(button.titleLabel()->font().pointSize(), c.fontSize);
    EXPECT_EQ(button.titleColorForState(ui::ControlStates::Normal), c.normal);
    EXPECT_EQ(button.titleColorForState(ui::ControlStates::Selected), c.selected);
    button.setSelected(true);
    // Selecting switches both the current title and its colour.
    EXPECT_EQ(button.currentTitle(), "已关注");
    EXPECT_EQ(button.currentTitleColor(), c.selected);
  }
}

TEST_F(TagItemButtonTest, TwoLineTitleKeepsTheLabelAndResetsTheCount) {
  ui::Button button({0, 0, 80, 40});
  // The label alone builds the two-line title with a count of 0.
  kv::addSecondText(button, "粉丝");
  auto title = button.attributedTitleForState(ui::ControlStates::Normal);
  ASSERT_TRUE(title);
  EXPECT_EQ(title->text(), "0\n粉丝");
  const gfx::TextAttributes attributes = title->attributesAt(0);
  EXPECT_DOUBLE_EQ(attributes.font->pointSize(), 12);
  EXPECT_EQ(attributes.foregroundColor, gfx::Color::rgb(91, 77, 74));
  EXPECT_EQ(attributes.paragraphStyle->alignment, gfx::TextAlignment::Center);
  EXPECT_EQ(attributes.paragraphStyle->lineBreakMode, gfx::LineBreakMode::WordWrap);
  // Zero lines lets the label wrap onto the second line.
  EXPECT_EQ(button.titleLabel()->numberOfLines(), 0);

  kv::addFirstText(button, std::optional<std::string>("128"));
  EXPECT_EQ(button.attributedTitleForState(ui::ControlStates::Normal)->text(), "128\n粉丝");
  // No count resets the title to 0.
  kv::addFirstText(button, std::nullopt);
  EXPECT_EQ(button.attributedTitleForState(ui::ControlStates::Normal)->text(), "0\n粉丝");
  kv::addFirstText(button, std::optional<std::string>("5"));
  // Relabelling drops the shown count back to 0.
  kv::addSecondText(button, "关注");  // relabelling drops the shown count
  EXPECT_EQ(button.attributedTitleForState(ui::ControlStates::Normal)->text(), "0\n关注");

  // The plain setters store without rebuilding.
  kv::setFirstText(button, "9");
  EXPECT_EQ(kv::firstText(button), "9");
  EXPECT_EQ(button.attributedTitleForState(ui::ControlStates::Normal)->text(), "0\n关注");
}

TEST_F(TagItemButtonTest, GrownTouchAreaOnlyWhileEnabledAndShown) {
  auto button = std::make_shared<ui::Button>(gfx::Rect{0, 0, 20, 20});
  // Negative insets grow the 20 x 20 area by 10 on every side, to -10…30.
  button->setHitTestEdgeInsets({-10, -10, -10, -10});
  // (-9, 29) is inside the grown area; -11 is past its left side.
  EXPECT_TRUE(button->pointInside({-9, 29}));
  EXPECT_FALSE(button->pointInside({-11, 5}));
  button->setEnabled(false);
  // A disabled or hidden button takes no touches even inside the grown area.
  EXPECT_FALSE(button->pointInside({-9, 29}));
  button->setEnabled(true);
  button->setHidden(true);
  EXPECT_FALSE(button->pointInside({-9, 29}));
}

}  // namespace
