// The five-tab shell: camera tab, login gate, double tap, new-message badge, back-swipe guard.
#include "app/KVTabBarController.h"

#include <gtest/gtest.h>

#include "Managers/AccountManager.h"
#include "Managers/AppConstants.h"
#include "app/AppDelegate.h"
#include "base/BackSwipe.h"
#include "base/KVNavigationController.h"
#include "picture/PictureDetailViewController.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/core/application.h"
#include "platform/ui/core/window.h"
#include "profile/ProfileViewController.h"
#include "tests/support/titled_screen.h"
#include "tests/ui/touch_fixture.h"

namespace {

// Each test starts from a new AppDelegate whose tab bar controller becomes the window's root, with
// the intro already marked as seen; slot() and count() let tests tap tabs and inspect what
// appeared.
class TabBarTest : public kvtest::TouchTest {
 protected:
  void SetUp() override {
    TouchTest::SetUp();
    // The first launch's intro was finished before: the tab bar is not covered.
    fnd::UserDefaults::standard()->setBool(kv::UDKeyNameShowAppIntroGame, true);
    delegate = std::make_shared<kv::AppDelegate>();
    ui::Application::shared()->setDelegate(delegate);
    tabs = delegate->tabBarController();
    window->setRootViewController(tabs);
    // The short wait lets the window lay out before any test reads the tab bar frame through
    // slot().
    wait(0.1);
  }

  // The middle of tab `index` in window coordinates.
  gfx::Point slot(int index) const {
    const gfx::Rect bar = tabs->tabBar()->frame();
    // The bar is split into five equal slots, and the half offset lands in a slot's middle: with a
    // 375-point bar at x 0, index 2 gives 375 / 5 * 2.5 = 187.5, the bar's centre.
    return {bar.minX() + bar.width() / 5 * (index + 0.5), bar.midY()};
  }

  // Walks the whole view tree depth first from the window and counts every view whose class name
  // matches, nested ones included.
  int count(const char* name) {
    int n = 0;
    // The walk is held in a std::function so the lambda can call itself through the captured
    // reference.
    std::function<void(const ui::View&)> walk = [&](const ui::View& view) {
      if (view.className() == name) ++n;
      for (const auto& sub : view.subviews()) walk(*sub);
    };
    walk(*window);
    return n;
  }

  std::shared_ptr<kv::AppDelegate> delegate;
  std::shared_ptr<kv::KVTabBarController> tabs;
};

TEST_F(TabBarTest, FiveTabsInOrderWithUntintedTitlelessItems) {
  const auto& controllers = tabs->viewControllers();
  ASSERT_EQ(controllers.size(), 5u);
  // The empty entry at index 2 is never compared, because the middle slot is checked for the
  // camera placeholder.
  const char* roots[] = {"HomeViewController", "DiscoverViewController", "", "MessageViewController",
                         "ProfileViewController"};
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    if (i == 2) {
      EXPECT_NE(std::dynamic_pointer_cast<kv::CenterPlaceholderViewController>(controllers[i]), nullptr);
    } else {
      auto navigation = std::dynamic_pointer_cast<kv::KVNavigationController>(controllers[i]);
      ASSERT_NE(navigation, nullptr);
      // Nothing has been pushed yet, so each stack's top is its root screen.
      EXPECT_EQ(navigation->topViewController()->className(), roots[i]);
    }
    const auto& item = controllers[i]->tabBarItem();
    EXPECT_TRUE(item->title().empty());
    ASSERT_NE(item->image(), nullptr);
    EXPECT_EQ(item->image()->renderingMode(), gfx::ImageRenderingMode::AlwaysOriginal);
    // Equal and opposite insets of 6 move the image down without resizing it, into the room a
    // title would take.
    EXPECT_EQ(item->imageInsets().top, 6);
    EXPECT_EQ(item->imageInsets().bottom, -6);
  }
  EXPECT_EQ(tabs->selectedIndex(), 0u);
}

TEST_F(TabBarTest, SelectionIndicatorIsAnAccentStripeAlongTheBottomOfOneFifth) {
  auto indicator = tabs->tabBar()->selectionIndicatorImage();
  ASSERT_NE(indicator, nullptr);
  const gfx::Size size = indicator->size();
  EXPECT_DOUBLE_EQ(size.width, tabs->tabBar()->frame().width() / 5);
  EXPECT_DOUBLE_EQ(size.height, tabs->tabBar()->frame().height());
  const double scale = indicator->scale();
  // Both samples come from the middle column, in pixels, so point offsets are multiplied by the
  // scale: at height 49 and scale 2, the stripe row is 94 and the row above it is 86.
  const auto stripe = indicator->pixel(int(size.width * scale / 2), int((size.height - 2) * scale));
  const auto above = indicator->pixel(int(size.width * scale / 2), int((size.height - 6) * scale));
  EXPECT_EQ(stripe.r, 187);
  EXPECT_EQ(stripe.g, 94);
  EXPECT_EQ(stripe.b, 78);
  EXPECT_EQ(stripe.a, 255);
  EXPECT_EQ(above.a, 0);
}

