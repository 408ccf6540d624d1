// WPE WebKit behind the web view, against the development server's pages of the product site
// (tools/devserver/data/site/try). These run on the real clock: WebKit works on its own thread
// and in its own processes, so each wait is bounded and ends as soon as what it waits for came.
#include "platform/web/wpe_web_engine.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/automation/driver.h"
#include "platform/foundation/environment.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/sandbox.h"
#include "platform/net/url_error.h"
#include "platform/render/view_tree_dump.h"
#include "platform/render/window_renderer.h"
#include "platform/ui/controls/alert_view.h"
#include "platform/ui/core/application.h"
#include "platform/ui/core/keyboard.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/core/window.h"
#include "platform/web/basic_web_engine.h"
#include "platform/web/web_script_bridge.h"
#include "platform/web/web_view_controller.h"
#include "platform/web/webkit_module.h"
#include "tests/net/test_server.h"
#include "tests/support/dev_server.h"
#include "tests/support/request_gate.h"
#include "tests/web/web_test_support.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Generous: a loaded machine may take seconds to start a web process; a pass takes far less.
constexpr double kLimit = 30;
// Where the web view lies in the window: below a navigation bar, as in the web screen.
constexpr double kTop = 64;

// A loopback port nobody listens on.
int closedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

using kvtest::webProcesses;

bool near(gfx::RGBA pixel, gfx::RGBA expected) {
  return std::abs(pixel.r - expected.r) <= 8 && std::abs(pixel.g - expected.g) <= 8 &&
         std::abs(pixel.b - expected.b) <= 8;
}

std::string describe(gfx::RGBA p) {
  return "rgb(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ")";
}

const gfx::RGBA kOrange{255, 128, 0, 255}, kBlue{0, 128, 255, 255}, kWhite{255, 255, 255, 255};

class WpeWebEngineTest : public kvtest::TestEnvironment {
 protected:
  void SetUp() override {
    TestEnvironment::SetUp();
    loop.useRealClock();
    const fnd::Status check = ui::WpeWebEngine::startUpCheck();
    ASSERT_TRUE(check.ok()) << check.error().message;
    server = kvtest::startDevServer();
    window = std::make_shared<ui::Window>();
    window->makeKeyAndVisible();
    make();
    driver = std::make_unique<automation::Driver>(window);
  }

  void TearDown() override {
    webView.reset();
    window.reset();
    if (server) server->stop();
    TestEnvironment::TearDown();
  }

  // A web view on a new engine in place of the one there.
  void make(ui::WpeWebEngine::Options options = {}) {
    if (webView) webView->removeFromSuperview();
    engine = std::make_shared<ui::WpeWebEngine>(options);
    webView = std::make_shared<ui::WebView>(gfx::Rect(0, kTop, 375, 667 - kTop), engine);
    window->addSubview(webView);
    journal = std::make_shared<kvtest::WebJournal>();
    webView->setDelegate(journal);
  }

  std::string page(const std::string& path) const { return server->origin() + path; }
  std::string url() const { return webView->currentURL() ? webView->currentURL()->absoluteString() : "-"; }

  // Runs the main loop until `done`; false when `limit` seconds passed first.
  bool waitFor(const std::function<bool()>& done, double limit = kLimit) { return kvtest::runUntil(loop, done, limit); }
  // Runs the main loop until the journal has a line starting with `prefix`; what it has, and the
  // engine's reason for a failure, when it had none in time.
  ::testing::AssertionResult waitForLine(const std::string& prefix) {
    if (waitFor([&] {
          for (const auto& line : journal->lines)
            if (line.starts_with(prefix)) return true;
          return false;
        }))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no \"" << prefix << "\" in " << ::testing::PrintToString(journal->lines)
                                         << (journal->lastError ? " (" + journal->lastError->message + ")" : "");
  }
  // Loads `path` and waits until it is shown; the journal starts afresh.
  void load(const std::string& path) {
    webView->loadRequest(*ui::WebRequest::withURLString(page(path)));
    ASSERT_TRUE(waitForLine("finish"));
    journal->lines.clear();
  }
  std::string script(const std::string& text) {
    auto value = webView->evaluateScript(text);
    EXPECT_TRUE(value.ok()) << text << ": " << value.error().message;
    return value ? *value : std::string();
  }
  bool pageShows(const std::string& text) {
    return waitFor([&] { return webView->pageText().find(text) != std::string::npos; });
  }
  // The screen's pixel at the window point `p`, once the page settled.
  gfx::RGBA pixel(gfx::Point p) {
    const fnd::Status settled = render::waitForContent(*window);
    EXPECT_TRUE(settled.ok()) << settled.error().message;
    auto image = render::renderWindow(*window);
    EXPECT_TRUE(image.ok());
    const double scale = ui::Screen::main().scale();
    return image ? (*image)->pixel(int(p.x * scale), int(p.y * scale)) : gfx::RGBA{};
  }
  // A point of the page (CSS pixels, as the pages lay themselves out) in the window.
  static gfx::Point at(double x, double y) { return {x, kTop + y}; }
  // The page's scroll position once it came to the whole of a drag of `distance` points (a fling
  // may carry it further), or where it is when the wait ends.
  double scrolledAfterDrag(double distance) {
    double scrolled = 0;
    waitFor([&] {
      EXPECT_TRUE(render::waitForContent(*window).ok());
      scrolled = std::stod(script("scrollY"));
      return scrolled >= distance - 1;  // give or take the rounding to device pixels
    });
    return scrolled;
  }

  fnd::RunLoop& loop = fnd::RunLoop::main();
  std::unique_ptr<devserver::DevServer> server;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::WpeWebEngine> engine;
  std::shared_ptr<ui::WebView> webView;
  std::shared_ptr<kvtest::WebJournal> journal;
  std::unique_ptr<automation::Driver> driver;
};

TEST_F(WpeWebEngineTest, LoadsAPageAndDrawsItWhereThePagePutsIt) {
  const std::string address = page("/try/script");
  webView->loadRequest(*ui::WebRequest::withURLString(address));
  EXPECT_TRUE(webView->isLoading());
  ASSERT_TRUE(waitForLine("finish"));
  EXPECT_EQ(journal->lines, (Lines{"should other " + address, "start", "finish " + address}));
  EXPECT_FALSE(webView->isLoading());
  EXPECT_EQ(webView->title(), "会变色的方块");
  EXPECT_EQ(webView->request()->url.absoluteString(), address);

  // The orange block at (20, 20) 120 wide, white beside it, the page as wide as the view.
  EXPECT_TRUE(near(pixel(at(80, 80)), kOrange)) << describe(pixel(at(80, 80)));
  EXPECT_TRUE(near(pixel(at(25, 25)), kOrange)) << describe(pixel(at(25, 25)));
  EXPECT_TRUE(near(pixel(at(160, 80)), kWhite)) << describe(pixel(at(160, 80)));
  EXPECT_EQ(script("innerWidth"), "375");

  // The view-tree dump carries the address and the title, then the page's text.
  const fnd::Value dump = render::dumpViewTree(*webView);
  EXPECT_EQ(dump["url"], address);
  const std::string text = dump["text"];
  EXPECT_TRUE(text.starts_with("会变色的方块\n")) << text;
  EXPECT_NE(text.find("方块是橙色的"), std::string::npos) << text;
}

