// The goods search against the development server (through a relay that writes down what the
// app asks): what each kind sends and when, paging, the latest answer winning, an empty first
// page, the search key, the cancel button and drags, picks and their tick, the row's layout,
// and bad answers.
#include "pin/GoodsSearchView.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "Managers/AccountManager.h"
#include "Managers/GPSManager.h"
#include "base/EmptyState.h"
#include "network/KVHTTPRequest.h"
#include "pin/GoodsSearchViewCell.h"
#include "platform/ui/core/keyboard.h"
#include "services/location/system_location_manager.h"
#include "services/refresh/refresh_footer.h"
#include "tests/app/pin/pin_test_env.h"

namespace {

using fnd::Value;
using kv::GoodsSearchView;
using kv::GoodsSearchViewCell;

// Holds the answers that pass it until opened (or, as a safety net, a few seconds).
class Gate {
 public:
  // Called while an answer is being produced. It counts the arrival, wakes any `waitForArrivals`,
  // then blocks until `open` or 5 s. The predicate wait releases the mutex while waiting, so
  // `open` can take it.
  void pass() {
    std::unique_lock lock(mutex_);
    ++arrived_;
    changed_.notify_all();
    changed_.wait_for(lock, std::chrono::seconds(5), [&] { return open_; });
  }
  // Returns false if fewer than `count` arrivals come within 5 s, which lets the test's ASSERT
  // stop instead of hanging.
  bool waitForArrivals(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return arrived_ >= count; });
  }
  void open() {
    // The flag is set under the lock before notifying, so a `pass` checking its predicate cannot
    // miss the opening.
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  // `arrived_` only grows and `open_` never resets, so any `pass` after `open` returns at once.
  int arrived_ = 0;
  bool open_ = false;
};

// One report of the panel to its host: the row and the number of rows, or none.
struct Report {
  // Holds no row when the panel reports no index path, and no count when it reports no row list.
  // The defaulted equality compares both fields.
  std::optional<int> row;
  std::optional<size_t> rows;
  friend bool operator==(const Report&, const Report&) = default;
};

class GoodsSearchTest : public kvtest::PinTestEnvironment {
 protected:
  std::shared_ptr<GoodsSearchView> makePanel(long kind, bool withBlock = true) {
    auto panel = GoodsSearchView::create(photo(), kind);
    // Without the block no select action is installed, which is how the cancel case "without a
    // host's block" is built.
    if (withBlock) {
      panel->setDidSelectCellAction(
          [this](const std::optional<ui::IndexPath>& path, const std::optional<kv::RowList>& rows) {
            reports.push_back({path ? std::optional<int>(path->row) : std::nullopt,
                               rows ? std::optional<size_t>(rows->size()) : std::nullopt});
          });
    }
    // Records the first argument of each load report; the tests compare these values with
    // `kv::kList*`.
    panel->setLoadDataSourceAction([this](long kind, const std::optional<fnd::Error>&) { results.push_back(kind); });
    // Runs until idle so that any request made at creation (the dining kind lists at once) has
    // answered before the panel is returned.
    loop.runUntilIdle();
    return panel;
  }
  void show(GoodsSearchView& panel) {
    panel.setHidden(false);
    loop.runFor(0.5);  // the slide and the keyboard
  }
  // Types `text` into the field (showing the panel first if it is in no window) and presses
  // the search key.
  void submit(GoodsSearchView& panel, const std::string& text) {
    if (!panel.superview()) show(panel);
    auto field = panel.searchBar()->textField();
    field->becomeFirstResponder();
    field->setText(text);
    field->pressReturn();
    loop.runUntilIdle();
  }
  // Scrolls the list to its end, where the load-more footer starts loading.
  void scrollToEnd(GoodsSearchView& panel) {
    auto table = panel.tableView();
    table->layoutIfNeeded();
    // The last offset is the content height plus the bottom inset minus the visible height. For
    // example, 1100 + 44 - 600 = 544.
    const double end = table->contentSize().height + table->contentInset().bottom - table->bounds().height();
    table->setContentOffset({0, end}, false);
    loop.runUntilIdle();
  }
  static std::vector<std::string> titles(const GoodsSearchView& panel) {
    std::vector<std::string> out;
    for (const auto& row : panel.goodsViewModel()->dataSource())
      out.push_back(std::static_pointer_cast<kv::GoodsModel>(row)->title.value_or("?"));
    return out;
  }
  static bool footerOn(const GoodsSearchView& panel) {
    auto footer = svc::refreshFooter(*panel.tableView());
    // The footer counts as on only when it exists, is visible and is enabled.
    return footer && !footer->isHidden() && footer->isEnabled();
  }
  static bool keyboardUp() { return ui::Keyboard::main().isVisible(); }

