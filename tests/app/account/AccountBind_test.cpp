// Binding and unbinding social accounts: the account-binding screen's switches, what each
// request sends, its overlay, its handler and the switch afterwards; a WeChat bind and its union
// id; the screen against the development server.
#include "account/AccountBindViewController.h"

#include <gtest/gtest.h>

#include <atomic>

#include "app/ServerSettings.h"
#include "base/KVNavigationController.h"
#include "base/SettingViewCell.h"
#include "platform/foundation/files.h"
#include "platform/foundation/sandbox.h"
#include "platform/net/level_db.h"
#include "platform/render/view_tree_dump.h"
#include "services/hud/progress_hud.h"
#include "tests/app/account/account_test_env.h"
#include "tests/support/dev_server.h"
#include "tests/ui/control_test_support.h"

namespace {

using fnd::Value;
using kv::AccountBindViewController;
using kv::AccountManager;
using kvtest::RecordingServer;
using kvtest::RevocationRefusingService;

// The binding screen in a navigation controller as `window`'s root, its rows loaded.
std::shared_ptr<AccountBindViewController> openBindScreen(ui::Window& window) {
  auto screen = std::make_shared<AccountBindViewController>();
  auto navigation = std::make_shared<kv::KVNavigationController>();
  navigation->setViewControllers({screen}, false);
  window.setRootViewController(navigation);
  fnd::RunLoop::main().runFor(1);
  fnd::RunLoop::main().runUntilIdle();
  window.layoutIfNeeded();
  return screen;
}

class AccountBindTest : public kvtest::AccountTestEnvironment {
 protected:
  void SetUp() override {
    AccountTestEnvironment::SetUp();
    refusing = std::make_shared<RevocationRefusingService>();
    svc::SocialService::setShared(refusing);
    // Weibo is the main account, QQ is free, WeChat is bound; a fourth kind the app has no
    // platform for.
    server.on("/api/account_status",
              RecordingServer::json(
                  {{"status", true},
                   {"data",
                    {{"accounts",
                      {{{"account_id", "2810375501"}, {"account_type", 0}, {"is_main", true}, {"has_binded", true}},
                       {{"account_id", ""}, {"account_type", 1}, {"is_main", false}, {"has_binded", false}},
                       {{"account_id", "UNION-1"}, {"account_type", 2}, {"is_main", false}, {"has_binded", true}},
                       {{"account_id", "x"}, {"account_type", 7}, {"is_main", false}, {"has_binded", false}}}}}}}));
    signIn("sina");
  }

  std::shared_ptr<AccountBindViewController> openScreen() { return openBindScreen(*window); }
  static std::shared_ptr<kv::SettingSwitchViewCell> row(const std::shared_ptr<AccountBindViewController>& screen,
                                                        int index) {
    return std::dynamic_pointer_cast<kv::SettingSwitchViewCell>(screen->tableView()->cellForRowAtIndexPath({0, index}));
  }
  // The text of the overlay on the window, "" when none shows.
  std::string overlay() {
    auto hud = svc::ProgressHUD::HUDForView(*window);
    return hud ? hud->labelText() : "";
  }

