// The guess-the-goods screen: where a guess's position goes, and how its overlays come and go
// on the navigation controller's view.
#include <gtest/gtest.h>

#include "pin/PhotoCategoryView.h"
#include "pin/PicturePinViewController.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "tests/app/pin/pin_test_env.h"

namespace {

// The position sent is the coordinate over the width, rounded to two places with ties going up.
// For example, 100/375 ≈ 0.2667 becomes 0.27, and 8/320 = 0.025 becomes 0.03. The dumps "0.0" and
// "1.0" show the result stays a double even when it is a whole number.
TEST(GuessPositionTest, HundredthsOfTheScreenWidthHalvesAwayFromZero) {
  struct Case {
    double coordinate, width;
    const char* sent;
  };
  for (const Case& c : {Case{187.5, 375, "0.5"}, Case{120, 375, "0.32"}, Case{100, 375, "0.27"}, Case{8, 320, "0.03"},
                        Case{0, 375, "0.0"}, Case{375, 375, "1.0"}}) {
    // Names the failing coordinate, since every case shares one EXPECT.
    SCOPED_TRACE(c.coordinate);
    EXPECT_EQ(fnd::Value(kv::PicturePinViewController::roundedPosition(c.coordinate, c.width)).dump(), c.sent);
  }
}

class GuessScreenTest : public kvtest::PinTestEnvironment {
 protected:
  std::shared_ptr<ui::NavigationController> navigation;

