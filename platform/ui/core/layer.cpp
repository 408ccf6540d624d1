/*
 * Implements the layer tree: each layer owns its sublayers and its mask through LayerPtr and keeps
 * raw back pointers (superlayer_, maskOwner_), which attach, setMask, removeFromSuperlayer and the
 * destructor keep in step. Geometry maps bounds into the superlayer by moving the anchor point
 * onto position with transform_ applied around it, and setFrame works that mapping backwards.
 * Numeric setters clamp out-of-range input, and ShapeLayer fills and strokes its path and reports
 * how far its drawing may reach.
 */
#include "platform/ui/core/layer.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/core/layer_animations.h"
#include "platform/ui/core/layer_renderer.h"

namespace ui {

namespace {

// NaN, infinities and non-positive values become 0; unit clamps to [0, 1] and maps NaN or infinity
// to `fallback`.
double nonNegative(double v) { return std::isfinite(v) && v > 0 ? v : 0; }
double unit(double v, double fallback) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : fallback; }

}  // namespace

Layer::~Layer() {
  detail::forgetKeptContent(this);
  // Sublayers and the mask may still be held elsewhere, so their back pointers to this layer are
  // cleared.
  for (auto& sub : sublayers_) sub->superlayer_ = nullptr;
  if (mask_) mask_->maskOwner_ = nullptr;
}

void Layer::setBounds(const gfx::Rect& bounds) {
  willChangeAnimatable(LayerProperty::Bounds);
  const gfx::Size old = bounds_.size;
  bounds_ = bounds;
  // The delegate hears only of size changes, with the old size; moving the origin alone tells it
  // nothing.
  if (old != bounds.size && delegate_) delegate_->layerBoundsSizeDidChange(*this, old);
}

gfx::AffineTransform Layer::transformToSuperlayer() const {
  // The anchor is a fraction of the bounds: (0.5, 0.5) on bounds (0, 0, 100, 50) is the point (50,
  // 25), which the mapping moves onto position_.
  const double ax = bounds_.x() + anchor_.x * bounds_.width();
  const double ay = bounds_.y() + anchor_.y * bounds_.height();
  return gfx::AffineTransform::translation(-ax, -ay)
      .concat(transform_)
      .concat(gfx::AffineTransform::translation(position_.x, position_.y));
}

gfx::Rect Layer::frame() const { return transformToSuperlayer().apply(bounds_); }

void Layer::setFrame(const gfx::Rect& frame) {
  gfx::Size size{std::abs(frame.width()), std::abs(frame.height())};
  const auto& t = transform_;
  if (!t.isIdentity()) {
    // A pure scale is divided out (width 40 under a 2× scale gives bounds 20 wide); any other
    // non-identity transform keeps the bounds size.
    if (t.b == 0 && t.c == 0 && t.a != 0 && t.d != 0) size = {size.width / std::abs(t.a), size.height / std::abs(t.d)};
    else size = bounds_.size;
  }
  setBounds(gfx::Rect(bounds_.origin, size));
  // Place the frame's origin where asked: the frame the current position gives, moved.
  const gfx::Rect current = this->frame();
  // Example: bounds (0,0,100,50), anchor (0.5,0.5) and position (50,25); setFrame(10,20,40,30)
  // makes the bounds 40×30, whose frame is (30,10,40,30), so the position moves by (-20,+10) to
  // (30,35).
  setPosition({position_.x + frame.minX() - current.minX(), position_.y + frame.minY() - current.minY()});
}

void Layer::setPosition(gfx::Point position) {
  willChangeAnimatable(LayerProperty::Position);
  position_ = position;
}

void Layer::setAffineTransform(const gfx::AffineTransform& transform) {
  willChangeAnimatable(LayerProperty::Transform);
  transform_ = transform;
}

void Layer::setBackgroundColor(gfx::Color color) {
  willChangeAnimatable(LayerProperty::BackgroundColor);
  background_ = color;
}

void Layer::setOpacity(double opacity) {
  willChangeAnimatable(LayerProperty::Opacity);
  opacity_ = unit(opacity, 1);
}
void Layer::setCornerRadius(double radius) { cornerRadius_ = nonNegative(radius); }
void Layer::setBorderWidth(double width) { borderWidth_ = nonNegative(width); }
void Layer::setShadowOpacity(double opacity) { shadowOpacity_ = unit(opacity, 0); }
void Layer::setShadowRadius(double radius) { shadowRadius_ = nonNegative(radius); }

void Layer::setMask(LayerPtr mask) {
  if (mask == mask_) return;
  // A mask taken from this layer's own ancestors or descendants would make a cycle, so it is
  // ignored.
  if (mask && (mask->isAncestorOf(this) || isAncestorOf(mask.get()))) return;
  if (mask_) mask_->maskOwner_ = nullptr;
  if (mask) {
    // A mask has no superlayer: it leaves any tree it was in before it is owned here.
    mask->removeFromSuperlayer();
    mask->maskOwner_ = this;
  }
  mask_ = std::move(mask);
}

