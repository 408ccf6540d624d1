// The tag board on each screen height: rows and pages, buttons too wide for their row, the
// page dots, and what an empty list leaves.
#include "tags/KVTagBoardView.h"

#include <gtest/gtest.h>

#include "tests/app/tags/tags_test_env.h"

namespace {

using kv::KVTagBoardView;
using kv::ModelList;
using kv::TagModel;
using kvtest::boardButtons;
using kvtest::makeTag;

struct ScreenCase {
  ui::ScreenModel model;
  double width, boardHeight, buttonHeight, radius;
};
const ScreenCase kScreens[] = {
    {ui::ScreenModel::Phone375x667, 375, 216, 27, 14},
    {ui::ScreenModel::Phone414x736, 414, 226, 29, 15},
    {ui::ScreenModel::Phone320x568, 320, 181, 20, 10},
};

// Nine characters: two buttons fit a row on every screen, three on none.
const char kPairName[] = "九个字的一枚长标签";

ModelList<TagModel> pairTags(int count) {
  ModelList<TagModel> tags;
  for (int i = 0; i < count; ++i) tags.push_back(makeTag(std::to_string(100 + i), kPairName));
  return tags;
}

class KVTagBoardViewTest : public kvtest::TagsTestEnvironment {};

TEST_F(KVTagBoardViewTest, FiveRowsMakeAPageAndTheSixthStartsPageTwo) {
  for (const ScreenCase& screen : kScreens) {
    SCOPED_TRACE(screen.width);
    useScreen(screen.model);
    const double w = kv::TagBoardItemWidth(kPairName), h = screen.buttonHeight;
    ASSERT_GT(3 * w + 40, screen.width - 10);  // the fixture's premise
    ASSERT_LE(2 * w + 30, screen.width - 10);
    auto board = KVTagBoardView::create();
    EXPECT_EQ(board->frame(), (gfx::Rect{0, 0, screen.width, screen.boardHeight}));
    EXPECT_EQ(board->pageControl()->frame(), (gfx::Rect{15, screen.boardHeight - 16, screen.width - 30, 6}));

    // Ten buttons: five rows of two on one page; no dots.
    board->setTagsData(pairTags(10));
    auto buttons = boardButtons(*board);
    ASSERT_EQ(buttons.size(), 10u);
    for (int i = 0; i < 10; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(buttons[i]->frame(), (gfx::Rect{i % 2 ? 20 + w : 10, 15 + (i / 2) * (h + 10), w, h}));
      EXPECT_EQ(buttons[i]->tag(), i);
      EXPECT_EQ(buttons[i]->superview()->tag(), 1001);
    }
    EXPECT_DOUBLE_EQ(buttons[0]->layer().cornerRadius(), screen.radius);
    EXPECT_EQ(board->scrollView()->contentSize(), (gfx::Size{screen.width, screen.boardHeight}));
    EXPECT_TRUE(board->pageControl()->isHidden());

    // Eleven: the sixth row is page 2, its first button at (10, 15); the content two boards wide.
    board->setTagsData(pairTags(11));
    buttons = boardButtons(*board);
    ASSERT_EQ(buttons.size(), 11u);
    auto page2 = board->scrollView()->viewWithTag(1002);
    ASSERT_NE(page2, nullptr);
    EXPECT_EQ(page2->frame(), (gfx::Rect{screen.width, 0, screen.width, screen.boardHeight}));
    EXPECT_EQ(buttons[10]->superview(), page2.get());
    EXPECT_EQ(buttons[10]->frame(), (gfx::Rect{10, 15, w, h}));
    EXPECT_EQ(buttons[10]->tag(), 10);
    EXPECT_EQ(board->scrollView()->contentSize(), (gfx::Size{2 * screen.width, screen.boardHeight}));
    EXPECT_FALSE(board->pageControl()->isHidden());
    EXPECT_EQ(board->pageControl()->numberOfPages(), 2);

    // The dot moves only when the board rests on a page boundary.
    for (const auto& [offset, page] : {std::pair{0.5, 0}, {1.0, 1}, {0.5, 1}, {0.9999996, 1}, {0.0, 0}}) {
      board->scrollView()->setContentOffset({offset * screen.width, 0});
      EXPECT_EQ(board->pageControl()->currentPage(), page) << offset;
    }

    // A button too wide for the room left starts the next row; one wider than the whole row
    // starts at 10 even as the first of the list (row 0 stays empty) and the next one wraps.
    const std::string huge(40 * 3, 'W');
    board->setTagsData({makeTag("1", huge), makeTag("2", "杯子"), makeTag("3", "雨伞")});
    buttons = boardButtons(*board);
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(board->scrollView()->viewWithTag(1002), nullptr);
    EXPECT_EQ(buttons[0]->frame().origin, (gfx::Point{10, 15 + (h + 10)}));
    EXPECT_GT(buttons[0]->frame().maxX(), screen.width - 10);
    EXPECT_EQ(buttons[1]->frame().origin, (gfx::Point{10, 15 + 2 * (h + 10)}));
    EXPECT_EQ(buttons[2]->frame().origin, (gfx::Point{buttons[1]->frame().maxX() + 10, 15 + 2 * (h + 10)}));
    EXPECT_EQ(board->scrollView()->contentSize(), (gfx::Size{screen.width, screen.boardHeight}));
  }
}

TEST_F(KVTagBoardViewTest, AnEmptyListKeepsTheButtonsAndTheirTaps) {
  auto board = KVTagBoardView::create({0, 300, 375, 50});
  window->addSubview(board);
  std::shared_ptr<TagModel> chosen;
  board->setTagItemSelectedBlock([&](const std::shared_ptr<TagModel>& tag) { chosen = tag; });
  const ModelList<TagModel> tags = {makeTag("101", "杯子"), makeTag("102", "雨伞"), makeTag("103", "钥匙扣")};
  board->setTagsData(tags);

  board->setTagsData({});
  EXPECT_TRUE(board->tagsData().empty());
  EXPECT_EQ(board->tagsArray(), tags);
  auto buttons = boardButtons(*board);
  ASSERT_EQ(buttons.size(), 3u);
  tapView(*buttons[2]);
  EXPECT_EQ(chosen, tags[2]);

  // A board without width yet ignores its offset instead of dividing by it.
  auto unsized = KVTagBoardView::create({0, 0, 0, 0});
  unsized->pageControl()->setNumberOfPages(2);
  unsized->pageControl()->setCurrentPage(1);
  unsized->scrollView()->setContentOffset({0, 0});
  unsized->scrollViewDidScroll(*unsized->scrollView());
  EXPECT_EQ(unsized->pageControl()->currentPage(), 1);
}

}  // namespace
