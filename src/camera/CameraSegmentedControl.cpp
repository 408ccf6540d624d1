/*
 * Builds a row of equal-width buttons, one per title, that act together as a segmented control. A
 * button's selected state marks the chosen segment, and tags offset by kTagBase map each button
 * back to its index. A target is attached to every button at once.
 */
#include "camera/CameraSegmentedControl.h"

#include "base/ImageHelpers.h"
#include "platform/ui/controls/label.h"

namespace kv {

CameraSegmentedControl::CameraSegmentedControl(const gfx::Rect& frame, std::vector<std::string> titles)
    : ui::View(frame), titles_(std::move(titles)) {
  commonInit();
}

void CameraSegmentedControl::commonInit() {
  // With no titles, no buttons are made, and the division by a zero count below is avoided.
  if (titles_.empty()) return;
  // Each segment gets an equal share; e.g. a width of 300 with 3 titles gives 100 per button.
  const double w = bounds().width() / double(titles_.size()), h = bounds().height();
  // All buttons share these two background images.
  auto normal = imageWithColor(gfx::Color::clear(), {w, h});
  auto selected = imageWithColor(kSelectedColor, {w, h});
  for (size_t i = 0; i < titles_.size(); ++i) {
    auto button = std::make_shared<ui::Button>(gfx::Rect{w * double(i), 0, w, h});
    button->setClipsToBounds(true);
    button->layer().setCornerRadius(kCornerRadius);
    button->setBackgroundImage(normal, ui::ControlStates::Normal);
    button->setBackgroundImage(selected, ui::ControlStates::Selected);
    button->titleLabel()->setFont(gfx::Font::systemFont(kFontSize));
    button->setTitleColor(kTitleColor, ui::ControlStates::Normal);
    button->setTitleColor(gfx::Color::whiteColor(), ui::ControlStates::Selected);
    button->setTitle(titles_[i], ui::ControlStates::Normal);
    // Tags start at kTagBase, so index i is the tag minus kTagBase.
    button->setTag(kTagBase + int(i));
    buttons_.push_back(button);
    addSubview(button);
  }
}

void CameraSegmentedControl::setSelectedSegmentIndex(long index) {
  selectedSegmentIndex_ = index;
  // An index with no matching button leaves every button deselected.
  for (const auto& button : buttons_) button->setSelected(button->tag() == kTagBase + index);
}

void CameraSegmentedControl::addTarget(const void* owner, ui::ControlAction action) {
  for (const auto& button : buttons_) button->addAction(owner, ui::ControlEvent::TouchUpInside, action);
}

void CameraSegmentedControl::sendActionsForControlEvents(ui::ControlEvents) {
  // The events argument is ignored, and only the selected button fires, as a touch up inside.
  for (const auto& button : buttons_)
    if (button->tag() == kTagBase + selectedSegmentIndex_)
      button->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
}

}  // namespace kv
