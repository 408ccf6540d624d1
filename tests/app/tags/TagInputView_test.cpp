// The tag input overlay over a catalogue served on loopback: its frames on each screen, the
// group bar, chips growing the box, the five-tag limit, deleting, sending into the picture's
// tag list, and closing.
#include "tags/TagInputView.h"

#include <gtest/gtest.h>

#include "services/hud/progress_hud.h"
#include "tags/TagWidgets.h"
#include "tests/app/tags/tags_test_env.h"

namespace {

using kv::ModelList;
using kv::TagInputView;
using kv::TagModel;
using kvtest::makeTag;
using kvtest::namesAndCounts;

// The name is long enough that two of its chips cannot share a row with the send button.
const char kLong[] = "一枚名字很长的标签";

// The group 态度 holds X, Y, Z and the long tag with numeric ids 24 to 27, plus 治愈 and 手作 with the
// non-numeric ids cozy and handmade.
const std::vector<kvtest::GroupSpec> kCatalogue = {
    {"态度",
     {{"3", "C", 7}, {"24", "X", 2}, {"25", "Y"}, {"26", "Z"}, {"27", kLong}, {"cozy", "治愈"}, {"handmade", "手作"}}},
    {"日用", {{"101", "杯子"}, {"102", "雨伞"}}},
};

class TagInputViewTest : public kvtest::TagsTestEnvironment {
 protected:
  void SetUp() override {
    TagsTestEnvironment::SetUp();
    loadCatalogue(kCatalogue);
  }

  // An overlay for a picture with `pictureTags`, shown on the window and done animating in.
  std::shared_ptr<TagInputView> open(ModelList<TagModel> pictureTags = {}) {
    auto overlay = TagInputView::create(std::move(pictureTags));
    overlay->showInView(*window);
    loop.runFor(0.4);
    return overlay;
  }
  std::vector<std::string> chipTitles(const TagInputView& overlay) {
    std::vector<std::string> titles;
    for (const auto& chip : overlay.chips()) titles.push_back(chip->titleLabel()->text());
    return titles;
  }
  // The bar's top in the overlay's coordinates; the box rests just above it.
  double barTop(const TagInputView& overlay) { return overlay.segmentedControl()->frame().origin.y; }
};

TEST_F(TagInputViewTest, SendingWorksTheChoiceIntoThePicturesTagList) {
  struct Case {
    const char* name;
    std::vector<kvtest::TagSpec> picture;
    std::vector<std::string> chosen;
    std::string ids;
    std::vector<std::string> list;
  };
  const std::vector<kvtest::TagSpec> fiveTags = {
      {"1", "A", 5}, {"2", "B", 4}, {"3", "C", 3}, {"4", "D", 2}, {"5", "E", 1}};
  // Traced from the first case: C is on the picture with count 3, so choosing it makes 4; X is new
  // at 1; and with six the list starts at B. Choosing X twice gives one X at 2, or 3 + 2 = 5 when
  // the picture already has it, and the id appears only once.
  const Case cases[] = {
      {"the picture's five and a new one", fiveTags, {"C", "X"}, "3,24", {"B:4", "C:4", "D:2", "E:1", "X:1"}},
      {"twice, the picture lacking it", {}, {"X", "X"}, "24", {"X:2"}},
      {"twice, the picture having it", {{"24", "X", 3}}, {"X", "X"}, "24", {"X:5"}},
      {"four and two new",
       {{"1", "A", 5}, {"2", "B", 4}, {"3", "C", 3}, {"4", "D", 2}},
       {"X", "Y"},
       "24,25",
       {"B:4", "C:3", "D:2", "X:1", "Y:1"}},
      {"more than five",
       {{"1", "A", 5}, {"2", "B", 4}, {"3", "C", 3}, {"4", "D", 2}, {"5", "E", 1}, {"6", "F", 9}},
       {"Y"},
       "25",
       {"A:5", "B:4", "C:3", "D:2", "E:1", "F:9", "Y:1"}},
      {"nothing chosen", fiveTags, {}, "", {"A:5", "B:4", "C:3", "D:2", "E:1"}},
  };
  const auto catalogue = manager()->tagDataModel();
  // The catalogue is snapshotted here to show that sending never changes its counts.
  const fnd::Value catalogueBefore = catalogue->toJSON();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelList<TagModel> picture;
    for (const auto& t : c.picture) picture.push_back(makeTag(t.id, t.name, t.count));
    auto overlay = open(picture);
    for (const auto& name : c.chosen) choose(*overlay, name);
    EXPECT_EQ(chipTitles(*overlay), c.chosen);

    int sends = 0;
    std::string ids;
    ModelList<TagModel> list;
    overlay->setSendTagActionBlock([&](const std::string& s, const ModelList<TagModel>& l) {
      ++sends;
      ids = s;
      list = l;
    });
    tapView(*overlay->sendButton());
    EXPECT_EQ(sends, 1);
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(namesAndCounts(list), c.list);
    // The picture's own records take the new counts; added tags are copies, never the catalogue's.
    for (const auto& tag : list) {
      // std::find on shared_ptr compares pointers, so this asks whether the very record the
      // picture passed in was returned.
      const bool picturesOwn = std::find(picture.begin(), picture.end(), tag) != picture.end();
      EXPECT_TRUE(picturesOwn ||
                  std::ranges::none_of(catalogue->pictureTagsGroup[0]->tags, [&](const auto& t) { return t == tag; }));
    }
    EXPECT_EQ(catalogue->toJSON(), catalogueBefore);
    // The manager still holds the same catalogue object after the send.
    EXPECT_EQ(manager()->tagDataModel(), catalogue);
    // Sending also closes the overlay, which is detached once the close animation ends.
    loop.runFor(0.4);
    EXPECT_EQ(overlay->superview(), nullptr);
  }
}

