/*
 * Keeps a tree of views in which each view owns its subviews through shared pointers and points
 * back to its superview with a raw pointer, and keeps the layer tree in the same order. All
 * adding, inserting and reordering goes through `place`, which tells the controllers, the view
 * hooks and the responder machinery in a fixed order: first willChangeScreen and
 * willMoveToSuperview, then the move, then didMoveToWindow, didChangeScreen and
 * didMoveToSuperview. Layout is lazy: setNeedsLayout sets a flag, and layoutIfNeeded later runs
 * layoutSubviews top-down. Hit testing and coordinate conversion walk the same tree through each
 * layer's transform to its superlayer. A trial run of drawRect decides once whether a view needs
 * pixels of its own.
 */
#include "platform/ui/core/view.h"

#include <algorithm>
#include <cmath>
#include <typeindex>
#include <typeinfo>
#include <unordered_set>

#include "platform/graphics/bitmap_context.h"
#include "platform/ui/core/controller_hooks.h"
#include "platform/ui/core/responder.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/core/window.h"

namespace ui {

namespace {

// Uses the determinant of the linear part; a zero, infinite or NaN determinant means there is no
// usable inverse.
bool invertible(const gfx::AffineTransform& t) {
  const double det = t.a * t.d - t.b * t.c;
  return det != 0 && std::isfinite(det);
}

// Hooks run parent first. Each subview is visited from a copy of the list and only while it still
// belongs to this view, so a hook that moves views cannot break the walk.
void tellDidMoveToWindow(View& view) {
  view.didMoveToWindow();
  const auto subviews = view.subviews();  // a hook may change the list
  for (const auto& sub : subviews)
    if (sub->superview() == &view) tellDidMoveToWindow(*sub);
}

// The whole moved tree hears didMoveToWindow before the responder machinery is told of the move.
void notifyDidMoveToWindow(View& view) {
  tellDidMoveToWindow(view);
  detail::responderTreeDidMoveToWindow(view);
}

// Shares `delta` among the flexible parts of one axis in proportion to their sizes (evenly
// when they are all zero). Returns the new {start, length}.
std::pair<double, double> resizeAxis(double start, double length, double oldTotal, double delta, bool flexStart,
                                     bool flexLength, bool flexEnd) {
  // Example: start 10, length 80, oldTotal 100, delta 20, with a flexible start and length. The
  // end is 10 and the weights are {10, 80, 0} with a sum of 90, so the start gets 2.22 and the
  // length gets 17.78. The result is {12.22, 97.78}, which leaves the fixed end margin at 10 in
  // the new total of 120.
  const int count = int(flexStart) + int(flexLength) + int(flexEnd);
  if (count == 0 || delta == 0) return {start, length};
  const double end = oldTotal - start - length;
  const double parts[3] = {flexStart ? std::max(0.0, start) : 0, flexLength ? std::max(0.0, length) : 0,
                           flexEnd ? std::max(0.0, end) : 0};
  const double sum = parts[0] + parts[1] + parts[2];
  auto share = [&](int i, bool flexible) {
    if (!flexible) return 0.0;
    return sum > 0 ? delta * parts[i] / sum : delta / count;
  };
  // The end's share is not returned; it is whatever remains of the new total.
  return {start + share(0, flexStart), length + share(1, flexLength)};
}

}  // namespace

View::View(const gfx::Rect& frame) : View(frame, Layer::create()) {}

// A null layer is replaced by a plain one. The view becomes its delegate, so size changes and
// drawing come back through the LayerDelegate overrides below.
View::View(const gfx::Rect& frame, LayerPtr layer) : layer_(layer ? std::move(layer) : Layer::create()) {
  layer_->setFrame(frame);
  layer_->setDelegate(this);
}

View::~View() {
  // Released first, so an extension's value may still look at the view it belonged to.
  std::map<const void*, std::shared_ptr<void>> associated;
  // Swapping the values out first means associated_ is already empty while they are released.
  associated.swap(associated_);
  associated.clear();
  detail::responderWillBeDestroyed(this);
  // Subviews other owners still hold must not keep a pointer to this view once it is gone.
  for (auto& sub : subviews_) sub->superview_ = nullptr;
  // The delegate is cleared first, so a layer that outlives the view never calls back into it.
  layer_->setDelegate(nullptr);
  layer_->removeFromSuperlayer();
}

Window* View::window() const {
  const View* root = this;
  while (root->superview_) root = root->superview_;
  // Asks the root through the virtual call, so a window at the root answers for itself; a plain
  // View at the root answers null.
  return root == this ? nullptr : root->window();
}

// --- Hierarchy -------------------------------------------------------------------------------

bool View::isDescendantOf(const View* view) const {
  for (const View* v = this; v; v = v->superview_)
    if (v == view) return true;
  return false;
}

bool View::acceptsSubview(const ViewPtr& view) const { return view && !isDescendantOf(view.get()); }

void View::place(const ViewPtr& view, size_t index) {
  // The old superview may hold the only reference, and the erase below would otherwise release the
  // view mid-move.
  ViewPtr keep = view;  // it may be held only by its old superview
  View* oldSuperview = keep->superview_;
  Window* oldWindow = nullptr;
  // A move within this view only reorders. Erasing first shifts later indices, so the target drops
  // by one: moving from 1 to the end of 5 erases, so index 5 becomes 4, and the view is appended
  // to the remaining 4.
  if (oldSuperview == this) {
    auto it = std::find(subviews_.begin(), subviews_.end(), keep);
    const size_t from = size_t(it - subviews_.begin());
    subviews_.erase(it);
    if (from < index) --index;
  } else {
    // The old window is captured before the view leaves its superview, so the comparison after the
    // move can detect a change.
    oldWindow = keep->window();
    if (Window* newWindow = window(); newWindow != oldWindow)
      detail::controllersWillChangeScreen(*keep, newWindow && !newWindow->isHidden());
    keep->willMoveToSuperview(this);
    // The view is detached directly, not by removeFromSuperview, so it gets one
    // willMoveToSuperview for the whole move.
    if (View* old = keep->superview_) {
      old->subviews_.erase(std::find(old->subviews_.begin(), old->subviews_.end(), keep));
      keep->superview_ = nullptr;
      old->setNeedsLayout();
    }
  }
  index = std::min(index, subviews_.size());
  subviews_.insert(subviews_.begin() + std::ptrdiff_t(index), keep);
  keep->superview_ = this;

  // The layers keep the same order as the views; standalone sublayers stay where they are.
  if (index == 0 && subviews_.size() > 1) layer_->insertSublayerBelow(keep->layer_, subviews_[1]->layer_.get());
  else if (index + 1 < subviews_.size()) layer_->insertSublayerBelow(keep->layer_, subviews_[index + 1]->layer_.get());
  else layer_->addSublayer(keep->layer_);

  // A reorder ends here, after the layers are reordered, with no hooks and no layout request.
  if (oldSuperview == this) return;
  if (keep->window() != oldWindow) {
    notifyDidMoveToWindow(*keep);
    detail::controllersDidChangeScreen(*keep);
  }
  keep->didMoveToSuperview();
  setNeedsLayout();
  keep->setNeedsLayout();
}

void View::addSubview(const ViewPtr& view) {
  // acceptsSubview refuses null, this view and its ancestors (isDescendantOf counts the view
  // itself), so the tree cannot form a cycle.
  if (acceptsSubview(view)) place(view, subviews_.size());
}

void View::insertSubview(const ViewPtr& view, size_t index) {
  if (acceptsSubview(view)) place(view, index);
}

void View::insertSubviewBelow(const ViewPtr& view, const View* sibling) {
  if (!acceptsSubview(view)) return;
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == sibling; });
  place(view, it == subviews_.end() ? subviews_.size() : size_t(it - subviews_.begin()));
}

