/*
 * Factories build a bar button item holding only a custom view, or a title and an action, or an
 * image and an action. None of them installs a change handler; the bar showing the item sets one.
 * sendAction runs the item's action.
 */
#include "platform/ui/controls/navigation_item.h"

namespace ui {

BarButtonItemPtr BarButtonItem::withCustomView(ViewPtr view) {
  auto item = std::make_shared<BarButtonItem>();
  item->customView_ = std::move(view);
  return item;
}

BarButtonItemPtr BarButtonItem::withTitle(std::string title, Action action) {
  auto item = std::make_shared<BarButtonItem>();
  item->title_ = std::move(title);
  item->action_ = std::move(action);
  return item;
}

BarButtonItemPtr BarButtonItem::withImage(gfx::ImagePtr image, Action action) {
  auto item = std::make_shared<BarButtonItem>();
  item->image_ = std::move(image);
  item->action_ = std::move(action);
  return item;
}

void BarButtonItem::sendAction() {
  // A disabled item, or one with no action, does nothing when tapped.
  if (!enabled_ || !action_) return;
  Action action = action_;  // the action may replace itself
  action(*this);
}

}  // namespace ui
