#include "platform/ui/lists/collection_view_flow_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace {

using gfx::EdgeInsets;
using gfx::Rect;
using gfx::Size;
using ui::CollectionViewFlowLayout;
using ui::CollectionViewScrollDirection;
using ui::IndexPath;

// One section's answers; an unset field leaves the layout's own value.
struct SectionSpec {
  std::vector<Size> items;  // one size per item
  std::optional<EdgeInsets> inset;
  std::optional<double> lineSpacing, interitemSpacing;
  std::optional<Size> header, footer;
};

// Content that answers from a table of sections and counts the questions it gets.
struct TableContent : ui::FlowLayoutContent {
  Size viewport{375, 667};
  std::vector<SectionSpec> sections;
  mutable int questions = 0;

  Size flowViewportSize() const override { return viewport; }
  int flowNumberOfSections() const override { return int(sections.size()); }
  int flowNumberOfItems(int s) const override {
    ++questions;
    return int(sections[size_t(s)].items.size());
  }
  std::optional<Size> flowSizeForItem(const IndexPath& p) const override {
    return sections[size_t(p.section)].items[size_t(p.item())];
  }
  std::optional<EdgeInsets> flowInsetForSection(int s) const override { return sections[size_t(s)].inset; }
  std::optional<double> flowMinimumLineSpacing(int s) const override { return sections[size_t(s)].lineSpacing; }
  std::optional<double> flowMinimumInteritemSpacing(int s) const override {
    return sections[size_t(s)].interitemSpacing;
  }
  std::optional<Size> flowReferenceSizeForHeader(int s) const override { return sections[size_t(s)].header; }
  std::optional<Size> flowReferenceSizeForFooter(int s) const override { return sections[size_t(s)].footer; }
};

std::vector<Size> repeat(Size s, int n) { return std::vector<Size>(size_t(n), s); }

void expectRect(const Rect& expected, const std::optional<Rect>& actual, const std::string& what) {
  ASSERT_TRUE(actual.has_value()) << what;
  EXPECT_NEAR(expected.x(), actual->x(), 1e-9) << what;
  EXPECT_NEAR(expected.y(), actual->y(), 1e-9) << what;
  EXPECT_NEAR(expected.width(), actual->width(), 1e-9) << what;
  EXPECT_NEAR(expected.height(), actual->height(), 1e-9) << what;
}

std::optional<Rect> itemFrame(const CollectionViewFlowLayout& layout, int section, int item) {
  auto a = layout.layoutAttributesForItem({section, item});
  return a ? std::optional<Rect>(a->frame) : std::nullopt;
}

std::optional<Rect> supplementaryFrame(const CollectionViewFlowLayout& layout, std::string_view kind, int section) {
  auto a = layout.layoutAttributesForSupplementaryView(kind, {section, 0});
  return a ? std::optional<Rect>(a->frame) : std::nullopt;
}

// Three sections as the app's lists answer them: a grid with a heading, mixed sizes with a
// heading and a footer, and full-width cards.
TableContent threeSections() {
  TableContent c;
  c.sections = {
      {repeat({110, 150}, 4), EdgeInsets{0, 10, 10, 10}, 10, 10, Size{375, 35}, Size{}},
      {{{200, 50}, {100, 80}, {300, 40}, {50, 50}}, EdgeInsets{10, 0, 10, 0}, 5, 10, Size{375, 40}, Size{375, 30}},
      {repeat({355, 120}, 2), EdgeInsets{10, 0, 10, 0}, 20, 10, Size{375, 0}, std::nullopt},
  };
  return c;
}

