// The permission-help screens: their texts, colours and layout on two screen sizes, the
// settings button, and the return from the phone's settings.
#include "permission/PrivateHelperViewController.h"

#include <gtest/gtest.h>

#include "Managers/APNSPushManager.h"
#include "base/KVNavigationController.h"
#include "platform/ui/core/application.h"
#include "platform/ui/core/screen.h"
#include "services/photo_library/stand_in_photo_library.h"
#include "tests/support/test_env.h"
#include "tests/support/titled_screen.h"
#include "tests/ui/control_test_support.h"

namespace {

using kv::PrivateHelperView;
using kv::PrivateHelperViewController;
using svc::PhotoAuthorizationStatus;

class HelpScreenTest : public kvtest::TestEnvironment {
 protected:
  // A window of `model`'s size showing a navigation controller with the help screen of `type`
  // pushed over a first screen.
  std::shared_ptr<PrivateHelperViewController> show(int type, ui::ScreenModel model = ui::ScreenModel::Phone375x667) {
    // The screen model is selected before the window is created, so the new window takes that
    // model's size; the help view's frame is later checked against the model's full width and
    // height.
    ui::Screen::main().select(model);
    // Each call builds a new window and navigation controller, so one test can call show
    // repeatedly, as the loops below do, without screens from an earlier call staying in the
    // stack.
    window = std::make_shared<ui::Window>();
    navigation = std::make_shared<kv::KVNavigationController>();
    // A first screen under the help screen gives the back item somewhere to return to, so leaving
    // shows as a navigation stack of exactly one.
    navigation->setViewControllers({kvtest::titledScreen("消息")}, false);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    auto help = std::make_shared<PrivateHelperViewController>(type);
    navigation->pushViewController(help, false);
    // Frames are read right after show returns, so the run loop has to turn and layout has to run
    // before that.
    settle();
    return help;
  }
  // settle turns the run loop for 1 and then lays out, so pushes, pops and appearance changes have
  // finished before any frame or status-bar check.
  void settle() {
    fnd::RunLoop::main().runFor(1);
    window->layoutIfNeeded();
  }
  // The phone comes back to the app from its settings.
  void returnFromSettings() {
    auto app = ui::Application::shared();
    // The four transitions come in the order of a real trip to the phone's settings and back; the
    // help screen's reaction to a return is what the permission test observes.
    app->resignActive();
    app->enterBackground();
    app->enterForeground();
    app->becomeActive();
    settle();
  }

