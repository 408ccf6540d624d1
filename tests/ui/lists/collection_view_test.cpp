#include "platform/ui/lists/collection_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/run_loop.h"
#include "platform/render/window_renderer.h"
#include "platform/ui/controls/label.h"
#include "tests/ui/touch_fixture.h"

namespace {

using gfx::EdgeInsets;
using gfx::Rect;
using gfx::Size;
using ui::CollectionElementKindSectionFooter;
using ui::CollectionElementKindSectionHeader;
using ui::IndexPath;

// A cell showing one text, filling it.
class TextCell : public ui::CollectionViewCell {
 public:
  explicit TextCell(const Rect& frame) : CollectionViewCell(frame), label(std::make_shared<ui::Label>()) {
    label->setFrame(contentView()->bounds());
    label->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    label->setTextAlignment(gfx::TextAlignment::Center);
    contentView()->addSubview(label);
  }
  std::string className() const override { return "TextCell"; }
  void prepareForReuse() override {
    CollectionViewCell::prepareForReuse();
    ++reuses;
    label->setText("");
  }
  std::shared_ptr<ui::Label> label;
  int reuses = 0;
};

class TextHeader : public ui::CollectionReusableView {
 public:
  explicit TextHeader(const Rect& frame) : CollectionReusableView(frame), label(std::make_shared<ui::Label>()) {
    label->setFrame(bounds());
    label->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    label->setTextAlignment(gfx::TextAlignment::Center);
    addSubview(label);
  }
  std::shared_ptr<ui::Label> label;
};

struct SectionData {
  std::vector<std::string> items;
  std::vector<Size> sizes;  // per item; empty: the layout's item size
  std::optional<EdgeInsets> inset;
  std::optional<double> lineSpacing, interitemSpacing;
  std::optional<Size> header, footer;
};

// Data source and delegate over a table of sections; writes down what it hears.
class Grid : public ui::CollectionViewDataSource, public ui::CollectionViewDelegate {
 public:
  std::vector<SectionData> sections;
  std::vector<std::string> log;
  int cellsMade = 0, headersMade = 0, displayed = 0, scrolls = 0;
  std::optional<gfx::Color> cellColor;

  // Registers the cell and header classes on `cv` and becomes its data source and delegate.
  void attach(const std::shared_ptr<ui::CollectionView>& cv, const std::shared_ptr<Grid>& self) {
    cv->registerCellFactory("Text", [this](const Rect& frame) {
      ++cellsMade;
      return std::make_shared<TextCell>(frame);
    });
    for (auto kind : {CollectionElementKindSectionHeader, CollectionElementKindSectionFooter})
      cv->registerSupplementaryViewFactory(kind, "Heading", [this](const Rect& frame) {
        ++headersMade;
        return std::make_shared<TextHeader>(frame);
      });
    cv->setDataSource(self);
    cv->setDelegate(self);
  }

  int numberOfSectionsInCollectionView(ui::CollectionView&) override { return int(sections.size()); }
  int numberOfItemsInSection(ui::CollectionView&, int s) override { return int(sections[size_t(s)].items.size()); }
  std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& cv, const IndexPath& p) override {
    auto cell = cv.dequeueReusableCellWithReuseIdentifier<TextCell>("Text", p);
    cell->label->setText(sections[size_t(p.section)].items[size_t(p.item())]);
    if (cellColor && !cell->backgroundView()) {
      auto background = std::make_shared<ui::View>();
      background->setBackgroundColor(*cellColor);
      cell->setBackgroundView(background);
      auto selected = std::make_shared<ui::View>();
      selected->setBackgroundColor(gfx::Color::rgb(187, 94, 78));
      cell->setSelectedBackgroundView(selected);
    }
    return cell;
  }
  std::shared_ptr<ui::CollectionReusableView> viewForSupplementaryElementOfKind(ui::CollectionView& cv,
                                                                                std::string_view kind,
                                                                                const IndexPath& p) override {
    auto view = cv.dequeueReusableSupplementaryViewOfKind<TextHeader>(kind, "Heading", p);
    const bool header = kind == CollectionElementKindSectionHeader;
    view->label->setText((header ? "Header " : "Footer ") + std::to_string(p.section));
    return view;
  }