  std::shared_ptr<RevocationRefusingService> refusing;
};

TEST_F(AccountBindTest, EachOutcomeOfABindOrUnbindWithItsRequestOverlayHandlerAndSwitch) {
  const Value storedWechat = {{"username", "微信测试用户"},
                              {"gender", "m"},
                              {"account_type", "2"},
                              {"bind_wechat_unionid", "UNION-1"},
                              {"bind_wechat_openid", "oKv3x0wTestOpenId0001"},
                              {"bind_wechat_token", "wechat-token"}};
  auto code = [](const char* c) { return RecordingServer::json({{"status", true}, {"code", c}, {"message", "m"}}); };
  const RecordingServer::Reply broken{500, "oops", "text/plain"};
  enum Kind { Bind, Unbind };
  struct Case {
    const char* what;
    Kind kind;
    std::function<void()> arrange;
    bool sent;  // an "account_action" request went out
    const char* overlay;
    bool success, error;
    bool switchOn;
  };
  const Case cases[] = {
      {"bind 030", Bind, [&] { server.on("/api/account_action", code("030")); }, true, "账号绑定成功", true, false,
       true},
      {"bind, another code", Bind, [&] { server.on("/api/account_action", code("031")); }, true,
       "绑定失败，已经绑定了其他Kavelin账号", false, false, false},
      {"bind, no answer", Bind, [&] { server.on("/api/account_action", broken); }, true, "绑定失败，请稍后再试", false,
       true, false},
      {"unbind, revocation refused", Unbind, [&] { refusing->refuse = true; }, false, "解绑失败，取消授权失败", false,
       false, true},
      {"unbind 032", Unbind, [&] { server.on("/api/account_action", code("032")); }, true, "账号解除绑定成功", true,
       false, false},
      {"unbind 033", Unbind, [&] { server.on("/api/account_action", code("033")); }, true, "解绑失败，不能解绑主账号",
       false, false, true},
      {"unbind, another code", Unbind, [&] { server.on("/api/account_action", code("099")); }, true,
       "解绑失败，请稍后再试", false, false, true},
      {"unbind, nothing stored", Unbind, [&] { ASSERT_TRUE(manager()->levelDB()->remove("wxsession").ok()); }, false,
       "解绑失败，请稍后再试", false, false, true},
      {"unbind, no answer", Unbind, [&] { server.on("/api/account_action", broken); }, true, "解绑失败，请稍后再试",
       false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // QQ granted and never bound here; WeChat's bind stored; the next quiet re-login on QQ.
    window->setRootViewController(root);  // where the grants' pages go
    refusing->refuse = false;
    authorize("qq");
    authorize("wxsession");
    ASSERT_TRUE(manager()->levelDB()->remove("qq").ok());
    ASSERT_TRUE(manager()->levelDB()->put("wxsession", storedWechat).ok());
    manager()->setupNextLoginPlatform("qq");
    c.arrange();
    auto screen = openScreen();
    server.clear();

    const bool bind = c.kind == Bind;
    auto switchy = row(screen, bind ? 1 : 2)->switchy();
    ASSERT_EQ(switchy->isOn(), !bind);
    switchy->setOn(bind);
    switchy->sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
    EXPECT_FALSE(switchy->isEnabled()) << "disabled while it runs";
    // The screen's handler, with a record of what it hears.
    std::vector<std::pair<bool, bool>> heard;
    auto screenHandler = bind ? manager()->accountBindCompletionBlock() : manager()->accountUnbindCompletionBlock();
    auto recorder = [&heard, screenHandler](bool ok, const std::optional<fnd::Error>& error) {
      heard.emplace_back(ok, error.has_value());
      screenHandler(ok, error);
    };
    bind ? manager()->setAccountBindCompletionBlock(recorder) : manager()->setAccountUnbindCompletionBlock(recorder);
    loop.runFor(0.5);
    loop.runUntilIdle();

    EXPECT_EQ(heard, (std::vector<std::pair<bool, bool>>{{c.success, c.error}}));
    EXPECT_EQ(overlay(), c.overlay);
    EXPECT_EQ(switchy->isOn(), c.switchOn);
    EXPECT_TRUE(switchy->isEnabled());
    auto sent = server.requests("/api/account_action");
    ASSERT_EQ(sent.size(), c.sent ? 1u : 0u);
    if (c.sent) {
      const auto& p = sent[0].params;
      EXPECT_EQ(p.at("didudozed"), "10086");
      EXPECT_EQ(p.at("token"), manager()->userData()->value("token", ""));
      EXPECT_EQ(p.at("type"), bind ? "1" : "0");
      if (bind) {
        EXPECT_EQ(p.at("account_type"), "1");
        EXPECT_EQ(p.at("bind_qq_id"), "8E1F0C3A52D94B1E");
        EXPECT_FALSE(p.at("bind_qq_token").empty());
        EXPECT_EQ(p.at("username"), "QQ测试用户");
      } else {
        for (const auto& [key, value] : storedWechat.items()) EXPECT_EQ(p.at(key), value) << key;
      }
    }
    // What stays: a bind's parameters kept only after "030"; the grant given up after another
    // code; a successful unbind makes the main account's platform the next quiet re-login's.
    const bool succeeded = c.success;
    EXPECT_EQ(manager()->levelDB()->get("qq").has_value(), bind && succeeded);
    if (bind) {
      EXPECT_EQ(service()->isAuthorized("qq"), succeeded || c.error);
    }
    if (!bind && c.sent) {
      EXPECT_EQ(manager()->levelDB()->get("wxsession"), storedWechat);
    }
    if (!bind && !c.sent) {
      EXPECT_TRUE(service()->isAuthorized("wxsession")) << "the grant is kept";
    }
    EXPECT_EQ(defaults()->stringForKey(kv::AccountKeys::OAuthPlatform), !bind && succeeded ? "sina" : "qq");
    EXPECT_EQ(server.requests("/api/account_status").size(), succeeded ? 1u : 0u) << "refreshed after a success";

    loop.runFor(AccountManager::kOverlayDuration + 0.5);
    EXPECT_EQ(overlay(), "") << "the overlay goes after 2 s";
  }
}

TEST_F(AccountBindTest, TheRowsTitlesTheMainAccountAndARowWithoutAPlatform) {
  auto screen = openScreen();
  EXPECT_EQ(screen->title(), "账号绑定");
  ASSERT_EQ(screen->dataSource().size(), 4u);
  EXPECT_TRUE(manager()->hasBindedWithPlatform("wxsession"));
  EXPECT_FALSE(manager()->hasBindedWithPlatform("qq"));
  EXPECT_FALSE(manager()->hasBindedWithPlatform(""));
  const struct {
    const char* title;
    bool main;
    bool on;
  } rows[] = {{"新浪微博", true, true}, {"QQ", false, false}, {"微信", false, true}, {"", false, false}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    auto cell = row(screen, i);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->title(), rows[i].title);
    EXPECT_TRUE(cell->accessoryIndicator()->isHidden());
    EXPECT_EQ(cell->switchy()->isHidden(), rows[i].main);
    EXPECT_EQ(cell->detailTextLabel()->isHidden(), !rows[i].main);
    if (rows[i].main) {
      EXPECT_EQ(cell->detailTextLabel()->text(), "主账号");
    }
    EXPECT_EQ(cell->switchy()->isOn(), rows[i].on);
  }
  // The fourth row's switch starts nothing and goes back.
  server.clear();
  auto other = row(screen, 3)->switchy();
  other->setOn(true);
  other->sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
  loop.runFor(1);
  loop.runUntilIdle();
  EXPECT_FALSE(other->isOn());
  EXPECT_TRUE(other->isEnabled());
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(service()->openPagePlatform(), std::nullopt);
}

TEST_F(AccountBindTest, AWechatBindFetchesTheUnionIdFirstAndStopsWhenItOrTheProfileFails) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::optional<std::string> error;  // none: the bind request goes out
    const char* overlay;
    bool cancelPage = false;  // the bind's page is shown and the user cancels it
  };
  const Case cases[] = {
      {"union id", [] {}, std::nullopt, "账号绑定成功"},
      {"no union id",
       [&] {
         server.on("/sns/userinfo", RecordingServer::Reply{200, R"({"openid": "o"})", "text/plain"});
       },
       "获取微信unionid失败", "绑定失败，请稍后再试"},
      {"profile refused", [&] { service()->setTokenExpiration("wxsession", fnd::Date(0)); }, "expired",
       "绑定失败，请稍后再试"},
      {"page cancelled", [&] { service()->revokeAuthorization("wxsession", nullptr); }, "cancelled", "", true},
  };
  server.on("/api/account_action", RecordingServer::json({{"status", true}, {"code", "030"}}));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    authorize("wxsession");
    c.arrange();
    loop.runUntilIdle();
    server.clear();
    Calls done;
    manager()->setAccountBindCompletionBlock(done.handler());
    manager()->accountBindWithPlatform("wxsession", root);
    EXPECT_TRUE(manager()->isAccountBinding());
    loop.runFor(1);
    if (c.cancelPage) {
      ASSERT_TRUE(service()->cancelOpenPage());
      loop.runFor(1);
    }
    loop.runUntilIdle();
    ASSERT_EQ(done.calls.size(), 1u);
    EXPECT_EQ(done.calls[0].first, !c.error);
    EXPECT_EQ(overlay(), c.overlay) << "a failure the user did not choose is told";
    loop.runFor(AccountManager::kOverlayDuration + 0.5);
    EXPECT_EQ(server.requests("/api/user_data").size(), 0u) << "a bind never logs in";
    auto sent = server.requests("/api/account_action");
    if (!c.error) {
      EXPECT_EQ(server.requests("/sns/userinfo").size(), 1u);
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].params.at("bind_wechat_unionid"), "UNION-1");
      EXPECT_EQ(sent[0].params.at("bind_wechat_openid"), "oKv3x0wTestOpenId0001");
      EXPECT_EQ(sent[0].params.at("account_type"), "2");
      continue;
    }
    EXPECT_TRUE(sent.empty());
    ASSERT_TRUE(done.calls[0].second);
    if (*c.error == "获取微信unionid失败") {
      EXPECT_EQ(done.calls[0].second->domain, kv::kLoginErrorDomain);
      EXPECT_EQ(done.calls[0].second->code, -1);
      EXPECT_EQ(done.calls[0].second->message, *c.error);
    } else {
      EXPECT_EQ(done.calls[0].second->code, c.cancelPage ? svc::kSocialCancelled : svc::kSocialTokenExpired);
    }
  }
}

