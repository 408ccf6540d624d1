/*
 * Tests the web view with its default basic engine against the loopback test site, on the virtual
 * run loop. Each test starts a load, a history step or a link follow, then runs the loop until
 * idle. It checks the delegate journal's lines, the view's address, title and page text, and the
 * site's request counts. The journal shows what the delegate was told, in order, and the counts
 * show what really reached the server. The remaining cases check file URLs restricted to a scratch
 * bundle, base addresses of HTML strings, touch scrolling and link taps, and swapping the engine
 * factory.
 */
#include "platform/web/web_view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/environment.h"
#include "platform/foundation/run_loop.h"
#include "platform/net/url_error.h"
#include "platform/ui/core/application.h"
#include "platform/ui/core/window.h"
#include "platform/web/basic_web_engine.h"
#include "platform/web/web_cache.h"
#include "tests/support/test_env.h"
#include "tests/web/web_test_support.h"

namespace {

using Lines = std::vector<std::string>;
using ui::URLRequestCachePolicy;
using ui::WebRequest;

// Members are destroyed in reverse order: the journal and web view go before the site's server.
class WebViewTest : public kvtest::TestEnvironment {
 protected:
  void SetUp() override {
    TestEnvironment::SetUp();
    // No engine is passed, so the view takes the default one, the basic engine that `engine()`
    // reaches.
    webView = std::make_shared<ui::WebView>(gfx::Rect(0, 0, 320, 480));
    journal = std::make_shared<kvtest::WebJournal>();
    webView->setDelegate(journal);
  }

  // Gives the tests engine-only calls such as `followLink`.
  std::shared_ptr<ui::BasicWebEngine> engine() const { return ui::BasicWebEngine::from(webView->engine()); }
  std::string url() const { return webView->currentURL() ? webView->currentURL()->absoluteString() : "-"; }
  // Loads and finishes a page, then clears the journal so expectations see only what follows.
  void load(const std::string& path) {
    webView->loadRequest(site.request(path));
    loop.runUntilIdle();
    journal->lines.clear();
  }