TEST_F(TabBarTest, CameraTabPresentsTheCameraInPlainPhotoModeAndStaysUnselected) {
  auto defaults = fnd::UserDefaults::standard();
  defaults->setBool(kv::UDKeyNameUploadInTopic, true);
  defaults->setBool(kv::UDKeyNameCreateTopic, true);
  // These flags and the topic data are set first, so the test can check that opening the camera
  // from the tab resets them to plain photo mode.
  defaults->setObject(kv::UDKeyNameTopicData, fnd::Value{{"id", "7"}, {"name", "杯子"}});

  tap(slot(2));
  wait(1.0);
  // The camera is presented modally, so the selection stays on home.
  EXPECT_EQ(tabs->selectedIndex(), 0u);
  auto presented = std::dynamic_pointer_cast<ui::NavigationController>(tabs->presentedViewController());
  ASSERT_NE(presented, nullptr);
  EXPECT_EQ(presented->topViewController()->className(), "CameraViewController");
  EXPECT_FALSE(defaults->boolForKey(kv::UDKeyNameUploadInTopic));
  // The upload flag is kept as a stored false, while the topic data is removed outright.
  EXPECT_TRUE(defaults->objectForKey(kv::UDKeyNameUploadInTopic).is_boolean());
  EXPECT_FALSE(defaults->boolForKey(kv::UDKeyNameCreateTopic));
  EXPECT_TRUE(defaults->objectForKey(kv::UDKeyNameTopicData).is_null());
}

// No user is signed in until the flag is set further down, so both gated tabs must refuse and show
// the login card.
TEST_F(TabBarTest, MessagesAndProfileNeedASignedInUser) {
  for (int index : {3, 4}) {
    SCOPED_TRACE(index);
    tap(slot(index));
    wait(1.0);
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    EXPECT_EQ(count("LoginPopView"), 1);
    // The card goes away before the next try.
    for (const auto& sub : window->subviews()) {
      if (sub->className() == "LoginPopView") sub->removeFromSuperview();
    }
  }
  // Once the flag is set, the same tap selects the profile tab and no card appears.
  kv::AccountManager::sharedManager()->setIsAlreadyLogged(true);
  tap(slot(4));
  wait(1.0);
  EXPECT_EQ(tabs->selectedIndex(), 4u);
  EXPECT_EQ(count("LoginPopView"), 0);
}

// The gate asks whose tab it is: its root screen decides, whatever has been pushed on top.
TEST_F(TabBarTest, TheLoginGateGoesByTheRootScreenOfTheTab) {
  auto stack = [&](size_t index) {
    return std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers()[index]);
  };
  auto picture = [] { return std::make_shared<kv::PictureDetailViewController>(kv::Text("123")); };
  // Home gets someone's profile on top, and messages and profile get a picture, so the top screen
  // and the tab's root screen disagree on every gated tab.
  ASSERT_TRUE(stack(0)->pushViewController(
      std::make_shared<kv::ProfileViewController>(std::make_shared<kv::UserModel>()), false));
  ASSERT_TRUE(stack(3)->pushViewController(picture(), false));
  ASSERT_TRUE(stack(4)->pushViewController(picture(), false));
  // Discover is selected first, so a refused tap can be told apart from the default home
  // selection.
  tap(slot(1));
  wait(1.0);
  ASSERT_EQ(tabs->selectedIndex(), 1u);

  for (int index : {3, 4}) {
    SCOPED_TRACE(index);
    tap(slot(index));
    wait(1.0);
    EXPECT_EQ(tabs->selectedIndex(), 1u) << "signed out, a picture on top does not open it";
    EXPECT_EQ(count("LoginPopView"), 1);
    for (const auto& sub : window->subviews()) {
      if (sub->className() == "LoginPopView") sub->removeFromSuperview();
    }
  }
  // Home is not gated even with a profile screen on top, so the tap switches tabs without a card.
  tap(slot(0));
  wait(1.0);
  EXPECT_EQ(tabs->selectedIndex(), 0u) << "another user's profile on top of home does not close it";
  EXPECT_EQ(count("LoginPopView"), 0);
}

TEST_F(TabBarTest, TappingTheSelectedTabKeepsItsStack) {
  auto home = std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers()[0]);
  home->pushViewController(kvtest::titledScreen("详情"), false);
  wait(1.0);
  tap(slot(0));
  wait(1.0);
  // A tap on the already selected tab leaves its pushed screen in place instead of popping back to
  // the root.
  EXPECT_EQ(home->viewControllers().size(), 2u);
}