  std::vector<Report> reports;
  std::vector<long> results;
};

// --- What is sent, and when ---------------------------------------------------------------

TEST_F(GoodsSearchTest, TheDiningKindListsNearbyPlacesAtOnceAndTheOthersWaitForAKeyword) {
  // Permission and a device position are set for every case, but the position reaches the request
  // only after the GPS manager has a fix.
  svc::SystemLocationManager::setAuthorizationStatus(svc::LocationAuthorizationStatus::AuthorizedWhenInUse);
  svc::SystemLocationManager::setDevicePosition(svc::LocationCoordinate2D{31.19, 121.44});
  struct Case {
    const char* name;
    long kind;
    std::optional<std::string> keyword;  // submitted after the panel is built
    bool fix;                            // the device has had a location fix (cases keep this order)
    bool signedIn;                       // likewise
    const char* placeholder;
    std::vector<Params> requests;
  };
  // Before a fix, both coordinates go out as "0".
  const Params zero = {{"longitude", "0"}, {"latitude", "0"}};
  // Merges `b` into a copy of `a` to build an expected parameter set.
  auto with = [](Params a, const Params& b) {
    a.insert(b.begin(), b.end());
    return a;
  };
  const Case cases[] = {
      {"dining, built", 1, std::nullopt, false, false, "输入用餐地点", {with({{"page", "1"}, {"type", "1"}}, zero)}},
      {"shopping, built", 2, std::nullopt, false, false, "输入好物名称", {}},
      {"other, built", 3, std::nullopt, false, false, "输入好物名称", {}},
      {"shopping, a keyword",
       2,
       "杯",
       false,
       false,
       "输入好物名称",
       {with({{"page", "1"}, {"type", "2"}, {"keyword", "杯"}}, zero)}},
      {"other, a keyword of spaces goes as typed",
       3,
       "   ",
       false,
       false,
       "输入好物名称",
       {with({{"page", "1"}, {"type", "3"}, {"keyword", "   "}}, zero)}},
      {"dining after a fix, then a keyword",
       1,
       "面馆",
       true,
       false,
       "输入用餐地点",
       {{{"page", "1"}, {"type", "1"}, {"longitude", "121.44"}, {"latitude", "31.19"}},
        {{"page", "1"}, {"type", "1"}, {"keyword", "面馆"}, {"longitude", "121.44"}, {"latitude", "31.19"}}}},
      {"signed in: no sign-in parameters",
       2,
       "壶",
       true,
       true,
       "输入好物名称",
       {{{"page", "1"}, {"type", "2"}, {"keyword", "壶"}, {"longitude", "121.44"}, {"latitude", "31.19"}}}},
  };
  // The cases share the GPS manager and the account, so a fix or sign-in made by one case stays
  // for the ones after it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto gps = kv::GPSManager::sharedManager();
    // Asks for a location once and waits a second for the fix.
    if (c.fix && !gps->hasLocationFix()) {
      gps->updateLoaction();
      loop.runFor(1);
      ASSERT_TRUE(gps->hasLocationFix());
    }
    if (c.signedIn && !kv::AccountManager::sharedManager()->isAlreadyLogged()) {
      // Signs in through the account manager once. The last case still expects no sign-in fields
      // in the search request.
      kv::AccountManager::sharedManager()->requestUserDataWithParameters(
          {{"sina_id", "2810375501"}, {"token", "sample-token-10086"}, {"username", "林小满"}}, "sina", true);
      loop.runUntilIdle();
      ASSERT_TRUE(kv::AccountManager::sharedManager()->isAlreadyLogged());
    }
    // Clears the relay so that `sent()` holds only this case's requests.
    relay.clear();
    auto panel = makePanel(c.kind);
    EXPECT_EQ(panel->searchBar()->placeholder(), c.placeholder);
    if (c.keyword) submit(*panel, *c.keyword);
    EXPECT_EQ(sent(), c.requests);
    // Takes the panel out of the window so that the next case's panel is the only one shown.
    panel->removeFromSuperview();
    if (c.requests.empty()) {
      // A kind that sent nothing has no request object at all.
      EXPECT_EQ(panel->goodsViewModel()->request(), nullptr);
      continue;
    }
    ASSERT_FALSE(results.empty());
    // The last report is a reload, the panel keeps the submitted keyword, and the request uses a
    // 20 s timeout and a 60 s cache window.
    EXPECT_EQ(results.back(), kv::kListReload);
    EXPECT_EQ(panel->keywords(), c.keyword);
    auto request = panel->goodsViewModel()->request();
    EXPECT_EQ(request->timeoutInterval(), 20);
    EXPECT_EQ(request->timeinFromCache(), 60);
  }
}

