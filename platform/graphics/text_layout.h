#pragma once
// Measuring and drawing attributed text (Pango at 72 dpi: one point of font size is one unit).
//
// Layout rules, the same for measuring and drawing:
// - Lines wrap at the constraint's width; a width that is not positive, not finite or beyond
//   1e6 points means no wrapping (lines end only at line breaks).
// - Lines stack from the top; a line is as tall as the tallest font on it (plus the font's
//   leading where the font asks for one) and the paragraph style's line spacing separates
//   lines (none after the last one).
// - Lines shown: all of them, or at most `numberOfLines` when it is above 0, and, when the
//   constraint's height is positive and finite, only those that end within it (the first line
//   is always shown). When lines are left out and the paragraph style's mode truncates, the
//   last shown line takes the rest of the text, cut at its end, middle or head with "…".
// - An empty text has no lines and a zero size.
//
// Every function here may be called on any thread.
#include <cairo.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/graphics/attributed_string.h"
#include "platform/graphics/geometry.h"

namespace gfx {

struct TextMetrics {
  // The widest shown line by the height of the shown lines, unrounded, in points.
  Size size;
  int lineCount = 0;       // lines shown
  bool truncated = false;  // lines were left out
  // The size rounded outwards to whole points (what the phone's integral rectangles give).
  Size integralSize() const { return {std::ceil(size.width), std::ceil(size.height)}; }
  friend bool operator==(const TextMetrics&, const TextMetrics&) = default;
};

// Lays out `text` in `constraint` and reports its size. Results are cached by (text,
// attributes, constraint, numberOfLines), see TextMeasureCache.
TextMetrics measureText(const AttributedString& text, Size constraint, int numberOfLines = 0);

// The number of lines `text` makes at `width` with unlimited height.
int lineCount(const AttributedString& text, double width);

// The width of `text` laid out without wrapping (the widest line when it has line breaks).
double singleLineWidth(const AttributedString& text);

// The byte index of the character of `text` (laid out in `constraint` as measureText lays it
// out) whose box holds `point`, given relative to the text's top left; none when the point lies
// on no character (beside a line, below the last one, in the spacing between lines).
std::optional<size_t> characterIndexAtPoint(const AttributedString& text, Size constraint, Point point,
                                            int numberOfLines = 0);

// Draws `text` into `cr` laid out in `rect` (top-left aligned vertically; horizontally by the
// paragraph style's alignment within rect's width), with the line rules above for
// `numberOfLines` and rect's height. Draws in cr's user space (its transform and clip apply);
// leaves cr's state as it was. Does nothing when `cr` is null or in an error state.
void drawText(cairo_t* cr, const AttributedString& text, const Rect& rect, int numberOfLines = 0);

// The process-wide cache of measurements. Lists measure the same texts at the same widths on
// every layout pass (card heights for every row), so repeated measurements are answered from
// here. Least recently used entries go first; registering a font empties it. Thread-safe.
class TextMeasureCache {
 public:
  static constexpr size_t kDefaultCapacity = 4096;

  // Entries kept at most; 0 turns the cache off (and empties it).
  static void setCapacity(size_t entries);
  static size_t capacity();
  static size_t size();
  static void clear();

  // Lookups answered from the cache and lookups that had to lay text out, since the start or
  // the last resetCounters.
  static uint64_t hits();
  static uint64_t misses();
  static void resetCounters();
};

}  // namespace gfx
