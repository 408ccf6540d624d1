#pragma once
// Text helpers on plain UTF-8 strings: trimming user input, reading a number sent as text, and
// measuring a text's height for cell heights.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/graphics/font.h"

namespace kv {

// `text` without leading and trailing white space and line breaks (Unicode space separators,
// tab, and the line and paragraph breaks: LF, VT, FF, CR, NEL, U+2028, U+2029). Spaces inside
// the text stay; bytes that are not valid UTF-8 count as text.
std::string trimming(std::string_view text);

// `text` read as an integer the way counts and codes sent as text are read: leading blanks, an
// optional sign and the digits that follow (at most 13 of them count, so it never overflows); 0
// when there are none.
std::int64_t integerValue(std::string_view text);

// The height of `text` in `font` wrapped at `width` with unlimited height: the bounding
// rectangle's height rounded up to a whole point. An empty text is 0 high.
double heightWithFont(const std::string& text, const gfx::Font& font, double width);

}  // namespace kv
