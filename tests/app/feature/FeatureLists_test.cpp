// The lists a feature article opens: its users, every one in the article's order as a user
// row that opens the profile; its goods, trimmed one-line rows whose purchase page opens in the
// web screen only for a web address, or the empty text when there are none.
#include <gtest/gtest.h>

#include <algorithm>

#include "feeds/feature/FeatureUsersViewController.h"
#include "feeds/feature/FeaturesGoodsCell.h"
#include "feeds/feature/FeaturesGoodsViewController.h"
#include "profile/ProfileViewController.h"
#include "search/SearchResultViewCell.h"
#include "services/analytics/stand_in_analytics_reporter.h"
#include "tests/app/feature/feature_test_env.h"
#include "web/KVWebViewController.h"

namespace {

using fnd::Value;
using kv::GoodsModel;
using kvtest::FeatureEnvironment;

class FeatureListsTest : public FeatureEnvironment {
 protected:
  // Opens the tabs when there is no window, pushes the screen on the current navigation, then runs
  // the loop for 1 and until idle so the push and any loading finish before checks.
  template <class Screen>
  std::shared_ptr<Screen> push(std::shared_ptr<Screen> screen) {
    if (!window) showTabs();
    kv::GlobalManager::sharedManager()->pushOnCurrentNavigation(screen);
    loop.runFor(1);
    loop.runUntilIdle();
    return screen;
  }
  static ui::TableView& goodsTable(const std::shared_ptr<kv::FeaturesGoodsViewController>& screen) {
    return *screen->goodsView()->tableView();
  }
};

TEST_F(FeatureListsTest, TheUsersListShowsEveryUserInOrderAndOpensTheirProfiles) {
  signIn();
  auto article = readArticle("702");
  // Sample ranking 702 carries 12 users, so the list must show 12 rows.
  ASSERT_EQ(article->users.size(), 12u);
  auto screen = push(std::make_shared<kv::FeatureUsersViewController>(article->users));
  EXPECT_EQ(screen->title(), "上榜的同学们");
  auto& list = *screen->tableView();
  EXPECT_EQ(list.contentInset().top, 64);
  EXPECT_EQ(list.rowHeight(), 55);
  ASSERT_EQ(list.numberOfRowsInSection(0), 12);
  for (int i = 0; i < 12; ++i) {
    // Each row is scrolled to and laid out before its cell is fetched, so all 12 rows are checked
    // rather than only those first on screen.
    list.scrollToRowAtIndexPath(ui::IndexPath::forRow(i, 0), ui::TableViewScrollPosition::None, false);
    list.layoutIfNeeded();
    auto row = std::dynamic_pointer_cast<kv::SearchResultViewCell>(
        list.cellForRowAtIndexPath(ui::IndexPath::forRow(i, 0)));
    ASSERT_NE(row, nullptr) << i;
    EXPECT_EQ(row->userModel(), article->users[size_t(i)]);
    EXPECT_EQ(row->searchType(), 1);
    EXPECT_EQ(row->textLabel()->text(), article->users[size_t(i)]->username.value_or(""));
  }
  // The row is selected and the delegate called by hand, as a tap would do. The screen itself must
  // then clear the selection.
  list.selectRowAtIndexPath(ui::IndexPath::forRow(11, 0), false, ui::TableViewScrollPosition::None);
  screen->didSelectRowAtIndexPath(list, ui::IndexPath::forRow(11, 0));
  loop.runFor(1);
  EXPECT_FALSE(list.indexPathForSelectedRow());
  auto profile = std::dynamic_pointer_cast<kv::ProfileViewController>(topScreen());
  ASSERT_NE(profile, nullptr);
  // The last row opens the profile of exactly that user object, not a copy matched by id.
  EXPECT_EQ(profile->userModel(), article->users[11]);

  // An interview's list keeps the title too.
  auto interview = push(std::make_shared<kv::FeatureUsersViewController>(readArticle("704")->users));
  EXPECT_EQ(interview->title(), "上榜的同学们");
  EXPECT_EQ(interview->tableView()->numberOfRowsInSection(0), 1);
}

TEST_F(FeatureListsTest, WithoutGoodsTheListSaysSoAndLoadsNothing) {
  // Both an empty list and a list holding one null entry must count as no goods.
  for (const kv::ModelList<GoodsModel>& none : {kv::ModelList<GoodsModel>{}, kv::ModelList<GoodsModel>{nullptr}}) {
    auto screen = push(std::make_shared<kv::FeaturesGoodsViewController>(none));
    EXPECT_EQ(screen->title(), "专题好物");
    EXPECT_EQ(goodsTable(screen).numberOfRowsInSection(0), 0);
    auto empty = kvtest::labelWithText(goodsTable(screen).backgroundView(), "暂无专题好物");
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->isHidden());
  }
  // Neither pass sends an article_detail request.
  EXPECT_TRUE(parameterNamesAfterStop("article_detail").empty());
}

