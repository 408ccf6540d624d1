// The feature article screen against the development server: its first load, started by its own
// pull-down 0.3 s after it is made, with or without the sign-in; an article without an id asks
// for nothing; pull-downs replace the rows and keep the one footer; failed, refused and
// malformed answers only end the pull-down; the share item only in the form opened with a
// record, sharing that record; the footer's goods button; links and pushes open the screen.
#include <gtest/gtest.h>

#include <filesystem>

#include "Managers/APNSPushManager.h"
#include "Managers/ShareManager.h"
#include "Managers/ShareTypes.h"
#include "feeds/feature/FeaturesGoodsViewController.h"
#include "platform/foundation/files.h"
#include "platform/ui/core/application.h"
#include "share/ShareActionSheet.h"
#include "tests/app/feature/feature_test_env.h"

namespace {

namespace fs = std::filesystem;
using kv::FeatureDetailsViewController;
using kvtest::FeatureEnvironment;

class FeatureDetailsTest : public FeatureEnvironment {
 protected:
  // A server over a copy of the sample whose "article_detail" answers are fixed: "empty" an
  // article without pictures, goods or users; "text" data that is no record; any other id an
  // envelope whose data holds no article.
  std::unique_ptr<devserver::DevServer> fixedServer() {
    const fs::path data = scratch("data");
    fs::copy(kvtest::sourceDir() / "tools/devserver/data", data, fs::copy_options::recursive);
    EXPECT_TRUE(fnd::files::writeAtomically(data / "api/article_detail.json", R"({"by": "article", "variants": {
        "empty": {"status": true, "data": {"article": {"id": "empty", "title": "空专题", "type": 2,
                                                       "create_time": "2015-07-01 09:30:00"}}},
        "text": {"status": true, "data": "专题"}},
      "otherwise": {"status": true, "data": {"article": null}}})")
                    .ok());
    return kvtest::startDevServer(data);
  }
  // The parts of the footer: its goods button.
  static std::shared_ptr<ui::Button> goodsButton(const std::shared_ptr<FeatureDetailsViewController>& screen) {
    return kvtest::findViewOfClass<ui::Button>(table(screen).tableFooterView());
  }
  static std::shared_ptr<ui::Button> shareItem(const std::shared_ptr<FeatureDetailsViewController>& screen) {
    const auto& item = screen->navigationItem()->rightBarButtonItem();
    return item ? std::dynamic_pointer_cast<ui::Button>(item->customView()) : nullptr;
  }
};

TEST_F(FeatureDetailsTest, TheFirstLoadIsThePullDownAThirdOfASecondLaterWithTheSignInWhenThereIsOne) {
  showTabs();
  auto screen = openById("702", 0.29);
  auto& view = details(screen);
  EXPECT_EQ(screen->title(), "精选专题");
  EXPECT_EQ(view.request(), nullptr) << "nothing asked yet";
  EXPECT_FALSE(pullDown(screen)->isRefreshing());
  EXPECT_EQ(table(screen).contentOffset().y, -64);
  EXPECT_TRUE(view.dataSource().empty());
  EXPECT_EQ(table(screen).tableFooterView(), nullptr);

  loop.runFor(0.01);
  loop.runUntilIdle();
  ASSERT_NE(view.request(), nullptr);
  EXPECT_FALSE(pullDown(screen)->isRefreshing()) << "the answer ended it";
  EXPECT_EQ(view.dataSource().size(), 8u);
  ASSERT_NE(view.articleModel(), nullptr);
  EXPECT_EQ(view.articleModel()->articleId, "702");
  EXPECT_EQ(view.headerView()->article(), view.articleModel());
  EXPECT_EQ(table(screen).numberOfRowsInSection(0), 8);
  EXPECT_NE(goodsButton(screen), nullptr);

  // Signed in, the load carries the sign-in; the request object stays the same.
  signIn();
  const auto request = view.request();
  pullDown(screen)->beginRefreshing();
  loop.runUntilIdle();
  EXPECT_EQ(view.request(), request);

  // Closed, the screen lets its view go: nothing it asked for holds it any more.
  std::weak_ptr<kv::FeatureDetailsView> gone = screen->detailsView();
  homeNavigation()->popToRootViewController(false);
  screen.reset();
  loop.runFor(1);
  loop.runUntilIdle();
  EXPECT_TRUE(gone.expired());

  const auto sent = parameterNamesAfterStop("article_detail");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], (std::set<std::string>{"article", "appid", "version", "sign"}));
  for (const char* name : {"article", "didudozed", "token"}) EXPECT_EQ(sent[1].count(name), 1u) << name;
}

TEST_F(FeatureDetailsTest, TheProgramsPullDownShowsTheCardsTopWhileItLoads) {
  showTabs();
  auto screen = openById("702", 0.1);
  // Whatever a load would do, it is held back here: the pull-down alone.
  pullDown(screen)->setRefreshingHandler({});
  loop.runFor(0.2);
  EXPECT_TRUE(pullDown(screen)->isRefreshing());
  loop.runFor(0.5);
  EXPECT_EQ(table(screen).contentOffset().y, -150);
}

