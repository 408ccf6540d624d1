/*
 * Implements the five-slot tab shell. viewDidLoad selects the first tab, draws the selection
 * indicator, and makes the controller both its own tab delegate and the delegate of a double-tap
 * recognizer on the bar. shouldReceiveTouch limits that recognizer to the selected item's slot,
 * and handleDoubleTap checks the slot again before posting. shouldSelectViewController turns the
 * camera slot into a presented camera and makes the messages and profile tabs require a login. The
 * badge pair swaps the fourth item's images only when the badge state actually changes.
 */
#include "app/KVTabBarController.h"

#include "Managers/AccountManager.h"
#include "Managers/AppConstants.h"
#include "base/ImageHelpers.h"
#include "base/Style.h"
#include "camera/CameraViewController.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/graphics/bitmap_context.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/gestures/tap_gesture_recognizer.h"

namespace kv {

namespace {

// Returns null when no image has that name; otherwise returns a copy that is never tinted.
gfx::ImagePtr untinted(const char* name) {
  auto image = gfx::Image::named(name);
  return image ? image->withRenderingMode(gfx::ImageRenderingMode::AlwaysOriginal) : nullptr;
}

}  // namespace

KVTabBarItem::KVTabBarItem(gfx::ImagePtr image, gfx::ImagePtr selectedImage)
    : ui::TabBarItem(
          "", image ? image->withRenderingMode(gfx::ImageRenderingMode::AlwaysOriginal) : nullptr,
          selectedImage ? selectedImage->withRenderingMode(gfx::ImageRenderingMode::AlwaysOriginal) : nullptr) {
  // Moves the title 15 points down. The insets (top 6, bottom -6) move the icon 6 points lower
  // without resizing it.
  setTitlePositionAdjustment({0, 15});
  setImageInsets({6, 0, -6, 0});
}

void KVTabBarController::viewDidLoad() {
  ui::TabBarController::viewDidLoad();
  setSelectedIndex(0);

  const gfx::Size bar = tabBar()->frame().size;
  // The slot is one fifth of the bar for five items: a 375-point bar gives 75-point slots.
  const gfx::Size slot{bar.width / 5, bar.height};
  // A clear slot-sized image with a 4-point accent stripe at its bottom becomes the background
  // drawn behind the selected item.
  tabBar()->setSelectionIndicatorImage(mergeIndicatorImage(imageWithColor(gfx::Color::clear(), slot), {slot.width, 4}));

  auto self = std::static_pointer_cast<KVTabBarController>(shared_from_this());
  setDelegate(std::shared_ptr<ui::TabBarControllerDelegate>(self, self.get()));

  // The action holds only a weak reference, so the recognizer, kept by the bar and by doubleTap_,
  // does not keep the controller alive.
  std::weak_ptr<KVTabBarController> weak = self;
  auto doubleTap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& recognizer) {
    if (auto strong = weak.lock()) strong->handleDoubleTap(recognizer);
  });
  doubleTap->setNumberOfTapsRequired(2);
  doubleTap->setDelegate(std::shared_ptr<ui::GestureRecognizerDelegate>(self, self.get()));
  tabBar()->addGestureRecognizer(doubleTap);
  doubleTap_ = doubleTap;
}

gfx::ImagePtr KVTabBarController::mergeIndicatorImage(const gfx::ImagePtr& image, gfx::Size indicatorSize) {
  if (!image) return nullptr;
  const gfx::Size size = image->size();
  // Drawing at the source's scale keeps the stripe sharp on dense screens. When no context can be
  // made, the source is returned without a stripe.
  auto bitmap = gfx::BitmapContext::create(size, image->scale());
  if (!bitmap) return image;
  gfx::DrawingContext& context = bitmap->context();
  context.drawImage(*image, {0, 0, size.width, size.height});
  context.setFillColor(style::kAccent);
  // The stripe starts at the left edge and sits on the bottom: a 75x49 slot with a 75x4 indicator
  // is filled from y 45 to 49.
  context.fillRect({0, size.height - indicatorSize.height, indicatorSize.width, indicatorSize.height});
  return bitmap->image();
}

