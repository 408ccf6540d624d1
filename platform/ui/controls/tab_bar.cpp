/*
 * Lays out a tab bar as a background view, a selection indicator and one TabBarButton per item in
 * equal-width slots. Each button rebuilds its image, title and badge in layoutSubviews from its
 * item and from the bar's tints, which it reaches through a weak reference. Item edits reach the
 * bar through each item's change handler, which marks every button for layout. A tap goes from a
 * button's TouchUpInside action to the bar's tapped, which passes the slot index to the tap
 * handler. The selection is an index in selected_, with kNoSelection for none.
 */
#include "platform/ui/controls/tab_bar.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
constexpr gfx::Color kDefaultUnselectedTint = gfx::Color::rgb(146, 146, 146);
// Before the item's insets move it, the image area spans y 4 to 34 of each slot.
constexpr double kImageAreaTop = 4, kImageAreaHeight = 30;
constexpr double kTitleBottomMargin = 3;  // from the title's bottom to the bar's
}  // namespace

// --- Badge -----------------------------------------------------------------------------------------

TabBarBadgeView::TabBarBadgeView() : View({0, 0, kHeight, kHeight}), label_(std::make_shared<Label>()) {
  setBackgroundColor(kColor);
  // A corner radius of half the height rounds the ends, so at its minimum width the bubble is a
  // circle.
  layer().setCornerRadius(kHeight / 2);
  // With interaction off, touches on the bubble go to the slot beneath it.
  setUserInteractionEnabled(false);
  label_->setFont(gfx::Font::systemFont(13));
  label_->setTextColor(gfx::Color::whiteColor());
  label_->setTextAlignment(gfx::TextAlignment::Center);
  addSubview(label_);
}

void TabBarBadgeView::setText(const std::string& text) {
  label_->setText(text);
  // The width is the text's width rounded up plus 10, but never below 18. A text 8 wide gives 18;
  // a text 22 wide gives 32.
  const double width = std::max(kHeight, std::ceil(label_->sizeThatFits({0, 0}).width) + 10);
  // The origin is kept here; TabBarButton::layoutSubviews positions the bubble after calling
  // setText.
  setFrame({frame().x(), frame().y(), width, kHeight});
  setNeedsLayout();
}

void TabBarBadgeView::layoutSubviews() { label_->setFrame(bounds()); }

// --- One slot ------------------------------------------------------------------------------------------

TabBarButton::TabBarButton(std::shared_ptr<TabBarItem> item, TabBar& bar)
    : item_(std::move(item)),
      bar_(bar.weak_from_this()),
      imageView_(std::make_shared<ImageView>()),
      titleLabel_(std::make_shared<Label>()) {
  titleLabel_->setFont(gfx::Font::systemFont(10));
  titleLabel_->setTextAlignment(gfx::TextAlignment::Center);
  addSubview(imageView_);
  addSubview(titleLabel_);
  // The action holds the bar only weakly and does nothing once the bar is gone.
  std::weak_ptr<View> weakBar = bar_;
  addAction(nullptr, ControlEvent::TouchUpInside, [weakBar](Control& sender) {
    if (auto bar = std::static_pointer_cast<TabBar>(weakBar.lock()))
      bar->tapped(static_cast<const TabBarButton&>(sender));
  });
}

std::shared_ptr<TabBar> TabBarButton::bar() const { return std::static_pointer_cast<TabBar>(bar_.lock()); }

std::shared_ptr<TabBarBadgeView> TabBarButton::badgeView() const {
  // Returns null while the badge is detached, because layoutSubviews keeps badge_ after removing
  // it from the view.
  return badge_ && badge_->superview() == this ? badge_ : nullptr;
}

