/*
 * A scroll view that moves its content by setting its bounds origin (the content offset), driven
 * by its own pan and pinch recognisers. A drag maps the finger's translation through the rubber
 * band. Releasing it builds one AxisMotion per axis (a decay, or springs onto pages), which the
 * delegate may retarget; ticks posted on the main run loop then sample these motions until they
 * rest. Programmatic scrolls and zooms run as eased animations on the same tick path.
 * motionGeneration_ moves on at every start, stop and finish of a motion, so code that called a
 * delegate can tell when that delegate started or stopped another motion and step aside. The
 * indicators are two layers, re-placed in bounds coordinates on each move.
 */
#include "platform/ui/lists/scroll_view.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "platform/ui/core/layer_renderer.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/core/window.h"

namespace ui {

namespace {

// A release faster than this (points per second) turns the page in its direction.
constexpr double kPageFlickSpeed = 250;
// Sizes within this of each other count as equal.
constexpr double kEpsilon = 1e-6;
// The scroll indicators: thickness, distance from the edge, shortest length.
constexpr double kBarThickness = 2.5;
constexpr double kBarMargin = 2.5;
constexpr double kBarMinimumLength = 36;
// The shortest a bar gets when squeezed by overscroll. A track no longer than this hides the bar.
constexpr double kBarSqueezedLength = 7;

gfx::Point lerp(gfx::Point a, gfx::Point b, double f) { return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f}; }

// Rounds to thousandths so dumped offsets and sizes compare stably.
double round3(double v) { return std::round(v * 1000) / 1000; }

// Rounds to the screen's pixel grid, so content at rest is drawn sharp.
double toPixel(double v) {
  // Example at scale 2: 10.3 → round(20.6) / 2 = 10.5.
  const double scale = Screen::main().scale();
  return std::round(v * scale) / scale;
}

// The raw drag position (before resistance) that shows `shown` on one axis.
double unresist(double shown, double minimum, double maximum, double dimension) {
  // The inverse of resisted for a bouncing view: an offset shown 20 points above the minimum maps
  // back to the longer drag that rubberBand turns into those 20 points.
  if (shown < minimum) return minimum + scroll::rubberBandInverse(shown - minimum, dimension);
  if (shown > maximum) return maximum + scroll::rubberBandInverse(shown - maximum, dimension);
  return shown;
}

}  // namespace

// --- The recognisers ---------------------------------------------------------------------------

// The scroll view's pan: reports the finger down and up (tracking), and begins only for a
// movement along an axis the view scrolls.
class ScrollView::Pan : public PanGestureRecognizer {
 public:
  using PanGestureRecognizer::PanGestureRecognizer;

 protected:
  void touchesBegan(const TouchSet& touches, const Event& event) override {
    if (trackedTouches().size() == touches.size())
      if (auto sv = scrollView()) sv->touchDown();
    PanGestureRecognizer::touchesBegan(touches, event);
  }
  void reset() override {
    PanGestureRecognizer::reset();
    // Runs after the base reset. touchUp ignores it unless touchDown had set tracking.
    if (auto sv = scrollView()) sv->touchUp();
  }
  bool acceptsMovement(gfx::Point m) const override {
    auto sv = scrollView();
    if (!sv) return false;
    const bool h = sv->scrollsHorizontally(), v = sv->scrollsVertically();
    if (h && v) return true;
    // With one scrolling axis, a movement of (10, 4) begins a horizontal pan while (3, 8) is
    // refused. A tie counts as along the axis.
    if (h) return std::abs(m.x) >= std::abs(m.y);
    if (v) return std::abs(m.y) >= std::abs(m.x);
    return false;
  }

 private:
  // Null when the recogniser is detached or its view is not a ScrollView.
  std::shared_ptr<ScrollView> scrollView() const { return std::dynamic_pointer_cast<ScrollView>(view()); }
};

// Lets the view's own pan and pinch run together, and the pinch begin only with a view to zoom.
class ScrollView::Gestures : public GestureRecognizerDelegate {
 public:
  explicit Gestures(ScrollView& owner) : owner_(owner) {}
  bool shouldBegin(GestureRecognizer& r) override {
    // The pinch may begin only while the delegate provides a direct subview to zoom.
    if (&r == owner_.pinch_.get()) return owner_.zoomingView() != nullptr;
    return true;
  }
  bool shouldRecognizeSimultaneouslyWith(GestureRecognizer& a, GestureRecognizer& b) override {
    auto ours = [&](GestureRecognizer& r) { return &r == owner_.pan_.get() || &r == owner_.pinch_.get(); };
    // Only this view's own pan and pinch run together; any pair involving another recogniser gets
    // false.
    return ours(a) && ours(b);
  }

 private:
  ScrollView& owner_;  // owns this object
};

// --- Set-up ------------------------------------------------------------------------------------

