#pragma once
// Turning a layer tree into pixels with Cairo. Per layer, back to front: its shadow, its
// background (rounded by the corner radius), its own content (a view's drawRect, a shape
// layer's path), its sublayers, its border; all clipped to the rounded bounds when it masks to
// them, clipped by the alpha of its mask layer, and faded as one group by its opacity. Hidden
// layers and layers of opacity 0 draw nothing.
#include <cstddef>

#include "platform/graphics/drawing_context.h"
#include "platform/ui/core/layer.h"

namespace ui {

// Which values a layer tree is drawn with: the model values (where things end up), or what the
// running animations show at the main run loop's time (what the screen shows in between).
// A view's own content (drawRect) is drawn from the model either way.
enum class LayerValues { Model, Presentation };

// Draws `layer` and its sublayers into `context` as they appear in the layer's superlayer
// space (the layer's position and transform applied). Main thread (views draw their content).
// A layer whose transform cannot be inverted (scaled to nothing) draws nothing.
void drawLayerTree(gfx::DrawingContext& context, Layer& layer, LayerValues values = LayerValues::Model);

// Draws the own content of `layer` and its sublayers into what is kept (see below) as a picture
// drawing them with `superlayerToDevice` would, without drawing anything else (no shadows) and
// whatever lies in view: a list's cell about to scroll in is drawn ahead, in idle time, rather
// than in the frame that shows it. Main thread.
void drawAhead(Layer& layer, const gfx::AffineTransform& superlayerToDevice);

// Whether the layer, a sublayer or a mask below it has an animation that has not ended (waiting
// for its begin time, or running): drawn with LayerValues::Presentation, it changes with time.
bool isAnimating(const Layer& layer);

// What the renderer keeps between pictures, per layer: its own content in device pixels (see
// Layer::setNeedsDisplay) and, for a shadow without a shadow path, the blurred shape of what
// it draws. At most kKeptContentBudget bytes are kept; past it, the layers drawn longest ago
// lose theirs (drawn again when next shown). A layer's go with it. Main thread.
inline constexpr size_t kKeptContentBudget = size_t(64) << 20;
// The bytes kept now.
size_t keptContentBytes();

namespace detail {
// Drops what is kept for `layer` (the layer is going).
void forgetKeptContent(const Layer* layer);
}  // namespace detail

}  // namespace ui
