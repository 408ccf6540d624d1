/*
 * Installs the app's back item when the view loads. For goods links, it pairs each stay on screen
 * with one analytics page-view begin and end, tracked by pageViewOpen_ so the two always balance.
 * The free helpers accept only absolute http or https addresses with a host, and build the goods
 * shop screen only from such an address.
 */
#include "web/KVWebViewController.h"

#include "base/BaseViewController.h"
#include "platform/foundation/url.h"
#include "platform/foundation/weak_bind.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "services/analytics/analytics_reporter.h"

namespace kv {

KVWebViewController::KVWebViewController(bool showToolbar) { setShowsToolbar(showToolbar); }

void KVWebViewController::viewDidLoad() {
  ui::WebViewController::viewDidLoad();
  navigationItem()->setLeftBarButtonItem(makeBackItem(
      fnd::weakBind(this, [](KVWebViewController& self, ui::Control& sender) { self.backItemPressed(&sender); })));
}

void KVWebViewController::viewWillAppear(bool animated) {
  ui::WebViewController::viewWillAppear(animated);
  // Appearing again without having disappeared begins no second page view.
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
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

bool isWebPageAddress(const Text& address) {
  if (!address) return false;
  const auto url = fnd::URL::parse(*address);
  // A file or javascript scheme fails the scheme test, and "http:foo" fails for its empty host.
  return url && (url->scheme() == "http" || url->scheme() == "https") && !url->host().empty();
}

std::shared_ptr<KVWebViewController> makeGoodsShopPage(const GoodsModel& goods) {
  if (!isWebPageAddress(goods.buy_src)) return nullptr;
  auto web = std::make_shared<KVWebViewController>(true);
  web->setTitle(goods.title.value_or(""));
  // value() cannot fail here: isWebPageAddress has just parsed this same address successfully.
  web->setURL(fnd::URL::parse(*goods.buy_src).value());
  web->setIsGoodsLink(true);
  return web;
}

}  // namespace kv
