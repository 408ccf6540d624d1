// The phone-login page against the development server: a person follows a link of the page and
// is signed in on the "Phone" platform; the answer counts only on the login's own addresses;
// failures close the page with their notice; the back item leaves without a result; nothing of
// the addresses or tokens reaches the log.
#include "account/KavelinLoginViewController.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "Managers/AccountManager.h"
#include "account/KavelinLoginManager.h"
#include "network/KVNetworkConfigManager.h"
#include "platform/foundation/sandbox.h"
#include "platform/net/level_db.h"
#include "platform/render/view_tree_dump.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/alert_view.h"
#include "platform/web/wpe_web_engine.h"
#include "services/call_log/service_call_log.h"
#include "tests/app/account/account_test_env.h"
#include "tests/support/dev_server.h"
#include "tests/support/test_env.h"
#include "tests/ui/control_test_support.h"
#include "tests/web/web_test_support.h"

namespace {

using kv::AccountManager;
using kv::KavelinLoginViewController;

class PhoneLoginTest : public kvtest::NetworkTestEnvironment {
 protected:
  void SetUp() override {
    NetworkTestEnvironment::SetUp();
    server = kvtest::startDevServer();
    ASSERT_GT(server->port(), 0);
    // Writes the settings before restart() so that the fresh singletons send every request to this
    // loopback development server over plain HTTP.
    std::ofstream(home() / "settings.json", std::ios::trunc)
        << fnd::Value{{"server", {{"scheme", "http"}, {"host", "127.0.0.1:" + std::to_string(server->port())}}}}.dump();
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

  // Opens the page as the login card does and lets it load.
  std::shared_ptr<KavelinLoginViewController> open() {
    // The completion records each report and, at the moment it is called, whether AccountManager
    // already counts as signed in; the first test reads that flag to check that the report comes
    // only after the session is committed.
    std::make_shared<kv::KavelinLoginManager>()->loginKavelinAccountWithPhone(
        root, [this](bool ok, const std::optional<fnd::Error>& error) {
          results.emplace_back(ok, error);
          signedInWhenReported = AccountManager::sharedManager()->isAlreadyLogged();
        });
    // settle() gives the page a second of loop time to load, then drains the loop and lays the
    // window out, so the presented page is in place before it is looked up.
    settle();
    // The page sits on top of a navigation controller presented over root; this returns null when
    // nothing is presented, as after a load failure that closed the page.
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(root->presentedViewController());
    return navigation ? std::dynamic_pointer_cast<KavelinLoginViewController>(navigation->topViewController())
                      : nullptr;
  }
  void settle() {
    loop.runFor(1);
    loop.runUntilIdle();
    window->layoutIfNeeded();
  }
  // A touch begins and ends at the same point 50 ms apart, and each phase must be accepted by the
  // window, so the web view sees a full tap.
  void tapAt(gfx::Point p) {
    ASSERT_TRUE(window->sendTouch(ui::Touch::Phase::Began, p).ok());
    loop.runFor(0.05);
    ASSERT_TRUE(window->sendTouch(ui::Touch::Phase::Ended, p).ok());
  }
  bool pageOpen() const { return root->presentedViewController() != nullptr; }
  std::shared_ptr<ui::AlertView> alert() const { return kvtest::findViewOfClass<ui::AlertView>(window); }

  // The answer of the page's first link (Mika's), with a token the server has just issued.
  fnd::Value issuedAnswer() {
    httplib::Client client("127.0.0.1", server->port());
    auto page = client.Get("/auth/phone");
    std::smatch link;
    if (!page || !std::regex_search(page->body, link, std::regex("response=([^\"]*)\""))) return nullptr;
    return fnd::Value::parse(*fnd::percentDecode(link[1].str()));
  }
  std::string address(const std::string& path) const { return server->origin() + path; }
  // Encodes the JSON with the query-value character set, so an & or = inside the answer stays
  // encoded and cannot split the query.
  static std::string withAnswer(const std::string& address, const fnd::Value& answer) {
    return address + "?response=" + fnd::percentEncode(answer.dump(), fnd::URLCharacterSet::queryValueAllowed());
  }

  std::unique_ptr<devserver::DevServer> server;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::ViewController> root;
  // Holds one entry per completion call, giving success and the optional error, so the tests can
  // count the reports.
  std::vector<std::pair<bool, std::optional<fnd::Error>>> results;
  bool signedInWhenReported = false;
};

TEST_F(PhoneLoginTest, FollowingAnAccountsLinkSignsInOnThePhonePlatformAndReportsOnceCommitted) {
  int logins = 0;
  // The observer counts success notifications for as long as the token it returns stays alive, so
  // it does so for the whole test.
  auto observer = fnd::NotificationCenter::defaultCenter()->addObserver(kv::notificationLoginSuccess,
                                                                        [&](const fnd::Notification&) { ++logins; });
  // The page is the production site's whichever server is selected.
  auto config = kv::KVNetworkConfigManager::sharedManager();
  // With the test API on, the page address is the development server's /auth/phone; it is switched
  // back off before the page is opened.
  config->setTestAPI(true);
  EXPECT_EQ(KavelinLoginViewController::phoneLoginURL()->absoluteString(), server->origin() + "/auth/phone");
  config->setTestAPI(false);

  // Captures stderr from here, so the login's output is checked for secrets at the end.
  testing::internal::CaptureStderr();
  auto page = open();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->title(), "手机登录");
  ASSERT_TRUE(page->webView()->currentURL());
  EXPECT_EQ(page->webView()->currentURL()->absoluteString(), server->origin() + "/auth/phone");
  const std::string dump = render::dumpViewTree(*window).dump();
  EXPECT_NE(dump.find("以「Mika」的手机号登录"), std::string::npos);
  // The snapshot image is needed to locate the link by its ink colour.
  auto image = kvtest::snapshot(*window, scratch("snapshots"), "phone_login_page.png");
  ASSERT_TRUE(image);

