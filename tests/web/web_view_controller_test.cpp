/*
 * Tests the screen that wraps a web view with an optional toolbar. The page comes from the
 * loopback test site through the default basic engine, on the virtual run loop. `show` builds the
 * screen, sets its URL and installs it as the root of a fresh white window, then runs the loop
 * until idle so the page has finished loading before any check. Tests drive the screen with direct
 * control events and engine link follows, and tell loads from non-loads by the site's per-path
 * request counts. The remaining checks cover the share sheet, the toolbar layout, the load-failed
 * notice and a rendered snapshot.
 */
#include "platform/web/web_view_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/foundation/run_loop.h"
#include "platform/render/view_tree_dump.h"
#include "platform/ui/controls/action_sheet.h"
#include "platform/ui/core/application.h"
#include "platform/ui/core/pasteboard.h"
#include "platform/web/basic_web_engine.h"
#include "tests/support/test_env.h"
#include "tests/ui/control_test_support.h"
#include "tests/web/web_test_support.h"

namespace {

using gfx::Rect;
using ui::WebViewController;

// Members are destroyed in reverse order, so the window and its screen go before the site's
// server.
class WebViewControllerTest : public kvtest::TestEnvironment {
 protected:
  // A screen for `path` of the test site as the window's root, on screen.
  std::shared_ptr<WebViewController> show(const std::string& path, bool toolbar) {
    // The toolbar and URL are set before the screen is on screen, so its first layout already has
    // them.
    auto screen = std::make_shared<WebViewController>();
    screen->setShowsToolbar(toolbar);
    screen->setURL(*fnd::URL::parse(site.url(path)));
    window = kvtest::whiteWindow();
    window->setRootViewController(screen);
    window->layoutIfNeeded();
    // The basic engine answers on the run loop, so only after this does the web view hold the page
    // and its title.
    loop.runUntilIdle();
    return screen;
  }
  // Fires the button's actions without a touch. The history test relies on a disabled button
  // sending nothing even when called this way.
  static void tap(ui::Button& button) { button.sendActionsForControlEvents(ui::ControlEvent::TouchUpInside); }
  // The action sheet on screen (it lies on a backdrop over the window), or null.
  std::shared_ptr<ui::ActionSheet> shownSheet() const {
    // The sheet is two levels down: each subview of the window is a backdrop, and its subviews may
    // hold the sheet. The first visible one wins.
    for (const auto& backdrop : window->subviews())
      for (const auto& view : backdrop->subviews())
        if (auto sheet = std::dynamic_pointer_cast<ui::ActionSheet>(view); sheet && sheet->isVisible()) return sheet;
    return nullptr;
  }