// --- Paging and the latest answer ---------------------------------------------------------

TEST_F(GoodsSearchTest, TwentyPlacesOpenPageTwoWhoseShorterPageClosesPaging) {
  auto panel = makePanel(1);
  // The dining panel loads page 1 on creation. Twenty rows mean a full page, so the footer is on.
  ASSERT_EQ(titles(*panel).size(), 20u);
  EXPECT_TRUE(footerOn(*panel));
  relay.clear();
  scrollToEnd(*panel);
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_EQ(sent()[0].at("page"), "2");
  EXPECT_EQ(results.back(), kv::kListInsertRows);
  // Page 2 adds rows, but fewer than another 20. The shorter page turns the footer off.
  EXPECT_GT(titles(*panel).size(), 20u);
  EXPECT_LT(titles(*panel).size(), 40u);
  EXPECT_FALSE(footerOn(*panel));
  EXPECT_EQ(panel->tableView()->numberOfRowsInSection(0), static_cast<int>(titles(*panel).size()));
}

TEST_F(GoodsSearchTest, NineteenRowsClosePagingAndAnEmptyPageAfterAFullOneChangesNothing) {
  // The keyword "少" gets 19 rows. Any other keyword gets 20 on page 1 and an empty page after
  // that.
  answerSearch([](const Request& r) {
    const std::string keyword = r.params.count("keyword") ? r.params.at("keyword") : "";
    if (keyword == "少") return goodsPage(19);
    return r.params.at("page") == "1" ? goodsPage(20) : goodsPage(0);
  });
  auto panel = makePanel(2);
  submit(*panel, "少");
  EXPECT_EQ(titles(*panel).size(), 19u);
  // Fewer than 20 rows means no next page: the footer is off and the page number stays 1.
  EXPECT_FALSE(footerOn(*panel));
  EXPECT_EQ(panel->goodsViewModel()->pageNum(), 1);

  submit(*panel, "多");
  EXPECT_EQ(titles(*panel).size(), 20u);
  EXPECT_TRUE(footerOn(*panel));
  // A full page advances the page number to 2 and turns the footer on.
  EXPECT_EQ(panel->goodsViewModel()->pageNum(), 2);

  // The next page is empty: nothing new, paging as it was, so the next load-more asks for
  // page 2 again.
  for (int attempt = 0; attempt < 2; ++attempt) {
    relay.clear();
    results.clear();
    // 61 s is past the 60 s cache window, so each attempt reaches the server.
    loop.runFor(61);  // beyond the cache window: each attempt reaches the server
    scrollToEnd(*panel);
    if (attempt > 0) {
      // After a page that brought nothing, scrolling alone does not ask again (only a new drag
      // does); the footer's ask goes out as before.
      EXPECT_TRUE(sent().empty());
      auto model = panel->goodsViewModel();
      // Does what the footer's load does: sets the load-more refresh type and flag, then asks for
      // data.
      model->setRefreshType(kv::kRefreshLoadMore);
      model->setIsLoadMore(true);
      model->requestData();
      loop.runUntilIdle();
    }
    ASSERT_EQ(sent().size(), 1u) << attempt;
    EXPECT_EQ(sent()[0].at("page"), "2");
    // The empty page reports only "nothing new". The rows, the footer, the load-more flag and page
    // 2 are all unchanged.
    EXPECT_EQ(results, std::vector<long>{kv::kListNothingNew});
    EXPECT_EQ(titles(*panel).size(), 20u);
    EXPECT_TRUE(footerOn(*panel));
    EXPECT_TRUE(panel->goodsViewModel()->isLoadMore());
    EXPECT_EQ(panel->goodsViewModel()->pageNum(), 2);
    // Scrolling back to the top makes the next attempt's `scrollToEnd` a fresh scroll.
    panel->tableView()->setContentOffset({0, 0}, false);
  }
}

