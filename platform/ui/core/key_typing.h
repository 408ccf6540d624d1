#pragma once
// Key presses as the keyboard sends them to a window: typing goes to the window's first
// responder through its ui::TextInput. The automation driver and the desktop window host both
// type through these, so a script and a person at the keyboard reach the app the same way.
// Main thread only.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/ui/core/text_input.h"
#include "platform/ui/core/view.h"
#include "platform/ui/core/window.h"

namespace ui {

// The view taking typing in a window and its text input; both null when the first responder
// is not a text input (or there is none). `view` keeps the input alive while it is used.
struct TypingTarget {
  ViewPtr view;
  TextInput* input = nullptr;
  explicit operator bool() const { return input != nullptr; }
};
TypingTarget typingTarget(Window& window);

// `text` cut into the pieces a keyboard types one at a time: whole characters as a person sees
// them (an emoji with its modifiers, a letter with its accents). Any thread.
std::vector<std::string> typedCharacters(const std::string& text);

// Types `text` into the window's first responder one character at a time, asking the window
// for its first responder before each one, so a return that moves the focus sends the rest to
// the next input. Returns how many characters were typed: fewer than typedCharacters(text)
// holds when nothing (or nothing any more) takes typing.
size_t typeText(Window& window, const std::string& text);
// Presses the return key on the first responder; false when nothing takes typing.
bool pressReturnKey(Window& window);
// Presses backspace up to `count` times on the first responder, stopping when it has no text
// left (or stops taking typing). Returns how many presses reached an input; a negative count
// presses nothing.
int pressBackspace(Window& window, int count = 1);

}  // namespace ui
