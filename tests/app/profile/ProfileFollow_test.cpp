// Follows and unfollows against the development server, as the server holds them: a profile or
// a list of users shown again right after the user's own change shows it (not the answer stored
// before), and the user's own follow count moves only when the server's follow state changed.
#include <gtest/gtest.h>

#include "Managers/AccountManager.h"
#include "Managers/GlobalManager.h"
#include "base/ButtonStyles.h"
#include "discover/DiscoverViewController.h"
#include "feeds/discover/DiscoverContentView.h"
#include "feeds/discover/DiscoverListView.h"
#include "feeds/discover/DiscoverListViewCell.h"
#include "feeds/discover/DiscoverViewModel.h"
#include "feeds/topic/TopicDetailHeaderView.h"
#include "feeds/topic/TopicDetailViewController.h"
#include "picture/PictureLikeUsersViewController.h"
#include "picture/PictureLikeUsersViewModel.h"
#include "platform/foundation/date.h"
#include "platform/ui/controls/action_sheet.h"
#include "profile/FinduserContentView.h"
#include "profile/FinduserListView.h"
#include "profile/FinduserViewController.h"
#include "profile/ProfileViewController.h"
#include "profile/ProfileViewModel.h"
#include "profile/RelationViewController.h"
#include "profile/RelationViewModel.h"
#include "search/SearchResultViewCell.h"
#include "search/SearchViewModel.h"
#include "tests/app/feeds/feeds_test_env.h"
#include "tests/support/view_search.h"

namespace {

using kv::ProfileViewController;

class ProfileFollowTest : public kvtest::FeedsTestEnvironment {
 protected:
  // The shell, signed in as 10086, on the profile tab.
  void openProfileTab() {
    showTabs();
    signIn();
    window->makeKeyAndVisible();  // the login's window was key
    delegate->tabBarController()->setSelectedIndex(4);
    loop.runFor(1);
    loop.runUntilIdle();
  }
  std::shared_ptr<ui::NavigationController> profileNavigation() const {
    return std::dynamic_pointer_cast<ui::NavigationController>(delegate->tabBarController()->viewControllers().at(4));
  }
  std::shared_ptr<ProfileViewController> tabRoot() const {
    return std::dynamic_pointer_cast<ProfileViewController>(profileNavigation()->viewControllers().front());
  }
  // The profile of `id` pushed over the tab root, as a row or a link opens it, once loaded.
  std::shared_ptr<ProfileViewController> openProfile(const char* id) {
    auto user = std::make_shared<kv::UserModel>();
    user->didudozed = id;
    auto screen = std::make_shared<ProfileViewController>(user);
    EXPECT_TRUE(profileNavigation()->pushViewController(screen, false));
    loop.runFor(1);
    loop.runUntilIdle();
    return screen;
  }
  void back() {
    (void)profileNavigation()->popViewController(false);
    loop.runFor(0.5);
    loop.runUntilIdle();
  }
  // Taps the header's follow button; an unfollow is confirmed on its sheet.
  void tapFollow(const ProfileViewController& screen) { tapFollow(screen.contentView()->headerView()->followButton()); }
  void tapFollow(const std::shared_ptr<ui::Button>& button) {
    const bool unfollow = button->isSelected();
    button->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    loop.runFor(1);
    if (unfollow) {
      auto sheet = kvtest::findViewOfClass<ui::ActionSheet>(window);
      ASSERT_NE(sheet, nullptr);
      sheet->clickButtonAtIndex(sheet->destructiveButtonIndex());
    }
    loop.runFor(1);
    loop.runUntilIdle();
  }

  // What the server holds.
  bool followsOnServer(const std::string& id) {
    const fnd::Value store = server->storeDocument();
    for (const auto& u : store["users"])
      if (u["id"] == "10086")
        for (const auto& f : u["follows"])
          if (f["user"] == id) return true;
    return false;
  }
  std::string serverCount(const char* id, const char* key) {
    fnd::Value query = kv::AccountManager::sharedManager()->signInParameters();
    query["get_didudozed"] = id;
    return serverAnswer("user_data", query)["data"].value(key, "");
  }

  static std::string followersShown(const ProfileViewController& screen) {
    return kv::firstText(*screen.contentView()->headerView()->fansMenuButton());
  }
  std::string ownCountShown() const {
    return kv::firstText(*tabRoot()->contentView()->headerView()->followMenuButton());
  }
  static double now() { return fnd::Date::now().timeIntervalSince1970(); }