TEST_F(GoodsSearchTest, AFirstPageWithoutRowsClearsTheListAndTheSameKeywordStartsAgain) {
  auto panel = makePanel(2);
  submit(*panel, "杯");
  const auto cups = titles(*panel);
  ASSERT_FALSE(cups.empty());
  // Every row returned for "杯" has the keyword in its title.
  for (const auto& title : cups) EXPECT_NE(title.find("杯"), std::string::npos) << title;

  submit(*panel, "谁也没买过这个");
  // A first page without rows still reloads, which empties both the model and the table, while the
  // keyword is kept.
  EXPECT_EQ(results.back(), kv::kListReload);
  EXPECT_TRUE(titles(*panel).empty());
  EXPECT_EQ(panel->tableView()->numberOfRowsInSection(0), 0);
  EXPECT_EQ(panel->keywords(), "谁也没买过这个");

  // The same keyword twice is a new search from page 1 each time (the second from the cache).
  submit(*panel, "杯");
  // The relay is cleared after the first repeat, so the second "杯" is checked on its own: it sends
  // nothing.
  relay.clear();
  submit(*panel, "杯");
  EXPECT_EQ(titles(*panel), cups);
  EXPECT_EQ(panel->goodsViewModel()->pageNum(), 1);
  EXPECT_TRUE(sent().empty()) << "answered from the cache within its 60 s";
}