  // The first link (drawn in blue) is Mika's; a tap follows it to the login's last address.
  const gfx::Rect links = kvtest::inkBox(*image, kvtest::bluish);
  ASSERT_FALSE(links.isEmpty());
  tapAt({links.minX() + 20, links.minY() + 8});
  // Gives the navigation half a second to reach the login's last address.
  loop.runFor(0.5);
  ASSERT_TRUE(page->webView()->currentURL());
  auto done = *page->webView()->currentURL();
  ASSERT_EQ(done.path(), "/auth/phone/done");
  // The query is "response=" (9 characters) followed by the encoded answer, so substr(9) leaves
  // the answer, whose access_token is kept for the checks below.
  const std::string token = fnd::Value::parse(*fnd::percentDecode(done.query()->substr(9)))["access_token"];
  settle();

  // Exactly one report: a second completion call for the same login would show here.
  ASSERT_EQ(results.size(), 1u);
  EXPECT_TRUE(results[0].first);
  EXPECT_FALSE(results[0].second);
  EXPECT_TRUE(signedInWhenReported) << "YES only after the commit";
  EXPECT_FALSE(pageOpen());
  EXPECT_EQ(alert(), nullptr);
  auto manager = AccountManager::sharedManager();
  ASSERT_TRUE(manager->isAlreadyLogged());
  EXPECT_EQ(manager->userModel()->username, "Mika");
  EXPECT_EQ(manager->userData()->value("didudozed", ""), "20001");
  EXPECT_EQ(manager->userData()->value("token", ""), token);
  EXPECT_EQ(fnd::UserDefaults::standard()->stringForKey(kv::AccountKeys::OAuthPlatform), "Phone");
  EXPECT_EQ(logins, 1);

