/*
 * Runs the settings screen. viewDidLoad builds a grouped table whose cells come from a
 * SettingDataSource and whose taps come back to this controller, so both must agree on the section
 * order in the Section enum. A tap is routed by section and row to a pushed screen, a web page,
 * the share sheet, the store address, feedback, clearing the image cache, or the account flow.
 * Logout goes through an action sheet whose destructive button, handled in clickedButtonAtIndex,
 * ends the session and returns to the home tab.
 */
#include "settings/SettingViewController.h"

#include "Managers/APNSPushManager.h"
#include "Managers/AccountManager.h"
#include "Managers/ShareManager.h"
#include "account/AccountBindViewController.h"
#include "base/ScreenRouter.h"
#include "base/SettingViewCell.h"
#include "permission/PrivateHelperViewController.h"
#include "platform/foundation/settings.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/core/application.h"
#include "services/analytics/analytics_reporter.h"
#include "services/feedback/feedback_service.h"
#include "services/hud/progress_hud.h"
#include "services/web_image/image_cache.h"
#include "web/KVWebViewController.h"

namespace kv {

namespace {

// The header is almost zero, so sections are spaced by the 20-point footers alone.
constexpr double kSectionHeaderHeight = 0.1;
constexpr double kSectionFooterHeight = 20;
constexpr double kTableHeaderHeight = 20;
// The table fills the whole view, so its content is inset to start below the top bars.
constexpr double kTopInset = style::kTopBarsHeight;

// These indexes must match the order of the title groups in SettingDataSource's constructor,
// because taps are routed by them.
enum Section { kShortcuts = 0, kPush = 1, kPublish = 2, kAbout = 3, kMore = 4, kAccount = 5 };

}  // namespace

std::string SettingViewController::helpURL() {
  // The setting is read on every call, so a changed value takes effect at the next tap, and a
  // missing key gives the default.
  return fnd::Settings::shared().text("settings.helpURL", kDefaultHelpURL);
}
std::string SettingViewController::termsURL() {
  return fnd::Settings::shared().text("settings.termsURL", kDefaultTermsURL);
}
std::string SettingViewController::storeReviewURL() {
  return fnd::Settings::shared().text("settings.storeReviewURL", kDefaultStoreReviewURL);
}

void SettingViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  setLeftBackItem();
  // The data source is made here, so the account row reflects whether someone is signed in when
  // the screen loads.
  dataSource_ = std::make_shared<SettingDataSource>();
  tableView_ = std::make_shared<ui::TableView>(view()->bounds(), ui::TableViewStyle::Grouped);
  tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
  tableView_->setContentInset({kTopInset, 0, 0, 0});
  tableView_->setSeparatorColor(kSeparatorColor);
  tableView_->registerClass<SettingViewCell>(SettingDataSource::kCellIdentifier);
  tableView_->registerClass<SettingSwitchViewCell>(SettingDataSource::kSwitchCellIdentifier);
  tableView_->setTableHeaderView(
      std::make_shared<ui::View>(gfx::Rect{0, 0, tableView_->bounds().width(), kTableHeaderHeight}));
  tableView_->setDataSource(dataSource_);
  // This uses shared_from_this, so the controller must already be owned by a shared_ptr when its
  // view loads.
  tableView_->setDelegate(std::static_pointer_cast<SettingViewController>(shared_from_this()));
  view()->addSubview(tableView_);
}

void SettingViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // Only the push section is reloaded, because only its look (switch or help arrow) depends on the
  // system permission, which may have changed while the screen was hidden.
  if (tableView_) (void)tableView_->reloadSections({kPush}, ui::TableViewRowAnimation::None);
  svc::AnalyticsReporter::shared()->beginLogPageView(kPageName);
}

void SettingViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  svc::AnalyticsReporter::shared()->endLogPageView(kPageName);
}

std::optional<double> SettingViewController::heightForHeaderInSection(ui::TableView&, int) {
  return kSectionHeaderHeight;
}

std::optional<double> SettingViewController::heightForFooterInSection(ui::TableView&, int) {
  return kSectionFooterHeight;
}

void SettingViewController::push(const ui::ViewControllerPtr& screen) {
  // Without a navigation controller, the new screen is dropped and nothing is shown.
  if (auto navigation = navigationController()) (void)navigation->pushViewController(screen, true);
}

void SettingViewController::openWebPage(const std::string& address) {
  auto web = std::make_shared<KVWebViewController>(false);
  // An address that is not a URL (a mistyped setting) leaves the page empty.
  auto url = fnd::URL::parse(address);
  web->setURL(url ? std::optional<fnd::URL>(*url) : std::nullopt);
  push(web);
}

void SettingViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  switch (indexPath.section) {
    case kShortcuts:
      // Without a router, rows 0 and 1 do nothing, but row 2 still opens account binding because
      // it does not need the router.
      if (auto router = ScreenRouter::shared(); router && indexPath.row == 0) push(router->favoritesScreen());
      else if (router && indexPath.row == 1) push(router->watermarkLibraryScreen());
      else if (indexPath.row == 2) push(std::make_shared<AccountBindViewController>());
      break;
    case kPush:
      // While notifications are allowed, the row is a switch and a tap does nothing here; the
      // switch's own action changes the preference.
      if (indexPath.row == 0 && !APNSPushManager::sharedManager()->systemNotificationsEnabled())
        push(std::make_shared<PrivateHelperViewController>(0));
      break;
    case kAbout:
      if (indexPath.row == 0) openWebPage(helpURL());
      else if (indexPath.row == 1) ShareManager::sharedManager()->showShareSheetWithZadaredUvu();
      break;
    case kMore:
      // The store address goes to the application to open, not to the in-app web screen.
      if (indexPath.row == 0) ui::Application::shared()->openURL(storeReviewURL());
      else if (indexPath.row == 1) openWebPage(termsURL());
      else if (indexPath.row == 2) svc::FeedbackService::shared()->showFeedback(shared_from_this());
      else if (indexPath.row == 3) clearImageCache();
      break;
    case kAccount:
      // The row's title was chosen when the screen was made: "登录" means nobody was signed in,
      // and there is no session to end.
      if (dataSource_->titleAt(kAccount, 0) == SettingDataSource::kLoginTitle)
        AccountManager::sharedManager()->showLoginPopView();
      else showLogoutSheet();
      break;
    // The publish section holds only switch rows, so its taps, like those of any unknown section,
    // do nothing.
    default: break;
  }
}

void SettingViewController::clearImageCache() {
  auto navigation = navigationController();
  // The progress overlay sits on the navigation controller's view, so without one nothing is
  // cleared.
  if (!navigation) return;
  auto hud = svc::ProgressHUD::showHUDAddedTo(*navigation->view(), true);
  hud->setLabelText(kClearingText);
  hud->setRemoveFromSuperViewOnHide(true);
  // Only the downloaded images go: the server answers, the account and the watermark packs stay.
  auto cache = svc::ImageCache::sharedImageCache();
  // Memory is cleared at once; the disk clear finishes later, and its completion turns the spinner
  // into the "cleared" text and hides it after kClearedDuration.
  cache->clearMemory();
  std::weak_ptr<svc::ProgressHUD> weakHud = hud;
  // The overlay is captured weakly, so if it is already gone when the disk clear ends, nothing is
  // shown.
  cache->clearDisk([weakHud] {
    auto shown = weakHud.lock();
    if (!shown) return;
    shown->setMode(svc::ProgressHUDMode::Text);
    shown->setLabelText(kClearedText);
    shown->hide(true, kClearedDuration);
  });
}

void SettingViewController::showLogoutSheet() {
  auto sheet = std::make_shared<ui::ActionSheet>(std::nullopt, std::string(kCancelTitle),
                                                 std::string(SettingDataSource::kLogoutTitle));
  sheet->setDelegate(std::static_pointer_cast<SettingViewController>(shared_from_this()));
  sheet->showInView(view());
}

void SettingViewController::clickedButtonAtIndex(ui::ActionSheet& actionSheet, int buttonIndex) {
  // Cancel or any other button leaves the session untouched.
  if (buttonIndex != actionSheet.destructiveButtonIndex()) return;
  auto hud = svc::ProgressHUD::showHUDAddedTo(*view(), true);
  hud->setRemoveFromSuperViewOnHide(true);
  auto account = AccountManager::sharedManager();
  // The signed-in flag is cleared before the request is sent, so the app treats the user as signed
  // out while the call is still in flight.
  account->setIsAlreadyLogged(false);
  std::weak_ptr<svc::ProgressHUD> weakHud = hud;
  std::weak_ptr<ui::NavigationController> weakNavigation = navigationController();
  // Success or not, the session is over (the account manager ends it either way): back home.
  account->logoutWithCompletion([weakHud, weakNavigation](bool, const std::optional<fnd::Error>&) {
    if (auto shown = weakHud.lock()) shown->hide(true);
    // The settings are popped without animation, and then the tab bar switches to Home.
    if (auto navigation = weakNavigation.lock()) navigation->popToRootViewController(false);
    if (auto router = ScreenRouter::shared())
      if (const auto tabs = router->tabs()) tabs->setSelectedIndex(static_cast<std::size_t>(ShellTab::Home));
  });
}

}  // namespace kv
