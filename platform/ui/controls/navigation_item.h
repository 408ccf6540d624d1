#pragma once
// What a screen shows in the navigation bar while it is on top of a navigation stack (its
// title or title view, the buttons at the left and right, whether the back button shows) and
// the buttons that go there. Plain data read by the navigation bar. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/image.h"
#include "platform/ui/core/view.h"

namespace ui {

class BarButtonItem;
using BarButtonItemPtr = std::shared_ptr<BarButtonItem>;

// A button of a navigation bar: either a custom view the app built (usually a button, which
// handles its own touches) or a title or image drawn by the bar, which calls the item's action
// when tapped.
class BarButtonItem {
 public:
  using Action = std::function<void(BarButtonItem& sender)>;

  BarButtonItem() = default;
  virtual ~BarButtonItem() = default;
  BarButtonItem(const BarButtonItem&) = delete;
  BarButtonItem& operator=(const BarButtonItem&) = delete;

  // An item showing `view` as it is (its frame size is kept; the bar places it).
  static BarButtonItemPtr withCustomView(ViewPtr view);
  // An item the bar draws as `title`, calling `action` when tapped.
  static BarButtonItemPtr withTitle(std::string title, Action action = {});
  // An item the bar draws as `image`, calling `action` when tapped.
  static BarButtonItemPtr withImage(gfx::ImagePtr image, Action action = {});

  const ViewPtr& customView() const { return customView_; }
  void setCustomView(ViewPtr view) {
    customView_ = std::move(view);
    changed();
  }
  const std::string& title() const { return title_; }
  void setTitle(std::string title) {
    title_ = std::move(title);
    changed();
  }
  const gfx::ImagePtr& image() const { return image_; }
  void setImage(gfx::ImagePtr image) {
    image_ = std::move(image);
    changed();
  }
  // A disabled item is drawn dimmed and sends no action. Enabled by default.
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) {
    enabled_ = enabled;
    changed();
  }
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }

  const Action& action() const { return action_; }
  void setAction(Action action) { action_ = std::move(action); }
  // Target-action with the target held weakly: once the target is gone the item does nothing.
  template <class T>
  void setTarget(const std::shared_ptr<T>& target, void (T::*method)(BarButtonItem&)) {
    std::weak_ptr<T> weak = target;
    setAction([weak, method](BarButtonItem& sender) {
      if (auto self = weak.lock()) ((*self).*method)(sender);
    });
  }
  // What a tap does: calls the action with this item. Nothing when disabled or without one.
  void sendAction();

  // --- For the bar showing the item: called after each change of what the item shows (custom
  // view, title, image, enabled), so the bar can lay out again. One handler; null for none. ---
  void setChangeHandler(std::function<void()> handler) { changeHandler_ = std::move(handler); }

 private:
  void changed() const {
    if (changeHandler_) changeHandler_();
  }

  ViewPtr customView_;
  std::string title_;
  gfx::ImagePtr image_;
  bool enabled_ = true;
  int tag_ = 0;
  Action action_;
  std::function<void()> changeHandler_;
};

// The navigation bar's content for one screen.
class NavigationItem {
 public:
  NavigationItem() = default;
  explicit NavigationItem(std::string title) : title_(std::move(title)) {}
  NavigationItem(const NavigationItem&) = delete;
  NavigationItem& operator=(const NavigationItem&) = delete;

  // Shown centred in the bar when there is no title view; empty shows nothing.
  const std::string& title() const { return title_; }
  void setTitle(std::string title) {
    title_ = std::move(title);
    changed();
  }
  // Shown centred in the bar instead of the title; null for none.
  const ViewPtr& titleView() const { return titleView_; }
  void setTitleView(ViewPtr view) {
    titleView_ = std::move(view);
    changed();
  }
  // The item at the left; while there is one it replaces the back button.
  const BarButtonItemPtr& leftBarButtonItem() const { return left_; }
  void setLeftBarButtonItem(BarButtonItemPtr item) {
    left_ = std::move(item);
    changed();
  }
  const BarButtonItemPtr& rightBarButtonItem() const { return right_; }
  void setRightBarButtonItem(BarButtonItemPtr item) {
    right_ = std::move(item);
    changed();
  }
  // Whether the bar leaves out its back button for this screen. False by default.
  bool hidesBackButton() const { return hidesBackButton_; }
  void setHidesBackButton(bool hides) {
    hidesBackButton_ = hides;
    changed();
  }
  // What the back button shows while the next screen is on top: its title (else this item's
  // title) and image (drawn after the back arrow instead of the title). Null: this item's title.
  const BarButtonItemPtr& backBarButtonItem() const { return back_; }
  void setBackBarButtonItem(BarButtonItemPtr item) {
    back_ = std::move(item);
    changed();
  }

  // --- For the bar showing the item: called after each change of what it shows. One handler;
  // null for none. ---
  void setChangeHandler(std::function<void()> handler) { changeHandler_ = std::move(handler); }

 private:
  void changed() const {
    if (changeHandler_) changeHandler_();
  }

  std::string title_;
  ViewPtr titleView_;
  BarButtonItemPtr left_, right_, back_;
  bool hidesBackButton_ = false;
  std::function<void()> changeHandler_;
};

}  // namespace ui
