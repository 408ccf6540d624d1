// The picture strip (thumbnails or round avatars, their places, the strip's width and what a
// tap opens) and the grid tile (the size it asks for, fading in only what came over the
// network), with pictures the development server serves.
#include "feeds/cells/PictureHorizontalView.h"
#include "picture/PictureGridViewCell.h"

#include <gtest/gtest.h>

#include "base/RoundedCorners.h"
#include "picture/PictureDetailPageViewController.h"
#include "platform/ui/controls/button.h"
#include "profile/ProfileViewController.h"
#include "services/web_image/web_image_views.h"
#include "tests/app/feeds/feeds_test_env.h"

namespace {

using kv::PictureHorizontalView;

// Fixture whose pictures and users point at images that the test server serves under /images.
class PictureStripTest : public kvtest::FeedsTestEnvironment {
 protected:
  std::string image(const std::string& file) const { return server->origin() + "/images/" + file; }

  // Only the id and the source address are set; every other field keeps its default.
  std::shared_ptr<kv::PictureModel> picture(const std::string& id, const std::string& file) const {
    auto p = std::make_shared<kv::PictureModel>();
    p->picid = id;
    p->src = image(file);
    return p;
  }
  // Every user shares the same avatar image.
  std::shared_ptr<kv::UserModel> user(const std::string& id) const {
    auto u = std::make_shared<kv::UserModel>();
    u->didudozed = id;
    u->icon = image("avatar-0.png");
    return u;
  }

