/*
 * Lays out attributed text with Pango for measuring, hit-testing and drawing, all through layOut.
 * layOut lays the whole text out once, keeps the lines that numberOfLines and the height allow,
 * and, when a truncating mode drops lines, rebuilds the last shown line from the rest of the text
 * with an ellipsis. measureText keeps the resulting metrics in a process-wide least-recently-used
 * cache keyed by cacheKey. drawText keeps whole frames per thread, because their layouts belong to
 * that thread's engine. Both caches empty themselves when the engine generation moves, and every
 * Pango call runs while an EngineScope is held.
 */
#include "platform/graphics/text_layout.h"

#include <glib.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/graphics/drawing_context.h"
#include "platform/graphics/font_internal.h"
#include "platform/graphics/text_engine.h"
#include "platform/graphics/text_layout_internal.h"

namespace gfx {
namespace detail {

// NaN and infinities fail std::isfinite, so they count as unlimited, like 0 or 2e6.
bool limits(double extent) { return std::isfinite(extent) && extent > 0 && extent < kUnlimited; }

// g_utf8_validate fails at the first bad byte and reports it in `bad`. That byte becomes '?' and
// checking resumes just after it, until the rest validates. For example, "a\xFFb" fails at byte 1
// and becomes "a?b", with the same length.
std::string layoutText(const std::string& text) {
  std::string out = text;
  const char* begin = out.data();
  const char* end = begin + out.size();
  const char* p = begin;
  while (p < end) {
    const char* bad = nullptr;
    if (g_utf8_validate(p, end - p, &bad)) break;
    size_t at = bad - begin;
    out[at] = '?';
    p = begin + at + 1;
  }
  return out;
}

// The byte range is set on the attribute before it goes into the list, because the list orders its
// attributes by start index.
void insertAttribute(PangoAttrList* list, PangoAttribute* attr, size_t start, size_t end) {
  attr->start_index = static_cast<guint>(start);
  attr->end_index = static_cast<guint>(end);
  pango_attr_list_insert(list, attr);
}

namespace {

// The value is clamped to [0, 1] and scaled to 16 bits. For example, 0.5 gives lround(32767.5) =
// 32768.
guint16 channel(double v) { return static_cast<guint16>(std::lround(std::clamp(v, 0.0, 1.0) * 65535)); }

// Pango attributes for the runs over [begin, end) of the text, offsets relative to begin.
PangoAttrList* attributeList(const std::vector<AttributedString::Run>& runs, size_t begin, size_t end,
                             const EngineScope& engine) {
  PangoAttrList* list = pango_attr_list_new();
  for (const auto& run : runs) {
    // Each run is clipped to [begin, end), and runs wholly outside are skipped. For example, a run
    // over [10, 20) with begin 15 and end 30 becomes [0, 5) relative to begin.
    size_t s = std::max(run.range.location, begin), e = std::min(run.range.end(), end);
    if (s >= e) continue;
    s -= begin;
    e -= begin;
    const TextAttributes& a = run.attributes;
    // Font and colour are read without a check, so every run must carry both.
    const Font& font = *a.font;
    insertAttribute(list, pango_attr_font_desc_new(fontDescription(font).get()), s, e);
    // The line height is the font's ascent plus its descent plus its leading. For example,
    // ascender 10, descender -3 and leading 2 give 15 points, which is 15 × PANGO_SCALE units.
    auto m = loadMetrics(font, engine);
    if (m.leading > 0)
      insertAttribute(list, pango_attr_line_height_new_absolute(toPango(m.ascender - m.descender + m.leading)), s, e);
    const Color& c = *a.foregroundColor;
    insertAttribute(list, pango_attr_foreground_new(channel(c.red), channel(c.green), channel(c.blue)), s, e);
    if (c.alpha < 1) {
      // Pango reads an alpha of 0 as "not set" (opaque); the smallest real alpha is invisible.
      insertAttribute(list, pango_attr_foreground_alpha_new(std::max<guint16>(1, channel(c.alpha))), s, e);
    }
    // A kern of exactly 0 turns off the font's own kerning. Any other value becomes letter spacing
    // in points.
    if (a.kern) {
      if (*a.kern == 0) insertAttribute(list, pango_attr_font_features_new("kern 0"), s, e);
      else insertAttribute(list, pango_attr_letter_spacing_new(toPango(*a.kern)), s, e);
    }
  }
  return list;
}

}  // namespace

LayoutPtr makeLayout(const EngineScope& engine, PangoContext* context, const std::string& text, size_t begin,
                     size_t end, const std::vector<AttributedString::Run>& runs, const ParagraphStyle& style,
                     double width) {
  LayoutPtr layout(pango_layout_new(context));
  PangoLayout* l = layout.get();
  pango_layout_set_text(l, text.data() + begin, static_cast<int>(end - begin));
  PangoAttrList* attrs = attributeList(runs, begin, end, engine);
  pango_layout_set_attributes(l, attrs);
  // The layout holds its own reference to the list, so this one can be released.
  pango_attr_list_unref(attrs);
  // An empty line after a final line break takes the layout's font: the one the text ends in.
  for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
    if (it->range.location < end) {
      pango_layout_set_font_description(l, fontDescription(*it->attributes.font).get());
      break;
    }
  }
  // A width of -1 tells Pango not to wrap.
  pango_layout_set_width(l, limits(width) ? toPango(width) : -1);
  // Every mode other than CharWrap wraps at words, falling back to characters only for a word
  // wider than the line.
  pango_layout_set_wrap(l, style.lineBreakMode == LineBreakMode::CharWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
  switch (style.alignment) {
    case TextAlignment::Left:
    // Justified text keeps left alignment, and the justify flag set below stretches its lines.
    case TextAlignment::Justified: pango_layout_set_alignment(l, PANGO_ALIGN_LEFT); break;
    case TextAlignment::Center: pango_layout_set_alignment(l, PANGO_ALIGN_CENTER); break;
    case TextAlignment::Right: pango_layout_set_alignment(l, PANGO_ALIGN_RIGHT); break;
  }
  pango_layout_set_justify(l, style.alignment == TextAlignment::Justified);
  // Negative line spacing is treated as none.
  pango_layout_set_spacing(l, toPango(std::max(0.0, style.lineSpacing)));
  return layout;
}

// A Pango layout always has at least one line, even for empty text, so the do/while reads at least
// one line. startIndex is the line's offset within the layout's own text, and textOffset stays 0
// here.
std::vector<PlacedLine> placeLines(PangoLayout* layout) {
  std::vector<PlacedLine> lines;
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  do {
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(iter, nullptr, &logical);
    PlacedLine p;
    p.line = pango_layout_iter_get_line_readonly(iter);
    p.startIndex = p.line->start_index;
    p.x = fromPango(logical.x);
    p.top = fromPango(logical.y);
    p.width = fromPango(logical.width);
    p.height = fromPango(logical.height);
    p.baseline = fromPango(pango_layout_iter_get_baseline(iter));
    lines.push_back(p);
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);
  return lines;
}

}  // namespace detail

namespace {

using detail::fromPango;
using detail::limits;
using detail::LayoutPtr;
using detail::PlacedLine;
using detail::placeLines;
using detail::toPango;

constexpr double kLineFitTolerance = 1e-3;  // a line ending this little past the height still fits

LayoutPtr makeLayout(const detail::EngineScope& engine, const std::string& text, size_t begin, size_t end,
                     const std::vector<AttributedString::Run>& runs, const ParagraphStyle& style, double width) {
  return detail::makeLayout(engine, engine.context(), text, begin, end, runs, style, width);
}

// Line and paragraph breaks as blanks of the same byte length, for the last line of truncated
// text, which gathers the rest of the text on one line.
void flattenBreaks(std::string& text) {
  // Breaks are replaced in place with characters of the same byte length, so the run offsets still
  // line up. "\r\n" becomes two spaces.
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = text[i];
    if (c == '\n' || c == '\r') {
      text[i] = ' ';
    } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) {
      text[i + 1] = static_cast<char>(0xA0);  // NEL -> no-break space
    } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
      text[i + 2] = static_cast<char>(0x84);  // line/paragraph separator -> three-per-em space
    }
  }
}

