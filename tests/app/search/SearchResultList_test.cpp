// The result row and the result list against the development server: what each row shows for
// its record and who is signed in, how it lays out, its follow button's three roads (follow,
// the unfollow sheet, a refusal); the list's loading, kinds, empty text, paging, drags and taps;
// and snapshots of a list of every kind of row on two screens.
#include "search/DiscoverSearchResultView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "Managers/AccountManager.h"
#include "Managers/GlobalManager.h"
#include "app/KVTabBarController.h"
#include "base/BaseViewController.h"
#include "base/EmptyState.h"
#include "base/RoundedCorners.h"
#include "feeds/topic/TopicDetailViewController.h"
#include "picture/PictureDetailViewController.h"
#include "platform/render/window_renderer.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/action_sheet.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/core/window.h"
#include "profile/ProfileViewController.h"
#include "search/SearchResultViewCell.h"
#include "services/refresh/refresh_footer.h"
#include "services/refresh/refresh_header.h"
#include "tests/network/network_test_env.h"
#include "tests/support/dev_server.h"

namespace {

namespace fs = std::filesystem;
using fnd::Value;
using kv::DiscoverSearchResultView;
using kv::SearchResultViewCell;

// Title colours the rows are expected to use: the accent for user rows, the dark one for topic and
// picture rows.
constexpr gfx::Color kDark = gfx::Color::rgb(91, 77, 74);
constexpr gfx::Color kAccent = gfx::Color::rgb(187, 94, 78);

// Builds a model through its fromJSON; a parse failure is recorded as a test failure and a
// default-constructed model is returned, so the test goes on with an empty record instead of
// dereferencing an error.
template <class M>
std::shared_ptr<M> model(const Value& json) {
  auto made = M::fromJSON(json);
  EXPECT_TRUE(made.ok());
  return made.ok() ? *made : std::make_shared<M>();
}

// Depth-first search of the view tree: the view itself is checked before its children, and the
// first visible action sheet wins. Returns null when none is showing, which lets a test assert
// that no sheet appeared.
std::shared_ptr<ui::ActionSheet> visibleSheet(const ui::ViewPtr& view) {
  if (auto sheet = std::dynamic_pointer_cast<ui::ActionSheet>(view); sheet && sheet->isVisible()) return sheet;
  for (const auto& child : view->subviews())
    if (auto found = visibleSheet(child)) return found;
  return nullptr;
}

// Each test gets its own development server on the sample data and a window with an empty titled
// screen. The server must be running before openWindow, which points the app at its port.
class SearchListTest : public kvtest::NetworkTestEnvironment {
 protected:
  void SetUp() override {
    NetworkTestEnvironment::SetUp();
    startServer(kvtest::sourceDir() / "tools/devserver/data");
    openWindow();
  }
  // Drops the server before the base environment is torn down, the reverse of the order in which
  // SetUp built them.
  void TearDown() override {
    server.reset();
    NetworkTestEnvironment::TearDown();
  }

  // A port of zero or less fails the test. Being an ASSERT in a void helper, it returns only from
  // this helper.
  void startServer(const fs::path& data) {
    server = kvtest::startDevServer(data);
    ASSERT_GT(server->port(), 0);
  }
  // A fresh world on the server, on a screen of `model`, showing an empty screen under a
  // navigation bar: in the app's tab shell with this one tab (so that the screens a row opens
  // are pushed on its stack), or alone for a clean snapshot.
  void openWindow(ui::ScreenModel model = ui::ScreenModel::Phone375x667, bool inTabShell = true) {
    // The app is pointed at this server's port before any screen exists, so every request the
    // screens make goes there.
    useSiteRoot(server->port());
    // The screen size is selected before the window is created.
    ui::Screen::main().select(model);
    window = std::make_shared<ui::Window>();
    screen = std::make_shared<kv::BaseViewController>();
    screen->setTitle("搜索");
    navigation = ui::NavigationController::withRootViewController(screen);
    // With a tab shell, screens opened from a row are pushed on this navigation stack. Without
    // one, the snapshot shows only the navigation bar and the list.
    if (inTabShell) {
      auto tabs = std::make_shared<kv::KVTabBarController>();
      tabs->setViewControllers({navigation});
      window->setRootViewController(tabs);
    } else {
      window->setRootViewController(navigation);
    }
    window->makeKeyAndVisible();
  }

