#pragma once
// What the share flows share: the app launched as the phone does (its own delegate, window and
// five-tab shell) against the development server, signed in as 林小满 (10086) through Weibo;
// the records the flows share, read from the server; photos brought into the image cache the
// way image views bring them; and what the flows leave behind: the platforms' posts, WeChat's
// requests, the server's events, the banner and the text overlay.
#include <httplib.h>

#include <fstream>
#include <string>

#include "Managers/AccountManager.h"
#include "Managers/GlobalManager.h"
#include "Managers/ShareManager.h"
#include "app/AppDelegate.h"
#include "app/KVTabBarController.h"
#include "base/MessageBannerView.h"
#include "network/KVNetworkConfigManager.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/core/application.h"
#include "services/hud/progress_hud.h"
#include "services/social/stand_in_social_service.h"
#include "services/web_image/web_image_manager.h"
#include "services/wechat/stand_in_wechat_client.h"
#include "share/ShareActionSheet.h"
#include "share/ShareWeiboPopView.h"
#include "tests/app/account/account_test_env.h"
#include "tests/support/dev_server.h"

namespace kvtest {

class ShareTestEnvironment : public NetworkTestEnvironment {
 protected:
  static constexpr const char kMe[] = "10086";

  void SetUp() override {
    NetworkTestEnvironment::SetUp();
    server = startDevServer();
    const std::string origin = server->origin();
    std::ofstream(home() / "settings.json", std::ios::trunc)
        << fnd::Value{{"server", {{"scheme", "http"}, {"host", "127.0.0.1:" + std::to_string(server->port())}}},
                      {"wechat", {{"apiBase", origin}}},
                      // A QQ account nobody has yet, for binding QQ to 林小满.
                      {"social", {{"testAccounts", {{"qq", {{{"uid", "QQ0000NEW1"}, {"screen_name", "小满的QQ"}}}}}}}},
                      {"share", {{"storePageURL", origin + "/app"}, {"downloadLink", origin + "/d"}}}}
               .dump();
    restart();
    // The first launch's intro is another screen's business.
    fnd::UserDefaults::standard()->setBool(kv::UDKeyNameShowAppIntroGame, true);
    app = ui::Application::shared();
    app->setDelegate(std::make_shared<kv::AppDelegate>());
    ASSERT_TRUE(app->launch());
    window = kv::AppDelegate::shared()->window();
    loop.runFor(1);
    loop.runUntilIdle();
  }
  void TearDown() override {
    server.reset();
    NetworkTestEnvironment::TearDown();
  }

  std::shared_ptr<kv::ShareManager> manager() { return kv::ShareManager::sharedManager(); }
  std::shared_ptr<svc::StandInSocialService> social() {
    return std::dynamic_pointer_cast<svc::StandInSocialService>(svc::SocialService::shared());
  }
  std::shared_ptr<svc::StandInWechatClient> wechat() {
    return std::dynamic_pointer_cast<svc::StandInWechatClient>(svc::WechatClient::shared());
  }

  // Signs in as 10086 through Weibo's page, as the login card does.
  void signIn() {
    kv::AccountManager::sharedManager()->loginOAuthWithPlatform("sina", window->rootViewController(), nullptr);
    loop.runFor(1);
    ASSERT_TRUE(social()->authorizeOpenPage(0));
    loop.runFor(1);
    loop.runUntilIdle();
    ASSERT_TRUE(kv::AccountManager::sharedManager()->isAlreadyLogged());
  }
  // Binds the settings' free QQ account to the signed-in user (QZone needs it).
  void bindQQ() {
    auto account = kv::AccountManager::sharedManager();
    account->accountBindWithPlatform("qq", window->rootViewController());
    loop.runFor(1);
    ASSERT_TRUE(social()->authorizeOpenPage(0));
    loop.runFor(3);
    loop.runUntilIdle();
    ASSERT_TRUE(account->hasBindedWithPlatform("qq"));
  }

  // --- Records, as the server sends them to 10086 ---

