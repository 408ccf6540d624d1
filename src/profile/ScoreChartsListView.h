#pragma once
// One points chart: a table of ScoreChartsViewCell rows 55 points high over its own
// ScoreChartsViewModel, inset for the navigation bar and the switch bar, with the loading
// background, pull-down refresh and load-more; it loads its first page as it is made. Main
// thread only.
#include <memory>
#include <vector>

#include "base/BaseListView.h"
#include "profile/ScoreChartsViewModel.h"

namespace kv {

class ScoreChartsListView : public BaseListView {
 public:
  static constexpr double kRowHeight = 55;

  static std::vector<ListCellClass> registerClasses();

  // The chart of `chartsType` (0 daily, 1 friends) on `frame`.
  ScoreChartsListView(const gfx::Rect& frame, long chartsType);
  std::string className() const override { return "ScoreChartsListView"; }

  std::shared_ptr<ScoreChartsViewModel> chartsViewModel() const;
};

}  // namespace kv
