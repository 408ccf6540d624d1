// Follows and unfollows against the development server, as the server holds them: a profile
// opened again right after the user's own change shows it (not the answer stored before), and
// the user's own follow count moves only when the server's follow state changed.
#include <gtest/gtest.h>

#include "Managers/AccountManager.h"
#include "Managers/GlobalManager.h"
#include "base/ButtonStyles.h"
#include "platform/foundation/date.h"
#include "platform/ui/controls/action_sheet.h"
#include "profile/ProfileViewController.h"
#include "profile/ProfileViewModel.h"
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
  void tapFollow(const ProfileViewController& screen) {
    auto button = screen.contentView()->headerView()->followButton();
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

}  // namespace
