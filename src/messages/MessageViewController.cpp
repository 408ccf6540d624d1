#include "messages/MessageViewController.h"

#include "app/AppDelegate.h"
#include "app/KVTabBarController.h"

namespace kv {

void MessageViewController::viewWillDisappear(bool animated) {
  PlaceholderViewController::viewWillDisappear(animated);
  if (auto delegate = AppDelegate::shared()) delegate->tabBarController()->removeNewMessageBadge();
}

}  // namespace kv