  void didSelectItemAtIndexPath(ui::CollectionView&, const IndexPath& p) override {
    log.push_back("select " + name(p));
  }
  void didDeselectItemAtIndexPath(ui::CollectionView&, const IndexPath& p) override {
    log.push_back("deselect " + name(p));
  }
  void willDisplayCell(ui::CollectionView&, ui::CollectionViewCell&, const IndexPath&) override { ++displayed; }
  void scrollViewDidScroll(ui::ScrollView&) override { ++scrolls; }

  std::optional<Size> sizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                             const IndexPath& p) override {
    const auto& sizes = sections[size_t(p.section)].sizes;
    if (sizes.empty()) return std::nullopt;
    return sizes[size_t(p.item()) % sizes.size()];
  }
  std::optional<EdgeInsets> insetForSectionAtIndex(ui::CollectionView&, ui::CollectionViewFlowLayout&, int s) override {
    return sections[size_t(s)].inset;
  }
  std::optional<double> minimumLineSpacingForSectionAtIndex(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                                            int s) override {
    return sections[size_t(s)].lineSpacing;
  }
  std::optional<double> minimumInteritemSpacingForSectionAtIndex(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                                                 int s) override {
    return sections[size_t(s)].interitemSpacing;
  }
  std::optional<Size> referenceSizeForHeaderInSection(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                                      int s) override {
    return sections[size_t(s)].header;
  }
  std::optional<Size> referenceSizeForFooterInSection(ui::CollectionView&, ui::CollectionViewFlowLayout&,
                                                      int s) override {
    return sections[size_t(s)].footer;
  }

  static std::string name(IndexPath p) { return std::to_string(p.section) + "." + std::to_string(p.item()); }
};

std::vector<std::string> texts(const std::string& prefix, int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back(prefix + std::to_string(i));
  return out;
}

class CollectionViewTest : public kvtest::TouchTest {
 protected:
  // A collection view over the whole window, driven by `grid`.
  void build(Rect frame = Rect(0, 0, 375, 667), bool horizontal = false) {
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    if (horizontal) layout->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
    cv = std::make_shared<ui::CollectionView>(frame, layout);
    cv->setBackgroundColor(gfx::Color::rgb(226, 224, 220));
    grid->attach(cv, grid);
    window->addSubview(cv);
    window->layoutIfNeeded();
  }

  std::string textOf(const std::shared_ptr<ui::CollectionViewCell>& cell) {
    return std::static_pointer_cast<TextCell>(cell)->label->text();
  }

  // The cells that are subviews of the collection view.
  std::vector<std::shared_ptr<TextCell>> cellSubviews() {
    std::vector<std::shared_ptr<TextCell>> out;
    for (const auto& v : cv->subviews())
      if (auto c = std::dynamic_pointer_cast<TextCell>(v)) out.push_back(c);
    return out;
  }

  // Every visible cell sits where the layout puts its item, shows its item, and exactly the
  // items overlapping the bounds have cells.
  void expectConsistent() {
    std::set<IndexPath> expected;
    for (const auto& a : cv->collectionViewLayout()->layoutAttributesForElementsInRect(cv->bounds()))
      if (a.isCell()) expected.insert(a.indexPath);
    const auto paths = cv->indexPathsForVisibleItems();
    EXPECT_EQ(expected, std::set<IndexPath>(paths.begin(), paths.end()));
    for (IndexPath p : paths) {
      auto cell = cv->cellForItemAtIndexPath(p);
      ASSERT_TRUE(cell);
      EXPECT_EQ(cv->layoutAttributesForItemAtIndexPath(p)->frame, cell->frame()) << Grid::name(p);
      EXPECT_EQ(grid->sections[size_t(p.section)].items[size_t(p.item())], textOf(cell)) << Grid::name(p);
      EXPECT_EQ(cv.get(), cell->superview());
    }
  }

  std::shared_ptr<Grid> grid = std::make_shared<Grid>();
  std::shared_ptr<ui::CollectionView> cv;
};

// Three sections answered by the delegate: a grid under a heading, mixed sizes with a heading
// and a footer, full-width cards.
std::vector<SectionData> threeGridSections() {
  return {
      {texts("a", 4), {{110, 150}}, EdgeInsets{0, 10, 10, 10}, 10, 10, Size{375, 35}, Size{}},
      {texts("b", 4),
       {{200, 50}, {100, 80}, {300, 40}, {50, 50}},
       EdgeInsets{10, 0, 10, 0},
       5,
       10,
       Size{375, 40},
       Size{375, 30}},
      {texts("c", 2), {{355, 120}}, EdgeInsets{10, 0, 10, 0}, 20, 10, Size{375, 0}, std::nullopt},
  };
}

