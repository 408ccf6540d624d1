#pragma once
// Views: a rectangle on screen with a layer, subviews, layout, hit testing and coordinate
// conversion. The app subclasses View for its own views and cells. Views are created with
// std::make_shared and used on the main thread only.
#include <nlohmann/json_fwd.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/result.h"
#include "platform/graphics/color.h"
#include "platform/graphics/drawing_context.h"
#include "platform/graphics/geometry.h"
#include "platform/graphics/image.h"
#include "platform/ui/core/layer.h"
#include "platform/ui/core/view_animation.h"

namespace ui {

class View;
class Window;
class ViewController;
class GestureRecognizer;
using ViewPtr = std::shared_ptr<View>;

// Which parts of a view's frame follow its superview's bounds size (flags, or-ed together).
using AutoresizingMask = unsigned;
namespace Autoresizing {
inline constexpr AutoresizingMask None = 0;
inline constexpr AutoresizingMask FlexibleLeftMargin = 1u << 0;
inline constexpr AutoresizingMask FlexibleWidth = 1u << 1;
inline constexpr AutoresizingMask FlexibleRightMargin = 1u << 2;
inline constexpr AutoresizingMask FlexibleTopMargin = 1u << 3;
inline constexpr AutoresizingMask FlexibleHeight = 1u << 4;
inline constexpr AutoresizingMask FlexibleBottomMargin = 1u << 5;
}  // namespace Autoresizing

// Touches and events are delivered by the touch machinery; views only receive them here.
struct Touch;
class Event;
using TouchSet = std::vector<std::shared_ptr<Touch>>;

class View : public std::enable_shared_from_this<View>, private LayerDelegate {
 public:
  // A view with the given frame, a plain layer, clear background, visible, interactive.
  explicit View(const gfx::Rect& frame = {});
  virtual ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // The name shown in the view-tree dump; subclasses return their own.
  virtual std::string className() const { return "View"; }

  // The layer that draws this view; it holds the view's geometry, background, alpha, hidden
  // state and clipping (the setters below write through to it).
  Layer& layer() const { return *layer_; }
  const LayerPtr& layerPtr() const { return layer_; }

  // --- Geometry ---

  // The rect in the superview's bounds space holding the view (transform included).
  gfx::Rect frame() const { return layer_->frame(); }
  // Moves and sizes the view (see Layer::setFrame for a transformed view). A size change
  // autoresizes the subviews and asks for layout.
  // Virtual so a view can keep a frame of its own choosing (a title view that fills its bar).
  virtual void setFrame(const gfx::Rect& frame) { layer_->setFrame(frame); }
  // The view's own coordinate space; the origin is where the content starts (a scroll offset).
  gfx::Rect bounds() const { return layer_->bounds(); }
  virtual void setBounds(const gfx::Rect& bounds) { layer_->setBounds(bounds); }
  // The centre of the frame, in the superview's bounds space.
  gfx::Point center() const { return layer_->position(); }
  void setCenter(gfx::Point center) { layer_->setPosition(center); }
  // Scale, rotation and translation about the centre; changes the frame, not the bounds.
  const gfx::AffineTransform& transform() const { return layer_->affineTransform(); }
  void setTransform(const gfx::AffineTransform& t) { layer_->setAffineTransform(t); }

  // --- Look and behaviour ---

  double alpha() const { return layer_->opacity(); }
  void setAlpha(double alpha) { layer_->setOpacity(alpha); }
  bool isHidden() const { return layer_->isHidden(); }
  virtual void setHidden(bool hidden) { layer_->setHidden(hidden); }
  gfx::Color backgroundColor() const { return layer_->backgroundColor(); }
  void setBackgroundColor(gfx::Color color) { layer_->setBackgroundColor(color); }
  bool clipsToBounds() const { return layer_->masksToBounds(); }
  void setClipsToBounds(bool clips) { layer_->setMasksToBounds(clips); }
  // A view that does not take part in hit testing (nor do its subviews).
  bool isUserInteractionEnabled() const { return userInteraction_; }
  void setUserInteractionEnabled(bool enabled) { userInteraction_ = enabled; }
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  // A view that takes touches on its own: while a finger is down on it, a new finger on
  // another view of its window reaches no view or recogniser, and while a finger is down on
  // another view, a new finger on it reaches nothing. False by default.
  bool isExclusiveTouch() const { return exclusiveTouch_; }
  void setExclusiveTouch(bool exclusive) { exclusiveTouch_ = exclusive; }
  const std::string& accessibilityIdentifier() const { return accessibilityId_; }
  void setAccessibilityIdentifier(std::string id) { accessibilityId_ = std::move(id); }