  kvtest::WebTestSite site;
  std::shared_ptr<ui::WebView> webView;
  std::shared_ptr<kvtest::WebJournal> journal;
  fnd::RunLoop& loop = fnd::RunLoop::main();
};

TEST_F(WebViewTest, LoadsAPageThroughARedirectAndAnswersItsScripts) {
  EXPECT_FALSE(webView->currentURL());
  // Before any load the address script answers an empty string, not about:blank.
  EXPECT_EQ(webView->evaluateScript("window.location.href").value(), "");

  webView->loadRequest(site.request("/old"));
  // Nothing but the question happens inside the call.
  EXPECT_EQ(journal->lines, Lines{"should other " + site.url("/old")});
  // The load counts as running from the call itself, before the loop has started it.
  EXPECT_TRUE(webView->isLoading());
  loop.runUntilIdle();

  const std::string final = site.url("/page?from=old");
  // The redirect is not told to the delegate: one question for "/old", then start and finish under
  // the final address.
  EXPECT_EQ(journal->lines, (Lines{"should other " + site.url("/old"), "start", "finish " + final}));
  EXPECT_FALSE(webView->isLoading());
  EXPECT_EQ(url(), final);
  EXPECT_EQ(webView->request()->url.absoluteString(), final);
  EXPECT_EQ(webView->title(), "第一页 & more");
  // Page text joins blocks with newlines and collapses runs of whitespace. "A cup of <b>tea</b>,\n
  // please." becomes "A cup of tea, please.".
  EXPECT_EQ(webView->pageText(), "Hello world\nA cup of tea, please.\nNext page");

  struct Script {
    const char* script;
    std::string answer;
  };
  // The engine answers the address and title expressions, with or without spaces and a trailing
  // semicolon. `alert`, the cookie and an empty script all answer an empty string.
  for (const Script& s : {Script{"window.location.href", final}, Script{" document.location.href ; ", final},
                          Script{"document.URL", final}, Script{"document.title", "第一页 & more"},
                          Script{"document.title;", "第一页 & more"}, Script{"alert('hi')", ""},
                          Script{"document.cookie", ""}, Script{"", ""}}) {
    EXPECT_EQ(webView->evaluateScript(s.script).value(), s.answer) << s.script;
  }
}

TEST_F(WebViewTest, AnswersOfOtherKindsStillShow) {
  // A 404 with a body shows its page; no failure is told.
  load("/missing");  // an error status is a page like any other
  EXPECT_EQ(webView->title(), "Not found");
  EXPECT_EQ(webView->pageText(), "Nothing here.");
  load("/plain");
  EXPECT_EQ(webView->title(), "");
  // A text/plain answer shows raw, markup and all, with no title.
  EXPECT_EQ(webView->pageText(), "<b>not markup</b>\nline two");
}

TEST_F(WebViewTest, ARefusedNavigationLoadsNothing) {
  load("/page");
  // The refusal is set after the load, so only the link below is refused.
  journal->refuse = [](const WebRequest& r) { return r.url.path() == "/second"; };

  ASSERT_TRUE(engine()->followLink("Next page").ok());
  loop.runUntilIdle();

  // A refused link gets its question and nothing more: no start, no request, and no history entry,
  // as `canGoBack` shows.
  EXPECT_EQ(journal->lines, Lines{"should link " + site.url("/second")});
  EXPECT_EQ(site.hits("/second"), 0);
  EXPECT_EQ(url(), site.url("/page"));
  EXPECT_EQ(webView->title(), "第一页 & more");
  EXPECT_FALSE(webView->canGoBack());

  // Links are found by text or href; a missing one is an error.
  EXPECT_TRUE(engine()->followLink("/second").ok());
  EXPECT_FALSE(engine()->followLink("No such link").ok());
  // A link chosen by index: the page has only one link, so index 7 is past the end.
  EXPECT_FALSE(engine()->followLink(size_t(7)).ok());
}

// As with WebKit: a link to what the view does not show goes to the phone (another app's address
// and a file to Application::openURL, the app's own back to the app), a data: or javascript:
// address is left alone, the delegate may keep a link from the phone; the page stays, no
// failure is told. A link whose answer redirects to such an address is that address's link; the
// app's own load redirected there goes nowhere and fails as the app's load of it would.
TEST_F(WebViewTest, LinksThePageDoesNotShowGoToThePhoneAndThePageStays) {
  auto app = ui::Application::shared();
  auto inApp = std::make_shared<kvtest::OpenedInApp>();
  app->setDelegate(inApp);
  app->launch();
  // Loading "/page" first leaves a back entry, so `canGoBack` must stay true after every case.
  load("/page");
  load("/links");
  struct Case {
    const char* link;      // tapped; none for the app's load of `loaded`
    Lines told;            // what the delegate was told
    Lines outside;         // what the phone opened outside the app
    Lines inApp;           // what came back to the app
    bool refused = false;  // the delegate keeps what is no web address from the phone
    const char* loaded = nullptr;
  };
  const std::string zip = site.url("/file.zip");
  const std::string callThrough = site.url("/redirect?to=tel:10086");
  const std::string articleThrough = site.url("/redirect?to=kavelin://article/702");
  // A repeated link with `refused` set shows the delegate veto stops the hand-off to the phone or
  // the app.
  const Case cases[] = {
      {"Call", {"should link tel:4008001234"}, {"tel:4008001234"}, {}},
      {"Mail", {"should link mailto:shop@example.com"}, {"mailto:shop@example.com"}, {}},
      {"WeChat", {"should link weixin://dl/chat"}, {"weixin://dl/chat"}, {}},
      {"Catalog", {"should link ftp://127.0.0.1/pub/catalog.txt"}, {"ftp://127.0.0.1/pub/catalog.txt"}, {}},
      {"Data", {"should link data:text/plain,hello"}, {}, {}},
      {"Article", {"should link kavelin://article/702"}, {}, {"kavelin://article/702 from com.kavelin.app"}},
      // A file's load, which only its answer tells to be one, was told to start.
      {"Download", {"should link " + zip, "start"}, {zip}, {}},
      {"Script", {"should link javascript:void(0)"}, {}, {}},  // the page's own, which this engine does not run
      {"Call", {"should link tel:4008001234"}, {}, {}, true},
      {"Call through", {"should link " + callThrough, "start", "should link tel:10086"}, {"tel:10086"}, {}},
      {"Article through",
       {"should link " + articleThrough, "start", "should link kavelin://article/702"},
       {},
       {"kavelin://article/702 from com.kavelin.app"}},
      {"Call through", {"should link " + callThrough, "start", "should link tel:10086"}, {}, {}, true},
      {nullptr,
       {"should other " + callThrough, "start", "fail " + std::to_string(net::urlerror::kUnsupportedURL)},
       {},
       {},
       false,
       "/redirect?to=tel:10086"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.link ? c.link : c.loaded) + (c.refused ? ", refused" : ""));
    journal->lines.clear();
    // Only non-http addresses are refused. A redirect link is still asked about and requested, and
    // just its target is kept from the phone.
    journal->refuse = [refused = c.refused](const WebRequest& r) { return refused && r.url.scheme() != "http"; };
    // Opened lists grow across cases, so each case compares only what it added.
    const size_t outsideBefore = app->openedURLs().size(), inAppBefore = inApp->urls.size();
    if (c.link) ASSERT_TRUE(engine()->followLink(c.link).ok());
    else webView->loadRequest(site.request(c.loaded));
    loop.runUntilIdle();
    EXPECT_EQ(Lines(app->openedURLs().begin() + long(outsideBefore), app->openedURLs().end()), c.outside);
    EXPECT_EQ(Lines(inApp->urls.begin() + long(inAppBefore), inApp->urls.end()), c.inApp);
    EXPECT_EQ(journal->lines, c.told);
    // Whatever the link did, the page stays as it was: same address and title, not loading,
    // history untouched.
    EXPECT_EQ(url(), site.url("/links"));
    EXPECT_EQ(webView->title(), "Links");
    EXPECT_FALSE(webView->isLoading());
    EXPECT_TRUE(webView->canGoBack());
    EXPECT_FALSE(webView->canGoForward());
  }
  // Counts over all cases: "/redirect" is hit twice by "Call through", once by "Article through"
  // and once by the app's own load, 4 in all. "/links" is never reloaded.
  EXPECT_EQ(site.hits("/file.zip"), 1);
  EXPECT_EQ(site.hits("/redirect"), 4);
  EXPECT_EQ(site.hits("/links"), 1);
}

