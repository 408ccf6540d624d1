#include "messages/MessageViewController.h"

#include <algorithm>
#include <vector>

#include "app/AppDelegate.h"
#include "app/KVTabBarController.h"
#include "app/PrivateHelperViewController.h"
#include "platform/ui/navigation_controller.h"

namespace kv {

namespace {
constexpr double kBarBottom = 64, kGap = 16;
}

void MessageViewController::viewDidLoad() {
  PlaceholderViewController::viewDidLoad();
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  helpRow_ = PushHelpRow::make(kBarBottom, view()->bounds().width(), [weak] {
    auto self = weak.lock();
    auto navigation = self ? self->navigationController() : nullptr;
    if (!navigation) return;
    auto help = std::make_shared<PrivateHelperViewController>(PrivateTypeNotifications);
    help->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(help, true);
  });
  view()->addSubview(helpRow_);
  activityView_ = std::make_shared<HomeActivityView>(view()->bounds());
  view()->addSubview(activityView_);
}

void MessageViewController::viewDidLayoutSubviews() {
  PlaceholderViewController::viewDidLayoutSubviews();
  // The help row right under the bar while it shows, the screen's note below it, and the list
  // fills the rest (so it needs no room for the bar).
  double top = kBarBottom;
  if (!helpRow_->isHidden()) {
    helpRow_->setFrame({0, top, view()->bounds().width(), PushHelpRow::kHeight});
    top = helpRow_->frame().maxY();
  }
  std::vector<ui::ViewPtr> notes;
  for (const auto& subview : view()->subviews())
    if (subview != activityView_ && subview != helpRow_ && !subview->isHidden()) notes.push_back(subview);
  if (!notes.empty()) {
    double first = notes.front()->frame().minY();
    for (const auto& note : notes) first = std::min(first, note->frame().minY());
    double bottom = top;
    for (const auto& note : notes) {
      gfx::Rect frame = note->frame();
      frame.origin.y += top + kGap - first;
      note->setFrame(frame);
      bottom = std::max(bottom, frame.maxY() + kGap);
    }
    top = bottom;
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
