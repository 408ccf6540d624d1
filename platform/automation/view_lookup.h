#pragma once
// Looking at a window the way a person does: which part of a view can be seen, what text a view
// shows, and the views that match a text, an accessibility identifier or a class name, the one
// drawn on top first. Main thread only.
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/geometry.h"
#include "platform/ui/core/view.h"
#include "platform/ui/core/window.h"

namespace automation {

// The part of `view` that can be seen in `window`, in window coordinates: the box around its
// bounds, cut to the window and to every ancestor that clips its subviews. None when the view
// is not in `window`, when it or an ancestor (the window included) is hidden or has alpha of
// 0.01 or less, or when nothing of it is left. Does not lay out; callers do. Main thread.
std::optional<gfx::Rect> visibleRect(const ui::View& view, const ui::Window& window);

// The text `view` shows by itself: a label's text; a button's current title (its attributed
// title's characters when it shows one); a text field's text, or its placeholder while the
// text is empty; a text view's text, or a placeholder text view's placeholder while it shows.
// None for other views, for an empty text, and for the label that draws a button's title (the
// button itself shows that text). Main thread.
std::optional<std::string> shownText(const ui::View& view);

// What to look for in a window.
struct ViewQuery {
  enum class Kind {
    Text,                     // shownText equal to `value` (exact, byte for byte), visible only
    AccessibilityIdentifier,  // View::accessibilityIdentifier() equal to `value`
    ClassName,                // View::className() equal to `value`
  };
  Kind kind = Kind::Text;
  std::string value;

  static ViewQuery text(std::string value) { return {Kind::Text, std::move(value)}; }
  static ViewQuery accessibilityIdentifier(std::string value) {
    return {Kind::AccessibilityIdentifier, std::move(value)};
  }
  static ViewQuery className(std::string value) { return {Kind::ClassName, std::move(value)}; }

  // For messages: `text "关注"`, `accessibility identifier "login"`, `class "Button"`.
  std::string describe() const;
};

// Every view of `window`'s tree (the window included) that matches `query`, lays the window out
// first. Visible views come first, the one drawn on top first (the reverse of drawing order);
// views that cannot be seen follow in the same order (never for a text query: a text that
// cannot be seen is not shown). Empty when nothing matches. Main thread.
std::vector<ui::ViewPtr> findViews(ui::Window& window, const ViewQuery& query);

}  // namespace automation
