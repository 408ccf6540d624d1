// The messages screen's row that leads to the notifications help while the phone does not let
// the app alert.
#include "messages/PushHelpRow.h"

#include <gtest/gtest.h>

#include "Managers/APNSPushManager.h"
#include "app/KVNavigationController.h"
#include "app/PrivateHelperViewController.h"
#include "messages/MessageViewController.h"
#include "platform/ui/application.h"
#include "tests/ui/touch_fixture.h"

namespace {

class PushHelpRowTest : public kvtest::TouchTest {
 protected:
  void SetUp() override {
    TouchTest::SetUp();
    app = ui::Application::shared();  // the fresh environment's
    app->launch();
    navigation = std::make_shared<kv::KVNavigationController>();
    navigation->setViewControllers({std::make_shared<kv::MessageViewController>()}, false);
    window->setRootViewController(navigation);
    settle();
  }
  void settle() {
    wait(1);
    window->layoutIfNeeded();
  }
  void returnToTheApp() {
    app->resignActive();
    app->enterBackground();
    app->enterForeground();
    app->becomeActive();
    settle();
  }
  std::shared_ptr<kv::PushHelpRow> row() {
    for (const auto& view : navigation->viewControllers().front()->view()->subviews())
      if (auto found = std::dynamic_pointer_cast<kv::PushHelpRow>(view)) return found;
    return nullptr;
  }

  std::shared_ptr<ui::Application> app;
  std::shared_ptr<kv::KVNavigationController> navigation;
};

TEST_F(PushHelpRowTest, ShownWhileTheAppMayNotAlertAndATapOpensTheHelp) {
  // Never registered for notifications: the row shows under the navigation bar.
  auto shown = row();
  ASSERT_TRUE(shown);
  EXPECT_FALSE(shown->isHidden());
  EXPECT_EQ(shown->title(), "推送设置已关闭");
  EXPECT_EQ(shown->frame(), gfx::Rect(0, 64, window->bounds().width(), 44));

  tap(shown->convertPoint(shown->bounds().center(), nullptr));
  settle();
  auto help = std::dynamic_pointer_cast<kv::PrivateHelperViewController>(navigation->topViewController());
  ASSERT_TRUE(help);
  EXPECT_EQ(help->privateType(), 0);
  EXPECT_TRUE(help->hidesBottomBarWhenPushed());
  navigation->popViewController(false);
  settle();

  // Registered and allowed: gone on the next return; refused in the settings: back again.
  kv::APNSPushManager::sharedManager()->registerUserNotification();
  fnd::RunLoop::main().runUntilIdle();
  returnToTheApp();
  EXPECT_TRUE(row()->isHidden());
  app->setNotificationPermission(ui::NotificationPermission::Denied);
  returnToTheApp();
  EXPECT_FALSE(row()->isHidden());
}

}  // namespace
