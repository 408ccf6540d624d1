// The tag cloud: which tags take which slot, the items' sizes and looks, the fade-in on the
// virtual clock, and taps.
#include "tags/TagCloudView.h"

#include <gtest/gtest.h>

#include "platform/ui/controls/label.h"
#include "tags/TagWidgets.h"
#include "tests/app/tags/tags_test_env.h"

namespace {

using kv::ModelList;
using kv::TagCloudItemSize;
using kv::TagCloudView;
using kv::TagModel;
using kvtest::makeTag;

// Keeps only subviews that cast to ui::Control, in subview order, so a plain ui::View placed in
// the cloud (such as ownersView below) is never counted as an item.
std::vector<std::shared_ptr<ui::Control>> items(const TagCloudView& cloud) {
  std::vector<std::shared_ptr<ui::Control>> out;
  for (const auto& view : cloud.subviews())
    if (auto item = std::dynamic_pointer_cast<ui::Control>(view)) out.push_back(item);
  return out;
}

// Collects label texts in subview order; the separator in a counted item is not a Label, so it is
// skipped and a counted item yields just {name, count}.
std::vector<std::string> texts(const ui::View& item) {
  std::vector<std::string> out;
  for (const auto& view : item.subviews())
    if (auto label = std::dynamic_pointer_cast<ui::Label>(view)) out.push_back(label->text());
  return out;
}

class TagCloudViewTest : public kvtest::TagsTestEnvironment {
 protected:
  void SetUp() override {
    TagsTestEnvironment::SetUp();
    // The cloud is 375 by 375, which is where W and H in the slot table below come from.
    cloud = std::make_shared<TagCloudView>(gfx::Rect{0, 64, 375, 375});
    window->addSubview(cloud);
  }
  std::shared_ptr<TagCloudView> cloud;
};

// The seven counts are 1, 12, 3, 7, 2, 5, 1, so the five largest (12, 7, 5, 3, 2) are shown and
// both tags with count 1 are left out.
TEST_F(TagCloudViewTest, TheFiveMostGivenTakeTheSlotsTheMostGivenLargeInTheMiddle) {
  auto ownersView = std::make_shared<ui::View>(gfx::Rect{0, 0, 10, 10});
  // A view the cloud does not own, used below to check that clearing the tags removes only the
  // items.
  cloud->addSubview(ownersView);
  const ModelList<TagModel> tags = {makeTag("1", "杯子", 1),   makeTag("2", "雨伞", 12), makeTag("3", "钥匙扣", 3),
                                    makeTag("4", "保温壶", 7), makeTag("5", "好用", 2),  makeTag("6", "耐用", 5),
                                    makeTag("7", "手账", 1)};
  cloud->setTagsArray(tags);
  EXPECT_EQ(cloud->tagsArray(), tags);
  // The last item finishes fading in by 1.5 s (see the next test), so after 2 s every frame and
  // presentation value is final.
  loop.runFor(2);  // every item whole, at its own size

  struct Slot {
    const char* name;
    int id;
    double fontSize;
    double x, y;
  };
  const double W = 375, H = 375;
  // The size a tag item gets from its name, its count and its font size; the slot frames are built
  // from it.
  auto size = [](const char* name, std::int64_t count, double font) { return TagCloudItemSize(name, count, font); };
  const gfx::Size s0 = size("雨伞", 12, 18), s1 = size("保温壶", 7, 16), s4 = size("好用", 2, 14);
  // Items come back in slot order: the largest count centred at font 18, ranks 1 and 2 at 16,
  // ranks 3 and 4 at 14, each offset from the middle or from an edge; for example 好用 sits 30 from
  // the right edge and 73 below the middle.
  const Slot slots[] = {{"雨伞", 2, 18, (W - s0.width) / 2, (H - s0.height) / 2},
                        {"保温壶", 4, 16, W - 40 - s1.width, H / 2 - 58},
                        {"耐用", 6, 16, 60, H / 2 + 38},
                        {"钥匙扣", 3, 14, 40, H / 2 - 90},
                        {"好用", 5, 14, W - 30 - s4.width, H / 2 + 73}};
  auto shown = items(*cloud);
  ASSERT_EQ(shown.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(slots[i].name);
    const auto& item = shown[i];
    // Ids 1 to 7 match list positions, so id minus 1 finds the record that slot was made for.
    const auto& tag = tags[size_t(slots[i].id - 1)];
    EXPECT_EQ(item->frame(),
              (gfx::Rect{gfx::Point{slots[i].x, slots[i].y}, size(slots[i].name, tag->count, slots[i].fontSize)}));
    EXPECT_EQ(item->tag(), slots[i].id);
    EXPECT_EQ(texts(*item), (std::vector<std::string>{slots[i].name, std::to_string(tag->count)}));
    // The radius is half the height, rounded: a 31-high item gives 15.5, which rounds to 16.
    EXPECT_DOUBLE_EQ(item->layer().cornerRadius(), std::round(item->frame().size.height / 2));
    EXPECT_EQ(item->layer().borderColor(), gfx::Color::whiteColor());
  }
  // Font 18 gives a 31-high item and font 14 a 27-high one.
  EXPECT_DOUBLE_EQ(shown[0]->frame().size.height, 31);
  EXPECT_DOUBLE_EQ(shown[4]->frame().size.height, 27);

  // A count of 1 shows the name alone; 12 adds its number, narrower, beyond a separator.
  cloud->setTagsArray({makeTag("1", "杯子", 1), makeTag("2", "杯子", 12)});
  loop.runFor(2);
  shown = items(*cloud);
  ASSERT_EQ(shown.size(), 2u);
  // The count-12 tag takes the first (largest) slot, so it comes first in the items even though it
  // is second in the list.
  const auto& single = shown[1];
  const auto& counted = shown[0];
  EXPECT_EQ(texts(*single), (std::vector<std::string>{"杯子"}));
  EXPECT_EQ(single->subviews().size(), 1u);
  // 26 is 13 of padding on each side; the title's x of 13 below matches it.
  EXPECT_DOUBLE_EQ(TagCloudItemSize("杯子", 1, 16).width, kv::tagTitleWidth("杯子", 16) + 26);
  EXPECT_DOUBLE_EQ(TagCloudItemSize("杯子", 12, 16).width - TagCloudItemSize("杯子", 1, 16).width,
                   kv::tagTitleWidth("12", 16) + 12);
  // A tag without a name takes no space at all, whatever its count.
  EXPECT_EQ(TagCloudItemSize(std::nullopt, 3, 16), (gfx::Size{0, 0}));
  ASSERT_EQ(counted->subviews().size(), 3u);
  auto title = std::dynamic_pointer_cast<ui::Label>(counted->subviews()[0]);
  auto separator = counted->subviews()[1];
  auto number = std::dynamic_pointer_cast<ui::Label>(counted->subviews()[2]);
  EXPECT_DOUBLE_EQ(title->frame().origin.x, 13);
  // The 12-high separator is centred in the 31-high item: (31 - 12) / 2 = 9.5.
  EXPECT_EQ(separator->frame(), (gfx::Rect{title->frame().maxX() + 6, (31 - 12) / 2.0, 0.5, 12}));
  EXPECT_DOUBLE_EQ(number->frame().origin.x, title->frame().maxX() + 12);
  EXPECT_DOUBLE_EQ(number->font().pointSize(), 16);
  EXPECT_DOUBLE_EQ(title->font().pointSize(), 18);

  // Nothing to show removes the items only; so does removeAllTags.
  cloud->setTagsArray({});
  EXPECT_TRUE(items(*cloud).empty());
  // The foreign view is still a subview of the cloud.
  EXPECT_EQ(ownersView->superview(), cloud.get());
  cloud->setTagsArray(tags);
  cloud->removeAllTags();
  EXPECT_TRUE(items(*cloud).empty());
  // The one subview left is ownersView.
  EXPECT_EQ(cloud->subviews().size(), 1u);
}

TEST_F(TagCloudViewTest, ItemsFadeInAThirdOfASecondApartWithASwell) {
  cloud->setTagsArray(
      {makeTag("1", "a", 5), makeTag("2", "b", 4), makeTag("3", "c", 3), makeTag("4", "d", 2), makeTag("5", "e", 1)});
  // The fifth slot belongs to the smallest count, and it is the last item to appear.
  const auto last = items(*cloud).back();
  // presentation() reads the values currently on screen mid-animation, not the model values set at
  // its end.
  auto shown = [&] { return last->layer().presentation(); };
  // At 1.19 s the last item has not started: it is transparent and at scale 1.
  loop.runFor(1.19);
  EXPECT_DOUBLE_EQ(shown().opacity, 0);
  EXPECT_DOUBLE_EQ(shown().transform.a, 1);
  // At 1.275 s it is partly visible and scaled past 1.1.
  loop.runFor(0.085);  // half-way up
  EXPECT_GT(shown().opacity, 0.1);
  EXPECT_LT(shown().opacity, 0.4);
  EXPECT_GT(shown().transform.a, 1.1);
  // At 1.35 s it is scaled past 1.4.
  loop.runFor(0.075);  // at the top of the swell, on its way back
  EXPECT_GT(shown().transform.a, 1.4);
  loop.runFor(0.15);  // 1.5 s: whole
  EXPECT_DOUBLE_EQ(shown().opacity, 1);
  EXPECT_EQ(shown().transform, gfx::AffineTransform::identity());
  // alpha is the model value and reads 1 once the animation has ended.
  EXPECT_DOUBLE_EQ(last->alpha(), 1);
}

TEST_F(TagCloudViewTest, ATapHandsOverTheRecordTheItemWasMadeFor) {
  // Ids that read as the same number, as none, or as one too large for a view tag.
  const ModelList<TagModel> tags = {makeTag("7", "七", 5), makeTag("007", "零零七", 4), makeTag("cozy", "治愈", 3),
                                    makeTag("0", "零", 2), makeTag("99999999999", "很大", 1)};
  // "7" and "007" both read as 7, "cozy" and "0" both give 0, and the long id overflows, so each
  // tap has to find its record by some means other than the view tag.
  cloud->setTagsArray(tags);
  loop.runFor(2);
  std::shared_ptr<TagModel> handed;
  cloud->setTagCloudSelectedBlock([&](const std::shared_ptr<TagModel>& tag) { handed = tag; });
  const auto shown = items(*cloud);
  ASSERT_EQ(shown.size(), 5u);
  // The counts run 5 down to 1, so slot order matches list order and item i should hand over
  // tags[i].
  for (size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE(i);
    tapView(*shown[i]);
    EXPECT_EQ(handed, tags[i]);
  }
  // The non-numeric and the too-large ids both leave the view tag at 0, the same value the "0"
  // item has.
  EXPECT_EQ(shown[2]->tag(), 0);
  EXPECT_EQ(shown[4]->tag(), 0);
}

}  // namespace
