#include "platform/graphics/vertical_text.h"

#include <hb-ot.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <numbers>
#include <vector>

#include "platform/graphics/text_engine.h"
#include "platform/graphics/text_layout_internal.h"

namespace gfx {
namespace {

using detail::fromPango;
using detail::insertAttribute;
using detail::LayoutPtr;

constexpr double kColumnFitTolerance = 1e-3;  // a column ending this little past the width still fits

// The columns in layout space, where x runs down a column and y across the columns (the first
// column at y 0): a column's x and width are where its first character starts and its length
// with the kern after its last character, its top and height its place across.
struct Columns {
  LayoutPtr layout;
  std::vector<detail::PlacedLine> columns;
};

double endOf(const detail::PlacedLine& column) { return column.top + column.height; }

// Pango spreads a kern half before and half after each character (letter spacing) and takes
// the halves at the ends of a line off again, but it breaks lines as if they were still there.
// The kern those ends lost, in Pango units: with it a column measures the length it needs, so
// a column as long as measured holds the same characters.
int trimmedLetterSpacing(PangoLayoutLine* line) {
  auto spacing = [](GSList* runItem) {
    if (!runItem) return 0;
    const PangoItem* item = static_cast<PangoGlyphItem*>(runItem->data)->item;
    for (GSList* a = item->analysis.extra_attrs; a; a = a->next) {
      const auto* attr = static_cast<PangoAttribute*>(a->data);
      if (attr->klass->type == PANGO_ATTR_LETTER_SPACING) return reinterpret_cast<const PangoAttrInt*>(attr)->value;
    }
    return 0;
  };
  // Pango's own split: half before (whole pixels when the spacing is whole), the rest after.
  auto before = [](int spacing) {
    int half = spacing / 2;
    return (spacing & (PANGO_SCALE - 1)) == 0 ? PANGO_UNITS_ROUND(half) : half;
  };
  const int first = spacing(line->runs), last = spacing(g_slist_last(line->runs));
  return before(first) + (last - before(last));
}

Columns layOut(const detail::EngineScope& engine, const AttributedString& source, double columnLength) {
  Columns out;
  if (source.empty()) return out;
  const std::string text = detail::layoutText(source.text());
  const auto runs = source.runs();
  out.layout = detail::makeLayout(engine, engine.verticalContext(), text, 0, text.size(), runs, source.paragraphStyle(),
                                  columnLength);
  PangoLayout* l = out.layout.get();

  PangoAttrList* attrs = pango_attr_list_copy(pango_layout_get_attributes(l));
  if (!attrs) attrs = pango_attr_list_new();
  insertAttribute(attrs, pango_attr_insert_hyphens_new(FALSE), 0, text.size());
  for (const auto& run : runs) {
    if (!run.attributes.verticalForms) continue;
    const size_t start = run.range.location, end = run.range.end();
    if (*run.attributes.verticalForms) {
      // Upright whatever the script.
      insertAttribute(attrs, pango_attr_gravity_new(PANGO_GRAVITY_EAST), start, end);
      insertAttribute(attrs, pango_attr_gravity_hint_new(PANGO_GRAVITY_HINT_STRONG), start, end);
    } else {
      insertAttribute(attrs, pango_attr_gravity_new(PANGO_GRAVITY_SOUTH), start, end);
    }
  }
  pango_layout_set_attributes(l, attrs);
  pango_attr_list_unref(attrs);

  out.columns = detail::placeLines(l);
  for (auto& column : out.columns) column.width += fromPango(trimmedLetterSpacing(column.line));
  return out;
}

// The columns of `laidOut` that lie wholly within `width`.
size_t fittingColumns(const Columns& laidOut, double width) {
  size_t n = 0;
  while (n < laidOut.columns.size() && endOf(laidOut.columns[n]) <= width + kColumnFitTolerance) ++n;
  return n;
}

bool isSideways(const PangoGlyphItem& run) { return !PANGO_GRAVITY_IS_VERTICAL(run.item->analysis.gravity); }

// How far above its baseline a sideways run meets the centre line of its column, in points:
// at its font's ideographic em-box centre, as the font's baseline table gives the em box (as
// Chinese fonts' tables do), else in the middle of the font's ascent and descent.
double sidewaysCentre(const PangoGlyphItem& run) {
  PangoFont* font = run.item->analysis.font;
  if (hb_font_t* hb = pango_font_get_hb_font(font)) {
    int xScale = 0, yScale = 0;
    hb_font_get_scale(hb, &xScale, &yScale);
    hb_position_t bottom = 0, top = 0;
    if (yScale != 0 && hb_ot_layout_get_baseline(hb, HB_OT_LAYOUT_BASELINE_TAG_IDEO_EMBOX_BOTTOM_OR_LEFT,
                                                 HB_DIRECTION_LTR, HB_OT_TAG_DEFAULT_SCRIPT, HB_TAG_NONE, &bottom)) {
      if (!hb_ot_layout_get_baseline(hb, HB_OT_LAYOUT_BASELINE_TAG_IDEO_EMBOX_TOP_OR_RIGHT, HB_DIRECTION_LTR,
                                     HB_OT_TAG_DEFAULT_SCRIPT, HB_TAG_NONE, &top))
        top = bottom + yScale;  // the em box is one em high
      PangoFontDescription* desc = pango_font_describe_with_absolute_size(font);
      const double em = fromPango(pango_font_description_get_size(desc));
      pango_font_description_free(desc);
      return (double(top) + double(bottom)) / 2 / yScale * em;
    }
  }
  PangoRectangle logical;  // y is minus the ascent
  pango_glyph_string_extents(run.glyphs, font, nullptr, &logical);
  return -fromPango(logical.y + logical.height / 2);
}

void setSource(cairo_t* cr, const AttributedString& text, size_t index) {
  const Color c = *text.attributesAt(index).foregroundColor;
  cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
}

}  // namespace

VerticalTextMetrics measureVerticalText(const AttributedString& text, double columnLength) {
  if (text.empty()) return {};
  detail::EngineScope engine;
  const Columns laidOut = layOut(engine, text, columnLength);
  VerticalTextMetrics metrics;
  for (const auto& c : laidOut.columns) metrics.size.height = std::max(metrics.size.height, c.width);
  metrics.size.width = endOf(laidOut.columns.back());
  metrics.columnCount = static_cast<int>(laidOut.columns.size());
  return metrics;
}

int verticalColumnCount(const AttributedString& text, Size size) {
  if (text.empty() || !(size.width > 0) || !(size.height > 0)) return 0;
  detail::EngineScope engine;
  return static_cast<int>(fittingColumns(layOut(engine, text, size.height), size.width));
}

void drawVerticalText(cairo_t* cr, const AttributedString& text, const Rect& rect) {
  if (!cr || cairo_status(cr) != CAIRO_STATUS_SUCCESS || text.empty()) return;
  if (!(rect.width() > 0) || !(rect.height() > 0)) return;
  detail::EngineScope engine;
  const Columns laidOut = layOut(engine, text, rect.height());
  const size_t shown = fittingColumns(laidOut, rect.width());
  cairo_save(cr);
  // Layout space turned a quarter clockwise: lines run down from the top, and the lines follow
  // one another leftwards from the right edge.
  cairo_translate(cr, rect.maxX(), rect.y());
  cairo_rotate(cr, std::numbers::pi / 2);
  for (size_t i = 0; i < shown; ++i) {
    const detail::PlacedLine& column = laidOut.columns[i];
    double x = column.x;
    for (GSList* item = column.line->runs; item; item = item->next) {
      const auto* run = static_cast<const PangoGlyphItem*>(item->data);
      // Upright runs stand centred on the baseline; sideways ones sit beside them.
      const double baseline = column.baseline + (isSideways(*run) ? sidewaysCentre(*run) : 0);
      setSource(cr, text, static_cast<size_t>(run->item->offset));
      cairo_move_to(cr, x, baseline);
      pango_cairo_show_glyph_string(cr, run->item->analysis.font, run->glyphs);
      x += fromPango(pango_glyph_string_get_width(run->glyphs));
    }
  }
  cairo_restore(cr);
}

}  // namespace gfx
