#pragma once
// The follow or fan list: a table of user rows 55 points high over its own RelationViewModel,
// below a 64-point bar, with pull-down refresh, load-more, the loading background and the
// list's empty text ("还未关注别人" / "还未有粉丝"); it loads its first page as it is made.
// Main thread only.
#include <memory>
#include <vector>

#include "base/BaseListView.h"
#include "base/Style.h"
#include "profile/RelationViewModel.h"

namespace kv {

class RelationContentView : public BaseListView {
 public:
  static constexpr double kRowHeight = 55;
  static constexpr double kTopInset = style::kTopBarsHeight;
  static constexpr char kFollowingEmptyText[] = "还未关注别人";
  static constexpr char kFansEmptyText[] = "还未有粉丝";

  static std::vector<ListCellClass> registerClasses();

  RelationContentView(const gfx::Rect& frame, Text didudozEd, long relationType);
  std::string className() const override { return "RelationContentView"; }

  std::shared_ptr<RelationViewModel> relationViewModel() const;
};

}  // namespace kv
