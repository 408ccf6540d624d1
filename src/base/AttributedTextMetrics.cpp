/*
 * Thin wrappers over the platform's text layout: heights come from integralSize, rounded to whole
 * points, and line counts come from laying the text out at the given width.
 */
#include "base/AttributedTextMetrics.h"

#include "platform/graphics/text_layout.h"

namespace kv {

double heightWithConstraints(const gfx::AttributedString& text, gfx::Size size) {
  return gfx::measureText(text, size).integralSize().height;
}

int lineCountWithLimitedToWidth(const gfx::AttributedString& text, double width) { return gfx::lineCount(text, width); }

}  // namespace kv
