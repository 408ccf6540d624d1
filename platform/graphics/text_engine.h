#pragma once
// The text engine behind fonts and text layout (internal to platform/graphics): one Pango font
// map and context per thread, all sharing the process's fontconfig configuration.
//
// Pango font maps are not shared across threads, so each thread lays out with its own. Font
// registration changes the shared fontconfig configuration; it takes the engine lock
// exclusively and bumps a generation number, and every thread rebuilds its font map on its
// next use. Layout holds the lock shared for as long as it touches Pango or fontconfig.
#include <pango/pangocairo.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>

#include "platform/graphics/font.h"

namespace gfx::detail {

// A shared hold on the engine for the calling thread: while it lives, fonts cannot be
// registered and this thread's context is current.
class EngineScope {
 public:
  EngineScope();
  EngineScope(const EngineScope&) = delete;
  EngineScope& operator=(const EngineScope&) = delete;

  PangoContext* context() const { return context_; }
  // The context for vertical text: lines run top to bottom (Pango's east gravity), glyphs of
  // scripts written vertically upright and the others sideways.
  PangoContext* verticalContext() const { return verticalContext_; }
  PangoFontMap* fontMap() const { return fontMap_; }

 private:
  std::shared_lock<std::shared_mutex> lock_;
  PangoContext* context_ = nullptr;
  PangoContext* verticalContext_ = nullptr;
  PangoFontMap* fontMap_ = nullptr;
};

// The exclusive hold taken to change the fontconfig configuration.
std::unique_lock<std::shared_mutex> lockEngineExclusively();
// Marks the configuration as changed (caller holds the exclusive lock): font maps are rebuilt
// and caches keyed on the generation are dropped.
void configurationChanged();
// The current configuration generation; caches compare it to know when to drop entries.
uint64_t generation();

struct FontDescriptionDeleter {
  void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};
using FontDescriptionPtr = std::unique_ptr<PangoFontDescription, FontDescriptionDeleter>;

// The Pango description of `font`: its family followed by the system family as fallback (so
// characters missing from a registered font come from the CJK system font), weight, slant and
// its size as an absolute size in points.
FontDescriptionPtr fontDescription(const Font& font);

}  // namespace gfx::detail
