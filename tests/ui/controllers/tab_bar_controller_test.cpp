/*
 * Tests a tab controller whose delegate can veto selections, how replacing its screen list keeps
 * or moves the selection, and how its tab bar draws item images, titles, badges and a selection
 * stripe. The screens and the GateDelegate write into one shared journal, so each test checks the
 * exact order of delegate questions and appearance calls after a tap or call. Taps go through the
 * bar's buttons, while setSelectedIndex and setSelectedViewController select in code. The run loop
 * is run until idle wherever appearance calls must settle before the journal is cleared.
 */
#include "platform/ui/controllers/tab_bar_controller.h"

#include <gtest/gtest.h>

#include "platform/foundation/run_loop.h"
#include "platform/graphics/bitmap_context.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "tests/support/test_env.h"
#include "tests/ui/control_test_support.h"
#include "tests/ui/navigation_test_support.h"

namespace {

using gfx::Color;
using gfx::Rect;
using kvtest::ScreenJournal;
using kvtest::JournalScreen;
using kvtest::tap;
using ui::ViewControllerPtr;

// Refuses the tabs it is told to, notes what it is asked and told.
class GateDelegate : public ui::TabBarControllerDelegate {
 public:
  explicit GateDelegate(ScreenJournal& journal) : journal_(journal) {}
  // Logs the tab's position before answering, so even a refused tap leaves a "should" line. Only
  // the controller equal to refused, compared by pointer, is refused; a null refused refuses none.
  bool shouldSelectViewController(ui::TabBarController& tabs, const ViewControllerPtr& c) override {
    journal_.push_back("should " + std::to_string(index(tabs, c)));
    return c != refused;
  }
  void didSelectViewController(ui::TabBarController& tabs, const ViewControllerPtr& c) override {
    // Logged after the switch, so it is the last line of a successful tap.
    journal_.push_back("did " + std::to_string(index(tabs, c)));
  }
  ViewControllerPtr refused;

