/*
 * Builds and shows an alert box. The constructor fixes the button titles, with cancel at index 0
 * when given. show turns the titles into buttons, sizes and centres the box inside a new modal
 * backdrop added to the key window, and fades it in. Taps come back through clickButtonAtIndex,
 * which tells the delegate, then the click handler, and then dismisses by fading the backdrop out.
 * Layout and drawing share textHeight and displayOrder, so the text block, the button rows and the
 * hairlines line up: two buttons form one side-by-side row, and any other count is stacked.
 */
#include "platform/ui/controls/alert_view.h"

#include <cmath>

#include "platform/ui/core/window.h"

namespace ui {

namespace {
constexpr double kPadding = 20;     // around the texts
constexpr double kTextSpacing = 4;  // between the title and the message
constexpr double kSideInset = 16;   // left and right of the texts
constexpr gfx::Color kAlertButtonColor = gfx::Color::rgb(0, 122, 255);
constexpr gfx::Color kAlertSeparator = gfx::Color{0, 0, 0, 0.2};
}  // namespace

AlertView::AlertView(std::string title, std::string message, std::optional<std::string> cancelButtonTitle,
                     std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)),
      message_(std::move(message)),
      titleLabel_(std::make_shared<Label>()),
      messageLabel_(std::make_shared<Label>()) {
  // With a cancel title the cancel button takes index 0 and the other buttons start at 1; without
  // one, cancelIndex_ stays -1.
  if (cancelButtonTitle) {
    cancelIndex_ = 0;
    buttonTitles_.push_back(std::move(*cancelButtonTitle));
  }
  for (auto& t : otherButtonTitles) buttonTitles_.push_back(std::move(t));

  setBackgroundColor(gfx::Color::white(0.97));
  layer().setCornerRadius(13);
  setClipsToBounds(true);
  for (const auto& label : {titleLabel_, messageLabel_}) {
    label->setNumberOfLines(0);
    label->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    label->setTextAlignment(gfx::TextAlignment::Center);
    addSubview(label);
  }
  titleLabel_->setFont(gfx::Font::boldSystemFont(17));
  titleLabel_->setText(title_);
  messageLabel_->setFont(gfx::Font::systemFont(13));
  messageLabel_->setText(message_);
}

int AlertView::addButtonWithTitle(std::string title) {
  // Button views are only built by show, so a title added while shown would have no view; it is
  // refused with -1.
  if (visible_) return -1;
  buttonTitles_.push_back(std::move(title));
  setNeedsDisplay();
  return int(buttonTitles_.size()) - 1;
}

std::string AlertView::buttonTitleAtIndex(int index) const {
  return index >= 0 && index < numberOfButtons() ? buttonTitles_[size_t(index)] : std::string();
}

int AlertView::firstOtherButtonIndex() const {
  // Index 0 is the cancel button when there is one, so the first other button is 1. With only a
  // cancel button, 1 is out of range and -1 is returned.
  const int first = cancelIndex_ == 0 ? 1 : 0;
  return first < numberOfButtons() ? first : -1;
}

std::shared_ptr<Button> AlertView::buttonAtIndex(int index) const {
  return index >= 0 && size_t(index) < buttons_.size() ? buttons_[size_t(index)] : nullptr;
}

std::vector<int> AlertView::displayOrder() const {
  std::vector<int> order;
  for (int i = 0; i < numberOfButtons(); ++i)
    if (i != cancelIndex_) order.push_back(i);
  // Example: cancel at 0 with others A and B gives three buttons, ordered A(1), B(2), cancel(0)
  // and stacked. With only A, the order is cancel(0), A(1), side by side.
  if (cancelIndex_ >= 0) {
    // Side by side the cancel button comes first (left); stacked it comes last.
    if (numberOfButtons() == 2) order.insert(order.begin(), cancelIndex_);
    else order.push_back(cancelIndex_);
  }
  return order;
}

bool AlertView::show() {
  auto window = Window::keyWindow();
  if (!window || visible_) return false;
  // A shared pointer to itself is needed to put the alert under the backdrop, so the alert must
  // already be held by a shared_ptr.
  auto self = std::static_pointer_cast<AlertView>(shared_from_this());

  // Button views are rebuilt on each show from the current titles, which drops any left from an
  // earlier showing.
  for (const auto& button : buttons_) button->removeFromSuperview();
  buttons_.clear();
  std::weak_ptr<AlertView> weak = self;
  for (int i = 0; i < numberOfButtons(); ++i) {
    auto button = detail::modalButton(buttonTitles_[size_t(i)],
                                      i == cancelIndex_ ? gfx::Font::boldSystemFont(17) : gfx::Font::systemFont(17),
                                      kAlertButtonColor);
    // The action holds the alert weakly, so the button the alert owns does not keep it alive. Each
    // action captures its own index i.
    button->addAction(this, ControlEvent::TouchUpInside, [weak, i](Control&) {
      if (auto alert = weak.lock()) alert->clickButtonAtIndex(i);
    });
    buttons_.push_back(button);
    addSubview(button);
  }

  auto backdrop = std::make_shared<ModalBackdrop>(window->bounds());
  backdrop_ = backdrop;
  // The height is measured at kWidth, then the box is centred in the backdrop. For example, a 270
  // x 200 box in a 390 x 844 backdrop lands at (60, 322).
  const gfx::Size size = sizeThatFits({kWidth, 0});
  setFrame({(backdrop->bounds().width() - size.width) / 2, (backdrop->bounds().height() - size.height) / 2, size.width,
            size.height});
  // Flexible margins on all four sides keep the box centred when its backdrop changes size.
  setAutoresizingMask(Autoresizing::FlexibleLeftMargin | Autoresizing::FlexibleRightMargin |
                      Autoresizing::FlexibleTopMargin | Autoresizing::FlexibleBottomMargin);
  backdrop->addSubview(self);
  window->addSubview(backdrop);
  visible_ = true;
  backdrop->fadeIn(true);
  return true;
}

