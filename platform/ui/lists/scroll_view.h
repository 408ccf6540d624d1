#pragma once
// Scroll views: a view larger on the inside than on the outside. The content (the subviews)
// lies in a space of `contentSize`; the bounds origin is the content offset, the corner of the
// content shown at the view's top left. A finger drags the content (its own pan recogniser),
// past the edges with growing resistance when bouncing; let go, it slows down on the run loop's
// clock and comes to rest inside the content, or on a page when paging. Two fingers zoom the
// view the delegate names. Tables and collection views derive from it.
//
// Motion runs on frame ticks of the main run loop (60 a second): the offset changes at each tick
// and the delegate hears `scrollViewDidScroll` each time, so on the virtual clock a test moves
// through a scroll with RunLoop::runFor. Main thread only, like every view.
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/foundation/observable_property.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/core/timing_function.h"
#include "platform/ui/core/view.h"
#include "platform/ui/gestures/pan_gesture_recognizer.h"
#include "platform/ui/gestures/pinch_gesture_recognizer.h"
#include "platform/ui/lists/scroll_physics.h"

namespace ui {

class ScrollView;

// What a scroll view tells its delegate, and the two questions it asks. Every method has a
// default (nothing, or the answer shown), so a delegate overrides only what it uses. Table and
// collection delegates derive from it; the list's delegate is also its scroll delegate.
class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;

  // After every change of the content offset (drags, motion ticks, code).
  virtual void scrollViewDidScroll(ScrollView& scrollView) {}
  // A finger has started to drag the content.
  virtual void scrollViewWillBeginDragging(ScrollView& scrollView) {}
  // The finger lifted with `velocity` (content points per second, positive when the offset
  // grows); `targetContentOffset` holds where the content will come to rest and may be changed
  // (the motion then springs onto the new target, kept inside the content).
  virtual void scrollViewWillEndDragging(ScrollView& scrollView, gfx::Point velocity, gfx::Point& targetContentOffset) {
  }
  // The drag is over; `decelerate` says whether the content moves on by itself.
  virtual void scrollViewDidEndDragging(ScrollView& scrollView, bool decelerate) {}
  virtual void scrollViewWillBeginDecelerating(ScrollView& scrollView) {}
  // The content has come to rest after a drag (not told when a finger stops it on the way).
  virtual void scrollViewDidEndDecelerating(ScrollView& scrollView) {}
  // An animated setContentOffset / scrollRectToVisible / setZoomScale has reached its end.
  virtual void scrollViewDidEndScrollingAnimation(ScrollView& scrollView) {}

  // The subview that zooming scales; none (the default) means the view does not zoom.
  virtual std::shared_ptr<View> viewForZoomingInScrollView(ScrollView& scrollView) { return nullptr; }
  virtual void scrollViewWillBeginZooming(ScrollView& scrollView, View* view) {}
  // After every change of the zoom scale.
  virtual void scrollViewDidZoom(ScrollView& scrollView) {}
  virtual void scrollViewDidEndZooming(ScrollView& scrollView, View* view, double scale) {}

  // Asked when a status-bar tap would scroll this view to its top.
  virtual bool scrollViewShouldScrollToTop(ScrollView& scrollView) { return true; }
  virtual void scrollViewDidScrollToTop(ScrollView& scrollView) {}
};

class ScrollView : public View {
 public:
  // How long an animated change of offset or zoom takes, in seconds.
  static constexpr double kAnimationDuration = 0.3;
  // Seconds between two motion ticks.
  static constexpr double kFrameInterval = 1.0 / 60;
  // Deceleration rates: the share of its speed moving content keeps each millisecond.
  static constexpr double kDecelerationRateNormal = 0.998;
  static constexpr double kDecelerationRateFast = 0.99;

  // A scroll view with no content, clipping to its bounds, bouncing, showing both indicators,
  // zoom scale 1 with both limits 1 (no zooming).
  explicit ScrollView(const gfx::Rect& frame = {});
  ~ScrollView() override;

  std::string className() const override { return "ScrollView"; }

  // --- Content ---

