/*
 * Lays out the strip's three buttons around its centre: flash is centred, grid sits to its left
 * and rotate to its right, each kButtonGap from flash and centred vertically. setEnabled applies
 * one flag to all three.
 */
#include "camera/CameraToolView.h"

namespace kv {

namespace {

// Image button sized to its image, with a touch area kTouchMargin wider on every side through
// negative hit-test insets; a null selectedImage sets no Selected image.
std::shared_ptr<ui::Button> toolButton(const char* image, const char* selectedImage) {
  auto button = std::make_shared<ui::Button>();
  button->setImage(gfx::Image::named(image), ui::ControlStates::Normal);
  if (selectedImage) button->setImage(gfx::Image::named(selectedImage), ui::ControlStates::Selected);
  button->sizeToFit();
  const double m = -CameraToolView::kTouchMargin;
  button->setHitTestEdgeInsets({m, m, m, m});
  return button;
}

}  // namespace

CameraToolView::CameraToolView(const gfx::Rect& frame) : ui::View(frame) {
  setBackgroundColor(kBackgroundColor);
  commonInit();
}

void CameraToolView::commonInit() {
  const double w = bounds().width(), h = bounds().height();
  flashButton_ = toolButton("camera_flash_on", nullptr);
  flashButton_->setCenter({w / 2, h / 2});
  gridButton_ = toolButton("camera_grid_off", "camera_grid_on");
  const gfx::Size grid = gridButton_->frame().size;
  // Grid's right edge ends kButtonGap left of flash. For example, width 320 and 30-point buttons
  // put flash at x 145 and grid at 145 − 50 − 30 = 65.
  gridButton_->setFrame(
      {flashButton_->frame().minX() - kButtonGap - grid.width, (h - grid.height) / 2, grid.width, grid.height});
  rotateButton_ = toolButton("camera_position_front_off", "camera_position_front_on");
  const gfx::Size rotate = rotateButton_->frame().size;
  rotateButton_->setFrame(
      {flashButton_->frame().maxX() + kButtonGap, (h - rotate.height) / 2, rotate.width, rotate.height});
  addSubview(gridButton_);
  addSubview(flashButton_);
  addSubview(rotateButton_);
}

void CameraToolView::setEnabled(bool enabled) {
  enabled_ = enabled;
  for (const auto& button : {gridButton_, flashButton_, rotateButton_}) button->setEnabled(enabled);
}

}  // namespace kv
