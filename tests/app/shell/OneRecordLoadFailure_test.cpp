// The screens that load one record (a feature article, someone else's profile, a picture, a
// goods page, a topic, related content, a game's result) over the development server when it
// cannot be reached, refuses, or comes back: where the record would be the screen says why, in
// words a person can read on the screen, and shows nothing the server did not give (no bare
// card, no zero counts); a pull-down loads again, and once the server answers the record shows
// (and stays when a later pull-down fails).
#include <gtest/gtest.h>

#include <functional>

#include "Managers/GlobalManager.h"
#include "base/LoadFailure.h"
#include "messages/GameResultViewController.h"
#include "models/ListModels.h"
#include "platform/automation/view_lookup.h"
#include "platform/web/basic_web_engine.h"
#include "services/refresh/refresh_header.h"
#include "tests/app/feeds/feeds_test_env.h"

namespace {

using Kind = devserver::Fault::Kind;

// One screen that loads a record, and how to make the server refuse it.
struct OneRecordScreen {
  const char* name;
  // Opens the screen on a record the sample has (`known`), or on one it has not.
  std::function<void(bool known)> open;
  // The server's reason when it refuses; with `refusedEndpoint` the refusal is a fault plan's
  // (the screen has no record the server could be without), else a link to a record it has not.
  std::string refusal;
  const char* refusedEndpoint;
  // The view that shows the record; made up or not there, it must not be seen while failing.
  // None: a web page shows it.
  const char* recordClass;
  // Texts a header made of nothing would show.
  std::vector<std::string> madeUp;
  // Whether a pull-down loads it again (a web page asks for its record once).
  bool pullsDown = true;
};

void PrintTo(const OneRecordScreen& screen, std::ostream* out) { *out << screen.name; }

void openLink(const std::string& link) {
  ASSERT_TRUE(kv::GlobalManager::sharedManager()->handleSchemeWithUrl(*fnd::URL::parse(link)));
}

std::function<void(bool)> byLink(std::string kind, std::string known, std::string missing) {
  return [=](bool isKnown) { openLink("kavelin://" + kind + "/" + (isKnown ? known : missing)); };
}

// The result of the game of 林小满's picture 10422 as Momo (20019) played it, or as 20002, who
// never did. Its page asks for it as the bundled quiz does (by hand: the text engine of the tests
// runs no scripts).
void openGameResult(bool known) {
  auto screen = std::make_shared<kv::GameResultViewController>("10422", known ? "20019" : "20002");
  kv::GlobalManager::sharedManager()->pushOnCurrentNavigation(screen);
  fnd::RunLoop::main().runUntilIdle();
  auto engine = ui::BasicWebEngine::from(screen->webView()->engine());
  ASSERT_NE(engine, nullptr);
  ASSERT_NE(engine->page(), nullptr) << "the page did not load";
  engine->page()->callHandler(kv::GameResultViewController::kHandlerName, {{"picid", "10422"}});
}

const std::vector<OneRecordScreen>& screens() {
  static const std::vector<OneRecordScreen> all = {
      {"feature article", byLink("article", "704", "99999"), "专题不存在", nullptr, "FeatureHeaderView", {}},
      {"someone else's profile",
       byLink("didudozed", "20002", "42"),
       "用户不存在",
       nullptr,
       "ProfileHeaderView",
       {"暂无简介", "0", "积分：0"}},
      {"picture", byLink("picid", "10404", "99999"), "照片不存在或已删除", nullptr, "PictureDetailHeaderViewCell", {}},
      {"goods page", byLink("brand", "10703", "99999"), "照片不存在或已删除", nullptr, "GoodsDetailHeaderView", {}},
      {"topic", byLink("themeid", "301", "99999"), "话题不存在", nullptr, "TopicDetailHeaderView", {}},
      {"related content",
       [](bool) {
         kv::GlobalManager::sharedManager()->pushRecommendViewWithRecommendModel(
             kv::RecommendModel::fromJSON({{"type", 3}, {"keyword", "帆布"}, {"title", "帆布"}}).value());
       },
       "推荐暂不可用",
       "related_pics",
       "TimelineGridCell",
       {}},
      {"game result", openGameResult, "没有找到这次游戏的结果", nullptr, nullptr, {}, false},
  };
  return all;
}

class OneRecordLoadFailureTest : public kvtest::FeedsTestEnvironment,
                                 public ::testing::WithParamInterface<OneRecordScreen> {
 protected:
  // The server keeps its community in a file, so that one started again after a stop knows
  // the signed-in session.
  void SetUp() override {
    FeedsTestEnvironment::SetUp();
    restartServer(server->port());
  }

  void settle() {
    loop.runUntilIdle();
    window->layoutIfNeeded();
    loop.runFor(2);
    window->layoutIfNeeded();
  }

  ui::ViewControllerPtr open(bool known) {
    GetParam().open(known);
    settle();
    auto top = homeNavigation()->topViewController();
    EXPECT_GT(homeNavigation()->viewControllers().size(), 1u) << "nothing opened";
    return top;
  }

  // Where the screen's list is pulled down: its first scroll view with a pull-down header.
  static std::shared_ptr<ui::ScrollView> pullable(const ui::ViewPtr& view) {
    if (auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(view); scroll && svc::refreshHeader(*scroll))
      return scroll;
    for (const auto& child : view->subviews())
      if (auto found = pullable(child)) return found;
    return nullptr;
  }

  void pullDown(const ui::ViewControllerPtr& screen) {
    auto scroll = pullable(screen->view());
    ASSERT_NE(scroll, nullptr) << "no pull-down";
    svc::refreshHeader(*scroll)->beginRefreshing();
    settle();
  }

  bool seen(const std::string& text) {
    return !automation::findViews(*window, automation::ViewQuery::text(text)).empty();
  }

  bool recordSeen() {
    if (!GetParam().recordClass) return false;
    auto found = automation::findViews(*window, automation::ViewQuery::className(GetParam().recordClass));
    return !found.empty() && automation::visibleRect(*found.front(), *window).has_value();
  }

  // The screen says `reason` on the screen, whole, below the navigation bar, and nothing of the
  // record stands around it.
  void expectSaysWhy(const std::string& reason) {
    auto shown = automation::findViews(*window, automation::ViewQuery::text(reason));
    ASSERT_EQ(shown.size(), 1u) << "the reason is not on the screen";
    auto at = automation::visibleRect(*shown.front(), *window);
    ASSERT_TRUE(at.has_value());
    EXPECT_EQ(*at, shown.front()->convertRect(shown.front()->bounds(), window.get())) << "cut";
    EXPECT_GE(at->y(), 64) << "under the navigation bar";
    EXPECT_NEAR(at->midX(), window->bounds().midX(), 1) << "centred";
    EXPECT_LE(at->maxY(), window->bounds().height());
    EXPECT_FALSE(recordSeen()) << GetParam().name << ": shown without its record";
    for (const auto& text : GetParam().madeUp) EXPECT_FALSE(seen(text)) << "made up: " << text;
  }

  void expectRecord() {
    EXPECT_TRUE(recordSeen()) << GetParam().recordClass;
    EXPECT_FALSE(seen(kv::kServerFailureText));
  }
};

TEST_P(OneRecordLoadFailureTest, OutOfReachSaysWhyAndAPullDownShowsTheRecordOnceTheServerIsBack) {
  signIn();
  const int port = server->port();
  server->stop();  // nothing listens on the port now
  showTabs();
  auto screen = open(true);
  ASSERT_NE(screen, nullptr);
  expectSaysWhy(kv::kServerFailureText);
  if (!GetParam().pullsDown) return;

  pullDown(screen);
  expectSaysWhy(kv::kServerFailureText);

  restartServer(port);
  pullDown(screen);
  expectRecord();

  // Out of reach again: the record shown stays.
  server->stop();
  pullDown(screen);
  expectRecord();
}

TEST_P(OneRecordLoadFailureTest, ARefusalSaysTheServersReason) {
  signIn();
  const auto& row = GetParam();
  if (row.refusedEndpoint)
    server->faults().add(row.refusedEndpoint, {.kind = Kind::Refuse, .times = -1, .message = row.refusal});
  // The smallest phone: the reason still fits below the bars.
  ui::Screen::main().select(ui::ScreenModel::Phone320x480);
  showTabs();
  auto screen = open(row.refusedEndpoint != nullptr);
  ASSERT_NE(screen, nullptr);
  expectSaysWhy(row.refusal);
  if (!row.pullsDown) return;
  // Still refused after a pull-down.
  pullDown(screen);
  expectSaysWhy(row.refusal);
}

INSTANTIATE_TEST_SUITE_P(Screens, OneRecordLoadFailureTest, ::testing::ValuesIn(screens()),
                         [](const ::testing::TestParamInfo<OneRecordScreen>& info) {
                           std::string name;
                           for (char c : std::string(info.param.name))
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           return name;
                         });

}  // namespace