// The laid-out text in a constraint: the layouts it needs and the lines it shows.
struct Frame {
  // Each PlacedLine points into one of these layouts, so the layouts must live as long as the
  // lines.
  std::vector<LayoutPtr> layouts;
  std::vector<PlacedLine> lines;
  TextMetrics metrics;
};

Frame layOut(const detail::EngineScope& engine, const AttributedString& source, Size constraint, int numberOfLines) {
  Frame frame;
  // An empty text returns no lines and zero metrics.
  if (source.empty()) return frame;
  std::string text = detail::layoutText(source.text());
  auto runs = source.runs();
  ParagraphStyle style = source.paragraphStyle();

  frame.layouts.push_back(makeLayout(engine, text, 0, text.size(), runs, style, constraint.width));
  std::vector<PlacedLine> all = placeLines(frame.layouts.back().get());

  size_t shown = all.size();
  if (numberOfLines > 0) shown = std::min(shown, static_cast<size_t>(numberOfLines));
  if (limits(constraint.height)) {
    size_t fit = 1;
    while (fit < shown && all[fit].top + all[fit].height <= constraint.height + kLineFitTolerance) ++fit;
    shown = fit;
  }
  // This compares against every line of the layout, before the list is cut down to the shown ones.
  frame.metrics.truncated = shown < all.size();
  all.resize(shown);
  frame.lines = std::move(all);

  bool truncates = style.lineBreakMode == LineBreakMode::TruncateTail ||
                   style.lineBreakMode == LineBreakMode::TruncateMiddle ||
                   style.lineBreakMode == LineBreakMode::TruncateHead;
  if (frame.metrics.truncated && truncates) {
    // The last shown line takes the rest of the text on one line, cut to fit with an ellipsis.
    PlacedLine& last = frame.lines.back();
    std::string rest = text;
    // Flattening turns the rest of the text into one paragraph. An ellipsizing layout at its
    // default height keeps one line per paragraph, so the rest collapses into one cut line.
    // Without a limiting width Pango does not ellipsize.
    flattenBreaks(rest);
    auto layout = makeLayout(engine, rest, last.startIndex, rest.size(), runs, style, constraint.width);
    PangoEllipsizeMode mode = style.lineBreakMode == LineBreakMode::TruncateTail     ? PANGO_ELLIPSIZE_END
                              : style.lineBreakMode == LineBreakMode::TruncateMiddle ? PANGO_ELLIPSIZE_MIDDLE
                                                                                     : PANGO_ELLIPSIZE_START;
    pango_layout_set_ellipsize(layout.get(), mode);
    PlacedLine cut = placeLines(layout.get()).front();
    // The cut layout starts at startIndex, so its indices need this offset to map back into the
    // whole text.
    cut.textOffset = last.startIndex;
    // The cut line is moved onto the replaced line's place, keeping its baseline offset. For
    // example, last.top 40 with cut top 0 and baseline 16 gives a baseline of 56.
    cut.baseline = last.top + (cut.baseline - cut.top);
    cut.top = last.top;
    last = cut;
    // This layout is kept because `cut.line` points into it.
    frame.layouts.push_back(std::move(layout));
  }

  double width = 0;
  for (const auto& line : frame.lines) width = std::max(width, line.width);
  // The height is the bottom of the last shown line, which always exists because the text is
  // non-empty.
  frame.metrics.size = {width, frame.lines.back().top + frame.lines.back().height};
  frame.metrics.lineCount = static_cast<int>(frame.lines.size());
  return frame;
}