  // 林小满 (10086) signs in with her Weibo account and the session the sample gives her.
  void signIn() {
    // The final true and the "sina" kind go to the account manager unchanged. Running the loop
    // lets the sign-in request finish before the assertion checks the session.
    kv::AccountManager::sharedManager()->requestUserDataWithParameters(
        {{"sina_id", "2810375501"}, {"token", "sample-token-10086"}, {"username", "林小满"}}, "sina", true);
    loop.runUntilIdle();
    ASSERT_TRUE(kv::AccountManager::sharedManager()->isAlreadyLogged());
  }

  // A row as a 375-point table would show it.
  static std::shared_ptr<SearchResultViewCell> row(double width = 375) {
    auto cell = std::make_shared<SearchResultViewCell>(ui::TableViewCellStyle::Default, "SearchResultTableViewCell");
    // The height is the list's row height. The layout test relies on 55 points here: the follow
    // button's midY of 27.5 is half of it.
    cell->setFrame({0, 0, width, DiscoverSearchResultView::kRowHeight});
    return cell;
  }

  // The list under the navigation bar, filling the rest of the screen.
  std::shared_ptr<DiscoverSearchResultView> makeList(long type) {
    // The list starts 64 points down and is 64 points shorter than the screen's view, so its
    // bottom meets the view's bottom.
    const gfx::Rect bounds = screen->view()->bounds();
    auto list = std::make_shared<DiscoverSearchResultView>(gfx::Rect{0, 64, bounds.width(), bounds.height() - 64}, type,
                                                           gfx::EdgeInsets{});
    // Every load the list reports appends its kind to results, so a test can count loads or check
    // that none happened. Any error passed in is ignored.
    list->setLoadDataSourceAction([this](long kind, const std::optional<fnd::Error>&) { results.push_back(kind); });
    screen->view()->addSubview(list);
    return list;
  }

  // Renders the whole window, navigation bar included, into the test's scratch folder. When
  // KV_SNAPSHOT_DIR is set, the file is also copied there, replacing any file of the same name.
  void snapshot(const std::string& name) {
    const fs::path png = scratch("snapshots") / name;
    ASSERT_TRUE(render::renderWindowToPNG(*window, png).ok());
    if (const char* keep = std::getenv("KV_SNAPSHOT_DIR"))
      fs::copy_file(png, fs::path(keep) / name, fs::copy_options::overwrite_existing);
  }

  // Every touch uses finger 0, and a touch the window rejects fails the test.
  void touch(ui::Touch::Phase phase, gfx::Point at) { ASSERT_TRUE(window->sendTouch(phase, at, 0).ok()); }
  // Ten moves, 16 ms apart, each a tenth of the way further. From y 500 to 300 they land at 480,
  // 460, …, 300, ending exactly on the target before the touch is lifted.
  void drag(gfx::Point from, gfx::Point to) {
    touch(ui::Touch::Phase::Began, from);
    for (int i = 1; i <= 10; ++i) {
      loop.runFor(0.016);
      touch(ui::Touch::Phase::Moved, {from.x + (to.x - from.x) * i / 10, from.y + (to.y - from.y) * i / 10});
    }
    touch(ui::Touch::Phase::Ended, to);
    // Three seconds lets any deceleration after the lift finish before the next step reads offsets
    // or rows.
    loop.runFor(3);  // until the list comes to rest
  }
  // A short press without movement, so the table sees a tap and not a drag; the following second
  // leaves time for a pushed screen to arrive.
  void tap(gfx::Point at) {
    touch(ui::Touch::Phase::Began, at);
    loop.runFor(0.05);
    touch(ui::Touch::Phase::Ended, at);
    loop.runFor(1);  // the push
  }

