#include "services/refresh/refresh_footer.h"

#include <algorithm>
#include <utility>

#include "platform/foundation/dispatch_queue.h"

namespace svc {

RefreshFooter::RefreshFooter(Handler handler) : RefreshComponent({0, 0, 320, kHeight}) {
  setRefreshingHandler(std::move(handler));
  setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
  spinner_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
  addSubview(spinner_);
}

void RefreshFooter::setActivityIndicatorViewStyle(ui::ActivityIndicatorStyle style) {
  spinner_->setStyle(style);
  spinner_->sizeToFit();
  setNeedsLayout();
}

void RefreshFooter::layoutSubviews() {
  const gfx::Rect b = bounds();
  spinner_->setCenter({b.width() / 2, b.height() / 2});
}

void RefreshFooter::endRefreshing() {
  if (state_ != State::Refreshing) return;
  state_ = State::Idle;
  spinner_->stopAnimating();
  loadEnded_ = true;
  scheduleLoadOnCheck();
}

void RefreshFooter::setEnabled(bool enabled) {
  enabled_ = enabled;
  if (enabled) scheduleLoadOnCheck();
}

void RefreshFooter::setHidden(bool hidden) {
  if (hidden == isHidden()) return;
  RefreshComponent::setHidden(hidden);
  if (auto sv = scrollView()) updateInset(*sv);
  if (!hidden) scheduleLoadOnCheck();
}

void RefreshFooter::placeInScrollView(const ui::ScrollView& scrollView) {
  setFrame({0, scrollView.contentSize().height, scrollView.bounds().width(), kHeight});
}

void RefreshFooter::updateInset(ui::ScrollView& scrollView) {
  const double wanted = isHidden() ? 0 : kHeight;
  if (wanted == insetAdded_) return;
  gfx::EdgeInsets in = scrollView.contentInset();
  const double change = wanted - insetAdded_;
  in.bottom += change;
  insetAdded_ = wanted;
  if (change < 0 && !scrollView.isDragging()) {
    // Content scrolled into the room that goes away comes back up to the new end.
    const double end = std::max(-in.top, scrollView.contentSize().height + in.bottom - scrollView.bounds().height());
    const gfx::Point o = scrollView.contentOffset();
    if (o.y > end) scrollView.setContentOffset({o.x, end}, true);
  }
  scrollView.setContentInset(in);
}

void RefreshFooter::didAttach(ui::ScrollView& scrollView) {
  placeInScrollView(scrollView);
  updateInset(scrollView);
  scheduleLoadOnCheck();
}

void RefreshFooter::willDetach(ui::ScrollView& scrollView) {
  if (insetAdded_ != 0) {
    gfx::EdgeInsets in = scrollView.contentInset();
    in.bottom -= insetAdded_;
    insetAdded_ = 0;
    scrollView.setContentInset(in);
  }
  endRefreshing();
}

void RefreshFooter::contentSizeDidChange(ui::ScrollView& scrollView) {
  placeInScrollView(scrollView);
  // New content (a page, a reload) is worth a try again. It does not start one by itself: a list
  // that empties itself for a reload has its first page on the way.
  if (state_ == State::Idle && !loadEnded_) broughtNothing_ = false;
}

void RefreshFooter::draggingDidChange(ui::ScrollView&, bool dragging) {
  if (dragging) draggedSinceLoad_ = true;
}

bool RefreshFooter::contentFits(const ui::ScrollView& scrollView) const {
  const gfx::EdgeInsets& in = scrollView.contentInset();
  const double bottom = in.bottom - insetAdded_;  // the app's own bottom inset
  return scrollView.contentSize().height <= scrollView.bounds().height() - in.top - bottom;
}

bool RefreshFooter::endInView(const ui::ScrollView& scrollView, gfx::Point offset) const {
  const double bottom = scrollView.contentInset().bottom - insetAdded_;
  return offset.y + scrollView.bounds().height() - bottom >= scrollView.contentSize().height;
}

void RefreshFooter::startLoading(const ui::ScrollView& scrollView) {
  state_ = State::Refreshing;
  heightAtLoad_ = scrollView.contentSize().height;
  loadEnded_ = false;
  draggedSinceLoad_ = false;
  spinner_->startAnimating();
  callHandler();
}

void RefreshFooter::contentOffsetDidChange(ui::ScrollView& scrollView, gfx::Point offset, gfx::Point oldOffset) {
  if (state_ != State::Idle || !enabled_ || isHidden()) return;
  // After a load that brought nothing, only a new drag tries again, once.
  if (broughtNothing_ && !draggedSinceLoad_) return;
  // Only a move towards the end: content that shrinks under a resting view starts nothing, nor
  // does short content coming back from a pull-down.
  if (offset.y <= oldOffset.y || offset.y <= -scrollView.contentInset().top) return;
  // Short content loads on by itself; dragging it only tries again what brought nothing.
  if (contentFits(scrollView) && !broughtNothing_) return;
  if (!endInView(scrollView, offset)) return;
  startLoading(scrollView);
}

void RefreshFooter::scheduleLoadOnCheck() {
  if (checkScheduled_ || !scrollView()) return;
  checkScheduled_ = true;
  auto weak = std::weak_ptr<View>(weak_from_this());
  fnd::DispatchQueue::main().async([weak] {
    if (auto me = std::static_pointer_cast<RefreshFooter>(weak.lock())) me->loadOnIfEndInView();
  });
}

void RefreshFooter::loadOnIfEndInView() {
  checkScheduled_ = false;
  auto sv = scrollView();
  if (!sv || state_ != State::Idle) return;
  sv->layoutIfNeeded();  // a list may size its content only when laid out
  if (std::exchange(loadEnded_, false)) {
    broughtNothing_ = sv->contentSize().height <= heightAtLoad_;
  }
  if (!enabled_ || isHidden() || broughtNothing_ || sv->isDragging()) return;
  if (!endInView(*sv, sv->contentOffset())) return;
  startLoading(*sv);
}

std::shared_ptr<RefreshFooter> refreshFooter(const ui::ScrollView& scrollView) {
  for (const auto& sub : scrollView.subviews())
    if (auto footer = std::dynamic_pointer_cast<RefreshFooter>(sub)) return footer;
  return nullptr;
}

std::shared_ptr<RefreshFooter> addRefreshFooter(ui::ScrollView& scrollView, RefreshComponent::Handler handler) {
  if (auto old = refreshFooter(scrollView)) old->removeFromSuperview();
  auto footer = std::make_shared<RefreshFooter>(std::move(handler));
  scrollView.addSubview(footer);
  return footer;
}

}  // namespace svc
