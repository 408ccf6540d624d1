#pragma once
// The root five-tab shell: home, discover, the camera tab, messages and the user's profile.
// The camera tab is never selected (a tap presents the camera); the tabs whose root screen is
// the messages list or the user's profile need a signed-in user; a double tap on the selected tab posts "NotificationTabBarItemDoubleTap";
// the messages tab shows "new" images while unread messages wait. Main thread only.
#include <memory>

#include "platform/graphics/image.h"
#include "platform/ui/controllers/tab_bar_controller.h"
#include "platform/ui/gestures/gesture_recognizer.h"

namespace kv {

// A tab item whose images are drawn as they are (never tinted), without a title, its icon
// 6 points lower.
class KVTabBarItem : public ui::TabBarItem {
 public:
  KVTabBarItem(gfx::ImagePtr image, gfx::ImagePtr selectedImage);
};

// Stands for the camera tab; never shown.
class CenterPlaceholderViewController : public ui::ViewController {
 public:
  std::string className() const override { return "CenterPlaceholderViewController"; }
};

class KVTabBarController : public ui::TabBarController,
                           public ui::TabBarControllerDelegate,
                           public ui::GestureRecognizerDelegate {
 public:
  std::string className() const override { return "KVTabBarController"; }

  void viewDidLoad() override;

  // `image` with a solid stripe of `indicatorSize` in the accent colour along its bottom.
  static gfx::ImagePtr mergeIndicatorImage(const gfx::ImagePtr& image, gfx::Size indicatorSize);
  // The selected item's slot in tab-bar coordinates.
  gfx::Rect doubleTapLocationFrame() const;
  void handleDoubleTap(ui::GestureRecognizer& recognizer);

  bool showNewMessageBadge() const { return showNewMessageBadge_; }
  void addNewMessageBadge();
  void removeNewMessageBadge();

  // ui::GestureRecognizerDelegate
  bool shouldReceiveTouch(ui::GestureRecognizer& recognizer, const ui::Touch& touch) override;
  // ui::TabBarControllerDelegate
  bool shouldSelectViewController(ui::TabBarController& tabBarController,
                                  const ui::ViewControllerPtr& controller) override;
  void didSelectViewController(ui::TabBarController&, const ui::ViewControllerPtr&) override {}

 private:
  void setMessageItemImages(const char* normal, const char* selected);

  bool showNewMessageBadge_ = false;
  std::shared_ptr<ui::GestureRecognizer> doubleTap_;
};

}  // namespace kv
