/*
 * Makes the daily and friends chart lists, both sized to the whole pager. It hands them to
 * setPages, which places them side by side under their titles.
 */
#include "profile/ScoreChartsContentView.h"

namespace kv {

ScoreChartsContentView::ScoreChartsContentView(const gfx::Rect& frame) : SegmentedPagerView(frame) {
  const gfx::Rect page{0, 0, frame.width(), frame.height()};
  onedayListView_ = std::make_shared<ScoreChartsListView>(page, ScoreChartsViewModel::kDaily);
  friendListView_ = std::make_shared<ScoreChartsListView>(page, ScoreChartsViewModel::kFriends);
  setPages(onedayListView_, friendListView_, {kDailyTitle, kFriendsTitle});
}

}  // namespace kv