TEST_F(FeatureDetailsTest, WithoutAnArticleIdNothingIsAskedAndThePullDownEnds) {
  showTabs();
  auto model = std::make_shared<kv::ArticleModel>();  // a record without "id"
  model->title = "无题";
  for (auto screen : {std::make_shared<FeatureDetailsViewController>(kv::Text()),
                      std::make_shared<FeatureDetailsViewController>(kv::Text("")),
                      std::make_shared<FeatureDetailsViewController>(model)}) {
    open(screen);
    EXPECT_EQ(details(screen).request(), nullptr);
    EXPECT_FALSE(pullDown(screen)->isRefreshing());
    EXPECT_TRUE(details(screen).dataSource().empty());
    EXPECT_EQ(table(screen).tableFooterView(), nullptr);
    // A pull by hand ends as well.
    pullDown(screen)->beginRefreshing();
    loop.runUntilIdle();
    EXPECT_FALSE(pullDown(screen)->isRefreshing());
    homeNavigation()->popToRootViewController(false);
  }
  EXPECT_TRUE(parameterNamesAfterStop("article_detail").empty());
}

TEST_F(FeatureDetailsTest, PullingDownAgainShowsTheLastAnswersRowsAndKeepsTheOneFooter) {
  signIn();
  auto screen = openById("702");
  const auto footer = table(screen).tableFooterView();
  ASSERT_NE(footer, nullptr);
  ASSERT_EQ(details(screen).dataSource().size(), 8u);
  const auto first = details(screen).articleModel();

  // Its owner takes one of the article's pictures away meanwhile.
  ASSERT_EQ(serverAnswer("hide_picture", {{"picid", "10422"}, {"didudozed", "10086"}, {"token", "sample-token-10086"}},
                         true)["status"],
            true);
  for (int pull = 0; pull < 2; ++pull) {
    pullDown(screen)->beginRefreshing();
    loop.runFor(1);
    loop.runUntilIdle();
  }
  EXPECT_EQ(details(screen).dataSource().size(), 7u);
  EXPECT_EQ(table(screen).numberOfRowsInSection(0), 7);
  for (const auto& p : details(screen).dataSource()) EXPECT_NE(p->picid, "10422");
  EXPECT_EQ(table(screen).tableFooterView(), footer);
  EXPECT_NE(details(screen).articleModel(), first);
  EXPECT_EQ(details(screen).headerView()->article(), details(screen).articleModel());
}

TEST_F(FeatureDetailsTest, AFailedRefusedOrMalformedAnswerOnlyEndsThePullDown) {
  auto fixed = fixedServer();
  using Kind = devserver::Fault::Kind;
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* id = "704";
  } cases[] = {
      {"refused", [&] { server->faults().add("article_detail", {.kind = Kind::Refuse}); }},
      {"HTTP 500", [&] { server->faults().add("article_detail", {.kind = Kind::Error}); }},
      {"a body cut short", [&] { server->faults().add("article_detail", {.kind = Kind::CutShort}); }},
      // A dead connection is tried once more on a fresh one, so every attempt is dropped.
      {"dropped", [&] { server->faults().add("article_detail", {.kind = Kind::Drop, .times = -1}); }},
      {"no article in the data", [&] { useSiteRoot(fixed->port()); }},
      {"data that is no record", [&] { useSiteRoot(fixed->port()); }, "text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    useSiteRoot(server->port());
    window.reset();
    c.arrange();
    auto screen = openById(std::string(c.id));
    EXPECT_FALSE(pullDown(screen)->isRefreshing());
    EXPECT_TRUE(details(screen).dataSource().empty());
    EXPECT_EQ(details(screen).articleModel(), nullptr);
    EXPECT_EQ(table(screen).tableFooterView(), nullptr);
    EXPECT_TRUE(details(screen).headerView()->arrowView()->isHidden()) << "the bare card";
  }

  // Loaded once, a refusal later keeps what is shown.
  server->faults().clear();
  useSiteRoot(server->port());
  window.reset();
  auto screen = openById("704");
  ASSERT_EQ(details(screen).dataSource().size(), 3u);
  server->faults().add("article_detail", {.kind = Kind::Refuse});
  pullDown(screen)->beginRefreshing();
  loop.runFor(1);
  loop.runUntilIdle();
  EXPECT_FALSE(pullDown(screen)->isRefreshing());
  EXPECT_EQ(details(screen).dataSource().size(), 3u);
  EXPECT_NE(table(screen).tableFooterView(), nullptr);
  EXPECT_EQ(details(screen).headerView()->titleView()->titleLabel()->text(), "专访老王：二十年杂货铺");
}