TEST_F(FeatureListsTest, AGoodsRowOpensItsPurchasePageOnlyForAWebAddress) {
  auto article = readArticle("702");
  ASSERT_EQ(article->goods_list.size(), 5u);
  kv::ModelList<GoodsModel> goods = article->goods_list;
  const std::string origin = "http://127.0.0.1:" + std::to_string(server->port());
  // Each odd buy_src here must leave the goods list on screen rather than open the web screen.
  struct Odd {
    const char* name;
    kv::Text buy;
  } odd[] = {
      {"none", std::nullopt},
      {"a script", "javascript:alert(document.cookie)"},
      {"a file of the phone", "file:///etc/passwd"},
      {"another scheme", "kavelin://article/702"},
      {"a relative path", "/shop/item?id=g101"},
      {"a web address without a host", "http:///shop"},
      {"spaces", "   "},
  };
  for (const Odd& o : odd)
    goods.push_back(record<GoodsModel>({{"title", o.name}, {"buy_src", o.buy ? Value(*o.buy) : Value()}}));
  // An https address on the loopback host counts as a web address even though nothing listens on
  // port 1.
  goods.push_back(record<GoodsModel>({{"title", "https page"}, {"buy_src", "https://127.0.0.1:1/shop"}}));
  auto screen = push(std::make_shared<kv::FeaturesGoodsViewController>(goods));
  auto& list = goodsTable(screen);
  ASSERT_EQ(list.numberOfRowsInSection(0), int(goods.size()));
  EXPECT_EQ(list.rowHeight(), 55);
  EXPECT_EQ(list.separatorColor(), gfx::Color::whiteColor());

  int pagesOpened = 0;
  for (size_t i = 0; i < goods.size(); ++i) {
    const auto& g = goods[i];
    SCOPED_TRACE(g->title.value_or("") + " " + g->buy_src.value_or("(none)"));
    const auto path = ui::IndexPath::forRow(int(i), 0);
    list.selectRowAtIndexPath(path, false, ui::TableViewScrollPosition::None);
    screen->goodsView()->didSelectRowAtIndexPath(list, path);
    loop.runFor(1);
    EXPECT_FALSE(list.indexPathForSelectedRow());
    // The test's own rule for a web address is an http or https loopback prefix. The sample's
    // links and the https row pass; every odd entry fails.
    const bool web = g->buy_src && (g->buy_src->starts_with("http://127") || g->buy_src->starts_with("https://127"));
    auto page = std::dynamic_pointer_cast<kv::KVWebViewController>(topScreen());
    ASSERT_EQ(page != nullptr, web);
    if (!web) continue;
    EXPECT_EQ(page->title(), g->title.value_or(""));
    EXPECT_EQ(page->URL()->absoluteString(), *g->buy_src);
    EXPECT_TRUE(page->isGoodsLink());
    EXPECT_TRUE(page->hidesBottomBarWhenPushed());
    homeNavigation()->popViewController(false);
    loop.runFor(1);
    ++pagesOpened;
  }
  // Each purchase page counts as the goods page view while it is on screen.
  auto analytics = std::dynamic_pointer_cast<svc::StandInAnalyticsReporter>(svc::AnalyticsReporter::shared());
  ASSERT_NE(analytics, nullptr);
  const auto calls = analytics->calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "beginLogPageView 购物网页View"), pagesOpened);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "endLogPageView 购物网页View"), pagesOpened);
  // Five pages: four from the sample's goods plus the https row.
  EXPECT_EQ(pagesOpened, 5);
  // The sample's own pages: four of the article's five goods, the fifth has no link.
  int pages = 0;
  // The bool adds as 0 or 1, counting the goods whose link points at the sample server's shop
  // page.
  for (const auto& g : article->goods_list) pages += g->buy_src && g->buy_src->starts_with(origin + "/shop/item?id=");
  EXPECT_EQ(pages, 4);
}

TEST_F(FeatureListsTest, AGoodsRowShowsItsTrimmedTextsOnOneLineEach) {
  showTabs();
  const double W = ui::Screen::main().bounds().width();
  auto row = std::make_shared<kv::FeaturesGoodsCell>(ui::TableViewCellStyle::Default, "FeatureCellIdentifier");
  // The cell is asked for in Default style yet reports Subtitle.
  EXPECT_EQ(row->style(), ui::TableViewCellStyle::Subtitle);
  row->setFrame({0, 0, W, 55});
  row->setGoodsModel(record<GoodsModel>(
      {{"title", "  \n一件标题很长很长很长很长很长很长很长很长很长很长很长很长很长很长很长的好物\n "},
       {"desc", "\t小店现货  \n"},
       {"picture_src", "http://127.0.0.1:" + std::to_string(server->port()) + "/images/photo-01.jpg"}}));
  row->layoutIfNeeded();
  EXPECT_EQ(row->textLabel()->text(), "一件标题很长很长很长很长很长很长很长很长很长很长很长很长很长很长很长的好物");
  EXPECT_EQ(row->detailTextLabel()->text(), "小店现货");
  // A 35-point image with 10-point margins fills the 55-point row: 10 + 35 + 10.
  EXPECT_EQ(row->imageView()->frame(), (gfx::Rect{10, 10, 35, 35}));
  const gfx::Rect title = row->textLabel()->frame(), detail = row->detailTextLabel()->frame();
  // The text starts after the image: 10 + 35 + 10 = 55.
  EXPECT_EQ(title.x(), 55);
  EXPECT_EQ(title.y(), 11);
  // 55 on the left plus a 10-point right margin leaves W − 65.
  EXPECT_EQ(title.width(), W - 65) << "cut at the row's width";
  EXPECT_EQ(row->textLabel()->numberOfLines(), 1);
  EXPECT_EQ(row->textLabel()->lineBreakMode(), gfx::LineBreakMode::TruncateTail);
  EXPECT_EQ(detail.x(), 55);
  EXPECT_EQ(detail.y(), title.maxY() + 3);
  EXPECT_LT(detail.width(), W - 65);
  EXPECT_EQ(row->separatorInset(), gfx::EdgeInsets{});
  loop.runUntilIdle();
  // Running the loop lets the picture load in place of the placeholder.
  EXPECT_NE(row->imageView()->image(), gfx::Image::named("image_placeholder70")) << "the goods' picture";
}

}  // namespace
