/*
 * Rounds a view by masking its layer with a rounded rect of its current bounds, and optionally
 * strokes the same outline in a border layer. Both layers are recorded on the view under the
 * addresses of two file-local chars, so `maskLayer`, `borderLayer` and `removeRoundedCorners` can
 * find them later.
 */
#include "base/RoundedCorners.h"

namespace kv {

namespace {

// Their addresses are the keys the view keeps the layers under.
char kMaskLayerKey;
char kBorderLayerKey;

// Holds weak pointers, so the view's record never keeps a layer alive; the result is null once the
// layer is gone or was never set.
std::shared_ptr<ui::ShapeLayer> remembered(const ui::View& view, const void* key) {
  auto held = std::static_pointer_cast<std::weak_ptr<ui::ShapeLayer>>(view.associatedValue(key));
  return held ? held->lock() : nullptr;
}

void remember(ui::View& view, const void* key, const std::shared_ptr<ui::ShapeLayer>& layer) {
  // A null layer clears the record.
  view.setAssociatedValue(key, layer ? std::make_shared<std::weak_ptr<ui::ShapeLayer>>(layer) : nullptr);
}

}  // namespace

std::shared_ptr<ui::ShapeLayer> maskLayer(const ui::View& view) { return remembered(view, &kMaskLayerKey); }

std::shared_ptr<ui::ShapeLayer> borderLayer(const ui::View& view) { return remembered(view, &kBorderLayerKey); }

void addRoundedCorners(ui::View& view, double radius) { addRoundedCorners(view, radius, 0, std::nullopt); }

// Uses the bounds at call time; a later resize is not followed. The border is added only for a
// positive width, in white when no colour is given.
void addRoundedCorners(ui::View& view, double radius, double borderWidth, std::optional<gfx::Color> borderColor) {
  const gfx::Rect bounds = view.bounds();
  const gfx::Path outline = gfx::Path::roundedRect(bounds, radius);

  auto mask = ui::ShapeLayer::create();
  mask->setFrame(bounds);
  mask->setPath(outline);
  view.layer().setMask(mask);
  remember(view, &kMaskLayerKey, mask);

  if (borderWidth > 0) {
    auto border = ui::ShapeLayer::create();
    border->setFrame(bounds);
    border->setPath(outline);
    border->setLineWidth(borderWidth);
    // The fill is clear so only the stroke shows over the view.
    border->setFillColor(gfx::Color::clear());
    border->setStrokeColor(borderColor.value_or(gfx::Color::whiteColor()));
    view.layer().addSublayer(border);
    remember(view, &kBorderLayerKey, border);
  }
}

void removeRoundedCorners(ui::View& view) {
  if (auto mask = remembered(view, &kMaskLayerKey)) {
    mask->removeFromSuperlayer();  // out of the mask slot it fills
    remember(view, &kMaskLayerKey, nullptr);
  }
  if (auto border = remembered(view, &kBorderLayerKey)) {
    border->removeFromSuperlayer();
    remember(view, &kBorderLayerKey, nullptr);
  }
}

}  // namespace kv