ScrollView::ScrollView(const gfx::Rect& frame) : View(frame) {
  setClipsToBounds(true);
  // Both recognisers share one delegate object, which refers back to this view.
  gestures_ = std::make_shared<Gestures>(*this);
  pan_ = std::make_shared<Pan>([this](GestureRecognizer& r) { handlePan(static_cast<PanGestureRecognizer&>(r)); });
  pan_->setDelegate(gestures_);
  pinch_ = std::make_shared<PinchGestureRecognizer>(
      [this](GestureRecognizer& r) { handlePinch(static_cast<PinchGestureRecognizer&>(r)); });
  pinch_->setDelegate(gestures_);
  // Runs after pinch_ exists, since it enables or disables the pinch.
  updateZoomEnabled();
  // The bars start hidden and outside the layer tree. updateIndicators adds them the first time
  // they are shown.
  for (LayerPtr* bar : {&verticalBar_, &horizontalBar_}) {
    *bar = Layer::create();
    (*bar)->setBackgroundColor(gfx::Color::black().withAlpha(0.35));
    (*bar)->setCornerRadius(kBarThickness / 2);
    (*bar)->setHidden(true);
  }
}

ScrollView::~ScrollView() {
  // Cancels any pending tick before the members go.
  tickTask_.cancel();
  verticalBar_->removeFromSuperlayer();
  horizontalBar_->removeFromSuperlayer();
}

void ScrollView::didMoveToSuperview() { attachGestures(); }

void ScrollView::didMoveToWindow() { attachGestures(); }

void ScrollView::attachGestures() {
  // Views are shared only once constructed, so the recognisers join on the way into a tree.
  if (!pan_->view()) addGestureRecognizer(pan_);
  if (!pinch_->view()) addGestureRecognizer(pinch_);
}

// --- Content -----------------------------------------------------------------------------------

gfx::Point ScrollView::minimumContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

gfx::Point ScrollView::maximumContentOffset() const {
  const gfx::Point min = minimumContentOffset();
  const gfx::Size b = bounds().size;
  return {std::max(min.x, contentSize_.width + contentInset_.right - b.width),
          std::max(min.y, contentSize_.height + contentInset_.bottom - b.height)};
}

gfx::Point ScrollView::clampOffset(gfx::Point o) const {
  const gfx::Point min = minimumContentOffset(), max = maximumContentOffset();
  return {std::clamp(o.x, min.x, max.x), std::clamp(o.y, min.y, max.y)};
}

bool ScrollView::scrollsHorizontally() const {
  if (!scrollEnabled_) return false;
  const double span = contentSize_.width + contentInset_.left + contentInset_.right;
  // The span counts both insets. When content and view are equal in size (within kEpsilon), the
  // view scrolls only when always-bounce is on together with bounces.
  return span > bounds().width() + kEpsilon || (alwaysBounceHorizontal_ && bounces_);
}

bool ScrollView::scrollsVertically() const {
  if (!scrollEnabled_) return false;
  const double span = contentSize_.height + contentInset_.top + contentInset_.bottom;
  return span > bounds().height() + kEpsilon || (alwaysBounceVertical_ && bounces_);
}

void ScrollView::moveContent(gfx::Point offset) {
  // Moves the content without stopping motion, so drags and ticks use it. The subclass hook, the
  // indicators, the delegate and then the offset observers see the change, in that order.
  if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) return;
  const gfx::Point old = contentOffset();
  if (old == offset) return;
  auto keep = weak_from_this().lock();  // a delegate may let the view go
  setBounds(gfx::Rect(offset, bounds().size));
  contentOffsetDidChange(old);
  updateIndicators();
  if (auto d = delegate()) d->scrollViewDidScroll(*this);
  offsetChannel_.set(offset);
}

void ScrollView::setContentOffset(gfx::Point offset) {
  if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) return;
  stopMotion();
  if (dragging_) {
    // The drag goes on from the new place.
    const gfx::Point min = minimumContentOffset(), max = maximumContentOffset();
    const gfx::Point t = pan_->translationInView(this);
    // Chosen so that dragOrigin_ minus the translation, which is the next raw drag position,
    // unresists to exactly this offset.
    dragOrigin_ = {unresist(offset.x, min.x, max.x, bounds().width()) + t.x,
                   unresist(offset.y, min.y, max.y, bounds().height()) + t.y};
  }
  moveContent(offset);
}

void ScrollView::setContentOffset(gfx::Point offset, bool animated) {
  if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) return;
  // An unchanged offset takes the immediate path, which still stops any motion.
  if (!animated || offset == contentOffset()) return setContentOffset(offset);
  startAnimation(MotionKind::Animation, offset, zoomScale_);
}

void ScrollView::setContentSize(gfx::Size size) {
  // Non-finite and negative sizes become 0. The offset is not clamped to the new size here.
  auto valid = [](double v) { return std::isfinite(v) && v > 0 ? v : 0; };
  size = {valid(size.width), valid(size.height)};
  if (size == contentSize_) return;
  contentSize_ = size;
  contentSizeDidChange();
  updateIndicators();
  sizeChannel_.set(size);
}

void ScrollView::setContentInset(const gfx::EdgeInsets& insets) {
  if (insets == contentInset_) return;
  const gfx::Point oldMin = minimumContentOffset();
  contentInset_ = insets;
  const gfx::Point newMin = minimumContentOffset();
  gfx::Point o = contentOffset();
  // At rest and pinned to the old minimum, the offset follows the new one. Growing the top inset
  // from 0 to 64 moves an offset of 0 to −64, keeping the content at the top.
  if (!dragging_ && motion_ == MotionKind::None) {
    if (o.x == oldMin.x) o.x = newMin.x;
    if (o.y == oldMin.y) o.y = newMin.y;
  }
  moveContent(o);
  updateIndicators();
}