// A snapshot or a dump taken once the page settled, the run loop not run meanwhile, tells the
// settled page; the reports then reach the client in turn and change nothing back.
TEST_F(WpeWebEngineTest, ASettledPageIsToldBeforeItsReportsArrive) {
  const std::string address = page("/try/script");
  webView->loadRequest(*ui::WebRequest::withURLString(address));
  for (int i = 0; i < 10 && webView->isLoading(); ++i) render::waitForContent(*window);
  EXPECT_FALSE(webView->isLoading());
  EXPECT_EQ(journal->lines, Lines{"should other " + address});  // the reports are still to come
  EXPECT_EQ(url(), address);
  EXPECT_EQ(webView->title(), "会变色的方块");
  ASSERT_TRUE(webView->request());
  EXPECT_EQ(webView->request()->url.absoluteString(), address);

  ASSERT_TRUE(waitForLine("finish"));
  EXPECT_EQ(journal->lines, (Lines{"should other " + address, "start", "finish " + address}));
  EXPECT_EQ(url(), address);
  EXPECT_EQ(webView->title(), "会变色的方块");
}

TEST_F(WpeWebEngineTest, CookiesAndCacheStayInTheSandboxCaches) {
  load("/try/script");
  script("document.cookie = 'seen=1; max-age=3600'");
  const fs::path folder = fnd::Sandbox::caches() / "WebKit";
  EXPECT_TRUE(waitFor([&] { return fs::exists(folder / "cookies.sqlite"); })) << folder;
  EXPECT_EQ(script("document.cookie"), "seen=1");
}

TEST_F(WpeWebEngineTest, ScriptsTheAppRunsAnswerWithThePagesValuesOrErrors) {
  load("/try/answer");
  struct Case {
    const char* script;
    const char* value;  // null: an error whose message holds `error`
    const char* error;
  };
  const Case cases[] = {
      {"totalFor('茶', 3)", "36", nullptr},
      {"order({'茶': 2, '蛋糕': 1})", R"({"items":3,"total":49})", nullptr},
      {"document.title", "价目表", nullptr},
      {"[1, 'two']", R"([1,"two"])", nullptr},
      {"typeof totalFor === 'function'", "true", nullptr},
      {"undefined", "", nullptr},
      {"totalFor('酒', 1)", nullptr, "没有这件商品：酒"},
      {"this is not a script", nullptr, "SyntaxError"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const auto answer = webView->evaluateScript(c.script);
    if (c.value) {
      ASSERT_TRUE(answer.ok()) << answer.error().message;
      EXPECT_EQ(*answer, c.value);
    } else {
      ASSERT_FALSE(answer.ok()) << *answer;
      EXPECT_EQ(answer.error().domain, ui::kWebEngineErrorDomain);
      EXPECT_EQ(answer.error().code, ui::webengineerror::kScriptFailed);
      EXPECT_NE(answer.error().message.find(c.error), std::string::npos) << answer.error().message;
    }
  }

  // A page whose own script throws while loading still loads; a function of it that throws
  // comes back as an error.
  load("/try/throws");
  EXPECT_EQ(script("document.getElementById('state').textContent"), "脚本出错之前");
  const auto thrown = webView->evaluateScript("explode()");
  ASSERT_FALSE(thrown.ok());
  EXPECT_NE(thrown.error().message.find("页面出错了"), std::string::npos) << thrown.error().message;
}

TEST_F(WpeWebEngineTest, APageThatDoesNotAnswerIsAnErrorNotAHang) {
  make({.scriptTimeout = 0.5});
  load("/try/answer");
  const double start = loop.now();
  const auto answer = webView->evaluateScript("while (true) {}");
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error().code, ui::webengineerror::kScriptTimedOut);
  EXPECT_LT(loop.now() - start, 5.0);
}

TEST_F(WpeWebEngineTest, MessagesGoFromThePageToTheAppAndBack) {
  std::vector<fnd::Value> received;
  auto bridge = ui::WebScriptBridge::bridgeForWebView(
      webView, journal, [&](const fnd::Value& data, const ui::WebScriptBridge::Reply&) { received.push_back(data); });
  load("/try/script");

  // A tap on the page's button: its script repaints the block and tells the app.
  ASSERT_TRUE(driver->tap(at(100, 182)).ok());
  ASSERT_TRUE(waitFor([&] { return !received.empty(); }));
  EXPECT_EQ(received, (std::vector<fnd::Value>{{{"painted", "#0080ff"}}}));
  EXPECT_TRUE(pageShows("方块是蓝色的"));
  EXPECT_TRUE(near(pixel(at(80, 80)), kBlue)) << describe(pixel(at(80, 80)));

  // The app calls the page's handler; the page answers.
  std::optional<fnd::Value> reply;
  bridge->callHandler("paint", {{"color", "#00a050"}}, [&](const fnd::Value& data) { reply = data; });
  ASSERT_TRUE(waitFor([&] { return reply.has_value(); }));
  EXPECT_EQ(*reply, (fnd::Value{{"shown", "绿色"}}));
  EXPECT_EQ(script("getComputedStyle(document.getElementById('block')).backgroundColor"), "rgb(0, 160, 80)");
}

TEST_F(WpeWebEngineTest, ATapOnALinkFollowsItAndBackReturns) {
  load("/try/script");
  ASSERT_TRUE(driver->tap(at(50, 282)).ok());
  ASSERT_TRUE(waitForLine("finish"));
  EXPECT_EQ(journal->lines, (Lines{"should link " + page("/try/form"), "start", "finish " + page("/try/form")}));
  EXPECT_EQ(webView->title(), "填一张表");
  ASSERT_TRUE(webView->canGoBack());
  EXPECT_FALSE(webView->canGoForward());

  journal->lines.clear();
  webView->goBack();
  ASSERT_TRUE(waitForLine("finish"));
  EXPECT_EQ(journal->lines,
            (Lines{"should backforward " + page("/try/script"), "start", "finish " + page("/try/script")}));
  EXPECT_TRUE(webView->canGoForward());
}

TEST_F(WpeWebEngineTest, ARefusedNavigationLeavesThePageInPlace) {
  load("/try/script");
  journal->refuse = [](const ui::WebRequest& request) { return request.url.path() == "/try/form"; };
  ASSERT_TRUE(driver->tap(at(50, 282)).ok());
  ASSERT_TRUE(waitForLine("should"));
  // The answer went back before the page is asked anything more.
  EXPECT_EQ(script("location.pathname"), "/try/script");
  EXPECT_EQ(journal->lines, Lines{"should link " + page("/try/form")});
  EXPECT_EQ(url(), page("/try/script"));
  EXPECT_FALSE(webView->isLoading());
}

