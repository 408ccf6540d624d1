#pragma once
// Rounded corners for any view, drawn as layers: a shape-layer mask of the view's bounds with
// rounded corners, and optionally a border stroked along the same outline on top of the view's
// layer. The view remembers both layers without owning them (its layer does): they read as
// none once they are gone. Main thread only.
#include <memory>
#include <optional>

#include "platform/graphics/color.h"
#include "platform/ui/core/layer.h"
#include "platform/ui/core/view.h"

namespace kv {

// The mask layer made by the last addRoundedCorners, until it is gone; else none.
std::shared_ptr<ui::ShapeLayer> maskLayer(const ui::View& view);
// The border layer made by the last addRoundedCorners with a border, until it is gone; else
// none.
std::shared_ptr<ui::ShapeLayer> borderLayer(const ui::View& view);

// addRoundedCorners(view, radius, 0, none).
void addRoundedCorners(ui::View& view, double radius);
// Masks the view's layer with a rounded rectangle of its current bounds (a later size change
// keeps this mask); when `borderWidth` > 0 also adds, on top of the view's layer, a layer that
// strokes the same outline `borderWidth` wide in `borderColor` (white when none), unfilled.
// Each call makes new layers: a second border layer joins the first.
void addRoundedCorners(ui::View& view, double radius, double borderWidth, std::optional<gfx::Color> borderColor);
// Takes the remembered mask off the view's layer and the remembered border layer out of its
// superlayer, and forgets both.
void removeRoundedCorners(ui::View& view);

}  // namespace kv