  static std::vector<std::shared_ptr<ui::Button>> items(const PictureHorizontalView& strip) {
    std::vector<std::shared_ptr<ui::Button>> out;
    // Non-button subviews would come out as null pointers, but they still count, so the list's
    // size equals the number of subviews.
    for (const auto& view : strip.subviews()) out.push_back(std::dynamic_pointer_cast<ui::Button>(view));
    return out;
  }
};

TEST_F(PictureStripTest, ItemsLieSideBySideAndTheStripIsAsWideAsThey) {
  // The item size is 70 x 70 and the second argument is the gap between items. Until pictures are
  // set, the frame stays zero.
  auto strip = std::make_shared<PictureHorizontalView>(gfx::Size{70, 70}, 6);
  EXPECT_EQ(strip->frame(), (gfx::Rect{0, 0, 0, 0}));
  // The width set here is 0; `setPictures` recomputes the width and keeps the origin and height.
  strip->setFrame({53, 80, 0, 70});
  strip->setPictures({picture("1", "photo-0.jpg"), picture("2", "photo-1.jpg"), picture("3", "photo-2.jpg")});
  // Three items and two gaps: 3 x 70 + 2 x 6 = 222.
  EXPECT_EQ(strip->frame(), (gfx::Rect{53, 80, 222, 70}));
  auto buttons = items(*strip);
  ASSERT_EQ(buttons.size(), 3u);
  // The third item lies at 2 x (70 + 6) = 152, and its tag is its index.
  EXPECT_EQ(buttons[2]->frame(), (gfx::Rect{152, 0, 70, 70}));
  EXPECT_EQ(buttons[2]->tag(), 2);
  EXPECT_EQ(buttons[2]->backgroundColor(), PictureHorizontalView::kItemBackgroundColor);
  auto url = svc::imageURL(*buttons[0], ui::ControlStates::Normal);
  ASSERT_TRUE(url);
  // The thumbnail address asks for 140 x 140, twice the 70-point side.
  EXPECT_EQ(url->absoluteString(), image("photo-0.jpg") + "?imageView/1/w/140/h/140");
  // The loop runs until idle so the download can finish and set the button's image.
  loop.runUntilIdle();
  EXPECT_NE(buttons[0]->imageForState(ui::ControlStates::Normal), nullptr) << "the thumbnail arrived";

  // The same picture twice: the second lies on the first and taps as it; the width still
  // counts every entry.
  auto cup = picture("1", "photo-0.jpg");
  // The copy sits third in the list and is a separate object from `cup`, yet it takes the first
  // item's frame and tag 0, as the comment above says.
  strip->setPictures({cup, picture("2", "photo-1.jpg"), cup->copy()});
  buttons = items(*strip);
  ASSERT_EQ(buttons.size(), 3u);
  EXPECT_EQ(buttons[2]->frame(), buttons[0]->frame());
  EXPECT_EQ(buttons[2]->tag(), 0);
  // The width still counts all three entries: 222.
  EXPECT_EQ(strip->frame().size.width, 222);

  // Avatars: round with a thin grey border, the address as it is.
  strip->setUsers({user("20001"), user("20002")});
  buttons = items(*strip);
  ASSERT_EQ(buttons.size(), 2u);
  // Two avatars: 2 x 70 + 6 = 146.
  EXPECT_EQ(strip->frame().size.width, 146);
  ASSERT_NE(kv::borderLayer(*buttons[1]), nullptr);
  EXPECT_EQ(kv::borderLayer(*buttons[1])->lineWidth(), 0.5);
  EXPECT_EQ(svc::imageURL(*buttons[1], ui::ControlStates::Normal)->absoluteString(), image("avatar-0.png"));
  // `setUsers` leaves the stored pictures alone, so the three pictures from the last `setPictures`
  // remain.
  EXPECT_EQ(strip->pictures().size(), 3u) << "the pictures are kept";

  // Nothing: no items and no width, whatever the gap.
  strip->setPictures({});
  EXPECT_TRUE(strip->subviews().empty());
  // With no entries the width drops to 0, while the origin and height stay as they were.
  EXPECT_EQ(strip->frame(), (gfx::Rect{53, 80, 0, 70}));
}

TEST_F(PictureStripTest, ATapOpensThePagerAtThePictureOrTheUsersProfile) {
  // The tab screens are shown first so that a tap has a navigation stack to push onto;
  // `takePushedScreen` then returns what was pushed.
  showTabs();
  auto strip = std::make_shared<PictureHorizontalView>(gfx::Size{60, 60}, 3);
  const kv::ModelList<kv::PictureModel> pictures = {picture("10401", "photo-0.jpg"), picture("10404", "photo-1.jpg")};
  strip->setPictures(pictures);
  // Tapping the second item pushes the pager with the whole list as its data source, opened at
  // index 1.
  items(*strip)[1]->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  auto pager = std::dynamic_pointer_cast<kv::PictureDetailPageViewController>(takePushedScreen());
  ASSERT_NE(pager, nullptr);
  EXPECT_EQ(pager->dataSource(), pictures);
  EXPECT_EQ(pager->index(), 1);

  const kv::ModelList<kv::UserModel> users = {user("20001"), user("20002")};
  strip->setUsers(users);
  // After `setUsers`, the same tap opens the profile of the tapped user instead of the pager.
  items(*strip)[1]->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  auto profile = std::dynamic_pointer_cast<kv::ProfileViewController>(takePushedScreen());
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(profile->userModel(), users[1]);
}

TEST_F(PictureStripTest, AGridTileAsksForItsScreensSizeAndFadesInOnlyWhatCameOverTheNetwork) {
  // The requested side depends only on the selected screen, not on the tile's 100-point frame: 242
  // on 375, 268 on 414 and 206 on 320.
  const std::pair<ui::ScreenModel, const char*> screens[] = {{ui::ScreenModel::Phone375x667, "242"},
                                                             {ui::ScreenModel::Phone414x736, "268"},
                                                             {ui::ScreenModel::Phone320x568, "206"}};
  for (const auto& [model, side] : screens) {
    ui::Screen::main().select(model);
    auto tile = std::make_shared<kv::PictureGridViewCell>(gfx::Rect{0, 0, 100, 100});
    tile->setPictureModel(picture("1", "photo-0.jpg"));
    EXPECT_EQ(svc::imageURL(*tile->imageView())->absoluteString(),
              image("photo-0.jpg") + "?imageView/1/w/" + side + "/h/" + side);
  }
  // Switches back to 375 x 667 for the rest of the test, where a 121-point tile is half the
  // requested 242.
  ui::Screen::main().select(ui::ScreenModel::Phone375x667);

  auto fresh = std::make_shared<kv::PictureGridViewCell>(gfx::Rect{0, 0, 121, 121});
  // Before any picture arrives, the image view fills the tile and shows a placeholder colour.
  EXPECT_EQ(fresh->imageView()->frame(), (gfx::Rect{0, 0, 121, 121}));
  EXPECT_EQ(fresh->imageView()->backgroundColor(), gfx::Color::rgb(244, 242, 239));
  fresh->setPictureModel(picture("2", "photo-1.jpg"));
  loop.runUntilIdle();
  ASSERT_NE(fresh->imageView()->image(), nullptr);
  // Right after the download, the layer's presented opacity is near 0. After 0.31 s it is 1, so
  // the fade lasts no longer than that.
  auto fading = fresh->imageView()->layer().presentationValue("opacity");
  ASSERT_TRUE(fading);
  EXPECT_LT(std::get<double>(*fading), 0.1) << "a downloaded picture starts transparent";
  loop.runFor(0.31);
  EXPECT_EQ(std::get<double>(*fresh->imageView()->layer().presentationValue("opacity")), 1);

  // The same picture again comes from the cache: shown at once.
  auto cached = std::make_shared<kv::PictureGridViewCell>(gfx::Rect{0, 0, 121, 121});
  cached->setPictureModel(picture("2", "photo-1.jpg"));
  EXPECT_NE(cached->imageView()->image(), nullptr);
  EXPECT_TRUE(cached->imageView()->layer().animationKeys().empty());
  EXPECT_EQ(cached->imageView()->alpha(), 1);
}

}  // namespace