void View::insertSubviewAbove(const ViewPtr& view, const View* sibling) {
  if (!acceptsSubview(view)) return;
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == sibling; });
  // The index after the sibling places the view just above it; a missing sibling means the front.
  place(view, it == subviews_.end() ? subviews_.size() : size_t(it - subviews_.begin()) + 1);
}

void View::removeFromSuperview() {
  View* parent = superview_;
  if (!parent) return;
  auto it = std::find_if(parent->subviews_.begin(), parent->subviews_.end(), [&](auto& v) { return v.get() == this; });
  // Also covers a superview pointer that is set while the superview's list lacks the view.
  if (it == parent->subviews_.end()) return;
  ViewPtr keep = *it;  // keeps this view alive until the hooks are done
  Window* oldWindow = window();
  // A view leaving its superview leaves any screen, hence false.
  if (oldWindow) detail::controllersWillChangeScreen(*this, false);
  willMoveToSuperview(nullptr);
  // The hook may have moved the view already.
  if (superview_ != parent) return;
  parent->subviews_.erase(std::find(parent->subviews_.begin(), parent->subviews_.end(), keep));
  superview_ = nullptr;
  layer_->removeFromSuperlayer();
  parent->setNeedsLayout();
  if (oldWindow) {
    notifyDidMoveToWindow(*this);
    detail::controllersDidChangeScreen(*this);
  }
  didMoveToSuperview();
}

void View::bringSubviewToFront(const View* view) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == view; });
  if (it != subviews_.end()) place(*it, subviews_.size());
}

