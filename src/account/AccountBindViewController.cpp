/*
 * Builds the account-binding screen. On load it sets up a grouped table with this controller as
 * data source and delegate, then asks "account_status" under a progress overlay and turns the
 * answer's accounts into rows. Each row's switch carries its account type as tag, and a change
 * goes to switchyChange. That asks the AccountManager to bind or unbind the platform and installs
 * a completion that shows the result and enables the switch again. After a successful unbind, the
 * main account's platform becomes the next login platform.
 */
#include "account/AccountBindViewController.h"

#include "Managers/AccountManager.h"
#include "base/SettingViewCell.h"
#include "network/KVHTTPRequest.h"
#include "platform/foundation/weak_bind.h"
#include "services/hud/progress_hud.h"

namespace kv {

const char* AccountBindViewController::titleOfAccountType(std::int64_t accountType) {
  switch (accountType) {
    case 0: return "新浪微博";
    case 1: return "QQ";
    case 2: return "微信";
    // Any type other than 0, 1 or 2 gives the empty title.
    default: return "";
  }
}

void AccountBindViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setLeftBackItem();
  setTitle(kTitle);
  tableView_ = std::make_shared<ui::TableView>(view()->bounds(), ui::TableViewStyle::Grouped);
  tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
  tableView_->setContentInset({64, 0, 0, 0});
  tableView_->setSeparatorColor(kSeparatorColor);
  tableView_->setAllowsSelection(false);
  tableView_->registerClass<SettingSwitchViewCell>(kCellIdentifier);
  tableView_->setTableHeaderView(std::make_shared<ui::View>(gfx::Rect{0, 0, view()->bounds().width(), 20}));
  // Handing the table a shared pointer to itself needs this controller to be owned by a shared_ptr
  // by the time its view loads.
  auto self = std::static_pointer_cast<AccountBindViewController>(shared_from_this());
  tableView_->setDataSource(self);
  tableView_->setDelegate(self);
  view()->addSubview(tableView_);
  requestAccountStatus();
}

void AccountBindViewController::requestAccountStatus() {
  auto hud = svc::ProgressHUD::showHUDAddedTo(*view(), true);
  hud->setRemoveFromSuperViewOnHide(true);
  statusRequest_ = std::make_shared<KVHTTPRequest>(ModelClassTable{{"account_status", &AccountBindModel::classInfo()}});
  auto manager = AccountManager::sharedManager();
  auto weak = fnd::weakFrom(this);
  std::weak_ptr<svc::ProgressHUD> weakHud = hud;
  // The overlay is hidden on success and on failure alike, through a weak pointer, so an overlay
  // already removed is not touched.
  auto hideHud = [weakHud] {
    if (auto shown = weakHud.lock()) shown->hide(true);
  };
  // The sign-in parameters are the AccountManager's user data, or an empty object when there is
  // none.
  statusRequest_->getRequest<AccountBindModel>(
      "account_status", manager->userData().value_or(fnd::Value::object()),
      [weak, hideHud](const std::shared_ptr<AccountBindModel>& answer) {
        hideHud();
        auto self = weak.lock();
        // The overlay is already hidden here, but an answer without accounts, or a screen already
        // gone, changes neither the AccountManager's table nor the rows.
        if (!self || answer->accounts.empty()) return;
        AccountManager::sharedManager()->updateBindAccounts(answer->accounts);
        self->dataSource_.assign(answer->accounts.begin(), answer->accounts.end());
        self->tableView_->reloadData();
      },
      [hideHud](const fnd::Error&) { hideHud(); });
}

int AccountBindViewController::numberOfRowsInSection(ui::TableView&, int) {
  return static_cast<int>(dataSource_.size());
}

std::shared_ptr<ui::TableViewCell> AccountBindViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                    const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<SettingSwitchViewCell>(
      tableView.dequeueReusableCellWithIdentifier(kCellIdentifier));
  // A cell that is not a SettingSwitchViewCell, or a row outside dataSource_, is returned
  // unfilled.
  if (!cell || indexPath.row < 0 || indexPath.row >= static_cast<int>(dataSource_.size())) return cell;
  const auto& account = dataSource_[indexPath.row];
  cell->accessoryIndicator()->setHidden(true);
  cell->setTitle(account ? titleOfAccountType(account->account_type) : "");
  const bool isMain = account && account->is_main;
  // The main account's row shows "主账号" in place of a switch.
  cell->detailTextLabel()->setText(isMain ? kMainAccountText : "");
  cell->detailTextLabel()->setHidden(!isMain);
  auto switchy = cell->switchy();
  switchy->setHidden(isMain);
  switchy->setOn(account && account->has_binded);
  switchy->setEnabled(true);
  // A null account leaves the switch with tag -1.
  switchy->setTag(account ? static_cast<int>(account->account_type) : -1);
  // Cells are reused, so the action this controller put on the switch earlier is removed first;
  // without that, one change would call switchyChange once per reuse.
  switchy->removeActions(this, ui::ControlEvent::ValueChanged);
  auto weak = fnd::weakFrom(this);
  switchy->addAction(this, ui::ControlEvent::ValueChanged, [weak](ui::Control& control) {
    auto self = weak.lock();
    if (auto changed = dynamic_cast<ui::Switch*>(&control); self && changed) self->switchyChange(*changed);
  });
  cell->setNeedsLayout();
  return cell;
}

void AccountBindViewController::switchyChange(ui::Switch& switchy) {
  const char* platform = AccountPlatformOfType(switchy.tag());
  // A row the app has no platform for: nothing to bind or unbind, the switch goes back.
  if (!platform) {
    switchy.setOn(!switchy.isOn());
    return;
  }
  // The switch stays disabled until the AccountManager's completion sets it.
  switchy.setEnabled(false);
  // The handlers hold the switch weakly: the row may be gone when the answer comes.
  std::weak_ptr<ui::Switch> weakSwitch = std::static_pointer_cast<ui::Switch>(switchy.shared_from_this());
  auto manager = AccountManager::sharedManager();
  if (switchy.isOn()) {
    manager->accountBindWithPlatform(platform, shared_from_this());
    // Turning a switch on ends with it on only when the bind succeeded.
    manager->setAccountBindCompletionBlock([weakSwitch](bool success, const std::optional<fnd::Error>&) {
      if (auto s = weakSwitch.lock()) {
        s->setOn(success);
        s->setEnabled(true);
      }
    });
    return;
  }
  manager->unbindAccountWithPlatform(platform);
  auto weak = fnd::weakFrom(this);
  manager->setAccountUnbindCompletionBlock([weakSwitch, weak](bool success, const std::optional<fnd::Error>&) {
    if (auto s = weakSwitch.lock()) {
      // Turning a switch off leaves it off only when the unbind succeeded; otherwise it goes back
      // on.
      s->setOn(!success);
      s->setEnabled(true);
    }
    auto self = weak.lock();
    if (!success || !self) return;
    // The first main account among the rows names the next login platform, and the loop stops at
    // it even when its type has no platform.
    for (const auto& account : self->dataSource_) {
      if (!account || !account->is_main) continue;
      if (const char* main = AccountPlatformOfType(account->account_type))
        AccountManager::sharedManager()->setupNextLoginPlatform(main);
      break;
    }
  });
}

}  // namespace kv