  kvtest::WebTestSite site;
  std::shared_ptr<ui::Window> window;
  fnd::RunLoop& loop = fnd::RunLoop::main();
};

TEST_F(WebViewControllerTest, LoadsItsURLIgnoringTheCacheWithAShortTimeout) {
  auto screen = show("/page", false);
  const auto request = screen->webView()->request();
  ASSERT_TRUE(request);
  EXPECT_EQ(request->url.absoluteString(), site.url("/page"));
  EXPECT_EQ(request->cachePolicy, ui::URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
  // The screen uses 4 seconds unless `setTimeoutInterval` changes it, as the failure test does.
  EXPECT_EQ(request->timeoutInterval, 4.0);
  EXPECT_EQ(screen->webView()->title(), "第一页 & more");

  // The same URL again loads nothing; another one loads it.
  screen->setURL(*fnd::URL::parse(site.url("/page")));
  loop.runUntilIdle();
  // One hit means the second `setURL` with the same address made no request.
  EXPECT_EQ(site.hits("/page"), 1);
  screen->setURL(*fnd::URL::parse(site.url("/second")));
  loop.runUntilIdle();
  EXPECT_EQ(screen->webView()->title(), "Second");
}

// A screen given no title shows the page's own, following the pages shown; one given a title
// keeps it.
TEST_F(WebViewControllerTest, WithoutATitleTheScreenShowsThePagesOwn) {
  auto screen = show("/page", false);
  EXPECT_EQ(screen->title(), "第一页 & more");
  EXPECT_EQ(screen->navigationItem()->title(), "第一页 & more");
  screen->setURL(*fnd::URL::parse(site.url("/second")));
  loop.runUntilIdle();
  EXPECT_EQ(screen->title(), "Second");

  screen->setTitle("商品详情");
  screen->setURL(*fnd::URL::parse(site.url("/page")));
  loop.runUntilIdle();
  EXPECT_EQ(screen->webView()->title(), "第一页 & more");
  EXPECT_EQ(screen->title(), "商品详情");
}

TEST_F(WebViewControllerTest, ToolbarButtonsFollowTheHistory) {
  auto screen = show("/page", true);
  auto& back = *screen->backButton();
  auto& forward = *screen->forwardButton();
  EXPECT_FALSE(back.isEnabled());
  EXPECT_FALSE(forward.isEnabled());
  EXPECT_TRUE(screen->reloadButton()->isEnabled());
  EXPECT_TRUE(screen->shareButton()->isEnabled());

  // Follows the page's only link by its text through the engine, as a tap would.
  ASSERT_TRUE(ui::BasicWebEngine::from(screen->webView()->engine())->followLink("Next page").ok());
  loop.runUntilIdle();
  EXPECT_TRUE(back.isEnabled());
  EXPECT_FALSE(forward.isEnabled());

  tap(back);
  loop.runUntilIdle();
  EXPECT_EQ(screen->webView()->title(), "第一页 & more");
  EXPECT_FALSE(back.isEnabled());
  EXPECT_TRUE(forward.isEnabled());

  tap(forward);
  loop.runUntilIdle();
  EXPECT_EQ(screen->webView()->title(), "Second");
  EXPECT_TRUE(back.isEnabled());
  EXPECT_FALSE(forward.isEnabled());

  tap(*screen->reloadButton());
  loop.runUntilIdle();
  // Each visit to "/second" is a request: the link, going forward and the reload make 3. Going
  // back hit "/page" instead.
  EXPECT_EQ(site.hits("/second"), 3);

  // A disabled button sends nothing.
  tap(forward);
  loop.runUntilIdle();
  EXPECT_EQ(screen->webView()->title(), "Second");

  int shared = 0;
  WebViewController* sharer = nullptr;
  // The share action gets the screen itself, which `sharer` checks by address.
  screen->setShareAction([&](WebViewController& c) {
    ++shared;
    sharer = &c;
  });
  tap(*screen->shareButton());
  EXPECT_EQ(shared, 1);
  EXPECT_EQ(sharer, screen.get());
}

TEST_F(WebViewControllerTest, WithoutAShareActionTheSheetCopiesOrOpensThePagesAddress) {
  // Nothing to share before there is an address.
  auto empty = std::make_shared<WebViewController>();
  empty->setShowsToolbar(true);
  // A screen with no URL yet has nothing to share.
  EXPECT_FALSE(empty->shareButton()->isEnabled());

  auto screen = show("/page", true);
  ASSERT_TRUE(ui::BasicWebEngine::from(screen->webView()->engine())->followLink("Next page").ok());
  loop.runUntilIdle();
  ASSERT_TRUE(screen->shareButton()->isEnabled());
  auto app = ui::Application::shared();

  // The sheet offers the page shown; each button does its one thing, cancel nothing.
  struct Case {
    const char* button;
    std::optional<std::string> copied;
    size_t opened;
  };
  // Order matters: cancel runs first, while nothing has been copied, so its empty pasteboard is a
  // real check. The opened count is cumulative, so only the last button raises it to 1.
  const Case cases[] = {
      {WebViewController::kCancelTitle, std::nullopt, 0},
      {WebViewController::kCopyLinkTitle, site.url("/second"), 0},
      {WebViewController::kOpenOutsideTitle, site.url("/second"), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    tap(*screen->shareButton());
    auto sheet = shownSheet();
    ASSERT_TRUE(sheet && sheet->isVisible());
    EXPECT_EQ(sheet->title(), site.url("/second"));
    int index = -1;
    // Picks the button by its title; with no match `index` stays -1.
    for (int i = 0; i < sheet->numberOfButtons(); ++i)
      if (sheet->buttonTitleAtIndex(i) == c.button) index = i;
    sheet->clickButtonAtIndex(index);
    loop.runFor(1);
    EXPECT_EQ(ui::Pasteboard::general()->string(), c.copied);
    EXPECT_EQ(app->openedURLs().size(), c.opened);
    if (c.opened) {
      EXPECT_EQ(app->openedURLs().back(), site.url("/second"));
    }
  }
}

TEST_F(WebViewControllerTest, TheToolbarCanBeShownOrHidden) {
  auto screen = show("/page", false);
  const Rect bounds = screen->view()->bounds();
  EXPECT_TRUE(screen->toolbar()->isHidden());
  EXPECT_EQ(screen->webView()->frame(), bounds);

  screen->setShowsToolbar(true);
  EXPECT_FALSE(screen->toolbar()->isHidden());
  const double bar = WebViewController::kToolbarHeight;
  // The bar sits at the bottom at `kToolbarHeight`, and the web view takes only the height above
  // it.
  EXPECT_EQ(screen->toolbar()->frame(), Rect(0, bounds.height() - bar, bounds.width(), bar));
  EXPECT_EQ(screen->webView()->frame(), Rect(0, 0, bounds.width(), bounds.height() - bar));
  // The four buttons spread evenly, in order.
  EXPECT_EQ(screen->backButton()->center().x, bounds.width() / 8);
  // The buttons' centres fall at width/8, 3/8, 5/8 and 7/8. For a 320-point width that gives 40
  // for back and 280 for share.
  EXPECT_EQ(screen->shareButton()->center().x, bounds.width() * 7 / 8);

  screen->setShowsToolbar(false);
  EXPECT_TRUE(screen->toolbar()->isHidden());
  EXPECT_EQ(screen->webView()->frame(), bounds);
}

// A page that does not load leaves a notice instead of a blank screen; a tap on it loads again,
// and the notice goes as soon as a load starts.
TEST_F(WebViewControllerTest, APageThatDoesNotLoadSaysSoAndATapLoadsItAgain) {
  struct Case {
    const char* name;
    std::string url;
    double timeout;
  };
  // Two ways to fail: the closed port refuses at once, while "/hold" is held by the server until
  // its 0.2-second timeout runs out.
  const Case cases[] = {
      {"no connection", "http://127.0.0.1:" + std::to_string(kvtest::TestServer::closedPort()) + "/help", 4.0},
      {"no answer in time", site.url("/hold"), 0.2},
  };
  std::shared_ptr<WebViewController> screen;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh screen and window. `screen` outlives the loop, so the tap below
    // reaches the "/hold" screen.
    screen = std::make_shared<WebViewController>();
    screen->setTimeoutInterval(c.timeout);
    screen->setURL(*fnd::URL::parse(c.url));
    window = kvtest::whiteWindow();
    window->setRootViewController(screen);
    window->layoutIfNeeded();
    loop.runUntilIdle();
    const auto& notice = screen->loadFailedView();
    EXPECT_FALSE(notice->isHidden());
    EXPECT_EQ(notice->titleForState(ui::ControlStates::Normal), "网页加载失败，轻触重新加载");
    // The notice takes the web view's frame, so with no toolbar it hides the blank page entirely.
    EXPECT_EQ(notice->frame(), screen->webView()->frame()) << "it covers the whole page";
    EXPECT_EQ(notice->superview(), screen->view().get());
  }
  // The server answers now: a tap on the notice loads the page.
  site.server.release();
  tap(*screen->loadFailedView());
  loop.runUntilIdle();
  EXPECT_TRUE(screen->loadFailedView()->isHidden());
  EXPECT_EQ(screen->webView()->title(), "Late");
  // Two requests: the timed-out first attempt and the one the tap started.
  EXPECT_EQ(site.hits("/hold"), 2);
}

TEST_F(WebViewControllerTest, SnapshotOfAPageWithTheToolbar) {
  auto screen = std::make_shared<WebViewController>();
  screen->setShowsToolbar(true);
  window = kvtest::whiteWindow();
  window->setStatusBarHidden(true);  // the screen is not under a navigation bar here
  window->setRootViewController(screen);
  // No base address is given, so the page's address is about:blank, as the dump below shows.
  screen->webView()->loadHTMLString(
      "<html><head><title>早餐时光 · Breakfast</title></head><body>"
      "<h2>今日好物</h2><p>一只手工粗陶杯，装着刚煮好的咖啡。A hand-thrown stoneware cup with fresh coffee, "
      "photographed on the kitchen table in the morning light.</p>"
      "<ul><li>Brand: Kiln &amp; Co.</li><li>Price: &yen;128</li></ul>"
      "<p><a href='/buy'>Buy now</a></p></body></html>");
  loop.runUntilIdle();

  const auto dir = scratch("snapshots");
  auto image = kvtest::snapshot(*window, dir, "web_screen.png");
  ASSERT_TRUE(image);
  const Rect bounds = ui::Screen::main().bounds();
  const double barTop = bounds.height() - WebViewController::kToolbarHeight;
  // Counts as dark only if all three channels are under 100, so grey UI and anti-aliased edges
  // mostly do not count.
  auto dark = [](gfx::RGBA p) { return p.r < 100 && p.g < 100 && p.b < 100; };
  // The page's text is drawn from the top of the web view, the bold title first; nothing is
  // drawn below the text.
  EXPECT_GT(kvtest::countPixels(*image, Rect(0, 8, bounds.width(), 25), dark), 300);
  EXPECT_GT(kvtest::countPixels(*image, Rect(0, 40, bounds.width(), 200), dark), 500);
  EXPECT_EQ(kvtest::countPixels(*image, Rect(0, 300, bounds.width(), barTop - 300), dark), 0);
  // The bar: light grey under four icons.
  EXPECT_NEAR(kvtest::pixelAt(*image, {bounds.width() / 8 + 30, barTop + 5}).r, 247, 2);
  EXPECT_GT(kvtest::countPixels(*image, Rect(0, barTop + 4, bounds.width(), 40), dark), 100);

  // The view tree dump is JSON text. The page text appears with its title and heading joined by an
  // escaped newline.
  const auto dump = render::dumpViewTree(*window);
  const std::string text = dump.dump();
  EXPECT_NE(text.find("\"class\":\"WebView\""), std::string::npos);
  EXPECT_NE(text.find("早餐时光 · Breakfast\\n今日好物"), std::string::npos);
  EXPECT_NE(text.find("\"url\":\"about:blank\""), std::string::npos);
}

}  // namespace
