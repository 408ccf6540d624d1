/*
 * Resolves font names to faces through fontconfig listings and measures faces through Pango,
 * keeping both answers in process-wide caches. A name is tried as a family, then as a PostScript
 * or full name, then against the app's mapped names, and each answer is cached per name, misses
 * included. Both caches empty themselves whenever detail::generation() differs from the one they
 * were filled under. registerFontFile reports new fonts through detail::configurationChanged while
 * holding the exclusive engine lock. Fontconfig and Pango calls run inside an EngineScope, and
 * each cache mutex is held only around its map.
 */
#include "platform/graphics/font.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <unordered_map>

#include "platform/graphics/font_internal.h"
#include "platform/graphics/text_engine.h"

namespace gfx {

const char* const Font::kSystemFamily = "Noto Sans CJK SC";

namespace {

// A non-finite, zero or negative size becomes kDefaultSize and a larger one is clamped, so 5000
// gives 2048 and NaN gives 12.
double usableSize(double size) {
  return std::isfinite(size) && size > 0 ? std::min(size, Font::kMaxSize) : Font::kDefaultSize;
}

struct Face {
  std::string family;
  int weight = static_cast<int>(FontWeight::Regular);
  bool italic = false;
};

// The app's font names that no installed font carries, mapped onto installed families of the
// same kind: the Song-style book face onto the serif CJK family, the Hei-style sans face onto
// the sans CJK family. A font registered under the app's own name still wins over the map.
struct MappedName {
  const char* name;
  const char* family;
  int weight;
};
constexpr MappedName kMappedNames[] = {
    {"FZQKBYSJW--GB1-0", "Noto Serif CJK SC", 400},
    {"FZLanTingHeiS-R-GB", "Noto Sans CJK SC", 400},
};

struct FontSetDeleter {
  void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};

// Faces whose `object` (family, PostScript name or full name) equals `name`.
std::unique_ptr<FcFontSet, FontSetDeleter> listFaces(const char* object, const std::string& name) {
  // Asks only for family, weight and slant. A null set from FcFontList comes back as an empty
  // pointer, which every caller checks before reading nfont.
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, object, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_WEIGHT, FC_SLANT, nullptr);
  FcFontSet* set = FcFontList(nullptr, pattern, objects);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return std::unique_ptr<FcFontSet, FontSetDeleter>(set);
}

// Without a preferred match, the first listed family is kept. A missing weight leaves Regular, and
// any slant other than roman, oblique included, counts as italic.
std::optional<Face> faceFromPattern(FcPattern* p, const std::string& preferFamily) {
  Face face;
  FcChar8* family = nullptr;
  // A face may list its family in several languages; keep the one that was asked for.
  for (int i = 0; FcPatternGetString(p, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
    if (face.family.empty()) face.family = reinterpret_cast<const char*>(family);
    if (!preferFamily.empty() &&
        FcStrCmpIgnoreCase(family, reinterpret_cast<const FcChar8*>(preferFamily.c_str())) == 0) {
      face.family = reinterpret_cast<const char*>(family);
      break;
    }
  }
  if (face.family.empty()) return std::nullopt;
  int weight = 0;
  if (FcPatternGetInteger(p, FC_WEIGHT, 0, &weight) == FcResultMatch) face.weight = FcWeightToOpenType(weight);
  int slant = 0;
  if (FcPatternGetInteger(p, FC_SLANT, 0, &slant) == FcResultMatch) face.italic = slant != FC_SLANT_ROMAN;
  return face;
}

// Finds the face for `name` (caller holds the engine). Families take their regular face.
std::optional<Face> findFace(const std::string& name) {
  if (name.empty()) return std::nullopt;
  // A family hit is reset to regular and upright, whichever face fontconfig happened to list
  // first.
  if (auto set = listFaces(FC_FAMILY, name); set && set->nfont > 0) {
    auto face = faceFromPattern(set->fonts[0], name);
    if (face) {
      face->weight = static_cast<int>(FontWeight::Regular);
      face->italic = false;
    }
    return face;
  }
  for (const char* object : {FC_POSTSCRIPT_NAME, FC_FULLNAME}) {
    if (auto set = listFaces(object, name); set && set->nfont > 0) return faceFromPattern(set->fonts[0], {});
  }
  // Mapped names are tried only after real lookups fail, and an entry counts only when its target
  // family is installed.
  for (const auto& mapped : kMappedNames) {
    if (name != mapped.name) continue;
    if (auto set = listFaces(FC_FAMILY, mapped.family); set && set->nfont > 0)
      return Face{mapped.family, mapped.weight, false};
  }
  return std::nullopt;
}

// Name lookups cost a fontconfig listing; they are remembered until fonts are registered.
struct FaceCache {
  std::mutex mutex;
  uint64_t generation = 0;
  std::unordered_map<std::string, std::optional<Face>> faces;
};
FaceCache& faceCache() {
  static FaceCache c;
  return c;
}

std::optional<Face> lookUp(const std::string& name) {
  FaceCache& cache = faceCache();
  {
    std::lock_guard lock(cache.mutex);
    if (cache.generation != detail::generation()) {
      cache.faces.clear();
      cache.generation = detail::generation();
    }
    // Cached misses are returned too, so an unknown name is not listed again until the generation
    // moves.
    if (auto it = cache.faces.find(name); it != cache.faces.end()) return it->second;
  }
  std::optional<Face> face;
  uint64_t seen;
  {
    detail::EngineScope engine;
    seen = detail::generation();
    face = findFace(name);
  }
  // `seen` is the generation under which the lookup ran. If fonts were registered after the cache
  // check, it no longer equals the cache's generation, so the answer is returned but not stored.
  std::lock_guard lock(cache.mutex);
  if (cache.generation == seen) cache.faces.emplace(name, face);
  return face;
}

struct MetricsCache {
  std::mutex mutex;
  uint64_t generation = 0;
  std::map<std::tuple<std::string, int, bool, double>, detail::FontMetrics> metrics;
};
MetricsCache& metricsCache() {
  static MetricsCache c;
  return c;
}

}  // namespace

namespace detail {

FontMetrics loadMetrics(const Font& font, const EngineScope& engine) {
  MetricsCache& cache = metricsCache();
  // Size is part of the key, so each point size is measured and cached separately.
  auto key = std::make_tuple(font.familyName(), font.weightValue(), font.isItalic(), font.pointSize());
  {
    std::lock_guard lock(cache.mutex);
    if (cache.generation != generation()) {
      cache.metrics.clear();
      cache.generation = generation();
    }
    if (auto it = cache.metrics.find(key); it != cache.metrics.end()) return it->second;
  }
  FontMetrics result;
  auto desc = fontDescription(font);
  if (PangoFont* face = pango_font_map_load_font(engine.fontMap(), engine.context(), desc.get())) {
    PangoFontMetrics* m = pango_font_get_metrics(face, nullptr);
    result.ascender = pango_font_metrics_get_ascent(m) / double(PANGO_SCALE);
    // Pango gives descent as a positive distance; negating it gives the negative descender the
    // header promises.
    result.descender = -pango_font_metrics_get_descent(m) / double(PANGO_SCALE);
    double height = pango_font_metrics_get_height(m) / double(PANGO_SCALE);
    // Leading is whatever height Pango reports beyond ascent plus descent, never negative: ascent
    // 10, descent 3 and height 14 give leading 1.
    result.leading = std::max(0.0, height - (result.ascender - result.descender));
    pango_font_metrics_unref(m);
    g_object_unref(face);
  }
  std::lock_guard lock(cache.mutex);
  // When Pango cannot load the face, zero metrics are cached. emplace keeps any entry another
  // thread stored meanwhile.
  cache.metrics.emplace(key, result);
  return result;
}

}  // namespace detail

Font Font::systemFont(double size) {
  return Font(kSystemFamily, static_cast<int>(FontWeight::Regular), false, usableSize(size));
}

Font Font::boldSystemFont(double size) {
  return Font(kSystemFamily, static_cast<int>(FontWeight::Bold), false, usableSize(size));
}

Font Font::named(const std::string& name, double size) {
  // An unresolved name still yields a usable font: the system font, with the same size rule.
  if (auto face = lookUp(name)) return Font(face->family, face->weight, face->italic, usableSize(size));
  return systemFont(size);
}

bool Font::isAvailable(const std::string& name) { return lookUp(name).has_value(); }

fnd::Status Font::registerFontFile(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return fnd::Error{"gfx.font", 1, "no font file at " + path.string()};
  // Taken before changing the fontconfig configuration so that no layout reads it mid-change.
  auto lock = detail::lockEngineExclusively();
  FcConfig* config = FcConfigGetCurrent();
  if (!FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str())))
    return fnd::Error{"gfx.font", 2, "not a font file: " + path.string()};
  detail::configurationChanged();
  return fnd::Status::success();
}

Font Font::withSize(double size) const { return Font(family_, weight_, italic_, usableSize(size)); }

double Font::ascender() const {
  // Each accessor opens its own EngineScope because loadMetrics expects the caller to hold the
  // engine.
  detail::EngineScope engine;
  return detail::loadMetrics(*this, engine).ascender;
}

double Font::descender() const {
  detail::EngineScope engine;
  return detail::loadMetrics(*this, engine).descender;
}

double Font::leading() const {
  detail::EngineScope engine;
  return detail::loadMetrics(*this, engine).leading;
}

double Font::lineHeight() const {
  detail::EngineScope engine;
  auto m = detail::loadMetrics(*this, engine);
  // With ascender 10, descender -3 and leading 1, this gives 14.
  return m.ascender - m.descender + m.leading;
}

}  // namespace gfx