void ScrollView::scrollRectToVisible(const gfx::Rect& rect, bool animated) {
  // What the person sees is the part between the insets: content under a translucent bar is
  // drawn but hidden, so "visible" and the list's top are measured inside them.
  const gfx::EdgeInsets& in = contentInset_;
  const gfx::Rect visible{bounds().x() + in.left, bounds().y() + in.top,
                          std::max(0.0, bounds().width() - in.left - in.right),
                          std::max(0.0, bounds().height() - in.top - in.bottom)};
  // Where the visible part should start on one axis.
  auto axis = [](double start, double length, double visStart, double visLength) {
    // A rect longer than the visible part, or starting above it, is aligned to its start; one
    // ending past it is aligned to its end; one already inside keeps the current start. Example:
    // with a visible span of 100–500, a rect spanning 450–550 gives 150.
    if (length >= visLength || start < visStart) return start;
    if (start + length > visStart + visLength) return start + length - visLength;
    return visStart;
  };
  // Subtracting the inset turns the wanted visible start back into an offset, and clamping keeps
  // it in range.
  const gfx::Point target = clampOffset({axis(rect.minX(), rect.width(), visible.x(), visible.width()) - in.left,
                                         axis(rect.minY(), rect.height(), visible.y(), visible.height()) - in.top});
  if (target != contentOffset()) setContentOffset(target, animated);
}

// --- Behaviour ---------------------------------------------------------------------------------

void ScrollView::setScrollEnabled(bool enabled) {
  if (enabled == scrollEnabled_) return;
  scrollEnabled_ = enabled;
  pan_->setEnabled(enabled);
  // Zooming also needs scrolling enabled.
  updateZoomEnabled();
}

void ScrollView::setDecelerationRate(double rate) {
  // The same range the physics clamps to.
  decelerationRate_ = std::isfinite(rate) ? std::clamp(rate, 0.9, 0.9999) : kDecelerationRateNormal;
}

void ScrollView::setShowsVerticalScrollIndicator(bool on) {
  showsVertical_ = on;
  updateIndicators();
}

void ScrollView::setShowsHorizontalScrollIndicator(bool on) {
  showsHorizontal_ = on;
  updateIndicators();
}

void ScrollView::setScrollIndicatorInsets(const gfx::EdgeInsets& insets) {
  indicatorInsets_ = insets;
  updateIndicators();
}

// --- Observers ---------------------------------------------------------------------------------

fnd::ObserverToken ScrollView::observeContentOffset(PointObserver fn, fnd::ObserveOption option) {
  // The bounds may have been set directly; the channel catches up first.
  if (offsetChannel_.get() != contentOffset()) offsetChannel_.set(contentOffset());
  return offsetChannel_.observe(std::move(fn), option);
}

fnd::ObserverToken ScrollView::observeContentSize(SizeObserver fn, fnd::ObserveOption option) {
  return sizeChannel_.observe(std::move(fn), option);
}

fnd::ObserverToken ScrollView::observeDragging(FlagObserver fn, fnd::ObserveOption option) {
  return draggingChannel_.observe(std::move(fn), option);
}

// --- Touches and the drag ----------------------------------------------------------------------

void ScrollView::touchDown() {
  // tracking_ lasts from the first finger down until the pan resets.
  tracking_ = true;
  // A finger on moving content stops it where it is.
  if (motion_ == MotionKind::Deceleration || motion_ == MotionKind::Animation) {
    stopMotion();
    // Zoom animations are left running.
    if (!dragging_) setIndicatorsShown(false);
  }
}

void ScrollView::touchUp() {
  if (!tracking_) return;
  tracking_ = false;
  // A finger that caught moving content and lifted without dragging leaves it wherever it stopped,
  // possibly past an edge or between pages. This call puts it back.
  if (!dragging_ && motion_ == MotionKind::None && !zooming_) settleIfNeeded();
}

void ScrollView::settleIfNeeded() {
  const gfx::Point o = contentOffset();
  // Paging uses zero velocity here, so the nearest page wins. Without paging, the offset is only
  // brought back into range.
  const gfx::Point target = pagingEnabled_ ? pageTarget(o, {}) : clampOffset(o);
  if (target == o) return;
  const gfx::Point min = minimumContentOffset(), max = maximumContentOffset();
  startDeceleration(scroll::AxisMotion::springTo(o.x, 0, target.x, min.x, max.x, bounces_),
                    scroll::AxisMotion::springTo(o.y, 0, target.y, min.y, max.y, bounces_));
}

void ScrollView::handlePan(PanGestureRecognizer& pan) {
  using State = GestureRecognizer::State;
  switch (pan.state()) {
    // Began falls through so the movement that began the pan is applied at once.
    case State::Began: beginDrag(); [[fallthrough]];
    case State::Changed: {
      // While a pinch is running, it sets the offset itself.
      if (!dragging_ || zooming_) break;
      const gfx::Point t = pan.translationInView(this);
      const gfx::Point o = contentOffset();
      // Only the dragging axes follow the finger: moving the finger 30 points right lowers the raw
      // x by 30.
      gfx::Point raw{dragX_ ? dragOrigin_.x - t.x : o.x, dragY_ ? dragOrigin_.y - t.y : o.y};
      gfx::Point shown = resisted(raw);
      // resisted could clamp or band a locked axis, so that axis keeps its exact offset.
      if (!dragX_) shown.x = o.x;
      if (!dragY_) shown.y = o.y;
      moveContent(shown);
      break;
    }
    case State::Ended: {
      gfx::Point v = pan.velocityInView(this);
      // Negated because content moves opposite to the finger. A cancel ends with zero velocity and
      // so only settles.
      endDrag({-v.x, -v.y});
      break;
    }
    case State::Cancelled: endDrag({}); break;
    default: break;
  }
}

