// Text views: edits through the delegate and the did-change notification, the Done-key pattern
// of the app's forms, scrolling to the end, and the placeholder text view drawn on screen.
#include "platform/ui/controls/text_view.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/foundation/run_loop.h"
#include "platform/render/view_tree_dump.h"
#include "platform/ui/core/keyboard.h"
#include "platform/ui/core/window.h"
#include "tests/support/test_env.h"
#include "tests/ui/control_test_support.h"
#include "tests/ui/text_input_test_support.h"

namespace {

using gfx::Rect;
using Entries = std::vector<std::string>;

class TextViewTest : public kvtest::TestEnvironment {
 protected:
  void SetUp() override {
    TestEnvironment::SetUp();
    window = kvtest::whiteWindow();
    textView = std::make_shared<ui::PlaceholderTextView>(Rect(20, 100, 300, 120));
    delegate = std::make_shared<kvtest::ViewDelegate>(journal, "view");
    textView->setDelegate(delegate);
    window->addSubview(textView);
    // The observer compares the posting object with this fixture's view, so a did-change
    // notification from any other text view is logged as a separate entry instead of passing for
    // this one. The returned token is kept as a member for the fixture's lifetime.
    token = fnd::NotificationCenter::defaultCenter()->addObserver(
        ui::kTextViewTextDidChangeNotification, [this](const fnd::Notification& n) {
          journal.add(n.objectAs<ui::TextView>() == textView ? "did-change notification" : "someone else's");
        });
    // The keyboard watcher writes into the same journal as the delegate and the observer, so a
    // single take() gives one ordered list that mixes delegate calls, notifications and keyboard
    // events.
    watcher = std::make_unique<kvtest::KeyboardWatcher>(journal);
  }

