#pragma once
// What horizontal and vertical text layout share (internal to platform/graphics): turning an
// attributed text into a Pango layout.
#include <pango/pango.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/attributed_string.h"
#include "platform/graphics/text_engine.h"

namespace gfx::detail {

inline constexpr double kUnlimited = 1e6;  // widths and heights at or past this do not constrain

// Whether `extent` constrains a layout: positive, finite and below kUnlimited.
bool limits(double extent);

inline int toPango(double points) { return static_cast<int>(std::lround(points * PANGO_SCALE)); }
inline double fromPango(int units) { return units / double(PANGO_SCALE); }

struct LayoutDeleter {
  void operator()(PangoLayout* l) const { g_object_unref(l); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;

// The text as Pango can take it: bytes that are not valid UTF-8 (and NULs) become "?", one
// byte for one, so attribute offsets stay where they were.
std::string layoutText(const std::string& text);

// Adds `attr` over the bytes [start, end) to `list`, which takes it.
void insertAttribute(PangoAttrList* list, PangoAttribute* attr, size_t start, size_t end);

// A layout in `context` of the bytes [begin, end) of `text` (already through layoutText) with
// the attributes of `runs` (offsets made relative to begin), wrapping at `width` (no wrapping
// when it does not limit) by the paragraph style, aligned by it and with its line spacing. The
// caller holds `engine`.
LayoutPtr makeLayout(const EngineScope& engine, PangoContext* context, const std::string& text, size_t begin,
                     size_t end, const std::vector<AttributedString::Run>& runs, const ParagraphStyle& style,
                     double width);

// One line as placed in a layout: which layout line, where its logical box and baseline are.
struct PlacedLine {
  PangoLayoutLine* line = nullptr;
  int startIndex = 0;
  size_t textOffset = 0;  // where the line's layout starts in the whole text
  double x = 0, top = 0, width = 0, height = 0, baseline = 0;
};

// The lines of `layout`, first to last.
std::vector<PlacedLine> placeLines(PangoLayout* layout);

}  // namespace gfx::detail
