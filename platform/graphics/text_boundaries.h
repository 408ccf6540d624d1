#pragma once
// Where a person sees one character end and the next begin (grapheme clusters: "e" with a
// combining accent, an emoji with a skin tone or a joined family, "\r\n"), for editing text
// one character at a time. Offsets are UTF-8 byte offsets.
#include <cstddef>
#include <string_view>

namespace gfx {

// The start of the character that ends at or spans `byteOffset` (clipped to the text): the
// offset a backspace at `byteOffset` deletes back to. 0 at the start of the text. Text that is
// not valid UTF-8 steps back one byte at a time. Any thread.
size_t previousCharacterBoundary(std::string_view utf8, size_t byteOffset);

}  // namespace gfx
