#include "camera/CameraViewController.h"

#include "Managers/GlobalManager/GlobalManager.h"
#include "platform/ui/navigation_bar.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/navigation_item.h"

namespace kv {

namespace {
constexpr gfx::Color kCameraBarTint = gfx::Color::rgb(91, 77, 74);
}  // namespace

void CameraViewController::viewDidLoad() {
  PlaceholderViewController::viewDidLoad();
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::withTitle("取消", [weak](auto&&...) {
    if (auto self = std::dynamic_pointer_cast<CameraViewController>(weak.lock())) self->cancel();
  }));
}

void CameraViewController::viewWillAppear(bool animated) {
  PlaceholderViewController::viewWillAppear(animated);
  // The camera's own bar draws its cancel item in the app's body text colour, not the
  // system's blue.
  if (auto navigation = navigationController()) navigation->navigationBar()->setTintColor(kCameraBarTint);
  GlobalManager::sharedManager()->setIsTakingPhoto(true);
}

void CameraViewController::cancel() {
  GlobalManager::sharedManager()->setIsTakingPhoto(false);
  if (auto navigation = navigationController()) navigation->dismissViewController(true);
}

}  // namespace kv
