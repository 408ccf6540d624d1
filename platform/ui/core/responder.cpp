// The first responder: which view takes typing, how it changes hands, and when the keyboard
// rises and goes with it.
#include "platform/ui/core/responder.h"

#include <memory>

#include "platform/foundation/environment.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/core/keyboard.h"
#include "platform/ui/core/text_input.h"
#include "platform/ui/core/view.h"
#include "platform/ui/core/window.h"

namespace ui {

namespace {

// One focus for the whole app, as there is one keyboard. Views are held weakly; the address
// identifies the focused view while it is being destroyed (its weak handles are gone by then).
struct FocusState {
  std::weak_ptr<View> focused;
  const View* focusedAddress = nullptr;
  // The last request of a view outside any window.
  std::weak_ptr<View> pending;
};

// Never freed: views may be destroyed during static destruction, after any other static.
FocusState& focus() {
  static FocusState* state = [] {
    auto* s = new FocusState;
    fnd::Environment::addResetHook([s] { *s = FocusState{}; });
    return s;
  }();
  return *state;
}

bool takesTyping(const View* view) { return dynamic_cast<const TextInput*>(view) != nullptr; }

bool isPending(const View* view) {
  auto pending = focus().pending.lock();
  return pending && pending.get() == view;
}

}  // namespace

struct FocusTracker {
  // The keyboard is up exactly while a text input is first responder.
  static void updateKeyboard() {
    auto current = focus().focused.lock();
    if (current && takesTyping(current.get())) Keyboard::main().show();
    else Keyboard::main().hide();
  }

  // Takes the focus from `view` without asking it; the keyboard stays when `keepKeyboard`
  // (another view takes over).
  static void resign(View& view, bool keepKeyboard) {
    FocusState& f = focus();
    if (f.focusedAddress != &view) return;
    auto keep = view.weak_from_this().lock();  // the hook may release the view
    f.focused.reset();
    f.focusedAddress = nullptr;
    view.didResignFirstResponder();
    if (!keepKeyboard) updateKeyboard();
  }

  static void focusOn(View& view, const std::shared_ptr<View>& self) {
    FocusState& f = focus();
    if (isPending(&view)) f.pending.reset();
    f.focused = self;
    f.focusedAddress = &view;
    view.didBecomeFirstResponder();
    updateKeyboard();
  }
};

bool View::isFirstResponder() const {
  const FocusState& f = focus();
  return f.focusedAddress == this && !f.focused.expired();
}

bool View::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder()) return false;
  auto self = weak_from_this().lock();
  if (!self) return false;
  FocusState& f = focus();
  if (!window()) {
    f.pending = self;
    return true;
  }
  if (auto current = f.focused.lock()) {
    if (!current->canResignFirstResponder()) return false;
    FocusTracker::resign(*current, /*keepKeyboard=*/true);
    // The old responder's hooks may have focused yet another view; that one stays.
    if (f.focused.lock()) return false;
  }
  FocusTracker::focusOn(*this, self);
  return true;
}

bool View::resignFirstResponder() {
  if (!isFirstResponder()) {
    if (isPending(this)) focus().pending.reset();
    return true;
  }
  if (!canResignFirstResponder()) return false;
  FocusTracker::resign(*this, /*keepKeyboard=*/false);
  return true;
}

bool View::endEditing(bool force) {
  FocusState& f = focus();
  if (auto pending = f.pending.lock(); pending && pending->isDescendantOf(this)) f.pending.reset();
  auto current = f.focused.lock();
  if (!current || !current->isDescendantOf(this)) return true;
  if (!force) return current->resignFirstResponder();
  FocusTracker::resign(*current, /*keepKeyboard=*/false);
  return true;
}

std::shared_ptr<View> Window::firstResponder() const {
  auto current = focus().focused.lock();
  return current && current->window() == this ? current : nullptr;
}

namespace detail {

void responderTreeDidMoveToWindow(View& top) {
  FocusState& f = focus();
  if (auto current = f.focused.lock(); current && current->isDescendantOf(&top))
    FocusTracker::resign(*current, /*keepKeyboard=*/false);
  if (auto pending = f.pending.lock(); pending && pending->isDescendantOf(&top) && pending->window()) {
    f.pending.reset();
    pending->becomeFirstResponder();
  }
}

void responderWillBeDestroyed(const View* view) {
  FocusState& f = focus();
  if (f.focusedAddress != view) return;
  f.focused.reset();
  f.focusedAddress = nullptr;
  // No notifications from inside a destructor: the keyboard follows on the next turn.
  if (fnd::RunLoop::isMainThread()) fnd::RunLoop::main().post([] { FocusTracker::updateKeyboard(); });
}

}  // namespace detail

}  // namespace ui