  std::unique_ptr<devserver::DevServer> server;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<kv::BaseViewController> screen;
  std::shared_ptr<ui::NavigationController> navigation;
  // The kinds reported by the list's load action, in the order the loads finished.
  std::vector<long> results;
};

// --- The row ---------------------------------------------------------------------------------

TEST_F(SearchListTest, EachRowShowsItsRecordAndAFollowButtonOnlyForOthers) {
  // One expectation per row. The title and detail are the labels' exact texts; round says whether
  // the avatar is masked; button and followed describe the follow button.
  struct Case {
    const char* name;
    bool signedIn;
    std::function<void(SearchResultViewCell&)> fill;
    std::string title;
    gfx::Color titleColor;
    std::string detail;
    bool round;
    bool button;    // shown
    bool followed;  // selected, "已关注"
  };
  // The base record has a padded name and description and is followed. An extra object overrides
  // keys, and a null value such as desc: nullptr replaces the key's value. A non-object extra, as
  // from {}, leaves the base unchanged.
  auto user = [](Value extra) {
    Value json = {{"didudozed", "20001"}, {"username", "  Mika\n"}, {"desc", " 喜欢杯子 "}, {"followed", true}};
    if (extra.is_object()) json.update(extra);
    return model<kv::UserModel>(json);
  };
  // With distance set, the row becomes a nearby-users row that shows the distance in place of the
  // description.
  auto userRow = [&](Value extra, bool distance = false) {
    return [=](SearchResultViewCell& c) {
      c.setSearchType(distance ? kv::kNearbyUsers : kv::kSearchUsers);
      c.setShowDistance(distance);
      c.setUserModel(user(extra));
    };
  };
  auto topicRow = [](Value json) {
    return [=](SearchResultViewCell& c) {
      c.setSearchType(kv::kSearchTopics);
      c.setTopicModel(model<kv::TopicModel>(json));
    };
  };
  auto pictureRow = [](Value json) {
    return [=](SearchResultViewCell& c) {
      c.setSearchType(kv::kSearchPictures);
      c.setPictureModel(model<kv::PictureModel>(json));
    };
  };
  // Padded name and description: the cases expect both trimmed on a topic row, whereas a user row
  // keeps its description as sent.
  const Value topic = {{"id", "301"}, {"theme_name", " 我的杯子 "}, {"desc", "\t晒杯子 "}, {"followed", true}};
  // Signed-out cases come first, because the loop signs in only once and never signs out. "800"
  // becomes "800米以内", "同城" stays as it is, and a missing, "(null)" or empty distance shows
  // nothing. A picture whose title is only white space falls back to its untrimmed description.
  // One's own id, 10086, hides the follow button.
  const Case cases[] = {
      {"signed out: a followed user", false, userRow({}), "Mika", kAccent, " 喜欢杯子 ", true, true, false},
      {"signed out: a followed topic", false, topicRow(topic), "我的杯子", kDark, "晒杯子", false, true, false},
      {"a followed user", true, userRow({}), "Mika", kAccent, " 喜欢杯子 ", true, true, true},
      {"a user not followed, no description", true, userRow({{"followed", false}, {"desc", nullptr}}), "Mika", kAccent,
       "", true, true, false},
      {"one's own row", true, userRow({{"didudozed", "10086"}}), "Mika", kAccent, " 喜欢杯子 ", true, false, false},
      {"nearby in the same city", true, userRow({{"distance", "同城"}}, true), "Mika", kAccent, "同城", true, true,
       true},
      {"nearby 800 metres", true, userRow({{"distance", "800"}}, true), "Mika", kAccent, "800米以内", true, true, true},
      {"nearby without distance", true, userRow({}, true), "Mika", kAccent, "", true, true, true},
      {"nearby distance (null)", true, userRow({{"distance", "(null)"}}, true), "Mika", kAccent, "", true, true, true},
      {"nearby empty distance", true, userRow({{"distance", ""}}, true), "Mika", kAccent, "", true, true, true},
      {"a followed topic", true, topicRow(topic), "我的杯子", kDark, "晒杯子", false, true, true},
      {"a topic without texts", true, topicRow({{"id", "302"}}), "", kDark, "", false, true, false},
      {"a picture", true, pictureRow({{"picid", "1"}, {"title", " 搪瓷杯 "}, {"owner", {{"username", "林小满"}}}}),
       "搪瓷杯", kDark, "作者：林小满", false, false, false},
      {"a picture titled in white space", true,
       pictureRow({{"picid", "1"}, {"title", " \n "}, {"desc", " 窗台的瓶子"}, {"owner", {{"username", "Mika"}}}}),
       " 窗台的瓶子", kDark, "作者：Mika", false, false, false},
      {"a picture without owner or texts", true, pictureRow({{"picid", "1"}}), "", kDark, "作者：", false, false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Signs in only at the first signed-in case; later cases reuse that session.
    if (c.signedIn && !kv::AccountManager::sharedManager()->isAlreadyLogged()) signIn();
    auto cell = row();
    c.fill(*cell);
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->textLabel()->text(), c.title);
    EXPECT_EQ(cell->textLabel()->textColor(), c.titleColor);
    EXPECT_EQ(cell->detailTextLabel()->text(), c.detail);
    // A mask layer on the avatar is what makes it round; user rows have one, topic and picture
    // rows none.
    EXPECT_EQ(kv::maskLayer(*cell->imageView()) != nullptr, c.round);
    // Every kind puts a 35-point image 10 points from the top and left. 10 + 35 + 10 = 55 is both
    // the row height and the x where both labels start.
    EXPECT_EQ(cell->imageView()->frame(), (gfx::Rect{10, 10, 35, 35}));
    EXPECT_EQ(cell->followButton()->isHidden(), !c.button);
    EXPECT_EQ(cell->followButton()->isSelected(), c.followed);
    EXPECT_EQ(cell->followButton()->currentTitle(), std::optional<std::string>(c.followed ? "已关注" : "关注"));
  }
}

TEST_F(SearchListTest, LinesStopTenPointsBeforeTheButtonOrTheEdgeAndARowReusedForAPictureIsSquareAndDark) {
  signIn();
  const std::string longName = "一个名字特别特别长的用户用来看看换行和截断，再长一点再长一点";
  for (double width : {375.0, 320.0}) {
    SCOPED_TRACE(width);
    // 20030 is another user, so the button shows; 10086 is the signed-in user, so it is hidden.
    // Both widths exercise both reserves.
    for (const char* id : {"20030", "10086"}) {
      SCOPED_TRACE(id);
      auto cell = row(width);
      cell->setUserModel(
          model<kv::UserModel>({{"didudozed", id}, {"username", longName}, {"desc", longName + longName}}));
      cell->layoutIfNeeded();
      const auto& button = cell->followButton();
      const gfx::Rect b = button->frame();
      // With the button hidden, lines stop 10 points from the edge; otherwise a 10-point gap and a
      // 10-point margin are added to the button's width. With width 375 and a 60-point button, the
      // button spans 305–365 and the lines end at 295.
      const double reserve = button->isHidden() ? 10 : b.width() + 20;
      if (!button->isHidden()) {
        EXPECT_EQ(b.maxX(), width - 10);
        EXPECT_EQ(b.midY(), 27.5);
        // The touch area reaches 20 points past the button on every side.
        EXPECT_EQ(button->hitTestEdgeInsets(), (gfx::EdgeInsets{-20, -20, -20, -20}));
      }
      for (const auto& line : {cell->textLabel(), cell->detailTextLabel()}) {
        EXPECT_EQ(line->frame().x(), 55);
        EXPECT_EQ(line->frame().maxX(), width - reserve) << "a long line is cut there";
      }
      EXPECT_EQ(cell->textLabel()->frame().y(), 11);
      // The detail line sits 3 points under the title, wherever the title's height ends.
      EXPECT_EQ(cell->detailTextLabel()->frame().y(), cell->textLabel()->frame().maxY() + 3);
    }
  }

  // One cell, first a followed user, then a picture: nothing of the user stays.
  auto cell = row();
  // Reuse: the same cell gets a followed user first and then a picture, as a table recycling rows
  // would.
  cell->setSearchType(kv::kSearchUsers);
  cell->setUserModel(model<kv::UserModel>({{"didudozed", "20001"}, {"username", "Mika"}, {"followed", true}}));
  ASSERT_NE(kv::maskLayer(*cell->imageView()), nullptr);
  cell->setSearchType(kv::kSearchPictures);
  cell->setPictureModel(model<kv::PictureModel>({{"picid", "1"}, {"title", "搪瓷杯"}}));
  cell->layoutIfNeeded();
  EXPECT_EQ(kv::maskLayer(*cell->imageView()), nullptr);
  EXPECT_EQ(cell->textLabel()->textColor(), kDark);
  EXPECT_TRUE(cell->followButton()->isHidden());
  EXPECT_FALSE(cell->followButton()->isSelected());
  EXPECT_EQ(cell->userModel(), nullptr);
  // A short title is sized to its text rather than stretched to the reserve.
  EXPECT_EQ(cell->textLabel()->frame().maxX(), 55 + cell->textLabel()->sizeThatFits({}).width);
}

TEST_F(SearchListTest, TheFollowButtonFollowsAsksBeforeUnfollowingAndGoesBackWhenRefused) {
  signIn();
  // Reads the server's store directly, so the checks below see what the server recorded rather
  // than what the app believes.
  auto follows = [&](const std::string& other) {
    const Value doc = server->storeDocument();
    for (const auto& u : doc["users"])
      if (u["id"] == "10086")
        for (const auto& f : u["follows"])
          if (f["user"] == other) return true;
    return false;
  };
  auto cell = row();
  screen->view()->addSubview(cell);
  auto old = model<kv::UserModel>({{"didudozed", "20035"}, {"username", "老杨"}, {"followed", false}});
  ASSERT_FALSE(follows("20035"));
  cell->setSearchType(kv::kSearchUsers);
  cell->setUserModel(old);
  const auto button = cell->followButton();

  // Follow: at once on the button, which waits for the answer.
  button->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  EXPECT_TRUE(button->isSelected());
  EXPECT_FALSE(button->isEnabled());
  loop.runUntilIdle();
  EXPECT_TRUE(button->isEnabled());
  EXPECT_TRUE(button->isSelected());
  EXPECT_TRUE(old->followed);
  EXPECT_TRUE(follows("20035"));

  // Unfollow: only once the sheet is answered with its destructive button.
  button->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  // The sheet is searched for from the window down, wherever it was added.
  auto sheet = visibleSheet(window);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->title(), "确定取消关注该用户？");
  // Showing the sheet alone changes nothing on the server; the unfollow is sent only after the
  // destructive button is pressed.
  EXPECT_TRUE(follows("20035"));
  sheet->clickButtonAtIndex(sheet->destructiveButtonIndex());
  loop.runUntilIdle();
  EXPECT_FALSE(button->isSelected());
  EXPECT_FALSE(old->followed);
  EXPECT_FALSE(follows("20035"));