void ScrollView::beginDrag() {
  stopMotion();
  dragX_ = scrollsHorizontally();
  dragY_ = scrollsVertically();
  // Directional lock keeps the axis with the larger translation so far; a tie goes to vertical.
  if (directionalLock_ && dragX_ && dragY_) {
    const gfx::Point lead = pan_->translationInView(this);
    if (std::abs(lead.x) > std::abs(lead.y)) dragY_ = false;
    else dragX_ = false;
  }
  const gfx::Point o = contentOffset();
  const gfx::Point min = minimumContentOffset(), max = maximumContentOffset();
  // pageTarget turns pages relative to where this drag began.
  dragStartOffset_ = o;
  // Unresisting the current offset lets a drag that starts mid-bounce carry on along the band
  // instead of jumping.
  dragOrigin_ = {unresist(o.x, min.x, max.x, bounds().width()), unresist(o.y, min.y, max.y, bounds().height())};
  // The content follows the finger from the moment it passed the pan's threshold, so a first
  // long move is not swallowed.
  const gfx::Point t = pan_->translationInView(this);
  const double moved = std::hypot(t.x, t.y);
  // Example: a translation of (30, 40), 50 points long, with a threshold of 10 keeps 0.8 of
  // itself, (24, 32).
  const double keepShare = moved > PanGestureRecognizer::kMinimumDistance
                               ? (moved - PanGestureRecognizer::kMinimumDistance) / moved
                               : 0;
  pan_->setTranslation({t.x * keepShare, t.y * keepShare}, this);
  auto keep = weak_from_this().lock();
  setDragging(true);
  setIndicatorsShown(true);
  if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
}

gfx::Point ScrollView::resisted(gfx::Point raw) const {
  const gfx::Point min = minimumContentOffset(), max = maximumContentOffset();
  auto axis = [&](double v, double lo, double hi, double dimension) {
    // Without bounces, the edges are hard stops.
    if (!bounces_) return std::clamp(v, lo, hi);
    if (v < lo) return lo + scroll::rubberBand(v - lo, dimension);
    if (v > hi) return hi + scroll::rubberBand(v - hi, dimension);
    return v;
  };
  return {axis(raw.x, min.x, max.x, bounds().width()), axis(raw.y, min.y, max.y, bounds().height())};
}

gfx::Point ScrollView::pageTarget(gfx::Point o, gfx::Point velocity) const {
  const gfx::Point min = minimumContentOffset(), max = maximumContentOffset();
  auto axis = [&](double at, double v, double start, double page, double lo, double hi) {
    // An axis with no page length falls back to clamping.
    if (!(page > 0)) return std::clamp(at, lo, hi);
    const double here = at / page;
    // A fast flick goes to the next page in its direction; otherwise the nearest page wins.
    // kEpsilon keeps an offset exactly on page 2 from counting as past it. Example with a
    // 320-point page: at 700 (2.19) with velocity 300, the target is page 3.
    double target = v > kPageFlickSpeed    ? std::floor(here + kEpsilon) + 1
                    : v < -kPageFlickSpeed ? std::ceil(here - kEpsilon) - 1
                                           : std::round(here);
    const double from = std::round(start / page);
    // Stays within one page of the page the drag started on, so one flick never skips pages.
    target = std::clamp(target, from - 1, from + 1);
    const double first = std::ceil(lo / page - kEpsilon), last = std::floor(hi / page + kEpsilon);
    // When no whole page fits the range, the minimum is used.
    if (last < first) return lo;
    return std::clamp(target, first, last) * page;
  };
  // During a drag or touch, pages count from the drag's start; otherwise they count from the given
  // offset.
  const gfx::Point start = dragging_ || tracking_ ? dragStartOffset_ : o;
  return {axis(o.x, velocity.x, start.x, bounds().width(), min.x, max.x),
          axis(o.y, velocity.y, start.y, bounds().height(), min.y, max.y)};
}

