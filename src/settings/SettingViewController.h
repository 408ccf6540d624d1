#pragma once
// The settings screen ("设置"), pushed from the signed-in user's profile: a grouped table of
// SettingDataSource rows. Its rows open favourites, the watermark library and account binding,
// the notifications help while the system refuses notifications, the help and terms pages, the
// app's share sheet, the store's review page and the feedback screen; they clear the image
// cache, and end the session through the logout sheet (or, signed out, show the login card).
// Main thread only.
#include <memory>
#include <string>

#include "base/BaseViewController.h"
#include "base/Style.h"
#include "platform/ui/controls/action_sheet.h"
#include "platform/ui/lists/table_view.h"
#include "settings/SettingDataSource.h"

namespace kv {

class SettingViewController : public BaseViewController, public ui::TableViewDelegate, public ui::ActionSheetDelegate {
 public:
  static constexpr char kTitle[] = "设置";
  static constexpr char kPageName[] = "设置view";
  static constexpr gfx::Color kSeparatorColor = style::kBackground;
  static constexpr char kClearingText[] = "正在清除";
  static constexpr char kClearedText[] = "清除完成";
  static constexpr double kClearedDuration = 2.0;
  static constexpr char kCancelTitle[] = "取消";

  // The pages the rows open: settings "settings.helpURL", "settings.termsURL" and
  // "settings.storeReviewURL", with these defaults (the store's default is the app's page on
  // the product site, the one the share texts link to, which leads to its store listing).
  static constexpr char kDefaultHelpURL[] = "https://www.kavelin.com/questions";
  static constexpr char kDefaultTermsURL[] = "https://www.kavelin.com/tos";
  static constexpr char kDefaultStoreReviewURL[] = "https://www.kavelin.com/app";
  static std::string helpURL();
  static std::string termsURL();
  static std::string storeReviewURL();

  std::string className() const override { return "SettingViewController"; }

  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<SettingDataSource>& dataSource() const { return dataSource_; }

  // The title, the back item, the data source and the grouped table under the bars.
  void viewDidLoad() override;
  // Reloads the switch section of the push row (the system's permission may have changed
  // meanwhile) and begins the analytics page view; viewWillDisappear ends it.
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // --- ui::TableViewDelegate ---
  std::optional<double> heightForHeaderInSection(ui::TableView& tableView, int section) override;
  std::optional<double> heightForFooterInSection(ui::TableView& tableView, int section) override;
  void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  // --- ui::ActionSheetDelegate ---
  // The logout sheet's "退出登录": ends the session under a progress overlay and, whatever the
  // outcome, returns to the home tab with the settings popped.
  void clickedButtonAtIndex(ui::ActionSheet& actionSheet, int buttonIndex) override;

 private:
  void push(const ui::ViewControllerPtr& screen);
  void openWebPage(const std::string& address);
  void clearImageCache();
  void showLogoutSheet();

  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<SettingDataSource> dataSource_;
};

}  // namespace kv
