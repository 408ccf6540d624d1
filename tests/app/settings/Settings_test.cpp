// The settings screen against a recording loopback server: its rows and what each opens, the
// switches and the preferences they keep (across a restart), the push row while the phone
// refuses notifications, clearing the image cache, logout (cancelled, confirmed, failed) and
// the signed-out last row.
#include <gtest/gtest.h>

#include "Managers/APNSPushManager.h"
#include "Managers/GlobalManager.h"
#include "account/AccountBindViewController.h"
#include "account/LoginPopView.h"
#include "base/SettingViewCell.h"
#include "network/KVHTTPRequest.h"
#include "network/KVHTTPSessionManager.h"
#include "permission/PrivateHelperViewController.h"
#include "platform/foundation/files.h"
#include "platform/graphics/image.h"
#include "platform/ui/controls/action_sheet.h"
#include "profile/FavoriteViewController.h"
#include "services/hud/progress_hud.h"
#include "services/web_image/image_cache.h"
#include "share/ShareActionSheet.h"
#include "tests/app/settings/settings_test_env.h"
#include "tests/support/dev_server.h"
#include "watermark/WatermarkLibraryViewController.h"
#include "web/KVWebViewController.h"

namespace {

using kv::SettingDataSource;
using kv::SettingViewController;

class SettingsTest : public kvtest::SettingsTestEnvironment {
 protected:
  std::shared_ptr<kv::SettingViewCell> cell(const SettingViewController& settings, int section, int row) {
    auto table = settings.tableView();
    const ui::IndexPath path = ui::IndexPath::forRow(row, section);
    table->scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::Middle, false);
    window->layoutIfNeeded();
    return std::dynamic_pointer_cast<kv::SettingViewCell>(table->cellForRowAtIndexPath(path));
  }
  void select(SettingViewController& settings, int section, int row) {
    settings.didSelectRowAtIndexPath(*settings.tableView(), ui::IndexPath::forRow(row, section));
    loop.runFor(1);
    window->layoutIfNeeded();
  }
  // Turns the row's switch to `on` as a finger does: the value changes, then the action runs.
  void flip(const std::shared_ptr<kv::SettingViewCell>& row, bool on) {
    auto switchRow = std::dynamic_pointer_cast<kv::SettingSwitchViewCell>(row);
    ASSERT_TRUE(switchRow);
    switchRow->switchy()->setOn(on);
    switchRow->switchy()->sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
  }
  // A new launch whose settings send the help and terms rows to `origin`'s "/questions" and
  // "/tos" (tests reach nothing beyond this machine).
  void pointHelpAndTermsAt(const std::string& origin) {
    auto text = fnd::files::read(home() / "settings.json");
    ASSERT_TRUE(text.ok());
    fnd::Value file = fnd::Value::parse(*text);
    file["settings"]["helpURL"] = origin + "/questions";
    file["settings"]["termsURL"] = origin + "/tos";
    ASSERT_TRUE(fnd::files::writeAtomically(home() / "settings.json", file.dump()).ok());
    launch();
  }
  // The settings popped and opened again from the profile.
  std::shared_ptr<SettingViewController> reopenSettings() {
    navigation->popViewController(false);
    auto settings = std::make_shared<SettingViewController>();
    EXPECT_TRUE(navigation->pushViewController(settings, false));
    settle();
    return settings;
  }
  std::shared_ptr<ui::ActionSheet> sheet() { return kvtest::findViewOfClass<ui::ActionSheet>(window); }
  std::shared_ptr<svc::ProgressHUD> hud(const ui::View& on) { return svc::ProgressHUD::HUDForView(on); }
  void allowNotifications() {
    kv::APNSPushManager::sharedManager()->registerUserNotification();
    loop.runUntilIdle();
  }
};