void ScrollView::endDrag(gfx::Point velocity) {
  if (!dragging_) return;
  auto keep = weak_from_this().lock();
  // A locked axis carries no velocity into the release.
  if (!dragX_) velocity.x = 0;
  if (!dragY_) velocity.y = 0;
  const gfx::Point o = contentOffset();
  const gfx::Point min = minimumContentOffset(), max = maximumContentOffset();

  scroll::AxisMotion mx, my;
  if (pagingEnabled_) {
    const gfx::Point target = pageTarget(o, velocity);
    mx = scroll::AxisMotion::springTo(o.x, velocity.x, target.x, min.x, max.x, bounces_);
    my = scroll::AxisMotion::springTo(o.y, velocity.y, target.y, min.y, max.y, bounces_);
  } else {
    mx = scroll::AxisMotion::decelerate(o.x, velocity.x, decelerationRate_, min.x, max.x, bounces_);
    my = scroll::AxisMotion::decelerate(o.y, velocity.y, decelerationRate_, min.y, max.y, bounces_);
  }
  // Free deceleration ends on the pixel grid; edges and pages are on it already.
  gfx::Point target{toPixel(mx.restPosition()), toPixel(my.restPosition())};
  const gfx::Point planned = target;
  // The delegate may rewrite target in place. A finite change is clamped and reached by springs
  // from the current offset and velocity.
  if (auto d = delegate()) d->scrollViewWillEndDragging(*this, velocity, target);
  if (target != planned && std::isfinite(target.x) && std::isfinite(target.y)) {
    target = clampOffset(target);
    mx = scroll::AxisMotion::springTo(o.x, velocity.x, target.x, min.x, max.x, bounces_);
    my = scroll::AxisMotion::springTo(o.y, velocity.y, target.y, min.y, max.y, bounces_);
  }

  // Dragging is switched off before DidEndDragging, and the flag passed tells the delegate whether
  // motion follows.
  setDragging(false);
  const bool zoomAnimating = motion_ == MotionKind::Zoom;
  // A zoom animation already running takes precedence over any deceleration.
  const bool decelerate = !zoomAnimating && (mx.duration() > 0 || my.duration() > 0);
  if (auto d = delegate()) d->scrollViewDidEndDragging(*this, decelerate);
  // If the delegate began a drag or started motion in its callback, the planned motion is dropped.
  if (decelerate && !dragging_ && motion_ == MotionKind::None) {
    startDeceleration(mx, my);
  } else if (!decelerate && !zoomAnimating) {
    // Stopped exactly at rest: put it on the pixel grid and the plan's end.
    moveContent({mx.restPosition(), my.restPosition()});
    setIndicatorsShown(false);
  }
}

void ScrollView::setDragging(bool dragging) {
  dragging_ = dragging;
  draggingChannel_.set(dragging);
}

// --- Motion ------------------------------------------------------------------------------------

void ScrollView::startDeceleration(scroll::AxisMotion x, scroll::AxisMotion y) {
  stopMotion();
  motion_ = MotionKind::Deceleration;
  motionStart_ = fnd::RunLoop::main().now();
  motionX_ = x;
  motionY_ = y;
  decelerating_ = true;
  setIndicatorsShown(true);
  // If WillBeginDecelerating stops or replaces the motion, the generation moves on and no tick is
  // scheduled.
  const unsigned generation = motionGeneration_;
  if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
  if (generation == motionGeneration_) scheduleTick();
}

void ScrollView::startAnimation(MotionKind kind, gfx::Point to, double toScale) {
  stopMotion();
  motion_ = kind;
  motionStart_ = fnd::RunLoop::main().now();
  // Zoom animations interpolate both the offset and the scale between these endpoints.
  animFrom_ = contentOffset();
  animTo_ = to;
  zoomFrom_ = zoomScale_;
  zoomTo_ = toScale;
  setIndicatorsShown(true);
  scheduleTick();
}

double ScrollView::motionDuration() const {
  switch (motion_) {
    case MotionKind::Deceleration: return std::max(motionX_.duration(), motionY_.duration());
    case MotionKind::Animation:
    case MotionKind::Zoom: return kAnimationDuration;
    case MotionKind::None: break;
  }
  return 0;
}

void ScrollView::stopMotion() {
  tickTask_.cancel();
  tickTask_ = {};
  // Only a deceleration clears decelerating_. The generation bump tells any code holding the old
  // generation that its motion is over.
  if (motion_ == MotionKind::Deceleration) decelerating_ = false;
  motion_ = MotionKind::None;
  // An interrupted scroll to top is never reported as reached.
  tellScrollToTop_ = false;
  ++motionGeneration_;
}

void ScrollView::scheduleTick() {
  auto& loop = fnd::RunLoop::main();
  const double end = motionStart_ + motionDuration();
  // The last tick is posted exactly at the end, so the final frame lands on the rest state.
  const double next = std::min(loop.now() + kFrameInterval, end);
  // Holds the view weakly, so a tick after the view is gone does nothing.
  tickTask_ = loop.postAt(next, [weak = std::weak_ptr<View>(weak_from_this())] {
    if (auto self = std::static_pointer_cast<ScrollView>(weak.lock())) self->tick();
  });
}

