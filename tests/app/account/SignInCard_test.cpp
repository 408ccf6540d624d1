// Signing in as a person does: the gate's card, a platform's page, the development server.
#include "account/SignInCardView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "Managers/AccountManager.h"
#include "Managers/GlobalManager/AppConstants.h"
#include "network/KVNetworkConfigManager.h"
#include "platform/foundation/notification_center.h"
#include "platform/render/view_tree_dump.h"
#include "platform/render/window_renderer.h"
#include "services/social/social_authorization_view_controller.h"
#include "tests/app/account/account_test_env.h"
#include "tests/support/dev_server.h"
#include "tools/devserver/devserver.h"

namespace {

namespace fs = std::filesystem;
using kv::AccountManager;

class SignInCardTest : public kvtest::NetworkTestEnvironment {
 protected:
  // Besides the server address, the settings point the WeChat API base at the development server,
  // so the WeChat sign-in's requests reach it too.
  void SetUp() override {
    NetworkTestEnvironment::SetUp();
    server = kvtest::startDevServer();
    ASSERT_GT(server->port(), 0);
    std::ofstream(home() / "settings.json", std::ios::trunc)
        << fnd::Value{{"server", {{"scheme", "http"}, {"host", "127.0.0.1:" + std::to_string(server->port())}}},
                      {"wechat", {{"apiBase", server->origin()}}}}
               .dump();
    restart();
    window = std::make_shared<ui::Window>();
    root = std::make_shared<ui::ViewController>();
    root->view()->setBackgroundColor(gfx::Color::rgb(226, 224, 220));
    window->setRootViewController(root);
    window->makeKeyAndVisible();
  }
  void TearDown() override {
    server.reset();
    NetworkTestEnvironment::TearDown();
  }

  // Walks the window's subviews from the last one back, so the topmost card is found first;
  // returns null when no card is shown.
  std::shared_ptr<kv::SignInCardView> topCard() {
    for (auto it = window->subviews().rbegin(); it != window->subviews().rend(); ++it)
      if (auto card = std::dynamic_pointer_cast<kv::SignInCardView>(*it)) return card;
    return nullptr;
  }

  // Writes the window as a PNG, and a copy to $KV_SNAPSHOT_DIR when set, for a person to look at.
  void snapshot(const std::string& name) {
    const fs::path png = scratch("snapshots") / name;
    ASSERT_TRUE(render::renderWindowToPNG(*window, png).ok());
    // The copy overwrites an earlier one of the same name.
    if (const char* keep = std::getenv("KV_SNAPSHOT_DIR"))
      fs::copy_file(png, fs::path(keep) / name, fs::copy_options::overwrite_existing);
  }

  std::unique_ptr<devserver::DevServer> server;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::ViewController> root;
};

TEST_F(SignInCardTest, AWechatSignInFromTheGatesCardAgainstTheDevelopmentServer) {
  int logins = 0;
  auto token = fnd::NotificationCenter::defaultCenter()->addObserver(
      kv::notificationLoginSuccess, [&](const fnd::Notification&) { ++logins; });

  // Returns false while nobody is signed in and puts the gate's card on screen, which topCard()
  // then finds.
  ASSERT_FALSE(AccountManager::checkForLoginWithSheet());
  auto card = topCard();
  ASSERT_NE(card, nullptr);
  const std::string dump = render::dumpViewTree(*window).dump();
  for (const char* text : {"登录Kavelin，发现更多善物良品", "新浪微博登录", "微信登录", "QQ账号登录", "取消"})
    EXPECT_NE(dump.find(text), std::string::npos) << text;
  snapshot("signin_card.png");

  // Taps the card's WeChat button.
  kvtest::tap(kvtest::findView(card, kv::SignInCardView::buttonIdentifier("wxsession")));
  EXPECT_EQ(topCard(), nullptr) << "the card closes at once";
  // The platform page opens only after kLoginDelay, so the loop runs one second past it.
  loop.runFor(kv::SignInCardView::kLoginDelay + 1);
  auto page = root->presentedViewController();
  ASSERT_NE(page, nullptr) << "the platform's page opens over the root screen";
  snapshot("signin_wechat_page.png");

  // Grants the authorization through the page's first authorize button.
  kvtest::tap(kvtest::findView(page->view(), svc::SocialAuthorizationViewController::authorizeButtonIdentifier(0)));
  loop.runFor(1);
  loop.runUntilIdle();

  auto manager = AccountManager::sharedManager();
  ASSERT_TRUE(manager->isAlreadyLogged());
  EXPECT_EQ(manager->userModel()->username, "林小满");
  EXPECT_EQ(manager->userData()->value("wechat_unionid", ""), "uKv3x0wTestUnionId0001");
  EXPECT_EQ(manager->userData()->value("didudozed", ""), "10086");
  EXPECT_EQ(logins, 1);
  // The sina account is bound and marked as the main one.
  ASSERT_TRUE(manager->bindAccounts().count("sina"));
  EXPECT_TRUE(manager->bindAccounts().at("sina")->is_main);
  // Once signed in, the same check returns true.
  EXPECT_TRUE(AccountManager::checkForLoginWithSheet());

  // Signing out against the same server.
  bool done = false;
  // done records whether the logout succeeded.
  manager->logoutWithCompletion([&](bool ok, const std::optional<fnd::Error>&) { done = ok; });
  loop.runUntilIdle();
  EXPECT_TRUE(done);
  EXPECT_FALSE(manager->isAlreadyLogged());
}

TEST_F(SignInCardTest, CancelClosesTheCardAndStartsNothing) {
  // Shows the card directly instead of through the gate's check.
  AccountManager::sharedManager()->showLoginPopView();
  auto card = topCard();
  ASSERT_NE(card, nullptr);
  kvtest::tap(kvtest::findView(card, kv::SignInCardView::kCancelIdentifier));
  EXPECT_EQ(topCard(), nullptr);
  // Two seconds is enough for a delayed platform page to appear if one had been started.
  loop.runFor(2);
  EXPECT_EQ(root->presentedViewController(), nullptr);
  EXPECT_FALSE(AccountManager::sharedManager()->isAlreadyLogged());
}

}  // namespace