  // The users a list shows, and the follow button of the row of `id` on screen (null when none).
  static std::vector<std::shared_ptr<kv::UserModel>> users(const kv::BaseListView& list) {
    std::vector<std::shared_ptr<kv::UserModel>> out;
    for (const auto& row : list.viewModel()->dataSource())
      if (auto user = std::dynamic_pointer_cast<kv::UserModel>(row)) out.push_back(user);
    return out;
  }
  static std::shared_ptr<ui::Button> followButtonOf(const kv::BaseListView& list, const kv::Text& id) {
    std::vector<ui::ViewPtr> cells;
    if (auto table = list.tableView())
      for (const auto& cell : table->visibleCells()) cells.push_back(cell);
    if (auto collection = list.collectionView())
      for (const auto& cell : collection->visibleCells()) cells.push_back(cell);
    for (const auto& cell : cells) {
      if (auto row = std::dynamic_pointer_cast<kv::SearchResultViewCell>(cell); row && row->userModel())
        if (row->userModel()->didudozed == id) return row->followButton();
      if (auto row = std::dynamic_pointer_cast<kv::DiscoverListViewCell>(cell); row && row->userModel())
        if (row->userModel()->didudozed == id) return row->followButton();
    }
    return nullptr;
  }
};

// Unfollowed on their profile, then followed again from the profile opened anew: each time the
// profile opened again within its cache window shows the change with the server's counts, and
// the own count follows the server's.
TEST_F(ProfileFollowTest, AProfileOpenedAgainRightAfterAnUnfollowOrFollowShowsItAsTheServerHoldsIt) {
  openProfileTab();
  ASSERT_EQ(ownCountShown(), "13");
  ASSERT_TRUE(followsOnServer("20001"));

  auto profile = openProfile("20001");
  const double opened = now();
  ASSERT_TRUE(profile->contentView()->headerView()->followButton()->isSelected());
  tapFollow(*profile);
  ASSERT_FALSE(followsOnServer("20001"));
  EXPECT_EQ(ownCountShown(), "12");

  struct Step {
    const char* what;
    bool followed;
    const char* ownCount;
  };
  for (const Step& step : {Step{"after the unfollow", false, "12"}, Step{"after the follow", true, "13"}}) {
    SCOPED_TRACE(step.what);
    back();
    profile = openProfile("20001");
    ASSERT_LT(now() - opened, 2 * kv::ProfileViewModel::kUserCacheWindow);
    const auto button = profile->contentView()->headerView()->followButton();
    EXPECT_EQ(button->isSelected(), step.followed);
    EXPECT_EQ(profile->contentView()->profileViewModel()->userModel()->followed, step.followed);
    EXPECT_EQ(followersShown(*profile), serverCount("20001", "followers"));
    EXPECT_EQ(ownCountShown(), step.ownCount);
    EXPECT_EQ(kv::AccountManager::sharedManager()->userModel()->following, step.ownCount);
    EXPECT_EQ(serverCount("10086", "following"), step.ownCount);

    // The button does what it shows: the opposite change, which the server takes.
    tapFollow(*profile);
    EXPECT_EQ(followsOnServer("20001"), !step.followed);
  }
}

// A follow the server already holds, or an unfollow of someone not followed, is taken by the
// server without a change: the own count stays as the server's, whatever the record that asked
// for it claimed.
TEST_F(ProfileFollowTest, AChangeTheServerAlreadyHoldsLeavesTheOwnCount) {
  openProfileTab();
  ASSERT_EQ(ownCountShown(), "13");
  struct Case {
    const char* what;
    const char* id;
    bool unfollow;
  };
  // 20008 is not followed, 20001 is; each record claims the opposite.
  for (const Case& c :
       {Case{"an unfollow of someone not followed", "20008", true}, Case{"a follow already held", "20001", false}}) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(followsOnServer(c.id), !c.unfollow);
    auto stale = std::make_shared<kv::UserModel>();
    stale->didudozed = c.id;
    stale->followed = c.unfollow;
    std::vector<bool> results;
    kv::GlobalManager::sharedManager()->handleFollowUser(stale, nullptr, c.unfollow,
                                                         [&](bool ok) { results.push_back(ok); });
    loop.runUntilIdle();
    EXPECT_EQ(results, std::vector<bool>{true}) << "the server took it";
    EXPECT_EQ(stale->followed, !c.unfollow);
    EXPECT_EQ(ownCountShown(), "13");
    EXPECT_EQ(kv::AccountManager::sharedManager()->userModel()->following, "13");
  }
}

