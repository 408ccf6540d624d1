#pragma once
// Measuring attributed texts for cell heights.
#include "platform/graphics/attributed_string.h"
#include "platform/graphics/geometry.h"

namespace kv {

// The height of the bounding rectangle of `text` laid out within `size` (wrapped at its width;
// its height limits the lines when it is finite and below 1e6 points), rounded up to a whole
// point. An empty text is 0 high.
double heightWithConstraints(const gfx::AttributedString& text, gfx::Size size);

// The number of lines `text` makes in a frame `width` wide with unlimited height (0 for an
// empty text).
int lineCountWithLimitedToWidth(const gfx::AttributedString& text, double width);

}  // namespace kv
