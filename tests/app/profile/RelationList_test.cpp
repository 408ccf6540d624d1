// The follow and fan lists against a recording loopback server: what each list asks for, signed
// in and out, with and without its user; its timeout and cache window; the title and the empty
// text; paging by the length of a page (full, short, an empty load-more, a failure, a load-more
// answered while a pull-down is out); a row's follow button and a tap on the row.
#include <gtest/gtest.h>

#include "Managers/GlobalManager.h"
#include "base/EmptyState.h"
#include "network/KVHTTPRequest.h"
#include "profile/RelationViewController.h"
#include "search/SearchResultViewCell.h"
#include "tests/app/profile/profile_lists_env.h"

namespace {

using kv::RelationViewController;

class RelationListTest : public kvtest::ProfileListsEnvironment {
 protected:
  // The list of `type` of `user` pushed over a plain screen in the one tab.
  std::shared_ptr<RelationViewController> open(kv::Text user, long type) {
    showInTab(std::make_shared<kv::BaseViewController>());
    auto screen = std::make_shared<RelationViewController>(std::move(user), type);
    EXPECT_TRUE(navigation->pushViewController(screen, false));
    settle();
    return screen;
  }
  static ui::TableView& table(const RelationViewController& screen) { return *screen.contentView()->tableView(); }
  static std::shared_ptr<kv::RelationViewModel> model(const RelationViewController& screen) {
    return screen.contentView()->relationViewModel();
  }
};

TEST_F(RelationListTest, EachListAsksForItsUsersWithItsTitleEmptyTextTimeoutAndCacheWindow) {
  relationCounts = {{"20002/0", 3}, {"me/0", 2}};
  struct Case {
    const char* what;
    bool signedIn;
    kv::Text user;
    long type;
    const char* title;
    size_t rows;
    const char* emptyText;  // shown when there are no rows
  };
  const Case cases[] = {
      {"a user without fans, signed out", false, "20035", 1, "粉丝", 0, "还未有粉丝"},
      {"another's follows", true, "20002", 0, "关注", 3, "还未关注别人"},
      {"no user named", true, std::nullopt, 0, "关注", 2, "还未关注别人"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.signedIn && !manager()->isAlreadyLogged()) signIn();
    loop.runFor(11);
    server.clear();
    auto screen = open(c.user, c.type);
    EXPECT_EQ(navigation->navigationBar()->topItem()->title(), c.title);

    Params expected = merged(c.signedIn ? signInParameters() : Params(),
                             {{"page", "1"}, {"type", std::to_string(c.type)}});
    if (c.user) expected["to_user"] = *c.user;
    ASSERT_EQ(sent("/api/user_fdlist"), std::vector<Params>{expected});
    EXPECT_EQ(table(*screen).numberOfRowsInSection(0), static_cast<int>(c.rows));
    auto background = kv::loadingBackgroundView(table(*screen));
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->textLabel()->text(), c.emptyText);
    EXPECT_EQ(background->textLabel()->isHidden(), c.rows > 0);
    EXPECT_EQ(table(*screen).rowHeight(), 55);
    EXPECT_EQ(table(*screen).contentInset().top, 64);

    auto request = model(*screen)->request();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->timeoutInterval(), 20);
    EXPECT_EQ(request->timeinFromCache(), 10);
    // Opened again within 10 s: the stored first page, without a request; later, a request.
    loop.runFor(8);
    auto again = open(c.user, c.type);
    EXPECT_EQ(server.requests("/api/user_fdlist").size(), 1u);
    EXPECT_EQ(table(*again).numberOfRowsInSection(0), static_cast<int>(c.rows));
    loop.runFor(3);
    open(c.user, c.type);
    EXPECT_EQ(server.requests("/api/user_fdlist").size(), 2u);
  }
}

