#include "messages/MessageViewController.h"

#include "app/AppDelegate.h"
#include "app/KVTabBarController.h"
#include "app/PrivateHelperViewController.h"
#include "messages/PushHelpRow.h"
#include "platform/ui/navigation_controller.h"

namespace kv {

void MessageViewController::viewDidLoad() {
  PlaceholderViewController::viewDidLoad();
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  // Under the status bar and the navigation bar.
  view()->addSubview(PushHelpRow::make(64, view()->bounds().width(), [weak] {
    auto self = weak.lock();
    auto navigation = self ? self->navigationController() : nullptr;
    if (!navigation) return;
    auto help = std::make_shared<PrivateHelperViewController>(PrivateTypeNotifications);
    help->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(help, true);
  }));
}

void MessageViewController::viewWillDisappear(bool animated) {
  PlaceholderViewController::viewWillDisappear(animated);
  if (auto delegate = AppDelegate::shared()) delegate->tabBarController()->removeNewMessageBadge();
}

}  // namespace kv
