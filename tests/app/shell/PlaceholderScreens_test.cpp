// The stand-in screens of features still being built: they say what they were opened with, so
// a person following a push or a link can see it arrived.
#include <gtest/gtest.h>

#include "Managers/GlobalManager/GlobalManager.h"
#include "pin/PicturePinViewController.h"
#include "platform/render/window_renderer.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_bar.h"
#include "tests/app/managers/managers_test_env.h"

namespace {

class PlaceholderScreensTest : public kvtest::ManagersTestEnvironment {
 protected:
  // The label of `root`'s tree that shows `text`, or null.
  static std::shared_ptr<ui::Label> labelShowing(const ui::ViewPtr& root, const std::string& text) {
    if (auto label = std::dynamic_pointer_cast<ui::Label>(root); label && label->text() == text) return label;
    for (const auto& child : root->subviews())
      if (auto found = labelShowing(child, text)) return found;
    return nullptr;
  }

  static std::shared_ptr<kv::PictureModel> picture(const char* id) {
    auto p = std::make_shared<kv::PictureModel>();
    p->picid = id;
    return p;
  }
};

TEST_F(PlaceholderScreensTest, StandInScreensNameWhatTheyWereOpenedWith) {
  showTabs();
  auto global = kv::GlobalManager::sharedManager();
  struct Case {
    const char* how;
    std::function<void()> open;
    std::string shown;
  };
  const Case cases[] = {
      {"guess screen", [global] { global->pushOnCurrentNavigation(std::make_shared<kv::PicturePinViewController>(picture("6"))); },
       "图片 ID：6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    c.open();
    loop.runFor(1);
    auto top = tabNavigation(0)->topViewController();
    ASSERT_EQ(tabNavigation(0)->viewControllers().size(), 2u);
    window->layoutIfNeeded();
    auto label = labelShowing(top->view(), c.shown);
    ASSERT_NE(label, nullptr);
    const gfx::Rect onScreen = label->convertRect(label->bounds(), nullptr);
    EXPECT_GT(onScreen.height(), 0);
    EXPECT_EQ(window->bounds().intersection(onScreen), onScreen) << "inside the window";
    EXPECT_EQ(label->textColor(), gfx::Color::rgb(91, 77, 74));
    tabNavigation(0)->popToRootViewController(false);
    loop.runFor(1);
  }

}

}  // namespace
