/*
 * Builds one points chart. The constructor makes a ScoreChartsViewModel for the chart type and
 * gives it to the base list view as the table's model. It insets the table by the pager's list
 * inset, with 55-point rows, then turns on the loading background and refresh.
 */
#include "profile/ScoreChartsListView.h"

#include "profile/ScoreChartsViewCell.h"
#include "profile/SegmentedPagerView.h"

namespace kv {

std::vector<ListCellClass> ScoreChartsListView::registerClasses() {
  return {ListCellClass::of<ScoreChartsViewCell>(ScoreChartsViewCell::kCellIdentifier)};
}

ScoreChartsListView::ScoreChartsListView(const gfx::Rect& frame, long chartsType) {
  auto model = std::make_shared<ScoreChartsViewModel>(chartsType);
  initTableViewWithFrame<ScoreChartsListView>(frame, model);
  setUpTable(model, SegmentedPagerView::kListTopInset, kRowHeight);
  showRequsetLoadingAnimating();
  addRefreshWithType(2, true);
}

std::shared_ptr<ScoreChartsViewModel> ScoreChartsListView::chartsViewModel() const {
  return std::static_pointer_cast<ScoreChartsViewModel>(viewModel());
}

}  // namespace kv
