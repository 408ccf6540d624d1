/*
 * Builds an action sheet panel and runs its life from showing to dismissal. The constructor puts
 * the titles in index order; showInView rebuilds one button per title (and a hairline per
 * non-cancel button), hangs the sheet on a new backdrop in the window and slides it up;
 * clickButtonAtIndex reports the tap and dismisses; layoutSubviews stacks the upper group's rows
 * and places the cancel group below. `visible_` gates showing, adding and clicking, and `buttons_`
 * is indexed like `buttonTitles_`.
 */
#include "platform/ui/controls/action_sheet.h"

#include <cmath>

#include "platform/ui/core/window.h"

namespace ui {

namespace {
constexpr double kCornerRadius = 13;
constexpr double kTitlePadding = 14;
constexpr gfx::Color kGroupColor = gfx::Color::white(0.97);
constexpr gfx::Color kButtonColor = gfx::Color::rgb(0, 122, 255);
constexpr gfx::Color kDestructiveColor = gfx::Color::rgb(255, 59, 48);
constexpr gfx::Color kTitleColor = gfx::Color::rgb(143, 143, 143);
constexpr gfx::Color kSeparator = gfx::Color{0, 0, 0, 0.2};

// Clipping keeps the rows' backgrounds inside the rounded corners.
std::shared_ptr<View> roundedGroup() {
  auto group = std::make_shared<View>();
  group->setBackgroundColor(kGroupColor);
  group->layer().setCornerRadius(kCornerRadius);
  group->setClipsToBounds(true);
  return group;
}
}  // namespace

// An empty title becomes nullopt, so titleHeight gives 0 and the label is hidden.
ActionSheet::ActionSheet(std::optional<std::string> title, std::optional<std::string> cancelButtonTitle,
                         std::optional<std::string> destructiveButtonTitle, std::vector<std::string> otherButtonTitles)
    : title_(title && !title->empty() ? std::move(title) : std::nullopt),
      group_(roundedGroup()),
      cancelGroup_(roundedGroup()),
      titleLabel_(std::make_shared<Label>()) {
  // Order sets the indices: destructive "Delete", others "A", "B", cancel "Cancel" give 0, 1, 2,
  // 3, with cancelIndex_ 3.
  if (destructiveButtonTitle) {
    destructiveIndex_ = 0;
    buttonTitles_.push_back(std::move(*destructiveButtonTitle));
  }
  for (auto& t : otherButtonTitles) buttonTitles_.push_back(std::move(t));
  if (cancelButtonTitle) {
    cancelIndex_ = int(buttonTitles_.size());
    buttonTitles_.push_back(std::move(*cancelButtonTitle));
  }
  titleLabel_->setFont(gfx::Font::systemFont(13));
  titleLabel_->setTextColor(kTitleColor);
  titleLabel_->setTextAlignment(gfx::TextAlignment::Center);
  titleLabel_->setNumberOfLines(0);
  titleLabel_->setLineBreakMode(gfx::LineBreakMode::WordWrap);
  titleLabel_->setText(title_.value_or(""));
  group_->addSubview(titleLabel_);
  addSubview(group_);
  addSubview(cancelGroup_);
}

// Titles added later get indices after the cancel button's, which keeps its index.
int ActionSheet::addButtonWithTitle(std::string title) {
  if (visible_) return -1;
  buttonTitles_.push_back(std::move(title));
  return int(buttonTitles_.size()) - 1;
}

std::string ActionSheet::buttonTitleAtIndex(int index) const {
  return index >= 0 && index < numberOfButtons() ? buttonTitles_[size_t(index)] : std::string();
}

int ActionSheet::firstOtherButtonIndex() const {
  for (int i = 0; i < numberOfButtons(); ++i)
    if (i != cancelIndex_ && i != destructiveIndex_) return i;
  return -1;
}

std::shared_ptr<Button> ActionSheet::buttonAtIndex(int index) const {
  return index >= 0 && size_t(index) < buttons_.size() ? buttons_[size_t(index)] : nullptr;
}

// Label height plus padding above and below, never under 44: a label fitting 18.4 tall gives ceil
// 19 + 28 = 47.
double ActionSheet::titleHeight(double width) const {
  if (!title_) return 0;
  return std::max(44.0,
                  std::ceil(titleLabel_->sizeThatFits({width - 2 * kTitlePadding, 0}).height) + 2 * kTitlePadding);
}

// Every button but the cancel one is a row here: three buttons with cancel and no title give 2 ×
// 57 = 114.
double ActionSheet::groupHeight(double width) const {
  const int rows = numberOfButtons() - (cancelIndex_ >= 0 ? 1 : 0);
  return titleHeight(width) + kRowHeight * rows;
}

// The margin only separates two groups, so a sheet with just a cancel button is 57 tall.
double ActionSheet::panelHeight(double width) const {
  double height = groupHeight(width);
  if (cancelIndex_ >= 0) height += (height > 0 ? kMargin : 0) + kRowHeight;
  return height;
}

// shared_from_this needs the sheet to be owned by a shared_ptr.
bool ActionSheet::showInView(const ViewPtr& view) {
  Window* window = view ? view->window() : nullptr;
  if (!window || visible_) return false;
  auto self = std::static_pointer_cast<ActionSheet>(shared_from_this());
  auto windowPtr = std::static_pointer_cast<Window>(window->shared_from_this());

  // Button views are rebuilt from the titles on each showing, so titles added while hidden appear.
  for (const auto& button : buttons_) button->removeFromSuperview();
  for (const auto& line : separators_) line->removeFromSuperview();
  buttons_.clear();
  separators_.clear();
  std::weak_ptr<ActionSheet> weak = self;
  // The action captures the sheet weakly so a button it owns does not keep it alive.
  for (int i = 0; i < numberOfButtons(); ++i) {
    const bool cancel = i == cancelIndex_;
    auto button = detail::modalButton(buttonTitles_[size_t(i)],
                                      cancel ? gfx::Font::boldSystemFont(20) : gfx::Font::systemFont(20),
                                      i == destructiveIndex_ ? kDestructiveColor : kButtonColor);
    button->addAction(this, ControlEvent::TouchUpInside, [weak, i](Control&) {
      if (auto sheet = weak.lock()) sheet->clickButtonAtIndex(i);
    });
    buttons_.push_back(button);
    (cancel ? cancelGroup_ : group_)->addSubview(button);
    // One separator per non-cancel button, in order; layoutSubviews pairs the k-th separator with
    // the k-th such button.
    if (!cancel) {
      auto line = std::make_shared<View>();
      line->setBackgroundColor(kSeparator);
      line->setUserInteractionEnabled(false);
      separators_.push_back(line);
      group_->addSubview(line);
    }
  }

  auto backdrop = std::make_shared<ModalBackdrop>(windowPtr->bounds());
  backdrop_ = backdrop;
  // Without a cancel button a tap on the dimmed area does nothing.
  backdrop->setTapHandler([weak] {
    if (auto sheet = weak.lock(); sheet && sheet->cancelIndex_ >= 0) sheet->clickButtonAtIndex(sheet->cancelIndex_);
  });
  const gfx::Rect b = backdrop->bounds();
  // The panel sits kMargin above the bottom and starts one panel-plus-margin lower: window height
  // 568, panel 178 gives shown y 382 and start y 568, just below the window.
  const double width = b.width() - 2 * kMargin, height = panelHeight(width);
  const gfx::Rect shown{kMargin, b.height() - kMargin - height, width, height};
  // Keeps the panel the window's width and at its bottom when the window resizes.
  setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleTopMargin);
  setFrame(shown.offsetBy(0, height + kMargin));
  backdrop->addSubview(self);
  windowPtr->addSubview(backdrop);
  visible_ = true;
  backdrop->fadeIn(true);
  View::animate(kSlideDuration, [&] { setFrame(shown); });
  return true;
}