TEST_F(CollectionViewTest, ThreeSectionsWithHeadersSitAtTheFlowLayoutFrames) {
  grid->sections = threeGridSections();
  build(Rect(0, 0, 375, 900));  // tall enough to show everything

  struct Expected {
    IndexPath path;
    Rect frame;
  };
  const Expected cells[] = {
      {{0, 0}, {10, 35, 110, 150}},  {{0, 1}, {132.5, 35, 110, 150}}, {{0, 2}, {255, 35, 110, 150}},
      {{0, 3}, {10, 195, 110, 150}}, {{1, 0}, {0, 420, 200, 50}},     {{1, 1}, {275, 405, 100, 80}},
      {{1, 2}, {0, 495, 300, 40}},   {{1, 3}, {325, 490, 50, 50}},    {{2, 0}, {10, 590, 355, 120}},
      {{2, 1}, {10, 730, 355, 120}},
  };
  ASSERT_EQ(std::size(cells), cv->visibleCells().size());
  for (const auto& e : cells) {
    auto cell = cv->cellForItemAtIndexPath(e.path);
    ASSERT_TRUE(cell) << Grid::name(e.path);
    EXPECT_EQ(e.frame, cell->frame()) << Grid::name(e.path);
    EXPECT_EQ(e.frame, cv->layoutAttributesForItemAtIndexPath(e.path)->frame);
    EXPECT_EQ(grid->sections[size_t(e.path.section)].items[size_t(e.path.item())], textOf(cell));
  }

  struct Heading {
    std::string_view kind;
    int section;
    std::optional<Rect> frame;
  };
  const Heading headings[] = {
      {CollectionElementKindSectionHeader, 0, Rect(0, 0, 375, 35)},
      {CollectionElementKindSectionHeader, 1, Rect(0, 355, 375, 40)},
      {CollectionElementKindSectionFooter, 1, Rect(0, 550, 375, 30)},
      {CollectionElementKindSectionHeader, 2, std::nullopt},  // zero height: none
      {CollectionElementKindSectionFooter, 0, std::nullopt},
  };
  for (const auto& h : headings) {
    auto view = cv->supplementaryViewForElementKind(h.kind, {h.section, 0});
    ASSERT_EQ(h.frame.has_value(), view != nullptr) << h.kind << " " << h.section;
    if (!view) continue;
    EXPECT_EQ(*h.frame, view->frame());
    EXPECT_EQ(h.kind == CollectionElementKindSectionHeader ? "Header " + std::to_string(h.section)
                                                           : "Footer " + std::to_string(h.section),
              std::static_pointer_cast<TextHeader>(view)->label->text());
  }
  EXPECT_EQ(Size(375, 860), cv->contentSize());
  EXPECT_EQ(3, grid->headersMade);
  EXPECT_EQ(10, grid->displayed);

  // Points to items: a cell, the gap between columns, a header.
  EXPECT_EQ((IndexPath{0, 1}), cv->indexPathForItemAtPoint({140, 100}));
  EXPECT_FALSE(cv->indexPathForItemAtPoint({125, 100}));
  EXPECT_FALSE(cv->indexPathForItemAtPoint({100, 10}));
}

