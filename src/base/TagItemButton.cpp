/*
 * Builds the chip once in its constructor from the given frame. Nothing is laid out again
 * afterwards, so a later size change leaves the title and the icon where they were put.
 */
#include "base/TagItemButton.h"

#include <cmath>

#include "platform/graphics/image.h"

namespace kv {

TagItemButton::TagItemButton(const gfx::Rect& frame, const gfx::Font& font, const std::string& title, int tag,
                             const void* owner, ui::ControlAction action)
    : View(frame) {
  const double width = frame.size.width;
  const double height = frame.size.height;
  // Example: height 25 gives a radius of 13, since 12.5 rounds up.
  layer().setCornerRadius(std::round(height / 2));
  layer().setBorderWidth(1);
  layer().setBorderColor(kBorderColor);

  titleLabel_ = std::make_shared<ui::Label>();
  titleLabel_->setFont(font);
  titleLabel_->setTextColor(kTitleColor);
  titleLabel_->setText(title);
  titleLabel_->sizeToFit();
  gfx::Rect titleFrame = titleLabel_->frame();
  // The title starts 10 points in and is vertically centred at its fitted height.
  titleFrame.origin = {10, (height - titleFrame.size.height) / 2};
  titleLabel_->setFrame(titleFrame);
  // Touches on the title go through to the chip's owner view; only the icon reacts.
  titleLabel_->setUserInteractionEnabled(false);
  addSubview(titleLabel_);

  // Example: width 100 and height 25 gives an icon at x 81, y 8.
  deleteButton_ = std::make_shared<ui::Button>(
      gfx::Rect{width - 10 - kDeleteSize, (height - kDeleteSize) / 2, kDeleteSize, kDeleteSize});
  deleteButton_->setImage(gfx::Image::named("tag_item_delete"), ui::ControlStates::Normal);
  deleteButton_->setTag(tag);
  // Without an action, the icon gets no target but still carries the tag.
  if (action) deleteButton_->addAction(owner, ui::ControlEvent::TouchUpInside, std::move(action));
  // Negative insets grow the touch area by 10 points on each side, from 9 by 9 to 29 by 29.
  deleteButton_->setHitTestEdgeInsets({-10, -10, -10, -10});
  addSubview(deleteButton_);
}

}  // namespace kv
