/*
 * Gives every screen the common background and sets the bars before each appearance. It also
 * supplies the back item and image right items.
 */
#include "base/BaseViewController.h"

#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/navigation_item.h"
#include "platform/ui/core/window.h"

namespace kv {

ui::BarButtonItemPtr makeBackItem(std::function<void(ui::Control& sender)> pressed) {
  auto image = gfx::Image::named("nav_left_back");
  auto button = std::make_shared<ui::Button>();
  button->setImage(image, ui::ControlStates::Normal);
  button->setImage(image, ui::ControlStates::Highlighted);
  button->sizeToFit();
  button->addAction(button.get(), ui::ControlEvent::TouchUpInside, std::move(pressed));
  return ui::BarButtonItem::withCustomView(button);
}

void BaseViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setAutomaticallyAdjustsScrollViewInsets(false);
  view()->setBackgroundColor(kBaseBackgroundColor);
}

void BaseViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  if (auto window = ui::Window::keyWindow()) {
    window->setStatusBarHidden(false);
    window->setStatusBarStyle(ui::StatusBarStyle::Default);
  }
  // Shown without animation whatever `animated` is, so the bar is in place as the screen appears.
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
}

void BaseViewController::setLeftBackItem() {
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  // The handler holds the controller weakly, so the button never keeps it alive and a press after
  // it is gone does nothing. The cast recovers the BaseViewController from the ViewController that
  // weak_from_this returns.
  navigationItem()->setLeftBarButtonItem(makeBackItem([weak](ui::Control& sender) {
    if (auto self = std::dynamic_pointer_cast<BaseViewController>(weak.lock())) self->backItemPressed(&sender);
  }));
}

void BaseViewController::backItemPressed(ui::Control*) {
  auto navigation = navigationController();
  if (!navigation) return;
  // A navigation controller holding only one screen cannot pop it, so the whole stack is dismissed
  // instead.
  if (navigation->viewControllers().size() == 1) navigation->dismissViewController(true);
  else navigation->popViewController(true);
}

std::shared_ptr<ui::Button> BaseViewController::setRightItemWithImage(gfx::ImagePtr image,
                                                                      std::function<void()> action) {
  return setRightItemWithImage(image, image, std::move(action));
}

std::shared_ptr<ui::Button> BaseViewController::setRightItemWithImage(gfx::ImagePtr image,
                                                                      gfx::ImagePtr highlightedImage,
                                                                      std::function<void()> action) {
  // A null image gives a 0×0 button; otherwise the button is exactly the image's size.
  const gfx::Size size = image ? image->size() : gfx::Size{0, 0};
  auto button = std::make_shared<ui::Button>(gfx::Rect{0, 0, size.width, size.height});
  button->setImage(image, ui::ControlStates::Normal);
  button->setImage(highlightedImage ? highlightedImage : image, ui::ControlStates::Highlighted);
  // The action is moved into the handler and checked on each press, so an empty function is
  // allowed.
  button->addAction(this, ui::ControlEvent::TouchUpInside, [action = std::move(action)](ui::Control&) {
    if (action) action();
  });
  navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(button));
  return button;
}

}  // namespace kv