TEST_F(CollectionViewTest, HorizontalStripScrollsAlongItsRow) {
  grid->sections = {{texts("f", 10), {{100, 145}}, EdgeInsets{15, 10, 0, 10}, 10, 10, std::nullopt, std::nullopt}};
  build(Rect(0, 100, 375, 160), /*horizontal=*/true);
  EXPECT_EQ(Size(1110, 160), cv->contentSize());
  EXPECT_EQ((std::vector<IndexPath>{{0, 0}, {0, 1}, {0, 2}, {0, 3}}), cv->indexPathsForVisibleItems());
  EXPECT_EQ(Rect(120, 15, 100, 145), cv->cellForItemAtIndexPath({0, 1})->frame());
  expectConsistent();

  cv->scrollToItemAtIndexPath({0, 9}, ui::CollectionViewScrollPosition::Right, false);
  EXPECT_EQ(gfx::Point(725, 0), cv->contentOffset());
  EXPECT_EQ(1, grid->scrolls);  // the list's delegate is its scroll delegate
  EXPECT_EQ((std::vector<IndexPath>{{0, 6}, {0, 7}, {0, 8}, {0, 9}}), cv->indexPathsForVisibleItems());
  expectConsistent();
  cv->scrollToItemAtIndexPath({0, 5}, ui::CollectionViewScrollPosition::CenteredHorizontally, false);
  EXPECT_EQ(gfx::Point(422.5, 0), cv->contentOffset());  // item 5 spans 560-660, centred in 375

  // A finger dragging to the right brings earlier items back.
  drag({300, 180}, {350, 180}, 5);
  wait(3);
  EXPECT_LT(cv->contentOffset().x, 422.5);
  expectConsistent();
}

// A grid that remembers each cell it gave and how often each item was asked.
class AskedGrid : public Grid {
 public:
  std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& cv, const IndexPath& p) override {
    auto cell = Grid::cellForItemAtIndexPath(cv, p);
    ++asked[p];
    given[p] = cell;
    return cell;
  }
  std::map<IndexPath, int> asked;
  std::map<IndexPath, std::weak_ptr<ui::CollectionViewCell>> given;
};

TEST_F(CollectionViewTest, ItemsAheadOfTheScrollArePreparedOnceAndShownWithTheSameCell) {
  auto asked = std::make_shared<AskedGrid>();
  grid = asked;
  grid->sections = {{texts("f", 10), {{100, 145}}, EdgeInsets{15, 10, 0, 10}, 10, 10, std::nullopt, std::nullopt}};
  build(Rect(0, 100, 375, 160), /*horizontal=*/true);
  EXPECT_EQ(asked->asked.size(), 4u) << "nothing is made ahead while resting";

  // Right by 100: items 0-4 in view, item 5 (560-660) within half a screen past the edge.
  cv->setContentOffset({100, 0});
  EXPECT_EQ((std::vector<IndexPath>{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}), cv->indexPathsForVisibleItems());
  EXPECT_EQ(5u, cellSubviews().size());
  EXPECT_EQ(5, grid->displayed);
  const std::map<IndexPath, int> once{{{0, 0}, 1}, {{0, 1}, 1}, {{0, 2}, 1}, {{0, 3}, 1}, {{0, 4}, 1}, {{0, 5}, 1}};
  EXPECT_EQ(once, asked->asked);
  auto ahead = std::static_pointer_cast<TextCell>(asked->given[IndexPath::forItem(5, 0)].lock());
  ASSERT_TRUE(ahead);
  EXPECT_FALSE(cv->cellForItemAtIndexPath({0, 5}));
  EXPECT_EQ(Rect(560, 15, 100, 145), ahead->frame());
  EXPECT_EQ("f5", ahead->label->text());
  expectConsistent();

  // Item 5 comes into view in the cell made for it, told to the delegate then, not asked again.
  cv->setContentOffset({300, 0});
  EXPECT_EQ(ahead, cv->cellForItemAtIndexPath({0, 5}));
  EXPECT_EQ(1, asked->asked[IndexPath::forItem(5, 0)]);
  EXPECT_EQ(cellSubviews().size(), cv->visibleCells().size());
  expectConsistent();

  // Turning back: the items made ahead on the right go back to be reused, none is made anew.
  const int made = grid->cellsMade;
  cv->setContentOffset({250, 0});
  cv->setContentOffset({0, 0});
  EXPECT_EQ(made, grid->cellsMade);
  expectConsistent();

  // A reload drops what was made ahead: the item is asked again, against the new data.
  cv->setContentOffset({100, 0});
  grid->sections[0].items[5] = "new";
  cv->reloadData();
  window->layoutIfNeeded();
  cv->setContentOffset({300, 0});
  EXPECT_EQ("new", std::static_pointer_cast<TextCell>(cv->cellForItemAtIndexPath({0, 5}))->label->text());
}