TEST_F(TagInputViewTest, ChipsGrowTheBoxUpwardAndADeleteTakesEveryChipOfItsTag) {
  auto overlay = open();
  const auto& box = overlay->tagContentView();
  // S is the height below the 64-point bars and B the board height on this screen, so before any
  // chip the box top is 603 - 216 - 80 = 307.
  const double S = 667 - 64, B = 216;
  EXPECT_EQ(box->frame(), (gfx::Rect{10, S - B - 80, 355, 35}));
  EXPECT_FALSE(overlay->placeholderLabel()->isHidden());
  EXPECT_EQ(overlay->placeholderLabel()->text(), "发表态度(最多选5个)");

  choose(*overlay, "X");
  EXPECT_TRUE(overlay->placeholderLabel()->isHidden());
  ASSERT_EQ(overlay->chips().size(), 1u);
  // The 20-high chip is centred in the 35-high box: (35 - 20) / 2 = 7.5.
  EXPECT_EQ(overlay->chips()[0]->frame(), (gfx::Rect{5, 7.5, kv::tagTitleWidth("X", 13) + 36, 20}));
  // The bar's top is S - B - 35 = 352, so the box stays at 352 - 45 = 307 with its bottom 10 above
  // the bar.
  EXPECT_EQ(box->frame(), (gfx::Rect{10, barTop(*overlay) - 45, 355, 35}));

  // Two long chips do not share the row with the send button: the box grows upward to 60.
  choose(*overlay, kLong);
  choose(*overlay, kLong);
  ASSERT_EQ(overlay->chips().size(), 3u);
  // The wrapped row starts 25 lower, at 7.5 + 25 = 32.5, and the box grows by the same 25, from 35
  // to 60.
  EXPECT_EQ(overlay->chips()[2]->frame().origin, (gfx::Point{5, 32.5}));
  EXPECT_EQ(box->frame(), (gfx::Rect{10, barTop(*overlay) - 70, 355, 60}));
  // The button sits 5 in from the box's right edge (355 - 60 - 5 = 290) and on the lower row.
  EXPECT_EQ(overlay->sendButton()->frame(), (gfx::Rect{290, 30, 60, 25}));

  // Deleting one of the two equal chips takes both.
  tapView(*overlay->chips()[1]->deleteButton());
  EXPECT_EQ(chipTitles(*overlay), (std::vector<std::string>{"X"}));
  EXPECT_EQ(box->frame(), (gfx::Rect{10, barTop(*overlay) - 45, 355, 35}));
  tapView(*overlay->chips()[0]->deleteButton());
  EXPECT_TRUE(overlay->chips().empty());
  EXPECT_FALSE(overlay->placeholderLabel()->isHidden());
  EXPECT_EQ(box->frame(), (gfx::Rect{10, barTop(*overlay) - 45, 355, 35}));

  // Two rows cleared at once: back to one row, its bottom still above the bar.
  for (int i = 0; i < 2; ++i) choose(*overlay, kLong);
  EXPECT_DOUBLE_EQ(box->frame().size.height, 60);
  // A single delete removes both equal chips, and the box drops straight back to one row.
  tapView(*overlay->chips()[0]->deleteButton());
  EXPECT_EQ(box->frame(), (gfx::Rect{10, barTop(*overlay) - 45, 355, 35}));
}

