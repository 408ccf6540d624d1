#pragma once
// Vertical text: attributed text set in columns read top to bottom, the first column at the
// right and the next ones following leftwards, as Chinese is set vertically. Laid out by Pango
// with lines running down the page (its east gravity) and shaped by HarfBuzz in the vertical
// direction, so upright glyphs take the font's vertical forms (punctuation included).
//
// Rules, the same for measuring and drawing:
// - How a glyph stands: TextAttributes::verticalForms true sets it upright, false lays it on
//   its side (turned a quarter clockwise); unset, by its script (Han, kana and Hangul upright,
//   the others sideways). A sideways run sits on the column's centre line: its font's
//   ideographic em-box centre lies on it.
// - A column is as thick as the tallest font on it (font height) and `paragraphStyle`'s
//   lineSpacing separates neighbouring columns; its alignment places each column along the
//   column length (left: from the top; centre; right: to the bottom).
// - `kern` is extra space along the column after each character of its range (the length of
//   a column counts the kern after its last character too).
// - Columns break at the column length the way lines break at a width (between words, a word
//   longer than a column between characters), never with a hyphen, and at line breaks.
// - An empty text has no columns and a zero size.
//
// Every function here may be called on any thread.
#include <cairo.h>

#include "platform/graphics/attributed_string.h"
#include "platform/graphics/geometry.h"

namespace gfx {

struct VerticalTextMetrics {
  // The columns' total width (spacing included) by the longest column's length, unrounded.
  Size size;
  int columnCount = 0;
  friend bool operator==(const VerticalTextMetrics&, const VerticalTextMetrics&) = default;
};

// Lays `text` out in columns `columnLength` points long, as many columns as it needs; a length
// that is not positive and finite (or beyond 1e6) does not limit the columns (they end only at
// line breaks).
VerticalTextMetrics measureVerticalText(const AttributedString& text, double columnLength);

// The number of columns `text` shows in a frame of `size`: columns size.height long, as many as
// lie wholly within size.width. 0 when the frame has no positive height or width.
int verticalColumnCount(const AttributedString& text, Size size);

// Draws `text` into `cr` laid out in `rect` as verticalColumnCount lays it out: columns
// rect.height long, the first at rect's right edge, only those that lie wholly within rect's
// width. Draws in cr's user space (its transform and clip apply); leaves cr's state as it was.
// Does nothing when `cr` is null or in an error state.
void drawVerticalText(cairo_t* cr, const AttributedString& text, const Rect& rect);

}  // namespace gfx
