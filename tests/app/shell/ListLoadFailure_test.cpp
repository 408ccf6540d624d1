// The tabs' lists over the development server when it cannot be reached, refuses, answers with
// nothing or comes back: a list that a load left empty says why where its rows would be, a
// pull-down loads again, and a list the server answered empty keeps its own empty text. A link
// to a user the server does not know shows the server's refusal, not an empty profile. A logout
// with the server out of reach leaves nothing of the account on any list.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "Managers/GlobalManager.h"
#include "base/BaseListView.h"
#include "base/EmptyState.h"
#include "discover/DiscoverViewController.h"
#include "feeds/cells/HomeActivityView.h"
#include "feeds/discover/DiscoverContentView.h"
#include "feeds/home/HomeFollowView.h"
#include "feeds/home/HomeTopicView.h"
#include "feeds/home/HomeViewController.h"
#include "feeds/topic/TopicDetailViewController.h"
#include "messages/MessageContentView.h"
#include "messages/MessageViewController.h"
#include "platform/automation/view_lookup.h"
#include "profile/FavoriteContentView.h"
#include "profile/ProfileContentView.h"
#include "profile/ProfileViewController.h"
#include "services/refresh/refresh_header.h"
#include "tests/app/feeds/feeds_test_env.h"

namespace {

using Kind = devserver::Fault::Kind;

constexpr char kLoadFailedText[] = "服务器连接异常，请稍后再试";

// One list of a tab, and the text it gives when empty (none: it says nothing).
struct TabList {
  std::string name;
  std::shared_ptr<kv::BaseListView> list;
  std::optional<std::string> emptyText;
};

class ListLoadFailureTest : public kvtest::FeedsTestEnvironment {
 protected:
  // The server keeps its community in a file, so that one started again after a stop knows
  // the signed-in session.
  void SetUp() override {
    FeedsTestEnvironment::SetUp();
    restartServer(server->port());
  }

  template <class Screen>
  std::shared_ptr<Screen> rootOfTab(size_t tab) {
    delegate->tabBarController()->setSelectedIndex(tab);
    settle();
    auto stack = std::dynamic_pointer_cast<ui::NavigationController>(
        delegate->tabBarController()->viewControllers()[tab]);
    return std::dynamic_pointer_cast<Screen>(stack->viewControllers().front());
  }

  // Every list of home, discover, messages and the own profile, each tab shown once so that
  // its lists are made and have loaded.
  std::vector<TabList> everyList() {
    std::vector<TabList> out;
    auto home = rootOfTab<kv::HomeViewController>(0);
    out.push_back({"home topics", home->topicView(), std::nullopt});
    out.push_back({"home following", home->followView(), std::nullopt});
    auto& discover = *rootOfTab<kv::DiscoverViewController>(1)->contentView();
    out.push_back({"discover features", discover.featureListView(), "暂无精选专题"});
    out.push_back({"discover topics", discover.topicListView(), "暂无最新话题"});
    out.push_back({"discover users", discover.userListView(), "暂无推荐Kavelin"});
    auto messages = rootOfTab<kv::MessageViewController>(3);
    out.push_back({"messages", messages->messageView(), "暂无消息数据"});
    out.push_back({"friends' activity", messages->activityView(), "暂无动态数据"});
    out.push_back({"own profile", rootOfTab<kv::ProfileViewController>(4)->contentView(), "暂无数据"});
    for (const auto& shown : out) EXPECT_NE(shown.list, nullptr) << shown.name;
    return out;
  }

  void settle() {
    loop.runUntilIdle();
    window->layoutIfNeeded();
    loop.runFor(kv::BaseListView::kPullDownResultDelay + 0.5);
    window->layoutIfNeeded();
  }

  void pullDownEach(const std::vector<TabList>& lists) {
    for (const auto& shown : lists) svc::refreshHeader(*shown.list->list())->beginRefreshing();
    settle();
  }

  // The rows (or items) the list shows, in all its sections.
  static int rowsShown(const kv::BaseListView& list) {
    int rows = 0;
    if (auto table = list.tableView())
      for (int section = 0; section < table->numberOfSections(); ++section)
        rows += table->numberOfRowsInSection(section);
    if (auto collection = list.collectionView())
      for (int section = 0; section < collection->numberOfSections(); ++section)
        rows += collection->numberOfItemsInSection(section);
    return rows;
  }