TEST_F(TagInputViewTest, ASixthTapOnlyShowsTheLimitAndNonNumericIdsKeepTheirOwnChips) {
  auto overlay = open();
  // Both ids read as 0, and a chip of either still deletes its own tag.
  for (const char* name : {"治愈", "手作", "X", "治愈", "Y"}) choose(*overlay, name);
  EXPECT_EQ(overlay->chips()[0]->deleteButton()->tag(), 0);
  EXPECT_EQ(overlay->chips()[1]->deleteButton()->tag(), 0);
  EXPECT_EQ(svc::ProgressHUD::HUDForView(*window), nullptr);
  // A sixth choice adds no chip and only shows the HUD with the limit message.
  choose(*overlay, "Z");
  auto hud = svc::ProgressHUD::HUDForView(*window);
  ASSERT_NE(hud, nullptr);
  EXPECT_EQ(hud->labelText(), "你最多只能在照片上打5个标签哦");
  EXPECT_EQ(chipTitles(*overlay), (std::vector<std::string>{"治愈", "手作", "X", "治愈", "Y"}));
  // The HUD is gone after its 1.5 s on screen plus a 0.4 s fade.
  loop.runFor(1.5 + 0.4);
  EXPECT_EQ(svc::ProgressHUD::HUDForView(*window), nullptr);
  EXPECT_EQ(hud->superview(), nullptr);

  // Deleting 手作 leaves both 治愈 chips, even though both delete buttons carry tag 0.
  tapView(*overlay->chips()[1]->deleteButton());
  EXPECT_EQ(chipTitles(*overlay), (std::vector<std::string>{"治愈", "X", "治愈", "Y"}));
  std::string ids;
  overlay->setSendTagActionBlock([&](const std::string& s, const ModelList<TagModel>&) { ids = s; });
  tapView(*overlay->sendButton());
  // The two 治愈 chips give the id cozy only once.
  EXPECT_EQ(ids, "cozy,24,25");
}