TEST_F(RelationListTest, APageOfTwentyIsFullAndAnythingShorterEndsTheList) {
  relationCounts = {{"20031/1", 19}, {"20001/1", 20}};
  auto shortList = open("20031", 1);
  EXPECT_EQ(table(*shortList).numberOfRowsInSection(0), 19);
  EXPECT_FALSE(footerEnabled(table(*shortList)));

  auto list = open("20001", 1);
  auto& rows = table(*list);
  EXPECT_EQ(rows.numberOfRowsInSection(0), 20);
  EXPECT_TRUE(footerEnabled(rows)) << "twenty may be followed by more";

  // The second page is empty: nothing changes, and the next load-more asks for it again.
  loop.runFor(11);
  loadMore(rows);
  EXPECT_EQ(sent("/api/user_fdlist").back().at("page"), "2");
  EXPECT_EQ(rows.numberOfRowsInSection(0), 20);
  EXPECT_TRUE(footerEnabled(rows));
  EXPECT_EQ(model(*list)->pageNum(), 2);

  // It has 19 rows by the next try: they are appended and the list ends. After a page that
  // brought nothing, scrolling alone does not try again (a new drag does); the footer's ask does.
  relationCounts["20001/1"] = 39;
  loop.runFor(11);
  const size_t sentBefore = sent("/api/user_fdlist").size();
  loadMore(rows);
  EXPECT_EQ(sent("/api/user_fdlist").size(), sentBefore);
  model(*list)->setRefreshType(kv::kRefreshLoadMore);
  model(*list)->setIsLoadMore(true);
  model(*list)->requestData();
  settle();
  EXPECT_EQ(sent("/api/user_fdlist").back().at("page"), "2");
  EXPECT_EQ(rows.numberOfRowsInSection(0), 39);
  EXPECT_EQ(ids(*model(*list)).back(), "u1-39");
  EXPECT_FALSE(footerEnabled(rows));

  // A failed pull-down keeps what is shown.
  loop.runFor(11);
  failNext = true;
  pullDown(rows);
  EXPECT_EQ(rows.numberOfRowsInSection(0), 39);
  EXPECT_EQ(sent("/api/user_fdlist").back().at("page"), "1");
}

TEST_F(RelationListTest, ALoadMoreAnsweredWhileAPullDownIsOutStaysALoadMore) {
  relationCounts = {{"20001/1", 45}};
  auto list = open("20001", 1);
  auto& rows = table(*list);
  ASSERT_EQ(rows.numberOfRowsInSection(0), 20);
  loop.runFor(11);  // page 1 is no longer served from the store

  // The footer's page 2 goes out, then a pull-down's page 1, before either answer is read.
  rows.layoutIfNeeded();
  rows.setContentOffset({0, rows.contentSize().height - rows.bounds().height() + 10}, false);
  svc::refreshHeader(rows)->beginRefreshing();
  settle();
  ASSERT_EQ(server.requests("/api/user_fdlist").size(), 3u);

  // Whichever came first, the rows are the users in order, each once.
  const auto shown = ids(*model(*list));
  ASSERT_FALSE(shown.empty());
  for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], "u1-" + std::to_string(i + 1));
  EXPECT_EQ(rows.numberOfRowsInSection(0), static_cast<int>(shown.size()));
}

TEST_F(RelationListTest, ARowsButtonFollowsInPlaceAndATapOnTheRowOpensTheProfile) {
  signIn();
  relationCounts = {{"10086/1", 3}};
  auto list = open("10086", 1);
  auto cell = std::dynamic_pointer_cast<kv::SearchResultViewCell>(
      table(*list).cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0)));
  ASSERT_NE(cell, nullptr);
  ASSERT_FALSE(cell->followButton()->isHidden());
  cell->followButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  settle();
  const auto follows = sent("/api/rs_action");
  ASSERT_EQ(follows.size(), 1u);
  EXPECT_EQ(follows[0].at("to_user"), "u1-2");
  EXPECT_EQ(follows[0].at("type"), "1");
  EXPECT_TRUE(cell->followButton()->isSelected());
  EXPECT_EQ(navigation->topViewController(), list) << "the list stays";

  ASSERT_TRUE(driver().tapView(*cell->textLabel()).ok());
  settle();
  auto profile = std::dynamic_pointer_cast<kv::ProfileViewController>(navigation->topViewController());
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(profile->userModel()->didudozed, "u1-2");
  EXPECT_FALSE(table(*list).indexPathForSelectedRow().has_value()) << "the row was deselected";
}

}  // namespace
