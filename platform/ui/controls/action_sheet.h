#pragma once
// Action sheets: a panel of choices that slides up from the bottom of the window over a dimming
// backdrop: an optional title, the destructive button (red), the other buttons, and apart below
// them the cancel button (bold). The buttons are numbered as the phone numbers them: the
// destructive button (when there is one) is 0, the other buttons follow in the order given, and
// the cancel button comes last. A tap on a button (or, when there is a cancel button, on the
// dimmed area, which counts as cancel) tells the delegate and the click handler its index, then
// the sheet goes. Main thread only; create with std::make_shared. A shown sheet is kept alive by
// the window until it is dismissed.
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

class ActionSheet;

// Told which button of a sheet the user tapped. Main thread.
class ActionSheetDelegate {
 public:
  virtual ~ActionSheetDelegate() = default;
  virtual void clickedButtonAtIndex(ActionSheet& actionSheet, int buttonIndex) {}
};

class ActionSheet : public View {
 public:
  static constexpr double kRowHeight = 57;
  static constexpr double kMargin = 8;
  // Seconds the panel takes to slide in or out.
  static constexpr double kSlideDuration = 0.3;

  // `title`: none (or empty) shows no title.
  ActionSheet(std::optional<std::string> title, std::optional<std::string> cancelButtonTitle,
              std::optional<std::string> destructiveButtonTitle, std::vector<std::string> otherButtonTitles = {});
  std::string className() const override { return "ActionSheet"; }

  const std::optional<std::string>& title() const { return title_; }

  // Held weakly.
  std::shared_ptr<ActionSheetDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<ActionSheetDelegate>& delegate) { delegate_ = delegate; }
  // Called after the delegate with the tapped index.
  using ClickHandler = std::function<void(ActionSheet& actionSheet, int buttonIndex)>;
  void setClickHandler(ClickHandler handler) { clickHandler_ = std::move(handler); }

  // --- Buttons ---

  // Adds a button at the end (after the cancel button's index; the cancel button is still shown
  // apart); returns its index. Not while shown (-1, nothing added).
  int addButtonWithTitle(std::string title);
  int numberOfButtons() const { return int(buttonTitles_.size()); }
  // The title of button `index`; "" out of range.
  std::string buttonTitleAtIndex(int index) const;
  // -1 when there is none.
  int cancelButtonIndex() const { return cancelIndex_; }
  int destructiveButtonIndex() const { return destructiveIndex_; }
  int firstOtherButtonIndex() const;
  // The button view of `index` (made by showInView), or null.
  std::shared_ptr<Button> buttonAtIndex(int index) const;

  // --- Showing ---

  bool isVisible() const { return visible_; }
  // Shows the sheet over `view`'s window (above everything in it), sliding up. False, nothing
  // shown, for a null view, a view outside any window, or while already shown.
  bool showInView(const ViewPtr& view);
  // What a tap on button `index` does: the delegate, then the click handler, are told the
  // index; then the sheet is dismissed (animated). Nothing while not shown or out of range.
  void clickButtonAtIndex(int index);
  // Takes the sheet and its backdrop away (sliding down when animated) without telling anyone.
  // Nothing while not shown.
  void dismissWithClickedButtonIndex(int index, bool animated);

  void layoutSubviews() override;

 private:
  // The rows of the upper group (title first when there is one), and the panel's height.
  double titleHeight(double width) const;
  double groupHeight(double width) const;
  double panelHeight(double width) const;

  std::optional<std::string> title_;
  std::vector<std::string> buttonTitles_;
  int cancelIndex_ = -1, destructiveIndex_ = -1;
  std::weak_ptr<ActionSheetDelegate> delegate_;
  ClickHandler clickHandler_;
  bool visible_ = false;

  std::shared_ptr<View> group_, cancelGroup_;
  std::shared_ptr<Label> titleLabel_;
  std::vector<std::shared_ptr<Button>> buttons_;  // by index
  std::vector<ViewPtr> separators_;
  std::weak_ptr<ModalBackdrop> backdrop_;
};

}  // namespace ui
