// The game-result screen through WPE WebKit against the development server, signed in as the
// owner of the sample's picture 10422, which Momo (20019) played: the bundled page shows that
// play's score, verdict and answers, scored as the quiz scores them; for a player who never
// played it, the screen says the server's reason over the blank page. Real clock: each wait is
// bounded and ends as soon as what it waits for came.
#include <gtest/gtest.h>

#include "messages/GameResultViewController.h"
#include "platform/web/wpe_web_engine.h"
#include "tests/app/feeds/feeds_test_env.h"
#include "tests/ui/control_test_support.h"
#include "tests/web/web_test_support.h"

namespace {

constexpr double kLimit = 30;

class GameResultPageTest : public kvtest::FeedsTestEnvironment {
 protected:
  void SetUp() override {
    FeedsTestEnvironment::SetUp();
    loop.useRealClock();
    const fnd::Status check = ui::WpeWebEngine::startUpCheck();
    ASSERT_TRUE(check.ok()) << check.error().message;
    ui::setWebEngineFactory([] { return std::make_shared<ui::WpeWebEngine>(); });
  }
  void TearDown() override {
    ui::setWebEngineFactory(nullptr);
    FeedsTestEnvironment::TearDown();
  }
};

TEST_F(GameResultPageTest, ShowsThePlayersResultForThePictureOrWhyThereIsNone) {
  showTabs();
  signIn();
  struct Case {
    const char* player;
    std::vector<std::string> shown;  // on the page
    std::optional<std::string> why;  // over it, where the result would be
  };
  // Momo answered B, A, C, A, B: 14 + 20 + 8 + 20 + 14.
  const Case cases[] = {
      {"20019",
       {"Momo 玩了你「耳机」的游戏", "Momo 的生活讲究指数", "76", "生活中，你是个讲究的人", "1. 早晨的第一杯，你会选：",
        "B. 楼下咖啡店买一杯", "A. 提前一周列好清单"},
       std::nullopt},
      {"20002", {}, "没有找到这次游戏的结果"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.player);
    auto page = std::make_shared<kv::GameResultViewController>("10422", c.player);
    homeNavigation()->pushViewController(page, false);
    const auto text = [&] { return page->webView()->pageText(); };
    const auto& why = page->failureView()->textLabel();
    ASSERT_TRUE(kvtest::runUntil(
        loop, [&] { return c.why ? !why->isHidden() : text().find(c.shown[0]) != std::string::npos; }, kLimit))
        << text();
    for (const std::string& expected : c.shown)
      EXPECT_NE(text().find(expected), std::string::npos) << expected << "\n" << text();
    EXPECT_EQ(text().find("第 1 题"), std::string::npos) << "no quiz question: " << text();
    EXPECT_EQ(page->title(), "游戏结果");
    if (c.why) {
      EXPECT_EQ(why->text(), *c.why);
      EXPECT_EQ(text().find(*c.why), std::string::npos) << "said once, by the app: " << text();
    } else {
      EXPECT_TRUE(why->isHidden());
      // Not the option Momo left: the answers are hers, not the whole quiz's.
      EXPECT_EQ(text().find("A. 手冲咖啡，豆子自己挑"), std::string::npos) << text();
    }
    loop.runFor(0.5);
    kvtest::snapshot(*window, scratch("snapshots"), std::string("game_result_") + c.player + ".png");
    homeNavigation()->popToRootViewController(false);
    loop.runFor(0.3);
  }
}

}  // namespace