TEST_F(GoodsSearchTest, ALateAnswerForAnEarlierKeywordOrForAPageOfItIsDropped) {
  // "旧" and the second page of "多" wait at the server until the test lets them go; "新" comes
  // from the answer cache, at once, while they wait.
  auto firstPage = std::make_shared<Gate>(), nextPage = std::make_shared<Gate>();
  // Runs at the server. "旧" and page 2 of "多" block in their gates. Page 1 of "多" gets 20 rows,
  // and anything else gets two rows starting at 7.
  answerSearch([firstPage, nextPage](const Request& r) {
    const std::string keyword = r.params.at("keyword");
    if (keyword == "旧") {
      firstPage->pass();
      return goodsPage(3, 1);
    }
    if (keyword == "多" && r.params.at("page") == "2") {
      nextPage->pass();
      return goodsPage(5, 21);
    }
    return keyword == "多" ? goodsPage(20, 1) : goodsPage(2, 7);
  });
  auto panel = makePanel(2);
  // The first "新" fills the answer cache that the later presses of "新" use.
  submit(*panel, "新");
  const std::vector<std::string> fresh = {"好物 7", "好物 8"};
  ASSERT_EQ(titles(*panel), fresh);
  auto field = panel->searchBar()->textField();
  // Presses the search key with `text` without running the loop (which would wait for the
  // answers held at the server).
  auto press = [&](const std::string& text) {
    field->becomeFirstResponder();
    field->setText(text);
    field->pressReturn();
  };

  press("旧");
  // Waits until the "旧" request is held at the server before pressing "新".
  ASSERT_TRUE(firstPage->waitForArrivals(1));
  press("新");
  // "新" is answered from the cache without running the loop, so its rows are already in place.
  EXPECT_EQ(titles(*panel), fresh);
  firstPage->open();
  // Releases the "旧" answer. Because a newer keyword was submitted, it must change neither the
  // rows nor the keyword.
  loop.runUntilIdle();
  EXPECT_EQ(titles(*panel), fresh) << "the answer to 旧 came after 新";
  EXPECT_EQ(panel->keywords(), "新");

  submit(*panel, "多");
  ASSERT_EQ(titles(*panel).size(), 20u);
  auto table = panel->tableView();
  table->layoutIfNeeded();
  // Scrolls to the end directly rather than through `scrollToEnd`, whose loop run would block on
  // the held page.
  table->setContentOffset({0, table->contentSize().height + table->contentInset().bottom - table->bounds().height()},
                          false);
  ASSERT_TRUE(nextPage->waitForArrivals(1));
  press("新");
  EXPECT_EQ(titles(*panel), fresh);
  // Two rows from "新" are a short page, so the footer goes off.
  EXPECT_FALSE(footerOn(*panel));
  nextPage->open();
  loop.runUntilIdle();
  EXPECT_EQ(titles(*panel), fresh) << "the second page of 多 came after 新";
  // The late page 2 of "多" leaves the page number at 1 and the table at two rows.
  EXPECT_EQ(panel->goodsViewModel()->pageNum(), 1);
  EXPECT_EQ(table->numberOfRowsInSection(0), 2);
}

// --- The search key, the cancel button and drags ------------------------------------------

