/*
 * Builds and drives the discover screen. Three lists, features, topics and users, sit side by side
 * in a horizontally paging scroll view, kept in step with a segmented control on a toolbar. Taps
 * on the segments scroll the pages, and dragging the pages selects the segments, with
 * isDraggingSwitchView_ telling the two apart. Editing the search bar swaps in a second segmented
 * control over the first and shows the search result view, and cancelling swaps back. Login and
 * logout notifications reload the topic and user lists, and the search results when they list
 * users.
 */
#include "feeds/discover/DiscoverContentView.h"

#include "Managers/AppConstants.h"
#include "base/BackSwipe.h"
#include "platform/foundation/weak_bind.h"
#include "platform/graphics/font.h"

namespace kv {

namespace {

const std::vector<std::string> kPageTitles = {"精选专题", "最新话题", "推荐Kavelin"};
const std::vector<std::string> kSearchTitles = {"好物", "用户", "话题"};

}  // namespace

std::shared_ptr<DiscoverContentView> DiscoverContentView::create(const gfx::Rect& frame) {
  // build calls shared_from_this, so it runs only after the shared pointer owns the view.
  std::shared_ptr<DiscoverContentView> view(new DiscoverContentView(frame));
  view->build();
  return view;
}

DiscoverContentView::DiscoverContentView(const gfx::Rect& frame) : ui::View(frame) {}

DiscoverContentView::~DiscoverContentView() {
  // Clears the delegate so the scroll view keeps no callback into a view being destroyed.
  if (scrollView_) scrollView_->setDelegate({});
}

std::shared_ptr<svc::SegmentedControl> DiscoverContentView::createSegmentedControlWithFrame(
    const gfx::Rect& frame, std::vector<std::string> titles) {
  auto control = std::make_shared<svc::SegmentedControl>(std::move(titles), frame);
  control->setSelectionStyle(svc::SegmentedControl::SelectionStyle::FullWidthStripe);
  control->setSelectionIndicatorLocation(svc::SegmentedControl::IndicatorLocation::Down);
  control->setSelectionIndicatorHeight(2);
  control->setSelectionIndicatorColor(kStripeColor);
  gfx::TextAttributes title;
  title.font = gfx::Font::systemFont(style::kPromptTextSize);
  title.foregroundColor = kTitleColor;
  control->setTitleTextAttributes(title);
  gfx::TextAttributes selected;
  selected.foregroundColor = kSelectedTitleColor;
  control->setSelectedTitleTextAttributes(selected);
  // Each control starts on its first segment, matching a scroll offset of 0.
  control->setSelectedSegmentIndex(0);
  return control;
}

void DiscoverContentView::build() {
  const double W = frame().width(), H = frame().height();

  scrollView_ = std::make_shared<ui::ScrollView>(frame());
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setPagingEnabled(true);
  scrollView_->setBounces(false);
  scrollView_->setScrollsToTop(false);
  scrollView_->setDirectionalLockEnabled(true);
  scrollView_->setDelegate(std::static_pointer_cast<DiscoverContentView>(shared_from_this()));
  addSubview(scrollView_);
  // Three pages of width W. The lists are placed at x = 0, W and 2W, so page i sits at offset i *
  // W.
  scrollView_->setContentSize({3 * W, H});
  requireScreenEdgePanGestureRecognizerFail(*scrollView_);

  featureListView_ = std::make_shared<DiscoverListView>(gfx::Rect{0, 0, W, H}, kDiscoverFeatures);
  topicListView_ = std::make_shared<DiscoverListView>(gfx::Rect{W, 0, W, H}, kDiscoverTopics);
  userListView_ = std::make_shared<DiscoverListView>(gfx::Rect{2 * W, 0, W, H}, kDiscoverUsers);
  for (const auto& list : {featureListView_, topicListView_, userListView_}) scrollView_->addSubview(list);

  searchReusltView_ = std::make_shared<DiscoverSearchResultView>(bounds(), kSearchPictures, kSearchInset);
  searchReusltView_->setBackgroundColor(kBackgroundColor);
  searchReusltView_->setHidden(true);
  addSubview(searchReusltView_);

  toolBar_ = std::make_shared<ui::Toolbar>(gfx::Rect{0, kSegmentBarTop, W, kSegmentBarHeight});
  addSubview(toolBar_);

  // Both segmented controls share one frame on the toolbar. Only one is visible at a time: the
  // page control outside search, the search control during it.
  segmentedControl_ = createSegmentedControlWithFrame({0, 0, W, kSegmentBarHeight}, kPageTitles);
  segmentedControl_->setBackgroundColor(gfx::Color::clear());
  segmentedControl_->addAction(this, ui::ControlEvent::ValueChanged,
                               fnd::weakBind(this, &DiscoverContentView::segmentedControlPressed));
  toolBar_->addSubview(segmentedControl_);

  searchSegmentedControl_ = createSegmentedControlWithFrame(segmentedControl_->frame(), kSearchTitles);
  searchSegmentedControl_->setBackgroundColor(gfx::Color::clear());
  searchSegmentedControl_->addAction(this, ui::ControlEvent::ValueChanged,
                                     fnd::weakBind(this, &DiscoverContentView::searchSegmentedControlChage));
  toolBar_->addSubview(searchSegmentedControl_);
  searchSegmentedControl_->setHidden(true);

  auto center = fnd::NotificationCenter::defaultCenter();
  // The tokens are kept in observers_, and the handlers are weakly bound, so a notification after
  // the view is gone calls nothing.
  observers_.push_back(center->addObserver(notificationLoginSuccess,
                                           fnd::weakBind(this, &DiscoverContentView::loginSuccessNotification)));
  observers_.push_back(center->addObserver(notificationLogoutSuccess,
                                           fnd::weakBind(this, &DiscoverContentView::logoutSuccessNotification)));
}

// --- Pages -----------------------------------------------------------------------------------

void DiscoverContentView::segmentedControlPressed() {
  // Clearing the flag stops the animated scroll below from moving the selection while it passes
  // the pages in between. For index 2 with W = 375 the offset becomes 750.
  isDraggingSwitchView_ = false;
  scrollView_->setContentOffset({segmentedControl_->selectedSegmentIndex() * frame().width(), 0}, true);
}

void DiscoverContentView::scrollViewWillBeginDragging(ui::ScrollView&) { isDraggingSwitchView_ = true; }

void DiscoverContentView::scrollViewDidScroll(ui::ScrollView& scrollView) {
  const double width = scrollView.frame().width();
  // The flag stays set after a drag ends and is cleared only by a segment tap, so deceleration
  // after a drag still updates the selection.
  if (width <= 0 || !isDraggingSwitchView_) return;
  // With width 375, offset 375 gives p = 1 and selects segment 1. Offset 200 gives about 0.53,
  // which selects nothing.
  const double p = scrollView.contentOffset().x / width;
  // Only a page at rest selects: the pages between them never show in the segments.
  if (p == 0 || p == 1 || p == 2) segmentedControl_->setSelectedSegmentIndex(static_cast<int>(p), true);
}

std::shared_ptr<DiscoverListView> DiscoverContentView::selectedListView() const {
  switch (segmentedControl_->selectedSegmentIndex()) {
    case 0: return featureListView_;
    case 1: return topicListView_;
    case 2: return userListView_;
    // Any other index, such as no selection, gives a null list.
    default: return nullptr;
  }
}

// --- Search ----------------------------------------------------------------------------------

void DiscoverContentView::searchSegmentedControlChage() {
  // The segment index is passed straight through as the search type, so the order of kSearchTitles
  // sets which type each segment requests.
  searchReusltView_->setSearchType(searchSegmentedControl_->selectedSegmentIndex());
}

void DiscoverContentView::searchBarTextDidBeginEditing(KVSearchBar&) {
  searchReusltView_->setHidden(false);
  searchSegmentedControl_->setHidden(false);
  segmentedControl_->setHidden(true);
}

void DiscoverContentView::searchBarSearchButtonClicked(KVSearchBar& searchBar) {
  // The text is read before the bar resigns and is then used as the keywords.
  const std::string text = searchBar.text();
  searchBar.resignFirstResponderWithShowCancelButton(true);
  searchReusltView_->setKeywords(text);
}

void DiscoverContentView::searchBarCancelButtonClicked(KVSearchBar& searchBar) {
  // The keywords are left as they are, so the results reappear unchanged the next time editing
  // begins.
  searchBar.resignFirstResponder();
  searchReusltView_->setHidden(true);
  searchSegmentedControl_->setHidden(true);
  segmentedControl_->setHidden(false);
}

fnd::ObserverToken DiscoverContentView::addSearchReusltViewScrollObserver(std::function<void(bool)> observer) {
  // Only the new dragging value reaches the observer; the second argument is dropped. The caller
  // keeps the returned token.
  return searchReusltView_->searchViewModel()->observeIsWillBeginDragging(
      [observer = std::move(observer)](const bool& dragging, const bool&) { observer(dragging); });
}

// --- Login and logout ------------------------------------------------------------------------

void DiscoverContentView::loginSuccessNotification(const fnd::Notification&) { reloadMemberLists(); }

void DiscoverContentView::logoutSuccessNotification(const fnd::Notification&) { reloadMemberLists(); }

void DiscoverContentView::reloadMemberLists() {
  // The features list is not reloaded, since only the topic and user lists are reloaded for an
  // account change.
  topicListView_->reloadFirstPage();
  userListView_->reloadFirstPage();
  // Users' follow states change with the account; pictures and topics found do not.
  if (searchReusltView_->searchType() == kSearchUsers) {
    auto model = searchReusltView_->viewModel();
    // The load-more flag is cleared before the request, so the user results are requested without
    // the load-more flag set.
    model->setIsLoadMore(false);
    model->requestData();
  }
}

}  // namespace kv