void ActionSheet::clickButtonAtIndex(int index) {
  if (!visible_ || index < 0 || index >= numberOfButtons()) return;
  // Holds the sheet alive in case the delegate or handler drops the last other reference.
  auto self = std::static_pointer_cast<ActionSheet>(shared_from_this());
  if (auto d = delegate()) d->clickedButtonAtIndex(*this, index);
  // Copied so the call outlives the handler replacing clickHandler_.
  if (auto handler = clickHandler_) handler(*this, index);
  dismissWithClickedButtonIndex(index, true);
}

void ActionSheet::dismissWithClickedButtonIndex(int, bool animated) {
  if (!visible_) return;
  // Cleared first so a second dismissal or click does nothing.
  visible_ = false;
  auto backdrop = backdrop_.lock();
  if (!backdrop) return;
  if (animated) {
    const gfx::Rect f = frame();
    // Slides back to the start position used by showInView.
    View::animate(kSlideDuration, [&] { setFrame(f.offsetBy(0, f.height() + kMargin)); });
  }
  backdrop->fadeOutAndRemove(animated);
}

void ActionSheet::layoutSubviews() {
  const double width = bounds().width();
  const double upper = groupHeight(width);
  group_->setHidden(upper <= 0);
  group_->setFrame({0, 0, width, upper});
  const double titleH = titleHeight(width);
  titleLabel_->setHidden(!title_);
  titleLabel_->setFrame({kTitlePadding, 0, std::max(0.0, width - 2 * kTitlePadding), titleH});

  // Rows start under the title (at 0 without one).
  double y = titleH;
  size_t line = 0;
  for (int i = 0; i < int(buttons_.size()); ++i) {
    if (i == cancelIndex_) continue;
    if (line < separators_.size()) {
      // A hairline above each button that has something above it.
      separators_[line]->setHidden(y <= 0);
      separators_[line++]->setFrame({0, y, width, 0.5});
    }
    buttons_[size_t(i)]->setFrame({0, y, width, kRowHeight});
    y += kRowHeight;
  }
  cancelGroup_->setHidden(cancelIndex_ < 0);
  if (cancelIndex_ >= 0) {
    // The cancel group sits a margin below the upper group, or at the top when that group is
    // empty.
    const double top = upper > 0 ? upper + kMargin : 0;
    cancelGroup_->setFrame({0, top, width, kRowHeight});
    if (auto cancel = buttonAtIndex(cancelIndex_)) cancel->setFrame({0, 0, width, kRowHeight});
  }
}

}  // namespace ui
