/*
 * Holds a single line of text, with optional attributed spans, and a placeholder. It draws
 * whichever applies inside the area right of any left view. Shown text is built by layering the
 * stored spans over attributes taken from the field's font, colour and alignment. Editing follows
 * first-responder state: becoming first responder sets editing_, and insertText, deleteBackward
 * and pressReturn then go through edit. edit asks the delegate, rebuilds the spans, sends
 * EditingChanged and posts a notification. Every typed edit acts at the end of the text.
 */
#include "platform/ui/controls/text_field.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "platform/foundation/notification_center.h"
#include "platform/graphics/text_boundaries.h"
#include "platform/graphics/text_layout.h"

namespace ui {

namespace {

// The attributes the spans of `text` set at byte `index`, without defaults (so the view's own
// font and colour still apply where the spans set none).
gfx::TextAttributes spanAttributesAt(const gfx::AttributedString& text, size_t index) {
  gfx::TextAttributes a;
  // Every span that covers index is merged in, in span order. Ranges are half-open, so an index
  // equal to a span's end lies outside that span.
  for (const auto& span : text.spans())
    if (span.range.location <= index && index < span.range.end()) a.merge(span.attributes);
  return a;
}

// `base` under the spans of `over`, over the whole of `over`'s text.
gfx::AttributedString layered(const std::string& text, const gfx::TextAttributes& base,
                              const std::optional<gfx::AttributedString>& over) {
  // The base attributes cover the whole text first, and each span of over is then added on top at
  // its own range.
  gfx::AttributedString shown(text, base);
  if (over)
    for (const auto& span : over->spans()) shown.addAttributes(span.attributes, span.range);
  return shown;
}

}  // namespace

TextField::TextField(const gfx::Rect& frame) : Control(frame) {}

// --- Text ------------------------------------------------------------------------------------

void TextField::setText(std::string text) {
  // The text goes through validUtf8 before it is compared or stored.
  text = validUtf8(text);
  // Setting the same plain string still clears attributed text, so old spans do not linger.
  if (text_ == text && !attributed_) return;
  text_ = std::move(text);
  attributed_.reset();
  setNeedsDisplay();
}

void TextField::setAttributedText(std::optional<gfx::AttributedString> text) {
  // text_ mirrors the attributed characters, so emptiness checks and editing work either way; null
  // clears both.
  text_ = text ? text->text() : std::string();
  attributed_ = std::move(text);
  setNeedsDisplay();
}

void TextField::setPlaceholder(std::string placeholder) {
  placeholder_ = std::move(placeholder);
  attributedPlaceholder_.reset();
  setNeedsDisplay();
}

void TextField::setAttributedPlaceholder(std::optional<gfx::AttributedString> placeholder) {
  placeholder_ = placeholder ? placeholder->text() : std::string();
  attributedPlaceholder_ = std::move(placeholder);
  setNeedsDisplay();
}

gfx::TextAttributes TextField::baseAttributes() const {
  gfx::TextAttributes a;
  a.font = font_;
  a.foregroundColor = textColor_;
  gfx::ParagraphStyle style;
  style.alignment = alignment_;
  // Tail truncation applies when the line does not fit; drawRect replaces it while editing an
  // overlong line.
  style.lineBreakMode = gfx::LineBreakMode::TruncateTail;
  a.paragraphStyle = style;
  return a;
}

gfx::AttributedString TextField::displayedText() const { return layered(text_, baseAttributes(), attributed_); }

gfx::AttributedString TextField::displayedPlaceholder() const {
  gfx::TextAttributes base = baseAttributes();
  // The placeholder keeps the field's font and alignment, with only its colour swapped.
  base.foregroundColor = placeholderColor_;
  return layered(placeholder_, base, attributedPlaceholder_);
}

// --- Left view -------------------------------------------------------------------------------

void TextField::setLeftView(std::shared_ptr<View> view) {
  if (view == leftView_) return;
  // The old view is detached only while it is still this field's subview, so a view moved
  // elsewhere stays where it is.
  if (leftView_ && leftView_->superview() == this) leftView_->removeFromSuperview();
  leftView_ = std::move(view);
  if (leftView_) addSubview(leftView_);
  setNeedsLayout();
  setNeedsDisplay();
}

void TextField::setLeftViewMode(TextFieldViewMode mode) {
  if (mode == leftViewMode_) return;
  leftViewMode_ = mode;
  setNeedsLayout();
  setNeedsDisplay();
}

bool TextField::leftViewShows() const {
  if (!leftView_) return false;
  switch (leftViewMode_) {
    case TextFieldViewMode::Never: return false;
    // The mode depends on editing_, which is why becoming and resigning first responder both
    // schedule a layout.
    case TextFieldViewMode::WhileEditing: return editing_;
    case TextFieldViewMode::UnlessEditing: return !editing_;
    case TextFieldViewMode::Always: return true;
  }
  return false;
}

gfx::Rect TextField::leftViewRect() const {
  if (!leftViewShows()) return {};
  const gfx::Rect b = bounds();
  const gfx::Size size = leftView_->bounds().size;
  // The left view keeps its own size, pinned to the left edge and centred vertically.
  return {b.x(), b.y() + (b.height() - size.height) / 2, size.width, size.height};
}

gfx::Rect TextField::textRect() const {
  const gfx::Rect b = bounds();
  const gfx::Rect left = leftViewRect();
  if (left.isEmpty()) return b;
  // std::min stops the text area from starting past the right edge when the left view is wider
  // than the field; the width then becomes 0.
  const double x = std::min(left.maxX(), b.maxX());
  return {x, b.y(), b.maxX() - x, b.height()};
}

void TextField::layoutSubviews() {
  if (!leftView_) return;
  const bool shows = leftViewShows();
  leftView_->setHidden(!shows);
  if (shows) leftView_->setFrame(leftViewRect());
  // textRect depends on the left view, so each layout is followed by a redraw.
  setNeedsDisplay();  // the text starts after the left view
}

// --- Drawing ---------------------------------------------------------------------------------

double TextField::lineTop(const gfx::Rect& rect, double height) const {
  switch (contentVerticalAlignment()) {
    case ContentVerticalAlignment::Top: return rect.y();
    case ContentVerticalAlignment::Bottom: return rect.maxY() - height;
    case ContentVerticalAlignment::Center:
    case ContentVerticalAlignment::Fill: break;
  }
  // Center and Fill both centre the line: a 20-point line in a 30-point rect starts 5 below its
  // top.
  return rect.y() + (rect.height() - height) / 2;
}

void TextField::drawPlaceholderInRect(gfx::DrawingContext& context, const gfx::Rect& rect) {
  const gfx::AttributedString shown = displayedPlaceholder();
  const double height = gfx::measureText(shown, {rect.width(), 0}, 1).size.height;
  context.drawText(shown, {rect.x(), lineTop(rect, height), rect.width(), height}, 1);
}

void TextField::drawRect(gfx::DrawingContext& context, const gfx::Rect&) {
  const gfx::Rect area = textRect();
  // Nothing is drawn when the left view leaves no room.
  if (area.width() <= 0 || area.height() <= 0) return;
  // The placeholder shows whenever the text is empty, even while editing.
  if (text_.empty()) {
    if (!placeholder_.empty()) drawPlaceholderInRect(context, placeholderRect());
    return;
  }
  gfx::AttributedString shown = displayedText();
  const double height = gfx::measureText(shown, {0, 0}, 1).size.height;
  const double top = lineTop(area, height);
  context.save();
  // The clip keeps text off the left view and inside the field.
  context.clipToRect(area);
  const double width = gfx::singleLineWidth(shown);
  if (editing_ && width > area.width()) {
    // While typing, a text longer than the field shows its end, where the insertion point is.
    gfx::TextAttributes unwrapped;
    unwrapped.paragraphStyle = gfx::ParagraphStyle{gfx::TextAlignment::Left, 0, gfx::LineBreakMode::WordWrap};
    shown.addAttributes(unwrapped);
    // Word wrap replaces truncation so the whole line is laid out, and the line starts its width
    // before the right edge. A 300-wide text in an area from 0 to 200 starts at -100, and the clip
    // cuts off its head.
    context.drawText(shown, {area.maxX() - width, top, 0, height}, 1);
  } else {
    context.drawText(shown, {area.x(), top, area.width(), height}, 1);
  }
  context.restore();
}

// A hit anywhere inside, including on the left view, returns the field itself, so a tap there can
// start editing.
ViewPtr TextField::hitTest(gfx::Point point) { return Control::hitTest(point) ? weak_from_this().lock() : nullptr; }

void TextField::addDumpFields(nlohmann::json& node) const {
  Control::addDumpFields(node);
  node["text"] = text_;
  if (!placeholder_.empty()) node["placeholder"] = placeholder_;
  node["editing"] = editing_;
}

// --- Editing ---------------------------------------------------------------------------------

bool TextField::becomeFirstResponder() {
  // If the field is already first responder it returns true at once, without asking the delegate
  // again.
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder()) return false;
  // Outside a window the request waits; the delegate is asked when it is carried out.
  if (window())
    if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(*this)) return false;
  return Control::becomeFirstResponder();
}

