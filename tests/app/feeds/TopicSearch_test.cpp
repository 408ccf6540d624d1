// The topic picker against the development server (through a relay that writes down what it
// asks, and may answer with a test's own page): what is sent and when, paging by twenty, the
// topic chosen before preselected, the mark on the tapped topic across searches, the search key
// and the cancel button, and how it looks.
#include "publish/TopicSearchView.h"

#include <gtest/gtest.h>

#include "Managers/AppConstants.h"
#include "network/KVHTTPRequest.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/core/keyboard.h"
#include "publish/TopicSearchViewCell.h"
#include "services/refresh/refresh_footer.h"
#include "tests/app/pin/pin_test_env.h"

namespace {

using fnd::Value;
using kv::TopicSearchView;
using kv::TopicSearchViewCell;

// The path that the relay records and may answer; sentSearches() and every relay.on handler key on
// it.
constexpr char kTopicSearchPath[] = "/api/search";

class TopicSearchTest : public kvtest::PinTestEnvironment {
 protected:
  void SetUp() override {
    PinTestEnvironment::SetUp();
    // The search path goes through the relay, so each request is written down and a test's
    // relay.on handler may answer in place of the development server.
    relayToDevServer({kTopicSearchPath});
  }

  // The panel as the publish form opens it: shown, then the empty keyword.
  std::shared_ptr<TopicSearchView> open(std::shared_ptr<TopicSearchView> panel = nullptr) {
    // Only a panel made here gets the tap action, so a panel passed in by a test never adds to
    // `taps`.
    if (!panel) {
      panel = TopicSearchView::create();
      panel->setDidSelectCellAction(
          [this](const ui::IndexPath& path, const kv::RowList&) { taps.push_back(path.row); });
    }
    panel->setHidden(false);
    // The same empty keyword is sent on every open, and the first test expects a reopened panel
    // not to send it again.
    panel->requestWithKeywords("");
    // Gives the search answer time to arrive and fill the table before the caller checks rows or
    // the footer.
    loop.runFor(0.5);
    return panel;
  }
  void submit(TopicSearchView& panel, const std::string& text) {
    auto field = panel.searchBar()->textField();
    field->becomeFirstResponder();
    // The field is emptied first, so insertText replaces the previous keyword instead of adding to
    // it.
    field->setText("");
    field->insertText(text);
    field->pressReturn();
    loop.runFor(0.5);
  }
  void scrollToEnd(TopicSearchView& panel) {
    auto table = panel.tableView();
    table->layoutIfNeeded();
    // The offset is the content height less the visible height, so the last row meets the bottom
    // edge; for example, content 1100 high in a 600-high table gives offset 500, and that scroll
    // is what asks for the next page.
    table->setContentOffset({0, table->contentSize().height - table->bounds().height()}, false);
    loop.runUntilIdle();
  }
  // What reached "search", without the signing.
  std::vector<Params> sentSearches() {
    std::vector<Params> out;
    for (auto r : relay.requests(kTopicSearchPath)) {
      // `r` is a copy, so erasing the signing keys leaves the relay's own record whole, and the
      // result compares directly with plain Params.
      for (const char* key : {"appid", "version", "sign"}) r.params.erase(key);
      out.push_back(r.params);
    }
    return out;
  }
  // A page of topics with these ids, named after them.
  static Reply topics(const std::vector<std::string>& ids) {
    Value rows = Value::array();
    for (const auto& id : ids)
      rows.push_back({{"id", id}, {"theme_name", "话题" + id}, {"desc", "  关于" + id + "的一切  "}});
    return kvtest::RecordingServer::json({{"status", true}, {"data", rows}});
  }
  static std::vector<std::string> numbered(int n, int first = 1) {
    std::vector<std::string> ids;
    // For example, numbered(3, 100) gives "100", "101", "102".
    for (int i = first; i < first + n; ++i) ids.push_back(std::to_string(i));
    return ids;
  }
  static std::vector<std::string> rowIds(const TopicSearchView& panel) {
    std::vector<std::string> out;
    for (const auto& row : panel.viewModel()->dataSource())
      out.push_back(std::static_pointer_cast<kv::TopicModel>(row)->tid.value_or("?"));
    return out;
  }
  // The rows whose cell shows the mark.
  static std::vector<int> markedRows(TopicSearchView& panel) {
    auto table = panel.tableView();
    table->layoutIfNeeded();
    std::vector<int> out;
    // Only visible rows are checked, so a marked row scrolled out of view is not counted.
    for (const auto& path : table->indexPathsForVisibleRows()) {
      auto cell = std::dynamic_pointer_cast<TopicSearchViewCell>(table->cellForRowAtIndexPath(path));
      if (cell && !cell->selectedFlagView()->isHidden()) out.push_back(path.row);
    }
    return out;
  }
  static bool footerOn(const TopicSearchView& panel) {
    auto footer = svc::refreshFooter(*panel.tableView());
    // The footer counts as on only when it exists, is shown and is enabled.
    return footer && !footer->isHidden() && footer->isEnabled();
  }
  static bool keyboardUp() { return ui::Keyboard::main().isVisible(); }
  void tapRow(int row) {
    // The tap lands in the middle of a 55-point row below the 64-point top; for row 2 that is y 64
    // + 110 + 27 = 201, at x 100.
    tap({100, 64 + 55.0 * row + 27});
    loop.runFor(0.5);
  }