  // Nothing of the addresses, the answer or its token was written anywhere people read.
  std::string log = testing::internal::GetCapturedStderr();
  // Appends the service call log to the captured stderr, so one search covers both.
  for (const auto& entry : svc::ServiceCallLog::shared()->entries()) log += entry + "\n";
  // Each of the token, the login path and the query's name must be absent from the combined log.
  for (const std::string& secret : {token, std::string("/auth/phone"), std::string("response")})
    EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in:\n" << log;
}

TEST_F(PhoneLoginTest, OnlyTheLoginsOwnAddressesCarryAnAnswer) {
  // A real answer issued by the server. The variants below each break one part of it: noName drops
  // the username and madeUp swaps in a token the server never gave out.
  const fnd::Value valid = issuedAnswer();
  ASSERT_TRUE(valid.is_object());
  fnd::Value noName = valid;
  noName.erase("username");
  fnd::Value madeUp = valid;
  madeUp["access_token"] = "phone-made-up";
  // Split before decoding, an encoded "&" or "=" stays inside the answer. (Its token is fetched
  // as the case runs: every page the cases open issues more, and the oldest go.)
  auto ampersand = [this] {
    fnd::Value answer = issuedAnswer();
    answer["username"] = "小满&朋友=好";
    return withAnswer(address("/auth/phone/done"), answer) + "&step=3";
  };

  // StaysOpen means the address is ignored, Fails means a report with an alert, and SignsIn means
  // a successful report.
  enum Outcome { StaysOpen, Fails, SignsIn };
  struct Case {
    const char* what;
    std::function<std::string()> address;
    Outcome outcome;
  };
  // Wraps a fixed address in a function, so fixed cases and the ampersand case share one type and
  // only the ampersand case issues a fresh token.
  auto fixed = [](std::string address) { return [address] { return address; }; };
  const std::string otherSite = withAnswer("http://127.0.0.2:" + std::to_string(server->port()) + "/auth/phone/done",
                                           valid);
  const Case cases[] = {
      {"another site", fixed(otherSite), StaysOpen},
      {"another page of the site", fixed(withAnswer(address("/web/report"), valid)), StaysOpen},
      {"no query", fixed(address("/auth/phone/done")), StaysOpen},
      {"a query without an answer", fixed(address("/auth/phone/done?step=2&response")), StaysOpen},
      {"an answer that is not JSON", fixed(address("/auth/phone/done?response=%7Bnot%20json")), Fails},
      {"an answer without a username", fixed(withAnswer(address("/auth/phone/done"), noName)), Fails},
      {"a token the server never issued", fixed(withAnswer(address("/auth/phone/done"), madeUp)), Fails},
      {"an encoded & and = inside", ampersand, SignsIn},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts with no reports and a newly opened page.
    results.clear();
    auto page = open();
    ASSERT_NE(page, nullptr);
    // Loads the case's address directly into the page's web view, as following a link would.
    page->webView()->loadRequest(ui::WebRequest(*fnd::URL::parse(c.address())));
    settle();
    auto manager = AccountManager::sharedManager();
    EXPECT_EQ(pageOpen(), c.outcome == StaysOpen);
    EXPECT_EQ(manager->isAlreadyLogged(), c.outcome == SignsIn);
    if (c.outcome == StaysOpen) {
      EXPECT_TRUE(results.empty());
      EXPECT_EQ(alert(), nullptr);
      // Only the fixed other-site address matches here, so the page must still show the login page
      // it started on.
      if (c.address() == otherSite) {
        EXPECT_EQ(page->webView()->currentURL()->path(), "/auth/phone") << "the other site is never loaded";
      }
      // Closes the ignored page so the next case opens its own.
      ASSERT_TRUE(root->dismissViewController(false));
      loop.runFor(0.1);
      continue;
    }
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].first, c.outcome == SignsIn);
    auto shown = alert();
    EXPECT_EQ(shown != nullptr, c.outcome == Fails);
    if (c.outcome == Fails && shown) {
      EXPECT_EQ(shown->title(), "提示");
      EXPECT_EQ(shown->message(), "登录失败");
      EXPECT_EQ(shown->buttonTitleAtIndex(shown->cancelButtonIndex()), "确定");
      ASSERT_TRUE(results[0].second);
      // The failure's error has an empty domain and code 0.
      EXPECT_EQ(results[0].second->domain, "");
      EXPECT_EQ(results[0].second->code, 0);
      // Dismisses the alert and waits, so the next case's alert check finds no leftover alert.
      shown->clickButtonAtIndex(shown->cancelButtonIndex());
      loop.runFor(1);
    }
    if (c.outcome == SignsIn) {
      // The signed-in record is stored in the account database under the platform name "Phone".
      auto stored = manager->levelDB()->get("Phone");
      ASSERT_TRUE(stored);
      EXPECT_EQ(stored->value("username", ""), "小满&朋友=好");
    }
  }
}

