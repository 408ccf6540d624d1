/*
 * Finds views the way a person sees them. collect flattens the window's tree in drawing order, and
 * matches tests each view against a query, using shownText for text queries. visibleRect walks
 * from a view up through its ancestors, cutting its box down to what actually shows. findViews
 * lays the window out first, reverses the flat list so the topmost view comes first, and splits
 * the matches into visible and unseen lists that it joins at the end.
 */
#include "platform/automation/view_lookup.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/text_field.h"
#include "platform/ui/controls/text_view.h"

namespace automation {

namespace {

// Below this alpha a view counts as gone (hit testing draws the same line).
constexpr double kInvisibleAlpha = 0.01;

// A view counts as seen only when it is not hidden and its alpha is strictly above 0.01, so an
// alpha of exactly 0.01 counts as gone.
bool seen(const ui::View& view) { return !view.isHidden() && view.alpha() > kInvisibleAlpha; }

// Turns an empty text into none, so no caller ever reports an empty string as shown text.
std::optional<std::string> nonEmpty(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return text;
}

// Every view of the tree in drawing order: a view, then its subviews back to front.
void collect(const ui::ViewPtr& view, std::vector<ui::ViewPtr>& out) {
  out.push_back(view);
  for (const auto& sub : view->subviews()) collect(sub, out);
}

// A text query compares shown text. A view that shows nothing therefore never matches, even when
// the query's value is empty.
bool matches(const ui::View& view, const ViewQuery& query) {
  switch (query.kind) {
    case ViewQuery::Kind::Text: {
      auto text = shownText(view);
      return text && *text == query.value;
    }
    case ViewQuery::Kind::AccessibilityIdentifier: return view.accessibilityIdentifier() == query.value;
    case ViewQuery::Kind::ClassName: return view.className() == query.value;
  }
  return false;
}

}  // namespace

std::optional<gfx::Rect> visibleRect(const ui::View& view, const ui::Window& window) {
  // A view in another window, or in no window, has no visible part in this one.
  if (view.window() != &window) return std::nullopt;
  gfx::Rect rect = view.convertRect(view.bounds(), nullptr);
  // The walk starts at the view itself, so the view's own hidden flag and alpha count. Its own
  // clipsToBounds does not count, because that only cuts its subviews.
  for (const ui::View* v = &view; v; v = v->superview()) {
    if (!seen(*v)) return std::nullopt;
    if (v != &view && v->clipsToBounds()) rect = rect.intersection(v->convertRect(v->bounds(), nullptr));
  }
  // Cutting to the window bounds drops whatever lies off the window. For example, a 100-wide view
  // at x = -50 in a window whose bounds start at 0 keeps its right 50 points.
  rect = rect.intersection(window.bounds());
  const bool finite = std::isfinite(rect.origin.x) && std::isfinite(rect.origin.y) && std::isfinite(rect.size.width) &&
                      std::isfinite(rect.size.height);
  // Non-finite coordinates count as nothing shown, the same as an empty intersection.
  if (!finite || rect.isEmpty()) return std::nullopt;
  return rect;
}

std::optional<std::string> shownText(const ui::View& view) {
  if (auto button = dynamic_cast<const ui::Button*>(&view)) {
    // The attributed title wins. When it exists but is empty, the result is none, with no fall
    // back to the plain title.
    if (auto attributed = button->currentAttributedTitle()) return nonEmpty(attributed->text());
    if (auto title = button->currentTitle()) return nonEmpty(*title);
    return std::nullopt;
  }
  if (auto label = dynamic_cast<const ui::Label*>(&view)) {
    // A button's title label repeats the button's own text; the button is what a person taps.
    if (auto button = dynamic_cast<const ui::Button*>(label->superview());
        button && button->titleLabel().get() == label)
      return std::nullopt;
    return nonEmpty(label->text());
  }
  if (auto field = dynamic_cast<const ui::TextField*>(&view))
    return nonEmpty(field->text().empty() ? field->placeholder() : field->text());
  // Tested ahead of the plain text view so that, while the placeholder shows, the placeholder is
  // the result. Otherwise control goes on to the next check.
  if (auto placeholderView = dynamic_cast<const ui::PlaceholderTextView*>(&view);
      placeholderView && placeholderView->isShowingPlaceholder())
    return nonEmpty(placeholderView->placeholder());
  if (auto textView = dynamic_cast<const ui::TextView*>(&view)) return nonEmpty(textView->text());
  return std::nullopt;
}

std::string ViewQuery::describe() const {
  switch (kind) {
    case Kind::Text: return "text \"" + value + "\"";
    case Kind::AccessibilityIdentifier: return "accessibility identifier \"" + value + "\"";
    case Kind::ClassName: return "class \"" + value + "\"";
  }
  return value;
}

std::vector<ui::ViewPtr> findViews(ui::Window& window, const ViewQuery& query) {
  // Laying out first makes frames and visibility current, because visibleRect does no layout
  // itself.
  window.layoutIfNeeded();
  std::vector<ui::ViewPtr> all;
  // The window itself is the root of the walk, so it can match too.
  collect(window.shared_from_this(), all);
  std::reverse(all.begin(), all.end());  // the one drawn last is on top

  std::vector<ui::ViewPtr> visible, unseen;
  for (const auto& view : all) {
    if (!matches(*view, query)) continue;
    if (visibleRect(*view, window)) visible.push_back(view);
    else if (query.kind != ViewQuery::Kind::Text) unseen.push_back(view);
  }
  // Both lists keep top-first order, so the result is the topmost visible view first, then the
  // topmost unseen one.
  visible.insert(visible.end(), unseen.begin(), unseen.end());
  return visible;
}

}  // namespace automation