TEST_F(GoodsSearchTest, AnEmptySearchOrCancelReportsNothingChosenAndTheCancelButtonSlidesThePanelOut) {
  struct Case {
    const char* name;
    std::string text;
    bool cancelButton;  // else the search key
    bool block;
    std::vector<Report> reports;
    bool keyboard;  // up afterwards
    bool shown;     // the panel at y 0 afterwards
  };
  const Report none{std::nullopt, std::nullopt};
  // Only an empty field reports nothing chosen, and only while the host's block is set. Every
  // cancel button press slides the panel out; the search key leaves it shown.
  const Case cases[] = {
      {"search key, empty field", "", false, true, {none}, false, true},
      {"cancel button, empty field", "", true, true, {none}, false, false},
      {"cancel button, text in the field", "杯", true, true, {}, false, false},
      {"cancel button without a host's block", "", true, false, {}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reports.clear();
    auto panel = makePanel(2, c.block);
    show(*panel);
    ASSERT_TRUE(keyboardUp());
    auto field = panel->searchBar()->textField();
    field->insertText(c.text);
    if (c.cancelButton) {
      const gfx::Point centre = panel->searchBar()->cancelButton()->center();
      // The button's centre is converted from the bar's coordinates to the window's before
      // tapping.
      tap(panel->searchBar()->convertPoint(centre, nullptr));
    } else {
      field->pressReturn();
    }
    loop.runFor(0.5);
    EXPECT_EQ(reports, c.reports);
    EXPECT_EQ(keyboardUp(), c.keyboard);
    // A shown panel sits at y 0; a slid-out one sits at y equal to its own height, just below the
    // screen.
    EXPECT_EQ(panel->frame().origin.y, c.shown ? 0 : panel->frame().height());
    EXPECT_TRUE(panel->superview()) << "a hidden panel stays in the window";
    // None of these cases sends a search.
    EXPECT_TRUE(relay.requests(kSearchPath).empty());
    // The cancel button stays where the keyboard put it, and the field short.
    EXPECT_DOUBLE_EQ(panel->searchBar()->cancelButton()->center().x, 375 - 32);
    EXPECT_EQ(field->frame().width(), 375 - 75);
    panel->removeFromSuperview();
  }
}

TEST_F(GoodsSearchTest, DraggingTheRowsDropsTheKeyboardOnlyWhileItIsUp) {
  auto panel = makePanel(1);
  show(*panel);
  ASSERT_TRUE(keyboardUp());
  // An upward drag of 150 points across the rows.
  drag({187, 300}, {187, 150});
  loop.runFor(1);
  EXPECT_FALSE(keyboardUp());
  // Dropping the keyboard keeps the cancel button shown at the same place and marks the view model
  // as dragging.
  EXPECT_TRUE(panel->searchBar()->showCancelButton());
  EXPECT_DOUBLE_EQ(panel->searchBar()->cancelButton()->center().x, 375 - 32);
  EXPECT_TRUE(panel->goodsViewModel()->isWillBeginDragging());

  // With the keyboard down a drag changes nothing of the bar.
  drag({187, 300}, {187, 150});
  loop.runFor(1);
  EXPECT_FALSE(keyboardUp());
  EXPECT_TRUE(panel->searchBar()->showCancelButton());
  EXPECT_DOUBLE_EQ(panel->searchBar()->cancelButton()->center().x, 375 - 32);
}

// --- Picks, the panel on screen -----------------------------------------------------------

TEST_F(GoodsSearchTest, APickReportsTheRowAndItsTickStaysWhileThePanelIsHiddenAndShownAgain) {
  auto panel = makePanel(1);
  show(*panel);
  // Shown, the panel fills the window, sits above every other subview, and gives a visible
  // light-content status bar.
  EXPECT_EQ(panel->frame(), window->bounds());
  EXPECT_EQ(window->subviews().back(), panel) << "above everything in the window";
  EXPECT_EQ(window->statusBarStyle(), ui::StatusBarStyle::LightContent);
  EXPECT_FALSE(window->isStatusBarHidden());

  // y = 64 + 55 + 27 = 146: below the 64-point bar, past one 55-point row, then halfway into the
  // second row.
  tap({187, 64 + 55 + 27});  // the second row
  loop.runFor(0.5);
  ASSERT_EQ(reports.size(), 1u);
  // The report carries row 1 and the 20 rows of the first page.
  EXPECT_EQ(reports[0], (Report{1, 20u}));
  auto cell = std::dynamic_pointer_cast<GoodsSearchViewCell>(
      panel->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0)));
  ASSERT_TRUE(cell);
  EXPECT_TRUE(cell->isSelected());
  EXPECT_FALSE(cell->selectedFlagView()->isHidden());

  // Hiding slides the panel below the screen and hides the status bar, while the view's own hidden
  // flag stays false.
  panel->setHidden(true);
  loop.runFor(0.5);
  EXPECT_EQ(panel->frame().origin.y, panel->frame().height());
  EXPECT_TRUE(window->isStatusBarHidden());
  EXPECT_FALSE(panel->isHidden()) << "the view's own flag never changes";
  // Shown again, it slides up from below the screen once more.
  panel->setHidden(false);
  const double height = panel->frame().height();
  // Shown again, the presented centre starts one full height below its resting place. For a height
  // of 667, for example, it goes from 1000.5 to 333.5.
  EXPECT_DOUBLE_EQ(panel->layer().presentation().position.y, height + height / 2);
  loop.runFor(0.5);
  EXPECT_DOUBLE_EQ(panel->layer().presentation().position.y, height / 2);
  EXPECT_EQ(panel->frame().origin.y, 0);
  // The selection and the visible tick survive hiding and showing.
  EXPECT_EQ(panel->tableView()->indexPathForSelectedRow(), ui::IndexPath::forRow(1, 0));
  EXPECT_FALSE(cell->selectedFlagView()->isHidden());
}