// The app against a development server, in a window, signing in through the login stand-in.
class DevServerAccountTest : public kvtest::NetworkTestEnvironment {
 protected:
  // Starts the app again with `settings` as its settings file.
  void startApp(const Value& settings) {
    ASSERT_TRUE(fnd::files::writeAtomically(home() / "settings.json", settings.dump()).ok());
    restart();
    window = std::make_shared<ui::Window>();
    window->setRootViewController(std::make_shared<ui::ViewController>());
    window->makeKeyAndVisible();
  }
  void TearDown() override {
    server.reset();
    NetworkTestEnvironment::TearDown();
  }
  // The stand-in's page, answered as the person would: authorise as its first account.
  void authorizeOpenPage() {
    loop.runFor(1);
    ASSERT_TRUE(service()->authorizeOpenPage(0));
    loop.runFor(1);
    loop.runUntilIdle();
  }
  static std::shared_ptr<svc::StandInSocialService> service() {
    return std::dynamic_pointer_cast<svc::StandInSocialService>(svc::SocialService::shared());
  }

  std::unique_ptr<devserver::DevServer> server;
  std::shared_ptr<ui::Window> window;
};

// As 林小满 on the development server: Weibo is the main account, WeChat is bound, and binding a
// QQ account nobody has makes it bound there.
class AccountBindDevServerTest : public DevServerAccountTest {
 protected:
  void SetUp() override {
    NetworkTestEnvironment::SetUp();
    server = kvtest::startDevServer();
    startApp(Value{{"server", {{"scheme", "http"}, {"host", "127.0.0.1:" + std::to_string(server->port())}}},
                   {"wechat", {{"apiBase", server->origin()}}},
                   {"social", {{"testAccounts", {{"qq", {{{"uid", "QQ0000NEW1"}, {"screen_name", "小满的QQ"}}}}}}}}});
  }
};

