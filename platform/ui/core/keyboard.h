#pragma once
// The simulated on-screen keyboard. It rises while a text field or text view is first
// responder and goes when none is, announcing each move on the default notification centre
// the way the phone does, so screens can make room for it:
//
//   rising:  "UIKeyboardWillShowNotification", "UIKeyboardWillChangeFrameNotification" at once,
//            "UIKeyboardDidShowNotification" when the 0.25 s slide is over (on the run loop);
//   going:   "UIKeyboardWillHideNotification" at once, "UIKeyboardDidHideNotification" 0.25 s
//            later;
//   resized while up (setHeight): "UIKeyboardWillChangeFrameNotification".
//
// Every one carries no object and a user info with the keys below: the begin and end frames
// in screen coordinates (rects written as {"x", "y", "w", "h"} objects; read them with
// keyboardFrame), the slide's duration (0.25) and its animation curve (7, the phone's keyboard
// curve). The keyboard is 216 points high at the bottom of the screen (226 on the 736-point
// screen). Moving the focus from one text input to another leaves it where it is and posts
// nothing. Main thread only.
#include <memory>
#include <optional>
#include <string_view>

#include "platform/foundation/run_loop.h"
#include "platform/foundation/value.h"
#include "platform/graphics/drawing_context.h"
#include "platform/graphics/geometry.h"
#include "platform/ui/core/text_input.h"

namespace ui {

class Window;

inline constexpr char kKeyboardWillShowNotification[] = "UIKeyboardWillShowNotification";
inline constexpr char kKeyboardDidShowNotification[] = "UIKeyboardDidShowNotification";
inline constexpr char kKeyboardWillHideNotification[] = "UIKeyboardWillHideNotification";
inline constexpr char kKeyboardDidHideNotification[] = "UIKeyboardDidHideNotification";
inline constexpr char kKeyboardWillChangeFrameNotification[] = "UIKeyboardWillChangeFrameNotification";

inline constexpr char kKeyboardFrameBeginUserInfoKey[] = "UIKeyboardFrameBeginUserInfoKey";
inline constexpr char kKeyboardFrameEndUserInfoKey[] = "UIKeyboardFrameEndUserInfoKey";
inline constexpr char kKeyboardAnimationDurationUserInfoKey[] = "UIKeyboardAnimationDurationUserInfoKey";
inline constexpr char kKeyboardAnimationCurveUserInfoKey[] = "UIKeyboardAnimationCurveUserInfoKey";

// A rect as the user info holds it: {"x": .., "y": .., "w": .., "h": ..}.
fnd::Value rectValue(const gfx::Rect& rect);
// The rect of such an object; none when `value` is not an object with four numbers.
std::optional<gfx::Rect> rectFromValue(const fnd::Value& value);
// The frame under `key` (begin or end frame) of a keyboard notification's user info; none when
// it is missing or malformed.
std::optional<gfx::Rect> keyboardFrame(const fnd::Value& userInfo, std::string_view key);
// The slide's duration in seconds; 0 when missing or not a number.
double keyboardAnimationDuration(const fnd::Value& userInfo);
// The slide's animation curve; 0 when missing or not an integer.
int keyboardAnimationCurve(const fnd::Value& userInfo);

class Keyboard : public std::enable_shared_from_this<Keyboard> {
 public:
  static constexpr double kAnimationDuration = 0.25;
  static constexpr int kAnimationCurve = 7;

  // The keyboard of the current environment (a new test starts with it down). Main thread.
  static Keyboard& main();

  // Whether the keyboard is up (from the will-show notification until the will-hide one).
  bool isVisible() const { return visible_; }
  // Its height in points: the one set by setHeight, else the main screen's keyboard height.
  double height() const;
  // Where it is in screen coordinates: at the bottom of the screen while up, just below the
  // screen while down.
  gfx::Rect frame() const;
  // The keyboard height of the main screen: 226 for a 736-point-high screen, else 216.
  static double defaultHeight();

  // Another height (another input mode); a non-positive or non-finite height goes back to the
  // screen's. While up, the keyboard moves at once and posts will-change-frame; nothing when
  // the height stays the same.
  void setHeight(double height);

  // Raises / lowers the keyboard with its notifications; nothing when it is already up / down.
  // The focus machinery calls these; a slide still under way first posts its did-notification.
  void show();
  void hide();

 private:
  gfx::Rect shownFrame() const;
  gfx::Rect hiddenFrame() const;
  void post(const char* name, const gfx::Rect& begin, const gfx::Rect& end) const;
  void finishSlide();
  void scheduleDid(const char* name, const gfx::Rect& begin, const gfx::Rect& end);

  bool visible_ = false;
  std::optional<double> height_;
  // The did-show / did-hide of the slide under way.
  fnd::TaskHandle pendingDid_;
  const char* pendingName_ = nullptr;
  gfx::Rect pendingBegin_, pendingEnd_;
};

// The label of the return key for `type`, in the words the phone's Chinese keyboard uses:
// "换行" (default), "前往", "下一项", "搜索", "发送", "完成". Any thread.
const char* returnKeyTitle(ReturnKeyType type);
// The label of the space bar: "空格".
inline constexpr char kSpaceKeyTitle[] = "空格";

// Draws the main keyboard where it is while it is up (nothing while it is down), in screen
// coordinates: a light grey panel with three rows of letter keys and a row with the space bar,
// so that pictures of the screen show what the keyboard covers. The return key is labelled as
// `window`'s first responder asks (returnKeyTitle; the default one when it takes no typing).
// Main thread.
void drawKeyboard(gfx::DrawingContext& context, const Window& window);

}  // namespace ui