void View::sendSubviewToBack(const View* view) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == view; });
  if (it != subviews_.end()) place(*it, 0);
}

ViewPtr View::viewWithTag(int tag) {
  // Tag 0 is every view's default, so viewWithTag(0) usually answers with this view. A view not
  // owned by a shared_ptr answers null here, and the search goes on in its siblings.
  if (tag_ == tag) return weak_from_this().lock();
  for (const auto& sub : subviews_)
    if (auto found = sub->viewWithTag(tag)) return found;
  return nullptr;
}

// --- Layout ----------------------------------------------------------------------------------

void View::layoutIfNeeded() {
  View* top = this;
  while (top->superview_ && top->superview_->needsLayout_) top = top->superview_;
  ViewPtr keep = top->weak_from_this().lock();  // a layout may remove the view from its tree
  top->layoutSubtree();
}

void View::layoutSubtree() {
  if (needsLayout_) {
    // The flag is cleared before layoutSubviews runs, so a layout that asks for layout again is
    // kept for the next pass and does not loop.
    needsLayout_ = false;
    if (viewController_) detail::controllerWillLayoutSubviews(*viewController_);
    layoutSubviews();
    // Re-read: the layout may have let the controller go.
    if (viewController_) detail::controllerDidLayoutSubviews(*viewController_);
  }
  const auto subviews = subviews_;  // layoutSubviews of a subview may change the list
  for (const auto& sub : subviews)
    if (sub->superview_ == this) sub->layoutSubtree();
}

gfx::Size View::sizeThatFits(gfx::Size) const { return bounds().size; }

void View::sizeToFit() {
  const gfx::Size size = sizeThatFits(bounds().size);
  setFrame(gfx::Rect(frame().origin, size));
}

void View::layerBoundsSizeDidChange(Layer&, gfx::Size oldSize) {
  setNeedsLayout();
  // The old size is the total that the autoresizing margins are measured against.
  if (autoresizesSubviews_) autoresizeSubviews(oldSize);
}

void View::autoresizeSubviews(gfx::Size oldSize) {
  const gfx::Size newSize = bounds().size;
  const double dw = newSize.width - oldSize.width, dh = newSize.height - oldSize.height;
  const auto subviews = subviews_;
  for (const auto& sub : subviews) {
    const AutoresizingMask m = sub->autoresizing_;
    if (m == Autoresizing::None) continue;
    const gfx::Rect f = sub->frame();
    auto [x, w] = resizeAxis(f.x(), f.width(), oldSize.width, dw, m & Autoresizing::FlexibleLeftMargin,
                             m & Autoresizing::FlexibleWidth, m & Autoresizing::FlexibleRightMargin);
    auto [y, h] = resizeAxis(f.y(), f.height(), oldSize.height, dh, m & Autoresizing::FlexibleTopMargin,
                             m & Autoresizing::FlexibleHeight, m & Autoresizing::FlexibleBottomMargin);
    // Sizes that would go negative stop at zero. setFrame runs only on a real change, which avoids
    // needless layout requests.
    const gfx::Rect resized(x, y, std::max(0.0, w), std::max(0.0, h));
    if (resized != f) sub->setFrame(resized);
  }
}

// --- Hit testing -----------------------------------------------------------------------------

bool View::pointInside(gfx::Point point) const { return bounds().contains(point); }

ViewPtr View::hitTest(gfx::Point point) {
  // Any refusal covers the whole subtree, because subviews are only reached through this check.
  if (isHidden() || alpha() < 0.01 || !userInteraction_ || isAnimatingWithoutInteraction() || !pointInside(point))
    return nullptr;
  const auto subviews = subviews_;
  // Reverse order is front to back, since subviews are stored back to front.
  for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
    const gfx::AffineTransform toSub = (*it)->layer_->transformToSuperlayer();
    if (!invertible(toSub)) continue;  // scaled to nothing: cannot be touched
    // The inverse of the subview's transform to its superlayer brings the point into that
    // subview's bounds space.
    if (auto hit = (*it)->hitTest(toSub.inverted().apply(point))) return hit;
  }
  // This view is the hit when no subview answers; null when the view is not owned by a shared_ptr.
  return weak_from_this().lock();
}

// --- Coordinates -----------------------------------------------------------------------------

gfx::AffineTransform View::transformToRootSpace() const {
  gfx::AffineTransform t = layer_->transformToSuperlayer();
  // The transforms are applied from this view outwards: its own first, then each ancestor's.
  for (const View* v = superview_; v; v = v->superview_) t = t.concat(v->layer_->transformToSuperlayer());
  return t;
}