TEST_F(WebViewTest, FailedLoadsReachDidFailAndKeepThePage) {
  load("/page");
  struct Case {
    const char* name;
    WebRequest request;
    long code;
  };
  // "/hold" is held by the server, so the 0.2-second timeout fires first.
  WebRequest slow = site.request("/hold");
  slow.timeoutInterval = 0.2;
  const std::vector<Case> cases = {
      {"closed port",
       *WebRequest::withURLString("http://127.0.0.1:" + std::to_string(kvtest::TestServer::closedPort()) + "/x"),
       net::urlerror::kCannotConnectToHost},
      {"timeout", slow, net::urlerror::kTimedOut},
      {"unsupported scheme", *WebRequest::withURLString("kavelin://open?x=1"), net::urlerror::kUnsupportedURL},
      {"a port pages may not use", *WebRequest::withURLString("http://127.0.0.1:1/x"),
       net::urlerror::kCannotConnectToHost},
      // Tests reach this machine only; the name is never looked up.
      {"a host beyond this machine", *WebRequest::withURLString("http://kavelin-outside.invalid/x"),
       net::urlerror::kNotConnectedToInternet},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    journal->lines.clear();
    webView->loadRequest(c.request);
    loop.runUntilIdle();
    EXPECT_EQ(journal->lines,
              (Lines{"should other " + c.request.url.absoluteString(), "start", "fail " + std::to_string(c.code)}));
    ASSERT_TRUE(journal->lastError);
    EXPECT_EQ(journal->lastError->domain, net::kURLErrorDomain);
    // Only the outside-host failure is checked for naming the host in its message.
    if (c.code == net::urlerror::kNotConnectedToInternet) {
      EXPECT_NE(journal->lastError->message.find("kavelin-outside.invalid"), std::string::npos);
    }
    // A failed load keeps the page shown before it.
    EXPECT_EQ(url(), site.url("/page"));
    EXPECT_EQ(webView->title(), "第一页 & more");
    EXPECT_FALSE(webView->isLoading());
  }
  // Lets the "/hold" request the timeout case left held finish.
  site.server.release();
}