  fnd::Value api(const std::string& endpoint, fnd::Value parameters) {
    parameters["didudozed"] = kMe;
    parameters["token"] = std::string("sample-token-") + kMe;
    httplib::Client client("127.0.0.1", server->port());
    auto query = fnd::queryString(kv::KVNetworkConfigManager::sharedManager()->encryptParameters(parameters));
    auto res = client.Get(("/api/" + endpoint + "?" + *query).c_str());
    EXPECT_TRUE(res);
    return res ? fnd::Value::parse(res->body, nullptr, false) : fnd::Value();
  }
  std::shared_ptr<kv::PictureModel> picture(const std::string& picid) {
    auto model = kv::PictureModel::fromJSON(api("comment_list", {{"picid", picid}})["data"]["pic_data"]);
    EXPECT_TRUE(model.ok());
    return model.ok() ? *model : nullptr;
  }
  std::shared_ptr<kv::TopicModel> topic(const std::string& keyword) {
    auto model = kv::TopicModel::fromJSON(api("search", {{"type", "theme"}, {"keyword", keyword}})["data"][0]);
    EXPECT_TRUE(model.ok());
    return model.ok() ? *model : nullptr;
  }
  std::shared_ptr<kv::UserModel> user(const std::string& id) {
    auto model = kv::UserModel::fromJSON(api("user_data", {{"get_didudozed", id}})["data"]);
    EXPECT_TRUE(model.ok());
    return model.ok() ? *model : nullptr;
  }

  // Loads `address` through the image manager, as an image view showing it would, so it is in
  // the image cache under its URL. Returns the image.
  gfx::ImagePtr cacheImage(const std::string& address) {
    gfx::ImagePtr loaded;
    bool done = false;
    svc::WebImageManager::sharedManager()->downloadImageWithURL(
        fnd::URL::parse(address).value(), svc::WebImageOption::None, {},
        [&](const gfx::ImagePtr& image, const std::optional<fnd::Error>&, svc::ImageCacheType,
            const std::optional<fnd::URL>&) {
          loaded = image;
          done = true;
        });
    for (int i = 0; i < 100 && !done; ++i) loop.runFor(0.1);
    EXPECT_TRUE(loaded) << address;
    return loaded;
  }
  // The address a picture or topic share looks for on the 375-point screen.
  static std::string screenSized(const kv::Text& address) { return *address + "?imageView/1/w/750/h/750"; }

  // --- Screens and the sheet ---

  std::shared_ptr<ui::NavigationController> homeStack() {
    return std::dynamic_pointer_cast<ui::NavigationController>(
        kv::AppDelegate::shared()->tabBarController()->viewControllers().at(0));
  }
  // Pushes `screen` onto the home tab, as the app's navigation does.
  void showScreen(const ui::ViewControllerPtr& screen) {
    kv::GlobalManager::sharedManager()->pushOnCurrentNavigation(screen);
    loop.runFor(1);
  }
  std::shared_ptr<kv::ShareActionSheet> sheet() { return findViewOfClass<kv::ShareActionSheet>(window); }
  // Taps the item `tag` of the sheet on screen and lets it run (the image is prepared off the
  // main thread first).
  void choose(std::int64_t tag) {
    auto shown = sheet();
    ASSERT_NE(shown, nullptr);
    tap(findView(shown, kv::ShareActionSheet::itemIdentifier(tag)));
    loop.runFor(0.5);
    loop.runUntilIdle();
  }
  // Sends the Weibo card on screen with `text` (its own text when none).
  void sendWeibo(std::optional<std::string> text = std::nullopt) {
    auto card = findViewOfClass<kv::ShareWeiboPopView>(window);
    ASSERT_NE(card, nullptr);
    if (text) card->textView()->setText(*text);
    tap(card->sendButton());
    loop.runFor(1);
    loop.runUntilIdle();
  }
  // WeChat's screen answered as the person would; the answer comes back through the app.
  void answerWechat(bool send) {
    ASSERT_TRUE(send ? wechat()->sendOpenRequest() : wechat()->cancelOpenRequest());
    loop.runFor(1);
    loop.runUntilIdle();
  }

  // --- What the flows leave behind ---

  // The share events 10086 made on the server, newest first: "share" (pictures) and
  // "topic-share".
  std::vector<fnd::Value> shareEvents() {
    std::vector<fnd::Value> out;
    const fnd::Value document = server->storeDocument();
    for (const auto& e : document["events"])
      if (e["actor"] == kMe && (e["kind"] == "share" || e["kind"] == "topic-share")) out.push_back(e);
    return out;
  }
  // The text of the banner on screen, "" for none.
  std::string banner() {
    auto shown = findViewOfClass<kv::MessageBannerView>(window);
    return shown ? shown->text() : "";
  }
  // The text of the overlay on the window, "" for none.
  std::string overlay() {
    auto hud = svc::ProgressHUD::HUDForView(*window);
    return hud ? hud->labelText() : "";
  }

  std::unique_ptr<devserver::DevServer> server;
  std::shared_ptr<ui::Application> app;
  std::shared_ptr<ui::Window> window;
};

}  // namespace kvtest