// --- the measurement cache ---------------------------------------------------------------

template <class T>
void appendRaw(std::string& key, const T& v) {
  // Values go in as fixed-size raw bytes, so neighbouring fields cannot run into each other.
  key.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// Every extent that does not limit maps to -1, so widths 0 and 2e6 share one entry because they
// lay out the same.
double normalised(double extent) { return limits(extent) ? extent : -1; }

// Everything a measurement depends on, as bytes.
std::string cacheKey(const AttributedString& text, Size constraint, int numberOfLines) {
  std::string key;
  key.reserve(text.length() + 64 + text.spans().size() * 96);
  appendRaw(key, normalised(constraint.width));
  appendRaw(key, normalised(constraint.height));
  // Every value of 0 or below means all lines, so they all share the key 0.
  appendRaw(key, std::max(0, numberOfLines));
  // The length comes before the text, which makes the end of the text in the key unambiguous.
  appendRaw(key, text.length());
  key += text.text();
  for (const auto& span : text.spans()) {
    const TextAttributes& a = span.attributes;
    appendRaw(key, span.range.location);
    appendRaw(key, span.range.length);
    if (a.font) {
      key += 'F';
      appendRaw(key, a.font->pointSize());
      appendRaw(key, a.font->weightValue());
      key += a.font->isItalic() ? 'i' : 'n';
      // The family name ends with a NUL, so a longer name cannot run into the next span's bytes.
      key += a.font->familyName();
      key += '\0';
    }
    if (a.foregroundColor) {
      key += 'C';
      appendRaw(key, *a.foregroundColor);
    }
    if (a.paragraphStyle) {
      key += 'P';
      appendRaw(key, a.paragraphStyle->alignment);
      appendRaw(key, a.paragraphStyle->lineSpacing);
      appendRaw(key, a.paragraphStyle->lineBreakMode);
    }
    if (a.kern) {
      key += 'K';
      appendRaw(key, *a.kern);
    }
    key += ';';
  }
  return key;
}

struct Cache {
  std::mutex mutex;
  size_t capacity = TextMeasureCache::kDefaultCapacity;
  uint64_t generation = 0;
  uint64_t hits = 0, misses = 0;
  using Entry = std::pair<std::string, TextMetrics>;
  std::list<Entry> order;  // most recently used first
  // The keys are views into the strings stored in `order`'s nodes, which never move, so an entry's
  // index key must be erased before its node is.
  std::unordered_map<std::string_view, std::list<Entry>::iterator> index;

  void dropAll() {
    index.clear();
    order.clear();
  }
  // This drops every entry made under an older font configuration.
  void syncGeneration() {
    if (generation != detail::generation()) {
      dropAll();
      generation = detail::generation();
    }
  }
  void trim() {
    while (order.size() > capacity) {
      index.erase(order.back().first);
      order.pop_back();
    }
  }
};

Cache& cache() {
  static Cache c;
  return c;
}

}  // namespace