TEST_F(WebViewTest, HistoryGoesBackAndForwardAndReloads) {
  EXPECT_FALSE(webView->canGoBack());
  load("/page");
  ASSERT_TRUE(engine()->followLink("Next page").ok());
  loop.runUntilIdle();
  EXPECT_EQ(journal->lines, (Lines{"should link " + site.url("/second"), "start", "finish " + site.url("/second")}));
  EXPECT_TRUE(webView->canGoBack());
  EXPECT_FALSE(webView->canGoForward());

  journal->lines.clear();
  webView->goBack();
  loop.runUntilIdle();
  // Going back is a full load, told as a back-forward question.
  EXPECT_EQ(journal->lines, (Lines{"should backforward " + site.url("/page"), "start", "finish " + site.url("/page")}));
  EXPECT_EQ(webView->title(), "第一页 & more");
  EXPECT_FALSE(webView->canGoBack());
  EXPECT_TRUE(webView->canGoForward());

  journal->lines.clear();
  webView->goForward();
  loop.runUntilIdle();
  EXPECT_EQ(journal->lines.front(), "should backforward " + site.url("/second"));
  EXPECT_EQ(webView->title(), "Second");

  journal->lines.clear();
  webView->reload();
  loop.runUntilIdle();
  EXPECT_EQ(journal->lines, (Lines{"should reload " + site.url("/second"), "start", "finish " + site.url("/second")}));
  // "/second" is requested by the link, going forward and the reload: 3 hits. Going back hit
  // "/page".
  EXPECT_EQ(site.hits("/second"), 3);
  EXPECT_TRUE(webView->canGoBack());
  EXPECT_FALSE(webView->canGoForward());

  // A new page after going back drops the forward entries.
  webView->goBack();
  loop.runUntilIdle();
  // The history is now "/page", "/count": going back once more reaches "/page" with nothing before
  // it.
  load("/count");
  EXPECT_TRUE(webView->canGoBack());
  EXPECT_FALSE(webView->canGoForward());
  webView->goBack();
  loop.runUntilIdle();
  EXPECT_EQ(url(), site.url("/page"));
  EXPECT_FALSE(webView->canGoBack());
}

TEST_F(WebViewTest, ALoadReplacedOrStoppedReportsNothingMore) {
  load("/page");
  webView->loadRequest(site.request("/hold"));
  // Waits until the server holds the request, so the replacement below arrives mid-load.
  ASSERT_TRUE(site.server.waitForHeld(1));
  webView->loadHTMLString("<title>Instead</title>");
  loop.runUntilIdle();
  // The replaced "/hold" load never starts or finishes as far as the delegate is told. The HTML
  // string is asked about as about:blank.
  EXPECT_EQ(journal->lines,
            (Lines{"should other " + site.url("/hold"), "should other about:blank", "start", "finish about:blank"}));
  EXPECT_EQ(webView->title(), "Instead");

  journal->lines.clear();
  webView->loadRequest(site.request("/hold"));
  // Stopped right after the call, so even after the server answers only the question is left.
  webView->stopLoading();
  EXPECT_FALSE(webView->isLoading());
  site.server.release();
  loop.runUntilIdle();
  EXPECT_EQ(journal->lines, Lines{"should other " + site.url("/hold")});
  EXPECT_EQ(webView->title(), "Instead");

  // A web view released while its page loads tells nobody.
  webView->loadRequest(site.request("/page"));
  webView.reset();
  loop.runUntilIdle();
  // Two lines: the earlier "/hold" question and the "/page" question. Nothing came after the view
  // was released.
  EXPECT_EQ(journal->lines.size(), 2u);
}