void ScrollView::tick() {
  tickTask_ = {};
  const MotionKind kind = motion_;
  if (kind == MotionKind::None) return;
  const unsigned generation = motionGeneration_;
  const double elapsed = fnd::RunLoop::main().now() - motionStart_;
  // The tolerance lets a tick posted at the exact end count as over despite clock rounding.
  const bool over = elapsed >= motionDuration() - 1e-9;
  switch (kind) {
    case MotionKind::Deceleration: {
      // Sampling at the duration gives each axis its exact rest position.
      const scroll::AxisState x = motionX_.at(over ? motionDuration() : elapsed);
      const scroll::AxisState y = motionY_.at(over ? motionDuration() : elapsed);
      // At rest on the pixel grid, except on exact targets (pages, edges) that are already on it.
      moveContent(over ? gfx::Point{toPixel(x.position), toPixel(y.position)} : gfx::Point{x.position, y.position});
      break;
    }
    case MotionKind::Animation: {
      // Offset animations ease in and out over kAnimationDuration.
      const double f = over ? 1 : TimingFunction::easeInEaseOut().evaluate(elapsed / kAnimationDuration);
      moveContent(over ? animTo_ : lerp(animFrom_, animTo_, f));
      break;
    }
    case MotionKind::Zoom: {
      const double f = over ? 1 : TimingFunction::easeInEaseOut().evaluate(elapsed / kAnimationDuration);
      // Applies the interpolated scale to the zooming view. The returned offset is not needed,
      // since the offset is interpolated separately below.
      const gfx::Point offset = applyZoom(zoomFrom_ + (zoomTo_ - zoomFrom_) * f, std::nullopt);
      (void)offset;
      moveContent(over ? animTo_ : lerp(animFrom_, animTo_, f));
      if (generation == motionGeneration_)
        if (auto d = delegate()) d->scrollViewDidZoom(*this);
      break;
    }
    case MotionKind::None: break;
  }
  if (generation != motionGeneration_) return;  // a delegate started or stopped another motion
  if (over) finishMotion(kind);
  else scheduleTick();
}

void ScrollView::finishMotion(MotionKind kind) {
  auto keep = weak_from_this().lock();
  // Read before clearing, since the flag belongs to the motion that just ended.
  const bool toTop = tellScrollToTop_;
  motion_ = MotionKind::None;
  tellScrollToTop_ = false;
  // Bumped before the delegate calls, marking this motion over for anything still holding its
  // generation.
  ++motionGeneration_;
  if (!dragging_) setIndicatorsShown(false);
  auto d = delegate();
  switch (kind) {
    case MotionKind::Deceleration:
      decelerating_ = false;
      if (d) d->scrollViewDidEndDecelerating(*this);
      break;
    case MotionKind::Animation:
      if (d) d->scrollViewDidEndScrollingAnimation(*this);
      if (d && toTop) d->scrollViewDidScrollToTop(*this);
      break;
    case MotionKind::Zoom:
      // A zoom animation reports both the end of zooming and the end of a scrolling animation.
      if (d) d->scrollViewDidEndZooming(*this, zoomingView().get(), zoomScale_);
      if (d) d->scrollViewDidEndScrollingAnimation(*this);
      break;
    case MotionKind::None: break;
  }
}

// --- Zooming -----------------------------------------------------------------------------------

std::shared_ptr<View> ScrollView::zoomingView() const {
  auto d = delegate();
  if (!d) return nullptr;
  auto v = d->viewForZoomingInScrollView(const_cast<ScrollView&>(*this));
  // Only a direct subview is zoomed; anything else counts as having no zooming view.
  return v && v->superview() == this ? v : nullptr;
}

void ScrollView::setMinimumZoomScale(double scale) {
  // Invalid scales are ignored, but the pinch's enabled state is still refreshed.
  if (std::isfinite(scale) && scale > 0) minZoom_ = scale;
  updateZoomEnabled();
}

void ScrollView::setMaximumZoomScale(double scale) {
  if (std::isfinite(scale) && scale > 0) maxZoom_ = scale;
  updateZoomEnabled();
}

// The pinch is enabled only when scrolling is and the maximum exceeds the minimum.
void ScrollView::updateZoomEnabled() { pinch_->setEnabled(scrollEnabled_ && maxZoom_ > minZoom_); }

gfx::Point ScrollView::applyZoom(double scale, std::optional<std::pair<gfx::Point, gfx::Point>> anchor) {
  auto v = zoomingView();
  if (!v || !std::isfinite(scale) || scale <= 0) return contentOffset();
  const gfx::Point origin = v->frame().origin;
  // Scaling changes the frame. Moving the centre by the difference keeps the frame's origin where
  // it was, so the view grows right and down.
  v->setTransform(gfx::AffineTransform::scale(scale, scale));
  const gfx::Rect f = v->frame();
  v->setCenter({v->center().x + origin.x - f.x(), v->center().y + origin.y - f.y()});
  zoomScale_ = scale;
  // The content size follows the scaled frame.
  setContentSize(v->frame().size);
  // With an anchor, the offset puts the content point where it should show. Example: origin 0,
  // content point (100, 50), scale 2, shown at (160, 240) gives offset (40, −140), which is left
  // unclamped for the caller.
  if (!anchor) return contentOffset();
  // anchor: the content point (unscaled, from the view's origin) and where it is to show.
  return {origin.x + anchor->first.x * scale - anchor->second.x, origin.y + anchor->first.y * scale - anchor->second.y};
}

void ScrollView::setZoomScale(double scale) { setZoomScale(scale, false); }

