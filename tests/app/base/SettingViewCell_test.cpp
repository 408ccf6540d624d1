// Settings rows: value-1 look whatever style is asked for, grey fonts, items pinned to the edges.
#include "base/SettingViewCell.h"

#include <gtest/gtest.h>

#include "tests/support/test_env.h"

namespace {

using SettingViewCellTest = kvtest::TestEnvironment;

TEST_F(SettingViewCellTest, AnyStyleBuildsTheValueOneRowWithGreyLabelsAndHiddenDetail) {
  // Whatever style is passed, the cell is built as Value1.
  for (auto style : {ui::TableViewCellStyle::Default, ui::TableViewCellStyle::Subtitle}) {
    auto cell = std::make_shared<kv::SettingViewCell>(style, "setting");
    EXPECT_EQ(cell->style(), ui::TableViewCellStyle::Value1);
    EXPECT_EQ(cell->reuseIdentifier(), "setting");
    EXPECT_DOUBLE_EQ(cell->textLabel()->font().pointSize(), 13);
    EXPECT_EQ(cell->textLabel()->textColor(), gfx::Color::rgb(152, 144, 138));
    ASSERT_NE(cell->detailTextLabel(), nullptr);
    EXPECT_DOUBLE_EQ(cell->detailTextLabel()->font().pointSize(), 12);
    EXPECT_EQ(cell->detailTextLabel()->textColor(), gfx::Color::rgb(152, 144, 138));
    // The detail label exists but starts hidden.
    EXPECT_TRUE(cell->detailTextLabel()->isHidden());
    // The indicator is placed in the content view, not used as the cell's accessory.
    EXPECT_EQ(cell->accessoryIndicator()->superview(), cell->contentView().get());
  }
}

TEST_F(SettingViewCellTest, LaysOutTitleDetailAndIndicatorFromTheEdges) {
  auto cell = std::make_shared<kv::SettingViewCell>();
  cell->setFrame({0, 0, 375, 50});
  cell->setTitle("清除缓存");
  EXPECT_EQ(cell->textLabel()->text(), "清除缓存");
  cell->detailTextLabel()->setText("12.5M");
  cell->detailTextLabel()->setHidden(false);
  // The indicator's frame is set before layout because layout uses its size.
  cell->accessoryIndicator()->setFrame({0, 0, 8, 13});  // an indicator image's size
  cell->layoutIfNeeded();
  // Centred in the content view, which leaves room for the separator line.
  const double middle = cell->contentView()->bounds().midY();

  const gfx::Rect title = cell->textLabel()->frame();
  EXPECT_DOUBLE_EQ(title.origin.x, 15);
  EXPECT_NEAR(title.midY(), middle, 1e-9);
  EXPECT_GT(title.size.width, 0);
  const gfx::Rect detail = cell->detailTextLabel()->frame();
  // The detail's right edge is 15 in: 375 - 15 = 360.
  EXPECT_DOUBLE_EQ(detail.maxX(), 375 - 15);
  EXPECT_NEAR(detail.midY(), middle, 1e-9);
  const gfx::Rect indicator = cell->accessoryIndicator()->frame();
  // The indicator is 10 in from the right: 375 - 10 - 8 = 357.
  EXPECT_DOUBLE_EQ(indicator.origin.x, 375 - 10 - indicator.size.width);
  EXPECT_NEAR(indicator.midY(), middle, 1e-9);

  // Zero insets and margins let the separator and layout reach both edges.
  EXPECT_EQ(cell->separatorInset(), gfx::EdgeInsets{});
  EXPECT_EQ(cell->layoutMargins(), gfx::EdgeInsets{});
  EXPECT_FALSE(cell->preservesSuperviewLayoutMargins());
}

TEST_F(SettingViewCellTest, SwitchRowPinsItsRedSwitchToTheRightAndKeepsTheIndicator) {
  auto cell = std::make_shared<kv::SettingSwitchViewCell>(ui::TableViewCellStyle::Default, "switch");
  cell->setFrame({0, 0, 320, 44});
  cell->setTitle("推送通知");
  cell->layoutIfNeeded();
  const auto& sw = cell->switchy();
  EXPECT_EQ(sw->superview(), cell->contentView().get());
  // The switch is on-tinted red.
  EXPECT_EQ(sw->onTintColor(), gfx::Color::rgb(187, 94, 78));
  EXPECT_GT(sw->frame().size.width, 0);
  // The switch's right edge is 10 in: 320 - 10 = 310.
  EXPECT_DOUBLE_EQ(sw->frame().maxX(), 320 - 10);
  EXPECT_NEAR(sw->frame().midY(), cell->contentView()->bounds().midY(), 1e-9);
  EXPECT_EQ(cell->accessoryIndicator()->superview(), cell->contentView().get());
  // The title keeps the 15-point left inset beside the switch.
  EXPECT_DOUBLE_EQ(cell->textLabel()->frame().origin.x, 15);
}

}  // namespace
