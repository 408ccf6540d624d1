#pragma once
// Layers: what is drawn. Every view owns one and keeps its geometry, background and opacity in
// it; plain layers and shape layers can be added as sublayers on their own. A layer holds model
// values, the ones last set (an animation changes them at once and only its in-between frames
// differ); the renderer (layer_renderer.h) turns a layer tree into pixels.
// Main thread only, like the views.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/result.h"
#include "platform/graphics/color.h"
#include "platform/graphics/drawing_context.h"
#include "platform/graphics/geometry.h"
#include "platform/ui/core/animation.h"

namespace ui {

class Layer;
using LayerPtr = std::shared_ptr<Layer>;
class LayerAnimations;
enum class LayerProperty : int;

// What a layer asks of the view that owns it. The view sets itself as delegate and clears it
// when it goes, so the pointer never dangles.
class LayerDelegate {
 public:
  // The layer's bounds size changed from `oldSize` (the view lays out and autoresizes).
  virtual void layerBoundsSizeDidChange(Layer& layer, gfx::Size oldSize) = 0;
  // Draws the layer's own content into `context`, whose user space is the layer's bounds space
  // and whose clip is the layer's bounds.
  virtual void drawLayerContent(Layer& layer, gfx::DrawingContext& context) = 0;
  // Whether drawLayerContent may draw anything (false: the renderer keeps nothing for it).
  virtual bool layerDrawsContent(Layer& layer) { return true; }

 protected:
  ~LayerDelegate() = default;
};

class Layer {
 public:
  Layer() = default;
  virtual ~Layer();
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;

  // A new plain layer.
  static LayerPtr create() { return std::make_shared<Layer>(); }

  // --- Geometry. The layer's bounds space is mapped into its superlayer's space so that the
  // anchor point of the bounds sits at `position`, turned/scaled/moved by the transform
  // about that point. ---

  // The coordinate space of the content: origin = where the content starts (a scroll offset).
  const gfx::Rect& bounds() const { return bounds_; }
  // Sets the bounds; tells the delegate when the size changed.
  void setBounds(const gfx::Rect& bounds);
  // Where the anchor point lies in the superlayer's space.
  gfx::Point position() const { return position_; }
  void setPosition(gfx::Point position);
  // The anchor as fractions of the bounds size; (0.5, 0.5), the centre, by default.
  gfx::Point anchorPoint() const { return anchor_; }
  void setAnchorPoint(gfx::Point anchor) { anchor_ = anchor; }
  // Applied about the anchor point (scale, rotation, translation).
  const gfx::AffineTransform& affineTransform() const { return transform_; }
  void setAffineTransform(const gfx::AffineTransform& transform);

  // The smallest rect in the superlayer's space holding the transformed bounds.
  gfx::Rect frame() const;
  // Moves and sizes the layer so its frame becomes `frame`. Under a scaling transform the bounds
  // size is the frame size divided by the scale; under a rotation the bounds size is kept and
  // only the position moves (a rotated frame does not fix a size).
  void setFrame(const gfx::Rect& frame);

  // The map from this layer's bounds space to its superlayer's space.
  gfx::AffineTransform transformToSuperlayer() const;