TEST_F(GoodsSearchTest, ARowShowsItsPictureOnlyWhenEffectiveAndMakesRoomForTheTick) {
  struct Case {
    const char* name;
    Value goods;
    bool selected;
    std::string title, desc;
    gfx::Rect picture;
    double textX, rightMargin;
  };
  // The title and description carry surrounding whitespace, which the row must trim.
  const Value full = {{"title", " 巷子里的面馆\n"},
                      {"desc", "\t一碗好面 "},
                      {"effective", true},
                      {"origin_picture", "http://127.0.0.1:1/images/photo-12.jpg"}};
  Value plain = full;
  plain["effective"] = false;
  // `effective` decides the picture: a 35-point square at 10, with the text at 10 + 35 + 10 = 55,
  // or at 10 without a picture. A tick widens the right margin from 10 to 40.
  const Case cases[] = {
      {"with picture", full, false, "巷子里的面馆", "一碗好面", {10, 10, 35, 35}, 55, 10},
      {"with picture, ticked", full, true, "巷子里的面馆", "一碗好面", {10, 10, 35, 35}, 55, 40},
      {"not effective", plain, false, "巷子里的面馆", "一碗好面", {}, 10, 10},
      {"not effective, ticked", plain, true, "巷子里的面馆", "一碗好面", {}, 10, 40},
      {"no title, no picture",
       {{"desc", "无名小店"}, {"effective", true}},
       false,
       "",
       "无名小店",
       {10, 10, 35, 35},
       55,
       10},
      {"nothing at all", Value::object(), false, "", "", {}, 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto goods = kv::GoodsModel::fromJSON(c.goods);
    ASSERT_TRUE(goods.ok());
    auto cell = std::make_shared<GoodsSearchViewCell>(ui::TableViewCellStyle::Default, "GoodsSearchViewCellIdentifier");
    cell->setFrame({0, 0, 320, 55});
    cell->setGoodsModel(*goods);
    cell->setSelected(c.selected, false);
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->style(), ui::TableViewCellStyle::Subtitle);
    EXPECT_EQ(cell->textLabel()->text(), c.title);
    EXPECT_EQ(cell->detailTextLabel()->text(), c.desc);
    EXPECT_EQ(cell->imageView()->frame(), c.picture);
    if (c.picture.isEmpty()) {
      EXPECT_EQ(cell->imageView()->image(), nullptr);
    } else {
      ASSERT_NE(cell->imageView()->image(), nullptr);
      EXPECT_EQ(cell->imageView()->image()->bundleName(), "image_placeholder70") << "until the picture loads";
    }
    EXPECT_EQ(cell->selectedFlagView()->isHidden(), !c.selected);
    if (c.selected) {
      // The tick is 20 x 20 at x 320 - 10 - 20 = 290, centred vertically: (55 - 20) / 2 = 17.5.
      EXPECT_EQ(cell->selectedFlagView()->frame(), (gfx::Rect{290, 17.5, 20, 20}));
    }
    const gfx::Rect title = cell->textLabel()->frame();
    const gfx::Rect desc = cell->detailTextLabel()->frame();
    // The title starts at y 12, and the description starts 7 points below the title's bottom.
    EXPECT_EQ(title.origin, (gfx::Point{c.textX, 12}));
    EXPECT_EQ(desc.origin, (gfx::Point{c.textX, title.maxY() + 7}));
    EXPECT_LE(title.maxX(), 320 - c.rightMargin);
    EXPECT_LE(desc.maxX(), 320 - c.rightMargin);
  }

  // A long title stops before the tick.
  auto long_ = kv::GoodsModel::fromJSON({{"title", std::string(60, 'W')}, {"effective", true}});
  auto cell = std::make_shared<GoodsSearchViewCell>();
  cell->setFrame({0, 0, 320, 55});
  cell->setGoodsModel(*long_);
  cell->setSelected(true, false);
  cell->layoutIfNeeded();
  // A ticked row leaves the title 320 - 55 - 40 = 225 points wide.
  EXPECT_EQ(cell->textLabel()->frame().width(), 320 - 55 - 40);
}