TEST_F(TabBarTest, DoubleTapOnTheSelectedSlotPostsTheNotice) {
  int posted = 0;
  auto token = fnd::NotificationCenter::defaultCenter()->addObserver(kv::NotificationTabBarItemDoubleTap,
                                                                     [&](const fnd::Notification&) { ++posted; });
  auto doubleTap = [&](gfx::Point p) {
    tap(p);
    wait(0.1);
    tap(p);
    wait(1.0);
  };
  doubleTap(slot(0));
  EXPECT_EQ(posted, 1);
  doubleTap(slot(1));  // outside the selected slot: the second tap selects nothing new, no notice
  EXPECT_EQ(posted, 1);
  EXPECT_EQ(tabs->selectedIndex(), 1u);
  // A second pair on slot 1 now lands on the selected slot both times, so it posts.
  doubleTap(slot(1));
  EXPECT_EQ(posted, 2);
}

TEST_F(TabBarTest, NewMessageBadgeSwapsTheMessageImagesOnce) {
  const auto& item = tabs->viewControllers()[3]->tabBarItem();
  auto plain = item->image();
  EXPECT_FALSE(tabs->showNewMessageBadge());
  // Removing a badge that is not shown leaves the very same image in place.
  tabs->removeNewMessageBadge();  // nothing to remove
  EXPECT_EQ(item->image(), plain);

  tabs->addNewMessageBadge();
  auto badged = item->image();
  EXPECT_TRUE(tabs->showNewMessageBadge());
  EXPECT_NE(badged, plain);
  EXPECT_EQ(badged->renderingMode(), gfx::ImageRenderingMode::AlwaysOriginal);
  // A second add keeps the same image object, so adding a badge twice does not stack it.
  tabs->addNewMessageBadge();
  EXPECT_EQ(item->image(), badged);

  tabs->removeNewMessageBadge();
  EXPECT_FALSE(tabs->showNewMessageBadge());
  // After removal the test only requires the badged image to be gone, not the original object
  // back.
  EXPECT_NE(item->image(), badged);
}

TEST_F(TabBarTest, BackSwipeWaitsForTwoScreensAndTheEndOfAPush) {
  auto home = std::dynamic_pointer_cast<kv::KVNavigationController>(tabs->viewControllers()[0]);
  auto& pop = *home->interactivePopGestureRecognizer();
  // With only the root on the stack there is nothing to pop, so the gesture may not begin.
  EXPECT_FALSE(home->shouldBegin(pop));  // the root alone

  home->pushViewController(kvtest::titledScreen("详情"), true);
  EXPECT_TRUE(home->isPushingViewController());
  // While the animated push is running the gesture is still refused, until the wait lets it
  // finish.
  EXPECT_FALSE(home->shouldBegin(pop));
  wait(1.0);
  EXPECT_FALSE(home->isPushingViewController());
  EXPECT_TRUE(home->shouldBegin(pop));

  // A swipe from the left edge now takes the pushed screen away.
  drag({2, 300}, {300, 300}, 12, 0.016);
  wait(1.0);
  EXPECT_EQ(home->viewControllers().size(), 1u);
}

}  // namespace

namespace {

// A list in a pushed screen: a swipe from the left edge goes back instead of scrolling.
TEST_F(TabBarTest, ListScrollingWaitsForTheBackSwipe) {
  auto home = std::dynamic_pointer_cast<kv::KVNavigationController>(tabs->viewControllers()[0]);
  auto screen = kvtest::titledScreen("列表");
  home->pushViewController(screen, false);
  wait(1.0);
  auto list = std::make_shared<ui::ScrollView>(screen->view()->bounds());
  list->setContentSize({screen->view()->bounds().width() * 3, screen->view()->bounds().height()});
  screen->view()->addSubview(list);
  // The call reports true here because the list sits in a pushed screen of the shell, so it has an
  // edge pan gesture to wait for.
  ASSERT_TRUE(kv::requireScreenEdgePanGestureRecognizerFail(*list));

  drag({2, 300}, {300, 300}, 12, 0.016);
  wait(1.0);
  EXPECT_EQ(home->viewControllers().size(), 1u);
  // An offset still at 0 shows the list did not scroll while the swipe went back.
  EXPECT_EQ(list->contentOffset().x, 0);
}

using ScreenEdgePanGesture = kvtest::TestEnvironment;

// This fixture is the plain environment with no tab shell, so a bare scroll view has no edge pan
// to wait for and the call reports false.
TEST_F(ScreenEdgePanGesture, NothingToWaitForWithoutTheShell) {
  ui::ScrollView list({0, 0, 100, 100});
  EXPECT_FALSE(kv::requireScreenEdgePanGestureRecognizerFail(list));
}

}  // namespace
