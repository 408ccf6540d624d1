#pragma once
// What the view hierarchy tells the first responder machinery (internal to platform/ui).
namespace ui {

class View;

namespace detail {

// `top`'s tree joined, left or changed its window: a first responder inside it resigns (it is
// no longer where it was focused), and a remembered request inside it that now has a window
// is carried out.
void responderTreeDidMoveToWindow(View& top);
// `view` is being destroyed: when it was first responder, the focus is gone, and the keyboard
// goes on the next turn of the run loop unless a text input has taken the focus by then.
void responderWillBeDestroyed(const View* view);

}  // namespace detail
}  // namespace ui
