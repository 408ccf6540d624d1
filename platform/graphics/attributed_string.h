#pragma once
// Attributed text: UTF-8 text with attributes (font, colour, paragraph style, kerning) over
// ranges of it.
//
// Ranges are UTF-8 BYTE offsets into the text (not characters, not UTF-16 units): "中a" is
// four bytes, the "a" is the range {3, 1}. A range that ends past the text is clipped to it,
// and an offset that falls inside a multi-byte character moves back to that character's first
// byte, so a range never splits a character.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/color.h"
#include "platform/graphics/font.h"

namespace gfx {

enum class TextAlignment { Left, Center, Right, Justified };

// How lines break and where text is cut when it does not fit. Word and character wrapping
// break lines at words (a word longer than a line is broken between characters) or between any
// characters; past the line limit the text is cut off. The truncating modes wrap like word
// wrapping and, when text is left over at the line limit, cut it from the last shown line at
// its end, in its middle or at its head, marking the cut with "…".
enum class LineBreakMode { WordWrap, CharWrap, TruncateHead, TruncateTail, TruncateMiddle };

// Layout of a whole text. The style of the text's first character governs the whole text.
struct ParagraphStyle {
  TextAlignment alignment = TextAlignment::Left;
  double lineSpacing = 0;  // points between the bottom of one line and the top of the next
  LineBreakMode lineBreakMode = LineBreakMode::WordWrap;

  friend bool operator==(const ParagraphStyle&, const ParagraphStyle&) = default;
};

// A set of attributes; unset ones leave what is below them (or the default) in place.
// Defaults: the system font at 12 points, black, the default paragraph style, the font's own
// kerning.
struct TextAttributes {
  std::optional<Font> font;
  std::optional<Color> foregroundColor;
  std::optional<ParagraphStyle> paragraphStyle;
  // Extra space in points between neighbouring characters; 0 turns the font's pair kerning off.
  std::optional<double> kern;
  // How glyphs stand in vertical text (vertical_text.h): true upright in their vertical forms,
  // false sideways; unset, by their script. Horizontal text does not read it.
  std::optional<bool> verticalForms = std::nullopt;

  // Attributes of `over` replace these where `over` sets them.
  void merge(const TextAttributes& over);

  friend bool operator==(const TextAttributes&, const TextAttributes&) = default;
};

// A byte range [location, location + length) of the UTF-8 text.
struct TextRange {
  size_t location = 0;
  size_t length = 0;
  size_t end() const { return location + length; }
  friend bool operator==(const TextRange&, const TextRange&) = default;
};

// A value type; safe to copy to and read on any thread.
class AttributedString {
 public:
  // One span of attributes as added: later spans override earlier ones where they overlap.
  struct Span {
    TextRange range;
    TextAttributes attributes;
    friend bool operator==(const Span&, const Span&) = default;
  };

  AttributedString() = default;
  explicit AttributedString(std::string text, const TextAttributes& attributes = {});

  const std::string& text() const { return text_; }
  size_t length() const { return text_.size(); }
  bool empty() const { return text_.empty(); }
  const std::vector<Span>& spans() const { return spans_; }

  // Sets the attributes that `attributes` holds over `range` (clipped to the text, see above);
  // other attributes there stay. An empty range changes nothing.
  void addAttributes(const TextAttributes& attributes, TextRange range);
  // The same over the whole text.
  void addAttributes(const TextAttributes& attributes);

  // The attributes in force at byte `index` with defaults filled in (index clipped to the
  // text; an empty text gives the defaults).
  TextAttributes attributesAt(size_t index) const;
  // The paragraph style that governs the whole text.
  ParagraphStyle paragraphStyle() const;

  // A run of uniform attributes, defaults filled in; the runs cover the text in order.
  struct Run {
    TextRange range;
    TextAttributes attributes;
  };
  std::vector<Run> runs() const;

  // The clipped, character-aligned form of `range` for this text.
  TextRange clip(TextRange range) const;

  friend bool operator==(const AttributedString&, const AttributedString&) = default;

 private:
  std::string text_;
  std::vector<Span> spans_;
};

// The attributes every text starts from.
TextAttributes defaultTextAttributes();

}  // namespace gfx