TEST_F(AccountBindDevServerTest, TheScreenShowsTheMainAccountAndTwoSwitchesAndBindsAFreeQQAccount) {
  auto manager = AccountManager::sharedManager();
  manager->loginOAuthWithPlatform("sina", window->rootViewController(), nullptr);
  authorizeOpenPage();
  ASSERT_TRUE(manager->isAlreadyLogged());

  auto screen = openBindScreen(*window);
  ASSERT_EQ(screen->dataSource().size(), 3u);
  kvtest::snapshot(*window, scratch("snapshots"), "account_bind.png");
  const std::string dump = render::dumpViewTree(*window).dump();
  for (const char* text : {"账号绑定", "新浪微博", "主账号", "QQ", "微信"})
    EXPECT_NE(dump.find(text), std::string::npos) << text;

  auto qq = std::dynamic_pointer_cast<kv::SettingSwitchViewCell>(screen->tableView()->cellForRowAtIndexPath({0, 1}));
  ASSERT_NE(qq, nullptr);
  ASSERT_FALSE(qq->switchy()->isOn());
  qq->switchy()->setOn(true);
  qq->switchy()->sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
  authorizeOpenPage();  // QQ's page, over the binding screen
  EXPECT_TRUE(qq->switchy()->isOn());
  EXPECT_TRUE(manager->hasBindedWithPlatform("qq"));
  EXPECT_EQ(manager->bindAccounts().at("qq")->account_id, "QQ0000NEW1");
}

