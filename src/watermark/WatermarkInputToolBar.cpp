/*
 * Builds the watermark text bar in two steps: create puts the bar under a shared pointer, and only
 * then does setUp add the field and register the bar, because setUp needs shared_from_this. Edits
 * of the field go back out as a text-change notification. Keyboard frame-change and hide
 * notifications move the bar through slide, which animates with the keyboard's own duration and
 * curve. The destructor removes the bar's registrations from the default notification center.
 */
#include "watermark/WatermarkInputToolBar.h"

#include <string>

#include "Managers/AppConstants.h"
#include "base/RoundedCorners.h"
#include "base/Style.h"
#include "platform/ui/core/keyboard.h"

namespace kv {

std::shared_ptr<WatermarkInputToolBar> WatermarkInputToolBar::create(const gfx::Rect& frame) {
  // The constructor is private, so make_shared cannot reach it. The bar must already have a shared
  // owner when setUp calls shared_from_this.
  std::shared_ptr<WatermarkInputToolBar> bar(new WatermarkInputToolBar(frame));
  bar->setUp();
  return bar;
}

WatermarkInputToolBar::~WatermarkInputToolBar() { fnd::NotificationCenter::defaultCenter()->removeObserver(this); }

void WatermarkInputToolBar::setUp() {
  const gfx::Size size = bounds().size;
  // The field is inset 10 points on each side and 6 at top and bottom. For example, a 320 by 44
  // bar gives a 300 by 32 field at (10, 6).
  textField_ = std::make_shared<ui::TextField>(gfx::Rect(10, 6, size.width - 20, size.height - 12));
  textField_->setBackgroundColor(gfx::Color::whiteColor());
  addRoundedCorners(*textField_, 16, 0.5, gfx::Color::rgb(165, 165, 165));
  textField_->setContentVerticalAlignment(ui::ContentVerticalAlignment::Center);
  textField_->setReturnKeyType(ui::ReturnKeyType::Done);
  textField_->setKeyboardAppearance(ui::KeyboardAppearance::Dark);
  textField_->setFont(gfx::Font::systemFont(style::kTitleTextSize));
  textField_->setPlaceholder(kPlaceholder);
  // The empty 14-point left view pushes the text and the placeholder in from the rounded edge. The
  // Always mode keeps it there while editing too.
  textField_->setLeftView(std::make_shared<ui::View>(gfx::Rect(0, 0, 14, textField_->frame().height())));
  textField_->setLeftViewMode(ui::TextFieldViewMode::Always);
  // The field's delegate and all three observers are given this shared self.
  auto self = std::static_pointer_cast<WatermarkInputToolBar>(shared_from_this());
  textField_->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(self));
  addSubview(textField_);

  auto center = fnd::NotificationCenter::defaultCenter();
  center->addObserver<WatermarkInputToolBar>(
      self, ui::kTextFieldTextDidChangeNotification,
      [](WatermarkInputToolBar& bar, const fnd::Notification& n) { bar.textFielDidChange(n); });
  center->addObserver<WatermarkInputToolBar>(
      self, ui::kKeyboardWillChangeFrameNotification,
      [](WatermarkInputToolBar& bar, const fnd::Notification& n) { bar.keyboardWillShow(n); });
  center->addObserver<WatermarkInputToolBar>(
      self, ui::kKeyboardWillHideNotification,
      [](WatermarkInputToolBar& bar, const fnd::Notification& n) { bar.keyboardWillHide(n); });
}

void WatermarkInputToolBar::textFielDidChange(const fnd::Notification& notification) {
  // The text-change notification arrives for every text field, so only this bar's own field is
  // forwarded.
  if (notification.objectAs<ui::TextField>() != textField_) return;
  fnd::NotificationCenter::defaultCenter()->post(notificationWatermarkTextChange, std::string(textField_->text()));
}

bool WatermarkInputToolBar::textFieldShouldReturn(ui::TextField& field) {
  field.resignFirstResponder();
  return true;
}

void WatermarkInputToolBar::keyboardWillShow(const fnd::Notification& notification) {
  if (keyboardWillShowBlock_) keyboardWillShowBlock_(true);
  // The keyboard block has already been told true at this point. If there is no end frame or no
  // superview, the bar simply stays where it is.
  const auto keyboard = ui::keyboardFrame(notification.userInfo, ui::kKeyboardFrameEndUserInfoKey);
  if (!keyboard || !superview()) return;
  // For example, a superview 667 high, a keyboard 258 high and a 44-point bar give y = 365, so the
  // bar's bottom meets the keyboard's top.
  slide(notification, superview()->bounds().height() - keyboard->height() - frame().height());
}

void WatermarkInputToolBar::keyboardWillHide(const fnd::Notification& notification) {
  if (keyboardWillShowBlock_) keyboardWillShowBlock_(false);
  // Setting y to the superview's height puts the bar's top on the bottom edge, just out of view.
  if (superview()) slide(notification, superview()->bounds().height());
}

void WatermarkInputToolBar::slide(const fnd::Notification& notification, double y) {
  // BeginFromCurrentState lets a hide that arrives mid-slide start from wherever the bar is now.
  const auto options = ui::AnimationOption::BeginFromCurrentState |
                       ui::animationOptionsForCurve(ui::keyboardAnimationCurve(notification.userInfo));
  // Hold the bar only while the animation block runs.
  std::weak_ptr<ui::View> weak = weak_from_this();
  ui::View::animate(ui::keyboardAnimationDuration(notification.userInfo), 0, options, [weak, y] {
    if (auto bar = weak.lock()) {
      gfx::Rect frame = bar->frame();
      // Only y changes; x, width and height are kept.
      bar->setFrame({frame.x(), y, frame.width(), frame.height()});
    }
  });
}

}  // namespace kv
