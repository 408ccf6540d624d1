/*
 * Tests a scrolling table view: it should build only the cells it needs and reuse them, prepare
 * rows ahead of the scroll, measure row heights exactly or lazily, lay out sections with their
 * headers and footers, and apply batched row and section edits. It also covers touch selection,
 * swipe-to-delete, scroll-to-row positions and a rendered grouped table checked pixel by pixel.
 * Rows acts as both data source and delegate, and it logs the delegate calls it receives.
 * CountedCell keeps static counts of cells made and reused, and the fixture's SetUp sets both to
 * zero. Each test edits the model first and then tells the table, and drives touches and time
 * through the TouchTest helpers.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>

#include <cairo.h>

#include "platform/foundation/files.h"
#include "platform/graphics/drawing_context.h"
#include "platform/render/view_tree_dump.h"
#include "platform/render/window_renderer.h"
#include "platform/ui/controls/switch.h"
#include "platform/ui/core/layer_renderer.h"
#include "platform/ui/lists/table_view.h"
#include "tests/ui/touch_fixture.h"

namespace {

using gfx::Point;
using gfx::Rect;
using gfx::Size;
using ui::IndexPath;
using Log = std::vector<std::string>;

// A cell that counts how many were ever made.
class CountedCell : public ui::TableViewCell {
 public:
  // Counts every construction. The counters are static, so they add up across all tables in a test
  // until SetUp resets them.
  CountedCell(ui::TableViewCellStyle style, std::string id) : TableViewCell(style, std::move(id)) { ++made; }
  // The base reset runs first, then the call is counted. The scrolling test uses this count as
  // evidence that rows were shown in recycled cells rather than new ones.
  void prepareForReuse() override {
    TableViewCell::prepareForReuse();
    ++reused;
  }
  static inline int made = 0;
  static inline int reused = 0;
};

// Uses the same "section.row" form as the texts Rows starts with, so log entries and expected
// labels compare directly. For example, {0, 15} gives "0.15".
std::string name(const IndexPath& p) { return std::to_string(p.section) + "." + std::to_string(p.row); }

// Rows named "section.row" at first; the test edits `rows` and tells the table.
class Rows : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  // Builds one list per section. For example, {3, 2} gives {"0.0","0.1","0.2"} and {"1.0","1.1"}.
  explicit Rows(std::vector<int> counts) {
    for (size_t s = 0; s < counts.size(); ++s) {
      rows.emplace_back();
      for (int r = 0; r < counts[s]; ++r) rows.back().push_back(std::to_string(s) + "." + std::to_string(r));
    }
  }

  int numberOfSectionsInTableView(ui::TableView&) override { return int(rows.size()); }
  int numberOfRowsInSection(ui::TableView&, int section) override { return int(rows[size_t(section)].size()); }
  // Dequeues under "row", which makeTable registers to CountedCell. The label is read from the
  // current rows, so edits show once the table is told about them.
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const IndexPath& p) override {
    auto cell = table.dequeueReusableCellWithIdentifier("row", p);
    cell->textLabel()->setText(rows[size_t(p.section)][size_t(p.row)]);
    return cell;
  }
  // When headerTitles is false, the section has no title.
  std::optional<std::string> titleForHeaderInSection(ui::TableView&, int section) override {
    return headerTitles ? std::optional<std::string>("Section " + std::to_string(section)) : std::nullopt;
  }
  // The default lockedRow of -1 matches no row, so every row can be edited. A set value locks that
  // row number in every section.
  bool canEditRowAtIndexPath(ui::TableView&, const IndexPath& p) override { return p.row != lockedRow; }
  // The row must leave the model before the table is told. The table compares its row count with
  // the data source after the delete, and reports an error status if they disagree.
  void commitEditingStyle(ui::TableView& table, ui::TableViewCellEditingStyle, const IndexPath& p) override {
    log.push_back("commit " + name(p));
    auto& list = rows[size_t(p.section)];
    list.erase(list.begin() + p.row);
    EXPECT_TRUE(table.deleteRowsAtIndexPaths({p}, ui::TableViewRowAnimation::Fade).ok());
  }

  // Every call is counted, even when no height function is set, so tests can tell eager
  // measurement from lazy measurement. Returning nullopt leaves the table's default height, which
  // is 44 points in these tests.
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const IndexPath& p) override {
    ++heightsAsked;
    if (height) return height(p);
    return std::nullopt;
  }
  // With no estimate, the table asks for every row height up front.
  std::optional<double> estimatedHeightForRowAtIndexPath(ui::TableView&, const IndexPath&) override { return estimate; }
  void didSelectRowAtIndexPath(ui::TableView&, const IndexPath& p) override { log.push_back("select " + name(p)); }
  void didDeselectRowAtIndexPath(ui::TableView&, const IndexPath& p) override { log.push_back("deselect " + name(p)); }
  std::optional<std::string> titleForDeleteConfirmationButtonForRowAtIndexPath(ui::TableView&,
                                                                               const IndexPath&) override {
    return deleteTitle;
  }

  // This is the model the table reads. Tests change it and then call the matching table update, so
  // that the counts agree.
  std::vector<std::vector<std::string>> rows;
  // When this is empty, the table's default heights apply.
  std::function<double(const IndexPath&)> height;
  std::optional<double> estimate;
  int heightsAsked = 0;
  bool headerTitles = false;
  int lockedRow = -1;
  std::optional<std::string> deleteTitle;
  Log log;
};

// SetUp zeroes the static cell counters so each test starts from none made and none reused.
class TableViewTest : public kvtest::TouchTest {
 protected:
  void SetUp() override {
    TouchTest::SetUp();
    CountedCell::made = CountedCell::reused = 0;
  }
  // A full-screen table over `rows`.
  std::shared_ptr<ui::TableView> makeTable(std::shared_ptr<Rows> source,
                                           ui::TableViewStyle style = ui::TableViewStyle::Plain) {
    auto table = std::make_shared<ui::TableView>(Rect(0, 0, 375, 667), style);
    // Every cell dequeued under "row" is a CountedCell, which is what makes the counting
    // assertions work.
    table->registerClass<CountedCell>("row");
    table->setDataSource(source);
    table->setDelegate(source);
    window->addSubview(table);
    // Laying out at once builds the first screen of cells, so tests can count them immediately.
    window->layoutIfNeeded();
    return table;
  }
  // The texts of the visible cells, in row order.
  static Log texts(ui::TableView& table) {
    Log out;
    for (auto& cell : table.visibleCells()) out.push_back(cell->textLabel()->text());
    return out;
  }
  // How many cells are subviews of the table.
  static int cellSubviews(ui::TableView& table) {
    int n = 0;
    // Only cells are counted, not headers or other views. This checks that cells out of view, and
    // cells made ahead, are not left in the view tree.
    for (auto& v : table.subviews()) n += dynamic_cast<ui::TableViewCell*>(v.get()) != nullptr;
    return n;
  }
};

TEST_F(TableViewTest, AThousandRowsMakeOnlyTheVisibleCellsAndReuseThem) {
  auto rows = std::make_shared<Rows>(std::vector<int>{1000});
  auto table = makeTable(rows);
  // 1000 rows at 44 points give a height of 44000.
  EXPECT_EQ(table->contentSize(), (Size{375, 44000}));
  // Rows 0-15 reach into 667 points (row 15 starts at 660).
  EXPECT_EQ(CountedCell::made, 16);
  EXPECT_EQ(cellSubviews(*table), 16);
  EXPECT_EQ(texts(*table).front(), "0.0");
  EXPECT_EQ(texts(*table).back(), "0.15");

  // Through the whole table in steps that are not whole rows.
  for (double y = 0; y <= 44000 - 667; y += 97) {
    // A step of 97 is not a multiple of 44, so the view edge lands mid-row. For example, y = 97
    // puts row 2 (88 to 132) at the top.
    table->setContentOffset({0, y});
    const auto paths = table->indexPathsForVisibleRows();
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.front().row, int(y / 44)) << y;
    // 667 points span about 15.2 rows, so with partial rows at both edges at most 17 are visible.
    EXPECT_LE(paths.size(), 17u);
    // Cells made ahead of the scroll are not subviews, so the subviews match the visible rows
    // exactly.
    EXPECT_EQ(cellSubviews(*table), int(paths.size()));
    for (auto& cell : table->visibleCells())
      EXPECT_EQ(cell->frame(), table->rectForRowAtIndexPath(*cell->indexPath())) << y;
  }
  // 17 in view and 9 more made ahead of them (half a screen: 333.5 points).
  EXPECT_LE(CountedCell::made, 17 + 9) << "scrolling reuses cells instead of making new ones";
  // More than 1000 rows were shown using at most 26 cells, so most rows must have come from reuse.
  EXPECT_GT(CountedCell::reused, 900);

  // A flick on the clock brings rows in as the content moves.
  table->setContentOffset({0, 0});
  // A 400-point upward drag in 6 steps over 0.1 seconds leaves momentum, so the content keeps
  // moving after release.
  drag({187, 600}, {187, 200}, 6, 0.1 / 6);
  wait(0.3);
  // This records the top row shortly after release. Five seconds later it must be further down,
  // which shows that deceleration kept scrolling.
  const int during = table->indexPathsForVisibleRows().front().row;
  wait(5);
  EXPECT_GT(table->indexPathsForVisibleRows().front().row, during);
  // The top cell's text names the top row, which shows that reused cells are reconfigured.
  EXPECT_EQ(texts(*table).front(), "0." + std::to_string(table->indexPathsForVisibleRows().front().row));
  EXPECT_LE(CountedCell::made, 17 + 9);
}

// Rows that remember each cell the data source gave and how often each row was asked.
class AskedRows : public Rows {
 public:
  using Rows::Rows;
  // Stores weak pointers, so the map never keeps a cell alive. lock() later yields nullptr for
  // cells the table has freed.
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const IndexPath& p) override {
    auto cell = Rows::cellForRowAtIndexPath(table, p);
    ++asked[p];
    given[p] = cell;
    return cell;
  }
  std::map<IndexPath, int> asked;
  std::map<IndexPath, std::weak_ptr<ui::TableViewCell>> given;
};

TEST_F(TableViewTest, RowsAheadOfTheScrollArePreparedOnceAndShownWithTheSameCell) {
  auto rows = std::make_shared<AskedRows>(std::vector<int>{1000});
  auto table = makeTable(rows);
  // Resting after layout asks only for the 16 rows in view.
  EXPECT_EQ(rows->asked.size(), 16u) << "nothing is made ahead while resting";

  // Down two rows: rows 2-17 in view, 18-24 (to 755 + 333.5) made and laid out ahead of them.
  table->setContentOffset({0, 88});
  ASSERT_EQ(table->indexPathsForVisibleRows().front().row, 2);
  ASSERT_EQ(table->indexPathsForVisibleRows().back().row, 17);
  EXPECT_EQ(texts(*table).size(), 16u);
  EXPECT_EQ(cellSubviews(*table), 16);
  // Each row made ahead was asked exactly once. It is not reachable through cellForRowAtIndexPath,
  // because it is not visible, yet it already has its final frame and a laid-out label.
  for (int r = 18; r <= 24; ++r) {
    const IndexPath p{0, r};
    EXPECT_EQ(rows->asked[p], 1) << r;
    EXPECT_EQ(table->cellForRowAtIndexPath(p), nullptr) << r;
    auto cell = rows->given[p].lock();
    ASSERT_NE(cell, nullptr) << r;
    EXPECT_EQ(cell->frame(), table->rectForRowAtIndexPath(p));
    EXPECT_FALSE(cell->textLabel()->frame().isEmpty()) << "laid out ahead";
  }
  // Row 25 starts at 1100, past the look-ahead end of 755 + 333.5 = 1088.5, so it is not prepared.
  EXPECT_EQ(rows->asked.count(IndexPath::forRow(25, 0)), 0u);

  // On down in uneven steps: each row is asked once, and shows in the cell made ahead for it.
  for (double y = 88; y < 3000; y += 31) {
    table->setContentOffset({0, y});
    for (auto& p : table->indexPathsForVisibleRows()) {
      EXPECT_EQ(table->cellForRowAtIndexPath(p), rows->given[p].lock()) << y;
      EXPECT_EQ(table->cellForRowAtIndexPath(p)->textLabel()->text(), name(p));
    }
  }
  // No row was asked for twice anywhere in the scroll.
  for (auto& [p, n] : rows->asked) EXPECT_EQ(n, 1) << name(p);

  // Back up: the rows made ahead below go back for reuse, those above are made ahead instead.
  const int made = CountedCell::made, askedAbove = rows->asked[IndexPath::forRow(44, 0)];
  table->setContentOffset({0, 2000});
  // At offset 2000, row 44 (1936 to 1980) is inside the look-ahead above, so it is asked once more
  // and stays out of the view tree.
  EXPECT_EQ(rows->asked[IndexPath::forRow(44, 0)], askedAbove + 1) << "row 44 (1936) is just above the view";
  EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath::forRow(44, 0)), nullptr);
  EXPECT_EQ(cellSubviews(*table), int(table->visibleCells().size()));
  // No new cells are made, because the cells prepared below are recycled for the rows above.
  EXPECT_EQ(CountedCell::made, made);

  // A reload drops what was made ahead: the rows are asked again, against the new data.
  rows->rows[0][40] = "changed";
  // Without discarding the cells made ahead, row 40 could show the text it was prepared with
  // instead of "changed".
  table->reloadData();
  // At 1800, row 40 (1760 to 1804) is just inside the top of the view.
  table->setContentOffset({0, 1800});
  EXPECT_EQ(table->cellForRowAtIndexPath(IndexPath::forRow(40, 0))->textLabel()->text(), "changed");
}

// The rows made ahead are drawn into what the renderer keeps once the run loop is idle, and
// show as a drawing from scratch would when they scroll in.
TEST_F(TableViewTest, RowsMadeAheadAreDrawnAheadAndShowAsDrawnFresh) {
  auto rows = std::make_shared<Rows>(std::vector<int>{100});
  auto table = makeTable(rows);
  ASSERT_TRUE(render::renderWindow(*window).ok());
  table->setContentOffset({0, 88});
  // This records the kept bytes before the idle pass. The short wait lets the idle run loop draw
  // the rows made ahead.
  const size_t shown = ui::keptContentBytes();
  wait(0.01);
  EXPECT_GT(ui::keptContentBytes(), shown) << "the rows ahead are drawn while idle";

  table->setContentOffset({0, 300});
  auto kept = render::renderWindow(*window);
  // Rendering once with drawing caches and once without gives a reference that shares nothing with
  // the kept content.
  gfx::setDrawingCachesEnabled(false);
  auto fresh = render::renderWindow(*window);
  gfx::setDrawingCachesEnabled(true);
  ASSERT_TRUE(kept.ok() && fresh.ok());
  cairo_surface_t *a = (*kept)->surface(), *b = (*fresh)->surface();
  cairo_surface_flush(a);
  cairo_surface_flush(b);
  // Both renders are of the same window, so one stride times one pixel height covers each whole
  // image.
  const size_t bytes = size_t(cairo_image_surface_get_stride(a)) * size_t((*kept)->pixelHeight());
  EXPECT_EQ(0, std::memcmp(cairo_image_surface_get_data(a), cairo_image_surface_get_data(b), bytes));
}

TEST_F(TableViewTest, RowHeightsPerRowAndEstimated) {
  auto rows = std::make_shared<Rows>(std::vector<int>{100});
  // Heights cycle 30, 40, 50, so each block of three rows totals 120.
  rows->height = [](const IndexPath& p) { return 30.0 + (p.row % 3) * 10; };  // 30, 40, 50, ...
  auto table = makeTable(rows);
  // Without estimates, all 100 heights are asked while the table lays out.
  EXPECT_EQ(rows->heightsAsked, 100) << "without estimates every height is asked at once";
  // Row 4 starts at 30 + 40 + 50 + 30 = 150, and 4 % 3 = 1 gives it a height of 40.
  EXPECT_EQ(table->rectForRowAtIndexPath({0, 4}), (Rect(0, 30 + 40 + 50 + 30, 375, 40)));
  // 100 rows make 33 full cycles (3960) plus row 99, which has height 30, for 3990 in all.
  EXPECT_EQ(table->contentSize().height, 33 * 120 + 30);
  // Rows 0 to 2 end at 120, so y = 125 falls in row 3 (120 to 150).
  EXPECT_EQ(table->indexPathForRowAtPoint({10, 125}), (IndexPath{0, 3}));
  // y = 4000 is past the content end of 3990, so no row is found.
  EXPECT_EQ(table->indexPathForRowAtPoint({10, 4000}), std::nullopt);

  // With estimates only the rows that come into view are measured.
  auto estimated = std::make_shared<Rows>(std::vector<int>{1000});
  estimated->height = [](const IndexPath&) { return 100.0; };
  estimated->estimate = 50;
  auto lazy = makeTable(estimated);
  // Seven measured rows reach 700, which covers 667. Every other row keeps the estimate of 50.
  EXPECT_EQ(estimated->heightsAsked, 7) << "667 points hold 7 rows of 100";
  EXPECT_EQ(lazy->contentSize().height, 7 * 100 + 993 * 50);
  EXPECT_EQ(lazy->rectForRowAtIndexPath({0, 7}), (Rect(0, 700, 375, 50))) << "still an estimate";
  // The view 600 to 1267 reaches row 12 (1200 to 1300), so rows 0 to 12 are now measured. That
  // gives 13 rows at 100 and 987 rows at 50.
  lazy->setContentOffset({0, 600});
  EXPECT_EQ(lazy->rectForRowAtIndexPath({0, 7}), (Rect(0, 700, 375, 100)));
  EXPECT_EQ(lazy->contentSize().height, 13 * 100 + 987 * 50);
  for (auto& cell : lazy->visibleCells()) EXPECT_EQ(cell->frame().height(), 100);
}

// A plain table gives section headers 22 points and footers no height.
TEST_F(TableViewTest, SectionsHeadersFootersAndTableViews) {
  auto rows = std::make_shared<Rows>(std::vector<int>{3, 2, 40});
  rows->headerTitles = true;
  auto table = makeTable(rows);
  auto top = std::make_shared<ui::View>(Rect(0, 0, 10, 100));
  table->setTableHeaderView(top);
  auto bottom = std::make_shared<ui::View>(Rect(0, 0, 10, 30));
  table->setTableFooterView(bottom);
  window->layoutIfNeeded();

  EXPECT_EQ(top->frame(), (Rect(0, 0, 375, 100))) << "as wide as the table";
  EXPECT_EQ(table->rectForHeaderInSection(0), (Rect(0, 100, 375, 22)));
  // 100 (table header) + 22 + 3 × 44 + 22 = 276.
  EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}), (Rect(0, 100 + 22 + 3 * 44 + 22, 375, 44)));
  // 276 + 2 × 44 = 364, and the footer has zero height.
  EXPECT_EQ(table->rectForFooterInSection(1), (Rect(0, 100 + 22 + 3 * 44 + 22 + 2 * 44, 375, 0)));
  // 100 + three headers of 22 + 45 rows of 44 = 2146.
  const double sections = 100 + 3 * 22 + 45 * 44;
  EXPECT_EQ(bottom->frame(), (Rect(0, sections, 375, 30)));
  EXPECT_EQ(table->contentSize().height, sections + 30);

  auto header = std::dynamic_pointer_cast<ui::TableViewHeaderFooterView>(table->headerViewForSection(0));
  ASSERT_TRUE(header);
  EXPECT_EQ(header->textLabel()->text(), "Section 0");

  // A plain table keeps the header of the section in view at the top.
  table->setContentOffset({0, 600});
  auto floating = table->headerViewForSection(2);
  ASSERT_TRUE(floating);
  EXPECT_EQ(floating->frame().y(), 600);
  EXPECT_EQ(table->subviews().back(), floating) << "over the cells";
  EXPECT_EQ(table->headerViewForSection(0), nullptr) << "out of view";

  // Grouped: a gap between the groups, no floating.
  auto grouped = makeTable(std::make_shared<Rows>(std::vector<int>{2, 2}), ui::TableViewStyle::Grouped);
  // Grouped sections have 18 points before the first group. A second group starts after 2 rows
  // (88) plus 18 and 18 between the groups.
  EXPECT_EQ(grouped->rectForRowAtIndexPath({0, 0}).y(), 18);
  EXPECT_EQ(grouped->rectForRowAtIndexPath({1, 0}).y(), 18 + 88 + 18 + 18);
}

TEST_F(TableViewTest, InsertAndDeleteInsideUpdatesMoveTheCells) {
  auto rows = std::make_shared<Rows>(std::vector<int>{10});
  auto table = makeTable(rows);
  auto third = table->cellForRowAtIndexPath({0, 3});
  auto second = table->cellForRowAtIndexPath({0, 2});
  const int made = CountedCell::made;

  // Delete row 2 and put two new rows at the top.
  auto& list = rows->rows[0];
  // The model changes first. After the erase and the inserts there are 11 rows: new a, new b, 0.0,
  // 0.1, 0.3 and so on.
  list.erase(list.begin() + 2);
  list.insert(list.begin(), {"new a", "new b"});
  table->beginUpdates();
  // The delete index counts rows before the update, so {0, 2} is "0.2". The insert indexes count
  // rows after it. The expected texts depend on this.
  ASSERT_TRUE(table->deleteRowsAtIndexPaths({{0, 2}}, ui::TableViewRowAnimation::Fade).ok());
  ASSERT_TRUE(table->insertRowsAtIndexPaths({{0, 0}, {0, 1}}, ui::TableViewRowAnimation::Fade).ok());
  EXPECT_EQ(table->numberOfRowsInSection(0), 10) << "nothing happens before the end";
  ASSERT_TRUE(table->endUpdates().ok());

  EXPECT_EQ(table->numberOfRowsInSection(0), 11);
  EXPECT_EQ(texts(*table), (Log{"new a", "new b", "0.0", "0.1", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9"}));
  // "0.3" is moved down 2 by the inserts and up 1 by the delete, so it ends at row 4.
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 4}), third) << "the cell moved with its row";
  EXPECT_EQ(third->frame(), (Rect(0, 4 * 44, 375, 44))) << "the final layout at once";
  EXPECT_EQ(third->indexPath(), (IndexPath{0, 4}));
  // The deleted cell stays a subview at alpha 0 until its fade ends. Only after that does it go
  // back for reuse.
  EXPECT_EQ(second->superview(), table.get()) << "the deleted row fades out first";
  EXPECT_EQ(second->alpha(), 0);
  // The fading cell cannot be reused yet, so the two new rows need two new cells.
  EXPECT_EQ(CountedCell::made, made + 2) << "two new rows; the deleted row's cell is still fading";
  wait(0.35);
  EXPECT_EQ(second->superview(), nullptr) << "then goes back for reuse";
  // All 11 rows fit in 667 points (484), so every row has a cell.
  EXPECT_EQ(cellSubviews(*table), 11);

  // Counts that do not match the changes: an error, and the table shows the data source's rows.
  list.push_back("extra");
  auto status = table->deleteRowsAtIndexPaths({{0, 0}}, ui::TableViewRowAnimation::None);
  EXPECT_FALSE(status.ok());
  EXPECT_NE(status.error().message.find("section 0 has 12 rows"), std::string::npos) << status.error().message;
  EXPECT_EQ(table->numberOfRowsInSection(0), 12);
  EXPECT_EQ(texts(*table).back(), "extra");

  // Sections come and go the same way.
  rows->rows.insert(rows->rows.begin(), std::vector<std::string>{"s"});
  ASSERT_TRUE(table->insertSections({0}, ui::TableViewRowAnimation::None).ok());
  EXPECT_EQ(table->numberOfSections(), 2);
  EXPECT_EQ(texts(*table).front(), "s");
  // The old section is now at index 1, which is why index 1 is erased and then deleted.
  rows->rows.erase(rows->rows.begin() + 1);
  ASSERT_TRUE(table->deleteSections({1}, ui::TableViewRowAnimation::None).ok());
  EXPECT_EQ(texts(*table), (Log{"s"}));
}

TEST_F(TableViewTest, ReloadRowsAsksForNewCells) {
  auto rows = std::make_shared<Rows>(std::vector<int>{5});
  auto table = makeTable(rows);
  auto before = table->cellForRowAtIndexPath({0, 1});
  rows->rows[0][1] = "changed";
  ASSERT_TRUE(table->reloadRowsAtIndexPaths({{0, 1}}, ui::TableViewRowAnimation::None).ok());
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 1})->textLabel()->text(), "changed");
  rows->rows[0] = {"x", "y"};
  ASSERT_TRUE(table->reloadSections({0}, ui::TableViewRowAnimation::Fade).ok());
  EXPECT_EQ(texts(*table), (Log{"x", "y"}));
}

TEST_F(TableViewTest, TapSelectsARowAndTellsTheDelegate) {
  auto rows = std::make_shared<Rows>(std::vector<int>{30});
  auto table = makeTable(rows);

  // y = 152 is inside row 3 (132 to 176). Pressing highlights the row, and releasing selects it.
  down({100, 3 * 44 + 20});
  auto cell = table->cellForRowAtIndexPath({0, 3});
  EXPECT_TRUE(cell->isHighlighted());
  wait(0.05);
  up({100, 3 * 44 + 20});
  EXPECT_FALSE(cell->isHighlighted());
  EXPECT_TRUE(cell->isSelected());
  EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 3}));

  // Selecting row 5 first deselects row 3, and the delegate hears about the deselect before the
  // new select.
  tap({100, 5 * 44 + 20});
  EXPECT_EQ(rows->log, (Log{"select 0.3", "deselect 0.3", "select 0.5"}));
  EXPECT_FALSE(cell->isSelected());

  // A drag scrolls and selects nothing; its highlight goes when the scrolling starts.
  rows->log.clear();
  // Five moves of 20 points, 16 ms apart, start a scroll, which cancels the highlight. The
  // three-second wait lets the deceleration finish before checking that nothing was selected.
  down({100, 400});
  auto pressed = table->cellForRowAtIndexPath(*table->indexPathForRowAtPoint({100, 400}));
  EXPECT_TRUE(pressed->isHighlighted());
  for (int i = 1; i <= 5; ++i) {
    wait(0.016);
    move({100, 400.0 - 20 * i});
  }
  EXPECT_FALSE(pressed->isHighlighted());
  up({100, 300});
  wait(3);
  EXPECT_TRUE(rows->log.empty());

  // Selection from code does not tell the delegate; nor does deselection.
  table->selectRowAtIndexPath(IndexPath{0, 20}, false, ui::TableViewScrollPosition::Middle);
  EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 20}));
  EXPECT_TRUE(table->cellForRowAtIndexPath({0, 20})->isSelected());
  EXPECT_EQ(table->contentOffset().y, 20 * 44 + 22 - 667 / 2.0) << "the row in the middle";
  table->deselectRowAtIndexPath({0, 20}, true);
  EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
  EXPECT_TRUE(rows->log.empty());

  // With selection off, a tap neither selects a row nor calls the delegate.
  table->setAllowsSelection(false);
  tap({100, 300});
  EXPECT_TRUE(rows->log.empty());
  EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
}

// A table dropped while a deselected row's look and a deleted row fade out frees them: their
// fades do not keep them alive (a run loop that stops first never ends the fades).
TEST_F(TableViewTest, ATableDroppedWhileRowsFadeFreesThem) {
  // Two weak pointers watch objects that only animations hold once the table is gone. Both must
  // expire when the table is dropped.
  auto rows = std::make_shared<Rows>(std::vector<int>{5});
  auto table = makeTable(rows);
  table->selectRowAtIndexPath(IndexPath{0, 0}, false, ui::TableViewScrollPosition::None);
  std::weak_ptr<ui::View> look = table->cellForRowAtIndexPath({0, 0})->selectedBackgroundView();
  ASSERT_FALSE(look.expired());
  std::weak_ptr<ui::View> deleted = table->cellForRowAtIndexPath({0, 3});
  table->deselectRowAtIndexPath({0, 0}, true);
  rows->rows[0].erase(rows->rows[0].begin() + 3);
  ASSERT_TRUE(table->deleteRowsAtIndexPaths({{0, 3}}, ui::TableViewRowAnimation::Fade).ok());

  table->removeFromSuperview();
  table.reset();
  EXPECT_TRUE(look.expired()) << "the deselected row's look";
  EXPECT_TRUE(deleted.expired()) << "the deleted row's cell";
}

TEST_F(TableViewTest, ControlsInACellKeepTheirTouches) {
  auto rows = std::make_shared<Rows>(std::vector<int>{5});
  auto table = makeTable(rows);
  auto cell = table->cellForRowAtIndexPath({0, 1});
  // The switch covers x 300 to 351 inside row 1 (y 44 to 88), so the tap at (320, 64) lands on it.
  auto toggle = std::make_shared<ui::Switch>(Rect(300, 6, 51, 31));
  cell->contentView()->addSubview(toggle);
  tap({320, 44 + 20});
  EXPECT_TRUE(toggle->isOn());
  EXPECT_TRUE(rows->log.empty()) << "the row was not selected";
}

TEST_F(TableViewTest, SwipeLeftOffersDeleteAndItsButtonCommits) {
  auto rows = std::make_shared<Rows>(std::vector<int>{6});
  // The delegate's custom title must appear in the view tree as the delete button's text.
  rows->deleteTitle = "取消收藏";
  rows->lockedRow = 4;
  auto table = makeTable(rows);

  // A 100-point leftward drag with 2 points of vertical drift counts as a horizontal swipe on row
  // 2.
  drag({300, 2 * 44 + 20}, {200, 2 * 44 + 22}, 5, 0.02);
  ASSERT_EQ(table->indexPathForDeleteConfirmation(), (IndexPath{0, 2}));
  auto cell = table->cellForRowAtIndexPath({0, 2});
  // The wait lets the reveal animation finish, and the layout pass puts the button in place before
  // the view tree is dumped.
  wait(0.35);
  window->layoutIfNeeded();
  auto dump = render::dumpViewTree(*window).dump();
  EXPECT_NE(dump.find("取消收藏"), std::string::npos);
  EXPECT_LT(cell->contentView()->frame().x(), -80) << "the content moved aside for the button";
  EXPECT_EQ(table->contentOffset(), (Point{0, 0})) << "a sideways swipe does not scroll";

  // A tap elsewhere puts the button away and selects nothing.
  tap({100, 400});
  EXPECT_EQ(table->indexPathForDeleteConfirmation(), std::nullopt);
  EXPECT_TRUE(rows->log.empty());

  // A row the data source keeps cannot be swiped.
  drag({300, 4 * 44 + 20}, {200, 4 * 44 + 22}, 5, 0.02);
  EXPECT_EQ(table->indexPathForDeleteConfirmation(), std::nullopt);

  drag({300, 2 * 44 + 20}, {200, 2 * 44 + 22}, 5, 0.02);
  wait(0.35);
  window->layoutIfNeeded();
  // This gives the cell's rect in window coordinates. The tap lands 20 points in from its right
  // edge, on the revealed button.
  const Rect button = cell->convertRect(cell->bounds(), nullptr);
  tap({button.maxX() - 20, button.midY()});
  EXPECT_EQ(rows->log, (Log{"commit 0.2"}));
  // Rows removes the row inside commitEditingStyle, so the count drops at once. Its cell then
  // fades out over the next wait.
  EXPECT_EQ(table->numberOfRowsInSection(0), 5);
  wait(0.35);
  EXPECT_EQ(texts(*table), (Log{"0.0", "0.1", "0.3", "0.4", "0.5"}));
}

TEST_F(TableViewTest, ScrollToRowPutsItWhereAsked) {
  auto rows = std::make_shared<Rows>(std::vector<int>{100});
  auto table = makeTable(rows);
  // A top inset of 64 changes the Top and lowest offsets. For example, Top for row 50 gives 50 ×
  // 44 − 64 = 2136.
  table->setContentInset({64, 0, 0, 0});
  const struct {
    ui::TableViewScrollPosition position;
    int row;
    double from, to;
  } cases[] = {
      {ui::TableViewScrollPosition::Top, 50, 0, 50 * 44 - 64},
      {ui::TableViewScrollPosition::Bottom, 50, 0, 51 * 44 - 667},
      {ui::TableViewScrollPosition::None, 50, 0, 51 * 44 - 667},
      {ui::TableViewScrollPosition::None, 5, 0, 0},               // in view already
      {ui::TableViewScrollPosition::Top, 99, 0, 100 * 44 - 667},  // kept inside the content
      {ui::TableViewScrollPosition::Top, 0, 1000, -64},
  };
  // Bottom puts the row's end at the view's end: 51 × 44 − 667 = 1577. None acts like Bottom for a
  // row below the view, and does nothing for a row already in view. Offsets are clamped between
  // −64 and 4400 − 667 = 3733.
  for (const auto& c : cases) {
    table->setContentOffset({0, c.from});
    table->scrollToRowAtIndexPath({0, c.row}, c.position, false);
    EXPECT_EQ(table->contentOffset().y, c.to) << c.row;
  }
  // The animated scroll reaches 30 × 44 − 64 = 1256. Row 28 (1232 to 1276) is then at the view's
  // top, under the inset.
  table->scrollToRowAtIndexPath({0, 30}, ui::TableViewScrollPosition::Top, true);
  wait(0.35);
  EXPECT_EQ(table->contentOffset().y, 30 * 44 - 64);
  EXPECT_EQ(table->indexPathsForVisibleRows().front().row, 28) << "under the inset";
}

// --- The look of a grouped table of setting rows ---------------------------------------------------

// A settings row: a title on the left, a disclosure mark or a switch on the right.
class SettingRow : public ui::TableViewCell {
 public:
  // The requested style is ignored, and every SettingRow is built as Value1.
  SettingRow(ui::TableViewCellStyle, std::string id) : TableViewCell(ui::TableViewCellStyle::Value1, std::move(id)) {
    textLabel()->setFont(gfx::Font::systemFont(13));
    textLabel()->setTextColor(gfx::Color::rgb(152, 144, 138));
  }
  // After the base layout, the separator inset is cleared and the label is pinned at x = 15. Its
  // vertical centring is rounded to whole points.
  void layoutSubviews() override {
    TableViewCell::layoutSubviews();
    setSeparatorInset({});
    auto label = textLabel();
    label->sizeToFit();
    label->setFrame({15, std::round((contentView()->bounds().height() - label->frame().height()) / 2),
                     label->frame().width(), label->frame().height()});
  }
};

class Settings : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  int numberOfSectionsInTableView(ui::TableView&) override { return int(titles.size()); }
  int numberOfRowsInSection(ui::TableView&, int s) override { return int(titles[size_t(s)].size()); }
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const IndexPath& p) override {
    auto cell = table.dequeueReusableCellWithIdentifier("setting", p);
    cell->textLabel()->setText(titles[size_t(p.section)][size_t(p.row)]);
    // Rows in sections 1 and 2 get a new switch each time they are configured, on only for row 0.
    // The else branch clears the accessory view because a reused cell may still carry a switch
    // from another row.
    const bool toggle = p.section == 1 || p.section == 2;
    if (toggle) {
      auto s = std::make_shared<ui::Switch>();
      s->sizeToFit();
      s->setOn(p.row == 0);
      s->setOnTintColor(gfx::Color::rgb(187, 94, 78));
      cell->setAccessoryView(s);
      cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    } else {
      cell->setAccessoryView(nullptr);
      cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    }
    return cell;
  }
  // A header of 0.1 together with a footer of 20 makes sections start 20.1 below the previous
  // section's rows.
  std::optional<double> heightForHeaderInSection(ui::TableView&, int) override { return 0.1; }
  std::optional<double> heightForFooterInSection(ui::TableView&, int) override { return 20; }

  // Six sections hold 3, 2, 2, 2, 4 and 1 rows.
  std::vector<std::vector<std::string>> titles{{"我的收藏", "水印库", "账号绑定"},
                                               {"消息推送", "分享地理位置"},
                                               {"保持水印照片到相册", "分享明信片样式到微信"},
                                               {"帮助", "分享给好友"},
                                               {"去给五星好评", "用户条款", "我要吐槽", "清除缓存"},
                                               {"退出登录"}};
};

TEST_F(TableViewTest, GroupedSettingRowsSnapshot) {
  window->setBackgroundColor(gfx::Color::rgb(226, 224, 220));
  auto settings = std::make_shared<Settings>();
  auto table = std::make_shared<ui::TableView>(Rect(0, 0, 375, 667), ui::TableViewStyle::Grouped);
  table->registerClass<SettingRow>("setting");
  table->setContentInset({64, 0, 0, 0});
  table->setSeparatorColor(gfx::Color::rgb(226, 224, 220));
  table->setTableHeaderView(std::make_shared<ui::View>(Rect(0, 0, 375, 20)));
  table->setDataSource(settings);
  table->setDelegate(settings);
  window->addSubview(table);
  // The row is selected without scrolling, so it shows selected only if it already lies in view.
  table->selectRowAtIndexPath(IndexPath{4, 1}, false, ui::TableViewScrollPosition::None);

  // The PNG is written to scratch space. If KV_SNAPSHOT_DIR is set, it is also copied there.
  const auto path = scratch("snapshots") / "grouped_settings_table.png";
  ASSERT_TRUE(render::renderWindowToPNG(*window, path).ok());
  if (const char* keep = std::getenv("KV_SNAPSHOT_DIR"))
    std::filesystem::copy_file(path, std::filesystem::path(keep) / path.filename(),
                               std::filesystem::copy_options::overwrite_existing);

  // Rows start below the inset and the 20-point header; sections are 20.1 apart.
  EXPECT_EQ(table->contentOffset().y, -64);
  // Row 0 sits below the 20-point table header view plus the 0.1 section header.
  EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}), (Rect(0, 20.1, 375, 44)));
  // 20.1 + 3 × 44 + 20 (footer) + 0.1 (header) = 172.2.
  EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}).y(), 20.1 + 3 * 44 + 20 + 0.1);
  auto image = gfx::Image::fromFile(path);
  ASSERT_TRUE(image.ok()) << image.error().message;
  // Points are doubled to find pixels, because the image is read at two pixels per point.
  auto at = [&](double x, double y) { return (*image)->pixel(int(x * 2), int(y * 2)); };
  EXPECT_EQ(at(200, 64 + 20.1 + 20), (gfx::RGBA{255, 255, 255, 255})) << "a white row";
  // y = 64 + 20.1 + 132 + 10 = 226.1, inside section 0's 20-point footer.
  EXPECT_EQ(at(200, 64 + 20.1 + 3 * 44 + 10), (gfx::RGBA{239, 239, 244, 255})) << "the gap between groups";
  const Rect selected = table->convertRect(table->rectForRowAtIndexPath({4, 1}), nullptr);
  // The selected row's colour is checked only if the row ends above the bottom of the window.
  if (selected.maxY() < 667) {
    EXPECT_EQ(at(200, selected.y() + 5), (gfx::RGBA{217, 217, 217, 255})) << "the selected row";
  }
}

}  // namespace