TEST_F(FeatureDetailsTest, AnArticleWithoutPicturesOrGoodsShowsItsHeaderAndFooter) {
  auto fixed = fixedServer();
  useSiteRoot(fixed->port());
  auto screen = openById("empty");
  EXPECT_TRUE(details(screen).dataSource().empty());
  EXPECT_EQ(table(screen).numberOfRowsInSection(0), 0);
  EXPECT_EQ(details(screen).headerView()->titleView()->titleLabel()->text(), "空专题");
  EXPECT_EQ(details(screen).headerView()->titleView()->timeLabel()->text(), "2015.07.01");
  auto button = goodsButton(screen);
  ASSERT_NE(button, nullptr);
  kvtest::tap(button);
  loop.runFor(1);
  auto goods = std::dynamic_pointer_cast<kv::FeaturesGoodsViewController>(topScreen());
  ASSERT_NE(goods, nullptr);
  EXPECT_TRUE(goods->goodsData().empty());
  EXPECT_NE(kvtest::labelWithText(goods->view(), "暂无专题好物"), nullptr);
}

TEST_F(FeatureDetailsTest, OnlyTheScreenOpenedWithARecordSharesAndItSharesThatRecord) {
  signIn();
  // As the discover list holds it: fewer fields than the article's page loads.
  auto listed = std::make_shared<kv::ArticleModel>();
  listed->articleId = "702";
  listed->title = "本周最受欢迎的十件好物";
  auto screen = open(std::make_shared<FeatureDetailsViewController>(listed));
  EXPECT_EQ(screen->articleId(), "702");
  ASSERT_NE(details(screen).articleModel(), nullptr);
  pullDown(screen)->beginRefreshing();
  loop.runFor(1);
  loop.runUntilIdle();
  auto item = shareItem(screen);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->imageForState(ui::ControlStates::Normal), gfx::Image::named("nav_more"));
  window->layoutIfNeeded();
  ASSERT_TRUE(driver->tap(centreOf(*item)).ok());
  loop.runFor(1);
  auto sheet = kvtest::findViewOfClass<kv::ShareActionSheet>(window);
  ASSERT_NE(sheet, nullptr);
  kvtest::tap(kvtest::findView(sheet, kv::ShareActionSheet::itemIdentifier(kv::ShareItemTypeWeibo)));
  loop.runFor(1);
  loop.runUntilIdle();
  EXPECT_EQ(kv::ShareManager::sharedManager()->shareArticle(), listed);
  EXPECT_EQ(screen->articleModel(), listed) << "never replaced by the loaded article";

  // Opened with the id only: no share item, before or after the article has loaded.
  auto byId = openById("702", 0.1);
  EXPECT_EQ(shareItem(byId), nullptr);
  loop.runFor(1);
  loop.runUntilIdle();
  ASSERT_NE(details(byId).articleModel(), nullptr);
  EXPECT_EQ(shareItem(byId), nullptr);
  EXPECT_EQ(byId->articleModel(), nullptr);
}

TEST_F(FeatureDetailsTest, TheFootersButtonOpensTheLoadedArticlesGoods) {
  auto screen = openById("702");
  auto button = goodsButton(screen);
  ASSERT_NE(button, nullptr);
  const gfx::Rect frame = button->frame();
  EXPECT_EQ(frame.size, (gfx::Size{88, 93}));
  EXPECT_EQ(frame.y(), 30);
  EXPECT_EQ(frame.midX(), table(screen).bounds().width() / 2);
  EXPECT_EQ(button->imageForState(ui::ControlStates::Normal), gfx::Image::named("feature_pin_logo"));
  EXPECT_EQ(button->imageForState(ui::ControlStates::Highlighted), gfx::Image::named("feature_pin_logo_pressed"));
  EXPECT_NE(kvtest::labelWithText(table(screen).tableFooterView(), "点一下立即查看所有好物！"), nullptr);
  EXPECT_EQ(table(screen).tableFooterView()->frame().height(), 195);

  kvtest::tap(button);
  loop.runFor(1);
  auto goods = std::dynamic_pointer_cast<kv::FeaturesGoodsViewController>(topScreen());
  ASSERT_NE(goods, nullptr);
  EXPECT_EQ(goods->goodsData(), details(screen).articleModel()->goods_list);
  EXPECT_TRUE(goods->hidesBottomBarWhenPushed());
}

TEST_F(FeatureDetailsTest, TheArticleLinkAndPushTypeNineOpenTheArticle) {
  showTabs();
  ASSERT_TRUE(
      kv::GlobalManager::sharedManager()->handleSchemeWithUrl(fnd::URL::parse("kavelin://article/704").value()));
  loop.runFor(1);
  loop.runUntilIdle();
  auto linked = std::dynamic_pointer_cast<FeatureDetailsViewController>(topScreen());
  ASSERT_NE(linked, nullptr);
  EXPECT_EQ(details(linked).dataSource().size(), 3u);
  EXPECT_EQ(linked->articleModel(), nullptr);

  kv::APNSPushManager::sharedManager()->handleRemoteNotification(
      fnd::Value::parse(R"({"type": 9, "content": {"id": 702}})"));
  loop.runFor(1);
  loop.runUntilIdle();
  auto pushed = std::dynamic_pointer_cast<FeatureDetailsViewController>(topScreen());
  ASSERT_NE(pushed, nullptr);
  EXPECT_NE(pushed, linked);
  EXPECT_EQ(details(pushed).dataSource().size(), 8u);
}

}  // namespace