 private:
  static size_t index(ui::TabBarController& tabs, const ViewControllerPtr& c) {
    // The position of c in the tabs' list, or the list's size when c is not in it. With three
    // tabs, an unknown controller would log 3.
    return size_t(std::find(tabs.viewControllers().begin(), tabs.viewControllers().end(), c) -
                  tabs.viewControllers().begin());
  }
  ScreenJournal& journal_;
};

// A 20 x 20 red square on a transparent bitmap, with a transparent corner.
gfx::ImagePtr redSquare() {
  auto bitmap = gfx::BitmapContext::create({20, 20});
  // Checked but not stopped on, so a failed create fails the test without ending it here.
  EXPECT_TRUE(bitmap.ok());
  bitmap->context().setFillColor(Color::rgb(255, 0, 0));
  // Fills from 4,4 and leaves the top-left corner transparent, which the shape check further down
  // reads at 2,2.
  bitmap->context().fillRect({4, 4, 16, 16});
  return bitmap->image();
}

class TabBarControllerTest : public kvtest::TestEnvironment {
 protected:
  std::shared_ptr<JournalScreen> screen(const std::string& name) {
    // Each screen writes its calls into the fixture's journal under its own name.
    return std::make_shared<JournalScreen>(name, journal);
  }
  ScreenJournal journal;
  fnd::RunLoop& loop = fnd::RunLoop::main();
};

TEST_F(TabBarControllerTest, ADelegateRefusesATabAndTapsSelectTheOthers) {
  auto home = screen("home"), camera = screen("camera"), messages = screen("messages");
  auto homeStack = ui::NavigationController::withRootViewController(home);
  auto tabs = std::make_shared<ui::TabBarController>();
  // The first tab is a navigation stack, so a tap on it while it is selected can pop it.
  tabs->setViewControllers({homeStack, camera, messages});
  auto gate = std::make_shared<GateDelegate>(journal);
  gate->refused = camera;
  tabs->setDelegate(gate);
  // Setting the list selects the first tab before any window exists.
  EXPECT_EQ(tabs->selectedIndex(), 0u);
  auto window = kvtest::whiteWindow();
  window->setRootViewController(tabs);
  // Lets the window's first appearance calls finish before the journal is cleared.
  loop.runUntilIdle();
  EXPECT_FALSE(messages->isViewLoaded()) << "loaded when first selected";
  journal.clear();

  // The refused tab: asked, nothing else.
  tap(*tabs->tabBar()->buttonAtIndex(1));
  EXPECT_EQ(journal, (ScreenJournal{"should 1"}));
  EXPECT_EQ(tabs->selectedIndex(), 0u);
  EXPECT_EQ(tabs->tabBar()->selectedIndex(), 0u);
  EXPECT_TRUE(tabs->tabBar()->buttonAtIndex(0)->isSelected());

  // Another tab: both screens' calls in order, then the delegate told.
  journal.clear();
  tap(*tabs->tabBar()->buttonAtIndex(2));
  // The old screen's disappear pair interleaves with the new one's appear pair, and the delegate
  // is told only after both have finished.
  EXPECT_EQ(journal, (ScreenJournal{"should 2", "home.willDisappear(0)", "messages.willAppear(0)",
                                    "home.didDisappear(0)", "messages.didAppear(0)", "did 2"}));
  EXPECT_EQ(tabs->selectedViewController(), messages);
  EXPECT_EQ(messages->view()->frame(), Rect(0, 0, 375, 667)) << "under the translucent tab bar";
  // The view of the unselected stack leaves the hierarchy rather than staying hidden in it.
  EXPECT_EQ(homeStack->view()->superview(), nullptr);
  EXPECT_TRUE(tabs->tabBar()->buttonAtIndex(2)->isSelected());
  EXPECT_FALSE(tabs->tabBar()->buttonAtIndex(0)->isSelected());

  // Selecting in code asks nobody; a tap on the selected stack pops it to its root.
  journal.clear();
  // No "should" or "did" lines follow, because the delegate hears only of taps.
  tabs->setSelectedIndex(0);
  EXPECT_EQ(journal, (ScreenJournal{"messages.willDisappear(0)", "home.willAppear(0)", "messages.didDisappear(0)",
                                    "home.didAppear(0)"}));
  auto detail = screen("detail");
  homeStack->pushViewController(detail, false);
  loop.runUntilIdle();
  journal.clear();
  // Home is selected with detail pushed onto its stack, so this tap on the already selected tab
  // returns the stack to home while still asking and telling the delegate.
  tap(*tabs->tabBar()->buttonAtIndex(0));
  EXPECT_EQ(homeStack->topViewController(), home);
  EXPECT_EQ(journal.front(), "should 0");
  EXPECT_EQ(journal.back(), "did 0");
  // A delegate that refuses the selected tab keeps its stack (the app's own rule).
  gate->refused = homeStack;
  homeStack->pushViewController(detail, false);
  // Refused, so the pushed detail stays on top.
  tap(*tabs->tabBar()->buttonAtIndex(0));
  EXPECT_EQ(homeStack->topViewController(), detail);

  // Out of range and unknown controllers change nothing.
  tabs->setSelectedIndex(7);
  tabs->setSelectedViewController(screen("stranger"));
  tabs->tapTab(9);
  EXPECT_EQ(tabs->selectedIndex(), 0u);
}

TEST_F(TabBarControllerTest, NewScreensKeepTheSelectionWhenTheyCan) {
  auto a = screen("a"), b = screen("b"), c = screen("c");
  auto tabs = std::make_shared<ui::TabBarController>();
  EXPECT_EQ(tabs->selectedIndex(), ui::TabBarController::kNoSelection);
  // Duplicates and nulls are dropped and first places kept: a, b, a, null becomes a, b.
  tabs->setViewControllers({a, b, a, nullptr});
  EXPECT_EQ(tabs->viewControllers(), (std::vector<ViewControllerPtr>{a, b}));
  tabs->setSelectedViewController(b);
  auto window = kvtest::whiteWindow();
  window->setRootViewController(tabs);
  journal.clear();

  // b is still in the new list, so it stays selected and on screen with no appearance calls, while
  // a, now dropped, loses its parent.
  tabs->setViewControllers({c, b});
  EXPECT_EQ(tabs->selectedViewController(), b);
  EXPECT_EQ(tabs->selectedIndex(), 1u);
  EXPECT_EQ(a->parentViewController(), nullptr);
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(tabs->tabBar()->items().size(), 2u);

  // b is gone, so the selection falls to a, the only screen; b's calls come before a's.
  tabs->setViewControllers({a});
  EXPECT_EQ(tabs->selectedViewController(), a);
  EXPECT_EQ(journal, (ScreenJournal{"b.willDisappear(0)", "b.didDisappear(0)", "a.willAppear(0)", "a.didAppear(0)"}));
  tabs->setViewControllers({});
  // An empty list leaves no selection, and a has disappeared.
  EXPECT_EQ(tabs->selectedIndex(), ui::TabBarController::kNoSelection);
  EXPECT_EQ(a->appearanceState(), ui::AppearanceState::Disappeared);
}

TEST_F(TabBarControllerTest, ItemsShowImagesTitlesAndBadges) {
  auto tabs = std::make_shared<ui::TabBarController>();
  auto home = screen("home"), messages = screen("messages");
  // The app's items: original images, no title, moved 6 points down.
  for (const auto& s : {home, messages}) {
    // An empty title and an image drawn in its own colours.
    auto item = std::make_shared<ui::TabBarItem>(
        "", redSquare()->withRenderingMode(gfx::ImageRenderingMode::AlwaysOriginal), nullptr);
    // A top inset of 6 and a bottom inset of -6 move the image 6 points down without resizing it.
    item->setImageInsets({6, 0, -6, 0});
    item->setTitlePositionAdjustment({0, 15});
    s->setTabBarItem(item);
  }
  auto plain = screen("plain");
  // Default rendering, so this image is used as a template.
  plain->setTabBarItem(std::make_shared<ui::TabBarItem>("我", redSquare(), nullptr));
  tabs->setViewControllers({home, messages, plain});
  auto window = kvtest::whiteWindow();
  window->setRootViewController(tabs);
  window->layoutIfNeeded();

  const auto bar = tabs->tabBar();
  const auto button = bar->buttonAtIndex(1);
  // Three tabs share the 375-point bar at 125 each, so the second starts at x 125.
  EXPECT_EQ(button->frame(), Rect(125, 0, 125, 49));
  // Across, (125 - 20) / 2 = 52.5; down, 15 is the centred 9 plus the 6-point shift.
  EXPECT_EQ(button->imageRect(), Rect(52.5, 15, 20, 20)) << "centred in the image area, 6 points lower";
  EXPECT_EQ(button->imageView()->image()->pixel(20, 20), (gfx::RGBA{255, 0, 0, 255})) << "not tinted";
  // An automatic image is a template: grey while unselected, the tint once selected.
  const auto plainButton = bar->buttonAtIndex(2);
  // While unselected, the template shows the expected grey, and its transparent corner stays
  // transparent.
  EXPECT_EQ(plainButton->imageView()->image()->pixel(20, 20), (gfx::RGBA{146, 146, 146, 255}));
  EXPECT_EQ(plainButton->imageView()->image()->pixel(2, 2).a, 0) << "the shape kept";
  tabs->setSelectedIndex(2);
  window->layoutIfNeeded();
  // Once selected, the template takes the expected tint and the title takes the default bar tint.
  EXPECT_EQ(plainButton->imageView()->image()->pixel(20, 20), (gfx::RGBA{0, 122, 255, 255}));
  EXPECT_EQ(plainButton->titleLabel()->textColor(), ui::kDefaultBarTintColor);

  // Badges: a red bubble with the text at the image's top right, gone with the value.
  EXPECT_EQ(button->badgeView(), nullptr);
  messages->tabBarItem()->setBadgeValue("12");
  window->layoutIfNeeded();
  auto badge = button->badgeView();
  ASSERT_TRUE(badge);
  EXPECT_EQ(badge->text(), "12");
  EXPECT_EQ(badge->backgroundColor(), ui::TabBarBadgeView::kColor);
  // The badge starts 8 points left of the image's right edge: 72.5 - 8 = 64.5 in the button.
  EXPECT_EQ(badge->frame().x(), button->imageRect().maxX() - 8);
  EXPECT_GT(badge->frame().width(), badge->frame().height()) << "two digits make a pill";
  // Renders the window to a PNG in a scratch folder so single pixels can be read.
  auto shot = kvtest::snapshot(*window, scratch("shots"), "tab_badge.png");
  ASSERT_TRUE(shot);
  // A point inside the badge, converted to window coordinates, must read the badge colour.
  EXPECT_EQ(kvtest::pixelAt(*shot, badge->convertPoint({3, 9}, nullptr)), (gfx::RGBA{255, 59, 48, 255}));
  // Clearing the value removes the badge view at the next layout.
  messages->tabBarItem()->setBadgeValue(std::nullopt);
  window->layoutIfNeeded();
  EXPECT_EQ(button->badgeView(), nullptr);

  // The app's selection stripe: an image behind the selected slot, resting on the bottom edge.
  bar->setSelectionIndicatorImage(gfx::Image::withColor(Color::rgb(187, 94, 78), {125, 4}, 2));
  tabs->setSelectedIndex(1);
  shot = kvtest::snapshot(*window, scratch("shots"), "tab_stripe.png");
  ASSERT_TRUE(shot);
  // x 187 lies in the second slot (125 to 250) and y 665 within 4 points of the bottom at 667; x
  // 60 is in the first slot, which has no stripe.
  EXPECT_EQ(kvtest::pixelAt(*shot, {187, 665}), (gfx::RGBA{187, 94, 78, 255}));
  EXPECT_NE(kvtest::pixelAt(*shot, {60, 665}), (gfx::RGBA{187, 94, 78, 255}));
}

}  // namespace