// Every row: its title and cell, its switch's tag, and what a tap opens.
TEST_F(SettingsTest, TheRowsTheirSwitchesAndWhatATapOpens) {
  // The product's pages unless the settings say otherwise; here the development server's.
  EXPECT_EQ(SettingViewController::helpURL(), "https://www.kavelin.com/questions");
  EXPECT_EQ(SettingViewController::termsURL(), "https://www.kavelin.com/tos");
  auto site = kvtest::startDevServer();
  pointHelpAndTermsAt(site->origin());
  allowNotifications();
  auto settings = openSettings();
  EXPECT_EQ(settings->title(), "设置");
  auto table = settings->tableView();
  EXPECT_EQ(table->style(), ui::TableViewStyle::Grouped);
  EXPECT_EQ(table->contentInset().top, 64);
  EXPECT_EQ(table->numberOfSections(), 6);
  EXPECT_EQ(table->rectForHeaderInSection(2).height(), 0.1);
  EXPECT_EQ(table->rectForFooterInSection(2).height(), 20);

  enum class Opens { Nothing, Screen, Web, Share, Store, Feedback, Clearing, LogoutSheet };
  struct Row {
    int section, row;
    std::string title;
    int tag;  // 0: no switch
    Opens opens;
    std::string screen;  // the screen's class, or the web page
    std::string pageTitle = {};
  };
  const Row rows[] = {
      {0, 0, "我的收藏", 0, Opens::Screen, "FavoriteViewController"},
      {0, 1, "水印库", 0, Opens::Screen, "WatermarkLibraryViewController"},
      {0, 2, "账号绑定", 0, Opens::Screen, "AccountBindViewController"},
      {1, 0, "消息推送", 1000, Opens::Nothing, ""},
      {1, 1, "分享地理位置", 1001, Opens::Nothing, ""},
      {2, 0, "保持水印照片到相册", 1002, Opens::Nothing, ""},
      {2, 1, "分享明信片样式到微信", 1003, Opens::Nothing, ""},
      {3, 0, "Kavelin帮助（v1.0.0）", 0, Opens::Web, site->origin() + "/questions", "常见问题"},
      {3, 1, "分享Kavelin给好友", 0, Opens::Share, ""},
      {4, 0, "去AppStore给五星好评", 0, Opens::Store, ""},
      {4, 1, "用户条款", 0, Opens::Web, site->origin() + "/tos", "用户条款"},
      {4, 2, "我要吐槽", 0, Opens::Feedback, ""},
      {4, 3, "清除缓存", 0, Opens::Clearing, ""},
      {5, 0, "退出登录", 0, Opens::LogoutSheet, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.title);
    EXPECT_EQ(table->numberOfRowsInSection(r.section), r.section == 0 || r.section == 4 ? (r.section ? 4 : 3)
                                                       : r.section == 5                 ? 1
                                                                                        : 2);
    auto row = cell(*settings, r.section, r.row);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->title(), r.title);
    auto switchRow = std::dynamic_pointer_cast<kv::SettingSwitchViewCell>(row);
    EXPECT_EQ(switchRow != nullptr, r.tag != 0);
    if (switchRow) {
      EXPECT_EQ(switchRow->switchy()->tag(), r.tag);
      EXPECT_FALSE(switchRow->switchy()->isHidden());
      EXPECT_TRUE(row->accessoryIndicator()->isHidden());
      EXPECT_EQ(row->selectionStyle(), ui::TableViewCellSelectionStyle::None);
    } else {
      EXPECT_FALSE(row->accessoryIndicator()->isHidden());
    }

    const size_t screens = navigation->viewControllers().size();
    const size_t opened = ui::Application::shared()->openedURLs().size();
    select(*settings, r.section, r.row);
    auto front = top();
    switch (r.opens) {
      case Opens::Nothing:
        EXPECT_EQ(front, settings);
        EXPECT_FALSE(sheet());
        break;
      case Opens::Screen:
        ASSERT_TRUE(front);
        EXPECT_EQ(front->className(), r.screen);
        break;
      case Opens::Web: {
        auto web = std::dynamic_pointer_cast<kv::KVWebViewController>(front);
        ASSERT_TRUE(web);
        EXPECT_FALSE(web->showsToolbar());
        ASSERT_TRUE(web->URL());
        EXPECT_EQ(web->URL()->absoluteString(), r.screen);
        // Opened without a title, the screen shows the page's own.
        loop.runUntilIdle();
        EXPECT_TRUE(web->loadFailedView()->isHidden());
        EXPECT_EQ(web->title(), r.pageTitle);
        break;
      }
      case Opens::Share: EXPECT_TRUE(kvtest::findViewOfClass<kv::ShareActionSheet>(window)); break;
      case Opens::Store:
        ASSERT_EQ(ui::Application::shared()->openedURLs().size(), opened + 1);
        EXPECT_EQ(ui::Application::shared()->openedURLs().back(), SettingViewController::kDefaultStoreReviewURL);
        break;
      case Opens::Feedback:
        ASSERT_TRUE(settings->presentedViewController());
        settings->dismissViewController(false);
        break;
      case Opens::Clearing: EXPECT_TRUE(hud(*navigation->view())); break;
      case Opens::LogoutSheet:
        ASSERT_TRUE(sheet());
        EXPECT_EQ(sheet()->title(), std::nullopt);
        EXPECT_EQ(sheet()->buttonTitleAtIndex(sheet()->destructiveButtonIndex()), "退出登录");
        EXPECT_EQ(sheet()->buttonTitleAtIndex(sheet()->cancelButtonIndex()), "取消");
        sheet()->clickButtonAtIndex(sheet()->cancelButtonIndex());
        break;
    }
    // Back to the settings for the next row; whatever it left on screen goes.
    loop.runFor(3);
    if (auto share = kvtest::findViewOfClass<kv::ShareActionSheet>(window)) share->removeFromSuperview();
    while (navigation->viewControllers().size() > screens) navigation->popViewController(false);
    settle();
  }
  EXPECT_TRUE(kv::AccountManager::sharedManager()->isAlreadyLogged()) << "the sheet was cancelled";
}