bool TextField::canResignFirstResponder() {
  if (!editing_) return true;
  auto d = delegate();
  return !d || d->textFieldShouldEndEditing(*this);
}

void TextField::didBecomeFirstResponder() {
  // keep holds the field alive through delegate and action callbacks that may let it go.
  auto keep = weak_from_this().lock();
  // editing_ is set before the delegate and the actions run, so they see the field as editing.
  editing_ = true;
  setNeedsLayout();
  setNeedsDisplay();
  if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
  sendActionsForControlEvents(ControlEvent::EditingDidBegin);
}

void TextField::didResignFirstResponder() {
  auto keep = weak_from_this().lock();
  editing_ = false;
  setNeedsLayout();
  setNeedsDisplay();
  if (auto d = delegate()) d->textFieldDidEndEditing(*this);
  sendActionsForControlEvents(ControlEvent::EditingDidEnd);
}

void TextField::endTrackingWithTouch(const Touch&, bool inside) {
  // A touch ending inside starts editing; a touch while already editing does nothing more.
  if (inside && !isFirstResponder()) becomeFirstResponder();
}

void TextField::edit(size_t from, const std::string& replacement) {
  if (!editing_) return;
  auto keep = weak_from_this().lock();  // the delegate or an observer may let the field go
  // The range runs from byte from to the end, converted to UTF-16 units for the delegate.
  const Utf16Range range = utf16Range(text_, {from, text_.size() - from});
  if (auto d = delegate(); d && !d->textFieldShouldChangeCharacters(*this, range, replacement)) return;
  // Checked again because the delegate may have ended editing.
  if (!editing_) return;
  // A delegate that changed the text itself still gets the edit it allowed, when it fits.
  auto changed = replacingCharacters(text_, range, replacement);
  if (!changed) return;
  // An edit that leaves the text unchanged sends no actions or notification.
  if (*changed == text_) return;
  const auto bytes = utf8Range(text_, range);
  if (attributed_) {
    gfx::AttributedString next(*changed);
    for (const auto& span : attributed_->spans()) {
      // Only spans that start before the edit survive, cut off at its start; spans inside the
      // replaced tail are dropped.
      if (span.range.location >= bytes->location) continue;
      next.addAttributes(span.attributes,
                         {span.range.location, std::min(span.range.end(), bytes->location) - span.range.location});
    }
    // Typed text takes the attributes of the character before it.
    if (!replacement.empty() && bytes->location > 0)
      next.addAttributes(spanAttributesAt(*attributed_, bytes->location - 1), {bytes->location, replacement.size()});
    attributed_ = std::move(next);
  }
  // The span rebuild above used byte offsets from the old text, so text_ is replaced only now.
  text_ = std::move(*changed);
  setNeedsDisplay();
  sendActionsForControlEvents(ControlEvent::EditingChanged);
  // Posted after the EditingChanged actions, with the field as the notification's object.
  fnd::NotificationCenter::defaultCenter()->post(kTextFieldTextDidChangeNotification,
                                                 std::static_pointer_cast<TextField>(keep));
}

