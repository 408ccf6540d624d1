#pragma once
// What the tag widgets share: how wide a title is, and the view tag of a view made for a tag.
#include <cstdint>
#include <limits>
#include <string>

#include "base/TextHelpers.h"
#include "models/Model.h"
#include "platform/graphics/text_layout.h"

namespace kv {

// The width of `text` on one line in the system font at `fontSize` points.
inline double tagTitleWidth(const std::string& text, double fontSize) {
  return gfx::singleLineWidth(gfx::AttributedString(text, {gfx::Font::systemFont(fontSize), {}, {}, {}}));
}

// The view tag that chips and cloud items carry: the integer value of the tag's id. Views find
// their tag by the record they were made for, never by this number, so an id that is not a
// number or is beyond the range of a view tag (both 0 here) picks no other tag.
inline int viewTagForTagId(const Text& tid) {
  if (!tid) return 0;
  const std::int64_t value = integerValue(*tid);
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return 0;
  return static_cast<int>(value);
}

}  // namespace kv
