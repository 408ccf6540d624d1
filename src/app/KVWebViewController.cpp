/*
 * Implements the web screen's back item and the pairing of its goods page view. The appear and
 * disappear hooks begin and end the analytics view. pageViewOpen_ means a repeated appear does not
 * begin a second view, and a disappear ends only a view that was begun.
 */
#include "app/KVWebViewController.h"

#include "base/BaseViewController.h"
#include "platform/ui/navigation_controller.h"
#include "services/analytics/analytics_reporter.h"

namespace kv {

KVWebViewController::KVWebViewController(bool showToolbar) { setShowsToolbar(showToolbar); }

void KVWebViewController::viewDidLoad() {
  ui::WebViewController::viewDidLoad();
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  // The action captures a weak pointer so the bar item does not keep the screen alive. Once the
  // screen is gone, a press does nothing.
  navigationItem()->setLeftBarButtonItem(makeBackItem([weak](ui::Control& sender) {
    if (auto self = std::static_pointer_cast<KVWebViewController>(weak.lock())) self->backItemPressed(&sender);
  }));
}

void KVWebViewController::viewWillAppear(bool animated) {
  ui::WebViewController::viewWillAppear(animated);
  // Begins only for goods pages, and only once until the matching end.
  if (!isGoodsLink_ || pageViewOpen_) return;
  svc::AnalyticsReporter::shared()->beginLogPageView(kGoodsPageView);
  pageViewOpen_ = true;
}

void KVWebViewController::viewWillDisappear(bool animated) {
  ui::WebViewController::viewWillDisappear(animated);
  // The view begun, even when the flag changed meanwhile: each begin gets its one end.
  if (!pageViewOpen_) return;
  svc::AnalyticsReporter::shared()->endLogPageView(kGoodsPageView);
  pageViewOpen_ = false;
}

void KVWebViewController::backItemPressed(ui::Control*) {
  // Outside a navigation stack, pressing back does nothing.
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

}  // namespace kv
