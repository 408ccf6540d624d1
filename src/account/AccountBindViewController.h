#pragma once
// The account-binding screen ("账号绑定"): the signed-in account's Weibo, QQ and WeChat accounts
// from "account_status", one grouped row each. The main account reads "主账号"; every other row
// has a switch that binds (on) or unbinds (off) its platform's account through the
// AccountManager, disabled while that runs and then showing the result. Main thread only.
#include <memory>
#include <vector>

#include "base/BaseViewController.h"
#include "base/Style.h"
#include "models/RecordModels.h"
#include "platform/ui/controls/switch.h"
#include "platform/ui/lists/table_view.h"

namespace kv {

class KVHTTPRequest;

class AccountBindViewController : public BaseViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate {
 public:
  static constexpr const char kTitle[] = "账号绑定";
  static constexpr const char kCellIdentifier[] = "AccountBindCellIdentifier";
  static constexpr const char kMainAccountText[] = "主账号";
  static constexpr gfx::Color kSeparatorColor = style::kBackground;

  // The title of an account type's row: "新浪微博", "QQ", "微信"; "" for any other type.
  static const char* titleOfAccountType(std::int64_t accountType);

  std::string className() const override { return "AccountBindViewController"; }

  // The back item, the title, the grouped table (under the bars: inset 64 at the top), then
  // requestAccountStatus.
  void viewDidLoad() override;
  // Asks "account_status" with the sign-in parameters under the progress overlay; an answer
  // with accounts fills the AccountManager's table and this screen's rows.
  void requestAccountStatus();
  // A row's switch changed: binds or unbinds the platform of its tag (the account type), the
  // switch disabled until the result sets it. A type without a platform starts nothing: the
  // switch goes back.
  void switchyChange(ui::Switch& switchy);

  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::vector<std::shared_ptr<AccountModel>>& dataSource() const { return dataSource_; }

  // --- ui::TableViewDataSource ---
  int numberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;

 private:
  std::shared_ptr<ui::TableView> tableView_;
  std::vector<std::shared_ptr<AccountModel>> dataSource_;
  std::shared_ptr<KVHTTPRequest> statusRequest_;
};

}  // namespace kv