// Offline, the help and terms pages say they did not load rather than staying blank.
TEST_F(SettingsTest, OfflineTheHelpAndTermsPagesSayTheyDidNotLoad) {
  pointHelpAndTermsAt("http://127.0.0.1:" + std::to_string(kvtest::TestServer::closedPort()));
  auto settings = openSettings();
  struct Page {
    int section, row;
    const char* path;
  };
  for (const Page& p : {Page{3, 0, "/questions"}, Page{4, 1, "/tos"}}) {
    SCOPED_TRACE(p.path);
    select(*settings, p.section, p.row);
    loop.runUntilIdle();
    auto web = std::dynamic_pointer_cast<kv::KVWebViewController>(top());
    ASSERT_TRUE(web);
    EXPECT_EQ(web->URL()->path(), p.path);
    EXPECT_FALSE(web->loadFailedView()->isHidden());
    EXPECT_EQ(web->loadFailedView()->titleForState(ui::ControlStates::Normal), ui::WebViewController::kLoadFailedText);
    navigation->popViewController(false);
    settle();
  }
}

// A switch writes its preference at once; the settings show it again after a restart of the
// app on the same home, and the app-wide managers read it.
TEST_F(SettingsTest, ASwitchKeepsItsPreferenceAcrossARestart) {
  allowNotifications();
  struct Case {
    int section, row;
    const char* key;
    bool (*read)();
  };
  const Case cases[] = {
      {1, 0, "UDKeyNamePushNotification",
       [] { return kv::APNSPushManager::sharedManager()->userNotificationsEnabled(); }},
      {1, 1, "UDKeyNameShareLocation", [] { return kv::GlobalManager::sharedManager()->shareLocationEnabled(); }},
      {2, 0, "UDKeyNameSaveWaterToAlbum", [] { return kv::GlobalManager::sharedManager()->saveWaterToAlbumEnabled(); }},
      {2, 1, "UDKeyNameShareMediaToWechat",
       [] { return kv::GlobalManager::sharedManager()->shareMediaToWechatEnabled(); }},
  };
  openSettings();
  // With the app's delegate in place the device token registers, which turns pushes on.
  allowNotifications();
  auto settings = reopenSettings();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    auto row = std::dynamic_pointer_cast<kv::SettingSwitchViewCell>(cell(*settings, c.section, c.row));
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->switchy()->isOn()) << "on until turned off (pushes: once registered)";
    flip(row, false);
    EXPECT_FALSE(c.read());
    EXPECT_EQ(defaults()->boolForKey(c.key), false);
    EXPECT_FALSE(defaults()->objectForKey(c.key).is_null());
  }

  // The same run, the settings opened again; then a new launch on the same home.
  settings = reopenSettings();
  for (const Case& c : cases)
    EXPECT_FALSE(
        std::dynamic_pointer_cast<kv::SettingSwitchViewCell>(cell(*settings, c.section, c.row))->switchy()->isOn())
        << c.key;
  launch();
  allowNotifications();
  settings = openSettings();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_FALSE(c.read());
    auto row = std::dynamic_pointer_cast<kv::SettingSwitchViewCell>(cell(*settings, c.section, c.row));
    EXPECT_FALSE(row->switchy()->isOn());
    flip(row, true);
    EXPECT_TRUE(c.read());
  }
}

// While the phone does not let the app alert, the push row shows an arrow and opens the help;
// once allowed there, the row shows its switch again when the user comes back.
TEST_F(SettingsTest, ThePushRowLeadsToTheHelpUntilTheSystemAllowsNotifications) {
  auto settings = openSettings();
  auto row = std::dynamic_pointer_cast<kv::SettingSwitchViewCell>(cell(*settings, 1, 0));
  ASSERT_TRUE(row);
  EXPECT_TRUE(row->switchy()->isHidden());
  EXPECT_FALSE(row->accessoryIndicator()->isHidden());
  EXPECT_EQ(row->selectionStyle(), ui::TableViewCellSelectionStyle::Default);
  select(*settings, 1, 0);
  auto help = std::dynamic_pointer_cast<kv::PrivateHelperViewController>(top());
  ASSERT_TRUE(help);
  EXPECT_EQ(help->privateType(), 0);

  allowNotifications();
  navigation->popViewController(false);
  settle();
  row = std::dynamic_pointer_cast<kv::SettingSwitchViewCell>(cell(*settings, 1, 0));
  EXPECT_FALSE(row->switchy()->isHidden());
  EXPECT_TRUE(row->accessoryIndicator()->isHidden());
  select(*settings, 1, 0);
  EXPECT_EQ(top(), settings) << "a shown switch's row opens nothing";
}

