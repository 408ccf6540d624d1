#include "messages/MessageContentView.h"

#include "Managers/AccountManager.h"
#include "Managers/AppConstants.h"
#include "messages/MessageTableViewCell.h"

namespace kv {

std::vector<ListCellClass> MessageContentView::registerClasses() {
  return {ListCellClass::of<MessageTableViewCell>(MessageTableViewCell::kReuseIdentifier)};
}

MessageContentView::MessageContentView(const gfx::Rect& frame) {
  auto model = std::make_shared<MessageViewModel>();
  initTableViewWithFrame<MessageContentView>(frame, model);
  tableView()->setDataSource(model);
  tableView()->setDelegate(model);
  const gfx::EdgeInsets insets{64, 0, 49, 0};
  tableView()->setContentInset(insets);
  tableView()->setScrollIndicatorInsets(insets);
  tableView()->setSeparatorInset({0, MessageTableViewCell::kContentX, 0, 0});
  showRequsetLoadingAnimating();
  showEmptyTextPlaceholder(kEmptyText);
  addRefreshWithType(2, AccountManager::sharedManager()->isAlreadyLogged());

  // The tokens go with this view, so no observer outlives it.
  auto center = fnd::NotificationCenter::defaultCenter();
  observers_.push_back(center->addObserver(NotificationRequestMessageData,
                                           [this](const fnd::Notification& n) { requestMessageDataNotification(n); }));
  observers_.push_back(center->addObserver(notificationLoginSuccess,
                                           [this](const fnd::Notification& n) { loginSuccessNotification(n); }));
}

void MessageContentView::requestMessageDataNotification(const fnd::Notification&) {
  auto model = viewModel();
  model->setRefreshType(kRefreshPullDown);
  model->setIsLoadMore(false);
  model->requestData();
}

void MessageContentView::loginSuccessNotification(const fnd::Notification&) {
  auto model = messageViewModel();
  model->removeAllRows();
  tableView()->reloadData();
  model->setRefreshType(kRefreshPlain);
  model->requestData();
}

}  // namespace kv