gfx::Rect TabBarButton::imageRect() const {
  // The selected image is used only while selected and only if the item has one; otherwise the
  // plain image is used.
  const gfx::ImagePtr& image = isSelected() && item_->selectedImage() ? item_->selectedImage() : item_->image();
  if (!image) return {};
  const gfx::Rect area = gfx::Rect(0, kImageAreaTop, bounds().width(), kImageAreaHeight).insetBy(item_->imageInsets());
  gfx::Size size = image->size();
  if (size.width > area.width() || size.height > area.height()) {
    // The image is fitted by its tighter side: a 40×40 image in a 60×30 area scales by 0.5 to
    // 20×20. If insets make the area negative, std::max gives a zero size instead of a negative
    // one.
    const double scale = std::min(area.width() / size.width, area.height() / size.height);
    size = {size.width * std::max(0.0, scale), size.height * std::max(0.0, scale)};
  }
  return {area.midX() - size.width / 2, area.midY() - size.height / 2, size.width, size.height};
}

void TabBarButton::layoutSubviews() {
  auto owner = bar();
  // Once the bar is gone, both states fall back to the default bar tint.
  const gfx::Color tint = owner ? (isSelected() ? owner->tintColor() : owner->unselectedItemTintColor())
                                : kDefaultBarTintColor;
  const gfx::ImagePtr& image = isSelected() && item_->selectedImage() ? item_->selectedImage() : item_->image();
  imageView_->setImage(detail::barImage(image, tint, true));
  imageView_->setFrame(imageRect());

  titleLabel_->setText(item_->title());
  titleLabel_->setTextColor(tint);
  const double titleHeight = std::ceil(titleLabel_->sizeThatFits({0, 0}).height);
  const TitleOffset offset = item_->titlePositionAdjustment();
  // The title sits 3 points above the slot's bottom, shifted by the item's offset. In a 49-point
  // slot a 12-point title has its top at 34 plus the vertical offset.
  titleLabel_->setFrame({offset.horizontal, bounds().height() - kTitleBottomMargin - titleHeight + offset.vertical,
                         bounds().width(), titleHeight});
  titleLabel_->setHidden(item_->title().empty());

  if (const auto& badge = item_->badgeValue()) {
    // The badge view is created once and reused; removing it later only detaches it.
    if (!badge_) badge_ = std::make_shared<TabBarBadgeView>();
    if (badge_->superview() != this) addSubview(badge_);
    badge_->setText(*badge);
    gfx::Rect anchor = imageView_->frame();
    // Without an image, the badge is anchored to the 30-point square centred at the top of the
    // slot, where an image would be.
    if (!image)
      anchor = {bounds().width() / 2 - kImageAreaHeight / 2, kImageAreaTop, kImageAreaHeight, kImageAreaHeight};
    // setText has already set the width, so the frame reuses it. The bubble starts 8 points left
    // of the anchor's right edge and 2 points above its top.
    badge_->setFrame({anchor.maxX() - 8, anchor.minY() - 2, badge_->frame().width(), TabBarBadgeView::kHeight});
  } else if (badge_ && badge_->superview() == this) {
    badge_->removeFromSuperview();
  }
}

// --- The bar ------------------------------------------------------------------------------------------------

TabBar::TabBar(const gfx::Rect& frame)
    : View(frame),
      background_(std::make_shared<detail::BarBackgroundView>()),
      indicator_(std::make_shared<ImageView>()) {
  addSubview(background_);
  addSubview(indicator_);
  indicator_->setHidden(true);
}

