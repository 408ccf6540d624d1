#pragma once
// Alerts: a title, a message and buttons in a rounded box in the middle of the key window, over
// a dimming backdrop that covers everything else. The buttons are numbered as the phone numbers
// them: the cancel button (when there is one) is 0, the other buttons follow in the order given
// (so without a cancel button the first other button is 0). A tap on a button tells the
// delegate and the click handler its index, then the alert goes. Two buttons sit side by side
// (the cancel button on the left); otherwise they are stacked, the cancel button last.
// Main thread only; create with std::make_shared. A shown alert is kept alive by the window
// until it is dismissed.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/modal_backdrop.h"
#include "platform/ui/core/view.h"

namespace ui {

class AlertView;

// Told which button of an alert the user tapped. Main thread.
class AlertViewDelegate {
 public:
  virtual ~AlertViewDelegate() = default;
  virtual void clickedButtonAtIndex(AlertView& alertView, int buttonIndex) {}
};

class AlertView : public View {
 public:
  static constexpr double kWidth = 270;
  static constexpr double kButtonHeight = 44;

  AlertView(std::string title, std::string message, std::optional<std::string> cancelButtonTitle = std::nullopt,
            std::vector<std::string> otherButtonTitles = {});
  std::string className() const override { return "AlertView"; }

  const std::string& title() const { return title_; }
  const std::string& message() const { return message_; }

  // Held weakly.
  std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<AlertViewDelegate>& delegate) { delegate_ = delegate; }
  // Called after the delegate with the tapped index.
  using ClickHandler = std::function<void(AlertView& alertView, int buttonIndex)>;
  void setClickHandler(ClickHandler handler) { clickHandler_ = std::move(handler); }

  // --- Buttons ---

  // Adds a button after the others; returns its index. Not while shown (-1, nothing added).
  int addButtonWithTitle(std::string title);
  int numberOfButtons() const { return int(buttonTitles_.size()); }
  // The title of button `index`; "" out of range.
  std::string buttonTitleAtIndex(int index) const;
  // -1 when there is none.
  int cancelButtonIndex() const { return cancelIndex_; }
  int firstOtherButtonIndex() const;
  // The button view of `index` (made by show), or null.
  std::shared_ptr<Button> buttonAtIndex(int index) const;

  // --- Showing ---

  bool isVisible() const { return visible_; }
  // Shows the alert in the key window, above everything in it, fading in with its backdrop.
  // False, nothing shown, without a key window or while already shown.
  bool show();
  // What a tap on button `index` does: the delegate, then the click handler, are told the
  // index; then the alert is dismissed (animated). Nothing while not shown or out of range.
  void clickButtonAtIndex(int index);
  // Takes the alert and its backdrop away (fading out when animated) without telling anyone.
  // Nothing while not shown.
  void dismissWithClickedButtonIndex(int index, bool animated);

  // The box's size: kWidth wide, as high as the texts and the buttons need.
  gfx::Size sizeThatFits(gfx::Size size) const override;
  void layoutSubviews() override;
  void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;

 private:
  // The indices in the order the buttons are shown (top to bottom, or left to right).
  std::vector<int> displayOrder() const;
  double textHeight() const;

  std::string title_, message_;
  std::vector<std::string> buttonTitles_;
  int cancelIndex_ = -1;
  std::weak_ptr<AlertViewDelegate> delegate_;
  ClickHandler clickHandler_;
  bool visible_ = false;

  std::shared_ptr<Label> titleLabel_, messageLabel_;
  std::vector<std::shared_ptr<Button>> buttons_;  // by index
  std::weak_ptr<ModalBackdrop> backdrop_;
};

}  // namespace ui
