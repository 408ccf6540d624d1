// How a profile lays its lists out at 320, 375 and 414 points (item sizes, section insets and
// spacing of the picture cards, the tiles and the pinned goods), and the pinned-goods row: its two
// titles and its layout.
#include <gtest/gtest.h>

#include "feeds/cells/TimelineViewCell.h"
#include "platform/ui/core/screen.h"
#include "profile/ProfileCollectionPinCell.h"
#include "profile/ProfileViewModel.h"
#include "tests/support/test_env.h"

namespace {

using fnd::Value;
using kv::ProfileViewModel;

// Both helpers take for granted that the record parses.
std::shared_ptr<kv::PictureModel> picture(const Value& json) { return kv::PictureModel::fromJSON(json).value(); }

std::shared_ptr<kv::ProfilePinModel> pin(const Value& json) { return kv::ProfilePinModel::fromJSON(json).value(); }

class ProfileLayoutTest : public kvtest::TestEnvironment {};

TEST_F(ProfileLayoutTest, ItemSizesInsetsAndSpacingByViewTypeAndWidth) {
  const ui::ScreenModel screens[] = {ui::ScreenModel::Phone320x568, ui::ScreenModel::Phone375x667,
                                     ui::ScreenModel::Phone414x736};
  for (ui::ScreenModel screen : screens) {
    // Selecting the model changes the main screen's width, which every size below is taken from.
    ui::Screen::main().select(screen);
    const double W = ui::Screen::main().bounds().width();
    SCOPED_TRACE(W);
    auto model = std::make_shared<ProfileViewModel>();
    const auto shortCard = picture({{"picid", "1"}, {"desc", "杯子"}});
    // A 200-character description and a theme make this card taller than the short one; both
    // heights come from TimelineViewCell, so the model has to use that cell's measure.
    const auto longCard = picture(
        {{"picid", "2"}, {"desc", std::string(200, 'x')}, {"theme", {{"theme_name", "我的杯子"}}}});
    model->dataSource() = {shortCard, longCard};
    // Returned as the section header's size, at the full width.
    model->setHeaderHeight(412);
    ui::CollectionView view({0, 0, W, 500});
    auto& layout = *view.collectionViewLayout();
    const auto first = ui::IndexPath::forItem(0, 0), second = ui::IndexPath::forItem(1, 0);
    EXPECT_EQ(model->referenceSizeForHeaderInSection(view, layout, 0), (gfx::Size{W, 412}));

    struct Case {
      long type;
      gfx::Size first, second;
      gfx::EdgeInsets insets;
      double line, interitem;
    };
    // Two 2-point insets and two 2-point gaps leave W − 8 for three tiles: 104 at 320, 122.33 at
    // 375, 135.33 at 414.
    const double tile = (W - 8) / 3;
    // List cards are W − 20 wide with 20 between rows; grid tiles are square; pinned goods are
    // full-width rows 70 high with no insets or spacing.
    const Case cases[] = {
        {kv::kProfileViewList,
         {W - 20, kv::TimelineViewCell::heighForCelltWithPictureModel(*shortCard)},
         {W - 20, kv::TimelineViewCell::heighForCelltWithPictureModel(*longCard)},
         {10, 0, 10, 0},
         20,
         10},
        {kv::kProfileViewGrid, {tile, tile}, {tile, tile}, {2, 2, 10, 2}, 2, 2},
        {kv::kProfileViewPins, {W, 70}, {W, 70}, {0, 0, 0, 0}, 0, 0},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.type);
      // One model with the same two items; only the view type changes the answers.
      model->setViewType(c.type);
      EXPECT_EQ(model->sizeForItemAtIndexPath(view, layout, first), c.first);
      EXPECT_EQ(model->sizeForItemAtIndexPath(view, layout, second), c.second);
      EXPECT_EQ(model->insetForSectionAtIndex(view, layout, 0), c.insets);
      EXPECT_EQ(model->minimumLineSpacingForSectionAtIndex(view, layout, 0), c.line);
      EXPECT_EQ(model->minimumInteritemSpacingForSectionAtIndex(view, layout, 0), c.interitem);
    }
    // Three tiles fill a row exactly.
    EXPECT_NEAR(3 * tile + 2 * 2 + 2 + 2, W, 1e-9);
  }
}

