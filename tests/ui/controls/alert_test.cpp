/*
 * Tests action sheets and alert views: how their buttons are numbered from the cancel, destructive
 * and other titles, when showing them is refused, and how a tap reaches the delegate (and, for
 * sheets, a click handler) before the control goes away. A shared ClickDelegate records each click
 * as "title@index", so one expectation checks both the title and the index. Showing and dismissing
 * animate, so the tests run the main run loop for the slide or fade duration before checking
 * geometry or removal.
 */
#include <gtest/gtest.h>

#include "platform/foundation/run_loop.h"
#include "platform/ui/controls/action_sheet.h"
#include "platform/ui/controls/alert_view.h"
#include "tests/support/test_env.h"
#include "tests/ui/control_test_support.h"
#include "tests/ui/navigation_test_support.h"

namespace {

using gfx::Rect;
using kvtest::tap;

// Notes the clicked indices, as the app's managers do.
class ClickDelegate : public ui::ActionSheetDelegate, public ui::AlertViewDelegate {
 public:
  // The title is looked up from the sheet at click time and joined to the index, e.g. the cancel
  // button at index 1 gives "取消@1".
  void clickedButtonAtIndex(ui::ActionSheet& sheet, int index) override {
    clicks.push_back(sheet.buttonTitleAtIndex(index) + "@" + std::to_string(index));
  }
  void clickedButtonAtIndex(ui::AlertView& alert, int index) override {
    clicks.push_back(alert.buttonTitleAtIndex(index) + "@" + std::to_string(index));
  }
  // Clicks from every control sharing this delegate, in order; tests compare the whole vector, its
  // size or its last entry.
  std::vector<std::string> clicks;
};

class AlertTest : public kvtest::TestEnvironment {
 protected:
  fnd::RunLoop& loop = fnd::RunLoop::main();
  // One delegate per test, shared by every control that test shows, so its clicks build up across
  // showings.
  std::shared_ptr<ClickDelegate> delegate = std::make_shared<ClickDelegate>();
};

TEST_F(AlertTest, ActionSheetsNumberTheirButtonsAsThePhoneDoes) {
  struct Case {
    std::optional<std::string> cancel, destructive;
    std::vector<std::string> others;
    // An index of -1 means the sheet has no such button.
    int cancelIndex, destructiveIndex, firstOther;
    std::vector<std::string> titles;
  };
  // Buttons are numbered destructive first, then the others, then cancel. In the third case that
  // gives destructive 0, "保存修改" 1 and cancel 2, so firstOther is 1.
  const Case cases[] = {
      {"取消", "删除照片", {}, 1, 0, -1, {"删除照片", "取消"}},
      {"取消", std::nullopt, {"查看评论列表", "回复评论"}, 2, -1, 0, {"查看评论列表", "回复评论", "取消"}},
      {"取消", "不保存", {"保存修改"}, 2, 0, 1, {"不保存", "保存修改", "取消"}},
      {std::nullopt, std::nullopt, {"拍照"}, -1, -1, 0, {"拍照"}},
  };
  for (const auto& c : cases) {
    ui::ActionSheet sheet(std::nullopt, c.cancel, c.destructive, c.others);
    EXPECT_EQ(sheet.cancelButtonIndex(), c.cancelIndex);
    EXPECT_EQ(sheet.destructiveButtonIndex(), c.destructiveIndex);
    EXPECT_EQ(sheet.firstOtherButtonIndex(), c.firstOther);
    ASSERT_EQ(sheet.numberOfButtons(), int(c.titles.size()));
    for (int i = 0; i < sheet.numberOfButtons(); ++i) EXPECT_EQ(sheet.buttonTitleAtIndex(i), c.titles[size_t(i)]);
    // An index out of range on either side gives an empty title rather than failing.
    EXPECT_EQ(sheet.buttonTitleAtIndex(-1), "");
    EXPECT_EQ(sheet.buttonTitleAtIndex(sheet.numberOfButtons()), "");
  }
}

TEST_F(AlertTest, AnActionSheetReportsTheTappedIndexAndGoes) {
  auto window = kvtest::whiteWindow();
  auto content = std::make_shared<ui::View>(Rect(0, 64, 375, 603));
  window->addSubview(content);

  auto sheet = std::make_shared<ui::ActionSheet>("确定取消关注该用户？", "取消", "取消关注",
                                                 std::vector<std::string>{});
  sheet->setDelegate(delegate);
  std::vector<int> handled;
  sheet->setClickHandler([&](ui::ActionSheet&, int index) { handled.push_back(index); });
  // showInView refuses a view that is in no window, a null view, and a second show while the sheet
  // is still visible.
  EXPECT_FALSE(sheet->showInView(std::make_shared<ui::View>())) << "a view outside any window";
  EXPECT_FALSE(sheet->showInView(nullptr));
  ASSERT_TRUE(sheet->showInView(content));
  EXPECT_FALSE(sheet->showInView(content)) << "already shown";
  EXPECT_TRUE(sheet->isVisible());

  // Over everything in the window, resting on the bottom once it has slid up.
  auto backdrop = window->subviews().back();
  EXPECT_EQ(backdrop->className(), "DimmingView");
  EXPECT_EQ(backdrop->frame(), window->bounds());
  EXPECT_EQ(sheet->superview(), backdrop.get());
  // Geometry is only final once the slide-up has run; the sheet's bottom then sits kMargin above
  // 667.
  loop.runFor(ui::ActionSheet::kSlideDuration);
  EXPECT_EQ(sheet->frame().maxY(), 667 - ui::ActionSheet::kMargin);
  // A point above the sheet hits the backdrop, which covers the whole window.
  EXPECT_EQ(window->hitTest({187, 300}), backdrop) << "nothing behind it takes touches";

  // One tap reaches both the delegate and the handler with the same index, and the sheet stops
  // being visible at once.
  tap(*sheet->buttonAtIndex(0));
  EXPECT_EQ(delegate->clicks, (std::vector<std::string>{"取消关注@0"}));
  EXPECT_EQ(handled, (std::vector<int>{0}));
  EXPECT_FALSE(sheet->isVisible());
  // A click after dismissal is ignored, so the delegate still has a single click.
  sheet->clickButtonAtIndex(1);
  EXPECT_EQ(delegate->clicks.size(), 1u) << "one answer per showing";
  // The backdrop is only removed after the slide-out has run.
  loop.runFor(ui::ActionSheet::kSlideDuration);
  EXPECT_EQ(backdrop->superview(), nullptr) << "gone with its backdrop";

  // Shown again, a tap on the dimmed area counts as cancel.
  ASSERT_TRUE(sheet->showInView(content));
  loop.runFor(ui::ActionSheet::kSlideDuration);
  // The new backdrop is again the window's last subview; tapping it reports the cancel button,
  // index 1.
  tap(*window->subviews().back());
  EXPECT_EQ(delegate->clicks.back(), "取消@1");
}

TEST_F(AlertTest, AnAlertShowsInTheKeyWindowAndReportsItsButton) {
  // With no cancel title, cancelButtonIndex is -1 and the others start at 0.
  auto alert = std::make_shared<ui::AlertView>("提示", "删除水印", std::nullopt,
                                               std::vector<std::string>{"确定", "取消"});
  EXPECT_EQ(alert->cancelButtonIndex(), -1);
  EXPECT_EQ(alert->firstOtherButtonIndex(), 0);
  EXPECT_FALSE(alert->show()) << "no key window";

  auto window = kvtest::whiteWindow();
  auto cover = std::make_shared<ui::View>(window->bounds());
  window->addSubview(cover);
  alert->setDelegate(delegate);
  // The weak pointer tests who owns the alert without keeping it alive.
  std::weak_ptr<ui::AlertView> weak = alert;
  ASSERT_TRUE(alert->show());
  alert.reset();
  ASSERT_FALSE(weak.expired()) << "the window keeps a shown alert";
  alert = weak.lock();
  // The alert sits inside a container that is the window's topmost subview.
  EXPECT_EQ(window->subviews().back(), alert->superview()->shared_from_this()) << "above everything";
  EXPECT_EQ(alert->frame().center(), window->bounds().center());
  loop.runFor(ui::ModalBackdrop::kFadeDuration);  // touches pass over it while it fades in
  window->layoutIfNeeded();

  // Two buttons side by side, in index order.
  const auto ok = alert->buttonAtIndex(0), cancel = alert->buttonAtIndex(1);
  EXPECT_EQ(ok->frame().y(), cancel->frame().y());
  EXPECT_LT(ok->frame().x(), cancel->frame().x());
  // Two buttons share the row, each taking half of kWidth.
  EXPECT_EQ(ok->frame().width(), ui::AlertView::kWidth / 2);

  tap(*cancel);
  EXPECT_EQ(delegate->clicks, (std::vector<std::string>{"取消@1"}));
  // After the fade-out the container is removed and the cover is on top again.
  loop.runFor(ui::ModalBackdrop::kFadeDuration);
  EXPECT_EQ(window->subviews().back(), cover);
  alert.reset();
  EXPECT_TRUE(weak.expired()) << "nothing keeps a dismissed alert";

  // With a cancel button: it is 0 and, among three, stacked last; code can dismiss silently.
  auto three = std::make_shared<ui::AlertView>("登录失败", "服务器连接异常，请稍后再试", "先去逛逛",
                                               std::vector<std::string>{"重试", "帮助"});
  // Given a cancel title, the alert gives cancel index 0 and the others 1 and 2.
  EXPECT_EQ(three->cancelButtonIndex(), 0);
  EXPECT_EQ(three->firstOtherButtonIndex(), 1);
  three->setDelegate(delegate);
  ASSERT_TRUE(three->show());
  window->layoutIfNeeded();
  // The cancel button at index 0 lies below button 2, the last other button.
  EXPECT_GT(three->buttonAtIndex(0)->frame().y(), three->buttonAtIndex(2)->frame().y());
  // Dismissing from code does not reach the delegate, and with false the container is gone without
  // running the loop.
  three->dismissWithClickedButtonIndex(0, false);
  EXPECT_EQ(delegate->clicks.size(), 1u);
  EXPECT_EQ(window->subviews().back(), cover);
}

}  // namespace