TextMetrics measureText(const AttributedString& text, Size constraint, int numberOfLines) {
  if (text.empty()) return {};
  Cache& c = cache();
  std::string key = cacheKey(text, constraint, numberOfLines);
  {
    std::lock_guard lock(c.mutex);
    c.syncGeneration();
    if (auto it = c.index.find(key); it != c.index.end()) {
      ++c.hits;
      // Splicing moves the entry to the front without invalidating its iterator.
      c.order.splice(c.order.begin(), c.order, it->second);
      return it->second->second;
    }
    ++c.misses;
  }
  TextMetrics metrics;
  uint64_t seen;
  {
    detail::EngineScope engine;
    // The generation is read while the engine is held shared, so it cannot change during this
    // layout.
    seen = detail::generation();
    metrics = layOut(engine, text, constraint, numberOfLines).metrics;
  }
  std::lock_guard lock(c.mutex);
  c.syncGeneration();
  // A result is not stored when the capacity is 0, when the fonts changed since `seen`, or when
  // another thread already stored the same key while this one was laying out.
  if (c.capacity > 0 && c.generation == seen && !c.index.count(key)) {
    c.order.emplace_front(std::move(key), metrics);
    // The index key views the string just moved into the list node.
    c.index.emplace(c.order.front().first, c.order.begin());
    c.trim();
  }
  return metrics;
}

// A height of 0 does not limit and numberOfLines defaults to 0, so every line is counted.
int lineCount(const AttributedString& text, double width) { return measureText(text, {width, 0}).lineCount; }

// A width of 0 turns off wrapping.
double singleLineWidth(const AttributedString& text) { return measureText(text, {0, 0}).size.width; }

// Not cached: every call lays the text out afresh.
std::optional<size_t> characterIndexAtPoint(const AttributedString& text, Size constraint, Point point,
                                            int numberOfLines) {
  if (text.empty()) return std::nullopt;
  detail::EngineScope engine;
  const Frame frame = layOut(engine, text, constraint, numberOfLines);
  for (const auto& line : frame.lines) {
    // A line's rows are half-open, from top inclusive to bottom exclusive. Points in line spacing
    // match no line.
    if (point.y < line.top || point.y >= line.top + line.height) continue;
    int index = 0, trailing = 0;
    // pango_layout_line_x_to_index returns false for an x outside the line. The index it gives is
    // relative to the line's layout and becomes a whole-text offset by adding textOffset.
    if (!pango_layout_line_x_to_index(line.line, toPango(point.x - line.x), &index, &trailing)) return std::nullopt;
    return line.textOffset + static_cast<size_t>(index);
  }
  return std::nullopt;
}