  // Refused: the button goes back to how it was before the tap.
  server->faults().add("rs_action", {.kind = devserver::Fault::Kind::Refuse, .message = "关注太频繁"});
  button->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  loop.runUntilIdle();
  EXPECT_FALSE(button->isSelected());
  EXPECT_TRUE(button->isEnabled());
  EXPECT_FALSE(old->followed);
  EXPECT_FALSE(follows("20035"));

  // A topic row follows the topic; a picture row's action does nothing.
  auto topic = model<kv::TopicModel>({{"id", "302"}, {"theme_name", "书桌一角"}, {"followed", false}});
  cell->setSearchType(kv::kSearchTopics);
  cell->setTopicModel(topic);
  // Called directly rather than through the button; a topic row follows at once, without a sheet.
  cell->searchFollowPressed();
  loop.runUntilIdle();
  EXPECT_TRUE(topic->followed);
  EXPECT_TRUE(button->isSelected());
  cell->setSearchType(kv::kSearchPictures);
  // The picture has an owner, yet pressing follow neither asks nor follows that owner.
  cell->setPictureModel(model<kv::PictureModel>({{"picid", "10401"}, {"owner", {{"didudozed", "20035"}}}}));
  cell->searchFollowPressed();
  loop.runUntilIdle();
  EXPECT_EQ(visibleSheet(window), nullptr);
  EXPECT_FALSE(follows("20035"));
}