TEST_F(WpeWebEngineTest, AFailedLoadKeepsThePreviousPageAndIsReportedOnce) {
  kvtest::TestServer slow;
  slow.routes().Get("/late", [&](const httplib::Request&, httplib::Response& res) {
    slow.hold();
    res.set_content("<title>Late</title>", "text/html");
  });
  slow.routes().Get("/away", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("http://kavelin-outside.invalid/landing");
  });
  struct Case {
    std::string address;
    long code;
    double timeout = ui::WebRequest::kDefaultTimeout;
  };
  const Case cases[] = {
      {"http://127.0.0.1:" + std::to_string(closedPort()) + "/x", net::urlerror::kCannotConnectToHost},
      {slow.url("/late"), net::urlerror::kTimedOut, 0.5},
      {"file:///etc/hostname", net::urlerror::kNoPermissionsToReadFile},
      {"kavelin://picid/1", net::urlerror::kUnsupportedURL},
      // WebKit gives up on a port pages may not use before it starts the load.
      {"http://127.0.0.1:1/x", net::urlerror::kCannotConnectToHost},
      // Tests reach this machine only, asked for or redirected to; the name is never looked up.
      {"http://kavelin-outside.invalid/x", net::urlerror::kNotConnectedToInternet},
      {slow.url("/away"), net::urlerror::kNotConnectedToInternet},
  };
  load("/try/script");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    journal->lines.clear();
    webView->loadRequest(
        ui::WebRequest(*fnd::URL::parse(c.address), ui::URLRequestCachePolicy::UseProtocolCachePolicy, c.timeout));
    ASSERT_TRUE(waitForLine("fail"));
    // Nothing more comes once the page answers a script (the load's reports came before).
    EXPECT_EQ(script("document.title"), "会变色的方块");
    EXPECT_EQ(journal->lines, (Lines{"should other " + c.address, "start", "fail " + std::to_string(c.code)}));
    if (c.code == net::urlerror::kNotConnectedToInternet) {
      EXPECT_NE(journal->lastError->message.find("kavelin-outside.invalid"), std::string::npos);
    }
    EXPECT_EQ(url(), page("/try/script"));
    EXPECT_EQ(webView->title(), "会变色的方块");
    EXPECT_FALSE(webView->isLoading());
  }
  slow.release();
  EXPECT_TRUE(near(pixel(at(80, 80)), kOrange)) << describe(pixel(at(80, 80)));
}

// Tests reach this machine only: what a page asks of other hosts (images, fetches) fails
// without leaving it, while what it asks of this machine comes. [::ffff:127.0.0.1] is not a
// loopback host to the process (net/reach.h) yet leads back to this server, so a request let
// through to it would be seen here without any packet leaving the machine.
TEST_F(WpeWebEngineTest, APagesRequestsToOtherHostsFailWhileThisMachineAnswers) {
  std::mutex mutex;
  std::vector<std::string> seen;
  std::string html;
  kvtest::TestServer site;
  html = R"(<script>
    const image = src => new Promise((ok, no) => {
      const i = new Image(); i.onload = ok; i.onerror = no; i.src = src; });
    const tell = (what, p) => p.then(() => what + ' ok', () => what + ' failed');
    Promise.all([
      tell('same', fetch('/ok')),
      tell('localhost', image('http://localhost:PORT/dot.svg')),
      tell('name', image('http://kavelin-outside.invalid/x.png')),
      tell('mapped', fetch('http://[::ffff:127.0.0.1]:PORT/mapped', {mode: 'no-cors'})),
    ]).then(said => document.title = said.join(', '));
  </script>)";
  for (size_t at; (at = html.find("PORT")) != std::string::npos;) html.replace(at, 4, std::to_string(site.port()));
  site.routes().Get("/page",
                    [&](const httplib::Request&, httplib::Response& res) { res.set_content(html, "text/html"); });
  site.routes().Get(R"(/(ok|dot\.svg|mapped))", [&](const httplib::Request& req, httplib::Response& res) {
    {
      std::lock_guard lock(mutex);
      seen.push_back(req.path);
    }
    res.set_content("<svg xmlns='http://www.w3.org/2000/svg' width='1' height='1'/>", "image/svg+xml");
  });
  webView->loadRequest(*ui::WebRequest::withURLString(site.url("/page")));
  ASSERT_TRUE(waitFor([&] { return !webView->title().empty(); })) << ::testing::PrintToString(journal->lines);
  EXPECT_EQ(webView->title(), "same ok, localhost ok, name failed, mapped failed");
  std::lock_guard lock(mutex);
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (Lines{"/dot.svg", "/ok"})) << "the requests the server saw";
}

// A page's process too busy to begin a load at once (as one still starting on a loaded machine):
// the request's time limit is the server's, and counts from when the request went out.
TEST_F(WpeWebEngineTest, AProcessSlowToBeginALoadDoesNotUseUpTheRequestsTimeLimit) {
  load("/try/script");
  // The page's process is held for longer than the limit before it can begin the next load; the
  // limit leaves a busy machine's server time to answer.
  script(
      "addEventListener('beforeunload', () => { const end = Date.now() + 3000; while (Date.now() < end) {} }); 'held'");
  webView->loadRequest(
      ui::WebRequest(*fnd::URL::parse(page("/try/form")), ui::URLRequestCachePolicy::UseProtocolCachePolicy, 2));
  ASSERT_TRUE(waitFor([&] { return !journal->lines.empty() && !webView->isLoading(); }));
  EXPECT_EQ(journal->lines, (Lines{"should other " + page("/try/form"), "start", "finish " + page("/try/form")}));
  EXPECT_EQ(url(), page("/try/form"));
}

TEST_F(WpeWebEngineTest, AStoppedLoadReportsNothingMore) {
  kvtest::TestServer slow;
  slow.routes().Get("/late", [&](const httplib::Request&, httplib::Response& res) {
    slow.hold();
    res.set_content("<title>Late</title>", "text/html");
  });
  load("/try/script");
  // Stopped before WebKit began it, and after.
  for (const bool begun : {false, true}) {
    SCOPED_TRACE(begun);
    journal->lines.clear();
    webView->loadRequest(*ui::WebRequest::withURLString(slow.url("/late")));
    if (begun) {
      ASSERT_TRUE(waitForLine("start"));
    }
    webView->stopLoading();
    EXPECT_FALSE(webView->isLoading());
    // What the stopped load could still say would come before the next load's reports.
    webView->loadRequest(*ui::WebRequest::withURLString(page("/try/form")));
    ASSERT_TRUE(waitForLine("finish"));
    Lines expected{"should other " + slow.url("/late")};
    if (begun) expected.push_back("start");
    expected.insert(expected.end(), {"should other " + page("/try/form"), "start", "finish " + page("/try/form")});
    EXPECT_EQ(journal->lines, expected);
  }
  slow.release();
}

