#pragma once
// The ranking's content: the day's chart ("每日排名") and the friends' chart ("好友排名") in the
// two-page pager under their switch; both load at once, so the friends' chart is ready before
// it is shown. Main thread only.
#include <memory>

#include "profile/ScoreChartsListView.h"
#include "profile/SegmentedPagerView.h"

namespace kv {

class ScoreChartsContentView : public SegmentedPagerView {
 public:
  static constexpr char kDailyTitle[] = "每日排名";
  static constexpr char kFriendsTitle[] = "好友排名";

  explicit ScoreChartsContentView(const gfx::Rect& frame);
  std::string className() const override { return "ScoreChartsContentView"; }

  const std::shared_ptr<ScoreChartsListView>& onedayListView() const { return onedayListView_; }
  const std::shared_ptr<ScoreChartsListView>& friendListView() const { return friendListView_; }

 private:
  std::shared_ptr<ScoreChartsListView> onedayListView_;
  std::shared_ptr<ScoreChartsListView> friendListView_;
};

}  // namespace kv
