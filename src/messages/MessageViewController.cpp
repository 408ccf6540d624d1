#include "messages/MessageViewController.h"

#include <algorithm>

#include "app/AppDelegate.h"
#include "app/KVTabBarController.h"

namespace kv {

void MessageViewController::viewDidLoad() {
  PlaceholderViewController::viewDidLoad();
  activityView_ = std::make_shared<HomeActivityView>(view()->bounds());
  view()->addSubview(activityView_);
}

void MessageViewController::viewDidLayoutSubviews() {
  PlaceholderViewController::viewDidLayoutSubviews();
  // The list starts below whatever else the screen shows, and so needs no room for the bar.
  double top = 64;
  for (const auto& subview : view()->subviews())
    if (subview != activityView_ && !subview->isHidden()) top = std::max(top, subview->frame().maxY() + 10);
  const gfx::Rect bounds = view()->bounds();
  activityView_->setFrame({0, top, bounds.width(), std::max(0.0, bounds.height() - top)});
  activityView_->tableView()->setFrame(activityView_->bounds());
  const gfx::EdgeInsets insets{0, 0, 49, 0};
  activityView_->tableView()->setContentInset(insets);
  activityView_->tableView()->setScrollIndicatorInsets(insets);
}

void MessageViewController::viewWillDisappear(bool animated) {
  PlaceholderViewController::viewWillDisappear(animated);
  if (auto delegate = AppDelegate::shared()) delegate->tabBarController()->removeNewMessageBadge();
}

}  // namespace kv
