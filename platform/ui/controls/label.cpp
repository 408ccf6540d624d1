/*
 * Shows plain or attributed text in one box, vertically centred in the bounds. text_ always holds
 * the characters on show, with attributed_ adding spans on top when set. Every setter that changes
 * something marks the view for redraw and calls textLayoutDidChange. Measuring, textRect and
 * drawing all build the same string through displayedText, so the measured size matches what is
 * drawn.
 */
#include "platform/ui/controls/label.h"

#include <nlohmann/json.hpp>

#include "platform/graphics/text_layout.h"

namespace ui {

namespace {

constexpr double kNoLimit = 0;  // a constraint of 0 does not limit the text layout

}  // namespace

Label::Label(const gfx::Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

void Label::setText(std::string text) {
  // The same plain text is skipped only when no attributed text is set; otherwise the call still
  // drops the spans.
  if (text_ == text && !attributed_) return;
  text_ = std::move(text);
  attributed_.reset();
  setNeedsDisplay();
  textLayoutDidChange();
}

void Label::setAttributedText(std::optional<gfx::AttributedString> text) {
  if (attributed_ == text) return;
  // text_ mirrors the attributed characters; clearing the attributed text also empties the plain
  // text.
  text_ = text ? text->text() : std::string();
  attributed_ = std::move(text);
  setNeedsDisplay();
  textLayoutDidChange();
}

void Label::setFont(const gfx::Font& font) {
  if (font_ == font) return;
  font_ = font;
  setNeedsDisplay();
  textLayoutDidChange();
}

void Label::setTextAlignment(gfx::TextAlignment alignment) {
  if (alignment_ == alignment) return;
  alignment_ = alignment;
  setNeedsDisplay();
  textLayoutDidChange();
}

void Label::setNumberOfLines(int lines) {
  // A negative line count is stored as 0.
  lines = lines < 0 ? 0 : lines;
  if (numberOfLines_ == lines) return;
  numberOfLines_ = lines;
  setNeedsDisplay();
  textLayoutDidChange();
}

void Label::setLineBreakMode(gfx::LineBreakMode mode) {
  if (lineBreakMode_ == mode) return;
  lineBreakMode_ = mode;
  setNeedsDisplay();
  textLayoutDidChange();
}

gfx::TextAttributes Label::baseAttributes() const {
  gfx::TextAttributes a;
  a.font = font_;
  a.foregroundColor = textColor_;
  gfx::ParagraphStyle style;
  style.alignment = alignment_;
  style.lineBreakMode = lineBreakMode_;
  a.paragraphStyle = style;
  return a;
}

gfx::AttributedString Label::displayedText() const {
  // Layered in order: the label's base attributes, then each span over its range, then the
  // highlighted colour added last so it wins over span colours.
  gfx::AttributedString shown(text_, baseAttributes());
  if (attributed_)
    for (const auto& span : attributed_->spans()) shown.addAttributes(span.attributes, span.range);
  if (highlighted_ && highlightedTextColor_) {
    gfx::TextAttributes colour;
    colour.foregroundColor = *highlightedTextColor_;
    shown.addAttributes(colour);
  }
  return shown;
}

gfx::Size Label::sizeThatFits(gfx::Size size) const {
  if (text_.empty()) return {};
  // A single-line label is measured with no width limit, so it reports its whole line; multi-line
  // labels wrap at the given width; the height is never limited.
  const double width = numberOfLines_ == 1 ? kNoLimit : size.width;
  return gfx::measureText(displayedText(), {width, kNoLimit}, numberOfLines_).integralSize();
}

gfx::Rect Label::textRect() const {
  const gfx::Rect b = bounds();
  // Empty text gives a zero-height rect at the vertical middle.
  if (text_.empty()) return {b.x(), b.midY(), b.width(), 0};
  const gfx::TextMetrics m = gfx::measureText(displayedText(), b.size, numberOfLines_);
  // Example: bounds height 44 and text height 20 put the rect 12 below the top.
  return {b.x(), b.y() + (b.height() - m.size.height) / 2, b.width(), m.size.height};
}

void Label::drawRect(gfx::DrawingContext& context, const gfx::Rect&) {
  if (text_.empty()) return;
  const gfx::AttributedString shown = displayedText();
  const gfx::Rect b = bounds();
  const gfx::TextMetrics m = gfx::measureText(shown, b.size, numberOfLines_);
  // The layout box keeps the bounds' size, so the same lines are shown as were measured.
  const gfx::Rect box(b.x(), b.y() + (b.height() - m.size.height) / 2, b.width(), b.height());
  // The shadow is drawn first, so the text covers it; a clear shadow colour skips it.
  if (!shadowColor_.isClear()) {
    gfx::AttributedString shadow = shown;
    gfx::TextAttributes colour;
    colour.foregroundColor = shadowColor_;
    shadow.addAttributes(colour);
    context.drawText(shadow, box.offsetBy(shadowOffset_.width, shadowOffset_.height), numberOfLines_);
  }
  context.drawText(shown, box, numberOfLines_);
}

void Label::addDumpFields(nlohmann::json& node) const {
  View::addDumpFields(node);
  node["text"] = text_;
}

}  // namespace ui