// A link the app let the page follow, replaced at once by the app's own load: whether or not the
// link had started, the page shown is the app's request.
TEST_F(WpeWebEngineTest, ALinkReplacedByTheAppsLoadLeavesTheAppsRequestShown) {
  load("/try/script");
  const ui::WebRequest answer(*fnd::URL::parse(page("/try/answer")),
                              ui::URLRequestCachePolicy::ReloadIgnoringLocalCacheData, 42);
  journal->refuse = [&](const ui::WebRequest& request) {
    if (request.url.path() == "/try/form") fnd::RunLoop::main().post([&] { webView->loadRequest(answer); });
    return false;
  };
  ASSERT_TRUE(driver->tap(at(50, 282)).ok());
  ASSERT_TRUE(waitForLine("finish"));
  EXPECT_EQ(journal->lines.back(), "finish " + page("/try/answer"));
  ASSERT_TRUE(webView->request());
  EXPECT_EQ(webView->request()->url.absoluteString(), page("/try/answer"));
  EXPECT_EQ(webView->request()->timeoutInterval, 42);
  EXPECT_EQ(webView->request()->cachePolicy, ui::URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
}

// WebKit asks nothing about moves back within the page, even one that looks like a load (a
// fragment's page without it): the next load is still heard.
TEST_F(WpeWebEngineTest, MovesBackWithinThePageLeaveTheNextLoadReported) {
  load("/try/script");
  for (const char* fragment : {"#a", "#b"}) {
    webView->loadRequest(*ui::WebRequest::withURLString(page("/try/script") + fragment));
    ASSERT_TRUE(waitFor([&] { return !webView->isLoading() && url().ends_with(fragment); }));
  }
  webView->goBack();
  ASSERT_TRUE(waitFor([&] { return !webView->isLoading() && url().ends_with("#a"); }));
  webView->goBack();
  ASSERT_TRUE(waitFor([&] { return script("location.hash").empty(); }));
  journal->lines.clear();
  webView->loadRequest(*ui::WebRequest::withURLString(page("/try/form")));
  ASSERT_TRUE(waitForLine("finish"));
  EXPECT_EQ(journal->lines, (Lines{"should other " + page("/try/form"), "start", "finish " + page("/try/form")}));
}

// The web screen, noting what its web view tells it as the journal does.
class NotedWebScreen : public ui::WebViewController {
 public:
  bool webViewShouldStartLoad(ui::WebView& webView, const ui::WebRequest& request,
                              ui::WebNavigationType type) override {
    lines.push_back(std::string("should ") + kvtest::navigationName(type) + " " + request.url.absoluteString());
    return WebViewController::webViewShouldStartLoad(webView, request, type);
  }
  void webViewDidStartLoad(ui::WebView& webView) override {
    lines.push_back("start");
    WebViewController::webViewDidStartLoad(webView);
  }
  void webViewDidFinishLoad(ui::WebView& webView) override {
    lines.push_back("finish " + (webView.currentURL() ? webView.currentURL()->absoluteString() : std::string("-")));
    WebViewController::webViewDidFinishLoad(webView);
  }
  void webViewDidFailLoad(ui::WebView& webView, const fnd::Error& error) override {
    lines.push_back("fail " + std::to_string(error.code));
    WebViewController::webViewDidFailLoad(webView, error);
  }

  Lines lines;
};

// Back and forward in the web screen between entries of one page (one its script made with the
// history API, a fragment) are moves WebKit makes within the page: the screen shows the entry's
// address at once (its share button names it), nothing loads and nothing fails later. Moves to
// another page's entry, and a reload, stay loads. On a page still loading (a picture on its way)
// the moves end as moves too, and the page's own load goes on to its own end.
TEST_F(WpeWebEngineTest, BackAndForwardWithinAPageEndAsMovesInTheWebScreen) {
  // A load WebKit never starts fails within this: a move taken for one would.
  constexpr double kStartLimit = 5;
  // The stalled page's picture waits at the server until the test lets it go.
  kvtest::RequestGate gate;
  server->stop();
  server = kvtest::startDevServer(kvtest::sourceDir() / "tools/devserver/data", kvtest::devServerPacks(),
                                  [&](devserver::Options& o) {
                                    o.stalledPictureSeconds = 0;
                                    gate.attach(o);
                                  });
  const std::shared_ptr<void> releaseAtEnd(nullptr, [gate](void*) mutable { gate.release(); });
  ui::setWebEngineFactory(
      [] { return std::make_shared<ui::WpeWebEngine>(ui::WpeWebEngine::Options{.startTimeout = kStartLimit}); });
  const std::shared_ptr<void> factoryBack(nullptr, [](void*) { ui::setWebEngineFactory(nullptr); });
  auto screen = std::make_shared<NotedWebScreen>();
  screen->setShowsToolbar(true);
  const std::string steps = page("/try/steps");
  screen->setURL(*fnd::URL::parse(steps));
  webView->removeFromSuperview();
  window->setRootViewController(screen);
  window->layoutIfNeeded();
  webView = screen->webView();
  ASSERT_TRUE(waitFor([&] { return !screen->lines.empty() && !webView->isLoading(); }));
  ASSERT_EQ(screen->lines, (Lines{"should other " + steps, "start", "finish " + steps}));

  // The page lies at the top of the screen, the tool bar below it.
  const auto tapPage = [&](double x, double y) { ASSERT_TRUE(driver->tap({x, y}).ok()); };
  const auto tapBar = [&](const std::shared_ptr<ui::Button>& button) {
    ASSERT_TRUE(button->isEnabled());
    ASSERT_TRUE(driver->tapView(*button).ok());
  };
  const auto next = [&] { tapPage(85, 132); };
  const auto back = [&] { tapBar(screen->backButton()); };
  const auto forward = [&] { tapBar(screen->forwardButton()); };
  const std::string two = steps + "?step=2", detail = two + "#detail", form = page("/try/form");
  const std::string stalled = page("/try/stalled"), stalledTwo = stalled + "?step=2";
  const auto loadStalled = [&] {
    gate.hold("/try/stalled.jpg");
    webView->loadRequest(*ui::WebRequest::withURLString(stalled));
    ASSERT_TRUE(waitFor([&] { return gate.held(); }));
  };
  struct Step {
    const char* what;
    std::function<void()> act;
    std::string address;   // shown, and offered by the share button, once the move is over
    Lines lines;           // what the screen is told
    const char* text;      // what the page's script shows
    bool loading = false;  // the page's own load goes on: its picture is held
  };
  const Step table[] = {
      {"the page's script puts the next step in the history", next, two, {}, "第 2 步"},
      {"back to the page as it loaded", back, steps, {"should backforward " + steps}, "第 1 步"},
      {"forward to the script's entry", forward, two, {"should backforward " + two}, "第 2 步"},
      {"a link to a fragment", [&] { tapPage(190, 132); }, detail, {"should link " + detail}, "第 2 步：详情"},
      {"back to the address without the fragment", back, two, {"should backforward " + two}, "第 2 步"},
      {"forward to the fragment", forward, detail, {"should backforward " + detail}, "第 2 步：详情"},
      {"a reload after the moves",
       [&] { tapBar(screen->reloadButton()); },
       detail,
       {"should reload " + detail, "start", "finish " + detail},
       "第 2 步：详情"},
      {"a link to another page",
       [&] { tapPage(50, 192); },
       form,
       {"should link " + form, "start", "finish " + form},
       "填一张表"},
      {"back to the page's entry from another page",
       back,
       detail,
       {"should backforward " + detail, "start", "finish " + detail},
       "第 2 步：详情"},
      {"the script's step in the page loaded again", next, steps + "?step=3", {}, "第 3 步"},
      {"back within that page", back, detail, {"should backforward " + detail}, "第 2 步：详情"},
      {"a page whose picture the server holds",
       loadStalled,
       stalled,
       {"should other " + stalled, "start"},
       "图片还在路上",
       true},
      {"its script's next step while it loads", next, stalledTwo, {}, "第 2 步：概览", true},
      {"back while it loads", back, stalled, {"should backforward " + stalled}, "第 1 步：概览", true},
      {"forward while it loads", forward, stalledTwo, {"should backforward " + stalledTwo}, "第 2 步：概览", true},
      {"a link to a fragment while it loads",
       [&] { tapPage(190, 132); },
       stalledTwo + "#detail",
       {"should link " + stalledTwo + "#detail"},
       "第 2 步：详情",
       true},
      {"back to the address without the fragment while it loads",
       back,
       stalledTwo,
       {"should backforward " + stalledTwo},
       "第 2 步：概览",
       true},
      {"past the start limit of the moves, the picture still held",
       [&] { waitFor([&] { return !screen->lines.empty(); }, kStartLimit + 1); },
       stalledTwo,
       {},
       "第 2 步：概览",
       true},
      {"the picture let go: the page's own load finishes",
       [&] { gate.release(); },
       stalledTwo,
       {"finish " + stalledTwo},
       "图片到了"},
      {"a link to another page",
       [&] { tapPage(50, 192); },
       form,
       {"should link " + form, "start", "finish " + form},
       "填一张表"},
      {"the page loaded again, its picture held",
       loadStalled,
       stalled,
       {"should other " + stalled, "start"},
       "第 1 步：概览",
       true},
      {"back to another page while it loads",
       back,
       form,
       {"should backforward " + form, "start", "finish " + form},
       "填一张表"},
  };
  for (const Step& step : table) {
    SCOPED_TRACE(step.what);
    screen->lines.clear();
    step.act();
    ASSERT_TRUE(waitFor([&] { return (step.loading || !webView->isLoading()) && url() == step.address; }))
        << url() << (webView->isLoading() ? " loading " : " ") << ::testing::PrintToString(screen->lines);
    EXPECT_TRUE(pageShows(step.text)) << webView->pageText();
    EXPECT_EQ(screen->lines, step.lines);
    EXPECT_EQ(webView->isLoading(), step.loading);
    ASSERT_TRUE(screen->pageAddress());
    EXPECT_EQ(screen->pageAddress()->absoluteString(), step.address);
    EXPECT_TRUE(screen->loadFailedView()->isHidden());
  }

  // Past the start limit of the last move, nothing came: no load was left waiting for WebKit.
  screen->lines.clear();
  EXPECT_FALSE(waitFor([&] { return !screen->lines.empty(); }, kStartLimit + 1))
      << ::testing::PrintToString(screen->lines);
  EXPECT_TRUE(screen->loadFailedView()->isHidden());
  EXPECT_EQ(url(), form);
}

TEST_F(WpeWebEngineTest, TypingIntoAFieldReachesThePageAndReturnSubmitsIt) {
  load("/try/form");
  EXPECT_FALSE(ui::Keyboard::main().isVisible());
  ASSERT_TRUE(driver->tap(at(100, 90)).ok());
  ASSERT_TRUE(waitFor([&] { return engine->isEditing(); }));
  EXPECT_TRUE(ui::Keyboard::main().isVisible());

  ASSERT_TRUE(driver->type("林小满 ok").ok());
  ASSERT_TRUE(driver->deleteBackward(3).ok());
  ASSERT_TRUE(waitFor([&] { return script("document.getElementById('name').value") == "林小满"; }))
      << script("document.getElementById('name').value");

  ASSERT_TRUE(driver->pressReturn().ok());
  ASSERT_TRUE(waitForLine("finish"));
  const std::string sent = page("/try/form?name=%E6%9E%97%E5%B0%8F%E6%BB%A1");
  EXPECT_EQ(journal->lines, (Lines{"should form " + sent, "start", "finish " + sent}));
  EXPECT_TRUE(pageShows("提交的名字：林小满"));
}

TEST_F(WpeWebEngineTest, AlertAndConfirmShowAsTheAppsOwnAlert) {
  load("/try/script");
  for (const bool agree : {true, false}) {
    SCOPED_TRACE(agree);
    ASSERT_TRUE(driver->tap(at(275, 182)).ok());
    std::shared_ptr<ui::AlertView> alert;
    // Found, and done fading in (taps pass through it until then).
    ASSERT_TRUE(waitFor([&] {
      auto found = driver->findByClassName("AlertView");
      if (found.ok()) alert = std::static_pointer_cast<ui::AlertView>(*found);
      return alert && !alert->superview()->isAnimatingWithoutInteraction();
    }));
    EXPECT_EQ(alert->message(), "真的要换成绿色吗？");
    EXPECT_EQ(alert->title(), "127.0.0.1");
    ASSERT_TRUE(
        driver->tapView(*alert->buttonAtIndex(agree ? alert->firstOtherButtonIndex() : alert->cancelButtonIndex()))
            .ok());
    EXPECT_TRUE(pageShows(agree ? "方块是绿色的" : "方块还是原来的颜色"));
    ASSERT_TRUE(waitFor([&] { return !driver->findByClassName("AlertView").ok(); }));
  }
}

TEST_F(WpeWebEngineTest, DraggingScrollsThePage) {
  load("/try/script");
  ASSERT_EQ(script("scrollY"), "0");
  ASSERT_TRUE(driver->drag({at(187, 500), at(187, 200)}, 0.3).ok());
  // The page moves as its frames are drawn, as snapshots draw them; WebKit scrolls once it has
  // handled the touches, on its own time, and the whole of the drag.
  EXPECT_GE(scrolledAfterDrag(300), 299);
  EXPECT_EQ(url(), page("/try/script"));  // a drag is no tap
}

// A busy machine may keep the engine thread from WebKit's work for a while as the finger moves
// on: the moves that waited meanwhile scroll the page all the same. (Handed to WebKit back to
// back after such a pause, all but the first were lost, and the page stopped half-way.)
TEST_F(WpeWebEngineTest, MovesThatWaitedForABusyEngineThreadScrollThePageAllTheSame) {
  load("/try/script");
  ASSERT_EQ(script("scrollY"), "0");
  using Phase = ui::Touch::Phase;
  auto moveTo = [&](int step, double interval) {
    loop.runFor(interval);
    return window->sendTouch(Phase::Moved, at(187, 500 - 300.0 * step / 18)).ok();
  };
  ASSERT_TRUE(window->sendTouch(Phase::Began, at(187, 500)).ok());
  for (int step = 1; step <= 9; ++step) ASSERT_TRUE(moveTo(step, 1.0 / 60));

  // The engine thread held while the finger goes on (slowly: the pause is what WebKit minds) and
  // lifts, then let go.
  struct Hold {
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false, released = false;
  };
  auto hold = std::make_shared<Hold>();
  (*ui::webkit::module())->post([hold] {
    std::unique_lock lock(hold->mutex);
    hold->held = true;
    hold->changed.notify_all();
    hold->changed.wait_for(lock, std::chrono::duration<double>(kLimit), [&] { return hold->released; });
  });
  const auto letGo = [hold] {
    std::lock_guard lock(hold->mutex);
    hold->released = true;
    hold->changed.notify_all();
  };
  const std::shared_ptr<void> letGoAtEnd(nullptr, [letGo](void*) { letGo(); });
  {
    std::unique_lock lock(hold->mutex);
    ASSERT_TRUE(hold->changed.wait_for(lock, std::chrono::duration<double>(kLimit), [&] { return hold->held; }));
  }
  for (int step = 10; step <= 18; ++step) ASSERT_TRUE(moveTo(step, 1.0 / 30));
  ASSERT_TRUE(window->sendTouch(Phase::Ended, at(187, 200)).ok());
  letGo();

  EXPECT_GE(scrolledAfterDrag(300), 299);
}

TEST_F(WpeWebEngineTest, AKilledWebProcessIsRecoveredOnceThenReportedAsAFailure) {
  load("/try/script");
  script("document.getElementById('paint').click()");

  auto kill = [] {
    const auto processes = webProcesses();
    ASSERT_FALSE(processes.empty());
    for (pid_t pid : processes) ::kill(pid, SIGKILL);
  };
  kill();
  ASSERT_TRUE(waitForLine("finish"));
  EXPECT_EQ(journal->lines, (Lines{"start", "finish " + page("/try/script")}));
  // The page came back as it loads, its script's change gone.
  EXPECT_TRUE(pageShows("方块是橙色的"));

  journal->lines.clear();
  kill();
  ASSERT_TRUE(waitForLine("fail"));
  EXPECT_EQ(journal->lines, Lines{"fail " + std::to_string(ui::webengineerror::kWebProcessCrashed)});
  EXPECT_EQ(journal->lastError->domain, ui::kWebEngineErrorDomain);
}

// WebKit ends a network process it finds unresponsive (a busy machine) and starts another: a
// load it lost so is asked for again, once, as the same load, when asking again writes nothing:
// the app's, or the page's own GET to a new place (a link), never a form's POST.
TEST_F(WpeWebEngineTest, ALoadLostWithWebKitsNetworkProcessIsSentAgainOnce) {
  kvtest::RequestGate gate;
  server->stop();
  server = kvtest::startDevServer(kvtest::sourceDir() / "tools/devserver/data", kvtest::devServerPacks(),
                                  [&](devserver::Options& o) { gate.attach(o); });
  // Whatever fails, nothing is left held: the server's stop waits for what it answers.
  const std::shared_ptr<void> releaseAtEnd(nullptr, [gate](void*) mutable { gate.release(); });
  const std::string address = page("/try/form");
  // From the page with the link, `go` asks for the form page, whose request waits at the server
  // while the process that sent it goes, `kills` times; true when it was sent again after.
  auto loseTo = [&](const std::function<void()>& go, int kills) {
    journal->lines.clear();
    load("/try/script");
    gate.hold("/try/form");
    go();
    for (int i = 0; i < kills; ++i) {
      if (!waitFor([&] { return gate.held(); })) return false;
      gate.hold("/try/form");  // the request sent again waits too
      // Each store of site data has its own: all of them go.
      const auto network = kvtest::networkProcesses();
      EXPECT_FALSE(network.empty());
      for (pid_t pid : network) ::kill(pid, SIGKILL);
    }
    // Sent again or not, the load is over once its failure is told.
    const bool again = waitFor([&] { return gate.held() || (!journal->lines.empty() && !webView->isLoading()); }) &&
                       gate.held();
    gate.release();
    return again;
  };
  const auto appLoad = [&] { webView->loadRequest(*ui::WebRequest::withURLString(address)); };
  struct Way {
    const char* what;
    std::function<void()> go;
    std::string asked;  // the line of the app's answer to the load
    bool resent;
  };
  const Way ways[] = {
      {"the app's load", appLoad, "should other " + address, true},
      {"a tapped link", [&] { ASSERT_TRUE(driver->tap(at(50, 282)).ok()); }, "should link " + address, true},
      {"a form's POST",
       [&] {
         script(
             "const f = document.createElement('form'); f.method = 'post'; f.action = '/try/form';"
             "document.body.appendChild(f); f.submit(); 'sent'");
       },
       "should form " + address, false},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    EXPECT_EQ(loseTo(way.go, 1), way.resent);
    ASSERT_TRUE(waitForLine(way.resent ? "finish" : "fail"));
    EXPECT_EQ(journal->lines, (Lines{way.asked, "start", way.resent ? "finish " + address : "fail -1"}));
    if (way.resent) {
      EXPECT_TRUE(pageShows("名字"));
    }
  }

  // Once only: lost again, it fails.
  EXPECT_FALSE(loseTo(appLoad, 2));
  ASSERT_TRUE(waitForLine("fail"));
  EXPECT_EQ(journal->lines, (Lines{"should other " + address, "start", "fail -1"}));
  EXPECT_EQ(journal->lastError->message, "WebKit encountered an internal error");
}

// A link to what the web view does not show goes to the phone, as on a phone: another app's
// address and a file to Application::openURL, the app's own back to the app's link handling; a
// data: address is left alone. The delegate is asked first and may keep a link from the phone.
// The page stays as it was (its address, its history, not loading) and no failure is told. A
// link whose answer redirects to such an address (a tracking address, a short link) is the link
// to that address; a load no tap started goes nowhere: the page's own ends without a word, the
// app's fails as its load of the address would.
TEST_F(WpeWebEngineTest, LinksThePageDoesNotShowGoToThePhoneAndThePageStays) {
  auto app = ui::Application::shared();
  auto inApp = std::make_shared<kvtest::OpenedInApp>();
  app->setDelegate(inApp);
  app->launch();
  load("/try/form");
  load("/try/links");
  const std::string history = script("history.length");
  const auto tap = [&](double top) { return [this, top] { ASSERT_TRUE(driver->tap(at(60, top + 22)).ok()); }; };
  struct Case {
    const char* what;
    std::function<void()> go;
    Lines told;            // what the delegate was told
    Lines outside;         // what the phone opened outside the app
    Lines inApp;           // what came back to the app
    bool refused = false;  // the delegate keeps what is no web address from the phone
  };
  const std::string zip = page("/packs/101.zip");
  const std::string callThrough = page("/try/redirect?to=tel:10086");
  const std::string articleThrough = page("/try/redirect?to=kavelin://article/702");
  const Case cases[] = {
      {"a phone number", tap(10), {"should link tel:4008001234"}, {"tel:4008001234"}, {}},
      {"a mail address", tap(60), {"should link mailto:shop@example.com"}, {"mailto:shop@example.com"}, {}},
      {"another app's address", tap(110), {"should link weixin://dl/chat"}, {"weixin://dl/chat"}, {}},
      {"an FTP address",
       tap(160),
       {"should link ftp://127.0.0.1/pub/catalog.txt"},
       {"ftp://127.0.0.1/pub/catalog.txt"},
       {}},
      {"a data: address", tap(210), {"should link data:text/plain;charset=utf-8,%E4%BD%A0%E5%A5%BD"}, {}, {}},
      {"the app's own link",
       tap(260),
       {"should link kavelin://article/702"},
       {},
       {"kavelin://article/702 from com.kavelin.app"}},
      // A file's load, which only its answer tells to be one, was told to start.
      {"a file to download", tap(310), {"should link " + zip, "start"}, {zip}, {}},
      {"a phone number the delegate refuses", tap(10), {"should link tel:4008001234"}, {}, {}, true},
      {"a phone number through a tracking address",
       tap(460),
       {"should link " + callThrough, "start", "should link tel:10086"},
       {"tel:10086"},
       {}},
      {"the app's own link through a short link",
       tap(510),
       {"should link " + articleThrough, "start", "should link kavelin://article/702"},
       {},
       {"kavelin://article/702 from com.kavelin.app"}},
      {"a phone number through a tracking address the delegate refuses",
       tap(460),
       {"should link " + callThrough, "start", "should link tel:10086"},
       {},
       {},
       true},
      {"the page's script going through a short link",
       // A script the app runs counts as a person's doing; the picture's load is nobody's.
       [&] {
         script(
             "const i = new Image(); i.onload = () => location.href = '/try/redirect?to=kavelin://article/702';"
             "i.src = 'data:image/svg+xml,<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1\" height=\"1\"/>';"
             "'sent'");
       },
       {"should other " + articleThrough, "start", "should other kavelin://article/702"},
       {},
       {}},
      {"the app's load of a tracking address",
       [&] { webView->loadRequest(*ui::WebRequest::withURLString(callThrough)); },
       {"should other " + callThrough, "start", "fail " + std::to_string(net::urlerror::kUnsupportedURL)},
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    journal->lines.clear();
    journal->refuse = [refused = c.refused](const ui::WebRequest& r) { return refused && r.url.scheme() != "http"; };
    const size_t outsideBefore = app->openedURLs().size(), inAppBefore = inApp->urls.size();
    c.go();
    // The app hears its own link on its run loop; a file goes once its answer came, a redirect's
    // address once the redirect did (unless the load failed instead).
    ASSERT_TRUE(waitFor([&] {
      return journal->lines.size() >= c.told.size() && ((app->openedURLs().size() == outsideBefore + c.outside.size() &&
                                                         inApp->urls.size() == inAppBefore + c.inApp.size()) ||
                                                        journal->lines.back().starts_with("fail"));
    })) << ::testing::PrintToString(journal->lines);
    EXPECT_EQ(Lines(app->openedURLs().begin() + long(outsideBefore), app->openedURLs().end()), c.outside);
    EXPECT_EQ(Lines(inApp->urls.begin() + long(inAppBefore), inApp->urls.end()), c.inApp);
    // Nothing more comes once the page answers a script, which is the one shown before.
    EXPECT_EQ(script("location.href + ' ' + history.length"), page("/try/links") + " " + history);
    EXPECT_EQ(journal->lines, c.told);
    EXPECT_EQ(url(), page("/try/links"));
    EXPECT_EQ(webView->title(), "店铺的各种链接");
    EXPECT_FALSE(webView->isLoading());
    EXPECT_TRUE(webView->canGoBack());
    EXPECT_FALSE(webView->canGoForward());
  }
  // Nor does anything come later: the next load is told as it happens.
  journal->refuse = nullptr;
  journal->lines.clear();
  webView->loadRequest(*ui::WebRequest::withURLString(page("/try/script")));
  ASSERT_TRUE(waitForLine("finish"));
  EXPECT_EQ(journal->lines, (Lines{"should other " + page("/try/script"), "start", "finish " + page("/try/script")}));
}

// A page's window.open shows its page in this view, as a link to a new window does, when a
// person's tap opened it; one the page opens on its own stays blocked, as a phone's browser
// blocks pop-ups.
TEST_F(WpeWebEngineTest, AWindowATapOpensShowsItsPageHere) {
  load("/try/links");
  ASSERT_TRUE(driver->tap(at(60, 382)).ok());
  ASSERT_TRUE(waitForLine("finish"));
  EXPECT_EQ(journal->lines, (Lines{"should link " + page("/try/form"), "start", "finish " + page("/try/form")}));
  EXPECT_EQ(webView->title(), "填一张表");
  EXPECT_TRUE(webView->canGoBack());

  // The window the page opens as it loads would be asked about before the load's finish.
  journal->lines.clear();
  const std::string address = page("/try/pop-up");
  webView->loadHTMLString(
      "<title>弹窗</title><script>document.title = window.open('/try/answer') ? '开了' : '没开';</script>",
      *fnd::URL::parse(address));
  ASSERT_TRUE(waitForLine("finish"));
  EXPECT_EQ(journal->lines, (Lines{"should other " + address, "start", "finish " + address}));
  EXPECT_EQ(webView->title(), "没开");
  EXPECT_EQ(url(), address);
}

// A page's reports, below the engine (platform/web/webkit_module.h), noted as the engine thread
// gives them: "start", "finish <url>", "fail <code>". `onState` (set on the engine thread) runs
// there as a state comes.
class PageNotes : public ui::webkit::PageEvents {
 public:
  void stateChanged(const ui::webkit::PageState& state) override {
    if (onState) onState(state);
  }
  void loadStarted(const ui::webkit::PageState&) override { note("start"); }
  void loadFinished(const ui::webkit::PageState& state) override { note("finish " + state.url.value_or("-")); }
  void loadFailed(const ui::webkit::PageState&, const fnd::Error& error) override {
    note("fail " + std::to_string(error.code));
  }
  void editingChanged(bool) override {}
  void askToStart(uint64_t, const std::string&, ui::WebNavigationType, bool) override {}
  void openOutside(const std::string&) override {}
  void showDialog(uint64_t, bool, const std::string&) override {}
  void scriptMessage(const std::string&) override {}
  void frameArrived() override {}
  std::optional<fnd::Error> refuseAddress(const std::string&) const override { return std::nullopt; }

  // The lines once a load's end (a finish or a failure) is among them, or those there are after
  // `limit` seconds; taken.
  Lines takeToEnd(double limit = kLimit) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::duration<double>(limit), [&] {
      return std::any_of(lines_.begin(), lines_.end(),
                         [](const std::string& l) { return l.starts_with("finish") || l.starts_with("fail"); });
    });
    return std::exchange(lines_, {});
  }

  std::function<void(const ui::webkit::PageState&)> onState;

 private:
  void note(std::string line) {
    {
      std::lock_guard lock(mutex_);
      lines_.push_back(std::move(line));
    }
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  Lines lines_;
};

// A lost load is sent again from a task of its own. The app's next command may run before that
// task (one it posted as the loss came, which the engine thread took up after WebKit's report:
// here, given as the loss is told), and the task then sends nothing: the address asked for in
// that command loads as any load, heard to start and finish.
TEST_F(WpeWebEngineTest, AnAddressAskedForAsALostLoadIsToBeSentAgainLoadsAsAnyLoad) {
  kvtest::RequestGate gate;
  server->stop();
  server = kvtest::startDevServer(kvtest::sourceDir() / "tools/devserver/data", kvtest::devServerPacks(),
                                  [&](devserver::Options& o) { gate.attach(o); });
  const std::shared_ptr<void> releaseAtEnd(nullptr, [gate](void*) mutable { gate.release(); });
  ui::webkit::Module* engine = *ui::webkit::module();
  auto notes = std::make_shared<PageNotes>();
  // A load WebKit is never let start fails within this.
  constexpr double kStartLimit = 5;
  std::shared_ptr<ui::webkit::Page> shown = engine->makePage(std::nullopt, fnd::Environment::loopbackOnly(), 1,
                                                             {375, 603});
  engine->post([shown, notes] {
    shown->attach(notes, nullptr, {.startTimeout = kStartLimit});
    shown->create();
  });
  const std::shared_ptr<void> destroyAtEnd(nullptr, [engine, shown](void*) {
    engine->post([shown] {
      shown->attach(nullptr, nullptr, {});
      shown->destroy();
    });
  });
  const auto load = [&](uint64_t navigation, const std::string& address) {
    engine->post([shown, navigation, address] {
      shown->load(navigation, address, ui::URLRequestCachePolicy::UseProtocolCachePolicy, kStartLimit);
    });
  };
  load(1, page("/try/script"));
  ASSERT_EQ(notes->takeToEnd(), (Lines{"start", "finish " + page("/try/script")}));

  const std::string address = page("/try/form");
  gate.hold("/try/form");
  load(2, address);
  ASSERT_TRUE(gate.waitUntilHeld(kLimit));
  // The lost load's state comes once it is to be sent again: the app asks for the address then.
  std::promise<void> armed;
  engine->post([&armed, notes, weak = std::weak_ptr(shown), address] {
    notes->onState = [weak, address, asked = false](const ui::webkit::PageState&) mutable {
      if (auto page = weak.lock(); page && !std::exchange(asked, true))
        page->load(3, address, ui::URLRequestCachePolicy::UseProtocolCachePolicy, kStartLimit);
    };
    armed.set_value();
  });
  armed.get_future().wait();
  const auto network = kvtest::networkProcesses();
  ASSERT_FALSE(network.empty());
  for (pid_t pid : network) ::kill(pid, SIGKILL);
  gate.release();
  EXPECT_EQ(notes->takeToEnd(), (Lines{"start", "start", "finish " + address}));
}

// The program installs the engine; when its check fails, web views keep the text-only engine
// and the log says so once.
TEST_F(WpeWebEngineTest, WhenTheCheckFailsWebViewsKeepTheTextEngine) {
  std::vector<std::string> log;
  ui::WpeWebEngine::install([&](const std::string& line) { log.push_back(line); },
                            [] {
                              return fnd::Status(fnd::Error{"WPE", 4, "no frame"});
                            });
  EXPECT_TRUE(ui::BasicWebEngine::from(ui::makeWebEngine()));
  EXPECT_TRUE(ui::BasicWebEngine::from(ui::makeWebEngine()));
  EXPECT_EQ(log, Lines{"web pages are shown as text only: the web engine did not start (no frame)"});

  ui::WpeWebEngine::install([&](const std::string& line) { log.push_back(line); });
  EXPECT_TRUE(std::dynamic_pointer_cast<ui::WpeWebEngine>(ui::makeWebEngine()));
  EXPECT_EQ(log.size(), 1u);
}

}  // namespace