  // The point of the content at the view's top-left corner (the bounds origin).
  gfx::Point contentOffset() const { return bounds().origin; }
  // Moves the content at once (stopping a running animation or deceleration; a drag goes on
  // from there). Tells the delegate and the offset observers when the offset changed. Values
  // that are not finite are ignored.
  void setContentOffset(gfx::Point offset);
  // Animated: moves over kAnimationDuration on the run loop's clock (ease in and out), telling
  // scrollViewDidScroll at each tick and scrollViewDidEndScrollingAnimation at the end. Not
  // animated, or to where it is already: as setContentOffset(offset).
  void setContentOffset(gfx::Point offset, bool animated);

  // The size of the content space. Zero by default. Values below 0 or not finite count as 0.
  gfx::Size contentSize() const { return contentSize_; }
  void setContentSize(gfx::Size size);

  // Extra room around the content that scrolling reaches: the offset runs from
  // (-left, -top) to (contentSize + right/bottom - bounds size). When the offset sat at the old
  // top (or left) end it moves to the new one, so content shown at the top stays at the top.
  const gfx::EdgeInsets& contentInset() const { return contentInset_; }
  void setContentInset(const gfx::EdgeInsets& insets);

  // The smallest and largest offsets that rest inside the content (with the insets). When the
  // content is smaller than the view, the largest is the smallest.
  gfx::Point minimumContentOffset() const;
  gfx::Point maximumContentOffset() const;

  // Scrolls the least that makes `rect` (content coordinates) visible between the content
  // insets; as much of it as fits, from its top-left, when it is larger than that area. Nothing
  // when it is visible already.
  void scrollRectToVisible(const gfx::Rect& rect, bool animated);

  // --- Behaviour ---

