/*
 * Implements wrapping, clamped vertical scrolling, drawing and tap-to-edit for text views, and
 * placeholder drawing for the subclass. The typing calls (insertText, deleteBackward, pressReturn)
 * all go through edit. Edit works only while editing_ is set, offers a replacement of the text's
 * tail to the delegate, applies it, scrolls to the end, then tells the delegate and posts the
 * notification. The first-responder callbacks set and clear editing_. setText skips the delegate
 * but re-clamps the offset, because the content may have shrunk.
 */
#include "platform/ui/controls/text_view.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "platform/foundation/notification_center.h"
#include "platform/graphics/text_boundaries.h"
#include "platform/graphics/text_layout.h"
#include "platform/ui/core/touch.h"

namespace ui {

namespace {

// One attribute run over the whole string with word wrapping; both the text and the placeholder
// are drawn with it, so they wrap alike.
gfx::AttributedString wrapped(const std::string& text, const gfx::Font& font, gfx::Color color,
                              gfx::TextAlignment alignment) {
  gfx::TextAttributes a;
  a.font = font;
  a.foregroundColor = color;
  a.paragraphStyle = gfx::ParagraphStyle{alignment, 0, gfx::LineBreakMode::WordWrap};
  return gfx::AttributedString(text, a);
}

}  // namespace

TextView::TextView(const gfx::Rect& frame) : View(frame) { setBackgroundColor(gfx::Color::whiteColor()); }

void TextView::setText(std::string text) {
  text_ = validUtf8(text);
  setNeedsDisplay();
  // Keep the offset within the new content.
  setContentOffset(contentOffset());
}

void TextView::setEditable(bool editable) {
  if (editable_ == editable) return;
  editable_ = editable;
  // A view made uneditable while first responder gives up the keyboard at once; edit also refuses
  // once editing_ is cleared.
  if (!editable_ && isFirstResponder()) resignFirstResponder();
}

// --- Layout and scrolling --------------------------------------------------------------------

double TextView::textWidth() const {
  // Example: bounds width 320 with no left or right inset gives 320 - 10 = 310; the max keeps a
  // very narrow view from getting a negative width.
  return std::max(0.0, bounds().width() - inset_.left - inset_.right - 2 * kLineFragmentPadding);
}

gfx::AttributedString TextView::displayedText() const { return wrapped(text_, font_, textColor_, alignment_); }

gfx::Rect TextView::textRect() const {
  const double width = textWidth();
  // An empty text still reserves one line of the font, so the content never collapses to just the
  // insets.
  const double height = text_.empty() ? font_.lineHeight() : gfx::measureText(displayedText(), {width, 0}).size.height;
  return {inset_.left + kLineFragmentPadding, inset_.top, width, height};
}

gfx::Size TextView::contentSize() const { return {bounds().width(), inset_.top + textRect().height() + inset_.bottom}; }

void TextView::setContentOffset(gfx::Point offset) {
  const gfx::Rect b = bounds();
  // No scrolling past the content; a content that fits stays at the top.
  const double maxY = std::max(0.0, contentSize().height - b.height());
  // Example: content 61 high in a 40-high view gives maxY 21, so an offset of 100 becomes 21;
  // content 30 high gives maxY 0. x is always 0, so there is no horizontal scrolling.
  const gfx::Point clamped{0, std::clamp(offset.y, 0.0, maxY)};
  if (clamped.x == b.x() && clamped.y == b.y()) return;
  setBounds({clamped, b.size});
}

// Asks for the full content height; the clamp lowers it to the largest offset, which puts the
// text's end at the bottom edge.
void TextView::scrollToEnd() { setContentOffset({0, contentSize().height}); }

// --- Drawing ---------------------------------------------------------------------------------

void TextView::drawRect(gfx::DrawingContext& context, const gfx::Rect&) {
  if (text_.empty()) return;
  const gfx::Rect r = textRect();
  context.drawText(displayedText(), {r.x(), r.y(), r.width(), 0});
}

void TextView::touchesEnded(const TouchSet& touches, const Event* event) {
  View::touchesEnded(touches, event);
  // Only the first touch counts, and it is tested in the view's own coordinates; a view already
  // editing is not asked again.
  if (!editable_ || isFirstResponder() || touches.empty()) return;
  if (pointInside(touches.front()->locationInView(this))) becomeFirstResponder();
}

void TextView::addDumpFields(nlohmann::json& node) const {
  View::addDumpFields(node);
  node["text"] = text_;
  node["editing"] = editing_;
}

// --- Editing ---------------------------------------------------------------------------------

bool TextView::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder()) return false;
  // Outside a window the delegate is not asked here.
  if (window())
    if (auto d = delegate(); d && !d->textViewShouldBeginEditing(*this)) return false;
  return View::becomeFirstResponder();
}

