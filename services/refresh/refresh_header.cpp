/*
 * Implements the pull-down header as a three-state machine driven by the scroll view's offset and
 * dragging callbacks, and draws its arrow. While dragging, contentOffsetDidChange moves between
 * Idle and Pulling around a threshold one strip height past the app's top inset. Releasing in
 * Pulling calls startRefreshing, which adds kHeight to the top inset, glides the content down and
 * runs the handler. endRefreshing takes that room back and scrolls up. insetAdded_ is the state
 * these steps share: subtracting it from the current inset gives the app's own inset. revealUntil_
 * tells endRefreshing whether the glide down may still be running.
 */
#include "services/refresh/refresh_header.h"

#include <cmath>
#include <numbers>

#include "platform/foundation/run_loop.h"

namespace svc {

namespace {

constexpr gfx::Color kDefaultColor = gfx::Color::rgb(90, 90, 90);
// Between the text's left edge and the arrow's centre.
constexpr double kArrowGap = 30;

}  // namespace

// --- The arrow ---------------------------------------------------------------------------------

RefreshArrowView::RefreshArrowView() : View({{0, 0}, kSize}), color_(kDefaultColor) {
  setUserInteractionEnabled(false);
}

void RefreshArrowView::drawRect(gfx::DrawingContext& context, const gfx::Rect& rect) {
  const gfx::Rect b = bounds();
  const double mid = b.x() + b.width() / 2;
  // With the 15-point-wide arrow, head is 7.5, so the tip runs from (1, 27.5) to (7.5, 34) to (14,
  // 27.5): 6.5 across and 6.5 down on each side.
  const double head = b.width() / 2;  // the head's sides run at 45 degrees
  // Saving and restoring keeps the stroke colour and width from reaching other drawing in the same
  // context.
  context.save();
  context.setStrokeColor(color_);
  context.setLineWidth(2);
  gfx::Path shaft;
  shaft.moveTo({mid, b.y() + 1});
  shaft.lineTo({mid, b.maxY() - 2});
  context.stroke(shaft);
  gfx::Path tip;
  tip.moveTo({mid - head + 1, b.maxY() - head - 1});
  tip.lineTo({mid, b.maxY() - 2});
  tip.lineTo({mid + head - 1, b.maxY() - head - 1});
  context.stroke(tip);
  context.restore();
}

// --- The header --------------------------------------------------------------------------------

RefreshHeader::RefreshHeader(Handler handler) : RefreshComponent({0, -kHeight, 320, kHeight}) {
  setRefreshingHandler(std::move(handler));
  setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
  label_ = std::make_shared<ui::Label>();
  label_->setFont(gfx::Font::boldSystemFont(14));
  label_->setTextColor(kDefaultColor);
  label_->setTextAlignment(gfx::TextAlignment::Center);
  label_->setText(kRefreshHeaderIdleText);
  addSubview(label_);
  arrow_ = std::make_shared<RefreshArrowView>();
  addSubview(arrow_);
  spinner_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
  addSubview(spinner_);
}

gfx::Color RefreshHeader::textColor() const { return label_->textColor(); }

void RefreshHeader::setTextColor(gfx::Color color) { label_->setTextColor(color); }

gfx::Color RefreshHeader::arrowColor() const { return arrow_->color(); }

void RefreshHeader::setArrowColor(gfx::Color color) { arrow_->setColor(color); }

void RefreshHeader::setActivityIndicatorViewStyle(ui::ActivityIndicatorStyle style) {
  spinner_->setStyle(style);
  spinner_->sizeToFit();
  setNeedsLayout();
}

void RefreshHeader::layoutSubviews() {
  const gfx::Rect b = bounds();
  label_->setFrame(b);
  const double textWidth = label_->sizeThatFits({}).width;
  // The text is centred, so its left edge is half its width left of the middle. For a 320-wide
  // header and 100-wide text, the centre x is round(160 - 50 - 30) = 80. The spinner shares this
  // point and shows in the arrow's place.
  const gfx::Point centre{std::round(b.width() / 2 - textWidth / 2 - kArrowGap), b.height() / 2};
  arrow_->setCenter(centre);
  spinner_->setCenter(centre);
}

void RefreshHeader::setState(State state) {
  // Setting the same state again returns early, so the arrow does not re-animate and the text is
  // not reset.
  if (state == state_) return;
  const State old = state_;
  state_ = state;
  switch (state) {
    case State::Idle:
      label_->setText(kRefreshHeaderIdleText);
      spinner_->stopAnimating();
      // Only from Pulling is the arrow turned, so only then is turning back animated. Coming from
      // Refreshing, the arrow is hidden and is reset at once before it shows again.
      if (old == State::Pulling) {
        ui::View::animate(kArrowDuration, [arrow = arrow_] { arrow->setTransform(gfx::AffineTransform::identity()); });
      } else {
        arrow_->setTransform(gfx::AffineTransform::identity());
      }
      arrow_->setHidden(false);
      break;
    case State::Pulling:
      label_->setText(kRefreshHeaderPullingText);
      ui::View::animate(kArrowDuration,
                        [arrow = arrow_] { arrow->setTransform(gfx::AffineTransform::rotation(std::numbers::pi)); });
      break;
    case State::Refreshing:
      label_->setText(kRefreshHeaderRefreshingText);
      arrow_->setHidden(true);
      spinner_->startAnimating();
      break;
  }
  // The new text has a different width, and the arrow's position depends on it.
  setNeedsLayout();
}

double RefreshHeader::originalTopInset(const ui::ScrollView& scrollView) const {
  // For example, with the app's top inset at 64, refreshing makes the inset 124; subtracting
  // insetAdded_ (60) gives 64 again.
  return scrollView.contentInset().top - insetAdded_;
}

void RefreshHeader::placeInScrollView(const ui::ScrollView& scrollView) {
  setFrame({0, -kHeight, scrollView.bounds().width(), kHeight});
}

void RefreshHeader::showWhenPulled(const ui::ScrollView& scrollView) {
  // With an app inset of 64, the resting offset -64 keeps the header hidden, and pulling to -70
  // shows it.
  setHidden(state_ != State::Refreshing && scrollView.contentOffset().y >= -originalTopInset(scrollView));
}

void RefreshHeader::didAttach(ui::ScrollView& scrollView) {
  placeInScrollView(scrollView);
  showWhenPulled(scrollView);
  // Bouncing lets content shorter than the view still be pulled down.
  scrollView.setAlwaysBounceVertical(true);
}

void RefreshHeader::willDetach(ui::ScrollView& scrollView) {
  // Leaving mid-refresh gives the room back at once; nobody is left to end it.
  revealUntil_ = -1;
  if (insetAdded_ != 0) {
    gfx::EdgeInsets in = scrollView.contentInset();
    in.top -= insetAdded_;
    insetAdded_ = 0;
    scrollView.setContentInset(in);
  }
  setState(State::Idle);
}

void RefreshHeader::contentOffsetDidChange(ui::ScrollView& scrollView, gfx::Point offset, gfx::Point) {
  showWhenPulled(scrollView);
  if (state_ == State::Refreshing) return;
  // With an app inset of 64, the threshold is -124. Dragging to -130 enters Pulling, and going
  // back to -120 returns to Idle.
  const double threshold = -originalTopInset(scrollView) - kHeight;
  if (scrollView.isDragging()) {
    if (state_ == State::Idle && offset.y < threshold) setState(State::Pulling);
    else if (state_ == State::Pulling && offset.y >= threshold) setState(State::Idle);
  } else if (state_ == State::Pulling) {
    // A Pulling state seen once the finger is up also starts the refresh. Whichever of this and
    // draggingDidChange comes first starts it, and the other then finds Refreshing.
    startRefreshing(scrollView);
  }
}

void RefreshHeader::draggingDidChange(ui::ScrollView& scrollView, bool dragging) {
  // A finger takes over from any glide of ours.
  if (dragging) revealUntil_ = -1;
  // Told as the finger lifts, before the content springs back: released past the threshold.
  if (!dragging && state_ == State::Pulling) startRefreshing(scrollView);
}

void RefreshHeader::startRefreshing(ui::ScrollView& scrollView, std::optional<double> offsetY) {
  // Keeps the scroll view alive through the inset change and the handler.
  auto keep = scrollView.weak_from_this().lock();
  // Computed while insetAdded_ is still 0, which callers ensure by never starting from Refreshing.
  // An app inset of 64 gives 124.
  const double top = originalTopInset(scrollView) + kHeight;
  setState(State::Refreshing);
  // Needed when the refresh starts from code at rest, where showWhenPulled would hide the header.
  setHidden(false);
  // The motion starts before the inset changes, so the scroll view keeps the offset it has and
  // the content glides to the header instead of jumping (or springing back past it).
  scrollView.setContentOffset({scrollView.contentOffset().x, offsetY.value_or(-top)}, true);
  // endRefreshing compares the run loop time against this to know the glide may still be running.
  revealUntil_ = fnd::RunLoop::main().now() + ui::ScrollView::kAnimationDuration;
  gfx::EdgeInsets in = scrollView.contentInset();
  in.top = top;
  // Recorded alongside the new inset, so originalTopInset still yields the app's inset afterwards.
  insetAdded_ = kHeight;
  scrollView.setContentInset(in);
  // The handler runs last, with state and inset already in place, so it may call endRefreshing at
  // once.
  callHandler();
}

void RefreshHeader::beginRefreshing() {
  if (state_ == State::Refreshing) return;
  if (auto sv = scrollView()) startRefreshing(*sv);
}

void RefreshHeader::beginRefreshing(double contentOffsetY) {
  if (state_ == State::Refreshing) return;
  if (auto sv = scrollView()) startRefreshing(*sv, contentOffsetY);
}

void RefreshHeader::endRefreshing() {
  if (state_ != State::Refreshing) return;
  setState(State::Idle);
  auto sv = scrollView();
  if (!sv) {
    // The scroll view is gone, so there is no inset to restore; only the record is cleared.
    insetAdded_ = 0;
    return;
  }
  gfx::EdgeInsets in = sv->contentInset();
  in.top -= insetAdded_;
  insetAdded_ = 0;
  const gfx::Point o = sv->contentOffset();
  // The content goes back up over the header, or turns round when still gliding down to it
  // (a refresh ended at once). Animate first: with a motion running, the inset change leaves
  // the offset where it is.
  const bool gliding = fnd::RunLoop::main().now() < revealUntil_;
  revealUntil_ = -1;
  // With the finger down, the offset is left alone. Otherwise, with the restored top at 64, an
  // offset of -124 animates to -64, while content scrolled down to 200 stays put.
  if (!sv->isDragging() && (o.y < -in.top || gliding)) sv->setContentOffset({o.x, -in.top}, true);
  sv->setContentInset(in);
  // No longer refreshing, the header hides again unless the content is still pulled down past the
  // inset.
  showWhenPulled(*sv);
}

// --- Attaching ---------------------------------------------------------------------------------

std::shared_ptr<RefreshHeader> refreshHeader(const ui::ScrollView& scrollView) {
  // Returns the first header among the subviews.
  for (const auto& sub : scrollView.subviews())
    if (auto header = std::dynamic_pointer_cast<RefreshHeader>(sub)) return header;
  return nullptr;
}

std::shared_ptr<RefreshHeader> addRefreshHeader(ui::ScrollView& scrollView, RefreshComponent::Handler handler) {
  // Removing the old header runs its willDetach, which gives back any inset it had added before
  // the new one attaches.
  if (auto old = refreshHeader(scrollView)) old->removeFromSuperview();
  auto header = std::make_shared<RefreshHeader>(std::move(handler));
  scrollView.addSubview(header);
  return header;
}

}  // namespace svc