TEST_F(WebViewTest, CachePoliciesDecideWhereThePageComesFrom) {
  WebRequest cachedOnly = site.request("/count");
  // With nothing cached, this policy fails with `kResourceUnavailable` and makes no request.
  cachedOnly.cachePolicy = URLRequestCachePolicy::ReturnCacheDataDontLoad;
  webView->loadRequest(cachedOnly);
  loop.runUntilIdle();
  ASSERT_TRUE(journal->lastError);
  EXPECT_EQ(journal->lastError->code, net::urlerror::kResourceUnavailable);
  EXPECT_EQ(site.hits("/count"), 0);

  load("/count");  // the default policy loads and keeps the answer
  EXPECT_EQ(webView->pageText(), "request 1");

  struct Case {
    URLRequestCachePolicy policy;
    std::string text;
    int hits;
  };
  // Trace: cache-only and cache-else-load return the kept "request 1". Reload fetches "request 2"
  // and replaces the cached answer, which cache-else-load then returns. The protocol policy
  // requests again, giving "request 3".
  for (const Case& c : {Case{URLRequestCachePolicy::ReturnCacheDataDontLoad, "request 1", 1},
                        Case{URLRequestCachePolicy::ReturnCacheDataElseLoad, "request 1", 1},
                        Case{URLRequestCachePolicy::ReloadIgnoringLocalCacheData, "request 2", 2},
                        Case{URLRequestCachePolicy::ReturnCacheDataElseLoad, "request 2", 2},
                        Case{URLRequestCachePolicy::UseProtocolCachePolicy, "request 3", 3}}) {
    WebRequest r = site.request("/count");
    r.cachePolicy = c.policy;
    webView->loadRequest(r);
    loop.runUntilIdle();
    EXPECT_EQ(webView->pageText(), c.text);
    EXPECT_EQ(site.hits("/count"), c.hits);
  }
  // A lookup with a fragment finds the answer cached without one.
  EXPECT_TRUE(ui::WebCache::shared()->cachedAnswer(*fnd::URL::parse(site.url("/count#frag"))));
}

// File URLs load from the application bundle only.
class WebViewFileTest : public WebViewTest {
 protected:
  void SetUp() override {
    WebViewTest::SetUp();
    namespace fs = std::filesystem;
    // The bundle holds the quiz pages. The secret file lives in home, outside the bundle, and a
    // link inside the bundle points to it.
    bundle = scratch("bundle");
    fs::create_directories(bundle / "GameWeb.bundle");
    write(
        bundle / "GameWeb.bundle" / "index.html",
        "<title>Quiz</title><p>Question 1</p><a href='result.html?score=80'>Submit</a><a href='#/score/80'>Score</a>");
    write(bundle / "GameWeb.bundle" / "result.html", "<title>Result</title><p>80 points</p>");
    write(home() / "tmp" / "secret.html", "<title>Secret</title>");
    fs::create_symlink(home() / "tmp" / "secret.html", bundle / "link.html");
    // Passes the scratch bundle folder to the environment; the tests show file URLs are read only
    // from it.
    fnd::Environment::setUp({home(), bundle, kvtest::bundleDir() / "settings.json"});
  }
  // Replaces any existing file's contents.
  static void write(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }
  std::string fileURL(const std::filesystem::path& path) const { return "file://" + path.string(); }

  std::filesystem::path bundle;
};