TEST_F(CollectionViewTest, OnlyVisibleCellsExistAndAreReusedWhileScrolling) {
  // 1000 items in three columns of 110 x 150, one line every 160 points, under a bar of 64.
  grid->sections = {{texts("item", 1000), {{110, 150}}, EdgeInsets{0, 10, 0, 10}, 10, 10, Size{375, 30}, std::nullopt},
                    {texts("more", 30), {{110, 150}}, EdgeInsets{0, 10, 0, 10}, 10, 10, Size{375, 30}, std::nullopt}};
  build();
  cv->setContentInset({64, 0, 49, 0});
  window->layoutIfNeeded();
  EXPECT_EQ(gfx::Point(0, -64), cv->contentOffset());
  // Lines at 30, 190, 350, 510 start above 603 (667 - 64): 12 cells.
  EXPECT_EQ(12u, cv->visibleCells().size());
  EXPECT_EQ(12u, cellSubviews().size());
  EXPECT_EQ(Rect(10, 30, 110, 150), cv->cellForItemAtIndexPath({0, 0})->frame());
  expectConsistent();
  const int madeAtStart = grid->cellsMade;

  // Step through the whole list: cells come and go, but never more than a screenful (six
  // lines touched by 667 points) and half a screen made ahead (up to four lines) is made.
  const double end = cv->maximumContentOffset().y;
  for (double y = -64; y < end; y += 97) {
    cv->setContentOffset({0, y});
    ASSERT_LE(cellSubviews().size(), 18u);
  }
  cv->setContentOffset({0, end});
  expectConsistent();
  EXPECT_GT(grid->cellsMade, madeAtStart);
  EXPECT_LE(grid->cellsMade, 18 + 12);
  EXPECT_TRUE(cv->cellForItemAtIndexPath({1, 29}));
  EXPECT_FALSE(cv->cellForItemAtIndexPath({0, 0}));
  EXPECT_LE(grid->headersMade, 2);
  EXPECT_GT(std::static_pointer_cast<TextCell>(cv->visibleCells().front())->reuses, 0);

  // A flick of the finger scrolls on by itself; the cells follow each step of the motion.
  cv->setContentOffset({0, 3000});
  drag({200, 500}, {200, 200}, 6);
  for (int i = 0; i < 30; ++i) {
    wait(0.1);
    expectConsistent();
  }
  EXPECT_GT(cv->contentOffset().y, 3300);
  EXPECT_EQ(cellSubviews().size(), cv->visibleCells().size());
}

