#pragma once
// A rounded tag chip: the tag's title on the left and a small delete icon on the right. Only
// the delete icon takes touches (with a touch area grown by 10 points on every side); it
// carries the caller's tag, by which the caller tells the chips apart. Main thread only.
#include <memory>
#include <string>

#include "base/Style.h"
#include "platform/graphics/font.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/core/view.h"

namespace kv {

class TagItemButton : public ui::View {
 public:
  static constexpr gfx::Color kBorderColor = style::kBorder;
  static constexpr gfx::Color kTitleColor = style::kSecondaryText;
  static constexpr double kDeleteSize = 9;

  // A chip of `frame` (corner radius: half its height, rounded to a whole number) showing
  // `title` in `font`; tapping its delete icon (tag `tag`) calls `action` under `owner` (see
  // ui::Control::addAction).
  TagItemButton(const gfx::Rect& frame, const gfx::Font& font, const std::string& title, int tag, const void* owner,
                ui::ControlAction action);
  std::string className() const override { return "TagItemButton"; }

  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::Button>& deleteButton() const { return deleteButton_; }

 private:
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Button> deleteButton_;
};

}  // namespace kv
