#pragma once
// What the view hierarchy tells the view controllers (internal to platform/ui). The views sit
// below the controllers and know them only by name: these are defined with the controllers
// (controllers/view_controller.cpp).
namespace ui {

class View;
class ViewController;

namespace detail {

// Called by the view and window code around changes of what is on screen: every controller
// whose root view lies in `root`'s tree (root included), parents first, is told the tree is about
// to be on screen or off it, then that the change is done.
void controllersWillChangeScreen(View& root, bool onScreen);
void controllersDidChangeScreen(View& root);
// Around a layout pass of `controller`'s root view.
void controllerWillLayoutSubviews(ViewController& controller);
void controllerDidLayoutSubviews(ViewController& controller);

}  // namespace detail
}  // namespace ui
