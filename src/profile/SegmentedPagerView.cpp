/*
 * Pages two views side by side in a horizontal paging scroll view, with a segmented switch bar
 * above them, and keeps the two in step. A switch tap scrolls to that page, and a drag that lands
 * exactly on a page selects its segment. A PagerDelegate owned by the view forwards scroll events
 * back to it. The destructor detaches the delegate and the switch's action.
 */
#include "profile/SegmentedPagerView.h"

#include "base/BackSwipe.h"
#include "base/Style.h"
#include "platform/graphics/font.h"

namespace kv {

// The pager's delegate: owned by the view, so the pager (which holds it weakly) reaches the
// view only while the view lives.
class SegmentedPagerView::PagerDelegate : public ui::ScrollViewDelegate {
 public:
  explicit PagerDelegate(SegmentedPagerView& owner) : owner_(owner) {}
  void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override {
    owner_.scrollViewWillBeginDragging(scrollView);
  }
  void scrollViewDidScroll(ui::ScrollView& scrollView) override { owner_.scrollViewDidScroll(scrollView); }

 private:
  // A plain reference is enough here: the view owns this delegate and clears it from the pager in
  // its destructor.
  SegmentedPagerView& owner_;
};

SegmentedPagerView::SegmentedPagerView(const gfx::Rect& frame) : View(frame) {
  const double w = frame.width(), h = frame.height();
  pagerDelegate_ = std::make_shared<PagerDelegate>(*this);
  scrollView_ = std::make_shared<ui::ScrollView>(gfx::Rect{0, 0, w, h});
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setPagingEnabled(true);
  scrollView_->setBounces(false);
  scrollView_->setScrollsToTop(false);
  scrollView_->setDirectionalLockEnabled(true);
  scrollView_->setDelegate(pagerDelegate_);
  // Two pages wide, so the offset runs from 0 to one width.
  scrollView_->setContentSize({2 * w, h});
  requireScreenEdgePanGestureRecognizerFail(*scrollView_);
  addSubview(scrollView_);
}

SegmentedPagerView::~SegmentedPagerView() {
  // The delegate is detached first, so the pager sends nothing to a view being destroyed.
  scrollView_->setDelegate(std::weak_ptr<ui::ScrollViewDelegate>());
  // Removes the actions registered under this view, whose lambda captures this.
  if (segmentedControl_) segmentedControl_->removeActions(this);
}

void SegmentedPagerView::setPages(const std::shared_ptr<ui::View>& first, const std::shared_ptr<ui::View>& second,
                                  std::vector<std::string> titles) {
  // Page frames come from the bounds at this call: on a 375-wide view the second page starts at x
  // = 375.
  const double w = bounds().width(), h = bounds().height();
  first->setFrame({0, 0, w, h});
  second->setFrame({w, 0, w, h});
  scrollView_->addSubview(first);
  scrollView_->addSubview(second);

  switchBar_ = std::make_shared<ui::Toolbar>(gfx::Rect{0, kSwitchBarY, w, kSwitchBarHeight});
  // Titles are given in page order, so segment 0 is the first page.
  segmentedControl_ = createSegmentedControlWithFrame({0, 0, w, kSwitchBarHeight}, std::move(titles));
  // The control lives in this view's bar, so the view is alive while it sends.
  segmentedControl_->addAction(this, ui::ControlEvent::ValueChanged, [this](ui::Control& sender) {
    segmentedControlPressed(static_cast<svc::SegmentedControl&>(sender));
  });
  switchBar_->addSubview(segmentedControl_);
  addSubview(switchBar_);
}

std::shared_ptr<svc::SegmentedControl> SegmentedPagerView::createSegmentedControlWithFrame(
    const gfx::Rect& frame, std::vector<std::string> titles) {
  auto control = std::make_shared<svc::SegmentedControl>(std::move(titles), frame);
  control->setBackgroundColor(gfx::Color::clear());
  gfx::TextAttributes title;
  title.font = gfx::Font::systemFont(style::kPromptTextSize);
  title.foregroundColor = style::kSecondaryText;
  control->setTitleTextAttributes(title);
  gfx::TextAttributes selected;
  selected.foregroundColor = style::kText;
  control->setSelectedTitleTextAttributes(selected);
  control->setSelectionStyle(svc::SegmentedControl::SelectionStyle::FullWidthStripe);
  control->setSelectionIndicatorLocation(svc::SegmentedControl::IndicatorLocation::Down);
  control->setSelectionIndicatorHeight(2);
  control->setSelectionIndicatorColor(style::kAccent);
  return control;
}

void SegmentedPagerView::segmentedControlPressed(svc::SegmentedControl& sender) {
  // With the flag cleared, the scroll this tap starts does not set the segment again.
  isDraggingSwitchView_ = false;
  scrollView_->setContentOffset({sender.selectedSegmentIndex() * bounds().width(), 0}, true);
}

void SegmentedPagerView::scrollViewWillBeginDragging(ui::ScrollView&) { isDraggingSwitchView_ = true; }

void SegmentedPagerView::scrollViewDidScroll(ui::ScrollView& scrollView) {
  // A zero-width frame would divide by zero, and before setPages there is no control.
  if (scrollView.frame().width() <= 0 || !segmentedControl_) return;
  // Only whole pages count. On a 375-wide pager, x = 375 is page 1, while x = 200 gives 0.53 and
  // changes nothing.
  const double page = scrollView.contentOffset().x / scrollView.frame().width();
  if ((page == 0 || page == 1) && isDraggingSwitchView_)
    segmentedControl_->setSelectedSegmentIndex(static_cast<int>(page), true);
}

}  // namespace kv