// Splits the bar evenly among the view controllers. With 5 tabs on a 375-point bar and index 3
// selected, this gives x 225 and width 75. With no tabs or no selection it returns an empty rect.
gfx::Rect KVTabBarController::doubleTapLocationFrame() const {
  const gfx::Size bar = tabBar()->frame().size;
  const size_t count = viewControllers().size();
  if (count == 0 || selectedIndex() == kNoSelection) return {};
  const double width = bar.width / static_cast<double>(count);
  return {width * static_cast<double>(selectedIndex()), 0, width, bar.height};
}

bool KVTabBarController::shouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch& touch) {
  // Touches outside the selected item's slot are withheld, so only double taps on that item are
  // counted.
  return doubleTapLocationFrame().contains(touch.locationInView(tabBar().get()));
}

void KVTabBarController::handleDoubleTap(ui::GestureRecognizer& recognizer) {
  auto* tap = dynamic_cast<ui::TapGestureRecognizer*>(&recognizer);
  // Ignores calls from any recognizer other than a two-tap tap recognizer, and any state other
  // than Recognized.
  if (!tap || tap->numberOfTapsRequired() != 2 || recognizer.state() != ui::GestureRecognizer::State::Recognized)
    return;
  // Checks again against the slot as it is now, using the location the recognizer reports for the
  // whole gesture.
  if (!doubleTapLocationFrame().contains(recognizer.locationInView(tabBar().get()))) return;
  fnd::NotificationCenter::defaultCenter()->post(NotificationTabBarItemDoubleTap);
}

void KVTabBarController::setMessageItemImages(const char* normal, const char* selected) {
  // The messages item belongs to the fourth view controller (index 3). With three or fewer tabs,
  // nothing changes.
  if (viewControllers().size() <= 3) return;
  const auto& item = viewControllers()[3]->tabBarItem();
  item->setImage(untinted(normal));
  item->setSelectedImage(untinted(selected));
}

void KVTabBarController::addNewMessageBadge() {
  // Repeated calls are cheap: the images are reloaded only when the state flips.
  if (showNewMessageBadge_) return;
  showNewMessageBadge_ = true;
  setMessageItemImages("tabbar_message_new_normal", "tabbar_message_new_selected");
}

void KVTabBarController::removeNewMessageBadge() {
  if (!showNewMessageBadge_) return;
  showNewMessageBadge_ = false;
  setMessageItemImages("tabbar_message_normal", "tabbar_message_selected");
}

bool KVTabBarController::shouldSelectViewController(ui::TabBarController&, const ui::ViewControllerPtr& controller) {
  // Selecting the tab that is already selected is refused.
  if (controller == selectedViewController()) return false;

  // The camera slot is never selected. The upload and topic defaults are cleared, then the camera
  // is presented in its own navigation stack.
  if (std::dynamic_pointer_cast<CenterPlaceholderViewController>(controller)) {
    auto defaults = fnd::UserDefaults::standard();
    defaults->setBool(UDKeyNameUploadInTopic, false);
    defaults->setBool(UDKeyNameCreateTopic, false);
    defaults->removeObjectForKey(UDKeyNameTopicData);
    auto camera = ui::NavigationController::withRootViewController(std::make_shared<CameraViewController>());
    presentViewController(camera, true);
    return false;
  }

  // The tab's root screen says whose tab it is; what is pushed on top of it does not (a picture
  // over the messages list, another user's profile over home).
  ui::ViewControllerPtr root = controller;
  if (auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(controller)) {
    const auto& stack = navigation->viewControllers();
    // An empty stack gives no root, and the switch is then allowed.
    root = stack.empty() ? nullptr : stack.front();
  }
  if (root) {
    const std::string name = root->className();
    // The match is by className string, not by type. A refused switch shows the login popup and
    // the current tab stays selected.
    if ((name == "MessageViewController" || name == "ProfileViewController") &&
        !AccountManager::sharedManager()->isAlreadyLogged()) {
      AccountManager::sharedManager()->showLoginPopView();
      return false;
    }
  }
  return true;
}

}  // namespace kv