TEST(CollectionViewFlowLayout, ThreeSectionsWithDelegateAnswersLandOnTheirFrames) {
  TableContent content = threeSections();
  CollectionViewFlowLayout layout;
  layout.prepare(content);

  struct Expected {
    int section, item;
    Rect frame;
  };
  const Expected items[] = {
      // A 3-column grid: 5 points left over spread between the items; the lone item of the
      // last line keeps to the first column.
      {0, 0, {10, 35, 110, 150}},
      {0, 1, {132.5, 35, 110, 150}},
      {0, 2, {255, 35, 110, 150}},
      {0, 3, {10, 195, 110, 150}},
      // Lines as tall as their tallest item, smaller items centred in them; the two items of
      // each line reach from edge to edge.
      {1, 0, {0, 420, 200, 50}},
      {1, 1, {275, 405, 100, 80}},
      {1, 2, {0, 495, 300, 40}},
      {1, 3, {325, 490, 50, 50}},
      // One card per line, centred.
      {2, 0, {10, 590, 355, 120}},
      {2, 1, {10, 730, 355, 120}},
  };
  for (const auto& e : items)
    expectRect(e.frame, itemFrame(layout, e.section, e.item),
               "item " + std::to_string(e.section) + "." + std::to_string(e.item));

  using ui::CollectionElementKindSectionFooter;
  using ui::CollectionElementKindSectionHeader;
  expectRect({0, 0, 375, 35}, supplementaryFrame(layout, CollectionElementKindSectionHeader, 0), "header 0");
  expectRect({0, 355, 375, 40}, supplementaryFrame(layout, CollectionElementKindSectionHeader, 1), "header 1");
  expectRect({0, 550, 375, 30}, supplementaryFrame(layout, CollectionElementKindSectionFooter, 1), "footer 1");
  // Zero height: no header; no size at all: no footer.
  EXPECT_FALSE(supplementaryFrame(layout, CollectionElementKindSectionHeader, 2));
  EXPECT_FALSE(supplementaryFrame(layout, CollectionElementKindSectionFooter, 0));
  EXPECT_FALSE(supplementaryFrame(layout, "OtherKind", 0));

  expectRect({0, 0, 375, 355}, layout.frameOfSection(0), "section 0");
  expectRect({0, 355, 375, 225}, layout.frameOfSection(1), "section 1");
  expectRect({0, 580, 375, 280}, layout.frameOfSection(2), "section 2");
  EXPECT_EQ(Size(375, 860), layout.contentSize());
  EXPECT_FALSE(layout.layoutAttributesForItem({0, 4}));
  EXPECT_FALSE(layout.layoutAttributesForItem({3, 0}));
  EXPECT_FALSE(layout.layoutAttributesForItem({-1, 0}));
}

TEST(CollectionViewFlowLayout, LayoutValuesApplyWhereTheContentGivesNone) {
  TableContent content;
  content.viewport = {320, 480};
  content.sections = {{repeat({50, 50}, 7), {}, {}, {}, {}, {}}};  // default 10 / 10 spacing
  CollectionViewFlowLayout layout;
  layout.setSectionInset({5, 5, 5, 5});
  layout.setHeaderReferenceSize({0, 20});
  layout.prepare(content);
  // 310 wide: five items of 50 with 10 between use 290; 20 left over, 5 more per gap.
  expectRect({5, 25, 50, 50}, itemFrame(layout, 0, 0), "first");
  expectRect({70, 25, 50, 50}, itemFrame(layout, 0, 1), "second");
  expectRect({265, 25, 50, 50}, itemFrame(layout, 0, 4), "fifth");
  expectRect({5, 85, 50, 50}, itemFrame(layout, 0, 5), "sixth, next line");
  expectRect({70, 85, 50, 50}, itemFrame(layout, 0, 6), "seventh, in the second column");
  expectRect({0, 0, 320, 20}, supplementaryFrame(layout, ui::CollectionElementKindSectionHeader, 0), "header");
  EXPECT_EQ(Size(320, 140), layout.contentSize());
}