  AutoresizingMask autoresizingMask() const { return autoresizing_; }
  void setAutoresizingMask(AutoresizingMask mask) { autoresizing_ = mask; }
  // Whether a bounds size change resizes the subviews by their masks (true by default).
  bool autoresizesSubviews() const { return autoresizesSubviews_; }
  void setAutoresizesSubviews(bool on) { autoresizesSubviews_ = on; }

  // --- Hierarchy ---

  // The view this one is a subview of; null for a root. Non-owning: the superview owns this
  // view and clears the pointer when it lets go, so it never dangles.
  View* superview() const { return superview_; }
  // The window at the root of this view's tree (the view itself for a window), or null.
  virtual Window* window() const;
  // Subviews back to front.
  const std::vector<ViewPtr>& subviews() const { return subviews_; }

  // Adds `view` in front of the other subviews, taking it from its old superview (a subview
  // already here just moves to the front). Nothing for null, this view, or an ancestor of it.
  void addSubview(const ViewPtr& view);
  // Inserts at `index` among the subviews (clamped to the count); the same refusals.
  void insertSubview(const ViewPtr& view, size_t index);
  // Inserts just below / above `sibling`; in front when `sibling` is not a subview of this one.
  void insertSubviewBelow(const ViewPtr& view, const View* sibling);
  void insertSubviewAbove(const ViewPtr& view, const View* sibling);
  // Takes the view out of its superview (which may release it); nothing when it has none.
  void removeFromSuperview();
  // Moves a subview to the front / back; nothing for a view that is not a subview.
  void bringSubviewToFront(const View* view);
  void sendSubviewToBack(const View* view);
  // Whether this view is `view` or one of its ancestors.
  bool isDescendantOf(const View* view) const;
  // This view or the first of its descendants (depth first, back to front) with `tag`; null
  // when none has it.
  ViewPtr viewWithTag(int tag);

  // --- Layout ---

  // Asks for layoutSubviews at the next layout pass (before the next render, or layoutIfNeeded).
  void setNeedsLayout() { needsLayout_ = true; }
  bool needsLayout() const { return needsLayout_; }
  // Lays out now whatever asked for it in this view's tree: from the highest ancestor still
  // waiting for layout, each view that needs it gets one layoutSubviews, parents before their
  // subviews.
  void layoutIfNeeded();
  // Places the subviews; the default does nothing. Overridden by the app's views.
  virtual void layoutSubviews() {}
  // The size the view would like within `size`; the current bounds size by default.
  virtual gfx::Size sizeThatFits(gfx::Size size) const;
  // Resizes the view to sizeThatFits(its bounds size), keeping the frame's origin.
  void sizeToFit();

  // --- Hit testing. Points are in this view's bounds space. ---

  // Whether `point` counts as inside: inside the bounds by default. Controls override it to
  // grow their touch area.
  virtual bool pointInside(gfx::Point point) const;
  // The front-most view of this tree under `point`: null when this view is hidden, has alpha
  // below 0.01, does not take user interaction, is in a view animation that does not allow it,
  // or the point is not inside it; else the first subview (front to back) that answers, else
  // this view.
  virtual ViewPtr hitTest(gfx::Point point);

  // --- Coordinates. A null view means the window (or, outside a window, the root view). ---

  gfx::Point convertPoint(gfx::Point point, const View* to) const;
  gfx::Point convertPointFrom(gfx::Point point, const View* from) const;
  // Rects become the smallest rect holding the converted corners.
  gfx::Rect convertRect(const gfx::Rect& rect, const View* to) const;
  gfx::Rect convertRectFrom(const gfx::Rect& rect, const View* from) const;

  // --- Drawing ---

