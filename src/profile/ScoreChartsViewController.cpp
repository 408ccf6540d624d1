/*
 * Runs the points ranking screen. The constructor sets the title. viewDidLoad adds the back item,
 * a right item that opens the points explanation, and the ScoreChartsContentView over the view's
 * bounds. Appear and disappear bracket one analytics page view.
 */
#include "profile/ScoreChartsViewController.h"

#include "base/ScoreIntroPopView.h"
#include "platform/foundation/weak_bind.h"
#include "platform/graphics/image.h"
#include "services/analytics/analytics_reporter.h"

namespace kv {

ScoreChartsViewController::ScoreChartsViewController() { setTitle(kTitle); }

void ScoreChartsViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setLeftBackItem();
  setRightItemWithImage(gfx::Image::named(kRightItemImage),
                        fnd::weakBind(this, &ScoreChartsViewController::rightItemPressed));
  contentView_ = std::make_shared<ScoreChartsContentView>(view()->bounds());
  view()->addSubview(contentView_);
}

void ScoreChartsViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  svc::AnalyticsReporter::shared()->beginLogPageView(kPageName);
}

void ScoreChartsViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  svc::AnalyticsReporter::shared()->endLogPageView(kPageName);
}

// Each tap builds a new card and shows it.
void ScoreChartsViewController::rightItemPressed() { std::make_shared<ScoreIntroPopView>()->show(); }

}  // namespace kv
