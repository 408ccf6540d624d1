/*
 * Keeps one page in the middle of three page-wide slots of a paging scroll view, with the data
 * source's neighbours in the slots either side. The Pager delegate turns scroll view events into
 * dragBegan, scrolled, cameToRest and finishProgrammatic. recentre rebuilds the layout after each
 * settled change: it asks for the neighbours and rests the offset on the middle slot. The flags
 * keep the phases apart: recentring_ makes scrolled ignore offset changes made here, and swiping_
 * and incoming_ hold off layout and data-source updates while a swipe or an animated change is in
 * flight.
 */
#include "platform/ui/controllers/page_view_controller.h"

#include <cmath>

#include "platform/ui/core/screen.h"

namespace ui {

namespace {

// Slots of the scroll view: the page before, the page on screen, the page after.
constexpr int kBefore = 0, kMiddle = 1, kAfter = 2;

}  // namespace

// The scroll view's delegate, passing on what the pager needs.
class PageViewController::Pager : public ScrollViewDelegate {
 public:
  explicit Pager(PageViewController& owner) : owner_(owner) {}
  void scrollViewWillBeginDragging(ScrollView&) override { owner_.dragBegan(); }
  void scrollViewDidScroll(ScrollView&) override { owner_.scrolled(); }
  void scrollViewDidEndDragging(ScrollView&, bool decelerate) override {
    // A drag released without momentum is already at rest; with momentum,
    // scrollViewDidEndDecelerating reports the rest instead.
    if (!decelerate) owner_.cameToRest();
  }
  void scrollViewDidEndDecelerating(ScrollView&) override { owner_.cameToRest(); }
  // finishProgrammatic returns at once unless an animated setViewControllers is in flight.
  void scrollViewDidEndScrollingAnimation(ScrollView&) override { owner_.finishProgrammatic(); }