TEST(CollectionViewFlowLayout, LineEdgeCases) {
  struct Case {
    const char* name;
    SectionSpec section;
    std::vector<Rect> frames;
    double contentHeight;
  };
  const Case cases[] = {
      // Widths from a division by three still make three columns.
      {"thirds fit",
       {repeat({355.0 / 3 - 20.0 / 3, 10}, 3), EdgeInsets{0, 10, 0, 10}, 0, 10, {}, {}},
       {{10, 0, 355.0 / 3 - 20.0 / 3, 10},
        {10 + 355.0 / 3 + 10.0 / 3, 0, 355.0 / 3 - 20.0 / 3, 10},
        {375 - 10 - (355.0 / 3 - 20.0 / 3), 0, 355.0 / 3 - 20.0 / 3, 10}},
       10},
      // Too wide for any line: alone, at the left inset.
      {"oversized item",
       {{{400, 30}, {100, 30}}, EdgeInsets{0, 10, 0, 10}, 5, 10, {}, {}},
       {{10, 0, 400, 30}, {10, 35, 100, 30}},
       65},
      // Items that cannot share a line are centred one by one, the last too.
      {"wide items centre",
       {repeat({200, 20}, 2), EdgeInsets{}, 0, 10, {}, {}},
       {{87.5, 0, 200, 20}, {87.5, 20, 200, 20}},
       40},
      // An empty section keeps its insets and its heading.
      {"empty section", {{}, EdgeInsets{7, 0, 3, 0}, 10, 10, Size{0, 25}, Size{0, 5}}, {}, 40},
      // Zero-sized items do not stall the line filling.
      {"zero items", {repeat({0, 0}, 2), EdgeInsets{}, 0, 0, {}, {}}, {{0, 0, 0, 0}, {375, 0, 0, 0}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TableContent content;
    content.sections = {c.section};
    CollectionViewFlowLayout layout;
    layout.prepare(content);
    for (size_t i = 0; i < c.frames.size(); ++i) expectRect(c.frames[i], itemFrame(layout, 0, int(i)), "item");
    EXPECT_NEAR(c.contentHeight, layout.contentSize().height, 1e-9);
  }
}

TEST(CollectionViewFlowLayout, HorizontalLinesAreColumns) {
  TableContent content;
  content.viewport = {300, 200};
  // A column of three 45-point items with 10 between leaves 45: 22.5 more per gap; the last column
  // has two and keeps to the rows of the first.
  content.sections = {{repeat({60, 45}, 5), EdgeInsets{}, 10, 10, Size{30, 999}, Size{20, 1}}};
  CollectionViewFlowLayout layout;
  layout.setScrollDirection(CollectionViewScrollDirection::Horizontal);
  layout.prepare(content);
  expectRect({0, 0, 30, 200}, supplementaryFrame(layout, ui::CollectionElementKindSectionHeader, 0), "header");
  expectRect({30, 0, 60, 45}, itemFrame(layout, 0, 0), "0");
  expectRect({30, 77.5, 60, 45}, itemFrame(layout, 0, 1), "1");
  expectRect({30, 155, 60, 45}, itemFrame(layout, 0, 2), "2");
  expectRect({100, 0, 60, 45}, itemFrame(layout, 0, 3), "3");
  expectRect({100, 77.5, 60, 45}, itemFrame(layout, 0, 4), "4");
  expectRect({160, 0, 20, 200}, supplementaryFrame(layout, ui::CollectionElementKindSectionFooter, 0), "footer");
  EXPECT_EQ(Size(180, 200), layout.contentSize());

  // A one-row strip: items as tall as the room are placed at the top inset, one per column.
  content.viewport = {250, 160};
  content.sections = {{repeat({100, 145}, 3), EdgeInsets{15, 10, 0, 10}, 10, 10, Size{100, 1}, {}}};
  layout.prepare(content);
  expectRect({110, 15, 100, 145}, itemFrame(layout, 0, 0), "strip 0");
  expectRect({220, 15, 100, 145}, itemFrame(layout, 0, 1), "strip 1");
  expectRect({330, 15, 100, 145}, itemFrame(layout, 0, 2), "strip 2");
  EXPECT_EQ(Size(440, 160), layout.contentSize());
}

TEST(CollectionViewFlowLayout, ElementsInRectAreThoseOverlappingIt) {
  TableContent content = threeSections();
  CollectionViewFlowLayout layout;
  layout.prepare(content);
  auto all = layout.layoutAttributesForElementsInRect({0, 0, 375, 1000});
  ASSERT_EQ(13u, all.size());  // 10 items, 2 headers, 1 footer
  for (const Rect& band : {Rect(0, 340, 375, 60), Rect(0, 540, 375, 45), Rect(0, 530, 375, 45), Rect(100, 420, 10, 10),
                           Rect(0, 860, 375, 5), Rect(0, 194.5, 20, 1)}) {
    std::vector<ui::CollectionViewLayoutAttributes> expected;
    for (const auto& a : all)
      if (a.frame.intersects(band)) expected.push_back(a);
    EXPECT_EQ(expected, layout.layoutAttributesForElementsInRect(band))
        << band.x() << "," << band.y() << " " << band.width() << "x" << band.height();
  }
  // Section order: header, items, footer; an item that only touches the rect is not in it.
  auto band = layout.layoutAttributesForElementsInRect({0, 530, 375, 45});
  ASSERT_EQ(3u, band.size());
  EXPECT_EQ((IndexPath{1, 2}), band[0].indexPath);
  EXPECT_EQ((IndexPath{1, 3}), band[1].indexPath);
  EXPECT_EQ(ui::CollectionElementKindSectionFooter, band[2].kind);
  EXPECT_TRUE(layout.layoutAttributesForElementsInRect({0, 540, 375, 10}).empty());  // the inset above the footer
}

TEST(CollectionViewFlowLayout, ResultIsCachedUntilInvalidatedOrResized) {
  TableContent content = threeSections();
  CollectionViewFlowLayout layout;
  layout.prepare(content);
  const int asked = content.questions;
  layout.prepare(content);
  EXPECT_EQ(asked, content.questions);

  content.sections[0].items.push_back({110, 150});
  layout.invalidateLayout();
  layout.prepare(content);
  EXPECT_EQ(5, layout.numberOfItems(0));

  // A narrower viewport is laid out again: two columns now.
  content.viewport = {250, 667};
  layout.prepare(content);
  expectRect({10, 195, 110, 150}, itemFrame(layout, 0, 2), "third item wraps");

  // Setting a layout value invalidates; setting the same one does not.
  const int before = content.questions;
  layout.setMinimumLineSpacing(10);
  layout.prepare(content);
  EXPECT_EQ(before, content.questions);
  layout.setItemSize({1, 1});
  EXPECT_FALSE(layout.isValidFor(content.viewport));
}

}  // namespace