// "清除缓存": "正在清除" until the image cache's disk is empty, then "清除完成" for 2 s; the
// answer cache keeps its answers.
TEST_F(SettingsTest, ClearingTheCacheEmptiesTheImageCacheOnly) {
  auto settings = openSettings();
  auto cache = svc::ImageCache::sharedImageCache();
  auto image = gfx::Image::named("cell_accessory_indicator");
  cache->storeImage(image, "http://127.0.0.1:1/images/a.jpg");
  loop.runUntilIdle();
  ASSERT_EQ(cache->diskCount(), 1u);
  // The answer cache holds what the profile stored on its way here.
  auto answers = kv::KVHTTPSessionManager::levelDB();
  ASSERT_TRUE(answers);
  ASSERT_TRUE(answers->put("probe", Value{{"raw", "kept"}}).ok());

  select(*settings, 4, 3);
  auto overlay = svc::ProgressHUD::allHUDsForView(*navigation->view());
  ASSERT_EQ(overlay.size(), 1u);
  EXPECT_EQ(overlay[0]->labelText(), "清除完成");
  EXPECT_EQ(overlay[0]->mode(), svc::ProgressHUDMode::Text);
  EXPECT_EQ(cache->diskCount(), 0u);
  EXPECT_FALSE(cache->imageFromMemoryCacheForKey("http://127.0.0.1:1/images/a.jpg"));
  loop.runFor(0.5);
  EXPECT_TRUE(overlay[0]->isShowing()) << "2 s in all";
  loop.runFor(1.5);
  loop.runFor(svc::ProgressHUD::kFadeDuration);
  EXPECT_FALSE(overlay[0]->superview());
  EXPECT_TRUE(answers->has("probe"));
}

// While the disk empties the overlay reads "正在清除" and stays up.
TEST_F(SettingsTest, TheClearingOverlayWaitsForTheDisk) {
  auto settings = openSettings();
  settings->didSelectRowAtIndexPath(*settings->tableView(), ui::IndexPath::forRow(3, 4));
  auto overlay = hud(*navigation->view());
  ASSERT_TRUE(overlay);
  EXPECT_EQ(overlay->labelText(), "正在清除");
  EXPECT_EQ(overlay->mode(), svc::ProgressHUDMode::Indeterminate);
  loop.runUntilIdle();
  EXPECT_EQ(overlay->labelText(), "清除完成");
}

// Logout: the sheet's "退出登录" ends the session under an overlay, pops the settings and shows
// the home tab, also when the server fails (the session ends either way).
TEST_F(SettingsTest, LogoutReturnsHomeSignedOutWhateverTheServerSays) {
  for (bool serverFails : {false, true}) {
    SCOPED_TRACE(serverFails ? "the server fails" : "the server agrees");
    launch();
    if (serverFails)
      server.on("/api/user_data", [](const kvtest::RecordingServer::Request& r) {
        if (r.params.count("accountAction")) return kvtest::RecordingServer::json({{"status", false}}, 500);
        return kvtest::RecordingServer::json({{"status", true}, {"data", kvtest::sampleUser()}});
      });
    else serveUserData();
    auto settings = openSettings();
    select(*settings, 5, 0);
    ASSERT_TRUE(sheet());
    server.clear();
    sheet()->clickButtonAtIndex(sheet()->destructiveButtonIndex());
    EXPECT_TRUE(hud(*settings->view()));
    EXPECT_FALSE(kv::AccountManager::sharedManager()->isAlreadyLogged());
    settle();
    EXPECT_EQ(server.requests("/api/user_data").size(), 1u);
    EXPECT_FALSE(kv::AccountManager::sharedManager()->userModel());
    EXPECT_EQ(navigation->viewControllers().size(), 1u) << "the settings popped";
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    EXPECT_FALSE(hud(*settings->view()));
  }
}

// Signed out, the last row reads "登录" and shows the login card, not the logout sheet.
TEST_F(SettingsTest, SignedOutTheLastRowShowsTheLoginCard) {
  auto settings = openSettings(false);
  EXPECT_EQ(cell(*settings, 5, 0)->title(), "登录");
  select(*settings, 5, 0);
  EXPECT_FALSE(sheet());
  EXPECT_TRUE(kvtest::findViewOfClass<kv::LoginPopView>(window));
}

}  // namespace