  // Whether the finger scrolls at all (the pan and pinch recognisers are disabled otherwise).
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool enabled);
  // Whether dragging goes past the edges with resistance and the content springs back (true by
  // default); otherwise it stops at the edges.
  bool bounces() const { return bounces_; }
  void setBounces(bool bounces) { bounces_ = bounces; }
  // Whether a drag along an axis moves the content even when it is no longer than the view
  // (false by default); needs `bounces`.
  bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
  void setAlwaysBounceVertical(bool on) { alwaysBounceVertical_ = on; }
  bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
  void setAlwaysBounceHorizontal(bool on) { alwaysBounceHorizontal_ = on; }
  // Whether the content comes to rest on multiples of the view's size (pages). A release moves
  // at most one page from the page the drag began on.
  bool isPagingEnabled() const { return pagingEnabled_; }
  void setPagingEnabled(bool enabled) { pagingEnabled_ = enabled; }
  // Whether a drag that starts mostly along one axis keeps to that axis.
  bool isDirectionalLockEnabled() const { return directionalLock_; }
  void setDirectionalLockEnabled(bool enabled) { directionalLock_ = enabled; }
  // See kDecelerationRateNormal; clamped to 0.9-0.9999.
  double decelerationRate() const { return decelerationRate_; }
  void setDecelerationRate(double rate);
  // Whether a tap on the status bar scrolls this view to its top (see scrollToTopOnStatusBarTap).
  bool scrollsToTop() const { return scrollsToTop_; }
  void setScrollsToTop(bool on) { scrollsToTop_ = on; }

  // --- Scroll indicators: thin bars along the right and bottom edges showing where the view is
  // in the content, drawn while the content moves (dragged, slowing down or animated). ---

  bool showsVerticalScrollIndicator() const { return showsVertical_; }
  void setShowsVerticalScrollIndicator(bool on);
  bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
  void setShowsHorizontalScrollIndicator(bool on);
  // Moves the bars in from the view's edges.
  const gfx::EdgeInsets& scrollIndicatorInsets() const { return indicatorInsets_; }
  void setScrollIndicatorInsets(const gfx::EdgeInsets& insets);
  // Whether a bar is being drawn now (for tests and the dump).
  bool isShowingScrollIndicators() const { return indicatorsShown_; }

  // --- Zooming: the delegate's viewForZoomingInScrollView is scaled by the zoom scale (its
  // transform), and the content size becomes that view's frame size. ---

  double minimumZoomScale() const { return minZoom_; }
  void setMinimumZoomScale(double scale);
  double maximumZoomScale() const { return maxZoom_; }
  void setMaximumZoomScale(double scale);
  double zoomScale() const { return zoomScale_; }
  // Scales the zooming view to `scale` (clamped to the limits) about the middle of what is
  // shown, keeping the offset inside the content; tells scrollViewDidZoom (and didScroll when
  // the offset moved). Animated: over kAnimationDuration, telling both at each tick and
  // scrollViewDidEndZooming + scrollViewDidEndScrollingAnimation at the end. Nothing without a
  // zooming view.
  void setZoomScale(double scale);
  void setZoomScale(double scale, bool animated);
  // Whether two fingers are zooming the content now.
  bool isZooming() const { return zooming_; }

  // --- State ---

  // A finger is down on the view (it may not have started to drag yet).
  bool isTracking() const { return tracking_; }
  // A finger is dragging the content.
  bool isDragging() const { return dragging_; }
  // The content moves on by itself after a drag.
  bool isDecelerating() const { return decelerating_; }

  // The recogniser that drags the content. The app may make it wait for others
  // (requireGestureRecognizerToFail), e.g. the navigation controller's edge swipe. It begins
  // only for a movement mostly along an axis this view scrolls, so a horizontal pager holding
  // a vertical list still pages.
  const std::shared_ptr<PanGestureRecognizer>& panGestureRecognizer() const { return pan_; }
  // The recogniser that zooms (enabled while the zoom limits differ).
  const std::shared_ptr<PinchGestureRecognizer>& pinchGestureRecognizer() const { return pinch_; }

  // --- Delegate and observers ---

  // Held weakly.
  std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }

  using PointObserver = std::function<void(const gfx::Point& newValue, const gfx::Point& oldValue)>;
  using SizeObserver = std::function<void(const gfx::Size& newValue, const gfx::Size& oldValue)>;
  using FlagObserver = std::function<void(const bool& newValue, const bool& oldValue)>;
  // Called after each change of the content offset, after scrollViewDidScroll, until the token
  // goes (pull-to-refresh controls watch it).
  [[nodiscard]] fnd::ObserverToken observeContentOffset(PointObserver fn,
                                                        fnd::ObserveOption option = fnd::ObserveOption::changes);
  // Called after each change of the content size.
  [[nodiscard]] fnd::ObserverToken observeContentSize(SizeObserver fn,
                                                      fnd::ObserveOption option = fnd::ObserveOption::changes);
  // Called when a drag begins (true) and when the finger lifts (false), before the content
  // moves on by itself.
  [[nodiscard]] fnd::ObserverToken observeDragging(FlagObserver fn,
                                                   fnd::ObserveOption option = fnd::ObserveOption::changes);

  // The status-bar tap: scrolls the one scroll view of `window` that is on screen, has
  // scrollsToTop and whose delegate agrees, to its top (animated), then tells the delegate
  // scrollViewDidScrollToTop. Nothing, false, when no single view qualifies.
  static bool scrollToTopOnStatusBarTap(View& window);

  // Places the scroll indicators. Subclasses call the base.
  void layoutSubviews() override;
  // Subclasses that override these call the base: the recognisers join the view here.
  void didMoveToSuperview() override;
  void didMoveToWindow() override;
  // "contentOffset": [x, y]; "contentSize": [width, height].
  void addDumpFields(nlohmann::json& node) const override;

 protected:
  // Told after each change of the content offset, before the delegate. Lists place their
  // cells from here.
  virtual void contentOffsetDidChange(gfx::Point oldOffset) {}
  // Told after each change of the content size.
  virtual void contentSizeDidChange() {}
  // Whether the content scrolls along each axis: scrolling enabled, and content longer than
  // the view (with the insets) or always bouncing on that axis.
  bool scrollsHorizontally() const;
  bool scrollsVertically() const;
  // Once the run loop is idle, draws into the renderer's kept drawings the views `prepared`
  // then gives (the cells a list made ahead of the frame that shows them), where they lie in
  // the content, so a cell scrolled in by whole pixels finds its drawing ready. One call is
  // pending at a time.
  void drawAheadWhenIdle(std::function<std::vector<std::shared_ptr<View>>()> prepared);

 private:
  class Pan;
  class Gestures;
  friend class Pan;
  friend class Gestures;

  enum class MotionKind { None, Deceleration, Animation, Zoom };

  // Sets the offset without stopping motion; tells the subclass, delegate and observers.
  void moveContent(gfx::Point offset);
  gfx::Point clampOffset(gfx::Point offset) const;
  // What a drag shows for an offset out of the content: rubber-banded or stopped at the edge.
  gfx::Point resisted(gfx::Point raw) const;
  // The page origin nearest `offset`, moved one page at most from the page the drag began on.
  gfx::Point pageTarget(gfx::Point offset, gfx::Point velocity) const;

  // The pan and pinch handlers.
  void touchDown();
  void touchUp();
  void handlePan(PanGestureRecognizer& pan);
  void handlePinch(PinchGestureRecognizer& pinch);
  void beginDrag();
  void endDrag(gfx::Point velocity);
  void setDragging(bool dragging);

  // Motion on frame ticks.
  void startDeceleration(scroll::AxisMotion x, scroll::AxisMotion y);
  void startAnimation(MotionKind kind, gfx::Point to, double toScale);
  void stopMotion();
  double motionDuration() const;
  void scheduleTick();
  void tick();
  void finishMotion(MotionKind kind);
  // After a touch that did not drag: settle an offset left out of the content or off a page.
  void settleIfNeeded();

  void attachGestures();

  // Zooming.
  std::shared_ptr<View> zoomingView() const;
  // Applies `scale` to the zooming view, keeping the content point `anchor` (unscaled) at
  // `anchorInView` (bounds-relative) when given, else keeping the offset; returns the offset.
  gfx::Point applyZoom(double scale, std::optional<std::pair<gfx::Point, gfx::Point>> anchor);
  void updateZoomEnabled();

  void updateIndicators();
  void setIndicatorsShown(bool shown);

  gfx::Size contentSize_;
  gfx::EdgeInsets contentInset_;
  bool scrollEnabled_ = true;
  bool bounces_ = true;
  bool alwaysBounceVertical_ = false;
  bool alwaysBounceHorizontal_ = false;
  bool pagingEnabled_ = false;
  bool directionalLock_ = false;
  double decelerationRate_ = kDecelerationRateNormal;
  bool scrollsToTop_ = true;

  bool showsVertical_ = true;
  bool showsHorizontal_ = true;
  gfx::EdgeInsets indicatorInsets_;
  bool indicatorsShown_ = false;
  LayerPtr verticalBar_, horizontalBar_;

  double minZoom_ = 1, maxZoom_ = 1, zoomScale_ = 1;
  bool zooming_ = false;
  gfx::Point zoomAnchor_;  // the content point (unscaled) under the fingers
  double pinchStartScale_ = 1;

  bool drawAheadPosted_ = false;
  bool tracking_ = false;
  bool dragging_ = false;
  bool decelerating_ = false;
  // The drag: the offset it would show without resistance when the translation is zero, and
  // the axes it may move along.
  gfx::Point dragOrigin_;
  gfx::Point dragStartOffset_;
  bool dragX_ = false, dragY_ = false;

  // The running motion.
  MotionKind motion_ = MotionKind::None;
  double motionStart_ = 0;
  scroll::AxisMotion motionX_, motionY_;
  gfx::Point animFrom_, animTo_;
  double zoomFrom_ = 1, zoomTo_ = 1;
  bool tellScrollToTop_ = false;
  unsigned motionGeneration_ = 0;  // changes whenever a motion starts or stops
  fnd::TaskHandle tickTask_;

  std::shared_ptr<PanGestureRecognizer> pan_;
  std::shared_ptr<PinchGestureRecognizer> pinch_;
  std::shared_ptr<Gestures> gestures_;  // delegate of both recognisers
  std::weak_ptr<ScrollViewDelegate> delegate_;
  fnd::ObservableProperty<gfx::Point> offsetChannel_;
  fnd::ObservableProperty<gfx::Size> sizeChannel_;
  fnd::ObservableProperty<bool> draggingChannel_;
};

}  // namespace ui