void TextField::insertText(const std::string& typed) {
  const std::string text = validUtf8(typed);
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Line breaks are never inserted; each one presses return instead.
    if (text[i] != '\n' && text[i] != '\r') continue;
    // Text before each break goes in first: "ab\ncd" inserts "ab", presses return, then inserts
    // "cd" if the field is still editing.
    if (i > start) edit(text_.size(), text.substr(start, i - start));
    // A CR LF pair counts as one return.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
    pressReturn();
    // Once a return ends editing, the rest of the typed text is dropped.
    if (!editing_) return;
  }
  if (start < text.size()) edit(text_.size(), text.substr(start));
}

void TextField::deleteBackward() {
  if (text_.empty()) return;
  // Deletes back to the previous character boundary, so a multi-byte character is removed whole.
  edit(gfx::previousCharacterBoundary(text_, text_.size()), "");
}

void TextField::pressReturn() {
  if (!editing_) return;
  auto keep = weak_from_this().lock();
  if (auto d = delegate(); d && !d->textFieldShouldReturn(*this)) return;
  // Checked before sending, so the field resigns only when some action handles
  // EditingDidEndOnExit.
  const bool exits = hasActions(nullptr, ControlEvent::EditingDidEndOnExit);
  sendActionsForControlEvents(ControlEvent::EditingDidEndOnExit);
  // Checked again because an action may already have resigned the field.
  if (exits && isFirstResponder()) resignFirstResponder();
}

}  // namespace ui
