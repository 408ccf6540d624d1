/*
 * Text utilities over UTF-8 byte strings: a bounded integer parse, trimming that understands
 * multibyte characters, and height measurement. Trimming walks the string with the local decoder
 * and classifier and keeps the bytes from the first non-space character to the end of the last
 * one.
 */
#include "base/TextHelpers.h"

#include <cctype>
#include <limits>

#include "platform/graphics/attributed_string.h"
#include "platform/graphics/text_layout.h"

namespace kv {
namespace {

// Treated as space: ASCII whitespace, next line, no-break space, ogham space, the Unicode space
// separators from U+2000 to U+200A, the line and paragraph separators, and the narrow,
// medium-mathematical and ideographic spaces.
bool isSpaceOrBreak(char32_t c) {
  switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000: return true;
    default: return c >= 0x2000 && c <= 0x200A;
  }
}

// Decodes the character starting at `i`; its byte length goes to `len`. Invalid bytes decode
// as a non-space of length 1.
char32_t decodeAt(std::string_view s, size_t i, size_t& len) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  len = 1;
  if (c < 0x80) return c;
  // The lead byte gives the length. A stray continuation byte (0x80 to 0xBF) or a sequence cut off
  // by the end of the string decodes as U+FFFD with length 1.
  size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
  if (n == 0 || i + n > s.size()) return 0xFFFD;
  // The mask keeps the lead byte's payload bits; for n 3, 0x7F >> 3 is 0x0F, its low four bits.
  char32_t cp = c & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  len = n;
  return cp;
}

}  // namespace

std::int64_t integerValue(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  // Digits stop being read once the value reaches 10^12, which keeps it far inside int64.
  // Examples: "12abc" gives 12, "  -7" gives -7, and "" or "x" gives 0.
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && value < 1'000'000'000'000LL; ++i)
    value = value * 10 + (text[i] - '0');
  return negative ? -value : value;
}

std::string trimming(std::string_view text) {
  // Walk forward over the characters, remembering where the last non-space one ends.
  size_t begin = std::string_view::npos, end = 0;
  for (size_t i = 0; i < text.size();) {
    size_t len;
    char32_t c = decodeAt(text, i, len);
    if (!isSpaceOrBreak(c)) {
      if (begin == std::string_view::npos) begin = i;
      end = i + len;
    }
    i += len;
  }
  // An empty or all-space text gives an empty string.
  if (begin == std::string_view::npos) return {};
  return std::string(text.substr(begin, end - begin));
}

double heightWithFont(const std::string& text, const gfx::Font& font, double width) {
  gfx::TextAttributes attributes;
  attributes.font = font;
  gfx::AttributedString measured(text, attributes);
  // The height is left unbounded through float's maximum, so the answer is the wrapped text's full
  // height at `width`, in whole points.
  return gfx::measureText(measured, {width, std::numeric_limits<float>::max()}).integralSize().height;
}

}  // namespace kv
