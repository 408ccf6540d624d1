/*
 * The constructor lays out the field and the cancel button. create() then sets the field's
 * delegate and registers the observers, because both need shared_from_this, which only works once
 * a shared_ptr owns the bar. Keyboard notifications drive slide(), which animates between the idle
 * and the searching layouts. showCancelButton_ keeps the searching layout when the keyboard hides.
 * text_ follows the field through text-change notifications and the return key. Every delegate
 * call goes through a weak pointer and is skipped once that delegate has expired.
 */
#include "base/KVSearchBar.h"

#include "platform/graphics/font.h"
#include "platform/graphics/image.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/core/keyboard.h"
#include "platform/ui/core/screen.h"

namespace kv {

namespace {
gfx::AttributedString placeholderText(const std::string& text) {
  gfx::TextAttributes attributes;
  attributes.font = gfx::Font::systemFont(style::kFieldTextSize);
  attributes.foregroundColor = KVSearchBar::kPlaceholderColor;
  return gfx::AttributedString(text, attributes);
}
}  // namespace

std::shared_ptr<KVSearchBar> KVSearchBar::create() {
  return create({0, 0, ui::Screen::main().bounds().size.width, 44});
}

std::shared_ptr<KVSearchBar> KVSearchBar::create(const gfx::Rect& frame) {
  // The constructor is protected, so make_shared cannot reach it and plain new is used.
  std::shared_ptr<KVSearchBar> bar(new KVSearchBar(frame));
  bar->attach();
  return bar;
}

void KVSearchBar::attach() {
  textField_->setDelegate(
      std::static_pointer_cast<ui::TextFieldDelegate>(std::static_pointer_cast<KVSearchBar>(shared_from_this())));
  observe();
}

KVSearchBar::KVSearchBar(const gfx::Rect& frame) : View(frame) {
  const double screenWidth = ui::Screen::main().bounds().size.width;
  const double h = frame.size.height;

  // The field is 34 high, 10 points in from the left and screen width - 20 wide. Example: a bar 44
  // high gives y = 5.
  textField_ = std::make_shared<ui::TextField>(gfx::Rect{10, (h - 34) / 2, screenWidth - 20, 34});
  textField_->setBorderStyle(ui::TextBorderStyle::None);
  textField_->layer().setCornerRadius(4);
  textField_->layer().setBorderWidth(0.5);
  textField_->layer().setBorderColor(kBorderColor);
  textField_->setClipsToBounds(true);
  textField_->setContentVerticalAlignment(ui::ContentVerticalAlignment::Center);
  textField_->setReturnKeyType(ui::ReturnKeyType::Search);
  textField_->setFont(gfx::Font::systemFont(style::kFieldTextSize));

  // 10 + 18 + 10 = 38 wide and 8 + 18 + 8 = 34 high, so the 18-point icon sits centred in its
  // space.
  auto leftView = std::make_shared<ui::View>(gfx::Rect{0, 0, 38, 34});
  auto icon = std::make_shared<ui::ImageView>(gfx::Rect{10, 8, 18, 18});
  icon->setImage(gfx::Image::named("search_icon"));
  leftView->addSubview(icon);
  textField_->setLeftView(leftView);
  textField_->setLeftViewMode(ui::TextFieldViewMode::Always);
  setPlaceholder("搜索");
  addSubview(textField_);

  cancelButton_ = std::make_shared<ui::Button>();
  cancelButton_->titleLabel()->setFont(gfx::Font::systemFont(style::kFieldTextSize));
  cancelButton_->setTitleColor(kCancelColor, ui::ControlStates::Normal);
  cancelButton_->setTitle("取消", ui::ControlStates::Normal);
  cancelButton_->addAction(this, ui::ControlEvent::TouchUpInside, [this](ui::Control&) {
    // The button lives in this bar, so the bar is alive while it sends.
    cancelButtonPressed();
  });
  cancelButton_->sizeToFit();
  gfx::Rect cancel = cancelButton_->frame();
  // The button starts at x = screen width, just past the right edge, and is vertically centred on
  // the field.
  cancel.origin = {screenWidth, textField_->center().y - cancel.size.height / 2};
  cancelButton_->setFrame(cancel);
  addSubview(cancelButton_);
}

KVSearchBar::~KVSearchBar() {
  // Detaches the bar from the notification center and from its field before it goes.
  fnd::NotificationCenter::defaultCenter()->removeObserver(this);
  textField_->setDelegate({});
}

void KVSearchBar::observe() {
  auto center = fnd::NotificationCenter::defaultCenter();
  // The observers are registered with the owned bar, and each handler receives the bar by
  // reference.
  auto self = std::static_pointer_cast<KVSearchBar>(shared_from_this());
  center->addObserver<KVSearchBar>(self, ui::kKeyboardWillShowNotification,
                                   [](KVSearchBar& bar, const fnd::Notification& n) { bar.keyboardWillShow(n); });
  center->addObserver<KVSearchBar>(self, ui::kKeyboardWillHideNotification,
                                   [](KVSearchBar& bar, const fnd::Notification& n) { bar.keyboardWillHide(n); });
  center->addObserver<KVSearchBar>(self, ui::kTextFieldTextDidChangeNotification,
                                   [](KVSearchBar& bar, const fnd::Notification& n) {
                                     // Only edits of this bar's own field count.
                                     if (n.objectAs<ui::TextField>() == bar.textField_)
                                       bar.text_ = bar.textField_->text();
                                   });
  center->addObserver<KVSearchBar>(self, kSearchBarResignFirstResponderNotification,
                                   [](KVSearchBar& bar, const fnd::Notification&) { bar.resignFirstResponder(); });
}

void KVSearchBar::setPlaceholder(std::string placeholder) {
  placeholder_ = std::move(placeholder);
  textField_->setAttributedPlaceholder(placeholderText(placeholder_));
}

bool KVSearchBar::becomeFirstResponder() { return textField_->becomeFirstResponder(); }

bool KVSearchBar::resignFirstResponder() {
  showCancelButton_ = false;
  // When the field is editing, its keyboard-will-hide notification does the slide. With
  // showCancelButton_ now false, that restores the idle layout.
  if (textField_->isFirstResponder()) return textField_->resignFirstResponder();
  const double width = bounds().size.width;
  // A bar that is not editing gets no keyboard notification, so it slides back here itself.
  slide(kResignDuration, width - 20, width);
  return false;
}

void KVSearchBar::resignFirstResponderWithShowCancelButton(bool show) {
  showCancelButton_ = show;
  textField_->resignFirstResponder();
}

void KVSearchBar::cancelButtonPressed() {
  textField_->resignFirstResponder();
  if (auto delegate = delegate_.lock()) delegate->searchBarCancelButtonClicked(*this);
}

void KVSearchBar::keyboardWillShow(const fnd::Notification& notification) {
  const double width = bounds().size.width;
  // Example: a bar 375 wide with a cancel button 30 wide gives a field 300 wide and a button at x
  // 328. The button's centre is then at 343, 32 points from the right edge.
  slide(ui::keyboardAnimationDuration(notification.userInfo), width - 20 - 55,
        width - 32 - cancelButton_->frame().size.width / 2);
}

void KVSearchBar::keyboardWillHide(const fnd::Notification& notification) {
  // The searching layout stays when the caller asked to keep the cancel button.
  if (showCancelButton_) return;
  const double width = bounds().size.width;
  slide(ui::keyboardAnimationDuration(notification.userInfo), width - 20, width);
}

void KVSearchBar::slide(double duration, double fieldWidth, double cancelX) {
  // Hold the views, not the bar: the animation may outlive neither.
  ui::View::animate(duration, [field = textField_, cancel = cancelButton_, fieldWidth, cancelX] {
    gfx::Rect frame = field->frame();
    frame.size.width = fieldWidth;
    field->setFrame(frame);
    gfx::Rect button = cancel->frame();
    button.origin.x = cancelX;
    cancel->setFrame(button);
  });
}

void KVSearchBar::textFieldDidBeginEditing(ui::TextField&) {
  if (auto delegate = delegate_.lock()) delegate->searchBarTextDidBeginEditing(*this);
}

bool KVSearchBar::textFieldShouldReturn(ui::TextField&) {
  // text_ is refreshed before the delegate is told, so the delegate reads the text that was just
  // submitted.
  text_ = textField_->text();
  if (auto delegate = delegate_.lock()) delegate->searchBarSearchButtonClicked(*this);
  return true;
}

}  // namespace kv
