/*
 * Adds, ends and enables the header and footer by number, through the refresh service's functions
 * for the given scroll view.
 */
#include "base/PullToRefresh.h"

#include "services/refresh/refresh_footer.h"
#include "services/refresh/refresh_header.h"

namespace kv {

void addRefreshWithType(ui::ScrollView& scrollView, long type, std::function<void(long)> handler) {
  // Values outside 0 to 2 are ignored.
  if (type < kRefreshHeader || type > kRefreshBoth) return;
  // One shared handler serves both closures; an empty handler is checked and skipped on each
  // trigger.
  auto shared = std::make_shared<std::function<void(long)>>(std::move(handler));
  if (type == kRefreshHeader || type == kRefreshBoth)
    svc::addRefreshHeader(scrollView, [shared] {
      if (*shared) (*shared)(kRefreshHeader);
    });
  if (type == kRefreshFooter || type == kRefreshBoth)
    svc::addRefreshFooter(scrollView, [shared] {
      if (*shared) (*shared)(kRefreshFooter);
    });
}

void stopRefreshing(ui::ScrollView& scrollView, long type) {
  if (type == kRefreshHeader || type == kRefreshBoth)
    if (auto header = svc::refreshHeader(scrollView)) header->endRefreshing();
  if (type == kRefreshFooter || type == kRefreshBoth)
    if (auto footer = svc::refreshFooter(scrollView)) footer->endRefreshing();
}

void setupFooterRefreshEnabled(ui::ScrollView& scrollView, bool enabled) {
  if (auto footer = svc::refreshFooter(scrollView)) {
    // Hidden as well as disabled whenever `enabled` is false.
    footer->setEnabled(enabled);
    footer->setHidden(!enabled);
  }
}

}  // namespace kv