// --- Bad answers -------------------------------------------------------------------------

TEST_F(GoodsSearchTest, ABadAnswerTakesTheFailureRoadAndKeepsTheRows) {
  struct Case {
    const char* name;
    Reply reply;
  };
  // Covers malformed data, a missing data field, a refusal, non-JSON and truncated JSON bodies,
  // and a 500 status.
  const Case cases[] = {
      {"data is text", kvtest::RecordingServer::json({{"status", true}, {"data", "没有"}})},
      {"data is a number", kvtest::RecordingServer::json({{"status", true}, {"data", 20}})},
      {"no data", kvtest::RecordingServer::json({{"status", true}})},
      {"a refusal", kvtest::RecordingServer::json({{"status", false}, {"message", "服务器维护中"}})},
      {"not JSON", Reply{200, "<html>502</html>", "text/html"}},
      {"cut JSON", Reply{200, R"({"status": true, "data": [{"title": "半)"}},
      {"server error", Reply{500, R"({"status": false})"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new keyword each case means a new address, so no cached answer hides the failure.
    const std::string bad = "坏" + std::to_string(++n);  // a new address each time: no cache
    // The handler captures `bad` and `c` by reference and is replaced on every pass. Other
    // keywords get three rows.
    answerSearch([&](const Request& r) { return r.params.at("keyword") == bad ? c.reply : goodsPage(3); });
    auto panel = makePanel(2);
    // A good search first fills the list with three rows that the failure must keep.
    submit(*panel, "好" + std::to_string(n));
    ASSERT_EQ(titles(*panel).size(), 3u);
    results.clear();
    submit(*panel, bad);
    // The failure reports only `kListError`, keeps all three rows in the model and table, and
    // stops the spinner.
    EXPECT_EQ(results, std::vector<long>{kv::kListError});
    EXPECT_EQ(titles(*panel).size(), 3u);
    EXPECT_EQ(panel->tableView()->numberOfRowsInSection(0), 3);
    auto loading = kv::loadingBackgroundView(*panel->tableView());
    ASSERT_TRUE(loading);
    EXPECT_TRUE(loading->loadingView()->isHidden()) << "the spinner stops";
  }

  // The development server's fault plan: a refusal and a dropped connection on the first page.
  relayToDevServer();
  // Two one-time faults: refuse one search, then drop one. The assertions show the refusal hitting
  // the dining page loaded on creation and the drop hitting the first "面馆".
  devServer->faults().add("kavelin_search", {.kind = devserver::Fault::Kind::Refuse, .times = 1});
  devServer->faults().add("kavelin_search", {.kind = devserver::Fault::Kind::Drop, .times = 1});
  results.clear();
  auto panel = makePanel(1);
  EXPECT_EQ(results, std::vector<long>{kv::kListError});
  EXPECT_TRUE(titles(*panel).empty());
  // Moves past the 60 s answer cache before searching again.
  loop.runFor(61);
  submit(*panel, "面馆");
  EXPECT_EQ(results.back(), kv::kListError);
  submit(*panel, "面馆");
  // With both faults used up, the same keyword now reloads rows from the server.
  EXPECT_EQ(results.back(), kv::kListReload);
  EXPECT_FALSE(titles(*panel).empty());
}

}  // namespace
