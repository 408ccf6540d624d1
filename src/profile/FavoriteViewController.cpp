/*
 * Runs the favourites screen. viewDidLoad puts the list over the whole view, resizing with it. The
 * appear and disappear hooks pair each analytics begin with an end under the same page name.
 */
#include "profile/FavoriteViewController.h"

#include "services/analytics/analytics_reporter.h"

namespace kv {

void FavoriteViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setLeftBackItem();
  setTitle(kTitle);
  contentView_ = std::make_shared<FavoriteContentView>(view()->bounds());
  contentView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
  view()->addSubview(contentView_);
}

void FavoriteViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  svc::AnalyticsReporter::shared()->beginLogPageView(kPageName);
}

void FavoriteViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  svc::AnalyticsReporter::shared()->endLogPageView(kPageName);
}

}  // namespace kv