TEST_F(WebViewFileTest, BundleFilesLoadAndFilesOutsideAreRefused) {
  const std::string index = fileURL(bundle / "GameWeb.bundle" / "index.html");
  webView->loadRequest(*WebRequest::withURLString(index + "#/score/80"));
  loop.runUntilIdle();
  // The fragment stays part of the page's address.
  EXPECT_EQ(journal->lines.back(), "finish " + index + "#/score/80");
  EXPECT_EQ(webView->title(), "Quiz");
  EXPECT_EQ(webView->evaluateScript("window.location.href").value(), index + "#/score/80");

  struct Case {
    const char* name;
    std::string url;
    long code;
  };
  // Each case targets a file the view must not show: a plain path outside, percent-encoded ".."
  // segments climbing out, a link leading out, a system file, a missing file, a folder and a file
  // URL naming a host. Reading from outside is refused before existence is checked.
  const std::vector<Case> cases = {
      {"outside", fileURL(home() / "tmp" / "secret.html"), net::urlerror::kNoPermissionsToReadFile},
      {"dot segments", "file://" + bundle.string() + "/GameWeb.bundle/%2E%2E/%2E%2E/secret.html",
       net::urlerror::kNoPermissionsToReadFile},
      {"link leading out", fileURL(bundle / "link.html"), net::urlerror::kNoPermissionsToReadFile},
      {"system file", "file:///etc/passwd", net::urlerror::kNoPermissionsToReadFile},
      {"missing", fileURL(bundle / "none.html"), net::urlerror::kFileDoesNotExist},
      {"folder", fileURL(bundle / "GameWeb.bundle") + "/", net::urlerror::kFileDoesNotExist},
      {"other host", "file://example.com" + bundle.string() + "/GameWeb.bundle/index.html",
       net::urlerror::kUnsupportedURL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    journal->lines.clear();
    auto request = WebRequest::withURLString(c.url);
    ASSERT_TRUE(request);
    webView->loadRequest(*request);
    loop.runUntilIdle();
    EXPECT_EQ(journal->lines.back(), "fail " + std::to_string(c.code));
    // The quiz page stays after each failure.
    EXPECT_EQ(webView->title(), "Quiz");
  }
}

TEST_F(WebViewFileTest, HTMLStringsUseTheirBaseURLForAddressAndLinks) {
  const std::string folder = fileURL(bundle / "GameWeb.bundle") + "/";
  webView->loadHTMLString("<title>Quiz</title><a href='result.html?score=80'>Submit</a><a href='#/score/80'>Score</a>",
                          *fnd::URL::parse(folder));
  loop.runUntilIdle();
  // A string page with a base is asked about and finished under the base address.
  EXPECT_EQ(journal->lines, (Lines{"should other " + folder, "start", "finish " + folder}));
  EXPECT_EQ(webView->evaluateScript("window.location.href").value(), folder);
  EXPECT_EQ(webView->title(), "Quiz");

  // A link inside the page changes the address and the history but loads nothing.
  journal->lines.clear();
  ASSERT_TRUE(engine()->followLink("Score").ok());
  loop.runUntilIdle();
  // A fragment-only link gets its question and nothing else: no start, no request, yet a history
  // entry.
  EXPECT_EQ(journal->lines, Lines{"should link " + folder + "#/score/80"});
  EXPECT_EQ(url(), folder + "#/score/80");
  EXPECT_TRUE(webView->canGoBack());

  // A relative link resolves against the base and loads the bundle file.
  journal->lines.clear();
  ASSERT_TRUE(engine()->followLink("Submit").ok());
  loop.runUntilIdle();
  // "result.html?score=80" resolves against the base folder and is read from the bundle.
  EXPECT_EQ(journal->lines.back(), "finish " + folder + "result.html?score=80");
  EXPECT_EQ(webView->pageText(), "80 points");

  // Back to the string page: shown again from its markup; then within it.
  webView->goBack();
  loop.runUntilIdle();
  EXPECT_EQ(url(), folder + "#/score/80");
  EXPECT_EQ(webView->title(), "Quiz");
  journal->lines.clear();
  webView->goBack();
  loop.runUntilIdle();
  // Back from a fragment to the same page only asks; nothing loads.
  EXPECT_EQ(journal->lines, Lines{"should backforward " + folder});
  EXPECT_EQ(url(), folder);

  // Without a base the page is about:blank.
  webView->loadHTMLString("<p>bare</p>");
  loop.runUntilIdle();
  EXPECT_EQ(webView->evaluateScript("location.href").value(), "about:blank");
  EXPECT_EQ(webView->pageText(), "bare");
}

TEST_F(WebViewTest, ALongPageScrollsAndATapOnALinksTextFollowsIt) {
  auto window = std::make_shared<ui::Window>(gfx::Rect(0, 0, 320, 480));
  window->addSubview(webView);
  window->makeKeyAndVisible();
  auto touch = [&](ui::Touch::Phase phase, gfx::Point p) { ASSERT_TRUE(window->sendTouch(phase, p).ok()); };
  auto tap = [&](gfx::Point p) {
    touch(ui::Touch::Phase::Began, p);
    loop.runFor(0.05);
    touch(ui::Touch::Phase::Ended, p);
    loop.runFor(0.5);
  };
  // No title: the first block, its link first, starts 8 points from the top left.
  std::string html = "<p><a href='/second'>Next page</a> is where the tea is.</p>";
  // Sixty one-line paragraphs make the page far taller than the 480-point view.
  for (int i = 1; i <= 60; ++i) html += "<p>Line " + std::to_string(i) + " of a long page.</p>";
  html += "<p><a href='/page'>Back to the start</a></p>";
  webView->loadHTMLString(html, *fnd::URL::parse(site.url("/long")));
  loop.runUntilIdle();

  auto& scroll = *webView->scrollView();
  const double pageHeight = webView->engine()->pageHeight(320);
  EXPECT_GT(pageHeight, 60 * 20.0);
  // The scroll view's content is the page's laid-out height at the view's 320-point width.
  EXPECT_EQ(scroll.contentSize(), (gfx::Size{320, pageHeight}));

  // Taps beside a link's text follow nothing.
  journal->lines.clear();
  tap({120, 15});  // the plain text after the link
  tap({310, 15});  // right of the line
  EXPECT_EQ(journal->lines, Lines{});

  // A finger drags the page up; at its end the last link is at the bottom.
  touch(ui::Touch::Phase::Began, {160, 400});
  for (double y = 380; y >= 100; y -= 20) {
    loop.runFor(1.0 / 60);
    touch(ui::Touch::Phase::Moved, {160, y});
  }
  touch(ui::Touch::Phase::Ended, {160, 100});
  // Three seconds let any scrolling after the finger lifts settle before the offset is checked.
  loop.runFor(3);
  EXPECT_GT(scroll.contentOffset().y, 250);
  scroll.setContentOffset(scroll.maximumContentOffset());
  // y 462 is 18 points above the view's bottom, inside the last link's line once scrolled to the
  // end.
  tap({12, 480 - 8 - 10});
  loop.runUntilIdle();
  EXPECT_EQ(url(), site.url("/page"));
  ASSERT_FALSE(journal->lines.empty());
  EXPECT_EQ(journal->lines.front(), "should link " + site.url("/page"));
  // The new page is shorter than the view and shows from its top.
  EXPECT_EQ(scroll.contentOffset().y, 0);
  // A page shorter than the view still gets a content height of 480, the view's.
  EXPECT_EQ(scroll.contentSize().height, 480);

  // Its link's text follows the link: "Next page", the third block under the title (lines of
  // 29 and 21.7 points, 12 after the title and 10 after each block).
  journal->lines.clear();
  ASSERT_EQ(webView->title(), "第一页 & more");
  // y = 8 + 29 + 12 + 2 × 31.7 + 8 = 120.4. That is the top margin, the title line and its gap,
  // the heading and paragraph blocks with their gaps, then 8 into the link's line.
  tap({20, 8 + 29 + 12 + 2 * (21.7 + 10) + 8});
  loop.runUntilIdle();
  ASSERT_FALSE(journal->lines.empty());
  EXPECT_EQ(journal->lines.front(), "should link " + site.url("/second"));
  EXPECT_EQ(webView->title(), "Second");
}

TEST_F(WebViewTest, AnotherEngineCanBeInstalledForNewWebViews) {
  int made = 0;
  // The installed factory runs once for each new web view. An empty function restores the basic
  // engine.
  ui::setWebEngineFactory([&made] {
    ++made;
    return std::make_shared<ui::BasicWebEngine>();
  });
  auto other = std::make_shared<ui::WebView>();
  EXPECT_EQ(made, 1);
  ui::setWebEngineFactory({});
  auto plain = std::make_shared<ui::WebView>();
  EXPECT_EQ(made, 1);
  EXPECT_TRUE(ui::BasicWebEngine::from(plain->engine()));
}

}  // namespace
