#include "messages/MessageViewController.h"

#include <algorithm>
#include <vector>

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
  // What else the screen shows moves up under the bar, and the list fills the rest below it (so
  // it needs no room for the bar).
  constexpr double kBarBottom = 64, kGap = 16;
  std::vector<ui::ViewPtr> others;
  for (const auto& subview : view()->subviews())
    if (subview != activityView_ && !subview->isHidden()) others.push_back(subview);
  double top = kBarBottom;
  if (!others.empty()) {
    double first = others.front()->frame().minY();
    for (const auto& other : others) first = std::min(first, other->frame().minY());
    for (const auto& other : others) {
      gfx::Rect frame = other->frame();
      frame.origin.y += kBarBottom + kGap - first;
      other->setFrame(frame);
      top = std::max(top, frame.maxY() + kGap);
    }
  }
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
