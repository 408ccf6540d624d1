/*
 * Simulates the on-screen keyboard at the bottom of the main screen. show and hide slide it
 * between a frame just below the screen and one resting on its bottom edge. The will-notifications
 * are posted at once, and the matching did-notification after kAnimationDuration on the main run
 * loop. Payloads carry begin and end frames as x/y/w/h objects plus duration and curve, and the
 * free functions read them back, giving nothing or 0 for malformed input.
 */
#include "platform/ui/keyboard.h"

#include <cmath>
#include <utility>

#include "platform/foundation/notification_center.h"
#include "platform/foundation/singleton.h"
#include "platform/ui/screen.h"

namespace ui {

fnd::Value rectValue(const gfx::Rect& rect) {
  return {{"x", rect.x()}, {"y", rect.y()}, {"w", rect.width()}, {"h", rect.height()}};
}

// All four keys must be numbers, or the whole frame is rejected. Integer values are accepted as
// well.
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

// A missing or non-numeric duration reads as 0.
double keyboardAnimationDuration(const fnd::Value& userInfo) {
  if (!userInfo.is_object()) return 0;
  auto it = userInfo.find(kKeyboardAnimationDurationUserInfoKey);
  return it != userInfo.end() && it->is_number() ? it->get<double>() : 0;
}

// Only integer values count; a fractional curve reads as 0.
int keyboardAnimationCurve(const fnd::Value& userInfo) {
  if (!userInfo.is_object()) return 0;
  auto it = userInfo.find(kKeyboardAnimationCurveUserInfoKey);
  return it != userInfo.end() && it->is_number_integer() ? it->get<int>() : 0;
}

Keyboard& Keyboard::main() { return *fnd::Singleton<Keyboard>::get(); }

double Keyboard::defaultHeight() { return Screen::main().bounds().height() == 736 ? 226 : 216; }

double Keyboard::height() const { return height_ ? *height_ : defaultHeight(); }

gfx::Rect Keyboard::shownFrame() const {
  const gfx::Rect screen = Screen::main().bounds();
  // Example: on a 320x568 screen with height 216, the shown frame is at y 352, 320 wide and 216
  // tall.
  return {0, screen.height() - height(), screen.width(), height()};
}

gfx::Rect Keyboard::hiddenFrame() const {
  const gfx::Rect screen = Screen::main().bounds();
  // Same size as the shown frame, lying just below the bottom edge.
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
  // The timer is cancelled so the did-notification posted here is not posted again later.
  pendingDid_.cancel();
  const char* name = std::exchange(pendingName_, nullptr);
  post(name, pendingBegin_, pendingEnd_);
}

void Keyboard::scheduleDid(const char* name, const gfx::Rect& begin, const gfx::Rect& end) {
  pendingName_ = name;
  pendingBegin_ = begin;
  pendingEnd_ = end;
  // The timer holds only a weak reference, so a pending slide does not keep the keyboard alive.
  std::weak_ptr<Keyboard> weak = weak_from_this();
  pendingDid_ = fnd::RunLoop::main().postDelayed(kAnimationDuration, [weak] {
    auto self = weak.lock();
    // A null pendingName_ means finishSlide already posted this did-notification.
    if (!self || !self->pendingName_) return;
    const char* did = std::exchange(self->pendingName_, nullptr);
    self->post(did, self->pendingBegin_, self->pendingEnd_);
  });
}

void Keyboard::show() {
  if (visible_) return;
  finishSlide();
  visible_ = true;
  const gfx::Rect begin = hiddenFrame(), end = shownFrame();
  post(kKeyboardWillShowNotification, begin, end);
  // An observer may have taken the focus away (and the keyboard with it) meanwhile.
  if (!visible_) return;
  post(kKeyboardWillChangeFrameNotification, begin, end);
  // The recheck covers an observer of the change notification hiding the keyboard; then no
  // did-show is scheduled.
  if (visible_) scheduleDid(kKeyboardDidShowNotification, begin, end);
}

void Keyboard::hide() {
  if (!visible_) return;
  finishSlide();
  visible_ = false;
  const gfx::Rect begin = shownFrame(), end = hiddenFrame();
  post(kKeyboardWillHideNotification, begin, end);
  // If an observer showed it again, no did-hide is scheduled.
  if (!visible_) scheduleDid(kKeyboardDidHideNotification, begin, end);
}

void Keyboard::setHeight(double height) {
  std::optional<double> wanted;
  // A non-finite or non-positive height clears the override, so defaultHeight applies again.
  if (std::isfinite(height) && height > 0) wanted = height;
  const gfx::Rect before = shownFrame();
  height_ = wanted;
  const gfx::Rect after = shownFrame();
  // While hidden, or if the frame is unchanged, nothing is posted.
  if (!visible_ || before == after) return;
  post(kKeyboardWillChangeFrameNotification, before, after);
}

}  // namespace ui
