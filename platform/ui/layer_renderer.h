#pragma once
// Turning a layer tree into pixels with Cairo. Per layer, back to front: its shadow, its
// background (rounded by the corner radius), its own content (a view's drawRect, a shape
// layer's path), its sublayers, its border; all clipped to the rounded bounds when it masks to
// them, clipped by the alpha of its mask layer, and faded as one group by its opacity. Hidden
// layers and layers of opacity 0 draw nothing.
#include "platform/graphics/drawing_context.h"
#include "platform/ui/layer.h"

namespace ui {

// Draws `layer` and its sublayers into `context` as they appear in the layer's superlayer
// space (the layer's position and transform applied). Main thread (views draw their content).
// A layer whose transform cannot be inverted (scaled to nothing) draws nothing.
void drawLayerTree(gfx::DrawingContext& context, Layer& layer);

}  // namespace ui
