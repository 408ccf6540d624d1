// The search bar's two layouts follow the keyboard; it reports edits, return and cancel.
#include "base/KVSearchBar.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/core/keyboard.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/core/window.h"
#include "tests/ui/touch_fixture.h"

namespace {

// Logs the delegate calls in order. textAtSearch captures the bar's text at the moment search is
// pressed.
struct RecordingDelegate : kv::KVSearchBarDelegate {
  std::vector<std::string> calls;
  std::string textAtSearch;
  void searchBarTextDidBeginEditing(kv::KVSearchBar&) override { calls.push_back("begin"); }
  void searchBarCancelButtonClicked(kv::KVSearchBar&) override { calls.push_back("cancel"); }
  void searchBarSearchButtonClicked(kv::KVSearchBar& bar) override {
    calls.push_back("search");
    textAtSearch = bar.text();
  }
};

class KVSearchBarTest : public kvtest::TouchTest {
 protected:
  void SetUp() override {
    TouchTest::SetUp();
    // Both layouts are checked relative to the screen width.
    width = ui::Screen::main().bounds().size.width;
    bar = kv::KVSearchBar::create();
    window->addSubview(bar);
    delegate = std::make_shared<RecordingDelegate>();
    bar->setDelegate(delegate);
  }
  void expectIdle() {
    // Idle: the field is inset 10 on each side (width - 20), and the cancel button is parked just
    // past the right edge.
    EXPECT_EQ(bar->textField()->frame().size.width, width - 20);
    EXPECT_EQ(bar->cancelButton()->frame().origin.x, width);
  }
  void expectSearching() {
    // Searching: the field loses 75 points (width - 75), and the cancel button is centred 32
    // points in from the right edge.
    EXPECT_EQ(bar->textField()->frame().size.width, width - 75);
    EXPECT_DOUBLE_EQ(bar->cancelButton()->center().x, width - 32);
  }
  double width = 0;
  std::shared_ptr<kv::KVSearchBar> bar;
  std::shared_ptr<RecordingDelegate> delegate;
};

TEST_F(KVSearchBarTest, BuildsTheIdleLayoutWithItsLooks) {
  EXPECT_EQ(bar->frame(), (gfx::Rect{0, 0, width, 44}));
  const auto& field = bar->textField();
  // A field 34 tall at y 5 leaves 5 above and below in the 44-point bar.
  EXPECT_EQ(field->frame(), (gfx::Rect{10, 5, width - 20, 34}));
  EXPECT_DOUBLE_EQ(field->layer().cornerRadius(), 4);
  EXPECT_DOUBLE_EQ(field->layer().borderWidth(), 0.5);
  EXPECT_EQ(field->layer().borderColor(), gfx::Color::rgb(226, 224, 220));
  EXPECT_TRUE(field->clipsToBounds());
  EXPECT_EQ(field->returnKeyType(), ui::ReturnKeyType::Search);
  EXPECT_DOUBLE_EQ(field->font().pointSize(), 16);
  ASSERT_TRUE(field->leftView());
  EXPECT_EQ(field->leftView()->frame().size, (gfx::Size{38, 34}));
  ASSERT_EQ(field->leftView()->subviews().size(), 1u);
  // The 18 x 18 icon at y 8 leaves 8 above and below in the 34-tall left view.
  EXPECT_EQ(field->leftView()->subviews()[0]->frame(), (gfx::Rect{10, 8, 18, 18}));
  EXPECT_EQ(field->leftViewMode(), ui::TextFieldViewMode::Always);
  ASSERT_TRUE(field->attributedPlaceholder());
  EXPECT_EQ(field->attributedPlaceholder()->text(), "搜索");
  EXPECT_EQ(field->attributedPlaceholder()->attributesAt(0).foregroundColor, gfx::Color::rgb(152, 144, 138));
  EXPECT_DOUBLE_EQ(field->attributedPlaceholder()->attributesAt(0).font->pointSize(), 16);

  // Setting the placeholder rebuilds the field's attributed placeholder with the new text.
  bar->setPlaceholder("搜索用户");
  EXPECT_EQ(bar->placeholder(), "搜索用户");
  EXPECT_EQ(field->attributedPlaceholder()->text(), "搜索用户");

  const auto& cancel = bar->cancelButton();
  EXPECT_EQ(cancel->titleForState(ui::ControlStates::Normal), "取消");
  EXPECT_EQ(cancel->titleColorForState(ui::ControlStates::Normal), gfx::Color::rgb(132, 132, 132));
  EXPECT_DOUBLE_EQ(cancel->titleLabel()->font().pointSize(), 16);
  EXPECT_GT(cancel->frame().size.width, 0);
  // The cancel button is vertically aligned with the field.
  EXPECT_DOUBLE_EQ(cancel->center().y, field->center().y);
  expectIdle();
}

TEST_F(KVSearchBarTest, KeyboardMovesBetweenLayoutsAndReturnSearchesWithoutClosingIt) {
  ASSERT_TRUE(bar->becomeFirstResponder());
  EXPECT_EQ(delegate->calls, std::vector<std::string>{"begin"});
  // Layout checks wait out the keyboard animation first.
  wait(ui::Keyboard::kAnimationDuration);
  expectSearching();

  bar->textField()->insertText("牙刷");
  EXPECT_EQ(bar->text(), "牙刷");
  // Return reports search with the current text and leaves the keyboard up and the field editing.
  bar->textField()->pressReturn();
  EXPECT_EQ(delegate->textAtSearch, "牙刷");
  EXPECT_TRUE(ui::Keyboard::main().isVisible());
  EXPECT_TRUE(bar->textField()->isFirstResponder());

  // The tap goes to the cancel button's centre, converted to window coordinates. Cancel hides the
  // keyboard but keeps the text.
  tap(bar->cancelButton()->convertPoint(bar->cancelButton()->bounds().center(), nullptr));
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"begin", "search", "cancel"}));
  EXPECT_FALSE(ui::Keyboard::main().isVisible());
  EXPECT_EQ(bar->text(), "牙刷");  // cancel keeps the text
  wait(ui::Keyboard::kAnimationDuration);
  expectIdle();
}