// A logout leaves nothing on disk that holds the session's token or the account's ids: neither
// the stored user and bind parameters (also not as removed records still in the store's files)
// nor the answers the server gave the signer ("account_status" lists the bound accounts).
TEST_F(AccountBindDevServerTest, ALogoutLeavesNoTokenOrAccountIdAnywhereInTheSandbox) {
  auto manager = AccountManager::sharedManager();
  manager->loginOAuthWithPlatform("sina", window->rootViewController(), nullptr);
  authorizeOpenPage();
  ASSERT_TRUE(manager->isAlreadyLogged());
  manager->accountBindWithPlatform("qq", window->rootViewController());
  authorizeOpenPage();
  ASSERT_TRUE(manager->hasBindedWithPlatform("qq"));
  const std::string token = manager->userData()->at("token").get<std::string>();
  const std::string weiboAccount = "2810375501", qqAccount = "QQ0000NEW1";
  const auto library = fnd::Sandbox::library();
  for (const std::string& secret : {token, weiboAccount, qqAccount})
    ASSERT_FALSE(kvtest::filesHolding(library, secret).empty()) << secret;

  manager->setIsAlreadyLogged(false);  // as the settings screen does first
  manager->logoutWithCompletion(nullptr);
  loop.runUntilIdle();
  ASSERT_EQ(manager->userData(), std::nullopt);
  const std::vector<std::filesystem::path> none;
  for (const std::string& secret : {token, weiboAccount})
    EXPECT_EQ(kvtest::filesHolding(home(), secret), none) << secret;
  // Nor the login service: the bound platform's grant goes with the session's own. (The
  // settings, outside the library, name the QQ test account.)
  EXPECT_EQ(kvtest::filesHolding(library, qqAccount), none);
  EXPECT_FALSE(service()->isAuthorized("qq"));
  EXPECT_FALSE(manager->hasBindedWithPlatform("qq")) << "the next account starts without this one's";
}

// The app with the settings a run against the development server writes (the shipped settings,
// nothing added by hand): the login service's WeChat account is the sample's, 林小满's.
class WechatOnTheDevelopmentServerTest : public DevServerAccountTest {
 protected:
  void SetUp() override {
    NetworkTestEnvironment::SetUp();
    server = kvtest::startDevServer(kvtest::sourceDir() / "tools/devserver/data", kvtest::devServerPacks(),
                                    [this](devserver::Options& options) {
                                      options.observe = [this](const devserver::ObservedRequest& request) {
                                        if (request.path == "/api/account_action") ++accountActions;
                                      };
                                    });
    auto shipped = fnd::files::read(kvtest::bundleDir() / "settings.json");
    ASSERT_TRUE(shipped.ok());
    auto settings = kv::settingsForServer(
        Value::parse(*shipped), {server->origin(), true, server->storageUploadURL(), server->bucketURL("{bucket}")});
    ASSERT_TRUE(settings.ok()) << settings.error().message;
    startApp(*settings);
  }
  void signIn(const char* platform) {
    AccountManager::sharedManager()->loginOAuthWithPlatform(platform, window->rootViewController(), nullptr);
    authorizeOpenPage();
  }
  std::string overlay() {
    auto hud = svc::ProgressHUD::HUDForView(*window);
    return hud ? hud->labelText() : "";
  }

