// The tag chip row: five chips at most, the flow shared with the height method, and taps that
// reach a chip from just outside it.
#include "tags/TagItemsDisplayView.h"

#include <gtest/gtest.h>

#include "platform/ui/controls/button.h"
#include "platform/ui/core/window.h"
#include "tests/support/test_env.h"

namespace {

using TagChipRowTest = kvtest::TestEnvironment;
using kv::TagItemsDisplayView;

kv::ModelList<kv::TagModel> tags(const std::vector<std::string>& names) {
  kv::ModelList<kv::TagModel> out;
  for (size_t i = 0; i < names.size(); ++i) {
    auto tag = std::make_shared<kv::TagModel>();
    tag->tid = std::to_string(500 + i);
    tag->name = names[i];
    out.push_back(tag);
  }
  return out;
}

std::vector<gfx::Rect> chipFrames(const TagItemsDisplayView& row) {
  std::vector<gfx::Rect> frames;
  for (const auto& chip : row.subviews()) frames.push_back(chip->frame());
  return frames;
}

double defaultHeight(const kv::ModelList<kv::TagModel>& list, double width) {
  return TagItemsDisplayView::heightForDisplayView(list, width, 15, gfx::Font::systemFont(10));
}

TEST_F(TagChipRowTest, FiveChipsAtMostFlowingIntoRowsThatTheHeightMethodForetells) {
  // Two-character names make chips 40 wide: three fit in 150 (40 + 5 + 40 + 5 + 40), a fourth
  // starts the next row.
  auto row = std::make_shared<TagItemsDisplayView>(gfx::Rect{12, 30, 150, 99});
  row->setTagsData(tags({"杯子", "复古", "好用"}));
  EXPECT_EQ(row->frame(), (gfx::Rect{12, 30, 150, 15}));
  EXPECT_EQ(chipFrames(*row), (std::vector<gfx::Rect>{{0, 0, 40, 15}, {45, 0, 40, 15}, {90, 0, 40, 15}}));

  row->setTagsData(tags({"杯子", "复古", "好用", "怀旧"}));
  EXPECT_EQ(row->subviews().size(), 4u) << "the old chips are gone";
  EXPECT_EQ(row->subviews()[3]->frame(), (gfx::Rect{0, 20, 40, 15}));
  EXPECT_EQ(row->frame().size.height, 35);

  // Seven tags: five chips, and the height counts only those five.
  const auto seven = tags({"杯子", "复古", "好用", "怀旧", "耐用", "想要手作", "性价比高"});
  row->setTagsData(seven);
  EXPECT_EQ(row->subviews().size(), 5u);
  EXPECT_EQ(row->frame().size.height, 35);
  EXPECT_EQ(row->tagsData().size(), 7u) << "the list is kept whole";

  // None: no chips and no height, the origin and width kept.
  row->setTagsData({});
  EXPECT_TRUE(row->subviews().empty());
  EXPECT_EQ(row->frame(), (gfx::Rect{12, 30, 150, 0}));

  // The method and a laid-out view agree for every list and width, the long first chip (put on
  // the second row) and other fonts and heights included.
  struct Case {
    std::vector<std::string> names;
    double width;
    double itemHeight;
    double fontSize;
  };
  const Case cases[] = {
      {{"杯子", "复古", "好用"}, 150, 15, 10},
      {{"手冲咖啡爱好者", "周末逛市集", "养植物", "上班族", "摄影", "咖啡", "喝茶"}, 312, 15, 10},
      {{"手冲咖啡爱好者", "周末逛市集", "养植物", "上班族", "摄影"}, 257, 15, 10},
      {{"一个比整行还要宽的标签名字"}, 100, 15, 10},
      {{"a", "bb", "ccc", "dddd", "eeeee", "ffffff"}, 60, 20, 13},
      {{}, 300, 15, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.names.size() << " tags in " << c.width);
    const gfx::Font font = gfx::Font::systemFont(c.fontSize);
    auto view = std::make_shared<TagItemsDisplayView>(gfx::Rect{0, 0, c.width, 0}, gfx::Color::black(),
                                                      gfx::Color::whiteColor(), c.itemHeight, font);
    view->setTagsData(tags(c.names));
    EXPECT_EQ(view->frame().size.height,
              TagItemsDisplayView::heightForDisplayView(tags(c.names), c.width, c.itemHeight, font));
    EXPECT_LE(view->subviews().size(), 5u);
  }
  EXPECT_EQ(defaultHeight(tags({"一个比整行还要宽的标签名字"}), 100), 35) << "a first chip too wide starts row 1";
  EXPECT_EQ(defaultHeight(tags({"手冲咖啡爱好者", "周末逛市集", "养植物", "上班族", "摄影"}), 312), 35);
}

TEST_F(TagChipRowTest, ChipsAreRoundedAndATapJustOutsideOneHandsOverItsTag) {
  auto window = std::make_shared<ui::Window>();
  window->makeKeyAndVisible();
  auto row = std::make_shared<TagItemsDisplayView>(gfx::Rect{20, 100, 150, 0});
  window->addSubview(row);
  row->setTagsData(tags({"杯子", "复古", "好用"}));
  std::vector<std::string> tapped;
  row->setTagItemAction([&](const std::shared_ptr<kv::TagModel>& tag) { tapped.push_back(*tag->tid); });

  auto chip = std::dynamic_pointer_cast<ui::Button>(row->subviews()[1]);
  ASSERT_NE(chip, nullptr);
  EXPECT_EQ(chip->currentTitle(), "复古");
  EXPECT_EQ(chip->currentTitleColor(), gfx::Color::whiteColor());
  EXPECT_EQ(chip->backgroundColor(), TagItemsDisplayView::kDefaultItemBackgroundColor);
  EXPECT_EQ(chip->titleLabel()->font(), gfx::Font::systemFont(10));
  EXPECT_NE(chip->layer().mask(), nullptr) << "corners masked round";

  // The last chip ends at 130 of the row's 150: 9 points to its right still count for it,
  // 11 points do not.
  auto tapAt = [&](gfx::Point p) {
    ASSERT_TRUE(window->sendTouch(ui::Touch::Phase::Began, p).ok());
    ASSERT_TRUE(window->sendTouch(ui::Touch::Phase::Ended, p).ok());
  };
  auto last = row->subviews()[2];
  const gfx::Rect lastFrame = last->convertRect(last->bounds(), nullptr);
  tapAt({lastFrame.maxX() + 9, lastFrame.midY()});
  tapAt({lastFrame.maxX() + 11, lastFrame.midY()});
  const gfx::Rect middle = chip->convertRect(chip->bounds(), nullptr);
  tapAt({middle.midX(), middle.midY()});
  EXPECT_EQ(tapped, (std::vector<std::string>{"502", "501"}));

  // A row whose list changed hands over the new list's tag; one without a block does nothing.
  row->setTagsData(tags({"雨伞"}));
  auto only = row->subviews()[0];
  const gfx::Rect onlyFrame = only->convertRect(only->bounds(), nullptr);
  tapAt({onlyFrame.midX(), onlyFrame.midY()});
  EXPECT_EQ(tapped.back(), "500");
  row->setTagItemAction(nullptr);
  tapAt({onlyFrame.midX(), onlyFrame.midY()});
  EXPECT_EQ(tapped.size(), 3u);
}

}  // namespace
