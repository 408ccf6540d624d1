// The lists the own profile leads to as a person sees them, fed from the development server's
// sample community at 320 x 568 and 375 x 667: the follows, the fans, a user without fans, find
// users (nearby, newest, a search), the ranking's two charts and the points explanation. The
// PNGs are kept in $KV_SNAPSHOT_DIR when set.
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/ScoreIntroPopView.h"
#include "platform/automation/driver.h"
#include "platform/render/window_renderer.h"
#include "profile/FinduserViewController.h"
#include "profile/ProfileViewController.h"
#include "profile/RelationViewController.h"
#include "profile/ScoreChartsViewController.h"
#include "tests/app/feeds/timeline_cards_env.h"

namespace {

namespace fs = std::filesystem;

// Fixture on the timeline-cards environment whose helpers drive the fifth tab's navigation stack
// and save one rendered PNG per screen and size.
class ProfileListsSnapshotTest : public kvtest::TimelineCardsEnvironment {
 protected:
  // Runs the loop for a second and then until idle, and lays out the window, so loads and
  // animations started by the last step have landed before the render. The name gets the size
  // appended: "follows" at 320 x 568 becomes follows-320x568.png in the scratch snapshots folder,
  // and a copy replaces any same-named file in KV_SNAPSHOT_DIR.
  void snapshot(const std::string& name) {
    loop.runFor(1);
    loop.runUntilIdle();
    window->layoutIfNeeded();
    const gfx::Size size = ui::Screen::main().bounds().size;
    const fs::path png = scratch("snapshots") / (name + "-" + std::to_string(int(size.width)) + "x" +
                                                 std::to_string(int(size.height)) + ".png");
    auto shot = render::renderWindow(*window);
    // A failed render or write fails the test and returns here, so nothing is copied.
    ASSERT_TRUE(shot.ok() && (*shot)->writePNG(png).ok());
    if (const char* keep = std::getenv("KV_SNAPSHOT_DIR"))
      fs::copy_file(png, fs::path(keep) / png.filename(), fs::copy_options::overwrite_existing);
  }
  // at(4) throws when fewer than five tabs exist, and the cast yields null when that tab is not a
  // navigation controller.
  std::shared_ptr<ui::NavigationController> profileTab() {
    return std::dynamic_pointer_cast<ui::NavigationController>(delegate->tabBarController()->viewControllers().at(4));
  }
  template <class Screen>
  std::shared_ptr<Screen> top() {
    // One second lets a push started by a press land before the top screen is read; the result is
    // null when the top screen is of another type.
    loop.runFor(1);
    return std::dynamic_pointer_cast<Screen>(profileTab()->topViewController());
  }
  void back() {
    (void)profileTab()->popToRootViewController(false);
    loop.runFor(1);
  }
  static void press(const std::shared_ptr<ui::Button>& button) {
    button->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  }
  static void choose(svc::SegmentedControl& control, int index) {
    // ValueChanged is sent after the index is set, as a tap would, so the control's targets run.
    control.setSelectedSegmentIndex(index);
    control.sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
  }
};

TEST_F(ProfileListsSnapshotTest, FollowsFansFindUsersAndTheRanking) {
  for (ui::ScreenModel model : {ui::ScreenModel::Phone320x568, ui::ScreenModel::Phone375x667}) {
    ui::Screen::main().select(model);
    SCOPED_TRACE(ui::Screen::main().bounds().width());
    // The sign-in carries over to later rounds, so it only runs when nobody is logged in.
    if (!kv::AccountManager::sharedManager()->isAlreadyLogged()) signIn();
    showTabs();
    delegate->tabBarController()->tapTab(4);
    auto own = top<kv::ProfileViewController>();
    ASSERT_NE(own, nullptr);
    auto header = own->contentView()->headerView();

    press(header->followMenuButton());
    auto follows = top<kv::RelationViewController>();
    ASSERT_NE(follows, nullptr);
    // The sample community's signed-in user follows 13 users.
    EXPECT_EQ(follows->contentView()->tableView()->numberOfRowsInSection(0), 13);
    snapshot("follows");
    back();
    press(header->fansMenuButton());
    snapshot("fans");
    back();
    (void)profileTab()->pushViewController(std::make_shared<kv::RelationViewController>("20035", 1), false);
    snapshot("fans-none");
    back();

    press(own->contentView()->finduserButton());
    auto finder = top<kv::FinduserViewController>();
    ASSERT_NE(finder, nullptr);
    snapshot("finduser-nearby");
    choose(*finder->contentView()->segmentedControl(), 1);
    snapshot("finduser-newest");
    automation::Driver driver(window);
    ASSERT_TRUE(driver.tapView(*finder->searchBar()->textField()).ok());
    // The newline submits the search.
    ASSERT_TRUE(driver.type("Mi\n").ok());
    loop.runUntilIdle();
    EXPECT_GT(finder->contentView()->searchReusltView()->tableView()->numberOfRowsInSection(0), 0);
    snapshot("finduser-search");
    back();

    press(header->scoreButton());
    auto ranking = top<kv::ScoreChartsViewController>();
    ASSERT_NE(ranking, nullptr);
    EXPECT_EQ(ranking->contentView()->onedayListView()->tableView()->numberOfRowsInSection(0), 20);
    snapshot("ranking-daily");
    choose(*ranking->contentView()->segmentedControl(), 1);
    snapshot("ranking-friends");
    ranking->rightItemPressed();
    snapshot("ranking-explanation");
    // Drops the window so the next size starts without this round's views.
    window.reset();
  }
}

}  // namespace