void TextView::didBecomeFirstResponder() {
  // The strong reference keeps the view alive while delegate code runs. editing_ is set first so
  // the delegate already sees isEditing() true.
  auto keep = weak_from_this().lock();
  editing_ = true;
  if (auto d = delegate()) d->textViewDidBeginEditing(*this);
}

void TextView::didResignFirstResponder() {
  auto keep = weak_from_this().lock();
  editing_ = false;
  if (auto d = delegate()) d->textViewDidEndEditing(*this);
}

void TextView::edit(size_t from, const std::string& replacement) {
  if (!editing_) return;
  auto keep = weak_from_this().lock();  // the delegate or an observer may let the view go
  // Converts the byte range from `from` to the end into UTF-16 units for the delegate; for
  // example, deleting from "ab" gives bytes {1, 1}.
  const Utf16Range range = utf16Range(text_, {from, text_.size() - from});
  if (auto d = delegate(); d && !d->textViewShouldChangeText(*this, range, replacement)) return;
  // The delegate may have ended editing inside shouldChangeText.
  if (!editing_) return;
  // A delegate that changed the text itself still gets the edit it allowed, when it fits.
  auto changed = replacingCharacters(text_, range, replacement);
  // An edit that cannot be applied, or that leaves the text unchanged, triggers no scroll,
  // callback or notification.
  if (!changed || *changed == text_) return;
  text_ = std::move(*changed);
  setNeedsDisplay();
  // Scrolling comes after the text is stored, so the content size already includes the new text.
  scrollToEnd();
  if (auto d = delegate()) d->textViewDidChange(*this);
  fnd::NotificationCenter::defaultCenter()->post(kTextViewTextDidChangeNotification,
                                                 std::static_pointer_cast<TextView>(keep));
}

void TextView::insertText(const std::string& text) {
  const std::string valid = validUtf8(text);
  // An insertion that is empty after validation is never offered to the delegate.
  if (!valid.empty()) edit(text_.size(), valid);
}

void TextView::deleteBackward() {
  // The delete starts at the last character boundary, so it removes a whole character rather than
  // a trailing byte.
  if (!text_.empty()) edit(gfx::previousCharacterBoundary(text_, text_.size()), "");
}

void TextView::pressReturn() { edit(text_.size(), "\n"); }

// --- Placeholder -----------------------------------------------------------------------------

PlaceholderTextView::PlaceholderTextView(const gfx::Rect& frame) : TextView(frame) {}

void PlaceholderTextView::drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) {
  TextView::drawRect(context, rect);
  if (!isShowingPlaceholder()) return;
  const gfx::Rect r = textRect();
  // Drawn in the text's rect, so the placeholder starts where typed text would.
  context.drawText(wrapped(placeholder_, font(), placeholderColor_, textAlignment()), {r.x(), r.y(), r.width(), 0});
}

void PlaceholderTextView::addDumpFields(nlohmann::json& node) const {
  TextView::addDumpFields(node);
  if (!placeholder_.empty()) node["placeholder"] = placeholder_;
}

}  // namespace ui