void ScrollView::setZoomScale(double scale, bool animated) {
  auto v = zoomingView();
  if (!v || !std::isfinite(scale)) return;
  // A maximum below the minimum collapses to the minimum.
  scale = std::clamp(scale, minZoom_, std::max(minZoom_, maxZoom_));
  if (scale == zoomScale_) return;
  // Zoom about the middle of what is shown.
  const gfx::Size b = bounds().size;
  const gfx::Point origin = v->frame().origin;
  const gfx::Point middle{b.width / 2, b.height / 2};
  const gfx::Point o = contentOffset();
  // The unscaled content point under the middle of the view, kept there across the zoom.
  const gfx::Point point{(o.x + middle.x - origin.x) / zoomScale_, (o.y + middle.y - origin.y) / zoomScale_};
  if (!animated) {
    stopMotion();
    auto keep = weak_from_this().lock();
    // Without animation, the zoom happens at once, the delegate is told, and then the view moves
    // to the clamped offset.
    const gfx::Point next = applyZoom(scale, std::make_pair(point, middle));
    if (auto d = delegate()) d->scrollViewDidZoom(*this);
    moveContent(clampOffset(next));
    return;
  }
  // Where the offset ends: computed at the final scale, then kept inside the final content.
  const double from = zoomScale_;
  // The content size is only rescaled as the ticks apply the zoom, so the final range is computed
  // from the unscaled size: 800 at scale 2 is 400 unscaled, which becomes 1200 at scale 3.
  const gfx::Size unscaled{contentSize_.width / from, contentSize_.height / from};
  gfx::Point to{origin.x + point.x * scale - middle.x, origin.y + point.y * scale - middle.y};
  const gfx::Point min = minimumContentOffset();
  const gfx::Point max{std::max(min.x, unscaled.width * scale + contentInset_.right - b.width),
                       std::max(min.y, unscaled.height * scale + contentInset_.bottom - b.height)};
  to = {std::clamp(to.x, min.x, max.x), std::clamp(to.y, min.y, max.y)};
  startAnimation(MotionKind::Zoom, to, scale);
}

void ScrollView::handlePinch(PinchGestureRecognizer& pinch) {
  using State = GestureRecognizer::State;
  auto v = zoomingView();
  if (!v) return;
  auto keep = weak_from_this().lock();
  // Bounds coordinates are content coordinates; inView subtracts the offset to get the point
  // within the view.
  const gfx::Point at = pinch.locationInView(this);  // content coordinates
  const gfx::Point o = contentOffset();
  const gfx::Point inView{at.x - o.x, at.y - o.y};
  switch (pinch.state()) {
    case State::Began: {
      stopMotion();
      zooming_ = true;
      const gfx::Point origin = v->frame().origin;
      // The unscaled content point under the fingers, which Changed keeps under them.
      zoomAnchor_ = {(at.x - origin.x) / zoomScale_, (at.y - origin.y) / zoomScale_};
      pinchStartScale_ = zoomScale_;
      setIndicatorsShown(true);
      if (auto d = delegate()) d->scrollViewWillBeginZooming(*this, v.get());
      [[fallthrough]];
    }
    case State::Changed: {
      double s = pinchStartScale_ * pinch.scale();
      // Past the limits the fingers meet resistance.
      if (s > maxZoom_) s = maxZoom_ * std::pow(s / maxZoom_, 0.25);
      if (s < minZoom_) s = minZoom_ * std::pow(s / minZoom_, 0.25);
      const gfx::Point next = applyZoom(s, std::make_pair(zoomAnchor_, inView));
      if (auto d = delegate()) d->scrollViewDidZoom(*this);
      // Not clamped, so the content may show past its edges until the pinch ends.
      moveContent(next);
      break;
    }
    case State::Ended:
    case State::Cancelled: {
      zooming_ = false;
      if (dragging_) {
        // The pan goes on from here.
        const gfx::Point min = minimumContentOffset(), max = maximumContentOffset();
        // Restarts the pan's raw origin from the current offset and zeroes its translation, so the
        // drag goes on without a jump.
        dragOrigin_ = {unresist(o.x, min.x, max.x, bounds().width()), unresist(o.y, min.y, max.y, bounds().height())};
        pan_->setTranslation({}, this);
      }
      // A scale pushed past a limit animates back to that limit, keeping the anchor under the
      // point where the fingers left.
      const double target = std::clamp(zoomScale_, minZoom_, std::max(minZoom_, maxZoom_));
      if (target != zoomScale_) {
        gfx::Point to{v->frame().x() + zoomAnchor_.x * target - inView.x,
                      v->frame().y() + zoomAnchor_.y * target - inView.y};
        const double from = zoomScale_;
        const gfx::Size b = bounds().size;
        const gfx::Point min = minimumContentOffset();
        // The content size is still at the old scale, so it is divided by from and multiplied by
        // target.
        const gfx::Point max{std::max(min.x, contentSize_.width / from * target + contentInset_.right - b.width),
                             std::max(min.y, contentSize_.height / from * target + contentInset_.bottom - b.height)};
        to = {std::clamp(to.x, min.x, max.x), std::clamp(to.y, min.y, max.y)};
        startAnimation(MotionKind::Zoom, to, target);
      } else {
        if (auto d = delegate()) d->scrollViewDidEndZooming(*this, v.get(), zoomScale_);
        // Settles into range or onto a page only when no finger remains.
        if (!dragging_ && !tracking_) settleIfNeeded();
        if (motion_ == MotionKind::None && !dragging_) setIndicatorsShown(false);
      }
      break;
    }
    default: break;
  }
}

// --- Indicators --------------------------------------------------------------------------------

void ScrollView::setIndicatorsShown(bool shown) {
  indicatorsShown_ = shown;
  updateIndicators();
}

