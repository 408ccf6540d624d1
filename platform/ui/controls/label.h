#pragma once
// Labels: read-only text in a view, plain or attributed, measured and drawn with the text
// layout of platform/graphics and centred vertically in the bounds. Main thread only.
#include <optional>
#include <string>

#include "platform/graphics/attributed_string.h"
#include "platform/graphics/font.h"
#include "platform/ui/core/view.h"

namespace ui {

class Label : public View {
 public:
  // An empty label: system font 17, black, left aligned, one line, truncating the tail; it
  // does not take touches until user interaction is enabled.
  explicit Label(const gfx::Rect& frame = {});

  std::string className() const override { return "Label"; }

  // The text shown ("" for none). Setting it drops any attributed text.
  const std::string& text() const { return text_; }
  void setText(std::string text);
  // Text with its own attributes over ranges; where it sets no font, colour or paragraph style
  // the label's own apply. Setting it also sets `text` to its characters; none goes back to
  // the plain text (then empty).
  const std::optional<gfx::AttributedString>& attributedText() const { return attributed_; }
  void setAttributedText(std::optional<gfx::AttributedString> text);

  const gfx::Font& font() const { return font_; }
  void setFont(const gfx::Font& font);
  gfx::Color textColor() const { return textColor_; }
  void setTextColor(gfx::Color color) {
    if (textColor_ == color) return;
    textColor_ = color;
    setNeedsDisplay();
  }
  gfx::TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(gfx::TextAlignment alignment);
  // Lines at most; 0 = as many as the text needs (and the bounds hold).
  int numberOfLines() const { return numberOfLines_; }
  void setNumberOfLines(int lines);
  gfx::LineBreakMode lineBreakMode() const { return lineBreakMode_; }
  void setLineBreakMode(gfx::LineBreakMode mode);

  // A copy of the text drawn under it in this colour (clear: none, the default), moved by the
  // offset ((0, -1) by default).
  gfx::Color shadowColor() const { return shadowColor_; }
  void setShadowColor(gfx::Color color) {
    if (shadowColor_ == color) return;
    shadowColor_ = color;
    setNeedsDisplay();
  }
  gfx::Size shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(gfx::Size offset) {
    if (shadowOffset_ == offset) return;
    shadowOffset_ = offset;
    setNeedsDisplay();
  }

  // While highlighted, the whole text takes the highlighted colour (when one is set).
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    setNeedsDisplay();
  }
  const std::optional<gfx::Color>& highlightedTextColor() const { return highlightedTextColor_; }
  void setHighlightedTextColor(std::optional<gfx::Color> color) {
    if (highlightedTextColor_ == color) return;
    highlightedTextColor_ = color;
    setNeedsDisplay();
  }

  // The text as it is drawn: the label's font, colour and paragraph style under the
  // attributed text's own attributes, the highlighted colour over all while highlighted.
  gfx::AttributedString displayedText() const;

  // The size the text takes, rounded up to whole points (zero for no text). One-line labels
  // measure without wrapping; others wrap at size.width (no wrapping when it is 0). The
  // height of `size` does not limit the lines; numberOfLines does.
  gfx::Size sizeThatFits(gfx::Size size) const override;

  // The rect in bounds space the text is drawn in: the bounds' width, the laid-out text's
  // height, centred vertically.
  gfx::Rect textRect() const;

  void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;
  // "text": the text shown.
  void addDumpFields(nlohmann::json& node) const override;

 protected:
  // Told when a change may alter the text's size (text, font, lines, wrapping); a view that
  // sizes the label itself (a button's title) lays out again.
  virtual void textLayoutDidChange() {}

 private:
  gfx::TextAttributes baseAttributes() const;

  std::string text_;
  std::optional<gfx::AttributedString> attributed_;
  gfx::Font font_ = gfx::Font::systemFont(17);
  gfx::Color textColor_ = gfx::Color::black();
  gfx::TextAlignment alignment_ = gfx::TextAlignment::Left;
  int numberOfLines_ = 1;
  gfx::LineBreakMode lineBreakMode_ = gfx::LineBreakMode::TruncateTail;
  gfx::Color shadowColor_ = gfx::Color::clear();
  gfx::Size shadowOffset_{0, -1};
  bool highlighted_ = false;
  std::optional<gfx::Color> highlightedTextColor_;
};

}  // namespace ui