TEST_F(ProfileLayoutTest, APinNamesWhoCollectedItsGoods) {
  const Value a = {{"didudozed", "1"}, {"username", "林小满"}};
  const Value b = {{"didudozed", "2"}, {"username", "Anna K."}};
  const gfx::Color accent = gfx::Color::rgb(187, 94, 78), grey = gfx::Color::rgb(152, 144, 138);
  struct Case {
    const char* what;
    Value pin;
    std::string title;
    std::vector<std::string> names;  // coloured in the accent
  };
  // The same user on both sides, or no to_user, gives the one-name title; two users give the
  // "together" form; missing names leave the joining words with nothing between them.
  const Case cases[] = {
      {"alone", {{"user", a}, {"to_user", a}}, "林小满收录了一个好物", {"林小满"}},
      {"without to_user", {{"user", a}}, "林小满收录了一个好物", {"林小满"}},
      {"together", {{"user", a}, {"to_user", b}}, "林小满和Anna K.一起收录了一个好物", {"林小满", "Anna K."}},
      {"a name inside the other's",
       {{"user", {{"didudozed", "3"}, {"username", "小满"}}}, {"to_user", a}},
       "小满和林小满一起收录了一个好物",
       {"小满", "林小满"}},
      {"no names", {{"user", {{"didudozed", "1"}}}, {"to_user", {{"didudozed", "2"}}}}, "和一起收录了一个好物", {}},
      {"no users", Value::object(), "收录了一个好物", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto title = kv::ProfilePinTitleAttributedText(*pin(c.pin));
    EXPECT_EQ(title.text(), c.title);
    // A missing name must not show up as "(null)".
    EXPECT_EQ(title.text().find("(null)"), std::string::npos);
    std::vector<std::string> coloured;
    for (const auto& span : title.spans()) {
      if (span.attributes.font) {
        EXPECT_EQ(span.attributes.font->pointSize(), 11);
      }
      // Empty accent spans are skipped; the rest are read in order.
      if (span.attributes.foregroundColor == accent && span.range.length > 0)
        coloured.push_back(title.text().substr(span.range.location, span.range.length));
    }
    EXPECT_EQ(coloured, c.names);
    // The first span is grey even where the title opens with a name.
    EXPECT_EQ(title.spans().front().attributes.foregroundColor, grey);
  }
}

TEST_F(ProfileLayoutTest, ThePinRowLaysOutItsThumbnailAndThreeLines) {
  // A 320 by 70 row, the height of the pinned-goods item.
  auto cell = std::make_shared<kv::ProfileCollectionPinCell>(gfx::Rect{0, 0, 320, 70});
  cell->setPinModel(pin({{"user", {{"didudozed", "1"}, {"username", "林小满"}}},
                         {"picture", {{"picid", "9"}, {"create_time", "2026-12-11 22:00:00"}}},
                         {"goods", {{"title", "一个特别特别长的好物名字用来看看它会不会碰到右边的箭头"}}}}));
  cell->layoutIfNeeded();
  EXPECT_EQ(cell->imageView()->frame(), (gfx::Rect{10, 10, 50, 50}));
  // A half-point line along the bottom edge: 70 − 0.5 = 69.5.
  EXPECT_EQ(cell->separatorLineView()->frame(), (gfx::Rect{0, 69.5, 320, 0.5}));
  const gfx::Rect arrow = cell->accessoryIndicator()->frame();
  // 10 in from the right edge, centred on the row's middle (70 / 2 = 35).
  EXPECT_EQ(arrow.maxX(), 310);
  EXPECT_EQ(arrow.midY(), 35);
  // Thumbnail at 10, 50 wide, then a 10 gap: text starts at 70.
  EXPECT_EQ(cell->titleLabel()->frame().origin, (gfx::Point{70, 8}));
  EXPECT_EQ(cell->textLabel()->frame().minY(), cell->titleLabel()->frame().maxY() + 5);
  EXPECT_EQ(cell->timeLabel()->frame().minY(), cell->textLabel()->frame().maxY() + 5);
  // The long goods title stays on one line and stops 10 short of the arrow.
  EXPECT_EQ(cell->textLabel()->frame().maxX(), arrow.minX() - 10) << "a long title is cut before the arrow";
  EXPECT_EQ(cell->textLabel()->numberOfLines(), 1);
  EXPECT_LT(cell->titleLabel()->frame().maxX(), arrow.minX() - 10);
  EXPECT_EQ(cell->timeLabel()->text(), "2小时前");
  EXPECT_EQ(cell->textLabel()->font().pointSize(), 14.5);
}

}  // namespace