  // Custom content, drawn above the background and below the subviews in the bounds space,
  // clipped to the bounds; `rect` is the area to draw (the bounds). The default draws nothing
  // (overrides do not call it). What it draws is kept and shown again until setNeedsDisplay
  // or a change of the bounds: a view that draws from its own state calls setNeedsDisplay
  // whenever that state changes (else the old drawing stays on screen).
  virtual void drawRect(gfx::DrawingContext& context, const gfx::Rect& rect);
  // Marks what drawRect draws as changed: it runs again before the view is next shown.
  void setNeedsDisplay() { layer_->setNeedsDisplay(); }
  // An image of the bounds (transparent where nothing is drawn) at the main screen's scale,
  // drawn from the view's layer as it is now, without a layout pass. An error when the bounds
  // are empty or too large for a bitmap.
  fnd::Result<gfx::ImagePtr> snapshotImage();

  // --- Hooks ---

  // Told before / after the view moves to another superview (null: removed).
  virtual void willMoveToSuperview(View* newSuperview) {}
  virtual void didMoveToSuperview() {}
  // Told after the view's window changed (it joined or left a window's tree).
  virtual void didMoveToWindow() {}

  // Adds this view's own fields (texts, image names, states) to its node of the view-tree
  // dump. Overrides call the base first.
  virtual void addDumpFields(nlohmann::json& node) const {}
  // Content drawn for this view on another thread (a web page) is given at most `seconds` to
  // settle, blocking, so that a snapshot shows it as it will stay; an error when it did not in
  // that time. Nothing to wait for by default. Main thread.
  virtual fnd::Status waitForContentToSettle(double seconds) { return {}; }

  // Touches that hit this view, or that a subview passed on (touch_dispatcher.cpp). By default
  // they go on to the superview, so a container (a cell, a list) sees the touches of subviews
  // that do not take them themselves.
  virtual void touchesBegan(const TouchSet& touches, const Event* event);
  virtual void touchesMoved(const TouchSet& touches, const Event* event);
  virtual void touchesEnded(const TouchSet& touches, const Event* event);
  virtual void touchesCancelled(const TouchSet& touches, const Event* event);

  // --- Gesture recognisers (gesture_recognizer.cpp) ---

