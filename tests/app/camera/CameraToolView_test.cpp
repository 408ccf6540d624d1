// The camera's tool strip and its watermark/filter switch: the strip's buttons placed around the
// flash and hit up to 10 points outside themselves, enabled together; the switch's one selected
// segment and the button its actions deliver.
#include <gtest/gtest.h>

#include "camera/CameraSegmentedControl.h"
#include "camera/CameraToolView.h"
#include "tests/support/test_env.h"

namespace {

class CameraToolViewTest : public kvtest::TestEnvironment {};

TEST_F(CameraToolViewTest, ButtonsAroundTheFlashHitTenPointsOutsideAndEnableTogether) {
  // The strip's frame sits 375 points down, but its buttons are laid out in the strip's own
  // coordinates, so the flash is centred at 375 / 2 = 187.5 across and 44 / 2 = 22 down.
  kv::CameraToolView strip({0, 375, 375, 44});
  const auto flash = strip.flashButton(), grid = strip.gridButton(), rotate = strip.rotateButton();
  EXPECT_EQ(flash->center(), gfx::Point(187.5, 22));
  // The grid button ends 50 points before the flash begins, and the rotate button starts 50 points
  // after the flash ends.
  EXPECT_EQ(grid->frame().maxX(), flash->frame().minX() - 50);
  EXPECT_EQ(rotate->frame().minX(), flash->frame().maxX() + 50);
  EXPECT_EQ(grid->frame().midY(), 22);
  EXPECT_EQ(grid->imageForState(ui::ControlStates::Selected), gfx::Image::named("camera_grid_on"));
  EXPECT_EQ(rotate->imageForState(ui::ControlStates::Normal), gfx::Image::named("camera_position_front_off"));

  for (const auto& button : {grid, flash, rotate}) {
    const gfx::Rect f = button->frame();
    // Button frames and hit points are both in the strip's coordinates: 9.5 points outside a
    // button's left or bottom edge still hits it, and 10.5 points outside does not, so the margin
    // is 10 points.
    EXPECT_EQ(strip.hitTest({f.minX() - 9.5, f.midY()}), button);
    EXPECT_EQ(strip.hitTest({f.midX(), f.maxY() + 9.5}), button);
    EXPECT_NE(strip.hitTest({f.minX() - 10.5, f.midY()}), button);
  }
  // The strip's own flag stays false until setEnabled is called, while each button starts enabled
  // on its own.
  EXPECT_FALSE(strip.enabled()) << "NO until set, though the buttons work";
  EXPECT_TRUE(flash->isEnabled());
  strip.setEnabled(false);
  // setEnabled on the strip is passed on to each of the three buttons.
  for (const auto& button : {grid, flash, rotate}) EXPECT_FALSE(button->isEnabled());
  strip.setEnabled(true);
  EXPECT_TRUE(strip.enabled());
  for (const auto& button : {grid, flash, rotate}) EXPECT_TRUE(button->isEnabled());
  // Selection is the owner's: a tap changes nothing by itself.
  grid->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  EXPECT_FALSE(grid->isSelected());
}

TEST_F(CameraToolViewTest, TheSwitchSelectsOneSegmentAndDeliversTheStoredSegmentsButton) {
  // Two titles share the 300-point width at 150 points each, and button frames are relative to the
  // control, so the second starts at x 150 rather than 160.
  kv::CameraSegmentedControl control({10, 0, 300, 34}, {"水印", "滤镜"});
  ASSERT_EQ(control.buttons().size(), 2u);
  EXPECT_EQ(control.buttons()[1]->frame(), gfx::Rect(150, 0, 150, 34));
  EXPECT_EQ(control.selectedSegmentIndex(), 0);
  // The stored index reads 0 before anything is chosen, yet no button is drawn selected.
  EXPECT_FALSE(control.buttons()[0]->isSelected()) << "nothing selected at first";

  std::vector<int> received;
  // Each delivery records the tag of the button that is sent, so the test can tell which segment
  // was reported.
  control.addTarget(this, [&](ui::Control& sender) { received.push_back(sender.tag()); });
  control.setSelectedSegmentIndex(1);
  EXPECT_TRUE(received.empty()) << "selecting sends nothing";
  EXPECT_FALSE(control.buttons()[0]->isSelected());
  EXPECT_TRUE(control.buttons()[1]->isSelected());
  control.sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
  control.buttons()[0]->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);  // a tap on "水印"
  // ValueChanged sends the button at the stored index (segment 1, tag 1001), and the tap sends the
  // tapped button (segment 0, tag 1000).
  EXPECT_EQ(received, (std::vector<int>{1001, 1000}));
  EXPECT_TRUE(control.buttons()[1]->isSelected()) << "a tap selects nothing until the receiver does";
  EXPECT_EQ(control.buttons()[1]->titleForState(ui::ControlStates::Normal), "滤镜");
}

}  // namespace