  // What the list says where its rows would be; none while it says nothing.
  static std::optional<std::string> said(const kv::BaseListView& list) {
    auto background = kv::loadingBackgroundView(*list.list());
    if (!background || background->textLabel()->isHidden()) return std::nullopt;
    return background->textLabel()->text();
  }

  // The community again, on the port the app knows, after a stop.
};

TEST_F(ListLoadFailureTest, AListALoadLeftEmptySaysWhyAndAPullDownLoadsAgain) {
  signIn();
  const int port = server->port();
  server->stop();  // nothing listens on the port now
  showTabs();
  const auto lists = everyList();

  for (int pull = 0; pull < 2; ++pull) {
    SCOPED_TRACE(pull == 0 ? "first load" : "pull-down");
    for (const auto& shown : lists) {
      SCOPED_TRACE(shown.name);
      EXPECT_EQ(rowsShown(*shown.list), 0);
      EXPECT_EQ(said(*shown.list), kLoadFailedText);
    }
    if (pull == 0) pullDownEach(lists);
  }

  // Back, but the lists' answers hold nothing: each list has its own empty text, or nothing.
  restartServer(port);
  const fnd::Value empty = {{"status", true}, {"data", fnd::Value::object()}};
  for (const char* endpoint : {"topic_list", "timeline", "article_list", "theme_list", "recommend", "user_event_list",
                               "friend_event_list", "user_timeline"})
    server->faults().add(endpoint, {.kind = Kind::Answer, .times = -1, .envelope = empty});
  pullDownEach(lists);
  for (const auto& shown : lists) {
    SCOPED_TRACE(shown.name);
    EXPECT_EQ(rowsShown(*shown.list), 0);
    EXPECT_EQ(said(*shown.list), shown.emptyText);
  }

  // And with rows: they show, and the list says nothing. (Past the lists' cache windows, which
  // would give the empty answers again.)
  server->faults().clear();
  loop.runFor(31);
  pullDownEach(lists);
  for (const auto& shown : lists) {
    SCOPED_TRACE(shown.name);
    EXPECT_GT(rowsShown(*shown.list), 0);
    EXPECT_EQ(said(*shown.list), std::nullopt);
  }
}

// A logout while the server is out of reach: from the moment the session ends, no list shows
// anything of the account (the own profile's record included), nor does anything of it come
// back with the failed reloads; lists of what everybody sees keep their rows, and none of their
// cells, nor a topic's page left open, still reads "已关注".
TEST_F(ListLoadFailureTest, ALogoutLeavesNothingOfTheAccountWhenTheServerIsOutOfReach) {
  signIn();
  showTabs();
  auto lists = everyList();
  auto favourites = std::make_shared<kv::FavoriteContentView>(window->bounds());
  lists.push_back({"favourites", favourites, "暂无收藏的好物"});
  const std::set<std::string> everybodys = {"home topics", "discover features", "discover topics", "discover users"};
  auto profile = rootOfTab<kv::ProfileViewController>(4)->contentView();
  ASSERT_EQ(profile->headerView()->userModel()->username, "林小满");
  auto home = rootOfTab<kv::HomeViewController>(0);
  auto homeTopics = home->topicView()->collectionView();
  for (const auto& shown : lists) {
    SCOPED_TRACE(shown.name);
    EXPECT_GT(rowsShown(*shown.list), 0);
  }
  // A followed topic's page open over home (an official one has no follow button).
  const auto& followed = home->topicView()->topicViewModel()->followedSource();
  auto topic = std::find_if(followed.begin(), followed.end(), [](const auto& t) { return t && !t->official; });
  ASSERT_NE(topic, followed.end());
  auto topicPage = std::make_shared<kv::TopicDetailViewController>(*topic);
  homeNavigation()->pushViewController(topicPage, false);
  settle();
  auto followedShown = [&] { return !automation::findViews(*window, automation::ViewQuery::text("已关注")).empty(); };
  ASSERT_TRUE(followedShown()) << "the topic's page";
  rootOfTab<kv::DiscoverViewController>(1)->contentView()->scrollView()->setContentOffset(
      {window->bounds().width(), 0});
  settle();
  ASSERT_TRUE(followedShown()) << "the followed topics among the latest";

  const int port = server->port();
  server->stop();
  auto account = kv::AccountManager::sharedManager();
  account->setIsAlreadyLogged(false);
  std::map<std::string, int> rowsAtEnd;
  account->logoutWithCompletion([&](bool, const std::optional<fnd::Error>&) {
    for (const auto& shown : lists) rowsAtEnd[shown.name] = rowsShown(*shown.list);
  });
  settle();
  ASSERT_EQ(rowsAtEnd.size(), lists.size()) << "the logout ended";
  for (const auto& shown : lists) {
    SCOPED_TRACE(shown.name);
    if (everybodys.count(shown.name)) {
      EXPECT_GT(rowsShown(*shown.list), 0);
    } else {
      EXPECT_EQ(rowsAtEnd[shown.name], 0) << "at once";
      EXPECT_EQ(rowsShown(*shown.list), 0);
    }
  }
  EXPECT_EQ(homeTopics->numberOfItemsInSection(1), 0) << "the followed topics";
  EXPECT_FALSE(profile->headerView()->userModel()->username);
  EXPECT_FALSE(followedShown()) << "the followed topics among the latest";
  rootOfTab<kv::HomeViewController>(0);
  EXPECT_EQ(homeNavigation()->topViewController(), topicPage);
  EXPECT_FALSE(followedShown()) << "the topic's page";

  // Signed in again: what the tabs show of the account comes anew, the own profile's record too.
  restartServer(port);
  signIn();
  settle();
  for (const char* name : {"home following", "messages", "friends' activity", "own profile"}) {
    SCOPED_TRACE(name);
    auto shown = std::find_if(lists.begin(), lists.end(), [&](const TabList& each) { return each.name == name; });
    EXPECT_GT(rowsShown(*shown->list), 0);
  }
  EXPECT_EQ(homeTopics->numberOfItemsInSection(1), 6);
  EXPECT_EQ(profile->headerView()->userModel()->username, "林小满");
}

TEST_F(ListLoadFailureTest, AListTheServerRefusesSaysTheServersReason) {
  signIn();
  server->faults().add("*", {.kind = Kind::Refuse, .times = -1, .message = "服务器正在维护"});
  showTabs();
  for (const auto& shown : everyList()) {
    SCOPED_TRACE(shown.name);
    EXPECT_EQ(said(*shown.list), "服务器正在维护");
  }
}

// A link to a user: the server's refusal of one it does not know stands where the page would
// be (no counts, no follow button); a user it knows is shown as ever.
TEST_F(ListLoadFailureTest, ALinkToAUserTheServerDoesNotKnowShowsItsRefusal) {
  showTabs();
  struct Case {
    const char* id;
    bool known;
  };
  for (const Case& c : {Case{"42", false}, Case{"20002", true}}) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(kv::GlobalManager::sharedManager()->handleSchemeWithUrl(
        *fnd::URL::parse(std::string("kavelin://didudozed/") + c.id)));
    settle();
    auto profile = std::dynamic_pointer_cast<kv::ProfileViewController>(homeNavigation()->topViewController());
    ASSERT_NE(profile, nullptr);
    auto content = profile->contentView();
    auto header = content->headerView();
    for (int pull = 0; pull < 2; ++pull) {
      EXPECT_EQ(header->isHidden(), !c.known);
      EXPECT_EQ(content->coverView()->isHidden(), !c.known);
      EXPECT_EQ(automation::visibleRect(*header->followButton(), *window).has_value(), c.known);
      if (!c.known) {
        EXPECT_TRUE(automation::findViews(*window, automation::ViewQuery::text("0")).empty()) << "counts";
      }
      EXPECT_EQ(said(*content), c.known ? std::nullopt : std::optional<std::string>("用户不存在"));
      EXPECT_EQ(automation::findViews(*window, automation::ViewQuery::text("用户不存在")).size(), c.known ? 0u : 1u);
      // The server still does not know the user after a pull-down.
      svc::refreshHeader(*content->collectionView())->beginRefreshing();
      settle();
    }
    EXPECT_EQ(content->collectionView()->numberOfItemsInSection(0) > 0, c.known);
    (void)homeNavigation()->popViewController(false);
    settle();
  }
}

}  // namespace