void TabBar::setItems(std::vector<std::shared_ptr<TabBarItem>> items) {
  // Null items are dropped before slots are made, so items_ and buttons_ match index for index.
  std::erase(items, nullptr);
  for (const auto& button : buttons_) button->removeFromSuperview();
  buttons_.clear();
  items_ = std::move(items);
  std::weak_ptr<View> weak = weak_from_this();
  for (const auto& item : items_) {
    auto button = std::make_shared<TabBarButton>(item, *this);
    buttons_.push_back(button);
    addSubview(button);
    // This replaces the item's single change handler. An item moved here from another bar stops
    // notifying that bar.
    item->setChangeHandler([weak] {
      if (auto bar = std::static_pointer_cast<TabBar>(weak.lock())) bar->itemChanged();
    });
  }
  // A kept selection past the new end becomes none.
  if (selected_ != kNoSelection && selected_ >= items_.size()) selected_ = kNoSelection;
  // With kNoSelection no index equals selected_, so every button ends up unselected.
  for (size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setSelected(i == selected_);
  setNeedsLayout();
}

void TabBar::itemChanged() {
  // Only the buttons relayout, since each rebuilds its look from its item and the bar's tints; the
  // slots themselves do not change.
  for (const auto& button : buttons_) button->setNeedsLayout();
}

void TabBar::setSelectedIndex(size_t index) {
  // kNoSelection, the largest size_t, also takes this branch.
  if (index >= items_.size()) index = kNoSelection;
  selected_ = index;
  for (size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setSelected(i == selected_);
  setNeedsLayout();
}

std::shared_ptr<TabBarItem> TabBar::selectedItem() const {
  return selected_ < items_.size() ? items_[selected_] : nullptr;
}

std::shared_ptr<TabBarButton> TabBar::buttonAtIndex(size_t index) const {
  return index < buttons_.size() ? buttons_[index] : nullptr;
}

void TabBar::tapped(const TabBarButton& button) {
  // A linear search by address turns the button back into its index. A button no longer in
  // buttons_ matches none and reports nothing.
  for (size_t i = 0; i < buttons_.size(); ++i)
    if (buttons_[i].get() == &button) {
      // The handler is copied before the call, so it stays alive even if the call replaces it
      // through setTapHandler.
      if (auto handler = tapHandler_) handler(i);
      return;
    }
}

void TabBar::setTintColor(std::optional<gfx::Color> color) {
  tint_ = color;
  // A tint change only restyles the buttons, so itemChanged's per-button relayout is enough.
  itemChanged();
}

gfx::Color TabBar::unselectedItemTintColor() const { return unselectedTint_.value_or(kDefaultUnselectedTint); }

void TabBar::setUnselectedItemTintColor(std::optional<gfx::Color> color) {
  unselectedTint_ = color;
  itemChanged();
}

void TabBar::setBarTintColor(std::optional<gfx::Color> color) {
  barTint_ = color;
  // Bar tint, translucency and the images are applied to the background in layoutSubviews, so
  // these setters only schedule a layout.
  setNeedsLayout();
}

void TabBar::setTranslucent(bool translucent) {
  translucent_ = translucent;
  setNeedsLayout();
}

void TabBar::setBackgroundImage(gfx::ImagePtr image) {
  backgroundImage_ = std::move(image);
  setNeedsLayout();
}

void TabBar::setShadowImage(gfx::ImagePtr image) {
  shadowImage_ = std::move(image);
  setNeedsLayout();
}

void TabBar::setSelectionIndicatorImage(gfx::ImagePtr image) {
  indicatorImage_ = std::move(image);
  setNeedsLayout();
}

gfx::Size TabBar::sizeThatFits(gfx::Size size) const { return {size.width, kHeight}; }

void TabBar::layoutSubviews() {
  const gfx::Rect b = bounds();
  background_->setLook({barTint_, translucent_, backgroundImage_, shadowImage_, true});
  background_->place(b);
  // Sent to the back on every layout, so it stays behind the indicator and the buttons.
  sendSubviewToBack(background_.get());

  // Slots are equal: a 375-wide bar with 4 buttons gives 93.75 each.
  const double slot = buttons_.empty() ? 0 : b.width() / double(buttons_.size());
  for (size_t i = 0; i < buttons_.size(); ++i)
    buttons_[i]->setFrame({b.x() + slot * double(i), b.y(), slot, b.height()});

  // Hidden when there is no image or no selection in range; kNoSelection is always out of range.
  indicator_->setHidden(!indicatorImage_ || selected_ >= buttons_.size());
  if (!indicator_->isHidden()) {
    const gfx::Size size = indicatorImage_->size();
    indicator_->setImage(indicatorImage_);
    // Centred in the selected slot and resting on the bottom edge. With slot 93.75, index 1 and a
    // 60×40 image, x is 110.625 and the top is maxY - 40.
    indicator_->setFrame(
        {b.x() + slot * double(selected_) + (slot - size.width) / 2, b.maxY() - size.height, size.width, size.height});
  }
}

}  // namespace ui