void AlertView::clickButtonAtIndex(int index) {
  if (!visible_ || index < 0 || index >= numberOfButtons()) return;
  // The strong self keeps the alert alive while the delegate or handler runs, even if they drop
  // their last reference to it.
  auto self = std::static_pointer_cast<AlertView>(shared_from_this());
  if (auto d = delegate()) d->clickedButtonAtIndex(*this, index);
  if (auto handler = clickHandler_) handler(*this, index);
  dismissWithClickedButtonIndex(index, true);
}

void AlertView::dismissWithClickedButtonIndex(int, bool animated) {
  // Clearing visible_ first makes repeated dismissals, and clicks after dismissal, do nothing.
  if (!visible_) return;
  visible_ = false;
  if (auto backdrop = backdrop_.lock()) backdrop->fadeOutAndRemove(animated);
}

double AlertView::textHeight() const {
  const double width = kWidth - 2 * kSideInset;
  double height = kPadding;
  // Each text that is present adds its wrapped height, rounded up; the spacing applies only when
  // both texts are present. A 22-point title and a 32-point message give 20 + 22 + 4 + 32 + 20 =
  // 98.
  if (!title_.empty()) height += std::ceil(titleLabel_->sizeThatFits({width, 0}).height);
  if (!title_.empty() && !message_.empty()) height += kTextSpacing;
  if (!message_.empty()) height += std::ceil(messageLabel_->sizeThatFits({width, 0}).height);
  return height + kPadding;
}

gfx::Size AlertView::sizeThatFits(gfx::Size) const {
  const int n = numberOfButtons();
  // Two buttons share one row; any other count takes one row per button. So 3 buttons add 132 and
  // 2 buttons add 44.
  const double buttons = n == 0 ? 0 : (n == 2 ? kButtonHeight : kButtonHeight * n);
  return {kWidth, textHeight() + buttons};
}

void AlertView::layoutSubviews() {
  const double width = bounds().width() - 2 * kSideInset;
  double y = kPadding;
  const double titleHeight = title_.empty() ? 0 : std::ceil(titleLabel_->sizeThatFits({width, 0}).height);
  titleLabel_->setFrame({kSideInset, y, width, titleHeight});
  y += titleHeight + (title_.empty() || message_.empty() ? 0 : kTextSpacing);
  const double messageHeight = message_.empty() ? 0 : std::ceil(messageLabel_->sizeThatFits({width, 0}).height);
  messageLabel_->setFrame({kSideInset, y, width, messageHeight});

  const double top = textHeight();
  const auto order = displayOrder();
  const double full = bounds().width();
  for (size_t k = 0; k < order.size(); ++k) {
    // Before show has built the buttons, buttons_ is shorter than the titles, and those indices
    // are skipped.
    const auto& button = buttons_.size() > size_t(order[k]) ? buttons_[size_t(order[k])] : nullptr;
    if (!button) continue;
    // Side by side, the k-th button in display order takes the left or right half. Stacked, each
    // button takes a full-width row below the previous one.
    if (order.size() == 2) button->setFrame({full / 2 * double(k), top, full / 2, kButtonHeight});
    else button->setFrame({0, top + kButtonHeight * double(k), full, kButtonHeight});
  }
}

void AlertView::drawRect(gfx::DrawingContext& context, const gfx::Rect&) {
  // Hairlines above each row of buttons and between two side by side.
  const int n = numberOfButtons();
  if (n == 0) return;
  const double hairline = 0.5, top = textHeight(), full = bounds().width();
  context.setFillColor(kAlertSeparator);
  // The rows match sizeThatFits: one row for two buttons, else one per button, each starting at
  // textHeight plus its row offset.
  const int rows = n == 2 ? 1 : n;
  for (int r = 0; r < rows; ++r) context.fillRect({0, top + kButtonHeight * r, full, hairline});
  if (n == 2) context.fillRect({full / 2, top, hairline, kButtonHeight});
}

}  // namespace ui