TEST_F(CollectionViewTest, BatchUpdatesMoveTheViewsAndEndAtTheExactLayout) {
  grid->sections = {{{"A", "B", "C", "D", "E", "F"}, {{110, 150}}, EdgeInsets{0, 10, 0, 10}, 10, 10, Size{375, 30}, {}},
                    {{"P", "Q", "R"}, {{110, 150}}, EdgeInsets{0, 10, 0, 10}, 10, 10, Size{375, 30}, {}}};
  build();
  auto cellOf = [&](const std::string& text) -> std::shared_ptr<ui::CollectionViewCell> {
    for (const auto& c : cv->visibleCells())
      if (textOf(c) == text) return c;
    return nullptr;
  };
  auto a = cellOf("A"), c = cellOf("C"), d = cellOf("D"), e = cellOf("E"), f = cellOf("F");
  ASSERT_TRUE(a && c && d && e && f);
  cv->selectItemAtIndexPath(IndexPath{0, 3}, false, ui::CollectionViewScrollPosition::None);  // D

  // Delete B, reload E, insert X at the front and Y before D.
  int completions = 0;
  bool finishedFlag = false;
  auto status = cv->performBatchUpdates(
      [&] {
        grid->sections[0].items = {"X", "A", "C", "Y", "D", "E'", "F"};
        EXPECT_TRUE(cv->deleteItemsAtIndexPaths({{0, 1}}).ok());
        EXPECT_TRUE(cv->reloadItemsAtIndexPaths({{0, 4}}).ok());
        EXPECT_TRUE(cv->insertItemsAtIndexPaths({{0, 0}, {0, 3}}).ok());
      },
      [&](bool finished) {
        ++completions;
        finishedFlag = finished;
      });
  ASSERT_TRUE(status.ok()) << status.error().message;
  EXPECT_EQ(0, completions);  // never inside the call
  EXPECT_EQ(7, cv->numberOfItemsInSection(0));
  expectConsistent();  // final frames at once
  // The items that stayed kept their cells; the reloaded one got a fresh one.
  EXPECT_EQ(a, cv->cellForItemAtIndexPath({0, 1}));
  EXPECT_EQ(c, cv->cellForItemAtIndexPath({0, 2}));
  EXPECT_EQ(d, cv->cellForItemAtIndexPath({0, 4}));
  EXPECT_EQ(f, cv->cellForItemAtIndexPath({0, 6}));
  EXPECT_NE(e, cv->cellForItemAtIndexPath({0, 5}));
  EXPECT_EQ(Rect(132.5, 190, 110, 150), d->frame());
  // The selection went with D.
  EXPECT_EQ((std::vector<IndexPath>{{0, 4}}), cv->indexPathsForSelectedItems());
  EXPECT_TRUE(d->isSelected());
  // Section 1 moved down a line.
  EXPECT_EQ(Rect(0, 500, 375, 30),
            cv->supplementaryViewForElementKind(CollectionElementKindSectionHeader, {1, 0})->frame());

  // The deleted and replaced cells fade out, then leave the tree.
  EXPECT_GT(cellSubviews().size(), cv->visibleCells().size());
  wait(ui::CollectionView::kUpdateDuration + 0.01);
  EXPECT_EQ(1, completions);
  EXPECT_TRUE(finishedFlag);
  EXPECT_EQ(cellSubviews().size(), cv->visibleCells().size());
  for (const auto& cell : cv->visibleCells()) EXPECT_EQ(1.0, cell->alpha());

  // Sections: drop the first, add one at the end.
  grid->sections.erase(grid->sections.begin());
  grid->sections.push_back({{"Z"}, {{110, 150}}, EdgeInsets{0, 10, 0, 10}, 10, 10, Size{375, 30}, {}});
  ASSERT_TRUE(cv->performBatchUpdates([&] {
                  EXPECT_TRUE(cv->deleteSections({0}).ok());
                  EXPECT_TRUE(cv->insertSections({1}).ok());
                }).ok());
  EXPECT_EQ(2, cv->numberOfSections());
  EXPECT_TRUE(cv->indexPathsForSelectedItems().empty());  // D went with its section
  expectConsistent();
  EXPECT_EQ("Header 1", std::static_pointer_cast<TextHeader>(
                            cv->supplementaryViewForElementKind(CollectionElementKindSectionHeader, {1, 0}))
                            ->label->text());

  // A load-more append outside a batch keeps the offset and the cells shown.
  grid->sections[1].items = texts("z", 30);
  cv->reloadData();
  cv->setContentOffset({0, 400});
  const auto before = cv->visibleCells();
  grid->sections[1].items.insert(grid->sections[1].items.end(), {"z30", "z31"});
  ASSERT_TRUE(cv->insertItemsAtIndexPaths({{1, 30}, {1, 31}}).ok());
  EXPECT_EQ(gfx::Point(0, 400), cv->contentOffset());
  EXPECT_EQ(before, cv->visibleCells());
  expectConsistent();
  // Reloading a section asks it again.
  grid->sections[0].items = {"P'", "Q'"};
  ASSERT_TRUE(cv->reloadSections({0}).ok());
  expectConsistent();
}