  // Builds a picture open for guessing (canPin 2) with the given goods kind. The owner's username
  // reappears in the chooser's label.
  std::shared_ptr<kv::PicturePinViewController> open(std::int64_t category) {
    auto picture = std::make_shared<kv::PictureModel>();
    picture->picid = "10482";
    picture->category = category;
    picture->canPin = 2;
    picture->owner = std::make_shared<kv::UserModel>();
    picture->owner->username = "小麦";
    // Each call makes a new navigation controller as the window's root, so overlays() only ever
    // looks at the latest screen's navigation.
    navigation = ui::NavigationController::withRootViewController(std::make_shared<ui::ViewController>());
    window->setRootViewController(navigation);
    auto screen = std::make_shared<kv::PicturePinViewController>(picture);
    navigation->pushViewController(screen, false);
    // Gives the push and the overlays the screen adds time to settle before the caller inspects
    // them.
    loop.runFor(0.5);
    return screen;
  }
  // A row of a page of the server's search picked, as a tap on the list does.
  void pickRow(kv::PicturePinViewController& screen) {
    // Every search is answered with goodsPage(3), so the list has rows; the ASSERT below stops the
    // test if it still came back empty.
    answerSearch([](const Request&) { return goodsPage(3); });
    auto search = screen.pinSearchView();
    search->requestWithKeywords("好物");
    loop.runUntilIdle();
    ASSERT_FALSE(search->goodsViewModel()->dataSource().empty());
    // Calls the list's selection handler directly with row 0 and the current data source, the same
    // arguments a tap would pass.
    search->didSelectCellAction()(ui::IndexPath::forRow(0, 0), search->goodsViewModel()->dataSource());
    loop.runFor(0.5);
  }
  // Overlays the screen put on the navigation controller's view.
  size_t overlays() const {
    size_t n = 0;
    // Only direct subviews of the navigation view are counted, and only of the two overlay
    // classes.
    for (const auto& v : navigation->view()->subviews())
      if (std::dynamic_pointer_cast<kv::PicturePinSearchView>(v) || std::dynamic_pointer_cast<kv::PhotoCategoryView>(v))
        ++n;
    return n;
  }
};

TEST_F(GuessScreenTest, KindZeroOpensTheSearchANegativeKindTheChooserFirst) {
  auto direct = open(0);
  EXPECT_EQ(direct->categoryView(), nullptr);
  EXPECT_EQ(direct->goodsType(), 0);
  EXPECT_EQ(overlays(), 1u);
  pickRow(*direct);
  // The width here is 375, so y = 120 gives 120/375 = 0.32. The y coordinate is also divided by
  // the width, not by the height.
  const fnd::Value sent = direct->submissionParameters({187.5, 120});
  EXPECT_EQ(sent["category"], 0) << "a given kind, sent as it is";
  EXPECT_EQ(sent["position_x"].dump(), "0.5");
  EXPECT_EQ(sent["position_y"].dump(), "0.32") << "over the width";

  // A negative kind puts the chooser above the search, so two overlays sit on the navigation view.
  auto chooser = open(-1);
  ASSERT_NE(chooser->categoryView(), nullptr);
  ASSERT_NE(chooser->categoryView()->textLabel(), nullptr);
  EXPECT_EQ(chooser->categoryView()->textLabel()->text(), "小麦\n照片中分享的是");
  EXPECT_EQ(overlays(), 2u);
  // Choosing "useful" sets kind 2 on both the screen and its search view.
  chooser->categoryView()->usefulButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  loop.runFor(0.5);
  EXPECT_EQ(chooser->goodsType(), 2);
  EXPECT_EQ(chooser->pinSearchView()->goodsType(), 2) << "the next search asks for shopping";
}

TEST_F(GuessScreenTest, EveryExitLeavesNothingOnTheNavigationView) {
  struct Case {
    const char* how;
    std::int64_t category;
    std::function<void(kv::PicturePinViewController&)> leave;
  };
  // Each case leaves the screen in a different way. The loop below then expects only the root
  // controller to remain and no overlays.
  const Case cases[] = {
      {"search back without a chooser", 0,
       [](kv::PicturePinViewController& s) {
         s.pinSearchView()->backButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
       }},
      {"chooser back", -1,
       [](kv::PicturePinViewController& s) {
         s.categoryView()->backButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
       }},
      {"the back item", 0, [](kv::PicturePinViewController& s) { s.backItemPressed(nullptr); }},
      {"a pop from elsewhere", -1, [this](kv::PicturePinViewController&) { navigation->popViewController(true); }},
      {"search back to the chooser, then its back", -1,
       [this](kv::PicturePinViewController& s) {
         // The search opened from the chooser goes back to the chooser instead of popping the
         // screen. The checks below show the search stays attached but hidden.
         s.categoryView()->usefulButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
         loop.runFor(0.5);
         s.pinSearchView()->backButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
         EXPECT_EQ(overlays(), 2u);
         EXPECT_TRUE(s.pinSearchView()->isHidden());
         EXPECT_FALSE(s.categoryView()->isHidden());
         EXPECT_EQ(s.categoryView()->alpha(), 1) << "shown again";
         EXPECT_EQ(navigation->topViewController().get(), &s);
         s.categoryView()->backButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
       }},
      {"an edge swipe after a pick", 0,
       [this](kv::PicturePinViewController& s) {
         pickRow(s);
         // A drag starting at x = 2 begins at the screen's left edge, which is what an interactive
         // pop swipe needs.
         drag({2, 300}, {340, 300});
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    auto screen = open(c.category);
    c.leave(*screen);
    // A full second lets animated pops and overlay removal finish before the counts are checked.
    loop.runFor(1);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_EQ(overlays(), 0u);
  }
}

// Cancel keeps the search until a pick; the badge reopens it. The status bar follows: light over
// the overlays, default over the photo.
TEST_F(GuessScreenTest, CancelBeforeAPickKeepsTheSearchAfterOneShowsTheBadge) {
  auto screen = open(0);
  auto search = screen->pinSearchView();
  EXPECT_EQ(window->statusBarStyle(), ui::StatusBarStyle::LightContent);
  search->showSearchTableView();
  loop.runFor(0.5);
  search->cancelButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  loop.runFor(0.5);
  EXPECT_FALSE(search->isHidden()) << "nothing picked yet";
  EXPECT_FALSE(search->textField()->isFirstResponder());
  EXPECT_EQ(window->statusBarStyle(), ui::StatusBarStyle::LightContent);

  pickRow(*screen);
  EXPECT_TRUE(search->isHidden());
  // A pick marks the picture as guessed, which hides the search and shows the badge over the
  // photo.
  EXPECT_TRUE(screen->alreadyPinPitcure());
  EXPECT_EQ(window->statusBarStyle(), ui::StatusBarStyle::Default);
  // The badge is kept here because it must still be visible after the reopened search is
  // cancelled.
  const auto badge = screen->picturePinView()->pinFinishedButton();
  badge->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  loop.runFor(0.5);
  EXPECT_FALSE(search->isHidden());
  EXPECT_TRUE(search->textField()->isFirstResponder());
  EXPECT_EQ(window->statusBarStyle(), ui::StatusBarStyle::LightContent);
  search->cancelButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  loop.runFor(0.5);
  EXPECT_TRUE(search->isHidden()) << "back to the photo";
  EXPECT_FALSE(badge->isHidden());
  EXPECT_EQ(window->statusBarStyle(), ui::StatusBarStyle::Default);
  EXPECT_EQ(overlays(), 1u);
}

TEST_F(GuessScreenTest, SnapshotsOfTheChooserTheIntroAndThePlacedBadge) {
  auto screen = open(-1);
  // Lays out the window first so the snapshot captures final frames.
  window->layoutIfNeeded();
  snapshot("guess-chooser.png");
  screen->categoryView()->edibleButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  loop.runFor(1);
  snapshot("guess-intro.png");
  // Hides the search so the placed badge is visible in the last snapshot.
  screen->pinSearchView()->setHidden(true);
  // Places a guess titled "lamy 钢笔" directly, without a search. The badge's title is then expected
  // to read "L".
  screen->picturePinView()->handlePinSelectedCompletion(std::string("lamy 钢笔"));
  loop.runFor(0.5);
  EXPECT_EQ(screen->picturePinView()->pinFinishedButton()->titleForState(ui::ControlStates::Normal),
            std::optional<std::string>("L"));
  snapshot("guess-placed.png");
}

}  // namespace
