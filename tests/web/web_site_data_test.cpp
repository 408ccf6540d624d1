// Removing what web views keep of one site: the text-only engine's cached answers on the virtual
// clock, and WebKit's cookies and disk cache against a loopback server reached under two names
// (two sites), on the real clock with bounded waits.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/run_loop.h"
#include "platform/foundation/sandbox.h"
#include "platform/ui/core/window.h"
#include "platform/web/web_cache.h"
#include "platform/web/web_engine.h"
#include "platform/web/wpe_web_engine.h"
#include "tests/support/test_env.h"
#include "tests/web/web_test_support.h"

namespace {

namespace fs = std::filesystem;

class SiteDataTest : public kvtest::TestEnvironment {
 protected:
  fnd::RunLoop& loop = fnd::RunLoop::main();
};

TEST_F(SiteDataTest, TheTextEngineDropsTheCachedAnswersOfTheHostAndTheHostsUnderIt) {
  struct Case {
    const char* url;
    bool removed;
  };
  const std::vector<Case> cases = {
      {"http://example.com/auth?t=1", true},        {"https://WWW.Example.com/page", true},
      {"http://a.b.example.com:8080/x", true},      {"http://badexample.com/page", false},
      {"http://example.com.other.net/page", false}, {"http://other.net/page", false},
  };
  auto cache = ui::WebCache::shared();
  for (const auto& c : cases) cache->store(*fnd::URL::parse(c.url), {*fnd::URL::parse(c.url), "text/html", "body"});
  // An answer that came from the site after a redirect counts as the site's too.
  const auto redirected = *fnd::URL::parse("http://short.link/go");
  cache->store(redirected, {*fnd::URL::parse("http://example.com/landing?t=1"), "text/html", "body"});

  std::optional<fnd::Status> outcome;
  ui::removeWebsiteData("example.com", [&](const fnd::Status& status) { outcome = status; });
  EXPECT_FALSE(outcome) << "reported later, on the run loop";
  loop.runUntilIdle();
  ASSERT_TRUE(outcome);
  EXPECT_TRUE(outcome->ok());
  for (const auto& c : cases) EXPECT_EQ(cache->cachedAnswer(*fnd::URL::parse(c.url)).has_value(), !c.removed) << c.url;
  EXPECT_FALSE(cache->cachedAnswer(redirected));
  EXPECT_EQ(cache->currentSize(), 3 * std::string("body").size());
}

// Generous: a loaded machine may take seconds to start a web process; a pass takes far less.
constexpr double kLimit = 30;

class WpeSiteDataTest : public kvtest::TestEnvironment {
 protected:
  void SetUp() override {
    TestEnvironment::SetUp();
    loop.useRealClock();
    const fnd::Status check = ui::WpeWebEngine::startUpCheck();
    ASSERT_TRUE(check.ok()) << check.error().message;
    auto& routes = server.routes();
    // Signs the visitor in: a cookie, and an answer any cache may keep for an hour.
    routes.Get("/signin", [](const httplib::Request& req, httplib::Response& res) {
      res.set_header("Set-Cookie", "sid=" + req.get_param_value("token") + "; Max-Age=3600; Path=/");
      res.set_header("Cache-Control", "max-age=3600");
      res.set_content("<title>in</title><p>signed in</p>", "text/html");
    });
    routes.Get("/look", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Cache-Control", "no-store");
      res.set_content("<title>look</title>", "text/html");
    });
    window = std::make_shared<ui::Window>();
    window->makeKeyAndVisible();
    webView = std::make_shared<ui::WebView>(gfx::Rect(0, 0, 375, 667), std::make_shared<ui::WpeWebEngine>());
    window->addSubview(webView);
    journal = std::make_shared<kvtest::WebJournal>();
    webView->setDelegate(journal);
  }
  void TearDown() override {
    webView.reset();
    window.reset();
    TestEnvironment::TearDown();
  }

  std::string address(const std::string& host, const std::string& path) const {
    return "http://" + host + ":" + std::to_string(server.port()) + path;
  }

  bool waitFor(const std::function<bool()>& done, double limit = kLimit) { return kvtest::runUntil(loop, done, limit); }
  void load(const std::string& url) {
    journal->lines.clear();
    webView->loadRequest(*ui::WebRequest::withURLString(url));
    // The end of this load: a blank page's earlier load may still report its finish first.
    ASSERT_TRUE(waitFor([&] {
      bool started = false;
      for (const auto& line : journal->lines) {
        if (line.starts_with("start")) started = true;
        else if (started && line != "finish about:blank" && (line.starts_with("finish") || line.starts_with("fail")))
          return true;
      }
      return false;
    })) << url;
    ASSERT_TRUE(journal->lines.back().starts_with("finish")) << ::testing::PrintToString(journal->lines);
  }
  std::string cookieOf(const std::string& host) {
    load(address(host, "/look"));
    auto value = webView->evaluateScript("document.cookie");
    return value ? *value : "error: " + value.error().message;
  }

  fnd::RunLoop& loop = fnd::RunLoop::main();
  kvtest::TestServer server;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::WebView> webView;
  std::shared_ptr<kvtest::WebJournal> journal;
};

TEST_F(WpeSiteDataTest, RemovingASitesDataTakesItsCookiesAndCacheAndLeavesOtherSitesAlone) {
  const fs::path store = fnd::Sandbox::caches() / "WebKit";
  const std::map<std::string, std::string> tokens = {{"127.0.0.1", "tok-numeric-5e1f"},
                                                     {"localhost", "tok-named-9a2c"}};
  for (const auto& [host, token] : tokens) {
    load(address(host, "/signin?token=" + token));
    EXPECT_EQ(cookieOf(host), "sid=" + token);
  }
  // WebKit writes its cache files a little after the load.
  for (const auto& entry : tokens) {
    const std::string& token = entry.second;
    ASSERT_TRUE(waitFor([&] { return !kvtest::filesHolding(store, token).empty(); })) << entry.first;
  }
  webView->loadHTMLString("<p>elsewhere</p>", std::nullopt);

  std::optional<fnd::Status> outcome;
  ui::WpeWebEngine::removeWebsiteData("127.0.0.1", [&](const fnd::Status& status) { outcome = status; });
  EXPECT_FALSE(outcome) << "reported later, on the run loop";
  ASSERT_TRUE(waitFor([&] { return outcome.has_value(); }));
  ASSERT_TRUE(outcome->ok()) << outcome->error().message;

  // No file of WebKit's holds the removed site's address any more; the other site's stays.
  EXPECT_EQ(kvtest::filesHolding(store, tokens.at("127.0.0.1")), std::vector<fs::path>{});
  EXPECT_FALSE(kvtest::filesHolding(store, tokens.at("localhost")).empty());
  EXPECT_EQ(cookieOf("127.0.0.1"), "");
  EXPECT_EQ(cookieOf("localhost"), "sid=" + tokens.at("localhost"));
}

}  // namespace