namespace {

// WebKit is started ahead of need only once the app has nothing to do, and the next engine made
// takes the web process it started instead of starting one of its own; the next idle moment
// prepares another.
TEST_F(WpeWebEngineTest, APrestartWaitsForIdleAndTheNextPageTakesItsProcess) {
  const auto before = webProcesses();
  std::optional<fnd::Status> prestarted;
  fnd::RunLoop::WorkInFlight busy = loop.beginWorkInFlight();
  ui::WpeWebEngine::prestartWhenIdle(0.05, [&](const fnd::Status& status) { prestarted = status; });
  bool looked = false;
  loop.postDelayed(0.3, [&] { looked = true; });  // the idle check has looked a few times by then
  ASSERT_TRUE(waitFor([&] { return looked; }));
  EXPECT_FALSE(prestarted) << "not while busy";
  EXPECT_FALSE(ui::WpeWebEngine::hasSparePage());

  busy.reset();
  ASSERT_TRUE(waitFor([&] { return prestarted.has_value(); }));
  ASSERT_TRUE(prestarted->ok()) << prestarted->error().message;
  EXPECT_TRUE(ui::WpeWebEngine::hasSparePage());
  std::vector<pid_t> spare;
  ASSERT_TRUE(waitFor([&] {
    spare.clear();
    for (pid_t pid : webProcesses())
      if (std::find(before.begin(), before.end(), pid) == before.end()) spare.push_back(pid);
    return !spare.empty();
  })) << "the prestarted page's process runs before any page needs it";

  busy = loop.beginWorkInFlight();  // no new one meanwhile
  make();
  EXPECT_FALSE(ui::WpeWebEngine::hasSparePage()) << "taken";
  load("/try/script");
  const auto after = webProcesses();
  EXPECT_NE(std::find(after.begin(), after.end(), spare[0]), after.end()) << "the page runs in the prestarted process";
  for (pid_t pid : after)
    EXPECT_TRUE(pid == spare[0] || std::find(before.begin(), before.end(), pid) != before.end())
        << "a new process " << pid;

  // Laid out at the view's size and the screen's scale, as a page of its own would be.
  EXPECT_EQ(script("[innerWidth, innerHeight, devicePixelRatio].join(' ')"),
            "375 603 " + std::to_string(int(ui::Screen::main().scale())));

  busy.reset();
  EXPECT_TRUE(waitFor([] { return ui::WpeWebEngine::hasSparePage(); })) << "one ready for the page after";
}

// A launching app starts WebKit only once its first frame is drawn: before, the engine's start
// would compete with it.
TEST_F(WpeWebEngineTest, ALaunchPrestartWaitsForTheFirstFrame) {
  ASSERT_FALSE(ui::WpeWebEngine::hasSparePage());
  ASSERT_TRUE(waitFor([&] { return loop.isIdle(); }));  // the page in the window has loaded
  std::optional<fnd::Status> prestarted;
  ui::WpeWebEngine::prestartAfterFirstFrame(0.05, 30, [&](const fnd::Status& status) { prestarted = status; });
  bool looked = false;
  // Idle all along, looked at many times: long enough for a prestart to have been over.
  loop.postDelayed(2, [&] { looked = true; });
  ASSERT_TRUE(waitFor([&] { return looked; }));
  EXPECT_FALSE(prestarted) << "no frame drawn yet";

  ASSERT_TRUE(render::renderWindow(*window).ok());
  ASSERT_TRUE(waitFor([&] { return prestarted.has_value(); }));
  ASSERT_TRUE(prestarted->ok()) << prestarted->error().message;
  EXPECT_TRUE(ui::WpeWebEngine::hasSparePage());
}

}  // namespace