TEST_F(CollectionViewTest, UpdatesThatDoNotMatchTheDataSourceFailAndReload) {
  grid->sections = {{texts("a", 5), {{110, 150}}, {}, {}, {}, {}, {}}};
  build();
  struct Case {
    const char* name;
    std::vector<std::string> items;  // the data source after the change
    std::function<fnd::Status()> update;
  };
  const Case cases[] = {
      {"insert without new data", texts("a", 5),
       [&] {
         return cv->insertItemsAtIndexPaths({{0, 5}});
       }},
      {"delete out of range", texts("a", 4),
       [&] {
         return cv->deleteItemsAtIndexPaths({{0, 9}});
       }},
      {"section out of range", texts("a", 5), [&] { return cv->reloadSections({3}); }},
      {"count off by one", texts("b", 7),
       [&] {
         return cv->insertItemsAtIndexPaths({{0, 0}});
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    grid->sections[0].items = c.items;
    const fnd::Status status = c.update();
    EXPECT_FALSE(status.ok());
    EXPECT_EQ("ui.collection_view", status.error().domain);
    // What shows is the data source's truth.
    EXPECT_EQ(int(c.items.size()), cv->numberOfItemsInSection(0));
    expectConsistent();
    wait(0.5);
  }
}

TEST_F(CollectionViewTest, TapSelectsAndADragDoesNot) {
  grid->sections = {{texts("t", 60), {{110, 150}}, EdgeInsets{0, 10, 0, 10}, 10, 10, std::nullopt, std::nullopt}};
  build();
  // Item 4 is the middle of the second line: (132.5, 160) 110 x 150.
  down({180, 230});
  auto cell = cv->cellForItemAtIndexPath({0, 4});
  EXPECT_TRUE(cell->isHighlighted());
  wait(0.05);
  up({180, 230});
  EXPECT_FALSE(cell->isHighlighted());
  EXPECT_TRUE(cell->isSelected());
  EXPECT_EQ((std::vector<std::string>{"select 0.4"}), grid->log);

  wait(1);
  tap({50, 50});
  EXPECT_EQ((std::vector<std::string>{"select 0.4", "deselect 0.4", "select 0.0"}), grid->log);
  EXPECT_FALSE(cell->isSelected());
  EXPECT_EQ((std::vector<IndexPath>{{0, 0}}), cv->indexPathsForSelectedItems());

  // The gap between two columns selects nothing; neither does a drag that starts on a cell.
  wait(1);
  tap({126, 50});
  drag({300, 400}, {300, 200}, 8);
  wait(3);
  EXPECT_EQ(3u, grid->log.size());
  for (const auto& c : cv->visibleCells()) EXPECT_FALSE(c->isHighlighted());
}

TEST_F(CollectionViewTest, SelectingFromCodeScrollsAndSurvivesReuse) {
  grid->sections = {{texts("s", 90), {{110, 150}}, EdgeInsets{0, 10, 0, 10}, 10, 10, std::nullopt, std::nullopt}};
  build();
  cv->setContentInset({64, 0, 49, 0});

  // Item 40 lies on line 13: y = 2080 to 2230. Centred in the 554 points between the bars.
  cv->selectItemAtIndexPath(IndexPath{0, 40}, false, ui::CollectionViewScrollPosition::CenteredVertically);
  EXPECT_EQ(gfx::Point(0, 2155 - 64 - 277), cv->contentOffset());
  EXPECT_TRUE(cv->cellForItemAtIndexPath({0, 40})->isSelected());
  EXPECT_TRUE(grid->log.empty());  // the delegate is not told

  cv->scrollToItemAtIndexPath({0, 40}, ui::CollectionViewScrollPosition::Top, false);
  EXPECT_EQ(gfx::Point(0, 2080 - 64), cv->contentOffset());
  cv->scrollToItemAtIndexPath({0, 40}, ui::CollectionViewScrollPosition::Bottom, true);
  wait(ui::ScrollView::kAnimationDuration + 0.05);
  EXPECT_EQ(gfx::Point(0, 2230 - 667 + 49), cv->contentOffset());
  cv->scrollToItemAtIndexPath({0, 89}, ui::CollectionViewScrollPosition::Top, false);  // clamped at the end
  EXPECT_EQ(cv->maximumContentOffset(), cv->contentOffset());

  // Scrolled away and back, the item's (reused) cell shows the selection again; others do not.
  cv->scrollToItemAtIndexPath({0, 40}, ui::CollectionViewScrollPosition::Top, false);
  for (const auto& c : cv->visibleCells()) EXPECT_EQ(c == cv->cellForItemAtIndexPath({0, 40}), c->isSelected());
  cv->deselectItemAtIndexPath({0, 40}, false);
  EXPECT_FALSE(cv->cellForItemAtIndexPath({0, 40})->isSelected());
  EXPECT_TRUE(cv->indexPathsForSelectedItems().empty());

  // Out of range: nothing.
  cv->selectItemAtIndexPath(IndexPath{0, 90}, false, ui::CollectionViewScrollPosition::Top);
  cv->selectItemAtIndexPath(IndexPath{1, 0}, false, ui::CollectionViewScrollPosition::Top);
  EXPECT_TRUE(cv->indexPathsForSelectedItems().empty());
  cv->selectItemAtIndexPath(IndexPath{0, 41}, false, ui::CollectionViewScrollPosition::None);
  cv->selectItemAtIndexPath(std::nullopt, false, ui::CollectionViewScrollPosition::None);
  EXPECT_TRUE(cv->indexPathsForSelectedItems().empty());
  // Reloading clears the selection.
  cv->selectItemAtIndexPath(IndexPath{0, 41}, false, ui::CollectionViewScrollPosition::None);
  cv->reloadData();
  EXPECT_TRUE(cv->indexPathsForSelectedItems().empty());
  expectConsistent();
}

TEST_F(CollectionViewTest, CellBackgroundsFollowSelectionAndReuseResetsThem) {
  auto cell = std::make_shared<ui::CollectionViewCell>(Rect(0, 0, 100, 50));
  auto background = std::make_shared<ui::View>();
  auto selectedBackground = std::make_shared<ui::View>();
  cell->setBackgroundView(background);
  cell->setSelectedBackgroundView(selectedBackground);
  // Back to front: background, selected background, content.
  ASSERT_EQ(3u, cell->subviews().size());
  EXPECT_EQ(background, cell->subviews()[0]);
  EXPECT_EQ(selectedBackground, cell->subviews()[1]);
  EXPECT_EQ(cell->contentView(), cell->subviews()[2]);
  EXPECT_TRUE(selectedBackground->isHidden());
  cell->setHighlighted(true);
  EXPECT_FALSE(selectedBackground->isHidden());
  cell->setHighlighted(false);
  cell->setSelected(true);
  EXPECT_FALSE(selectedBackground->isHidden());

  cell->setFrame(Rect(0, 0, 200, 80));
  cell->layoutIfNeeded();
  for (const auto& v : cell->subviews()) EXPECT_EQ(Rect(0, 0, 200, 80), v->frame());

  cell->prepareForReuse();
  EXPECT_FALSE(cell->isSelected());
  EXPECT_TRUE(selectedBackground->isHidden());
  cell->setBackgroundView(nullptr);
  EXPECT_EQ(nullptr, background->superview());
}

TEST_F(CollectionViewTest, SnapshotOfAGridWithHeaders) {
  // Three columns of tiles, w = floor((W - 40) / 3 * 1000) / 1000, 1.4 w tall, in sections
  // under centred headings; one item selected (its cell shows its selected background).
  const double w = std::floor((375.0 - 40) / 3 * 1000) / 1000;
  for (int s = 0; s < 3; ++s)
    grid->sections.push_back({texts(std::string(1, char('A' + s)), s == 1 ? 2 : 4),
                              {{w, 1.4 * w}},
                              EdgeInsets{0, 10, 10, 10},
                              10,
                              10,
                              Size{375, 35},
                              std::nullopt});
  grid->cellColor = gfx::Color::rgb(255, 255, 255);
  build();
  cv->setContentInset({20, 0, 0, 0});
  window->layoutIfNeeded();
  cv->selectItemAtIndexPath(IndexPath{0, 1}, false, ui::CollectionViewScrollPosition::None);

  const auto path = scratch("snapshots") / "collection_grid.png";
  ASSERT_TRUE(render::renderWindowToPNG(*window, path).ok());
  if (const char* keep = std::getenv("KV_SNAPSHOT_DIR"))
    std::filesystem::copy_file(path, std::filesystem::path(keep) / "collection_grid.png",
                               std::filesystem::copy_options::overwrite_existing);
  auto image = gfx::Image::fromFile(path, 2);
  ASSERT_TRUE(image.ok()) << image.error().message;
  auto at = [&](double x, double y) { return (*image)->pixel(int(x * 2), int(y * 2)); };
  // Tiles are white, the gaps and the margins the list's colour, the selected tile red-brown.
  EXPECT_EQ((gfx::RGBA{255, 255, 255, 255}), at(15, 60));
  EXPECT_EQ((gfx::RGBA{226, 224, 220, 255}), at(5, 60));
  EXPECT_EQ((gfx::RGBA{226, 224, 220, 255}), at(126, 60));
  EXPECT_EQ((gfx::RGBA{187, 94, 78, 255}), at(140, 60));
  // The second section's two tiles keep to the first two columns; the third is empty.
  const double y2 = 20 + 35 + 2 * 1.4 * w + 10 + 10 + 35 + 20;
  EXPECT_EQ((gfx::RGBA{255, 255, 255, 255}), at(140, y2));
  EXPECT_EQ((gfx::RGBA{226, 224, 220, 255}), at(300, y2));
}

}  // namespace
