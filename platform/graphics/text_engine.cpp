#include "platform/graphics/text_engine.h"

#include <atomic>
#include <string>

namespace gfx::detail {
namespace {

std::shared_mutex& engineMutex() {
  static std::shared_mutex m;
  return m;
}

std::atomic<uint64_t>& generationCounter() {
  static std::atomic<uint64_t> g{1};
  return g;
}

// This thread's font map and context, rebuilt when the configuration generation moves.
struct ThreadEngine {
  PangoFontMap* fontMap = nullptr;
  PangoContext* context = nullptr;
  PangoContext* verticalContext = nullptr;
  uint64_t generation = 0;

  ~ThreadEngine() { release(); }

  void release() {
    if (verticalContext) g_object_unref(verticalContext);
    if (context) g_object_unref(context);
    if (fontMap) g_object_unref(fontMap);
    verticalContext = nullptr;
    context = nullptr;
    fontMap = nullptr;
  }

  void ensureCurrent() {
    uint64_t now = generationCounter().load();
    if (context && generation == now) return;
    release();
    fontMap = pango_cairo_font_map_new();
    // 72 dpi: one point of font size is one unit of layout.
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(fontMap), 72.0);
    context = newContext();
    // Lines run down the page: upright glyphs for scripts written vertically (Han, kana,
    // Hangul), sideways ones for the others, unless the text says otherwise.
    verticalContext = newContext();
    pango_context_set_base_gravity(verticalContext, PANGO_GRAVITY_EAST);
    pango_context_set_gravity_hint(verticalContext, PANGO_GRAVITY_HINT_NATURAL);
    generation = now;
  }

  PangoContext* newContext() const {
    PangoContext* context = pango_font_map_create_context(fontMap);
    pango_cairo_context_set_resolution(context, 72.0);
    // No hinting and fractional glyph positions: measurements do not depend on the device
    // scale the text is later drawn at, so what is measured is exactly what is drawn.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context, FALSE);
    // Simplified Chinese glyph forms for Han characters shared with Japanese and Korean.
    pango_context_set_language(context, pango_language_from_string("zh-cn"));
    pango_context_set_base_dir(context, PANGO_DIRECTION_LTR);
    return context;
  }
};

thread_local ThreadEngine threadEngine;

}  // namespace

EngineScope::EngineScope() : lock_(engineMutex()) {
  threadEngine.ensureCurrent();
  context_ = threadEngine.context;
  verticalContext_ = threadEngine.verticalContext;
  fontMap_ = threadEngine.fontMap;
}

std::unique_lock<std::shared_mutex> lockEngineExclusively() {
  return std::unique_lock<std::shared_mutex>(engineMutex());
}

void configurationChanged() { generationCounter().fetch_add(1); }

uint64_t generation() { return generationCounter().load(); }

FontDescriptionPtr fontDescription(const Font& font) {
  FontDescriptionPtr desc(pango_font_description_new());
  std::string families = font.familyName();
  if (families != Font::kSystemFamily) families += std::string(",") + Font::kSystemFamily;
  pango_font_description_set_family(desc.get(), families.c_str());
  pango_font_description_set_weight(desc.get(), static_cast<PangoWeight>(font.weightValue()));
  pango_font_description_set_style(desc.get(), font.isItalic() ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_font_description_set_absolute_size(desc.get(), font.pointSize() * PANGO_SCALE);
  return desc;
}

}  // namespace gfx::detail