TEST_F(PhoneLoginTest, ALoadFailureClosesThePageWithTheNetworkNotice) {
  // With the server stopped the page's load fails; open() then returns null because the page has
  // already closed itself.
  server->stop();
  auto page = open();
  EXPECT_EQ(page, nullptr) << "closed";
  ASSERT_EQ(results.size(), 1u);
  EXPECT_FALSE(results[0].first);
  auto shown = alert();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->message(), "网络不佳，暂时无法登录");
  EXPECT_FALSE(AccountManager::sharedManager()->isAlreadyLogged());
}

TEST_F(PhoneLoginTest, TheBackItemClosesThePageWithoutAResult) {
  auto page = open();
  ASSERT_NE(page, nullptr);
  // The back item is a custom-view button whose image is "nav_left_back"; tapping it must close
  // the page without any report.
  auto item = page->navigationItem()->leftBarButtonItem();
  ASSERT_TRUE(item);
  auto back = std::dynamic_pointer_cast<ui::Button>(item->customView());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->imageForState(ui::ControlStates::Normal), gfx::Image::named("nav_left_back"));
  kvtest::tap(back);
  settle();
  EXPECT_FALSE(pageOpen());
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(alert(), nullptr);
  EXPECT_FALSE(AccountManager::sharedManager()->isAlreadyLogged());
}

// Through WebKit, whose disk cache keeps the page's last address (the token in it) in the sandbox:
// after logout no file there holds the token. Real clock: each wait is bounded and ends as soon
// as what it waits for came.
class PhoneLoginWpeTest : public PhoneLoginTest {
 protected:
  void SetUp() override {
    PhoneLoginTest::SetUp();
    // WebKit runs on real time, so loop waits use the real clock instead of simulated time.
    loop.useRealClock();
    const fnd::Status check = ui::WpeWebEngine::startUpCheck();
    ASSERT_TRUE(check.ok()) << check.error().message;
    // Without a passing start-up check the engine cannot be installed, so the test stops with the
    // check's message.
    ui::WpeWebEngine::install(nullptr);  // as the program does
  }
  // Polls the loop until done() holds or the limit runs out, 30 by default, and returns whether
  // done() held.
  bool waitFor(const std::function<bool()>& done, double limit = 30) { return kvtest::runUntil(loop, done, limit); }
};

TEST_F(PhoneLoginWpeTest, AfterLogoutNoFileOfTheSandboxHoldsThePhoneLoginsToken) {
  // No completion here: the test watches AccountManager and the presented page instead.
  std::make_shared<kv::KavelinLoginManager>()->loginKavelinAccountWithPhone(root, nullptr);
  std::shared_ptr<KavelinLoginViewController> page;
  // Waits until the page is presented and its text shows the account's name, meaning the page has
  // really loaded in WebKit.
  ASSERT_TRUE(waitFor([&] {
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(root->presentedViewController());
    page = navigation ? std::dynamic_pointer_cast<KavelinLoginViewController>(navigation->topViewController())
                      : nullptr;
    return page && page->webView()->pageText().find("Mika") != std::string::npos;
  }));
  // Clicks the page's first link from script, in place of a touch.
  ASSERT_TRUE(page->webView()->evaluateScript("document.querySelector('a').click()").ok());
  auto manager = AccountManager::sharedManager();
  ASSERT_TRUE(waitFor([&] { return manager->isAlreadyLogged() && !pageOpen(); }));
  const std::string token = manager->userData()->value("token", "");
  ASSERT_FALSE(token.empty());
  // Drops the test's reference to the closed page.
  page.reset();
  // WebKit writes its cache files a little after the load.
  ASSERT_TRUE(waitFor([&] { return !kvtest::filesHolding(fnd::Sandbox::caches() / "WebKit", token).empty(); }));

  // Stays empty until the logout completion runs, so the wait can tell "not called" apart from a
  // failure.
  std::optional<bool> loggedOut;
  manager->setIsAlreadyLogged(false);  // as the settings screen does first
  manager->logoutWithCompletion([&](bool ok, const std::optional<fnd::Error>&) { loggedOut = ok; });
  ASSERT_TRUE(waitFor([&] { return loggedOut.has_value(); }));
  EXPECT_TRUE(*loggedOut);
  // Searches the whole home, not only WebKit's cache directory; on failure the files still holding
  // the token are printed.
  EXPECT_TRUE(waitFor([&] { return kvtest::filesHolding(home(), token).empty(); }))
      << ::testing::PrintToString(kvtest::filesHolding(home(), token));
}

}  // namespace
