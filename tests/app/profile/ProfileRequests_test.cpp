// What a profile asks the server, against a loopback server that records it: the record, the
// pictures and the pinned goods for the tab root, one's own profile pushed and another user's
// signed in and out; their timeouts and cache windows; the two lists paged apart, a late answer
// for the list not shown, and the load-more footer after a switch.
#include <gtest/gtest.h>

#include "profile/ProfileViewModel.h"
#include "services/refresh/refresh_footer.h"
#include "services/refresh/refresh_header.h"
#include "tests/app/profile/profile_test_env.h"

namespace {

using kv::ProfileViewModel;

class ProfileRequestsTest : public kvtest::ProfileTestEnvironment {
 protected:
  static std::shared_ptr<ProfileViewModel> model(const kv::ProfileViewController& screen) {
    return screen.contentView()->profileViewModel();
  }
  static int items(const kv::ProfileViewController& screen) {
    return screen.contentView()->collectionView()->numberOfItemsInSection(0);
  }
  static std::shared_ptr<svc::RefreshFooter> footer(const kv::ProfileViewController& screen) {
    return svc::refreshFooter(*screen.contentView()->collectionView());
  }
  void show(const kv::ProfileViewController& screen, long item) {
    screen.contentView()->handleHeaderItemAction(item, nullptr);
    settle();
  }
  // Scrolls to the end of the list (under the tab bar's inset), which asks for the next page.
  static void scrollToEnd(const kv::ProfileViewController& screen) {
    auto list = screen.contentView()->collectionView();
    list->layoutIfNeeded();
    list->setContentOffset({0, list->contentSize().height - list->bounds().height() + list->contentInset().bottom + 10},
                           false);
  }
  void loadMore(const kv::ProfileViewController& screen) {
    scrollToEnd(screen);
    ASSERT_TRUE(footer(screen)->isRefreshing());
    settle();
  }
  void pullDown(const kv::ProfileViewController& screen) {
    svc::refreshHeader(*screen.contentView()->collectionView())->beginRefreshing();
    settle();
  }
};

TEST_F(ProfileRequestsTest, TheThreeRequestsAskForTheProfileTheScreenShows) {
  struct Case {
    const char* what;
    bool signedIn;
    std::function<std::shared_ptr<kv::ProfileViewController>()> open;
    const char* other;  // the user the requests name, when another's
  };
  const Case cases[] = {
      {"another user's, signed out", false, [this] { return pushProfile(user("20002", "阿澈")); }, "20002"},
      {"the tab root", true, [this] { return showTabRoot(); }, nullptr},
      {"one's own, pushed", true, [this] { return pushProfile(user("10086", "林小满")); }, nullptr},
      {"another user's, signed in", true, [this] { return pushProfile(user("20002")); }, "20002"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.signedIn && !manager()->isAlreadyLogged()) signIn();
    loop.runFor(31);  // beyond every cache window
    server.clear();
    auto screen = c.open();
    show(*screen, kv::kProfileHeaderItemPins);

    const Params signIn = c.signedIn ? signInParameters() : Params();
    EXPECT_EQ(c.signedIn, !signIn.empty());
    const Params who = c.other ? Params{{"get_didudozed", c.other}} : Params();
    const auto record = sent("/api/user_data"), pictures = sent("/api/user_timeline"),
               pins = sent("/api/user_pin_list");
    ASSERT_EQ(record.size(), 1u);
    ASSERT_EQ(pictures.size(), 1u);
    ASSERT_EQ(pins.size(), 1u);
    EXPECT_EQ(record[0], merged(merged(signIn, who), c.other ? Params{{"type", "1"}} : Params()));
    EXPECT_EQ(pictures[0], merged(merged(signIn, who), {{"page", "1"}}));
    EXPECT_EQ(pins[0], merged(merged(signIn, who), {{"page", "1"}}));
    // The header shows the record that came.
    EXPECT_EQ(screen->contentView()->headerView()->nameLabel()->text(), c.other ? "阿澈" : "林小满");

    // Whose profile it is stays the screen's own business when another screen is in front.
    if (navigation && navigation->topViewController() == screen) {
      EXPECT_TRUE(navigation->pushViewController(std::make_shared<kv::BaseViewController>(), false));
      loop.runFor(31);
      server.clear();
      screen->contentView()->requestData();
      settle();
      ASSERT_EQ(sent("/api/user_data").size(), 1u);
      EXPECT_EQ(sent("/api/user_data")[0].count("get_didudozed"), c.other ? 1u : 0u);
      EXPECT_EQ(sent("/api/user_pin_list")[0].count("get_didudozed"), c.other ? 1u : 0u);
    }
    navigation.reset();
  }
}

TEST_F(ProfileRequestsTest, EachRequestHasItsTimeoutAndCacheWindow) {
  signIn();
  auto screen = showTabRoot();
  auto vm = model(*screen);
  show(*screen, kv::kProfileHeaderItemPins);
  struct Case {
    const char* what;
    std::shared_ptr<kv::KVHTTPRequest> request;
    const char* path;
    double window;
    std::function<void()> ask;
  };
  const Case cases[] = {
      {"record", vm->userRequest(), "/api/user_data", 10, [vm] { vm->requestUserData(); }},
      {"pins", vm->pinRequest(), "/api/user_pin_list", 30,
       [vm] {
         vm->setIsLoadMore(false);  // the first page each time
         vm->requestData();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.request, nullptr);
    EXPECT_EQ(c.request->timeoutInterval(), 20);
    EXPECT_EQ(c.request->timeinFromCache(), c.window);
    loop.runFor(c.window + 1);
    server.clear();
    c.ask();  // goes out, and is stored
    loop.runUntilIdle();
    loop.runFor(c.window - 1);
    c.ask();  // young enough: answered from the store
    loop.runUntilIdle();
    EXPECT_EQ(server.requests(c.path).size(), 1u);
    loop.runFor(2);
    c.ask();
    loop.runUntilIdle();
    EXPECT_EQ(server.requests(c.path).size(), 2u);
  }
  ASSERT_NE(vm->request(), nullptr);
  EXPECT_EQ(vm->request()->timeoutInterval(), 20);
  EXPECT_EQ(vm->request()->timeinFromCache(), 10);
}

TEST_F(ProfileRequestsTest, PicturesAndPinsPageApart) {
  signIn();
  auto screen = showTabRoot();
  auto vm = model(*screen);
  ASSERT_EQ(items(*screen), 20);
  EXPECT_TRUE(footer(*screen)->isEnabled()) << "a second page of pictures";

  // Pictures: load-more appends page 2; a pull-down asks for page 1 again and replaces them.
  loadMore(*screen);
  EXPECT_EQ(sent("/api/user_timeline").back().at("page"), "2");
  EXPECT_EQ(items(*screen), 25);
  EXPECT_EQ(std::dynamic_pointer_cast<kv::PictureModel>(vm->dataSource()[24])->picid, "10086-25");
  EXPECT_FALSE(footer(*screen)->isEnabled());
  loop.runFor(11);
  pullDown(*screen);
  EXPECT_EQ(sent("/api/user_timeline").back().at("page"), "1");
  EXPECT_EQ(items(*screen), 20);
  EXPECT_TRUE(footer(*screen)->isEnabled());

  // The grid shows the same pictures without asking.
  const size_t asked = server.requests().size();
  show(*screen, kv::kProfileHeaderItemGrid);
  EXPECT_EQ(server.requests().size(), asked);
  EXPECT_EQ(items(*screen), 20);

  // Pins: their own first page, then the next; the footer follows them.
  pinCount["10086"] = 43;
  show(*screen, kv::kProfileHeaderItemPins);
  EXPECT_EQ(sent("/api/user_pin_list").back().at("page"), "1");
  EXPECT_EQ(items(*screen), 20);
  EXPECT_TRUE(footer(*screen)->isEnabled());
  loadMore(*screen);
  EXPECT_EQ(sent("/api/user_pin_list").back().at("page"), "2");
  EXPECT_EQ(items(*screen), 40);
  EXPECT_EQ(vm->pinsDataSource()[39]->goods->title, "好物 40");
  EXPECT_TRUE(footer(*screen)->isEnabled());

  // Back to the list: no request, and the footer says what the pictures have.
  pictureCount["10086"] = 20;
  show(*screen, kv::kProfileHeaderItemList);
  EXPECT_EQ(sent("/api/user_timeline").size(), 3u);
  EXPECT_EQ(items(*screen), 20);
  EXPECT_TRUE(footer(*screen)->isEnabled());
  loop.runFor(11);
  pullDown(*screen);
  EXPECT_FALSE(footer(*screen)->isEnabled()) << "the pictures end on page 1 now";
  // ...and the pins still have a page to come.
  show(*screen, kv::kProfileHeaderItemPins);
  EXPECT_EQ(sent("/api/user_pin_list").size(), 2u) << "loaded pins show without a request";
  EXPECT_EQ(items(*screen), 40);
  EXPECT_TRUE(footer(*screen)->isEnabled());

  // A pull-down on the pins asks for their first page and replaces them.
  loop.runFor(31);
  pullDown(*screen);
  EXPECT_EQ(sent("/api/user_pin_list").back().at("page"), "1");
  EXPECT_EQ(items(*screen), 20);
}

TEST_F(ProfileRequestsTest, ALateAnswerForTheHiddenListUpdatesThatListOnly) {
  signIn();
  auto screen = showTabRoot();
  auto vm = model(*screen);
  show(*screen, kv::kProfileHeaderItemPins);
  ASSERT_EQ(items(*screen), 20);

  // The pins' second page is on its way when the list is shown again.
  holdNext = true;
  scrollToEnd(*screen);
  ASSERT_TRUE(server.waitForHeld(1));
  screen->contentView()->handleHeaderItemAction(kv::kProfileHeaderItemList, nullptr);
  EXPECT_TRUE(footer(*screen)->isEnabled()) << "the pictures' own more pages";
  server.release();
  settle();
  EXPECT_EQ(vm->pinsDataSource().size(), 23u) << "the pins took their page";
  EXPECT_EQ(items(*screen), 20) << "the collection still shows the pictures";
  EXPECT_TRUE(footer(*screen)->isEnabled()) << "the hidden answer leaves the footer to the pictures";
  EXPECT_FALSE(footer(*screen)->isRefreshing());
  EXPECT_EQ(std::dynamic_pointer_cast<kv::PictureModel>(vm->dataSource()[0])->picid, "10086-1");

  show(*screen, kv::kProfileHeaderItemPins);
  EXPECT_EQ(items(*screen), 23);
  EXPECT_FALSE(footer(*screen)->isEnabled());
  EXPECT_EQ(sent("/api/user_pin_list").size(), 2u);
}

}  // namespace
