/*
 * Builds the two find-users lists into the pager and lays the search overlay, hidden, over the
 * whole view; the other methods pass search text and visibility through to that overlay. Its drag
 * reports reach one outside observer, held by a single token, so each new observer replaces the
 * last and removal stops it.
 */
#include "profile/FinduserContentView.h"

namespace kv {

FinduserContentView::FinduserContentView(const gfx::Rect& frame) : SegmentedPagerView(frame) {
  const gfx::Rect page{0, 0, frame.width(), frame.height()};
  nearbyListView_ = std::make_shared<FinduserListView>(page, kNearbyUsers);
  latestListView_ = std::make_shared<FinduserListView>(page, kNewestUsers);
  setPages(nearbyListView_, latestListView_, {kNearbyTitle, kLatestTitle});

  // Added after setPages, so it sits above both pages when shown; the top inset keeps its rows
  // clear of the bars.
  searchReusltView_ = std::make_shared<DiscoverSearchResultView>(bounds(), kSearchUsers,
                                                                 gfx::EdgeInsets{kOverlayTopInset, 0, 0, 0});
  searchReusltView_->setBackgroundColor(kOverlayColor);
  searchReusltView_->setHidden(true);
  addSubview(searchReusltView_);
}

void FinduserContentView::setSearchKeywords(Text keywords) {
  // Kept here before the move hands the text to the overlay, which starts the search.
  searchKeywords_ = keywords;
  searchReusltView_->setKeywords(std::move(keywords));
}

void FinduserContentView::showSearchReusltView(bool show) { searchReusltView_->setHidden(!show); }

void FinduserContentView::addSearchReusltViewScrollObserver(std::function<void(bool)> observer) {
  // Assigning the token is how a later call replaces this observer; only the new value is passed
  // on, the old one is dropped.
  scrollObserver_ = searchReusltView_->searchViewModel()->observeIsWillBeginDragging(
      [observer = std::move(observer)](const bool& now, const bool&) {
        if (observer) observer(now);
      });
}

void FinduserContentView::removeSearchReusltViewScrollObserver() { scrollObserver_.remove(); }

}  // namespace kv