void ScrollView::updateIndicators() {
  const gfx::Rect b = bounds();
  const gfx::Point min = minimumContentOffset(), max = maximumContentOffset();
  const gfx::EdgeInsets& in = indicatorInsets_;
  auto place = [&](const LayerPtr& bar, bool vertical) {
    const bool shows = vertical ? showsVertical_ : showsHorizontal_;
    const double span = vertical ? contentSize_.height + contentInset_.top + contentInset_.bottom
                                 : contentSize_.width + contentInset_.left + contentInset_.right;
    const double length = vertical ? b.height() : b.width();
    const double track = vertical ? b.height() - in.top - in.bottom - 2 * kBarMargin
                                  : b.width() - in.left - in.right - 2 * kBarMargin;
    const double at = vertical ? b.y() : b.x();
    const double lo = vertical ? min.y : min.x, hi = vertical ? max.y : max.x;
    // A bar shows only when all of these hold: indicators are on, its axis's indicator is enabled,
    // the content is longer than the view, and the track has room for a squeezed bar.
    const bool visible = indicatorsShown_ && shows && span > length + kEpsilon && track > kBarSqueezedLength;
    bar->setHidden(!visible);
    if (!visible) return;
    // Example: a 400-point track, a 500-point view and a 2000-point content span give a 100-point
    // bar, never under 36 or over the track.
    double size = std::min(track, std::max(kBarMinimumLength, track * length / span));
    // Past an edge the bar shrinks by the overshoot.
    const double over = at < lo ? lo - at : at > hi ? at - hi : 0;
    // Overshooting an edge by 40 points shortens the bar by 40, down to no less than 7.
    size = std::max(kBarSqueezedLength, size - over);
    const double progress = hi > lo ? std::clamp((at - lo) / (hi - lo), 0.0, 1.0) : 0;
    // Halfway through the range, a 100-point bar on a 400-point track starts 2.5 + 0.5·300 = 152.5
    // along.
    const double along = kBarMargin + progress * (track - size);
    // Frames include the bounds origin, which is the content offset, so the bars stay put on
    // screen as the content moves.
    if (vertical)
      bar->setFrame({b.maxX() - in.right - kBarMargin - kBarThickness, b.y() + in.top + along, kBarThickness, size});
    else
      bar->setFrame({b.x() + in.left + along, b.maxY() - in.bottom - kBarMargin - kBarThickness, size, kBarThickness});
    layer().addSublayer(bar);  // above the content added since
  };
  place(verticalBar_, true);
  place(horizontalBar_, false);
}

void ScrollView::layoutSubviews() { updateIndicators(); }

void ScrollView::addDumpFields(nlohmann::json& node) const {
  const gfx::Point o = contentOffset();
  node["contentOffset"] = {round3(o.x), round3(o.y)};
  node["contentSize"] = {round3(contentSize_.width), round3(contentSize_.height)};
}

// --- Scroll to top -----------------------------------------------------------------------------

namespace {

void collectScrollsToTop(View& view, std::vector<std::shared_ptr<ScrollView>>& out) {
  // Hidden or nearly transparent views are skipped together with everything they contain.
  if (view.isHidden() || view.alpha() < 0.01) return;
  if (auto sv = std::dynamic_pointer_cast<ScrollView>(view.weak_from_this().lock()); sv && sv->scrollsToTop())
    out.push_back(sv);
  for (const auto& sub : view.subviews()) collectScrollsToTop(*sub, out);
}

}  // namespace

bool ScrollView::scrollToTopOnStatusBarTap(View& window) {
  std::vector<std::shared_ptr<ScrollView>> candidates;
  collectScrollsToTop(window, candidates);
  // Only a single candidate scrolls; with none or several, nothing happens.
  if (candidates.size() != 1) return false;
  auto& sv = candidates.front();
  auto d = sv->delegate();
  if (d && !d->scrollViewShouldScrollToTop(*sv)) return false;
  // Only the vertical offset goes to the top; x stays.
  const gfx::Point top{sv->contentOffset().x, sv->minimumContentOffset().y};
  if (top == sv->contentOffset()) {
    if (d) d->scrollViewDidScrollToTop(*sv);
    return true;
  }
  sv->setContentOffset(top, true);
  // Set after starting the animation, whose stopMotion clears the flag. finishMotion then reports
  // the scroll to top once the view arrives.
  sv->tellScrollToTop_ = true;
  return true;
}

void ScrollView::drawAheadWhenIdle(std::function<std::vector<std::shared_ptr<View>>()> prepared) {
  // At most one pass is pending. The flag clears when the pass runs, so later calls post again.
  if (drawAheadPosted_) return;
  drawAheadPosted_ = true;
  fnd::RunLoop::main().post([weak = weak_from_this(), prepared = std::move(prepared)] {
    auto self = std::static_pointer_cast<ScrollView>(weak.lock());
    if (!self) return;
    self->drawAheadPosted_ = false;
    // Nothing is drawn while the view is not in a window.
    if (!self->window()) return;
    const double scale = Screen::main().scale();
    const gfx::Point origin = self->convertPoint({0, 0}, nullptr);
    // Maps the view's points to device pixels: scaled by the screen scale and moved by the scaled
    // origin from convertPoint.
    const gfx::AffineTransform toDevice{scale, 0, 0, scale, scale * origin.x, scale * origin.y};
    // prepared is called when the pass runs, not when it is posted.
    for (const auto& view : prepared()) {
      view->layoutIfNeeded();
      drawAhead(view->layer(), toDevice);
    }
  });
}

}  // namespace ui
