// The pop-up card on the virtual clock: in from above on a spring, out turning, then gone.
#include "base/PopView.h"

#include <gtest/gtest.h>

#include "platform/ui/core/screen.h"
#include "platform/ui/core/window.h"
#include "tests/ui/touch_fixture.h"

namespace {

using PopViewTest = kvtest::TouchTest;

TEST_F(PopViewTest, SpringsInFromAboveToTheMiddleAndTurnsOutThenIsRemoved) {
  auto pop = std::make_shared<kv::PopView>();
  const gfx::Rect screen = ui::Screen::main().bounds();
  const gfx::Rect card = pop->backgroundView()->frame();
  EXPECT_EQ(card.size, (gfx::Size{285, 414}));
  EXPECT_EQ(pop->contentView()->frame(), (gfx::Rect{12.5, 12.5, 260, 389}));
  EXPECT_EQ(pop->cancelButton()->frame(), (gfx::Rect{260, 0, 25, 25}));

  pop->show();
  ASSERT_EQ(pop->superview(), window.get());
  const double middle = (screen.size.height - 414) / 2;
  EXPECT_DOUBLE_EQ(pop->backgroundView()->frame().origin.y, middle);
  EXPECT_DOUBLE_EQ(pop->backgroundView()->frame().origin.x, card.origin.x);
  // Shown entering from fully above the screen, still on its way halfway through.
  wait(0.001);
  EXPECT_LT(pop->backgroundView()->layer().presentation().position.y, 0);
  wait(0.3);
  EXPECT_LT(pop->backgroundView()->layer().presentation().position.y, screen.midY() - 1);
  wait(0.3);
  EXPECT_NEAR(pop->backgroundView()->layer().presentation().position.y, screen.midY(), 0.5);

  // A tap 8 points left of and below the close button still closes the card.
  const gfx::Point corner = pop->cancelButton()->convertPoint({-8, 33}, nullptr);
  tap(corner);
  EXPECT_DOUBLE_EQ(pop->alpha(), 0);
  wait(0.29);
  EXPECT_EQ(pop->superview(), window.get());  // hiding takes 0.3 s
  wait(0.02);
  EXPECT_EQ(pop->superview(), nullptr);
  EXPECT_TRUE(pop->subviews().empty());
}

TEST_F(PopViewTest, ALongerDurationSpringsInMoreSlowly) {
  auto pop = std::make_shared<kv::PopView>();
  pop->setAnimationDuration(1.2);
  pop->show();
  wait(0.6);
  EXPECT_LT(pop->backgroundView()->layer().presentation().position.y, ui::Screen::main().bounds().midY() - 1);
  wait(0.61);
  EXPECT_NEAR(pop->backgroundView()->layer().presentation().position.y, ui::Screen::main().bounds().midY(), 0.5);
}

}  // namespace
