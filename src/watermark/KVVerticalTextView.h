#pragma once
// A text set in vertical columns, read top to bottom with the first column at the right:
// Chinese characters upright with `textKern` after each, Latin letters and digits on their
// side on the column's centre line, `lineSpace` between the columns. A control, so its owner
// can take its touch-up-inside. Main thread only.
#include <string>

#include "models/Model.h"
#include "platform/graphics/attributed_string.h"
#include "platform/graphics/font.h"
#include "platform/ui/controls/control.h"

namespace kv {

class KVVerticalTextView : public ui::Control {
 public:
  static constexpr double kDefaultFontSize = 15;
  static constexpr double kDefaultTextKern = 5;
  static constexpr double kDefaultLineSpace = 3;

  // No text, the system font of 15 points, black, kern 5, line space 3, clear background.
  explicit KVVerticalTextView(const gfx::Rect& frame = {});
  std::string className() const override { return "KVVerticalTextView"; }

  const Text& text() const { return text_; }
  void setText(Text text) {
    if (text_ == text) return;
    text_ = std::move(text);
    setNeedsDisplay();
  }
  const gfx::Font& font() const { return font_; }
  void setFont(const gfx::Font& font) {
    if (font_ == font) return;
    font_ = font;
    setNeedsDisplay();
  }
  gfx::Color textColor() const { return textColor_; }
  void setTextColor(gfx::Color color) {
    if (textColor_ == color) return;
    textColor_ = color;
    setNeedsDisplay();
  }
  // Points after each Chinese character, used whole (cut towards zero: 2.7 acts as 2).
  double textKern() const { return textKern_; }
  void setTextKern(double kern) {
    if (textKern_ == kern) return;
    textKern_ = kern;
    setNeedsDisplay();
  }
  // Points between neighbouring columns.
  double lineSpace() const { return lineSpace_; }
  void setLineSpace(double space) {
    if (lineSpace_ == space) return;
    lineSpace_ = space;
    setNeedsDisplay();
  }

  // The styled text, built anew from the properties on every call: upright glyphs over the
  // whole text, the font and colour over it, the whole kern after each character U+4E00 to
  // U+9FA5, the letters A-Z, a-z and digits sideways, columns centred along their length with
  // lineSpace between them.
  gfx::AttributedString attributedString() const;

  // The number of columns the text takes in the view's current bounds: columns as long as the
  // bounds are high, as many as lie wholly within their width.
  int lineCount() const;

  // Sizes the view, keeping its origin, to what the text needs in columns at most `height`
  // long: as wide as its columns (spacing included) and as high as its longest column, each
  // rounded up to whole points. No text: (0, 0).
  void sizeToFitWithHeight(double height);

  void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) override;
  // "text": the text shown.
  void addDumpFields(nlohmann::json& node) const override;

 private:
  Text text_;
  gfx::Font font_ = gfx::Font::systemFont(kDefaultFontSize);
  gfx::Color textColor_ = gfx::Color::black();
  double textKern_ = kDefaultTextKern;
  double lineSpace_ = kDefaultLineSpace;
};

}  // namespace kv