TEST_F(KVSearchBarTest, AnyKeyboardAndOtherFieldsEditsOnlyMoveTheLayout) {
  auto other = std::make_shared<ui::TextField>(gfx::Rect{0, 100, 200, 30});
  window->addSubview(other);
  ASSERT_TRUE(other->becomeFirstResponder());
  wait(0.25);
  // The layout follows the keyboard whichever field opened it, yet the other field's editing
  // reaches no delegate call.
  expectSearching();
  other->insertText("别处");
  EXPECT_EQ(bar->text(), "");
  EXPECT_TRUE(delegate->calls.empty());

  // Not editing itself: resigning still slides back, over 0.35 s, and answers no.
  EXPECT_FALSE(bar->resignFirstResponder());
  wait(0.2);
  // The layer position is the button's centre. A centre at width plus half the button width means
  // its origin sits exactly at width.
  const double outOfSight = width + bar->cancelButton()->frame().size.width / 2;
  // At 0.2 s the slide is still under way; by 0.36 s it has reached the end, matching a 0.35 s
  // slide.
  EXPECT_LT(bar->cancelButton()->layer().presentation().position.x, outOfSight - 1);
  wait(0.16);
  EXPECT_DOUBLE_EQ(bar->cancelButton()->layer().presentation().position.x, outOfSight);
  expectIdle();
}

TEST_F(KVSearchBarTest, ShowCancelButtonKeepsTheSearchingLayoutUntilResigned) {
  bar->becomeFirstResponder();
  wait(0.25);
  // The keyboard goes away but the searching layout stays while showCancelButton holds.
  bar->resignFirstResponderWithShowCancelButton(true);
  EXPECT_FALSE(ui::Keyboard::main().isVisible());
  wait(0.5);
  expectSearching();

  // Posting the resign notification clears showCancelButton and slides back to idle.
  fnd::NotificationCenter::defaultCenter()->post(kv::kSearchBarResignFirstResponderNotification);
  EXPECT_FALSE(bar->showCancelButton());
  wait(0.35);
  expectIdle();
}

TEST_F(KVSearchBarTest, ADelegateWithNoMethodsAndNoDelegateAreBothFine) {
  // The base delegate has no overrides. Both it and an empty delegate must take return and cancel
  // without failing, and cancel still restores idle.
  auto silent = std::make_shared<kv::KVSearchBarDelegate>();
  bar->setDelegate(silent);
  bar->becomeFirstResponder();
  bar->textField()->pressReturn();
  bar->setDelegate({});
  bar->textField()->pressReturn();
  bar->cancelButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  wait(0.25);
  expectIdle();
}

TEST_F(KVSearchBarTest, AGoneBarNoLongerObservesTheKeyboard) {
  std::weak_ptr<kv::KVSearchBar> weak = bar;
  auto field = bar->textField();
  bar->removeFromSuperview();
  // Releasing the last owner must destroy the bar and clear the field's delegate. The keyboard
  // show/hide afterwards passes only if nothing reaches the gone bar.
  bar.reset();
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(field->delegate(), nullptr);
  ui::Keyboard::main().show();
  ui::Keyboard::main().hide();
}

}  // namespace