 private:
  PageViewController& owner_;  // owns this object
};

// The Pager exists before any view, so loadView can hand it to the scroll view.
PageViewController::PageViewController() : pager_(std::make_shared<Pager>(*this)) {}

PageViewController::~PageViewController() = default;

void PageViewController::setDataSource(std::weak_ptr<PageViewControllerDataSource> dataSource) {
  dataSource_ = std::move(dataSource);
  // Neighbours are asked for again only when a page is settled; during a swipe or an animated
  // change the new source is first used at the next recentre.
  if (scrollView_ && !pages_.empty() && !swiping_ && !incoming_) recentre();
}

std::shared_ptr<ScrollView> PageViewController::scrollView() {
  // Loading the view runs loadView, which creates scrollView_.
  view();
  return scrollView_;
}

void PageViewController::loadView() {
  auto root = std::make_shared<View>(Screen::main().bounds());
  root->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  scrollView_ = std::make_shared<ScrollView>(root->bounds());
  scrollView_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  scrollView_->setPagingEnabled(true);
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setShowsVerticalScrollIndicator(false);
  scrollView_->setScrollsToTop(false);
  scrollView_->setDelegate(pager_);
  root->addSubview(scrollView_);
  setView(root);
  // A page set before the view loaded is placed now.
  if (!pages_.empty()) recentre();
}

void PageViewController::viewDidLayoutSubviews() {
  // While a swipe or animated change holds pages in the side slots the layout is left alone; the
  // recentre that ends it lays out again.
  if (!scrollView_ || pages_.empty() || swiping_ || incoming_) return;
  // A new size: the pages take it and the middle one stays on screen.
  if (scrollView_->contentSize().width != 3 * pageWidth() ||
      scrollView_->contentSize().height != scrollView_->bounds().height()) {
    // Keeps scrolled from reading the offset changes below as a swipe.
    recentring_ = true;
    const double w = pageWidth(), h = scrollView_->bounds().height();
    // Only the middle page is reframed: at rest the neighbours are not in the scroll view, and
    // dragBegan frames them when a drag begins.
    showPage(pages_.front(), kMiddle);
    scrollView_->setContentSize({3 * w, h});
    // With w 320 and no page before, the left inset of -320 makes the smallest offset 320, the
    // middle slot, so there is nothing to scroll to on that side.
    scrollView_->setContentInset({0, before_ ? 0 : -w, 0, after_ ? 0 : -w});
    scrollView_->setContentOffset({w, 0});
    recentring_ = false;
  }
}

// Zero until the view is loaded; setViewControllers only slides when it is above zero.
double PageViewController::pageWidth() const { return scrollView_ ? scrollView_->bounds().width() : 0; }

// A null page (no neighbour) does nothing. Slot 2 with w 320 puts the frame at x 640; autoresizing
// is off because every layout change sets the frame here.
void PageViewController::showPage(const ViewControllerPtr& page, int slot) {
  if (!page || !scrollView_) return;
  addChildViewController(page);
  const ViewPtr& v = page->view();
  const double w = pageWidth(), h = scrollView_->bounds().height();
  v->setAutoresizingMask(Autoresizing::None);
  v->setFrame({slot * w, 0, w, h});
  // Added only once; showing the page again just moves its frame.
  if (v->superview() != scrollView_.get()) scrollView_->addSubview(v);
}

// Removes the view only from this scroll view and unparents only when this controller is the
// parent, so a page already moved elsewhere is left where it is; viewIfLoaded keeps an unloaded
// page unloaded.
void PageViewController::dropPage(const ViewControllerPtr& page) {
  if (!page) return;
  if (const ViewPtr& v = page->viewIfLoaded(); v && scrollView_ && v->superview() == scrollView_.get())
    v->removeFromSuperview();
  if (page->parentViewController().get() == this) page->removeFromParentViewController();
}

void PageViewController::askNeighbours() {
  // Both are cleared first, so with no data source or no page there are no neighbours.
  before_ = after_ = nullptr;
  auto ds = dataSource();
  if (!ds || pages_.empty()) return;
  ViewController& current = *pages_.front();
  before_ = ds->viewControllerBeforeViewController(*this, current);
  after_ = ds->viewControllerAfterViewController(*this, current);
  // One controller never fills two slots: a neighbour equal to the page on screen, or an after
  // equal to before, is dropped.
  if (before_ == pages_.front()) before_ = nullptr;
  if (after_ == pages_.front() || after_ == before_) after_ = nullptr;
}

void PageViewController::recentre() {
  if (!scrollView_ || pages_.empty()) return;
  recentring_ = true;
  // The old neighbours leave before asking, as the data source may name different ones.
  dropPage(before_);
  dropPage(after_);
  askNeighbours();
  const double w = pageWidth(), h = scrollView_->bounds().height();
  showPage(pages_.front(), kMiddle);
  scrollView_->setContentSize({3 * w, h});
  // Where there is no neighbour the content ends at the page on screen.
  scrollView_->setContentInset({0, before_ ? 0 : -w, 0, after_ ? 0 : -w});
  // Offset w is the middle slot, which the insets above make the only rest position on a side
  // without a neighbour.
  scrollView_->setContentOffset({w, 0});
  recentring_ = false;
}

void PageViewController::setViewControllers(std::vector<ViewControllerPtr> controllers,
                                            PageViewControllerNavigationDirection direction, bool animated,
                                            std::function<void(bool finished)> completion) {
  // An animated change in flight is not queued behind: the new one is refused.
  if (controllers.empty() || !controllers.front() || incoming_) {
    if (completion) completion(false);
    return;
  }
  ViewControllerPtr page = controllers.front();
  // Slides only from an existing, different page with a view that has a width; every other case
  // changes at once.
  const bool slide = animated && scrollView_ && !pages_.empty() && pages_.front() != page && pageWidth() > 0;
  if (!slide) {
    const auto old = pages_;
    // Each old page but the new one leaves; a page already on screen stays a child and is reframed
    // by recentre.
    for (const auto& p : old)
      if (p != page) dropPage(p);
    pages_ = {page};
    // An immediate change ends any swipe; recentre drops its neighbours.
    swiping_ = false;
    announced_ = nullptr;
    if (scrollView_) recentre();
    if (completion) completion(true);
    return;
  }
  // Slide the new page in from its side while the finger is held off.
  dropPage(before_);
  dropPage(after_);
  before_ = after_ = nullptr;
  swiping_ = false;
  announced_ = nullptr;
  incoming_ = page;
  completion_ = std::move(completion);
  // Forward puts the new page right of the current one in slot 2, Reverse left of it in slot 0.
  const int slot = direction == PageViewControllerNavigationDirection::Forward ? kAfter : kBefore;
  recentring_ = true;
  showPage(page, slot);
  // Zero insets so either side slot can be reached whatever the neighbours were.
  scrollView_->setContentInset({});
  recentring_ = false;
  // A finger cannot take over until finishProgrammatic turns scrolling back on; with w 320 a
  // Forward change animates to offset 640.
  scrollView_->setScrollEnabled(false);
  scrollView_->setContentOffset({slot * pageWidth(), 0}, true);
}

void PageViewController::finishProgrammatic() {
  if (!incoming_) return;
  // Holds this controller while the completion runs, which may release it.
  auto keep = weak_from_this().lock();
  const ViewControllerPtr previous = pages_.front();
  pages_ = {incoming_};
  // Cleared before recentre, so layout and setDataSource work again.
  incoming_ = nullptr;
  dropPage(previous);
  scrollView_->setScrollEnabled(true);
  recentre();
  // Moved out and set to null before the call, as a moved-from std::function is in an unspecified
  // state and the completion may start another change.
  if (auto done = std::move(completion_)) {
    completion_ = nullptr;
    done(true);
  }
}

void PageViewController::dragBegan() {
  // A second willBeginDragging in the same swipe, such as catching a decelerating page, changes
  // nothing.
  if (swiping_ || incoming_ || pages_.empty()) return;
  swiping_ = true;
  announced_ = nullptr;
  showPage(before_, kBefore);
  showPage(after_, kAfter);
}

void PageViewController::scrolled() {
  // Only live finger movement announces; offsets set while recentring or while decelerating after
  // release are ignored.
  if (recentring_ || !swiping_ || !scrollView_->isDragging()) return;
  const double x = scrollView_->contentOffset().x, w = pageWidth();
  // With w 320, x 300 heads for before_ and x 340 for after_; each change of heading is announced
  // once, so going back and forth announces again.
  const ViewControllerPtr heading = x < w ? before_ : x > w ? after_ : nullptr;
  if (!heading || heading == announced_) return;
  announced_ = heading;
  if (auto d = delegate()) d->willTransitionToViewControllers(*this, {heading});
}

void PageViewController::cameToRest() {
  if (!swiping_ || pages_.empty()) return;
  // Holds this controller across the delegate call below.
  auto keep = weak_from_this().lock();
  swiping_ = false;
  const bool announced = announced_ != nullptr;
  announced_ = nullptr;
  const double x = scrollView_->contentOffset().x, w = pageWidth();
  const ViewControllerPtr previous = pages_.front();
  ViewControllerPtr landed;
  // A page counts as landed only when the offset is within half a point of its slot, 0 or 2w.
  if (before_ && std::abs(x - kBefore * w) < 0.5) landed = before_;
  if (after_ && std::abs(x - kAfter * w) < 0.5) landed = after_;
  if (!landed) {
    // Back where it started: the neighbours leave the screen, and stay known for the next swipe.
    dropPage(before_);
    dropPage(after_);
    // Told that the swipe went back only when a willTransition was sent for it.
    if (announced)
      if (auto d = delegate()) d->didFinishAnimating(*this, true, {previous}, false);
    return;
  }
  // Both neighbours are cleared so recentre's dropPage calls cannot remove the landed page, which
  // is now in the middle.
  dropPage(landed == before_ ? after_ : before_);
  before_ = after_ = nullptr;
  dropPage(previous);
  pages_ = {landed};
  recentre();
  // Told after recentre, so viewControllers() already returns the landed page.
  if (auto d = delegate()) d->didFinishAnimating(*this, true, {previous}, true);
}

}  // namespace ui
