// The find-users screen against a recording loopback server: both lists asked for at once, with
// and without a location fix; the search field in the navigation bar and its "返回" / "取消"
// states through a search, a second search, a drag of the results and an empty search; the
// pager and its switch.
#include <gtest/gtest.h>

#include "Managers/GPSManager.h"
#include "network/KVHTTPRequest.h"
#include "profile/FinduserSearchBar.h"
#include "profile/FinduserViewController.h"
#include "services/location/system_location_manager.h"
#include "tests/app/profile/profile_lists_env.h"

namespace {

using kv::FinduserViewController;

class FinduserTest : public kvtest::ProfileListsEnvironment {
 protected:
  // Shows a plain base controller in a tab first, so the pushed screen has something beneath it
  // and tapping "返回" can pop back to it. The settle call lets the loads started while the screen
  // is built finish before the caller inspects it.
  std::shared_ptr<FinduserViewController> open() {
    showInTab(std::make_shared<kv::BaseViewController>());
    auto screen = std::make_shared<FinduserViewController>();
    EXPECT_TRUE(navigation->pushViewController(screen, false));
    settle();
    return screen;
  }
  // Falls back to an empty string when the Normal state has no title, so a missing title fails the
  // comparison instead of throwing on an empty optional.
  static std::string cancelTitle(const FinduserViewController& screen) {
    return screen.searchBar()->cancelButton()->titleForState(ui::ControlStates::Normal).value_or("");
  }
  static bool overlayShown(const FinduserViewController& screen) {
    return !screen.contentView()->searchReusltView()->isHidden();
  }
  // The keyboard counts as up exactly while the search text field is editing.
  static bool keyboardUp(const FinduserViewController& screen) { return screen.searchBar()->textField()->isEditing(); }
  void tapField(const FinduserViewController& screen) {
    ASSERT_TRUE(driver().tapView(*screen.searchBar()->textField()).ok());
    settle();
  }
  // The trailing "\n" acts as the return key, which submits the text as a search.
  void search(const FinduserViewController& screen, const std::string& text) {
    tapField(screen);
    ASSERT_TRUE(driver().type(text + "\n").ok());
    settle();
  }
};

TEST_F(FinduserTest, BothListsAskAtOnceWithTheLocationOnlyWhenThereIsAFix) {
  // The authorization and device position are set before any case runs; the coordinates are the
  // ones expected back as "31.2" and "121.45" in the fix case.
  svc::SystemLocationManager::setAuthorizationStatus(svc::LocationAuthorizationStatus::AuthorizedWhenInUse);
  svc::SystemLocationManager::setDevicePosition(svc::LocationCoordinate2D{31.2, 121.45});
  struct Case {
    const char* what;
    bool signedIn;
    bool fix;
    Params nearby;  // besides the sign-in parameters
  };
  // Order matters because sign-in state carries over between iterations: the second case signs in,
  // and the third reuses that session because signIn runs only while signed out.
  const Case cases[] = {
      {"signed out, no fix", false, false, {{"page", "1"}}},
      {"signed in, no fix", true, false, {{"page", "1"}}},
      {"signed in with a fix", true, true, {{"page", "1"}, {"longitude", "121.45"}, {"latitude", "31.2"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.signedIn && !manager()->isAlreadyLogged()) signIn();
    if (c.fix) {
      // Asks for a position, then gives the loop one tick to deliver it, so the fix exists before
      // the screen is opened.
      kv::GPSManager::sharedManager()->updateLoaction();
      loop.runFor(1);
      ASSERT_TRUE(kv::GPSManager::sharedManager()->hasLocationFix());
    }
    // Advances 21, one more than the 20 that the loop below expects for each list request's
    // timeout and cache time.
    loop.runFor(21);
    // Clearing the recording leaves only the requests made by this open.
    server.clear();
    auto screen = open();
    const Params signIn = c.signedIn ? signInParameters() : Params();
    auto asked = sent("/api/recommend");
    ASSERT_EQ(asked.size(), 2u) << "both lists load as the screen is built";
    // The two requests may arrive in either order; the one carrying "new" belongs to the latest
    // list, so swapping puts the nearby request first.
    if (asked[0].count("new")) std::swap(asked[0], asked[1]);  // they go out together
    // For the signed-out case signIn is empty, so the request must equal the case's own parameters
    // exactly.
    EXPECT_EQ(asked[0], merged(signIn, c.nearby));
    EXPECT_EQ(asked[1], merged(signIn, {{"page", "1"}, {"new", "1"}}));
    EXPECT_TRUE(server.requests("/api/search").empty()) << "the overlay waits for a search";

    auto content = screen->contentView();
    EXPECT_EQ(content->nearbyListView()->tableView()->numberOfRowsInSection(0), 20);
    EXPECT_EQ(content->latestListView()->tableView()->numberOfRowsInSection(0), 20);
    for (const auto& list : {content->nearbyListView(), content->latestListView()}) {
      EXPECT_EQ(list->tableView()->contentInset().top, 108);
      EXPECT_EQ(list->tableView()->rowHeight(), 55);
      EXPECT_EQ(list->searchViewModel()->request()->timeoutInterval(), 20);
      EXPECT_EQ(list->searchViewModel()->request()->timeinFromCache(), 20);
    }
    EXPECT_EQ(content->segmentedControl()->sectionTitles(), (std::vector<std::string>{"附近Kavelin", "最新Kavelin"}));
  }
}

TEST_F(FinduserTest, TheSearchFieldBacksOutWhileBrowsingAndClosesTheOverlayWhileSearching) {
  // The server answers "Mi" with 25 users and "Zo" with 2, so page 1 of "Mi" shows 20 rows and
  // "Zo" fits on one page.
  searchCounts = {{"Mi", 25}, {"Zo", 2}};
  auto screen = open();
  const double w = screen->view()->bounds().width();
  auto bar = std::dynamic_pointer_cast<kv::FinduserSearchBar>(screen->searchBar());
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(screen->navigationItem()->titleView(), bar);
  EXPECT_TRUE(screen->navigationItem()->hidesBackButton());
  EXPECT_EQ(bar->placeholder(), "寻找Kavelin");
  // The text field is 75 points narrower than the screen, leaving room for the cancel button,
  // whose center sits 32 points from the right edge.
  EXPECT_EQ(bar->textField()->frame().width(), w - 75);
  EXPECT_EQ(bar->cancelButton()->frame().midX(), w - 32);
  EXPECT_EQ(bar->frame(), (gfx::Rect{0, 0, bar->superview()->bounds().width(), bar->superview()->bounds().height()}));
  EXPECT_EQ(cancelTitle(*screen), "返回");
  EXPECT_FALSE(overlayShown(*screen));

  // Editing shows the overlay; a search asks for users and puts the keyboard away.
  tapField(*screen);
  EXPECT_TRUE(overlayShown(*screen));
  EXPECT_EQ(cancelTitle(*screen), "取消");
  EXPECT_TRUE(server.requests("/api/search").empty());
  ASSERT_TRUE(driver().type("Mi\n").ok());
  settle();
  auto overlay = screen->contentView()->searchReusltView();
  // The last recorded search is checked, so any earlier search requests do not affect this check.
  EXPECT_EQ(sent("/api/search").back(), (Params{{"page", "1"}, {"type", "user"}, {"keyword", "Mi"}}));
  EXPECT_EQ(overlay->tableView()->numberOfRowsInSection(0), 20);
  EXPECT_EQ(screen->contentView()->searchKeywords(), "Mi");
  EXPECT_FALSE(keyboardUp(*screen));
  EXPECT_EQ(cancelTitle(*screen), "取消");
  EXPECT_FALSE(bar->cancelButton()->isHidden());

  // Dragging the results while typing puts the keyboard away and stays in the search.
  tapField(*screen);
  ASSERT_TRUE(keyboardUp(*screen));
  // An upward drag from y 400 to 250 over the results, made while the field is editing.
  ASSERT_TRUE(driver().drag({{w / 2, 400}, {w / 2, 250}}).ok());
  settle();
  EXPECT_FALSE(keyboardUp(*screen));
  EXPECT_TRUE(overlayShown(*screen));
  EXPECT_EQ(cancelTitle(*screen), "取消");

  // Another text replaces the rows from page 1.
  tapField(*screen);
  // Two backspaces remove "Mi" before the new text is typed.
  ASSERT_TRUE(driver().deleteBackward(2).ok());
  ASSERT_TRUE(driver().type("Zo\n").ok());
  settle();
  EXPECT_EQ(sent("/api/search").back().at("page"), "1");
  // Only Zo ids remain, so the new search replaced the "Mi" rows instead of appending to them.
  EXPECT_EQ(ids(*overlay->searchViewModel()), (std::vector<std::string>{"Zo-1", "Zo-2"}));

  // "取消" goes back to the lists and keeps the results for next time.
  ASSERT_TRUE(driver().tapView(*bar->cancelButton()).ok());
  settle();
  EXPECT_FALSE(overlayShown(*screen));
  EXPECT_EQ(cancelTitle(*screen), "返回");
  EXPECT_EQ(navigation->topViewController(), screen);
  tapField(*screen);
  EXPECT_TRUE(overlayShown(*screen));
  // Reopening the field shows the two rows kept from the "Zo" search without searching again.
  EXPECT_EQ(overlay->tableView()->numberOfRowsInSection(0), 2);

  // An empty search acts as "取消"; "返回" then leaves the screen.
  ASSERT_TRUE(driver().deleteBackward(2).ok());
  ASSERT_TRUE(driver().pressReturn().ok());
  settle();
  EXPECT_FALSE(overlayShown(*screen));
  EXPECT_EQ(cancelTitle(*screen), "返回");
  EXPECT_FALSE(keyboardUp(*screen));
  // The count is taken after the empty search, so the comparison below shows that tapping "返回"
  // sends no search.
  const size_t searches = server.requests("/api/search").size();
  ASSERT_TRUE(driver().tapView(*bar->cancelButton()).ok());
  settle();
  EXPECT_NE(navigation->topViewController(), screen);
  EXPECT_EQ(server.requests("/api/search").size(), searches);
}

}  // namespace
