// The home tab lays the intro over the tab-bar screen on a first launch, once per screen, and
// not on a launch after the intro ended.
#include <gtest/gtest.h>

#include "Managers/AppConstants.h"
#include "app/AppDelegate.h"
#include "app/KVTabBarController.h"
#include "feeds/home/HomeViewController.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "tests/app/onboarding/onboarding_test_env.h"

namespace {

class HomeIntroTest : public kvtest::IntroTestEnvironment {
 protected:
  // The app's tab bar on the window, as a launch shows it.
  void showTabs() {
    delegate = std::make_shared<kv::AppDelegate>();
    ui::Application::shared()->setDelegate(delegate);
    tabs = delegate->tabBarController();
    window->setRootViewController(tabs);
    loop.runFor(1);
  }
  std::shared_ptr<kv::HomeViewController> home() {
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers().at(0));
    return std::dynamic_pointer_cast<kv::HomeViewController>(navigation->viewControllers().front());
  }
  int intros() {
    int n = 0;
    for (const auto& view : tabs->view()->subviews()) n += view->className() == "AppIntroGameView";
    return n;
  }

  std::shared_ptr<kv::AppDelegate> delegate;
  std::shared_ptr<kv::KVTabBarController> tabs;
};

TEST_F(HomeIntroTest, AFirstLaunchLaysTheIntroOverTheTabBarOnce) {
  showTabs();
  auto intro = home()->appIntroView();
  ASSERT_NE(intro, nullptr);
  EXPECT_EQ(intro->superview(), tabs->view().get());
  EXPECT_EQ(tabs->view()->subviews().back(), intro) << "over the tab bar too";
  EXPECT_EQ(intro->frame(), tabs->view()->bounds());

  // Appearing again: the same intro, no second one.
  tabs->setSelectedIndex(1);
  loop.runFor(1);
  tabs->setSelectedIndex(0);
  loop.runFor(1);
  EXPECT_EQ(home()->appIntroView(), intro);
  EXPECT_EQ(intros(), 1);

  // Once it ended it is gone for good; the screen keeps it.
  intro->skipGameButtonPressed();
  loop.runFor(1);
  intro->skipLoginButtonPressed();
  loop.runFor(1);
  EXPECT_EQ(intros(), 0);
  EXPECT_EQ(home()->appIntroView(), intro);
  EXPECT_TRUE(defaults()->boolForKey(kv::UDKeyNameShowAppIntroGame));

  // The next launch on the same home shows none.
  launch();
  showTabs();
  EXPECT_EQ(home()->appIntroView(), nullptr);
  EXPECT_EQ(intros(), 0);
}

}  // namespace
