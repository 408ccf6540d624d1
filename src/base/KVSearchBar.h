#pragma once
// The app's search bar: a rounded field with a magnifier and the placeholder "搜索", and a
// "取消" button that slides in from beyond the right edge while a keyboard is up. Two layouts:
// idle (field as wide as the bar less 20, button out of sight) and searching (field 55 shorter,
// button centred 32 points from the right edge). showCancelButton keeps the searching layout
// when the keyboard goes. Made with create(); main thread only.
#include <memory>
#include <string>

#include "base/Style.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/text_field.h"
#include "platform/ui/core/view.h"

namespace kv {

class KVSearchBar;

// Posting this closes the keyboard of every search bar.
inline constexpr char kSearchBarResignFirstResponderNotification[] = "SearchBarResignFirstResponder";

// What a search bar reports; every method is optional (does nothing by default).
class KVSearchBarDelegate {
 public:
  virtual ~KVSearchBarDelegate() = default;
  // The field began editing.
  virtual void searchBarTextDidBeginEditing(KVSearchBar&) {}
  // The cancel button was tapped, after the field gave up the keyboard.
  virtual void searchBarCancelButtonClicked(KVSearchBar&) {}
  // Return (labelled Search) was pressed, after text() was updated.
  virtual void searchBarSearchButtonClicked(KVSearchBar&) {}
};

class KVSearchBar : public ui::View, public ui::TextFieldDelegate {
 public:
  static constexpr gfx::Color kBorderColor = style::kBackground;
  static constexpr gfx::Color kPlaceholderColor = style::kSecondaryText;
  static constexpr gfx::Color kCancelColor = gfx::Color::rgb(132, 132, 132);
  static constexpr double kResignDuration = 0.35;

  // A bar of (0, 0, screen width, 44).
  static std::shared_ptr<KVSearchBar> create();
  // A bar of `frame`, its field laid out for the main screen's width, observing the keyboard,
  // its field's edits and kSearchBarResignFirstResponderNotification.
  static std::shared_ptr<KVSearchBar> create(const gfx::Rect& frame);
  ~KVSearchBar() override;
  std::string className() const override { return "KVSearchBar"; }

  // The field's text as of its last edit or return press.
  const std::string& text() const { return text_; }
  std::shared_ptr<KVSearchBarDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<KVSearchBarDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::string& placeholder() const { return placeholder_; }
  // Stores it and shows it in system font 16, RGB 152/144/138.
  void setPlaceholder(std::string placeholder);
  const std::shared_ptr<ui::TextField>& textField() const { return textField_; }
  const std::shared_ptr<ui::Button>& cancelButton() const { return cancelButton_; }
  bool showCancelButton() const { return showCancelButton_; }
  void setShowCancelButton(bool show) { showCancelButton_ = show; }

  // Makes the field first responder; its answer.
  bool becomeFirstResponder() override;
  // Clears showCancelButton. An editing field is asked to resign (its answer; the keyboard
  // going restores the idle layout); otherwise slides to the idle layout over 0.35 s and
  // returns false.
  bool resignFirstResponder() override;
  // Sets showCancelButton and asks the field to resign.
  void resignFirstResponderWithShowCancelButton(bool show);

  // TextFieldDelegate.
  void textFieldDidBeginEditing(ui::TextField& field) override;
  bool textFieldShouldReturn(ui::TextField& field) override;

 protected:
  explicit KVSearchBar(const gfx::Rect& frame);
  // Makes the bar its field's delegate and starts observing; a subclass's maker calls it once
  // the bar is owned.
  void attach();

 private:
  void observe();
  void cancelButtonPressed();
  void keyboardWillShow(const fnd::Notification& notification);
  void keyboardWillHide(const fnd::Notification& notification);
  // Animates the field to `fieldWidth` and the cancel button to x = `cancelX`.
  void slide(double duration, double fieldWidth, double cancelX);

  std::string text_;
  std::weak_ptr<KVSearchBarDelegate> delegate_;
  std::string placeholder_;
  std::shared_ptr<ui::TextField> textField_;
  std::shared_ptr<ui::Button> cancelButton_;
  bool showCancelButton_ = false;
};

}  // namespace kv