  // Attaches `recognizer` to this view, taking it from the view it was on; nothing for null or
  // one already here. The view keeps it alive.
  void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
  // Detaches it (a gesture in progress is dropped without calling its actions); nothing when
  // it is not attached here.
  void removeGestureRecognizer(const GestureRecognizer* recognizer);
  // The attached recognisers, in the order they were added.
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }
  // Asked when a recogniser attached here, or one tracking a touch that came down on this
  // view, is about to recognise; false makes it fail. True by default; a control refuses the
  // recognisers that would take its own tap.
  virtual bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) { return true; }

  // --- First responder: the view that takes typing. There is one at a time in the app, in a
  // window; while it is a text input (text_input.h) the keyboard is up (keyboard.h). ---

  // Whether this view may become first responder; false by default (text fields and text
  // views say yes while they can edit).
  virtual bool canBecomeFirstResponder() const { return false; }
  // Makes this view the first responder once the current one has given up; false, and nothing
  // changes, when this view cannot or the current one refuses. True when it already is. A view
  // outside any window cannot take it yet: the request is remembered (the last one only) and
  // carried out when the view joins a window, and the answer is true (false for a view not
  // owned by a shared_ptr, which cannot be remembered).
  virtual bool becomeFirstResponder();
  // Whether this view lets go of being first responder when asked; true by default (text
  // fields ask their delegate).
  virtual bool canResignFirstResponder() { return true; }
  // Stops being first responder (the keyboard goes unless another text input takes over);
  // false when canResignFirstResponder says no. True when it was not first responder; a
  // remembered request of this view is dropped.
  virtual bool resignFirstResponder();
  // Whether this view is the first responder now.
  bool isFirstResponder() const;
  // Ends editing in this view's tree: the first responder inside it (itself included) is asked
  // to resign, or made to with `force` (it cannot refuse); remembered requests inside it are
  // dropped. Returns whether no first responder is left inside. A first responder that leaves
  // its window resigns by itself.
  virtual bool endEditing(bool force);

  // --- The controller link (appearance and the responder chain) ---

  // The controller whose root view this is, or null. Non-owning: the controller owns the view,
  // sets this when it takes the view and clears it when it lets go or dies.
  ViewController* viewController() const { return viewController_; }

  // --- Animations (view_animation.h). `animations` runs at once, and the frame, center,
  // bounds, transform, alpha and background colour it sets take their new values at once; each
  // property it set on each view (even to the value it had) is then shown moving from its old
  // value to the new one, starting `delay` seconds from now and lasting `duration`, through its
  // layer's animation under the property's key ("position", "bounds", "transform", "opacity",
  // "backgroundColor"). A new animation of the same property of the same view replaces the one
  // in flight, which then counts as cut off (with BeginFromCurrentState the new one starts from
  // what is shown; otherwise from the model value before the change). `completion` runs on the
  // main run loop, never inside the call: once every animation of the block has stopped, with
  // finished = false when one was cut off (replaced, removed from its layer, its view
  // released); when the block animated nothing (or `duration` is 0 or less) it runs
  // delay + duration seconds from now (the next turn for 0) with true. Nested blocks animate
  // with their own parameters and completion. Main thread. ---

  // With the curve and flags of `options`.
  static void animate(double duration, double delay, AnimationOptions options, AnimationsBlock animations,
                      AnimationCompletion completion = {});
  // Ease-in-out, no delay.
  static void animate(double duration, AnimationsBlock animations, AnimationCompletion completion = {});
  // On a spring (TimingFunction::spring) that settles as `duration` ends: `dampingRatio` 1
  // comes to rest without overshoot, smaller values swing; `initialVelocity` in whole changes
  // per second. The curve bits of `options` are not used.
  static void animate(double duration, double delay, double dampingRatio, double initialVelocity,
                      AnimationOptions options, AnimationsBlock animations, AnimationCompletion completion = {});
  // Whether a view animation without AllowUserInteraction is in flight on this view (hit
  // testing passes over it meanwhile).
  bool isAnimatingWithoutInteraction() const { return layer_->hasInteractionBlockingAnimation(); }
  // --- Values that extensions of views keep with a view ---

  // The value kept under `key` (the address of an object the extension owns, so keys never
  // clash); null when none. Main thread.
  std::shared_ptr<void> associatedValue(const void* key) const;
  // Keeps `value` under `key`, replacing (and releasing) the old one; null removes it. Values
  // are released first thing when the view is destroyed, while its layer, superview link and
  // subviews still stand. Main thread.
  void setAssociatedValue(const void* key, std::shared_ptr<void> value);

 protected:
  // For views drawn by another kind of layer (a shape layer).
  View(const gfx::Rect& frame, LayerPtr layer);

  // Told right after this view became / stopped being first responder (before the keyboard
  // moves).
  virtual void didBecomeFirstResponder() {}
  virtual void didResignFirstResponder() {}
  // The first responder machinery (responder.cpp) calls the two hooks above.
  friend struct FocusTracker;

 private:
  void layerBoundsSizeDidChange(Layer& layer, gfx::Size oldSize) override;
  void drawLayerContent(Layer& layer, gfx::DrawingContext& context) override;
  bool layerDrawsContent(Layer& layer) override;

  // Puts `view` at `index` among the subviews, its layer placed to match.
  void place(const ViewPtr& view, size_t index);
  bool acceptsSubview(const ViewPtr& view) const;
  void layoutSubtree();
  void autoresizeSubviews(gfx::Size oldSize);
  // The transform from this view's bounds space to the space of the root view's superlayer
  // (the screen, for a window).
  gfx::AffineTransform transformToRootSpace() const;
  gfx::AffineTransform transformToTarget(const View* to) const;

  LayerPtr layer_;
  View* superview_ = nullptr;
  std::vector<ViewPtr> subviews_;
  bool userInteraction_ = true;
  bool exclusiveTouch_ = false;
  int tag_ = 0;
  std::string accessibilityId_;
  AutoresizingMask autoresizing_ = Autoresizing::None;
  bool autoresizesSubviews_ = true;
  bool needsLayout_ = true;
  // Whether drawRect draws anything: learnt on its first run (the default draws nothing).
  enum class OwnDrawing : unsigned char { Unknown, Some, None };
  OwnDrawing ownDrawing_ = OwnDrawing::Unknown;
  bool defaultDrawRectRan_ = false;

  // The controller link.
  friend class ViewController;
  ViewController* viewController_ = nullptr;
  // Gesture recognisers.
  std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;

  // Values of extensions.
  std::map<const void*, std::shared_ptr<void>> associated_;
};

}  // namespace ui
