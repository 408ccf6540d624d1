/*
 * Keeps UTF-8 text together with a list of attribute spans, each clipped on entry to a byte range
 * that starts and ends on character boundaries. Queries never store resolved results: they start
 * from defaultTextAttributes() and merge each covering span in the order it was added, so later
 * spans override earlier ones. runs() cuts the text at every span edge and joins neighbouring
 * pieces whose resolved attributes match.
 */
#include "platform/graphics/attributed_string.h"

#include <algorithm>

namespace gfx {
namespace {

// UTF-8 continuation bytes have the top bits 10, so masking with 0xC0 leaves 0x80.
bool isContinuationByte(unsigned char c) { return (c & 0xC0) == 0x80; }

// Moves `offset` back to the first byte of the character it falls in.
size_t alignToCharacter(const std::string& text, size_t offset) {
  // An offset equal to the text size is kept, since the end of the text is a valid boundary. In
  // "中a", offset 2 steps back through byte 1 to the lead byte 0.
  offset = std::min(offset, text.size());
  // At most three continuation bytes precede a UTF-8 lead byte.
  for (int i = 0;
       i < 3 && offset > 0 && offset < text.size() && isContinuationByte(static_cast<unsigned char>(text[offset])); ++i)
    --offset;
  return offset;
}

}  // namespace

void TextAttributes::merge(const TextAttributes& over) {
  if (over.font) font = over.font;
  if (over.foregroundColor) foregroundColor = over.foregroundColor;
  if (over.paragraphStyle) paragraphStyle = over.paragraphStyle;
  if (over.kern) kern = over.kern;
  if (over.verticalForms) verticalForms = over.verticalForms;
}

TextAttributes defaultTextAttributes() {
  TextAttributes a;
  a.font = Font::systemFont(Font::kDefaultSize);
  a.foregroundColor = Color::black();
  a.paragraphStyle = ParagraphStyle{};
  return a;
}

AttributedString::AttributedString(std::string text, const TextAttributes& attributes) : text_(std::move(text)) {
  addAttributes(attributes);
}

TextRange AttributedString::clip(TextRange range) const {
  size_t begin = alignToCharacter(text_, std::min(range.location, text_.size()));
  // The length is compared with the bytes left after location instead of being added to it, so
  // location + length cannot wrap. With a 4-byte text, {3, SIZE_MAX} ends at 4.
  size_t end = range.length > text_.size() - std::min(range.location, text_.size())
                   ? text_.size()
                   : alignToCharacter(text_, range.location + range.length);
  if (end < begin) end = begin;
  // A range inside one character clips to an empty range at its start: {1, 1} in "中" gives {0, 0}.
  return {begin, end - begin};
}

void AttributedString::addAttributes(const TextAttributes& attributes, TextRange range) {
  range = clip(range);
  // An all-unset set would merge nothing, so it is not stored.
  if (range.length == 0 || attributes == TextAttributes{}) return;
  spans_.push_back({range, attributes});
}

void AttributedString::addAttributes(const TextAttributes& attributes) { addAttributes(attributes, {0, text_.size()}); }

TextAttributes AttributedString::attributesAt(size_t index) const {
  TextAttributes a = defaultTextAttributes();
  if (text_.empty()) return a;
  // The index is clipped to the last byte, not to the size, so an index past the end reads the
  // final character.
  index = alignToCharacter(text_, std::min(index, text_.size() - 1));
  for (const auto& span : spans_)
    if (index >= span.range.location && index < span.range.end()) a.merge(span.attributes);
  return a;
}

// The defaults set paragraphStyle, and merge only copies set values, so the optional always holds
// a style here.
ParagraphStyle AttributedString::paragraphStyle() const { return *attributesAt(0).paragraphStyle; }

std::vector<AttributedString::Run> AttributedString::runs() const {
  std::vector<Run> result;
  if (text_.empty()) return result;
  std::vector<size_t> cuts{0, text_.size()};
  for (const auto& span : spans_) {
    cuts.push_back(span.range.location);
    cuts.push_back(span.range.end());
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    TextAttributes a = defaultTextAttributes();
    for (const auto& span : spans_)
      if (span.range.location <= cuts[i] && span.range.end() >= cuts[i + 1]) a.merge(span.attributes);
    if (!result.empty() && result.back().attributes == a) result.back().range.length += cuts[i + 1] - cuts[i];
    else result.push_back({{cuts[i], cuts[i + 1] - cuts[i]}, a});
  }
  return result;
}

}  // namespace gfx