  std::atomic<int> accountActions = 0;
};

TEST_F(WechatOnTheDevelopmentServerTest, SheSignsInWithWechatUnbindsItAndBindsItAgainAnotherUserIsRefused) {
  auto manager = AccountManager::sharedManager();
  signIn("wxsession");
  ASSERT_TRUE(manager->isAlreadyLogged());
  EXPECT_EQ(manager->userModel()->username, "林小满");
  EXPECT_EQ(manager->userData()->value("wechat_unionid", ""), "uKv3x0wTestUnionId0001");
  ASSERT_TRUE(manager->hasBindedWithPlatform("wxsession"));

  std::vector<bool> results;
  manager->setAccountUnbindCompletionBlock([&](bool ok, const std::optional<fnd::Error>&) { results.push_back(ok); });
  manager->setAccountBindCompletionBlock([&](bool ok, const std::optional<fnd::Error>&) { results.push_back(ok); });
  manager->unbindAccountWithPlatform("wxsession");
  loop.runUntilIdle();
  EXPECT_EQ(overlay(), "账号解除绑定成功");
  EXPECT_FALSE(manager->hasBindedWithPlatform("wxsession"));
  loop.runFor(3);
  // The unbind took WeChat's grant away: binding again asks on WeChat's page.
  manager->accountBindWithPlatform("wxsession", window->rootViewController());
  authorizeOpenPage();
  EXPECT_EQ(overlay(), "账号绑定成功");
  EXPECT_TRUE(manager->hasBindedWithPlatform("wxsession"));
  EXPECT_EQ(results, (std::vector<bool>{true, true}));
  loop.runFor(3);

  // Someone else, signed in with QQ, cannot take her WeChat account.
  manager->setIsAlreadyLogged(false);
  manager->logoutWithCompletion(nullptr);
  loop.runUntilIdle();
  signIn("qq");
  ASSERT_TRUE(manager->isAlreadyLogged());
  EXPECT_NE(manager->userModel()->username, "林小满");
  manager->accountBindWithPlatform("wxsession", window->rootViewController());
  authorizeOpenPage();
  EXPECT_EQ(overlay(), "绑定失败，已经绑定了其他Kavelin账号");
  EXPECT_FALSE(manager->hasBindedWithPlatform("wxsession"));
  EXPECT_EQ(results, (std::vector<bool>{true, true, false}));
}

// Signed in with Weibo on a phone that never signed in with WeChat, she has no WeChat bind
// parameters here: her WeChat unbind is refused on the phone, sends nothing, and the server keeps
// it bound.
TEST_F(WechatOnTheDevelopmentServerTest, SignedInWithWeiboOnAFreshPhoneHerWechatUnbindIsRefusedHere) {
  auto manager = AccountManager::sharedManager();
  signIn("sina");
  ASSERT_EQ(manager->userModel()->username, "林小满");
  ASSERT_TRUE(manager->hasBindedWithPlatform("wxsession"));
  std::vector<bool> results;
  manager->setAccountUnbindCompletionBlock([&](bool ok, const std::optional<fnd::Error>&) { results.push_back(ok); });
  manager->unbindAccountWithPlatform("wxsession");
  loop.runUntilIdle();
  EXPECT_EQ(results, std::vector<bool>{false});
  EXPECT_EQ(overlay(), "解绑失败，请稍后再试");
  EXPECT_EQ(accountActions, 0);
  manager->requestBindAccountsData();
  loop.runUntilIdle();
  EXPECT_TRUE(manager->hasBindedWithPlatform("wxsession"));
}

}  // namespace
