/*
 * Sends typed text, return and backspace to whatever text input is a window's first responder,
 * looking it up afresh before every key so that a focus change caused by one key steers the next.
 */
#include "platform/ui/core/key_typing.h"

#include <algorithm>

#include "platform/graphics/text_boundaries.h"

namespace ui {

TypingTarget typingTarget(Window& window) {
  auto responder = window.firstResponder();
  auto* input = dynamic_cast<TextInput*>(responder.get());
  if (!input) return {};
  return {std::move(responder), input};
}

std::vector<std::string> typedCharacters(const std::string& text) {
  std::vector<std::string> out;
  size_t end = text.size();
  while (end > 0) {
    size_t start = gfx::previousCharacterBoundary(text, end);
    // A boundary that does not move back would loop forever; one byte is taken instead, so each
    // step shrinks `end`.
    if (start >= end) start = end - 1;
    out.push_back(text.substr(start, end - start));
    end = start;
  }
  // The pieces were collected from the end backwards.
  std::reverse(out.begin(), out.end());
  return out;
}

size_t typeText(Window& window, const std::string& text) {
  const auto pieces = typedCharacters(text);
  for (size_t i = 0; i < pieces.size(); ++i) {
    TypingTarget target = typingTarget(window);
    if (!target) return i;
    target.input->insertText(pieces[i]);
  }
  return pieces.size();
}

bool pressReturnKey(Window& window) {
  TypingTarget target = typingTarget(window);
  if (!target) return false;
  target.input->pressReturn();
  return true;
}

int pressBackspace(Window& window, int count) {
  int pressed = 0;
  // A count of zero or less skips the loop and returns 0.
  for (; pressed < count; ++pressed) {
    TypingTarget target = typingTarget(window);
    if (!target || !target.input->hasText()) break;
    target.input->deleteBackward();
  }
  return pressed;
}

}  // namespace ui