// --- The list --------------------------------------------------------------------------------

TEST_F(SearchListTest, NothingLoadsUntilAKeywordOrAnotherKindAndTheSameKindSendsNothing) {
  auto list = makeList(kv::kSearchPictures);
  auto table = list->tableView();
  auto model = list->searchViewModel();
  auto background = kv::loadingBackgroundView(*table);
  auto footer = svc::refreshFooter(*table);
  ASSERT_TRUE(background && footer);
  // A 55-point row height, matching the row tests above.
  EXPECT_EQ(table->rowHeight(), 55);
  EXPECT_EQ(svc::refreshHeader(*table), nullptr) << "load-more only";
  // Five seconds with nothing happening shows that building the list sends no request by itself.
  loop.runFor(5);
  EXPECT_EQ(model->request(), nullptr) << "no request yet";
  // Setting the kind the list already has is not a change, so it still sends nothing and reports
  // nothing.
  list->setSearchType(kv::kSearchPictures);
  loop.runUntilIdle();
  EXPECT_EQ(model->request(), nullptr);
  EXPECT_TRUE(results.empty());

  // Another kind before any keyword: every user, twenty at a time, with the load-more footer.
  list->setSearchType(kv::kSearchUsers);
  // The loading indicator runs while the empty list waits for its first page.
  EXPECT_TRUE(background->activityIndicatorView()->isAnimating());
  loop.runUntilIdle();
  EXPECT_EQ(results, std::vector<long>{kv::kListReload});
  // An empty keyword lists every user in pages of 20, with the footer ready to fetch more.
  EXPECT_EQ(table->numberOfRowsInSection(0), 20);
  EXPECT_FALSE(background->activityIndicatorView()->isAnimating());
  EXPECT_TRUE(footer->isEnabled());
  EXPECT_FALSE(footer->isHidden());

  // A keyword in the current kind: one user, no more pages; the same kind again changes nothing.
  list->setKeywords("mika");
  // While rows are showing, a new search keeps them and does not show the loading indicator.
  EXPECT_FALSE(background->activityIndicatorView()->isAnimating()) << "the rows stay until the answer";
  loop.runUntilIdle();
  ASSERT_EQ(table->numberOfRowsInSection(0), 1);
  // With a single result the footer is disabled and hidden, so no further page can be requested.
  EXPECT_FALSE(footer->isEnabled());
  EXPECT_TRUE(footer->isHidden());
  auto first = std::dynamic_pointer_cast<SearchResultViewCell>(
      table->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->textLabel()->text(), "Mika");
  list->setSearchType(kv::kSearchUsers);
  loop.runUntilIdle();
  // Still two loads, so repeating the current kind sent nothing.
  EXPECT_EQ(results.size(), 2u);
  EXPECT_EQ(table->numberOfRowsInSection(0), 1);

  // Another kind searches the same keyword there; nothing found shows the empty text.
  list->setSearchType(kv::kSearchTopics);
  // Switching kind drops the old rows before the request goes out, so rows of one kind never show
  // under another.
  EXPECT_EQ(table->numberOfRowsInSection(0), 0) << "emptied at once";
  EXPECT_TRUE(background->activityIndicatorView()->isAnimating());
  loop.runUntilIdle();
  EXPECT_EQ(list->keywords(), "mika");
  EXPECT_EQ(list->searchType(), kv::kSearchTopics);
  EXPECT_EQ(table->numberOfRowsInSection(0), 0);
  EXPECT_FALSE(background->textLabel()->isHidden());
  EXPECT_EQ(background->textLabel()->text(), "暂无搜索结果");
  EXPECT_TRUE(background->loadingView()->isHidden());
  snapshot("search_list_empty.png");

  // Found again: the text goes.
  list->setKeywords("杯");
  // No rows are held this time, so the indicator shows.
  EXPECT_TRUE(background->activityIndicatorView()->isAnimating()) << "no rows held";
  loop.runUntilIdle();
  EXPECT_GT(table->numberOfRowsInSection(0), 0);
  EXPECT_TRUE(background->textLabel()->isHidden());
}

