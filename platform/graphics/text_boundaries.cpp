#include "platform/graphics/text_boundaries.h"

#include <pango/pango.h>

#include <vector>

namespace gfx {

size_t previousCharacterBoundary(std::string_view utf8, size_t byteOffset) {
  if (byteOffset > utf8.size()) byteOffset = utf8.size();
  if (byteOffset == 0) return 0;
  const std::string_view head = utf8.substr(0, byteOffset);
  if (!g_utf8_validate(head.data(), gssize(head.size()), nullptr)) return byteOffset - 1;

  // Cursor positions come from Pango's implementation of the Unicode segmentation rules; the
  // text after the offset cannot move a boundary before it, so only the head is analysed.
  const glong chars = g_utf8_strlen(head.data(), gssize(head.size()));
  std::vector<PangoLogAttr> attrs(size_t(chars) + 1);
  pango_get_log_attrs(head.data(), int(head.size()), -1, pango_language_get_default(), attrs.data(), int(attrs.size()));
  // attrs[i] describes the position before character i; find the last cursor position before
  // the end, then walk to its byte offset.
  glong boundary = 0;
  for (glong i = chars - 1; i > 0; --i)
    if (attrs[size_t(i)].is_cursor_position) {
      boundary = i;
      break;
    }
  const char* at = g_utf8_offset_to_pointer(head.data(), boundary);
  return size_t(at - head.data());
}

}  // namespace gfx
