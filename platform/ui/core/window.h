#pragma once
// The window: the root view of what is on screen, with the root view controller's slot and the
// status bar's state. Main thread only.
#include <memory>
#include <vector>

#include "platform/foundation/result.h"
#include "platform/ui/core/touch.h"
#include "platform/ui/core/view.h"

namespace ui {

class ViewController;
class TouchDispatcher;

enum class StatusBarStyle {
  Default,       // dark content, for light backgrounds
  LightContent,  // light content, for dark backgrounds
};

class Window : public View {
 public:
  // The status bar's height in points when it is shown.
  static constexpr double kStatusBarHeight = 20;

  // A window covering the main screen's bounds. Hidden until made visible.
  Window();
  explicit Window(const gfx::Rect& frame);

  std::string className() const override { return "Window"; }
  Window* window() const override { return const_cast<Window*>(this); }

  // The key window (the one that takes typing), or null when there is none or it was released.
  static std::shared_ptr<Window> keyWindow();
  // Makes this window the key window.
  void makeKeyWindow();
  // Makes this window the key window and shows it.
  void makeKeyAndVisible();
  bool isKeyWindow() const;
  // The first responder in this window (the view taking typing), or null.
  std::shared_ptr<View> firstResponder() const;

  // --- The root view controller and showing the window ---
  // (The two below are defined with the controllers, in controllers/view_controller.cpp: the
  // window sits below them and knows them by name only.)

  // The controller whose view fills the window.
  const std::shared_ptr<ViewController>& rootViewController() const { return rootViewController_; }
  // Takes the old root controller's view out of the window and puts the new one's view in at
  // the back (loading it), sized to the window and following its size. While the window is
  // shown the old controller disappears and the new one appears. Nothing when it is the same
  // controller.
  void setRootViewController(std::shared_ptr<ViewController> controller);
  // The screen in front: the root view controller, or the last one presented over it (following
  // each presented controller to the one presented over it); null without a root.
  std::shared_ptr<ViewController> frontmostViewController() const;
  // Shows or hides the window. Showing it makes the controllers whose views are in it appear;
  // hiding it makes them disappear.
  void setHidden(bool hidden) override;

  bool isStatusBarHidden() const { return statusBarHidden_; }
  // Shows or hides the status bar; the root views of the controllers in the window lay out
  // again (bars under the status bar move with it).
  void setStatusBarHidden(bool hidden);
  StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
  void setStatusBarStyle(StatusBarStyle style) { statusBarStyle_ = style; }
  // The status bar's rect in window coordinates: the top 20 points over the window's width;
  // an empty rect while it is hidden.
  gfx::Rect statusBarFrame() const;

  // --- Touches (touch_dispatcher.cpp) ---

  // One finger's change in a touch event: which finger (any number that names it while it is
  // down), what it did, and where, in window coordinates.
  struct TouchInput {
    int finger = 0;
    Touch::Phase phase = Touch::Phase::Began;
    gfx::Point location;
  };
  // Delivers one touch event at the run loop's current time. A finger coming down is bound to
  // the view hit-tested under it (after a layout pass) until it lifts; the recognisers of that
  // view and of its ancestors see each change first, then the view (unless a recogniser delays
  // or cancels its touches). Stationary fingers are skipped. A finger may change more than once
  // in one call (a press and its release that arrived in the same frame): its changes are
  // delivered in order, each as its own event. An error, and nothing delivered, for a finger
  // that comes down while down, or moves or lifts while up. Main thread.
  fnd::Status sendTouches(const std::vector<TouchInput>& inputs);
  // One finger's change as its own event.
  fnd::Status sendTouch(Touch::Phase phase, gfx::Point location, int finger = 0);
  // Cancels every touch in progress (the system took the screen away). Main thread.
  void cancelAllTouches();

 private:
  std::shared_ptr<TouchDispatcher> touchDispatcher_;

  std::shared_ptr<ViewController> rootViewController_;
  bool statusBarHidden_ = false;
  StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
};

}  // namespace ui