TEST_F(SearchListTest, EveryDragIsToldAndATapOpensTheRowsScreen) {
  auto list = makeList(kv::kSearchUsers);
  auto model = list->searchViewModel();
  std::vector<std::pair<bool, bool>> told;
  // The observer lives as long as the token does and is given the new and the previous value.
  auto token = model->observeIsWillBeginDragging([&](bool now, bool before) { told.emplace_back(now, before); });
  // The empty keyword brings the first page of every user, 20 rows.
  list->setKeywords("");
  loop.runUntilIdle();
  ASSERT_EQ(list->tableView()->numberOfRowsInSection(0), 20);
  EXPECT_FALSE(model->isWillBeginDragging());
  drag({187, 500}, {187, 300});
  drag({187, 300}, {187, 500});
  // Both drags are reported, including the second, which leaves the value true as it was.
  EXPECT_EQ(told, (std::vector<std::pair<bool, bool>>{{true, false}, {true, true}}));
  EXPECT_TRUE(model->isWillBeginDragging());

  struct Case {
    long kind;
    std::function<bool(const ui::ViewControllerPtr&)> opened;
  };
  const Case cases[] = {
      {kv::kSearchPictures,
       [](const ui::ViewControllerPtr& top) {
         auto page = std::dynamic_pointer_cast<kv::PictureDetailViewController>(top);
         return page && page->pictureModel() && page->pictureModel()->picid;
       }},
      {kv::kSearchUsers,
       [](const ui::ViewControllerPtr& top) {
         auto page = std::dynamic_pointer_cast<kv::ProfileViewController>(top);
         return page && page->userModel() && page->userModel()->didudozed;
       }},
      {kv::kSearchTopics,
       [](const ui::ViewControllerPtr& top) {
         auto page = std::dynamic_pointer_cast<kv::TopicDetailViewController>(top);
         return page && page->topicModel() && page->topicModel()->tid;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    list->setSearchType(c.kind);
    loop.runUntilIdle();
    // Each kind's list starts back at the top, because the drags above scrolled it.
    list->tableView()->setContentOffset({0, 0}, false);
    // y 91 is 27 points into the first 55-point row below the list's top at 64, and x 100 stays
    // clear of the follow button on the right.
    tap({100, 64 + 27});  // the first row, away from its follow button
    EXPECT_TRUE(c.opened(navigation->topViewController()));
    // Pops without animation and waits, so the next kind's tap starts from the search screen.
    navigation->popToRootViewController(false);
    loop.runFor(1);
  }
}

// A list of every kind of row, on the two screen sizes: long names cut with an ellipsis,
// follow buttons in one column, round avatars and square pictures.
class SearchListSnapshotTest : public SearchListTest {
 protected:
  // Skips SearchListTest::SetUp: no server or window is made, because this test starts its own
  // server on its own data.
  void SetUp() override { NetworkTestEnvironment::SetUp(); }
};

TEST_F(SearchListSnapshotTest, PictureUserAndTopicRows) {
  // The sample community, but "search" answers with these rows (the images the server has).
  const fs::path data = scratch("devdata");
  // The sample store is copied whole, and a canned search answer is written next to it in the api
  // folder.
  fs::copy(kvtest::sourceDir() / "tools/devserver/data/store", data / "store", fs::copy_options::recursive);
  fs::create_directories(data / "api");
  const Value longUser = "一个名字特别特别长的用户用来看看换行和截断";
  const Value pictures = {{{"picid", "1"},
                           {"src", "{server}/images/photo-01.jpg"},
                           {"title", "搪瓷杯"},
                           {"owner", {{"username", "林小满"}}}},
                          {{"picid", "2"},
                           {"src", "{server}/images/photo-02.jpg"},
                           {"title", "  "},
                           {"desc", "窗台上的玻璃瓶，装了一枝从楼下折来的花，阳光正好的时候特别好看"},
                           {"owner", {{"username", longUser}}}},
                          {{"picid", "3"}, {"src", "{server}/images/photo-03.jpg"}, {"title", "笔记本"}}};
  const Value users = {
      {{"didudozed", "10086"},
       {"username", "林小满"},
       {"icon", "{server}/images/avatar-10086.png"},
       {"desc", "喜欢拍生活里的小物件"}},
      {{"didudozed", "20001"},
       {"username", "Mika"},
       {"icon", "{server}/images/avatar-20001.png"},
       {"desc", "Ceramics, plants and the light on my desk in the afternoon"},
       {"followed", true}},
      {{"didudozed", "20030"}, {"username", longUser}, {"icon", ""}, {"desc", "还没有写简介"}},
      {{"didudozed", "20002"}, {"username", "阿澈"}, {"icon", "{server}/images/avatar-missing.png"}, {"desc", ""}}};
  const Value topics = {{{"id", "301"},
                         {"theme_name", "我的杯子"},
                         {"cover", "{server}/images/photo-01.jpg"},
                         {"desc", "每个人都有一只离不开的杯子。晒出你的杯子吧。"},
                         {"followed", true}},
                        {{"id", "325"},
                         {"theme_name", "一个名字很长很长的话题用来测试标题在各种地方的换行和截断"},
                         {"cover", "{server}/images/cover-02.jpg"},
                         {"desc", "话题的介绍也可以很长很长很长很长很长很长很长很长"}}};
  // One answer per type of search, chosen by the request's type: "pic", "user" and "theme". The
  // data gives 3 pictures, 4 users and 2 topics.
  std::ofstream(data / "api/search.json") << Value{
      {"by", "type"},
      {"variants",
       {{"pic", {{"status", true}, {"data", pictures}}},
        {"user", {{"status", true}, {"data", users}}},
        {"theme",
         {{"status", true}, {"data", topics}}}}}}.dump();

  startServer(data);
  // Each screen size gets a new window without the tab shell and signs in again, so one's own row
  // hides its follow button.
  for (auto [model, name] :
       {std::pair{ui::ScreenModel::Phone375x667, "375x667"}, std::pair{ui::ScreenModel::Phone320x480, "320x480"}}) {
    SCOPED_TRACE(name);
    openWindow(model, false);
    signIn();
    auto list = makeList(kv::kSearchPictures);
    // The three kinds as the server answers them, shown together.
    kv::RowList rows;
    // Loading each kind in turn and keeping its rows gives 3 + 4 + 2 = 9 rows of mixed kinds.
    for (long kind : {kv::kSearchPictures, kv::kSearchUsers, kv::kSearchTopics}) {
      list->setSearchType(kind);
      list->setKeywords("");
      loop.runUntilIdle();
      const auto& got = list->searchViewModel()->dataSource();
      rows.insert(rows.end(), got.begin(), got.end());
    }
    ASSERT_EQ(rows.size(), 9u);
    // The mixed rows are put straight into the view model's data source and the table is reloaded,
    // so one list shows every kind.
    list->searchViewModel()->dataSource() = rows;
    list->tableView()->reloadData();
    loop.runUntilIdle();
    // A further second passes before the window is laid out and rendered.
    loop.runFor(1);
    window->layoutIfNeeded();

    // The follow buttons line up; the own row has none.
    std::optional<double> buttonX;
    for (const auto& cell : list->tableView()->visibleCells()) {
      auto row = std::dynamic_pointer_cast<SearchResultViewCell>(cell);
      ASSERT_NE(row, nullptr);
      // Rows without a button (pictures and one's own row) are skipped; every other button must
      // start at the same x as the first one found.
      if (row->followButton()->isHidden()) continue;
      if (!buttonX) buttonX = row->followButton()->frame().x();
      EXPECT_EQ(row->followButton()->frame().x(), *buttonX);
    }
    // At least one visible row must have shown a button, or the alignment check above compared
    // nothing.
    ASSERT_TRUE(buttonX);
    snapshot(std::string("search_result_rows_") + name + ".png");
  }
}

}  // namespace
