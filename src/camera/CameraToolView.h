#pragma once
// The 44-point strip under the camera's photo square: composition grid, flash and front/back
// camera buttons, each taking touches up to 10 points outside itself. It knows nothing of the
// camera: the owner adds the buttons' actions and changes their images and selection.
// Main thread only.
#include <memory>

#include "base/Style.h"
#include "platform/ui/controls/button.h"

namespace kv {

class CameraToolView : public ui::View {
 public:
  static constexpr double kHeight = 44;
  static constexpr double kButtonGap = 50;
  static constexpr double kTouchMargin = 10;
  static constexpr gfx::Color kBackgroundColor = style::kDarkHairline;

  explicit CameraToolView(const gfx::Rect& frame);
  std::string className() const override { return "CameraToolView"; }

  const std::shared_ptr<ui::Button>& gridButton() const { return gridButton_; }
  const std::shared_ptr<ui::Button>& flashButton() const { return flashButton_; }
  const std::shared_ptr<ui::Button>& rotateButton() const { return rotateButton_; }

  // The value last given to setEnabled (NO until then, though the buttons start enabled).
  bool enabled() const { return enabled_; }
  // Stores `enabled` and enables or disables all three buttons.
  void setEnabled(bool enabled);

 private:
  void commonInit();

  std::shared_ptr<ui::Button> gridButton_, flashButton_, rotateButton_;
  bool enabled_ = false;
};

}  // namespace kv
