// The in-app web screen: its back item, its tool bar flag, the page view of a goods page, and
// the development server's site pages shown and followed in it.
#include "web/KVWebViewController.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base/KVNavigationController.h"
#include "platform/foundation/sandbox.h"
#include "platform/render/view_tree_dump.h"
#include "tests/support/dev_server.h"
#include "tests/support/titled_screen.h"
#include "tests/ui/control_test_support.h"
#include "tests/ui/touch_fixture.h"

namespace {

using kv::KVWebViewController;

class WebScreenTest : public kvtest::TouchTest {
 protected:
  void SetUp() override {
    TouchTest::SetUp();
    navigation = std::make_shared<kv::KVNavigationController>();
    navigation->setViewControllers({kvtest::titledScreen("首页")}, false);
    window->setRootViewController(navigation);
    wait(0.1);
  }

  // Pushes a web screen for `path` of the development server (started on first use).
  std::shared_ptr<KVWebViewController> push(const std::string& path, bool toolbar, bool goods = false) {
    if (!server) server = kvtest::startDevServer();
    auto web = std::make_shared<KVWebViewController>(toolbar);
    web->setIsGoodsLink(goods);
    web->setTitle("好物小店");
    web->setURL(*fnd::URL::parse(server->origin() + path));
    navigation->pushViewController(web, true);
    settle();
    return web;
  }
  // Lets animations end and the page arrive, and lays the window out as drawing it would.
  void settle() {
    wait(1);
    fnd::RunLoop::main().runUntilIdle();
    window->layoutIfNeeded();
  }
  std::string dumpText() { return render::dumpViewTree(*window).dump(); }

  // The "kind name" of each analytics line so far.
  std::vector<std::string> analyticsLines() {
    fnd::RunLoop::main().runUntilIdle();  // the lines are written in the background
    std::vector<std::string> lines;
    std::ifstream in(fnd::Sandbox::caches() / "Analytics" / "events.jsonl");
    for (std::string line; std::getline(in, line);) {
      const auto entry = fnd::Value::parse(line);
      lines.push_back(entry.value("kind", "") + " " + entry.value("name", ""));
    }
    return lines;
  }

  std::unique_ptr<devserver::DevServer> server;
  std::shared_ptr<kv::KVNavigationController> navigation;
};

TEST_F(WebScreenTest, TheBackItemPopsAndTheToolbarFollowsTheFlag) {
  for (bool toolbar : {true, false}) {
    SCOPED_TRACE(toolbar);
    auto web = push("/web/report?picid=p7", toolbar);
    ASSERT_EQ(navigation->topViewController(), web);
    EXPECT_EQ(web->toolbar()->isHidden(), !toolbar);
    // The page lies below the navigation bar, ending above the tool bar when it shows.
    const gfx::Rect page = web->webView()->convertRect(web->webView()->bounds(), nullptr);
    const gfx::Rect bar = navigation->navigationBar()->frame();
    EXPECT_EQ(page.minY(), bar.maxY());
    EXPECT_EQ(page.maxY(), window->bounds().height() - (toolbar ? KVWebViewController::kToolbarHeight : 0));

    auto item = web->navigationItem()->leftBarButtonItem();
    ASSERT_TRUE(item);
    auto back = std::dynamic_pointer_cast<ui::Button>(item->customView());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->imageForState(ui::ControlStates::Normal), gfx::Image::named("nav_left_back"));
    EXPECT_EQ(back->imageForState(ui::ControlStates::Highlighted), gfx::Image::named("nav_left_back"));
    tap(back->convertPoint(back->bounds().center(), nullptr));
    settle();
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
  }
}

TEST_F(WebScreenTest, AGoodsPageLogsOnePageViewPerAppearance) {
  for (bool goods : {true, false}) {
    SCOPED_TRACE(goods);
    std::filesystem::remove(fnd::Sandbox::caches() / "Analytics" / "events.jsonl");
    push("/shop/item?id=g101", true, goods);
    // Covered by another screen and shown again, then left.
    navigation->pushViewController(kvtest::titledScreen("详情"), true);
    settle();
    navigation->popViewController(true);
    settle();
    navigation->popViewController(true);
    settle();
    const std::string begin = std::string("pageBegin ") + KVWebViewController::kGoodsPageView;
    const std::string end = std::string("pageEnd ") + KVWebViewController::kGoodsPageView;
    const std::vector<std::string> expected = goods ? std::vector<std::string>{begin, end, begin, end}
                                                    : std::vector<std::string>{};
    EXPECT_EQ(analyticsLines(), expected);
  }
}

TEST_F(WebScreenTest, TheReportPageShowsItsTextAndTheShopsLinksAreFollowedByATap) {
  push("/web/report?picid=p7", false);
  const std::string report = dumpText();
  EXPECT_NE(report.find("举报\\n举报这张图片\\n图片编号：p7"), std::string::npos);

  auto web = push("/shop/item?id=g101", true, true);
  const auto dir = scratch("snapshots");
  auto image = kvtest::snapshot(*window, dir, "web_shop_page.png");
  ASSERT_TRUE(image);
  EXPECT_NE(dumpText().find("商品编号：g101"), std::string::npos);
  // The links are drawn in blue; a tap on the first one's text ("牛皮纸笔记本") opens its page.
  const gfx::Rect page = web->webView()->convertRect(web->webView()->bounds(), nullptr);
  const gfx::Rect links = kvtest::inkBox(*image, kvtest::bluish);
  ASSERT_FALSE(links.isEmpty());
  EXPECT_TRUE(page.contains(links.origin));
  tap({links.minX() + 10, links.minY() + 8});
  settle();
  ASSERT_TRUE(web->webView()->currentURL());
  EXPECT_EQ(web->webView()->currentURL()->absoluteString(), server->origin() + "/shop/item?id=g103");
  EXPECT_NE(dumpText().find("商品编号：g103"), std::string::npos);
  EXPECT_TRUE(web->backButton()->isEnabled());
}

}  // namespace
