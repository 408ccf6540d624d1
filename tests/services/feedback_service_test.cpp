/*
 * Tests the default feedback service, which shared() must give as a StandInFeedbackService. After
 * an app key is set, showFeedback from the window's root controller presents a
 * NavigationController whose top screen is a FeedbackViewController titled "意见反馈" with a grey
 * note. A second showFeedback while that screen is up returns false. Pressing the "关闭" button
 * dismisses it and leaves the root appeared again. The call log records every showFeedback
 * attempt, refused ones included.
 */
#include "services/feedback/stand_in_feedback_service.h"

#include <gtest/gtest.h>

#include "platform/foundation/run_loop.h"
#include "platform/render/view_tree_dump.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/navigation_bar.h"
#include "platform/ui/core/window.h"
#include "services/feedback/feedback_view_controller.h"
#include "tests/support/test_env.h"

namespace {

// Depth-first search that returns the first Button, the root included, whose current title equals
// `title`; a null root or no match gives null.
ui::ViewPtr findButton(const ui::ViewPtr& root, const std::string& title) {
  if (!root) return nullptr;
  if (auto button = std::dynamic_pointer_cast<ui::Button>(root); button && button->currentTitle() == title) return root;
  for (const auto& child : root->subviews())
    if (auto found = findButton(child, title)) return found;
  return nullptr;
}

class FeedbackServiceTest : public kvtest::TestEnvironment {
 protected:
  // The root controller sits in a key, visible window so that it can present.
  void SetUp() override {
    TestEnvironment::SetUp();
    window = std::make_shared<ui::Window>();
    root = std::make_shared<ui::ViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
  }

  fnd::RunLoop& loop = fnd::RunLoop::main();
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::ViewController> root;
};

TEST_F(FeedbackServiceTest, TheScreenIsPresentedWithItsTitleAndNoteAndTheCloseButtonDismissesIt) {
  auto service = std::dynamic_pointer_cast<svc::StandInFeedbackService>(svc::FeedbackService::shared());
  ASSERT_NE(service, nullptr) << "the stand-in is the default";
  service->setAppKey("5afcb1b700e2d4915c5fd516");
  EXPECT_EQ(service->appKey(), "5afcb1b700e2d4915c5fd516");

  ASSERT_TRUE(service->showFeedback(root));
  // Only one screen may be shown at a time, so this call is refused while the first one stands.
  EXPECT_FALSE(service->showFeedback(root)) << "one screen at a time";
  // The presentation completes only as the main loop runs.
  loop.runFor(1);

  auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(root->presentedViewController());
  ASSERT_NE(navigation, nullptr);
  EXPECT_EQ(service->shownScreen(), navigation);
  auto screen = std::dynamic_pointer_cast<svc::FeedbackViewController>(navigation->topViewController());
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(navigation->navigationBar()->topItem()->title(), "意见反馈");
  ASSERT_NE(screen->noteLabel(), nullptr);
  const gfx::Color grey = screen->noteLabel()->textColor();
  // Equal channels between 0.3 and 0.8 mean a mid grey: neither black nor white, nor any colour.
  EXPECT_TRUE(grey.red == grey.green && grey.green == grey.blue && grey.red > 0.3 && grey.red < 0.8);
  // Laying out first makes the dump contain the texts as they are drawn.
  window->layoutIfNeeded();
  const std::string dump = render::dumpViewTree(*window).dump();
  for (const char* text : {"意见反馈", svc::FeedbackViewController::kNote, "关闭"})
    EXPECT_NE(dump.find(text), std::string::npos) << text;

  auto close = std::static_pointer_cast<ui::Button>(findButton(navigation->view(), "关闭"));
  ASSERT_NE(close, nullptr);
  close->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  loop.runFor(1);
  EXPECT_EQ(root->presentedViewController(), nullptr);
  // Once the screen is dismissed, the presenter is back in the appeared state.
  EXPECT_EQ(root->appearanceState(), ui::AppearanceState::Appeared);

  EXPECT_FALSE(service->showFeedback(nullptr));
  // Four entries: setAppKey once, then all three showFeedback calls, including the refused second
  // one and the one with a null presenter.
  EXPECT_EQ(service->calls(), (std::vector<std::string>{"setAppKey", "showFeedback", "showFeedback", "showFeedback"}));
}

}  // namespace
