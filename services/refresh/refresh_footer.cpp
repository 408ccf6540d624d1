#include "services/refresh/refresh_footer.h"

#include <algorithm>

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
}

void RefreshFooter::setHidden(bool hidden) {
  if (hidden == isHidden()) return;
  RefreshComponent::setHidden(hidden);
  if (auto sv = scrollView()) updateInset(*sv);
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

void RefreshFooter::contentSizeDidChange(ui::ScrollView& scrollView) { placeInScrollView(scrollView); }

void RefreshFooter::contentOffsetDidChange(ui::ScrollView& scrollView, gfx::Point offset, gfx::Point oldOffset) {
  if (state_ != State::Idle || !enabled_ || isHidden()) return;
  // Only a move towards the end: content that shrinks under a resting view starts nothing.
  if (offset.y <= oldOffset.y) return;
  const gfx::EdgeInsets& in = scrollView.contentInset();
  const double height = scrollView.bounds().height();
  const double bottom = in.bottom - insetAdded_;  // the app's own bottom inset
  const double contentHeight = scrollView.contentSize().height;
  // Content that fits in the view has no end to scroll to.
  if (contentHeight <= height - in.top - bottom) return;
  // The end of the content (the footer's top edge) has come into view.
  if (offset.y + height - bottom < contentHeight) return;
  state_ = State::Refreshing;
  spinner_->startAnimating();
  callHandler();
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