  std::shared_ptr<ui::Window> window;
  std::shared_ptr<kv::KVNavigationController> navigation;
};

TEST_F(HelpScreenTest, EachTypeShowsItsTextsColoursAndLayoutOnBothScreens) {
  // Types on the dark background swap these two colours between title and subtitle; the steps
  // always take the title's colour.
  const gfx::Color dark = gfx::Color::rgb(91, 77, 74), light = gfx::Color::rgb(152, 144, 138);
  struct Type {
    int type;
    const char* title;
    const char* subtitle;
    const char* steps;
    bool darkBackground;
    gfx::Color titleColor, subtitleColor;
    bool button;
  };
  // Types 1 and 2 hide the status bar and use the dark background; only type 2 has no settings
  // button.
  const Type types[] = {
      {0, "推送设置已关闭", "开启后才可以收到最新的消息提醒",
       "1、打开设备“设置”\n2、点击通知 > Kavelin\n3、将 允许通知 设置为“开”", false, dark, light, true},
      {1, "请允许我们访问你的照片", "这可以让 Kavelin 分享你的相簿中的照片",
       "1、打开设备“设置”\n2、点击隐私 > 照片\n3、将 Kavelin 设置为“开”", true, light, dark, true},
      {2, "使用 Kavelin 拍照", "允许 Kavelin 应用使用你的相机拍照",
       "1、打开设备“设置”\n2、点击隐私 > 相机\n3、将 Kavelin 设置为“开”", true, light, dark, false},
  };
  // Lines of 27 (font 18) and 22 (font 15) points, three step lines 8 apart: 27 + 22 + 82 with
  // 15 and 30 between them is 176 points, centred; 64 higher while the status bar is hidden.
  struct Screen {
    ui::ScreenModel model;
    double width, height;
  };
  // The second model is the smallest phone, where the centred block and the subtitle have the
  // least room.
  const Screen screens[] = {{ui::ScreenModel::Phone375x667, 375, 667}, {ui::ScreenModel::Phone320x480, 320, 480}};
  for (const auto& t : types) {
    for (const auto& s : screens) {
      SCOPED_TRACE(std::to_string(t.type) + " at " + std::to_string(int(s.width)));
      auto help = show(t.type, s.model);
      EXPECT_EQ(help->title(), "权限");
      ASSERT_TRUE(help->navigationItem()->leftBarButtonItem());
      EXPECT_EQ(window->isStatusBarHidden(), t.darkBackground);
      EXPECT_EQ(help->view()->backgroundColor(),
                t.darkBackground ? PrivateHelperViewController::kDarkBackgroundColor : kv::kBaseBackgroundColor);

      auto view = help->helperView();
      // The helper view covers the whole window, under the navigation bar too, so the vertical
      // offsets below are measured from the top of the screen.
      EXPECT_EQ(view->frame(), gfx::Rect(0, 0, s.width, s.height));
      const auto &title = *view->titleLabel(), &subtitle = *view->subtitleLabel(), &steps = *view->stepsLabel();
      EXPECT_EQ(title.text(), t.title);
      EXPECT_EQ(subtitle.text(), t.subtitle);
      EXPECT_EQ(steps.text(), t.steps);
      EXPECT_EQ(title.textColor(), t.titleColor);
      EXPECT_EQ(subtitle.textColor(), t.subtitleColor);
      EXPECT_EQ(steps.textColor(), t.titleColor);
      EXPECT_EQ(title.font(), gfx::Font::systemFont(18));
      EXPECT_EQ(steps.font(), gfx::Font::systemFont(15));
      EXPECT_EQ(steps.displayedText().paragraphStyle().lineSpacing, 8);

      // Example: on 375x667 the top is (667 - 176) / 2 = 245.5 for type 0 and 245.5 - 64 = 181.5
      // for types 1 and 2; on 320x480 it is 152, or 88 with the dark background.
      const double top = (s.height - 176) / 2 - (t.darkBackground ? 64 : 0);
      EXPECT_EQ(title.frame().minY(), top);
      EXPECT_EQ(title.frame().height(), 27);
      EXPECT_EQ(title.frame().midX(), s.width / 2);
      EXPECT_EQ(subtitle.frame().minY(), top + 27 + 15);
      EXPECT_EQ(subtitle.frame().midX(), s.width / 2);
      EXPECT_EQ(steps.frame().minX(), subtitle.frame().minX());
      EXPECT_EQ(steps.frame().minY(), top + 27 + 15 + 22 + 30);
      EXPECT_EQ(steps.frame().height(), 82);
      // The subtitle has to fit on the 320-wide screen as well, where its longest text is closest
      // to the edge.
      EXPECT_LE(subtitle.frame().maxX(), s.width);

      auto button = view->settingsButton();
      ASSERT_EQ(button != nullptr, t.button);
      // Type 2 has no button, so its loop stops here and skips the button checks.
      if (!button) continue;
      // The button is 100 by 30, centred, and 30 below the steps; on 375 wide its x is (375 - 100)
      // / 2 = 137.5.
      EXPECT_EQ(button->frame(), gfx::Rect((s.width - 100) / 2, steps.frame().maxY() + 30, 100, 30));
      EXPECT_EQ(button->titleForState(ui::ControlStates::Normal), "进入设置");
      EXPECT_EQ(button->backgroundColor(), gfx::Color::rgb(187, 94, 78));
      // A radius of 15 is half the 30-point height, which makes the ends round; clipping keeps the
      // red background inside those corners.
      EXPECT_EQ(button->layer().cornerRadius(), 15);
      EXPECT_TRUE(button->clipsToBounds());
      // The count is taken before the tap because opened URLs pile up over the loop, so the check
      // is that one tap opens exactly one more URL.
      const auto opened = ui::Application::shared()->openedURLs().size();
      button->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
      ASSERT_EQ(ui::Application::shared()->openedURLs().size(), opened + 1);
      EXPECT_EQ(ui::Application::shared()->openedURLs().back(), "app-settings:");
    }
  }
}

TEST_F(HelpScreenTest, TheBackItemLeavesAndTheNextScreenShowsTheStatusBarAgain) {
  auto help = show(1);
  ASSERT_TRUE(window->isStatusBarHidden());
  // The left item is a custom-view button, so the test sends its action directly rather than going
  // through the navigation bar's own back button.
  auto back = std::dynamic_pointer_cast<ui::Button>(help->navigationItem()->leftBarButtonItem()->customView());
  ASSERT_TRUE(back);
  back->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  settle();
  EXPECT_EQ(navigation->viewControllers().size(), 1u);
  // The first screen is a base screen: it puts the status bar back.
  EXPECT_FALSE(window->isStatusBarHidden());
}

TEST_F(HelpScreenTest, AReturnFromTheSettingsClosesTheScreenOnlyOnceThePermissionIsGranted) {
  auto app = ui::Application::shared();
  // The app has to be launched before registering for notifications, or the permission changes
  // below would not be reported as returns to a running app.
  app->launch();
  // Notifications: registered once, then switched off in the phone's settings.
  kv::APNSPushManager::sharedManager()->registerUserNotification();
  // Registration is left to finish before the permission is denied, so the help screen opens over
  // a notification setting that is switched off rather than one never asked for.
  fnd::RunLoop::main().runUntilIdle();
  app->setNotificationPermission(ui::NotificationPermission::Denied);
  auto help = show(0);
  returnFromSettings();
  // While the permission is still denied, a return leaves the help screen on top.
  EXPECT_EQ(navigation->topViewController(), help);
  app->setNotificationPermission(ui::NotificationPermission::Granted);
  returnFromSettings();
  EXPECT_EQ(navigation->viewControllers().size(), 1u);

  // The photo library: only full authorisation counts.
  help = show(1);
  // None of the three states other than Authorized closes the screen; each one is tried with its
  // own return.
  for (auto refused : {PhotoAuthorizationStatus::Denied, PhotoAuthorizationStatus::Restricted,
                       PhotoAuthorizationStatus::NotDetermined}) {
    svc::StandInPhotoLibrary::setAuthorizationStatus(refused);
    returnFromSettings();
    EXPECT_EQ(navigation->topViewController(), help);
  }
  svc::StandInPhotoLibrary::setAuthorizationStatus(PhotoAuthorizationStatus::Authorized);
  returnFromSettings();
  EXPECT_EQ(navigation->viewControllers().size(), 1u);

  // A screen gone stops listening: returns with the permission granted pop nothing more.
  std::weak_ptr<PrivateHelperViewController> gone = help;
  // The help screen was already popped, so dropping the test's reference must free it; if gone
  // expires, no observer of app returns is keeping it alive.
  help.reset();
  EXPECT_TRUE(gone.expired());
  // A second screen is pushed so that a leftover listener that popped on return would show as the
  // count falling back to 1.
  navigation->pushViewController(kvtest::titledScreen("设置"), false);
  settle();
  returnFromSettings();
  EXPECT_EQ(navigation->viewControllers().size(), 2u);
}

TEST_F(HelpScreenTest, SnapshotsOfTheThreeHelpScreens) {
  const auto dir = scratch("snapshots");
  for (auto model : {ui::ScreenModel::Phone375x667, ui::ScreenModel::Phone320x480}) {
    for (int type : {0, 1, 2}) {
      auto help = show(type, model);
      // Example name: help_1_320x480.png for type 1 on the small phone.
      const std::string name = "help_" + std::to_string(type) + "_" + std::to_string(int(window->bounds().width())) +
                               "x" + std::to_string(int(window->bounds().height())) + ".png";
      SCOPED_TRACE(name);
      auto image = kvtest::snapshot(*window, dir, name);
      ASSERT_TRUE(image);
      // The texts are drawn where the labels are: ink of their colours on the background.
      const gfx::Rect title = help->helperView()->titleLabel()->frame();
      // Both text colours, (91, 77, 74) and (152, 144, 138), pass this test of red between 60 and
      // 200 and above blue, so more than 100 such pixels inside the title's frame means its text
      // was drawn there.
      EXPECT_GT(kvtest::countPixels(*image, title, [](gfx::RGBA p) { return p.r > 60 && p.r < 200 && p.r > p.b; }),
                100);
    }
  }
}

}  // namespace
