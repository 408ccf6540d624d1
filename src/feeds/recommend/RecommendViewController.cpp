/*
 * On load, sets up the back item, the title (empty when the model has none) and the list over the
 * view's bounds. Each appearance is bracketed by begin and end page-view analytics under
 * kPageView.
 */
#include "feeds/recommend/RecommendViewController.h"

#include "services/analytics/analytics_reporter.h"

namespace kv {

void RecommendViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setLeftBackItem();
  if (recommendModel_) setTitle(recommendModel_->title.value_or(""));
  // A null model still gets a list, because the view model swaps in an empty RecommendModel.
  listView_ = RecommendListView::create(view()->bounds(), recommendModel_);
  view()->addSubview(listView_);
}

void RecommendViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  svc::AnalyticsReporter::shared()->beginLogPageView(kPageView);
}

void RecommendViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  svc::AnalyticsReporter::shared()->endLogPageView(kPageView);
}

}  // namespace kv
