#pragma once
// Font metrics for the text engine (internal to platform/graphics).
#include "platform/graphics/font.h"

namespace gfx::detail {

class EngineScope;

struct FontMetrics {
  double ascender = 0;   // above the baseline, positive
  double descender = 0;  // below the baseline, negative
  double leading = 0;    // extra gap between lines asked for by the font
};

// The metrics of the primary face of `font`, cached per face and size. The caller already holds
// the engine (so this never takes the engine lock itself).
FontMetrics loadMetrics(const Font& font, const EngineScope& engine);

}  // namespace gfx::detail
