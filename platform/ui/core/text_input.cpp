/*
 * Converts between UTF-8 byte offsets and UTF-16 unit counts by decoding one sequence at a time
 * with step. Every walk counts two units for a code point above U+FFFF and one for anything else,
 * including each invalid byte. Invalid input is stepped over a single byte at a time, so each loop
 * advances and ends. replacingCharacters and validUtf8 build on the same walk.
 */
#include "platform/ui/core/text_input.h"

#include <algorithm>

namespace ui {

namespace {

// One step through UTF-8: the byte length of the sequence at `i` (1 for a byte that does not
// start a valid sequence) and whether it is valid. Overlong forms, surrogates and values past
// U+10FFFF are invalid.
struct Step {
  size_t length;
  bool valid;
  char32_t codePoint;
};

Step step(std::string_view s, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  if (b0 < 0x80) return {1, true, b0};
  size_t n;
  char32_t cp;
  char32_t min;
  if ((b0 & 0xE0) == 0xC0) n = 2, cp = b0 & 0x1F, min = 0x80;
  else if ((b0 & 0xF0) == 0xE0) n = 3, cp = b0 & 0x0F, min = 0x800;
  else if ((b0 & 0xF8) == 0xF0) n = 4, cp = b0 & 0x07, min = 0x10000;
  else return {1, false, 0xFFFD};
  // A lead byte whose sequence would run past the end is invalid, so it counts as one unit on its
  // own.
  if (i + n > s.size()) return {1, false, 0xFFFD};
  for (size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return {1, false, 0xFFFD};
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // For example, C0 80 decodes to 0, which is below min 0x80, so the overlong form is rejected.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {1, false, 0xFFFD};
  return {n, true, cp};
}

size_t unitsOf(const Step& s) { return s.valid && s.codePoint > 0xFFFF ? 2 : 1; }

}  // namespace

size_t utf16Length(std::string_view utf8) {
  size_t units = 0;
  for (size_t i = 0; i < utf8.size();) {
    const Step s = step(utf8, i);
    units += unitsOf(s);
    i += s.length;
  }
  return units;
}

std::optional<size_t> utf8Offset(std::string_view utf8, size_t units) {
  size_t counted = 0, i = 0;
  while (counted < units && i < utf8.size()) {
    const Step s = step(utf8, i);
    counted += unitsOf(s);
    i += s.length;
  }
  // For example, in "😀a" a request for 1 unit stops with counted at 2, so there is no offset.
  if (counted != units) return std::nullopt;  // past the end, or inside a surrogate pair
  return i;
}

std::optional<gfx::TextRange> utf8Range(std::string_view utf8, Utf16Range range) {
  if (range.end() < range.location) return std::nullopt;  // wrapped around
  const auto start = utf8Offset(utf8, range.location);
  const auto end = utf8Offset(utf8, range.end());
  if (!start || !end) return std::nullopt;
  return gfx::TextRange{*start, *end - *start};
}

Utf16Range utf16Range(std::string_view utf8, gfx::TextRange range) {
  const size_t begin = std::min(range.location, utf8.size());
  const size_t end = std::min(std::max(range.end(), begin), utf8.size());
  Utf16Range out;
  size_t units = 0, i = 0;
  bool startSet = false;
  while (i < utf8.size()) {
    const Step s = step(utf8, i);
    // An offset inside this sequence moves back to its start.
    if (!startSet && begin < i + s.length) out.location = units, startSet = true;
    // An end at the start of this sequence, or inside it, gives the units counted before it.
    if (end < i + s.length) {
      out.length = units - out.location;
      return out;
    }
    units += unitsOf(s);
    i += s.length;
  }
  // A begin at the text's end never falls inside a sequence, so it takes the full count.
  if (!startSet) out.location = units;
  out.length = units - out.location;
  return out;
}

fnd::Result<std::string> replacingCharacters(std::string_view text, Utf16Range range, std::string_view replacement) {
  const auto bytes = utf8Range(text, range);
  if (!bytes)
    return fnd::Error{"ui.text", 1,
                      "range {" + std::to_string(range.location) + ", " + std::to_string(range.length) +
                          "} does not fit a text of " + std::to_string(utf16Length(text)) + " UTF-16 units"};
  std::string out;
  // The byte range lies within text, so the subtraction cannot wrap.
  out.reserve(text.size() - bytes->length + replacement.size());
  out.append(text.substr(0, bytes->location));
  out.append(replacement);
  out.append(text.substr(bytes->end()));
  return out;
}

std::string validUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const Step s = step(text, i);
    if (s.valid) out.append(text.substr(i, s.length));
    else out.append("\xEF\xBF\xBD");
    i += s.length;
  }
  return out;
}

}  // namespace ui