  // --- Look ---

  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden) { hidden_ = hidden; }
  // Group opacity 0-1 (clamped; not finite counts as 1): the layer and its sublayers are
  // composed first, then faded as one.
  double opacity() const { return opacity_; }
  void setOpacity(double opacity);
  // Fills the bounds (rounded by the corner radius); clear by default.
  gfx::Color backgroundColor() const { return background_; }
  void setBackgroundColor(gfx::Color color);
  // Clips the content and the sublayers to the bounds, rounded by the corner radius.
  bool masksToBounds() const { return masksToBounds_; }
  void setMasksToBounds(bool masks) { masksToBounds_ = masks; }
  // Rounds the background and the border (and the clip when masking); >= 0.
  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double radius);
  // A border drawn inside the bounds, above the content and the sublayers; width >= 0,
  // colour black by default.
  double borderWidth() const { return borderWidth_; }
  void setBorderWidth(double width);
  gfx::Color borderColor() const { return borderColor_; }
  void setBorderColor(gfx::Color color) { borderColor_ = color; }

  // --- Shadow: drawn under the layer when the opacity is above 0, from the shadow path when
  // there is one, else from the shape of everything the layer draws. ---

  gfx::Color shadowColor() const { return shadowColor_; }
  void setShadowColor(gfx::Color color) { shadowColor_ = color; }
  // 0-1 (clamped); 0 by default, i.e. no shadow.
  double shadowOpacity() const { return shadowOpacity_; }
  void setShadowOpacity(double opacity);
  // (0, -3) by default, as on the phone.
  gfx::Size shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(gfx::Size offset) { shadowOffset_ = offset; }
  // Blur radius in points, >= 0; 3 by default.
  double shadowRadius() const { return shadowRadius_; }
  void setShadowRadius(double radius);
  // The shadow's shape in the bounds space; none by default.
  const std::optional<gfx::Path>& shadowPath() const { return shadowPath_; }
  void setShadowPath(std::optional<gfx::Path> path) { shadowPath_ = std::move(path); }

  // Kept for the app's scrolling hints; the renderer draws the layer the same either way.
  bool shouldRasterize() const { return shouldRasterize_; }
  void setShouldRasterize(bool rasterize) { shouldRasterize_ = rasterize; }
  double rasterizationScale() const { return rasterizationScale_; }
  void setRasterizationScale(double scale) { rasterizationScale_ = scale > 0 ? scale : 1; }

  // A layer whose drawn alpha clips this layer (shadow included), placed in this layer's bounds
  // space. It is taken out of any superlayer it was in. Null removes the mask.
  const LayerPtr& mask() const { return mask_; }
  void setMask(LayerPtr mask);

  // --- Sublayers, back to front ---

  const std::vector<LayerPtr>& sublayers() const { return sublayers_; }
  // The layer this one is a sublayer of; null for a root. Non-owning (the superlayer owns its
  // sublayers and clears this pointer when it lets them go).
  Layer* superlayer() const { return superlayer_; }
  // Adds `layer` on top (taking it from its old superlayer). Nothing for null, this layer, or
  // an ancestor of this layer (a cycle).
  void addSublayer(const LayerPtr& layer);
  // Inserts at `index` (clamped to the count); the same refusals as addSublayer.
  void insertSublayer(const LayerPtr& layer, size_t index);
  // Inserts just below / above `sibling`; on top when `sibling` is not a sublayer of this one.
  void insertSublayerBelow(const LayerPtr& layer, const Layer* sibling);
  void insertSublayerAbove(const LayerPtr& layer, const Layer* sibling);
  // Takes the layer out of its superlayer (and out of the mask slot it fills); nothing when it
  // has none.
  void removeFromSuperlayer();
  // Whether `layer` is this layer or lies below it.
  bool isAncestorOf(const Layer* layer) const;

  // The owning view, or null for a standalone layer.
  LayerDelegate* delegate() const { return delegate_; }
  void setDelegate(LayerDelegate* delegate) { delegate_ = delegate; }

  // Draws the layer (shadow, background, content, sublayers, border; opacity and mask) in
  // its own bounds space, i.e. leaving out its own position and transform: what a snapshot of
  // the layer shows (a point p of the bounds lands on p of the context). A hidden layer draws
  // nothing. Main thread (it may call the views' drawRect).
  void renderInContext(gfx::DrawingContext& context);

  // Draws what this layer itself shows, in its bounds space, between the background and the
  // sublayers. Subclasses with their own content (shape layers) override it. The default draws
  // the delegate's content, clipped to the bounds.
  virtual void drawContent(gfx::DrawingContext& context);
  // Whether drawContent may draw anything: the delegate's answer by default (no delegate: no).
  virtual bool drawsContent();

  // --- Kept content. The renderer keeps what drawContent drew, in device pixels, and shows it
  // again until the layer says its content changed, its bounds change, or it is drawn at
  // another scale or placed at another fraction of a pixel. What drawContent draws from
  // anything else must call setNeedsDisplay when that changes; a layer that does not shows its
  // old content. ---

  // Marks the content as changed: drawContent runs again for the next picture.
  void setNeedsDisplay() { ++contentVersion_; }
  // Changes with every setNeedsDisplay.
  uint64_t contentVersion() const { return contentVersion_; }
  // For content that changes by itself (with time, or drawn by another thread: a spinning
  // wheel, a web page): drawn afresh into every picture, nothing kept. False by default.
  bool redrawsEveryFrame() const { return redrawsEveryFrame_; }
  void setRedrawsEveryFrame(bool redraws) { redrawsEveryFrame_ = redraws; }
  // The rect, in bounds space, that drawContent may paint outside the bounds (shape layers
  // draw their path wherever it lies); the bounds by default.
  virtual gfx::Rect contentExtent() const { return bounds_; }

  // --- Animations (animation.h): what the layer shows in between. They never change the model
  // values above; the presentation calls report what is shown at the main run loop's time. ---

  // Attaches a copy of `animation` under `key`, to start now plus its begin time. An animation
  // already under the same key is replaced (it stops with finished = false); an empty key never
  // replaces one. An error, and nothing attached, when a key path is not animatable or a value
  // does not fit its key path.
  fnd::Status addAnimation(const Animation& animation, const std::string& key);
  // The copy attached under `key`, or null.
  std::shared_ptr<const Animation> animationForKey(const std::string& key) const;
  // The keys of the attached animations, in the order they were added ("" for those without).
  std::vector<std::string> animationKeys() const;
  // Takes off the animation under `key` (nothing when there is none); unless it had ended, it
  // stops with finished = false, told on the run loop.
  void removeAnimationForKey(const std::string& key);
  // Takes off every animation, as removeAnimationForKey does.
  void removeAllAnimations();
  // The value of `keyPath` as shown now (the model value when nothing animates it); nothing
  // for a key path that is not animatable.
  std::optional<AnimationValue> presentationValue(std::string_view keyPath) const;
  // Every animatable property as shown now.
  LayerPresentation presentation() const;
  // Whether a view animation that keeps its view from being touched is in flight on the layer.
  bool hasInteractionBlockingAnimation() const;

 private:
  friend struct ViewAnimationRecorder;
  // The layer's animations, made on first use.
  LayerAnimations& animationStore();
  // Told before an animatable model value changes, so a view animation can start from it.
  void willChangeAnimatable(LayerProperty property);
  std::shared_ptr<LayerAnimations> animations_;

  void attach(const LayerPtr& layer, size_t index);
  bool acceptsSublayer(const LayerPtr& layer) const;

  gfx::Rect bounds_;
  gfx::Point position_;
  gfx::Point anchor_{0.5, 0.5};
  gfx::AffineTransform transform_;

  bool hidden_ = false;
  double opacity_ = 1;
  gfx::Color background_ = gfx::Color::clear();
  bool masksToBounds_ = false;
  double cornerRadius_ = 0;
  double borderWidth_ = 0;
  gfx::Color borderColor_ = gfx::Color::black();

  gfx::Color shadowColor_ = gfx::Color::black();
  double shadowOpacity_ = 0;
  gfx::Size shadowOffset_{0, -3};
  double shadowRadius_ = 3;
  std::optional<gfx::Path> shadowPath_;

  bool shouldRasterize_ = false;
  double rasterizationScale_ = 1;
  uint64_t contentVersion_ = 0;
  bool redrawsEveryFrame_ = false;

  LayerPtr mask_;
  Layer* maskOwner_ = nullptr;  // the layer whose mask this is
  std::vector<LayerPtr> sublayers_;
  Layer* superlayer_ = nullptr;
  LayerDelegate* delegate_ = nullptr;
};

enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };

// A layer that draws a path: filled, then stroked, in its bounds space. The path may lie
// outside the bounds (it is not clipped unless the layer masks to its bounds).
class ShapeLayer : public Layer {
 public:
  static std::shared_ptr<ShapeLayer> create() { return std::make_shared<ShapeLayer>(); }

  const gfx::Path& path() const { return path_; }
  void setPath(gfx::Path path) { change(path_, std::move(path)); }
  // Black by default; clear for no fill.
  gfx::Color fillColor() const { return fill_; }
  void setFillColor(gfx::Color color) { change(fill_, color); }
  // Clear (no stroke) by default.
  gfx::Color strokeColor() const { return stroke_; }
  void setStrokeColor(gfx::Color color) { change(stroke_, color); }
  // >= 0; 1 by default.
  double lineWidth() const { return lineWidth_; }
  void setLineWidth(double width);
  // Lengths drawn and skipped in turn (e.g. {10, 5}); empty draws a solid line. A pattern
  // with a negative length or no positive one draws solid.
  const std::vector<double>& lineDashPattern() const { return dash_; }
  void setLineDashPattern(std::vector<double> pattern) { change(dash_, std::move(pattern)); }
  double lineDashPhase() const { return dashPhase_; }
  void setLineDashPhase(double phase) { change(dashPhase_, phase); }
  LineCap lineCap() const { return cap_; }
  void setLineCap(LineCap cap) { change(cap_, cap); }
  LineJoin lineJoin() const { return join_; }
  void setLineJoin(LineJoin join) { change(join_, join); }
  // >= 1; 10 by default.
  double miterLimit() const { return miterLimit_; }
  void setMiterLimit(double limit) { change(miterLimit_, limit >= 1 ? limit : 1); }

  void drawContent(gfx::DrawingContext& context) override;
  bool drawsContent() override { return !path_.isEmpty(); }
  gfx::Rect contentExtent() const override;

 private:
  // Sets a value the drawing depends on; a new one marks the content as changed.
  template <class T, class V>
  void change(T& field, V&& value) {
    if (field == value) return;
    field = std::forward<V>(value);
    setNeedsDisplay();
  }

  gfx::Path path_;
  gfx::Color fill_ = gfx::Color::black();
  gfx::Color stroke_ = gfx::Color::clear();
  double lineWidth_ = 1;
  std::vector<double> dash_;
  double dashPhase_ = 0;
  LineCap cap_ = LineCap::Butt;
  LineJoin join_ = LineJoin::Miter;
  double miterLimit_ = 10;
};

}  // namespace ui