  kvtest::Journal journal;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::PlaceholderTextView> textView;
  std::shared_ptr<kvtest::ViewDelegate> delegate;
  fnd::ObserverToken token;
  std::unique_ptr<kvtest::KeyboardWatcher> watcher;
};

TEST_F(TextViewTest, EditsReachTheDelegateAndPostTheChange) {
  // Typing before the view becomes first responder is ignored and logs nothing.
  textView->insertText("x");
  EXPECT_EQ(textView->text(), "") << "not editing";

  ASSERT_TRUE(textView->becomeFirstResponder());
  // Becoming first responder logs the delegate's shouldBegin and didBegin before any keyboard
  // entry.
  EXPECT_EQ(journal.take(),
            (Entries{"view shouldBegin", "view didBegin", "keyboard will-show", "keyboard will-change-frame"}));
  const Entries changed = {"view didChange", "did-change notification"};
  // Each accepted user edit must log exactly three entries in order: shouldChange with its range
  // and text, then didChange, then the notification. take() empties the journal, so each check
  // sees only the entries from its own edit.
  auto expect = [&](const std::string& shouldChange, const std::string& text) {
    SCOPED_TRACE(text);
    EXPECT_EQ(textView->text(), text);
    Entries e{shouldChange};
    e.insert(e.end(), changed.begin(), changed.end());
    EXPECT_EQ(journal.take(), e);
  };
  textView->insertText("记录\n消费");
  expect("view shouldChange {0,0} \"记录\n消费\"", "记录\n消费");
  textView->pressReturn();
  // Ranges count UTF-16 units. "记录\n消费" is five units (four characters plus the line break), so
  // return inserts at {5,0} and the following delete-backward removes {5,1}.
  expect("view shouldChange {5,0} \"\n\"", "记录\n消费\n");
  textView->deleteBackward();
  expect("view shouldChange {5,1} \"\"", "记录\n消费");

  // Once the delegate refuses, only shouldChange is logged. The text stays the same and there is
  // no didChange and no notification.
  delegate->allowChange = [](ui::TextView&, ui::Utf16Range, const std::string&) { return false; };
  textView->insertText("!");
  EXPECT_EQ(textView->text(), "记录\n消费");
  EXPECT_EQ(journal.take(), (Entries{"view shouldChange {5,0} \"!\""}));

  // Setting text from code goes around the delegate and posts no notification, so the journal
  // stays empty.
  textView->setText("from code");
  EXPECT_TRUE(journal.take().empty());

  ASSERT_TRUE(textView->resignFirstResponder());
  EXPECT_EQ(journal.take(), (Entries{"view didEnd", "keyboard did-show", "keyboard will-hide"}));

  // allowBegin is restored before setEditable(false), so the last check fails only because the
  // view is read-only.
  delegate->allowBegin = false;
  EXPECT_FALSE(textView->becomeFirstResponder());
  delegate->allowBegin = true;
  textView->setEditable(false);
  EXPECT_FALSE(textView->becomeFirstResponder()) << "a read-only text view takes no typing";
}

// The app's forms: a typed line break is the Done key, which closes the keyboard instead of
// breaking the line; a pasted text keeps its line breaks.
TEST_F(TextViewTest, ALineBreakKeyCanCloseTheKeyboard) {
  // Only a lone "\n" counts as the Done key. The delegate ends editing on the whole window and
  // refuses the insert. Any other text is allowed, even when it contains line breaks.
  delegate->allowChange = [this](ui::TextView& view, ui::Utf16Range, const std::string& text) {
    if (text == "\n") {
      window->endEditing(true);
      return false;
    }
    return true;
  };
  ASSERT_TRUE(textView->becomeFirstResponder());
  // Running the loop lets the keyboard finish showing before the journal is cleared. After that,
  // pressing return logs only the entries that come from it.
  fnd::RunLoop::main().runFor(0.25);
  textView->insertText("好吃");
  journal.take();

  textView->pressReturn();
  EXPECT_EQ(textView->text(), "好吃");
  // "好吃" is two UTF-16 units, hence {2,0}. Ending editing inside shouldChange gives didEnd and
  // will-hide, and the refused change gives no didChange.
  EXPECT_EQ(journal.take(), (Entries{"view shouldChange {2,0} \"\n\"", "view didEnd", "keyboard will-hide"}));
  EXPECT_FALSE(ui::Keyboard::main().isVisible());

  ASSERT_TRUE(textView->becomeFirstResponder());
  textView->insertText("\n第二行\n");
  EXPECT_EQ(textView->text(), "好吃\n第二行\n") << "a paste keeps its line breaks";
}

TEST_F(TextViewTest, TypingScrollsToTheEnd) {
  // Height 60 is short enough that twelve lines overflow the frame.
  textView->setFrame(Rect(20, 100, 300, 60));
  ASSERT_TRUE(textView->becomeFirstResponder());
  EXPECT_EQ(textView->contentSize().height, 8 + textView->font().lineHeight() + 8) << "one empty line";
  textView->insertText("1");
  // The test types lines "1" to "12", each one through insertText, so the view follows the caret.
  for (int i = 2; i <= 12; ++i) textView->insertText("\n" + std::to_string(i));
  const gfx::Size content = textView->contentSize();
  EXPECT_GT(content.height, 60);
  // The offset is the content height less the frame height. For example, content 260 points tall
  // gives an offset of 260 − 60 = 200.
  EXPECT_EQ(textView->contentOffset().y, content.height - 60) << "the last line is in sight";

  // Offsets are clamped to the range 0 to contentHeight − 60.
  textView->setContentOffset({0, -40});
  EXPECT_EQ(textView->contentOffset().y, 0) << "no scrolling above the content";
  textView->setContentOffset({0, 10000});
  EXPECT_EQ(textView->contentOffset().y, content.height - 60) << "nor below it";
  // Replacing the text from code with content that fits resets the offset to 0.
  textView->setText("short");
  EXPECT_EQ(textView->contentOffset().y, 0) << "content that fits stays at the top";
}

// The placeholder shows where the text starts (inside the insets) while the text is empty.
TEST_F(TextViewTest, PlaceholderTextViewOnScreen) {
  const auto folder = scratch("text_view");
  textView->setTextContainerInset({15, 15, 15, 15});
  textView->setFont(gfx::Font::systemFont(16));
  textView->setTextColor(gfx::Color::rgb(0, 0, 255));
  // Red placeholder and blue text let the snapshots tell them apart by colour alone.
  textView->setPlaceholder("记录消费心得");
  textView->setPlaceholderColor(gfx::Color::rgb(255, 0, 0));
  const Rect area(20, 100, 300, 120);

  auto empty = kvtest::snapshot(*window, folder, "text_view_placeholder.png");
  ASSERT_TRUE(empty);
  const Rect ink = kvtest::inkBox(*empty, kvtest::reddish);
  // Red pixels are counted inside the view's frame only.
  EXPECT_GT(kvtest::countPixels(*empty, area, kvtest::reddish), 100);
  EXPECT_NEAR(ink.minX(), 20 + 15 + ui::TextView::kLineFragmentPadding, 2);
  EXPECT_NEAR(ink.minY(), 100 + 15, 5);

  // A tap starts editing; typed text replaces the placeholder and wraps at the width.
  kvtest::Finger finger(*textView);
  // (100,150) lies inside the frame, which spans x 20–320 and y 100–220.
  finger.down({100, 150});
  finger.up({100, 150});
  ASSERT_TRUE(textView->isFirstResponder());
  textView->insertText("周末的早餐，阳光正好。A slow breakfast by the window, with coffee and bread.");
  EXPECT_FALSE(textView->isShowingPlaceholder());
  auto typed = kvtest::snapshot(*window, folder, "text_view_typed.png");
  ASSERT_TRUE(typed);
  EXPECT_EQ(kvtest::countPixels(*typed, area, kvtest::reddish), 0);
  const Rect textInk = kvtest::inkBox(*typed, kvtest::bluish);
  // The bound is the right edge 320 less the 15 inset, less 5, plus one pixel of tolerance: 301.
  EXPECT_LE(textInk.maxX(), 20 + 300 - 15 - 5 + 1) << "wrapped inside the insets";
  EXPECT_GT(textInk.height(), 2 * textView->font().lineHeight()) << "several lines";

  // The dump records the class name, placeholder, editing state and current text.
  const fnd::Value dump = render::dumpViewTree(*textView);
  EXPECT_EQ(dump["class"], "PlaceholderTextView");
  EXPECT_EQ(dump["placeholder"], "记录消费心得");
  EXPECT_EQ(dump["editing"], true);
  EXPECT_EQ(dump["text"], textView->text());
}

}  // namespace
