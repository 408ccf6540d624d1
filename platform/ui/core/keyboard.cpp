/*
 * Keeps the simulated keyboard's up/down state and height, computes its frames from the main
 * screen's bounds, and posts each will-notification at once and the matching did-notification
 * after kAnimationDuration through a single pending run-loop task. show and hide set visible_
 * before posting so observers already see the new state, and finishSlide flushes a pending
 * did-notification before any new slide starts. The user-info helpers write and read frames as
 * x/y/w/h objects, and drawKeyboard paints a key layout scaled to the current frame.
 */
#include "platform/ui/core/keyboard.h"

#include <cmath>
#include <utility>

#include "platform/foundation/notification_center.h"
#include "platform/foundation/singleton.h"
#include "platform/graphics/attributed_string.h"
#include "platform/graphics/font.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/core/window.h"

namespace ui {

fnd::Value rectValue(const gfx::Rect& rect) {
  return {{"x", rect.x()}, {"y", rect.y()}, {"w", rect.width()}, {"h", rect.height()}};
}

std::optional<gfx::Rect> rectFromValue(const fnd::Value& value) {
  if (!value.is_object()) return std::nullopt;
  double parts[4];
  const char* keys[4] = {"x", "y", "w", "h"};
  for (int i = 0; i < 4; ++i) {
    auto it = value.find(keys[i]);
    if (it == value.end() || !it->is_number()) return std::nullopt;
    parts[i] = it->get<double>();
  }
  return gfx::Rect(parts[0], parts[1], parts[2], parts[3]);
}

std::optional<gfx::Rect> keyboardFrame(const fnd::Value& userInfo, std::string_view key) {
  if (!userInfo.is_object()) return std::nullopt;
  auto it = userInfo.find(std::string(key));
  if (it == userInfo.end()) return std::nullopt;
  return rectFromValue(*it);
}

double keyboardAnimationDuration(const fnd::Value& userInfo) {
  if (!userInfo.is_object()) return 0;
  auto it = userInfo.find(kKeyboardAnimationDurationUserInfoKey);
  return it != userInfo.end() && it->is_number() ? it->get<double>() : 0;
}

int keyboardAnimationCurve(const fnd::Value& userInfo) {
  if (!userInfo.is_object()) return 0;
  auto it = userInfo.find(kKeyboardAnimationCurveUserInfoKey);
  // Only an integer counts: a curve stored as a floating-point number reads as 0.
  return it != userInfo.end() && it->is_number_integer() ? it->get<int>() : 0;
}

Keyboard& Keyboard::main() { return *fnd::Singleton<Keyboard>::get(); }

double Keyboard::defaultHeight() { return Screen::main().bounds().height() == 736 ? 226 : 216; }

double Keyboard::height() const { return height_ ? *height_ : defaultHeight(); }

gfx::Rect Keyboard::shownFrame() const {
  const gfx::Rect screen = Screen::main().bounds();
  // Example: a 375 by 667 screen with the default 216-point height gives (0, 451, 375, 216).
  return {0, screen.height() - height(), screen.width(), height()};
}

gfx::Rect Keyboard::hiddenFrame() const {
  const gfx::Rect screen = Screen::main().bounds();
  // Same size, with its top edge at the screen's bottom, so it sits just out of view.
  return {0, screen.height(), screen.width(), height()};
}

gfx::Rect Keyboard::frame() const { return visible_ ? shownFrame() : hiddenFrame(); }

void Keyboard::post(const char* name, const gfx::Rect& begin, const gfx::Rect& end) const {
  fnd::Value info = {{kKeyboardFrameBeginUserInfoKey, rectValue(begin)},
                     {kKeyboardFrameEndUserInfoKey, rectValue(end)},
                     {kKeyboardAnimationDurationUserInfoKey, kAnimationDuration},
                     {kKeyboardAnimationCurveUserInfoKey, kAnimationCurve}};
  fnd::NotificationCenter::defaultCenter()->post(name, {}, std::move(info));
}

void Keyboard::finishSlide() {
  // A new slide that starts before the last one ended announces the end of the last one first,
  // so every will-notification is followed by its did-notification.
  if (!pendingName_) return;
  // The did-notification is posted here, synchronously, instead of by the delayed task; clearing
  // pendingName_ also turns that task into a no-op should it still run.
  pendingDid_.cancel();
  const char* name = std::exchange(pendingName_, nullptr);
  post(name, pendingBegin_, pendingEnd_);
}

void Keyboard::scheduleDid(const char* name, const gfx::Rect& begin, const gfx::Rect& end) {
  pendingName_ = name;
  pendingBegin_ = begin;
  pendingEnd_ = end;
  // The delayed task holds only a weak pointer, so it does not keep the keyboard alive, and it
  // does nothing once the keyboard is gone or once finishSlide has posted the notification.
  std::weak_ptr<Keyboard> weak = weak_from_this();
  pendingDid_ = fnd::RunLoop::main().postDelayed(kAnimationDuration, [weak] {
    auto self = weak.lock();
    if (!self || !self->pendingName_) return;
    const char* did = std::exchange(self->pendingName_, nullptr);
    self->post(did, self->pendingBegin_, self->pendingEnd_);
  });
}

void Keyboard::show() {
  if (visible_) return;
  finishSlide();
  // Set before posting so that will-show observers already see isVisible() as true.
  visible_ = true;
  const gfx::Rect begin = hiddenFrame(), end = shownFrame();
  post(kKeyboardWillShowNotification, begin, end);
  // An observer may have taken the focus away (and the keyboard with it) meanwhile.
  if (!visible_) return;
  post(kKeyboardWillChangeFrameNotification, begin, end);
  // Checked again because a will-change-frame observer can hide the keyboard too; hide has then
  // already started its own slide.
  if (visible_) scheduleDid(kKeyboardDidShowNotification, begin, end);
}

void Keyboard::hide() {
  if (!visible_) return;
  finishSlide();
  visible_ = false;
  const gfx::Rect begin = shownFrame(), end = hiddenFrame();
  post(kKeyboardWillHideNotification, begin, end);
  // A will-hide observer may have shown the keyboard again; its show then scheduled did-show, and
  // no did-hide is scheduled.
  if (!visible_) scheduleDid(kKeyboardDidHideNotification, begin, end);
}

void Keyboard::setHeight(double height) {
  std::optional<double> wanted;
  // Zero, negative, NaN and infinite heights leave `wanted` empty, which falls back to
  // defaultHeight().
  if (std::isfinite(height) && height > 0) wanted = height;
  const gfx::Rect before = shownFrame();
  height_ = wanted;
  const gfx::Rect after = shownFrame();
  // While the keyboard is down, only the stored height changes; the next show uses it.
  if (!visible_ || before == after) return;
  post(kKeyboardWillChangeFrameNotification, before, after);
}

const char* returnKeyTitle(ReturnKeyType type) {
  switch (type) {
    case ReturnKeyType::Go: return "前往";
    case ReturnKeyType::Next: return "下一项";
    case ReturnKeyType::Search: return "搜索";
    case ReturnKeyType::Send: return "发送";
    case ReturnKeyType::Done: return "完成";
    // Default, and any value not listed, gets the default label.
    case ReturnKeyType::Default: break;
  }
  return "换行";
}

void drawKeyboard(gfx::DrawingContext& context, const Window& window) {
  const Keyboard& keyboard = Keyboard::main();
  if (!keyboard.isVisible()) return;
  auto* input = dynamic_cast<const TextInput*>(window.firstResponder().get());
  const ReturnKeyType returnKey = input ? input->returnKeyType() : ReturnKeyType::Default;
  const gfx::Rect frame = keyboard.frame();
  context.save();
  context.setFillColor(gfx::Color::rgb(209, 212, 217));
  context.fillRect(frame);

  // Four rows over the keyboard's height; letter keys as wide as ten fit in the top row.
  const double gap = 6, margin = 3, rowHeight = frame.height() / 4, keyHeight = rowHeight - 12;
  // Example: on a 375-point-wide screen, keyWidth = (375 - 6 - 54) / 10 = 31.5; with a 216-point
  // keyboard, rows are 54 points high, with 42-point keys starting 8 points into the row.
  const double keyWidth = (frame.width() - 2 * margin - 9 * gap) / 10;
  auto key = [&](double x, double row, double width, const std::string& label, double fontSize, bool light) {
    gfx::Path cap;
    const gfx::Rect box(x, frame.y() + row * rowHeight + 8, width, keyHeight);
    cap.addRoundedRect(box, 5);
    context.setFillColor(light ? gfx::Color::whiteColor() : gfx::Color::rgb(172, 179, 188));
    context.fill(cap);
    gfx::TextAttributes attributes;
    attributes.font = gfx::Font::systemFont(fontSize);
    attributes.foregroundColor = gfx::Color::black();
    attributes.paragraphStyle = gfx::ParagraphStyle{gfx::TextAlignment::Center, 0, gfx::LineBreakMode::TruncateTail};
    const gfx::AttributedString text(label, attributes);
    const double lineHeight = attributes.font->lineHeight();
    context.drawText(text, {box.x(), box.midY() - lineHeight / 2, box.width(), lineHeight}, 1);
  };
  const char* rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  for (int row = 0; row < 3; ++row) {
    const std::string letters = rows[row];
    const double width = double(letters.size()) * keyWidth + double(letters.size() - 1) * gap;
    // Each letter row is centred: the 9-key row at width 31.5 spans 9 × 31.5 + 8 × 6 = 331.5
    // points and starts 21.75 points in.
    double x = frame.x() + (frame.width() - width) / 2;
    for (char letter : letters) {
      key(x, row, keyWidth, std::string(1, letter), 20, true);
      x += keyWidth + gap;
    }
  }
  // Shift and delete sit at the ends of the third row and are drawn after its letters.
  const double side = 1.4 * keyWidth;
  key(frame.x() + margin, 2, side, "⇧", 16, false);
  key(frame.maxX() - margin - side, 2, side, "⌫", 16, false);
  const double wide = 2 * keyWidth + gap;
  key(frame.x() + margin, 3, wide, "123", 15, false);
  key(frame.maxX() - margin - wide, 3, wide, returnKeyTitle(returnKey), 15, false);
  // The space bar fills what the two wide keys and their gaps leave: 375 - 2 × (3 + 69 + 6) = 219
  // points in the example above.
  key(frame.x() + margin + wide + gap, 3, frame.width() - 2 * (margin + wide + gap), kSpaceKeyTitle, 15, true);
  context.restore();
}

}  // namespace ui
