#include "camera/CameraViewController.h"

#include "Managers/GlobalManager/GlobalManager.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/navigation_item.h"

namespace kv {

void CameraViewController::viewDidLoad() {
  PlaceholderViewController::viewDidLoad();
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::withTitle("取消", [weak](auto&&...) {
    if (auto self = std::dynamic_pointer_cast<CameraViewController>(weak.lock())) self->cancel();
  }));
}

void CameraViewController::viewWillAppear(bool animated) {
  PlaceholderViewController::viewWillAppear(animated);
  GlobalManager::sharedManager()->setIsTakingPhoto(true);
}

void CameraViewController::cancel() {
  GlobalManager::sharedManager()->setIsTakingPhoto(false);
  if (auto navigation = navigationController()) navigation->dismissViewController(true);
}

}  // namespace kv