TEST_F(TagInputViewTest, OpensOverTheScreenBelowTheBarsAndClosesOnATouchOutside) {
  // A later group of the same name takes the place of the earlier one's tags.
  loadCatalogue({{"态度", {{"1", "旧的"}}}, {"日用", {{"101", "杯子"}}}, {"态度", {{"24", "X"}, {"25", "Y"}}}});
  struct ScreenCase {
    ui::ScreenModel model;
    double width, height, board;
  };
  for (const ScreenCase& screen : {ScreenCase{ui::ScreenModel::Phone375x667, 375, 667, 216},
                                   ScreenCase{ui::ScreenModel::Phone414x736, 414, 736, 226},
                                   ScreenCase{ui::ScreenModel::Phone320x480, 320, 480, 181}}) {
    SCOPED_TRACE(screen.height);
    useScreen(screen.model);
    const double W = screen.width, S = screen.height - 64, B = screen.board;
    auto overlay = TagInputView::create({});
    // Before it is shown, the bar and the board wait just below the screen area, at S and at S +
    // 35.
    EXPECT_EQ(overlay->frame(), (gfx::Rect{0, 64, W, S}));
    EXPECT_EQ(overlay->segmentedControl()->frame(), (gfx::Rect{0, S, W, 35}));
    EXPECT_EQ(overlay->tagBoardView()->frame(), (gfx::Rect{0, S + 35, W, B}));
    EXPECT_EQ(overlay->tagContentView()->frame(), (gfx::Rect{10, S - B - 80, W - 20, 35}));

    // Showing moves the bar and the board up by B + 35 at once, with no animation on their frames.
    overlay->showInView(*window);
    EXPECT_EQ(overlay->segmentedControl()->frame(), (gfx::Rect{0, S - B - 35, W, 35}));
    EXPECT_EQ(overlay->tagBoardView()->frame(), (gfx::Rect{0, S - B, W, B}));
    auto pop = overlay->tagContentView()->layer().animationForKey("showTagInput");
    ASSERT_NE(pop, nullptr);
    EXPECT_DOUBLE_EQ(pop->duration, 0.35);
    // 0.1 s into the 0.35 s pop, the box's opacity is still below 1.
    loop.runFor(0.1);  // popping in: past its swell's start, still short of whole
    EXPECT_LT(overlay->tagContentView()->layer().presentation().opacity, 1);
    loop.runFor(0.3);

    // The group bar: the groups in the catalogue's order, each segment its title plus 18 a side.
    const auto& bar = overlay->segmentedControl();
    EXPECT_EQ(bar->sectionTitles(), (std::vector<std::string>{"态度", "日用"}));
    EXPECT_DOUBLE_EQ(bar->segmentRect(1).size.width, kv::tagTitleWidth("日用", 13) + 36);
    // The selection stripe is 2 high at the bottom of the 35-high bar and as wide as the first
    // segment.
    EXPECT_EQ(bar->selectionIndicatorStripeRect(), (gfx::Rect{0, 33, bar->segmentRect(0).size.width, 2}));
    // This catalogue gives no counts, so every board tag shows 0.
    EXPECT_EQ(namesAndCounts(overlay->tagBoardView()->tagsArray()), (std::vector<std::string>{"X:0", "Y:0"}));
    // tapAt takes window coordinates, hence the conversion of the segment's centre.
    tapAt(bar->convertPoint(bar->segmentRect(1).center(), nullptr));
    EXPECT_EQ(namesAndCounts(overlay->tagBoardView()->tagsArray()), (std::vector<std::string>{"杯子:0"}));

    int willDismiss = 0;
    overlay->setWillDismissBlock([&] { ++willDismiss; });
    // Taps inside the box or on the board do not close the overlay; a tap 20 below the overlay's
    // top, above the box, does.
    tapView(*overlay->tagContentView());  // inside the box: stays open
    tapView(*overlay->tagBoardView()->scrollView());
    EXPECT_EQ(willDismiss, 0);
    tapAt({W / 2, 64 + 20});
    EXPECT_EQ(willDismiss, 1);
    EXPECT_EQ(overlay->segmentedControl()->frame(), (gfx::Rect{0, S, W, 35}));
    EXPECT_EQ(overlay->tagBoardView()->frame(), (gfx::Rect{0, S + 35, W, B}));
    // Closing shrinks the box to scale 0 and moves the bar and the board back to where they
    // started.
    EXPECT_EQ(overlay->tagContentView()->transform(), gfx::AffineTransform::scale(0, 0));
    // A second dismiss while the close animation is running neither calls the block again nor
    // detaches the overlay early.
    overlay->dismiss();  // the owner closing it too: told once
    EXPECT_EQ(willDismiss, 1);
    EXPECT_EQ(overlay->superview(), window.get());
    // 0.36 s runs just past the 0.35 s close animation, after which the overlay is detached and
    // emptied.
    loop.runFor(0.36);
    EXPECT_EQ(overlay->superview(), nullptr);
    EXPECT_TRUE(overlay->subviews().empty());
  }
}

}  // namespace
