/*
 * Sets up the home activity list: one registered cell type, a table whose view model is both data
 * source and delegate, top and bottom insets, a loading animation, an empty placeholder and
 * pull-to-refresh. requestData asks the model for a plain, non-load-more request.
 */
#include "feeds/cells/HomeActivityView.h"

#include "Managers/AccountManager.h"
#include "feeds/cells/HomeActivityViewCell.h"

namespace kv {

std::vector<ListCellClass> HomeActivityView::registerClasses() {
  return {ListCellClass::of<HomeActivityViewCell>(HomeActivityViewCell::kReuseIdentifier)};
}

HomeActivityView::HomeActivityView(const gfx::Rect& frame) {
  auto model = std::make_shared<HomeActivityViewModel>();
  initTableViewWithFrame<HomeActivityView>(frame, model);
  tableView()->setDataSource(model);
  tableView()->setDelegate(model);
  // 64 points at the top and 49 at the bottom, applied to content and scroll indicators alike.
  const gfx::EdgeInsets insets{64, 0, 49, 0};
  tableView()->setContentInset(insets);
  tableView()->setScrollIndicatorInsets(insets);
  showRequsetLoadingAnimating();
  showEmptyTextPlaceholder(kEmptyText);
  addRefreshWithType(2, AccountManager::sharedManager()->isAlreadyLogged());
}

void HomeActivityView::requestData() {
  auto model = viewModel();
  model->setRefreshType(kRefreshPlain);
  // Both settings are made before requestData, so that call sees them.
  model->setIsLoadMore(false);
  model->requestData();
}

}  // namespace kv