  // Rows reported by the tap action, in the order they were tapped.
  std::vector<int> taps;
};

TEST_F(TopicSearchTest, OpeningSearchesTheEmptyKeywordOnceAndAFullPageOpensTheNext) {
  auto panel = TopicSearchView::create();
  loop.runUntilIdle();
  EXPECT_TRUE(sentSearches().empty()) << "made, it sends nothing";
  open(panel);
  // The expected parameters of the opening search, with the signing keys already removed by
  // sentSearches().
  const Params first = {{"page", "1"}, {"type", "theme"}, {"query_type", "0"}, {"keyword", ""}};
  ASSERT_EQ(sentSearches(), std::vector<Params>{first});
  ASSERT_EQ(rowIds(*panel).size(), 20u) << "the sample has more than twenty topics";
  EXPECT_TRUE(footerOn(*panel));
  auto request = panel->topicViewModel()->request();
  EXPECT_EQ(request->timeoutInterval(), 20);
  EXPECT_EQ(request->timeinFromCache(), 60);

  // Hidden and opened again with the same keyword: nothing is sent, the rows and paging stay.
  panel->setHidden(true);
  loop.runFor(0.5);
  open(panel);
  EXPECT_EQ(sentSearches().size(), 1u);
  EXPECT_EQ(rowIds(*panel).size(), 20u);
  EXPECT_TRUE(footerOn(*panel));

  scrollToEnd(*panel);
  // Scrolling to the end after a full first page asks for exactly one more page.
  ASSERT_EQ(sentSearches().size(), 2u);
  EXPECT_EQ(sentSearches()[1].at("page"), "2");
  EXPECT_GT(rowIds(*panel).size(), 20u);
  EXPECT_FALSE(footerOn(*panel)) << "the sample's second page is shorter";
}

TEST_F(TopicSearchTest, NineteenTopicsCloseThePagingTwentyOpenIt) {
  struct Case {
    int rows;
    bool footer;
    long nextPage;
  };
  // With 19 rows the paging stays closed and the page number stays 1; with 20 the footer shows and
  // the next page is 2.
  for (const Case& c : {Case{19, false, 1}, Case{20, true, 2}}) {
    SCOPED_TRACE(c.rows);
    relay.on(kTopicSearchPath, [n = c.rows](const Request& r) {
      // Page 1 gets `n` topics; any later page gets three, ids 100 to 102.
      return r.params.at("page") == "1" ? topics(numbered(n)) : topics(numbered(3, 100));
    });
    auto panel = open();
    EXPECT_EQ(rowIds(*panel).size(), static_cast<size_t>(c.rows));
    EXPECT_EQ(footerOn(*panel), c.footer);
    EXPECT_EQ(panel->topicViewModel()->pageNum(), c.nextPage);
    EXPECT_EQ(panel->topicViewModel()->isLoadMore(), c.footer);
    // The panel is taken off the screen before the next case opens a new one.
    panel->removeFromSuperview();
    // Past the answer cache's window, so the next case's first page is asked again.
    loop.runFor(kv::TopicSearchViewModel::kCacheWindow + 1);
  }
}

TEST_F(TopicSearchTest, TheTopicChosenBeforeIsSelectedByItsNumberWhateverItsDigits) {
  struct Case {
    const char* name;
    std::optional<Value> chosen;  // under UDKeyNameTopicData when the panel is made
    std::optional<int> selected;
  };
  const Case cases[] = {
      {"\"12\" finds \"012\" first", Value{{"id", "12"}, {"name", "x"}}, 1},
      {"\"012\" likewise", Value{{"id", "012"}, {"name", "x"}}, 1},
      {"a number", Value{{"id", 5}, {"name", "x"}}, 0},
      {"an id no row has", Value{{"id", "7"}, {"name", "x"}}, std::nullopt},
      {"nothing chosen", std::nullopt, std::nullopt},
  };
  // Rows in order: 0 is "5", 1 is "012", 2 is "12", 3 is "120". So chosen ids "12" and "012" both
  // select row 1, the numeric 5 selects row 0, and "7" selects nothing.
  relay.on(kTopicSearchPath, topics({"5", "012", "12", "120"}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto defaults = fnd::UserDefaults::standard();
    // With nothing chosen, an empty Value is stored, so no earlier case's choice remains.
    defaults->setObject(kv::UDKeyNameTopicData, c.chosen ? *c.chosen : Value());
    auto panel = TopicSearchView::create();
    // Written later, it is not looked for.
    if (!c.chosen) defaults->setObject(kv::UDKeyNameTopicData, Value{{"id", "12"}, {"name", "x"}});
    open(panel);
    const auto selected = panel->tableView()->indexPathForSelectedRow();
    EXPECT_EQ(selected ? std::optional<int>(selected->row) : std::nullopt, c.selected);
    EXPECT_TRUE(markedRows(*panel).empty()) << "preselection sets no mark";
    // Creating the panel resets the stored tapped row to -1 in every case.
    EXPECT_EQ(defaults->integerForKey(kv::TopicSelectedIndexPath), -1);
    panel->removeFromSuperview();
  }
}

TEST_F(TopicSearchTest, TheMarkFollowsTheTappedTopicIntoLaterSearches) {
  fnd::UserDefaults::standard()->setInteger(kv::TopicSelectedIndexPath, 3);
  relay.on(kTopicSearchPath, [](const Request& r) {
    const std::string keyword = r.params.at("keyword");
    // Each keyword gets its own page, and topic id 2 sits on row 1 in the default page but on row
    // 3 under "茶".
    if (keyword == "茶") return topics({"9", "8", "7", "2"});
    if (keyword == "无") return topics({});
    return topics({"1", "2", "3", "4"});
  });
  auto panel = open();
  EXPECT_EQ(fnd::UserDefaults::standard()->integerForKey(kv::TopicSelectedIndexPath), -1) << "reset when made";
  EXPECT_TRUE(markedRows(*panel).empty());

  // Row 1 of the default page is topic id 2; the tap is reported, stored as 1 and marked.
  tapRow(1);
  EXPECT_EQ(taps, std::vector<int>{1});
  EXPECT_EQ(fnd::UserDefaults::standard()->integerForKey(kv::TopicSelectedIndexPath), 1);
  EXPECT_EQ(markedRows(*panel), std::vector<int>{1});
  EXPECT_FALSE(panel->tableView()->indexPathForSelectedRow()) << "the tapped row is deselected";

  // In another search the topic (id 2) sits on row 3; row 1 now shows another topic.
  submit(*panel, "茶");
  EXPECT_EQ(rowIds(*panel), (std::vector<std::string>{"9", "8", "7", "2"}));
  EXPECT_EQ(markedRows(*panel), std::vector<int>{3});
  // Row 0 here is topic id 9, so the mark and the stored row both move to 0.
  tapRow(0);
  EXPECT_EQ(markedRows(*panel), std::vector<int>{0});
  EXPECT_EQ(fnd::UserDefaults::standard()->integerForKey(kv::TopicSelectedIndexPath), 0);

  // A keyword that finds nothing empties the list, and the field shows it.
  submit(*panel, "无");
  EXPECT_TRUE(rowIds(*panel).empty());
  EXPECT_EQ(panel->keywords(), "无");
  EXPECT_EQ(panel->tableView()->numberOfRowsInSection(0), 0);
  EXPECT_FALSE(footerOn(*panel));
}

TEST_F(TopicSearchTest, TheSearchKeyAndTheCancelButton) {
  struct Case {
    const char* name;
    std::string text;
    bool cancelButton;  // else the search key
    bool shown;         // the panel at y 0 afterwards
    std::optional<std::string> searched;
  };
  const Case cases[] = {
      {"search key, empty field: only the keyboard goes", "", false, true, std::nullopt},
      {"search key, blanks are searched as typed", "  ", false, true, "  "},
      {"cancel while typing: keyboard and panel go", "杯", true, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto panel = open();
    // Drops the opening's empty-keyword search, so this case counts only what its own key or
    // button sends.
    relay.clear();
    auto field = panel->searchBar()->textField();
    field->becomeFirstResponder();
    loop.runFor(0.5);
    ASSERT_TRUE(keyboardUp());
    field->setText("");
    field->insertText(c.text);
    if (c.cancelButton) {
      // The cancel button's center is converted into window coordinates (a null target) before it
      // is tapped.
      tap(panel->searchBar()->convertPoint(panel->searchBar()->cancelButton()->center(), nullptr));
    } else {
      field->pressReturn();
    }
    loop.runFor(0.5);
    EXPECT_FALSE(keyboardUp());
    // A shown panel sits at y 0; a cancelled one has moved down by its own height.
    EXPECT_EQ(panel->frame().origin.y, c.shown ? 0 : panel->frame().height());
    // The status bar is hidden exactly when the panel is not shown.
    EXPECT_EQ(window->isStatusBarHidden(), !c.shown);
    const auto sent = sentSearches();
    EXPECT_EQ(sent.size(), c.searched ? 1u : 0u);
    if (c.searched && !sent.empty()) {
      EXPECT_EQ(sent[0].at("keyword"), *c.searched);
    }
    // The cancel button stays in place with the keyboard gone.
    EXPECT_DOUBLE_EQ(panel->searchBar()->cancelButton()->center().x, 375 - 32);
    // On the 375-wide screen the field keeps 300 points, leaving room for the cancel button
    // centered at 343.
    EXPECT_EQ(field->frame().width(), 375 - 75);
    panel->removeFromSuperview();
  }
}

TEST_F(TopicSearchTest, DraggingTheTopicsClosesTheKeyboard) {
  auto panel = open();
  panel->searchBar()->becomeFirstResponder();
  loop.runFor(0.5);
  ASSERT_TRUE(keyboardUp());
  // An upward drag through the middle of the list, from y 400 to y 200.
  drag({187, 400}, {187, 200});
  loop.runFor(1);
  EXPECT_FALSE(keyboardUp());
  // The cancel button stays shown after the keyboard closes.
  EXPECT_TRUE(panel->searchBar()->showCancelButton());
}

TEST_F(TopicSearchTest, SnapshotsWithAMarkedRow) {
  // openWindow comes before open(), so each panel is laid out on that model's screen.
  for (auto model : {ui::ScreenModel::Phone375x667, ui::ScreenModel::Phone320x480}) {
    openWindow(model);
    auto panel = open();
    tapRow(2);
    ASSERT_EQ(markedRows(*panel), std::vector<int>{2});
    const double width = ui::Screen::main().bounds().width();
    // The file name carries the screen width, giving topic_picker_375.png and
    // topic_picker_320.png.
    snapshot("topic_picker_" + std::to_string(static_cast<int>(width)) + ".png");
    panel->removeFromSuperview();
  }
}

}  // namespace