bool Layer::isAncestorOf(const Layer* layer) const {
  // A mask's parent is its owner, and the walk starts at `layer` itself, so a layer is its own
  // ancestor and acceptsSublayer refuses to add a layer to itself.
  for (const Layer* l = layer; l; l = l->superlayer_ ? l->superlayer_ : l->maskOwner_)
    if (l == this) return true;
  return false;
}

bool Layer::acceptsSublayer(const LayerPtr& layer) const { return layer && !layer->isAncestorOf(this); }

void Layer::attach(const LayerPtr& layer, size_t index) {
  LayerPtr keep = layer;  // it may be held only by its old superlayer
  if (keep->superlayer_ == this) {
    auto it = std::find(sublayers_.begin(), sublayers_.end(), keep);
    const size_t from = size_t(it - sublayers_.begin());
    sublayers_.erase(it);
    // The index counts positions before the removal: in [A, B, C], moving A to 3 becomes index 2
    // after the erase and puts A last.
    if (from < index) --index;
  } else {
    keep->removeFromSuperlayer();
  }
  index = std::min(index, sublayers_.size());
  sublayers_.insert(sublayers_.begin() + std::ptrdiff_t(index), keep);
  keep->superlayer_ = this;
}

void Layer::addSublayer(const LayerPtr& layer) {
  if (acceptsSublayer(layer)) attach(layer, sublayers_.size());
}

void Layer::insertSublayer(const LayerPtr& layer, size_t index) {
  if (acceptsSublayer(layer)) attach(layer, index);
}

void Layer::insertSublayerBelow(const LayerPtr& layer, const Layer* sibling) {
  if (!acceptsSublayer(layer)) return;
  auto it = std::find_if(sublayers_.begin(), sublayers_.end(), [&](auto& l) { return l.get() == sibling; });
  attach(layer, it == sublayers_.end() ? sublayers_.size() : size_t(it - sublayers_.begin()));
}

void Layer::insertSublayerAbove(const LayerPtr& layer, const Layer* sibling) {
  if (!acceptsSublayer(layer)) return;
  auto it = std::find_if(sublayers_.begin(), sublayers_.end(), [&](auto& l) { return l.get() == sibling; });
  attach(layer, it == sublayers_.end() ? sublayers_.size() : size_t(it - sublayers_.begin()) + 1);
}

void Layer::removeFromSuperlayer() {
  if (maskOwner_) {
    Layer* owner = maskOwner_;
    maskOwner_ = nullptr;
    owner->mask_.reset();  // may release this layer: touch nothing after
    return;
  }
  if (!superlayer_) return;
  Layer* parent = superlayer_;
  superlayer_ = nullptr;
  auto it = std::find_if(parent->sublayers_.begin(), parent->sublayers_.end(),
                         [&](auto& l) { return l.get() == this; });
  if (it != parent->sublayers_.end()) parent->sublayers_.erase(it);  // may release this layer
}

void Layer::drawContent(gfx::DrawingContext& context) {
  if (!delegate_ || bounds_.isEmpty()) return;
  context.save();
  context.clipToRect(bounds_);
  delegate_->drawLayerContent(*this, context);
  context.restore();
}

bool Layer::drawsContent() { return delegate_ && delegate_->layerDrawsContent(*this); }

// --- ShapeLayer ------------------------------------------------------------------------------

void ShapeLayer::setLineWidth(double width) { change(lineWidth_, nonNegative(width)); }

void ShapeLayer::drawContent(gfx::DrawingContext& context) {
  if (path_.isEmpty()) return;
  if (!fill_.isClear()) {
    context.setFillColor(fill_);
    context.fill(path_);
  }
  // A clear stroke colour or zero width ends drawing after the fill.
  if (stroke_.isClear() || lineWidth_ <= 0) return;
  cairo_t* cr = context.cairo();
  context.save();
  context.setStrokeColor(stroke_);
  context.setLineWidth(lineWidth_);
  context.setLineDash(dash_, dashPhase_);
  // These tables are indexed by the cap and join values, so they must follow the enums' order.
  static constexpr cairo_line_cap_t caps[] = {CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_ROUND, CAIRO_LINE_CAP_SQUARE};
  static constexpr cairo_line_join_t joins[] = {CAIRO_LINE_JOIN_MITER, CAIRO_LINE_JOIN_ROUND, CAIRO_LINE_JOIN_BEVEL};
  cairo_set_line_cap(cr, caps[int(cap_)]);
  cairo_set_line_join(cr, joins[int(join_)]);
  cairo_set_miter_limit(cr, miterLimit_);
  context.stroke(path_);
  context.restore();
}

gfx::Rect ShapeLayer::contentExtent() const {
  if (path_.isEmpty()) return bounds();
  const gfx::Rect box = path_.boundingBox();
  // Room for the stroke: half the width, more where miter joins may stick out.
  const double pad = lineWidth_ / 2 * (join_ == LineJoin::Miter ? miterLimit_ : 1.5) + 1;
  // The union keeps the extent from ever being smaller than the bounds.
  return gfx::Rect(box.x() - pad, box.y() - pad, box.width() + 2 * pad, box.height() + 2 * pad).unionWith(bounds());
}

}  // namespace ui