gfx::AffineTransform View::transformToTarget(const View* to) const {
  if (!to) {
    to = window();
    if (!to) {
      // Outside a window, the root of the tree stands in for the window.
      to = this;
      while (to->superview_) to = to->superview_;
    }
  }
  if (to == this) return {};
  const gfx::AffineTransform target = to->transformToRootSpace();
  // A view scaled to nothing has no points to convert to; leave the point as it is there.
  return transformToRootSpace().concat(invertible(target) ? target.inverted() : gfx::AffineTransform());
}

gfx::Point View::convertPoint(gfx::Point point, const View* to) const { return transformToTarget(to).apply(point); }

gfx::Point View::convertPointFrom(gfx::Point point, const View* from) const {
  // Without `from`, this inverts this view's transform to the window or root. A transform that
  // cannot be inverted leaves the point unchanged.
  const gfx::AffineTransform t = from ? from->transformToTarget(this) : transformToTarget(nullptr);
  if (from) return t.apply(point);
  return invertible(t) ? t.inverted().apply(point) : point;
}

gfx::Rect View::convertRect(const gfx::Rect& rect, const View* to) const { return transformToTarget(to).apply(rect); }

gfx::Rect View::convertRectFrom(const gfx::Rect& rect, const View* from) const {
  // Rects follow the same rules as points, giving the bounding rect of the converted corners.
  const gfx::AffineTransform t = from ? from->transformToTarget(this) : transformToTarget(nullptr);
  if (from) return t.apply(rect);
  return invertible(t) ? t.inverted().apply(rect) : rect;
}

// --- Drawing ---------------------------------------------------------------------------------

void View::drawRect(gfx::DrawingContext&, const gfx::Rect&) { defaultDrawRectRan_ = true; }

void View::drawLayerContent(Layer&, gfx::DrawingContext& context) {
  defaultDrawRectRan_ = false;
  drawRect(context, bounds());
  // Only the base drawRect sets defaultDrawRectRan_, so an override that does not call the base
  // counts as drawing.
  ownDrawing_ = defaultDrawRectRan_ ? OwnDrawing::None : OwnDrawing::Some;
}

bool View::layerDrawsContent(Layer& layer) {
  // Classes seen to draw: their other views are taken to draw without a trial run (one that
  // draws nothing after all only gets pixels of its own it leaves clear).
  static auto* drawingClasses = new std::unordered_set<std::type_index>;  // main thread; kept to the end
  // A class already seen to draw skips the trial run.
  if (ownDrawing_ == OwnDrawing::Unknown && drawingClasses->count(typeid(*this))) ownDrawing_ = OwnDrawing::Some;
  if (ownDrawing_ == OwnDrawing::Unknown) {
    // Found out once, by a run that paints nothing: a view that keeps the default drawRect
    // needs no pixels of its own.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    // The clip is empty on a 1×1 surface, so nothing the trial draws reaches any pixel.
    cairo_t* cr = cairo_create(scratch);
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 0, 0, 0);
    cairo_clip(cr);
    {
      gfx::DrawingContext context(cr);
      drawLayerContent(layer, context);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    // Only drawing classes are recorded. A class whose views keep the default goes on being tried
    // once per view.
    if (ownDrawing_ == OwnDrawing::Some) drawingClasses->insert(typeid(*this));
  }
  return ownDrawing_ != OwnDrawing::None;
}

fnd::Result<gfx::ImagePtr> View::snapshotImage() {
  const gfx::Rect b = bounds();
  // The bitmap has the bounds size at the main screen's scale; a failure to make it is passed on
  // as the error.
  auto bitmap = gfx::BitmapContext::create(b.size, Screen::main().scale());
  if (!bitmap) return bitmap.error();
  // The visible part of the bounds space lands on the bitmap, whatever the scroll offset.
  bitmap->context().translate(-b.x(), -b.y());
  layer_->renderInContext(bitmap->context());
  gfx::ImagePtr image = bitmap->image();
  if (!image) return fnd::Error{"ui.view", 1, "out of memory for a snapshot"};
  return image;
}

// --- Values of extensions ---------------------------------------------------------------------

std::shared_ptr<void> View::associatedValue(const void* key) const {
  auto it = associated_.find(key);
  return it == associated_.end() ? nullptr : it->second;
}

void View::setAssociatedValue(const void* key, std::shared_ptr<void> value) {
  if (!value) {
    // Taken out before it is released, so its release may set values again.
    auto it = associated_.find(key);
    if (it == associated_.end()) return;
    // The old value stays alive in a local until after the erase, so the map is settled when it is
    // released.
    std::shared_ptr<void> old = std::move(it->second);
    associated_.erase(it);
    return;
  }
  std::shared_ptr<void>& slot = associated_[key];
  // The old value is released on return, after the slot already holds the new one.
  std::shared_ptr<void> old = std::move(slot);
  slot = std::move(value);
}

}  // namespace ui