// Where rows of users follow and unfollow, the list shown again within its cache window shows
// the change as the server holds it: the own follows without the one unfollowed, the others
// with the row followed.
TEST_F(ProfileFollowTest, AListOfUsersShownAgainRightAfterAFollowShowsItAsTheServerHoldsIt) {
  openProfileTab();
  auto push = [this](const auto& screen) {
    (void)profileNavigation()->popToRootViewController(false);
    EXPECT_TRUE(profileNavigation()->pushViewController(screen, false));
    loop.runFor(1);
    loop.runUntilIdle();
    return screen;
  };
  struct Place {
    const char* what;
    std::function<std::shared_ptr<kv::BaseListView>()> show;  // the list, shown (again) and loaded
    double cacheWindow;
    bool followedOnly;  // lists only those the signed-in user follows
  };
  const Place places[] = {
      {"the own follows",
       [&] {
         return push(std::make_shared<kv::RelationViewController>(kv::Text(), kv::RelationViewController::kFollowing))
             ->contentView();
       },
       kv::RelationViewModel::kCacheWindow, true},
      {"find users, the newest",
       [&] { return push(std::make_shared<kv::FinduserViewController>())->contentView()->latestListView(); },
       kv::SearchViewModel::kCacheWindow, false},
      {"a picture's likers",
       [&] { return push(std::make_shared<kv::PictureLikeUsersViewController>("10407", 2))->likeUsersView(); },
       kv::PictureLikeUsersViewModel::kCacheWindow, false},
      {"discover's recommended users",
       [&] {
         delegate->tabBarController()->setSelectedIndex(1);
         loop.runFor(1);
         auto discover = std::dynamic_pointer_cast<kv::DiscoverViewController>(
             std::dynamic_pointer_cast<ui::NavigationController>(delegate->tabBarController()->selectedViewController())
                 ->viewControllers()
                 .front());
         auto list = discover->contentView()->userListView();
         list->reloadFirstPage();  // as a pull-down does
         loop.runUntilIdle();
         return std::static_pointer_cast<kv::BaseListView>(list);
       },
       kv::DiscoverViewModel::kCacheWindow, false},
  };
  const auto& me = kv::AccountManager::sharedManager()->userModel()->didudozed;
  for (const Place& place : places) {
    SCOPED_TRACE(place.what);
    auto list = place.show();
    const double shown = now();
    std::shared_ptr<kv::UserModel> changed;
    for (const auto& user : users(*list))
      if (user->didudozed != me) {
        changed = user;
        break;
      }
    ASSERT_NE(changed, nullptr);
    const kv::Text id = changed->didudozed;
    auto button = followButtonOf(*list, id);
    ASSERT_NE(button, nullptr);
    const bool followed = followsOnServer(*id);
    ASSERT_EQ(button->isSelected(), followed);
    tapFollow(button);
    const bool follows = followsOnServer(*id);
    ASSERT_EQ(follows, !followed);
    ASSERT_EQ(changed->followed, follows);
    ASSERT_EQ(button->isSelected(), follows);

    list = place.show();
    ASSERT_LT(now() - shown, place.cacheWindow);
    std::shared_ptr<kv::UserModel> row;
    for (const auto& user : users(*list))
      if (user->didudozed == id) row = user;
    if (place.followedOnly && !follows) {
      EXPECT_EQ(row, nullptr) << "no longer followed";
      continue;
    }
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->followed, follows);
    ASSERT_NE(followButtonOf(*list, id), nullptr);
    EXPECT_EQ(followButtonOf(*list, id)->isSelected(), follows);
  }
}

// A topic's page opened again right after the user follows or unfollows the topic there shows it
// as the server holds it, not the page stored before (kept 30 s).
TEST_F(ProfileFollowTest, ATopicPageOpenedAgainRightAfterAFollowShowsItAsTheServerHoldsIt) {
  openProfileTab();
  const auto openTopic = [&] {
    auto page = std::make_shared<kv::TopicDetailViewController>(kv::Text("308"));
    EXPECT_TRUE(profileNavigation()->pushViewController(page, false));
    loop.runFor(1);
    loop.runUntilIdle();
    window->layoutIfNeeded();
    return page;
  };
  const auto followButton = [](kv::TopicDetailViewController& page) -> std::shared_ptr<ui::Button> {
    auto header = kvtest::findViewOfClass<kv::TopicDetailHeaderView>(page.view());
    return header ? header->followButton() : nullptr;
  };
  for (const bool follow : {true, false}) {
    SCOPED_TRACE(follow ? "follow" : "unfollow");
    auto page = openTopic();
    auto button = followButton(*page);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->isSelected(), !follow);
    tapFollow(button);
    back();
    const auto again = openTopic();
    ASSERT_NE(followButton(*again), nullptr);
    EXPECT_EQ(followButton(*again)->isSelected(), follow) << "within the stored page's 30 s";
    back();
  }
}

}  // namespace
