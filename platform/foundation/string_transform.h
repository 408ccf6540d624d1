#pragma once
// Script conversions of UTF-8 text on ICU's transliterators, case mappings and character
// boundaries.
#include <string>
#include <string_view>

namespace fnd {

// Mandarin Chinese spelled in Latin letters (Hanyu Pinyin with tone marks, syllables separated
// by blanks: "北京" gives "běi jīng"); characters of other scripts pass through. Bytes that are
// not UTF-8 pass as U+FFFD. Any thread.
std::string transliterateMandarinToLatin(std::string_view text);

// The text without diacritics ("běi jīng" gives "bei jing", "café" gives "cafe"). Any thread.
std::string stripDiacritics(std::string_view text);

// The text in upper case, by the root locale's rules ("straße" gives "STRASSE"). Any thread.
std::string uppercased(std::string_view text);

// The first character of the text as a reader sees one (an extended grapheme cluster: a letter
// with its marks, an emoji with its modifiers and joiners); "" for an empty text. Never part of
// a character. Bytes that are not UTF-8 pass as U+FFFD. Any thread.
std::string firstCharacter(std::string_view text);

}  // namespace fnd
