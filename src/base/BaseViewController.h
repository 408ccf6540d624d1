#pragma once
// The base of the app's screens: the common background, the status bar and navigation bar put
// back on screen whenever the screen is about to appear, and the back item and image bar items.
// Subclasses override viewDidLoad / viewWillAppear and call the base first. Main thread only.
#include <functional>
#include <memory>

#include "base/Style.h"
#include "platform/graphics/image.h"
#include "platform/ui/controllers/view_controller.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/navigation_item.h"

namespace kv {

inline constexpr gfx::Color kBaseBackgroundColor = style::kBackground;

// The app's back item: a "nav_left_back" button (the same image when highlighted), sized to
// fit, calling `pressed` on touch-up-inside.
ui::BarButtonItemPtr makeBackItem(std::function<void(ui::Control& sender)> pressed);

class BaseViewController : public ui::ViewController {
 public:
  std::string className() const override { return "BaseViewController"; }

  // No automatic scroll-view insets (each screen sets its own); the common background.
  void viewDidLoad() override;
  // Shows the status bar (default style) and the navigation bar, none animated.
  void viewWillAppear(bool animated) override;

  // Installs a "nav_left_back" button as the left bar item; it calls backItemPressed.
  void setLeftBackItem();
  // Dismisses the navigation controller when this screen is its only one (it was presented),
  // else pops, animated.
  virtual void backItemPressed(ui::Control* sender);
  // Installs an image button (`highlightedImage` in the highlighted state; `image` when null)
  // as the right bar item, running `action` on touch-up-inside. Returns the button.
  std::shared_ptr<ui::Button> setRightItemWithImage(gfx::ImagePtr image, std::function<void()> action);
  std::shared_ptr<ui::Button> setRightItemWithImage(gfx::ImagePtr image, gfx::ImagePtr highlightedImage,
                                                    std::function<void()> action);
};

}  // namespace kv
