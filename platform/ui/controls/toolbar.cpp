/*
 * Keeps the bar's items and rebuilds one view per item lazily during layout. setItems and every
 * item's change handler only mark the views stale and request layout. layoutSubviews rebuilds them
 * when they are stale or the tint has changed, then centres each one in an equal slot. The
 * background is restyled and sent to the back on each pass so the item views stay above it.
 */
#include "platform/ui/controls/toolbar.h"

namespace ui {

Toolbar::Toolbar(const gfx::Rect& frame) : View(frame), background_(std::make_shared<detail::BarBackgroundView>()) {
  addSubview(background_);
}

void Toolbar::setItems(std::vector<BarButtonItemPtr> items) {
  // Nulls are dropped before storing, so views_ ends up with one view per stored item.
  std::erase(items, nullptr);
  items_ = std::move(items);
  std::weak_ptr<View> weak = weak_from_this();
  for (const auto& item : items_)
    item->setChangeHandler([weak] {
      // The handler holds the bar weakly, so an item does not keep the bar alive; a change after
      // the bar is gone is ignored.
      if (auto bar = std::static_pointer_cast<Toolbar>(weak.lock())) bar->itemsChanged();
    });
  itemsChanged();
}

void Toolbar::itemsChanged() {
  stale_ = true;
  setNeedsLayout();
}

ViewPtr Toolbar::itemView(size_t index) const { return index < views_.size() ? views_[index] : nullptr; }

void Toolbar::setBarTintColor(std::optional<gfx::Color> color) {
  barTint_ = color;
  setNeedsLayout();
}

void Toolbar::setTintColor(std::optional<gfx::Color> color) {
  tint_ = color;
  setNeedsLayout();
}

void Toolbar::setTranslucent(bool translucent) {
  translucent_ = translucent;
  setNeedsLayout();
}

void Toolbar::setBackgroundImage(gfx::ImagePtr image) {
  backgroundImage_ = std::move(image);
  setNeedsLayout();
}

void Toolbar::setShadowImage(gfx::ImagePtr image) {
  shadowImage_ = std::move(image);
  setNeedsLayout();
}

gfx::Size Toolbar::sizeThatFits(gfx::Size size) const { return {size.width, kHeight}; }

void Toolbar::layoutSubviews() {
  const gfx::Rect b = bounds();
  background_->setLook({barTint_, translucent_, backgroundImage_, shadowImage_, true});
  background_->place(b);
  sendSubviewToBack(background_.get());

  const gfx::Color tint = tintColor();
  if (stale_ || tint != viewsTint_) {
    for (const auto& view : views_)
      if (view && view->superview() == this) view->removeFromSuperview();
    views_.clear();
    // Each view is built with the current tint, which is why a tint change forces a rebuild.
    for (const auto& item : items_) views_.push_back(detail::barButtonItemView(item, tint));
    viewsTint_ = tint;
    stale_ = false;
  }
  if (views_.empty()) return;
  // Example: width 320 with 4 items gives slots of 80; a 30-wide view at index 2 gets x = 160 + 25
  // = 185.
  const double slot = b.width() / double(views_.size());
  for (size_t i = 0; i < views_.size(); ++i) {
    const ViewPtr& view = views_[i];
    // Newly built views join the bar here, on the first pass after a rebuild.
    if (view->superview() != this) addSubview(view);
    const gfx::Size s = view->frame().size;
    view->setFrame(
        {b.x() + slot * double(i) + (slot - s.width) / 2, b.y() + (b.height() - s.height) / 2, s.width, s.height});
  }
}

}  // namespace ui