namespace {

// The texts this thread drew lately, laid out, by everything their layout depends on: a list
// draws the same texts at the same sizes frame after frame. Layouts belong to the thread's
// engine, so each thread keeps its own, dropped when fonts change.
struct DrawnFrames {
  static constexpr size_t kCapacity = 512;
  uint64_t generation = 0;
  using Entry = std::pair<std::string, std::shared_ptr<const Frame>>;
  std::list<Entry> order;  // most recently used first
  std::unordered_map<std::string_view, std::list<Entry>::iterator> index;

  std::shared_ptr<const Frame> find(const std::string& key) {
    if (generation != detail::generation()) {
      index.clear();
      order.clear();
      generation = detail::generation();
    }
    auto it = index.find(key);
    if (it == index.end()) return nullptr;
    order.splice(order.begin(), order, it->second);
    return it->second->second;
  }
  // This is only called after find missed, so the key is not already present.
  void keep(std::string key, std::shared_ptr<const Frame> frame) {
    order.emplace_front(std::move(key), std::move(frame));
    index.emplace(order.front().first, order.begin());
    while (order.size() > kCapacity) {
      index.erase(order.back().first);
      order.pop_back();
    }
  }
};

// Per thread, because its layouts come from this thread's Pango context.
thread_local DrawnFrames drawnFrames;

}  // namespace

void drawText(cairo_t* cr, const AttributedString& text, const Rect& rect, int numberOfLines) {
  if (!cr || cairo_status(cr) != CAIRO_STATUS_SUCCESS || text.empty()) return;
  // Held for the whole draw, since showing layout lines still goes through Pango.
  detail::EngineScope engine;
  std::shared_ptr<const Frame> kept;
  if (drawingCachesEnabled()) {
    std::string key = cacheKey(text, rect.size, numberOfLines);
    kept = drawnFrames.find(key);
    if (!kept) {
      kept = std::make_shared<const Frame>(layOut(engine, text, rect.size, numberOfLines));
      drawnFrames.keep(std::move(key), kept);
    }
  } else {
    kept = std::make_shared<const Frame>(layOut(engine, text, rect.size, numberOfLines));
  }
  const Frame& frame = *kept;
  cairo_save(cr);
  // Each line is drawn from its baseline, offset by the rect's origin.
  for (const auto& line : frame.lines) {
    cairo_move_to(cr, rect.x() + line.x, rect.y() + line.baseline);
    pango_cairo_show_layout_line(cr, line.line);
  }
  cairo_restore(cr);
}

void TextMeasureCache::setCapacity(size_t entries) {
  Cache& c = cache();
  std::lock_guard lock(c.mutex);
  c.capacity = entries;
  // Shrinking trims at once, and a capacity of 0 empties the cache.
  c.trim();
}

size_t TextMeasureCache::capacity() {
  Cache& c = cache();
  std::lock_guard lock(c.mutex);
  return c.capacity;
}

size_t TextMeasureCache::size() {
  Cache& c = cache();
  std::lock_guard lock(c.mutex);
  // Syncing first keeps entries from an older font configuration out of the count.
  c.syncGeneration();
  return c.order.size();
}

void TextMeasureCache::clear() {
  Cache& c = cache();
  std::lock_guard lock(c.mutex);
  // Capacity and the hit and miss counters stay as they are.
  c.dropAll();
}

uint64_t TextMeasureCache::hits() {
  Cache& c = cache();
  std::lock_guard lock(c.mutex);
  return c.hits;
}

uint64_t TextMeasureCache::misses() {
  Cache& c = cache();
  std::lock_guard lock(c.mutex);
  return c.misses;
}

void TextMeasureCache::resetCounters() {
  Cache& c = cache();
  std::lock_guard lock(c.mutex);
  c.hits = c.misses = 0;
}

}  // namespace gfx
