// Text fields: typing through the delegate (ranges in UTF-16 units), refused edits, the return
// key, attributed text, and what is drawn: the placeholder only while the field is empty.
#include "platform/ui/controls/text_field.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/render/view_tree_dump.h"
#include "platform/ui/core/keyboard.h"
#include "platform/ui/core/window.h"
#include "tests/support/test_env.h"
#include "tests/ui/control_test_support.h"
#include "tests/ui/text_input_test_support.h"

namespace {

using gfx::Rect;
using Entries = std::vector<std::string>;
namespace Ev = ui::ControlEvent;

// Used both as typed input and in the expected delegate messages, where its two units shift every
// later offset by 2.
const std::string kEmoji = "\xF0\x9F\x98\x80";  // two UTF-16 units

class TextFieldTest : public kvtest::TestEnvironment {
 protected:
  void SetUp() override {
    TestEnvironment::SetUp();
    window = kvtest::whiteWindow();
    // This frame is also the window area that the drawing test reads back.
    field = std::make_shared<ui::TextField>(Rect(20, 100, 300, 40));
    // The delegate writes its calls, prefixed "field", into the same journal as the actions and
    // the notification, so one list records their combined order.
    delegate = std::make_shared<kvtest::FieldDelegate>(journal, "field");
    field->setDelegate(delegate);
    window->addSubview(field);
    const std::pair<ui::ControlEvents, const char*> events[] = {{Ev::EditingDidBegin, "begin"},
                                                                {Ev::EditingChanged, "changed"},
                                                                {Ev::EditingDidEnd, "end"},
                                                                {Ev::EditingDidEndOnExit, "end-on-exit"}};
    // These actions are owned by the fixture, so removeActions(this, ...) can take one of them
    // away again, as the return-key test does.
    for (const auto& [event, name] : events)
      field->addAction(this, event, [this, name = std::string(name)](ui::Control&) { journal.add("event " + name); });
    // Listens on the default centre for every sender. A change from another field would log
    // "someone else's" and break the expected lists.
    token = fnd::NotificationCenter::defaultCenter()->addObserver(
        ui::kTextFieldTextDidChangeNotification, [this](const fnd::Notification& n) {
          journal.add(n.objectAs<ui::TextField>() == field ? "did-change notification" : "someone else's");
        });
  }
  // Starts editing and forgets what that wrote.
  void startEditing() {
    // Becoming first responder is what starts editing. The entries this logs are taken so each
    // test starts from an empty journal.
    ASSERT_TRUE(field->becomeFirstResponder());
    journal.take();
  }

  kvtest::Journal journal;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::TextField> field;
  std::shared_ptr<kvtest::FieldDelegate> delegate;
  fnd::ObserverToken token;
};

TEST_F(TextFieldTest, TypingGoesThroughTheDelegateInUtf16Units) {
  field->insertText("x");
  EXPECT_EQ(field->text(), "") << "typing reaches only a field that is editing";
  // Not even the delegate is asked while the field is not editing.
  EXPECT_TRUE(journal.take().empty());

  startEditing();
  // After each accepted edit come the delegate's question first, then the changed event, then the
  // notification.
  const Entries changed = {"event changed", "did-change notification"};
  struct Step {
    const char* type;  // nullptr: backspace
    std::string shouldChange;
    std::string text;
  };
  // Offsets count UTF-16 units. "中" is one unit, so the emoji goes in at 2, and because it is two
  // units "b" lands at 4. Backspace then removes {4,1}, and then the whole emoji as {2,2}.
  const Step steps[] = {
      {"a", "field shouldChange {0,0} \"a\"", "a"},
      {"中", "field shouldChange {1,0} \"中\"", "a中"},
      {"\xF0\x9F\x98\x80", "field shouldChange {2,0} \"" + kEmoji + "\"", "a中" + kEmoji},
      {"b", "field shouldChange {4,0} \"b\"", "a中" + kEmoji + "b"},
      {nullptr, "field shouldChange {4,1} \"\"", "a中" + kEmoji},
      {nullptr, "field shouldChange {2,2} \"\"", "a中"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.text);
    // A null type stands for backspace.
    if (s.type) field->insertText(s.type);
    else field->deleteBackward();
    EXPECT_EQ(field->text(), s.text);
    Entries expected{s.shouldChange};
    expected.insert(expected.end(), changed.begin(), changed.end());
    EXPECT_EQ(journal.take(), expected);
  }

  // Code that sets the text asks nobody and tells nobody.
  field->setText("set by code");
  EXPECT_TRUE(journal.take().empty());
  // The text is emptied from code, so the following backspace has nothing to remove and asks no
  // one.
  field->setText("");
  field->deleteBackward();
  EXPECT_TRUE(journal.take().empty()) << "nothing to delete";

  field->insertText("\xFF");
  EXPECT_EQ(field->text(), "\xEF\xBF\xBD") << "invalid input is replaced, not stored";
}

TEST_F(TextFieldTest, ADelegateRefusingAChangeLeavesTheTextAlone) {
  // At most four UTF-16 units, counted as the phone counts them.
  delegate->allowChange = [](ui::TextField& f, ui::Utf16Range range, const std::string& s) {
    auto next = ui::replacingCharacters(f.text(), range, s);
    return next.ok() && ui::utf16Length(*next) <= 4;
  };
  startEditing();
  field->insertText("ab中");
  EXPECT_EQ(field->text(), "ab中");
  journal.take();

  field->insertText(kEmoji);  // would make five units
  EXPECT_EQ(field->text(), "ab中");
  // The delegate is still asked, at offset 3 after the three units of "ab中", but a refused edit
  // sends no changed event and no notification.
  EXPECT_EQ(journal.take(), (Entries{"field shouldChange {3,0} \"" + kEmoji + "\""})) << "no change, no events";

  // One more unit brings the text to exactly four, which is within the limit.
  field->insertText("c");
  EXPECT_EQ(field->text(), "ab中c");

  delegate->allowChange = [](ui::TextField&, ui::Utf16Range, const std::string&) { return false; };
  // Deletions also go through the delegate. Here the delegate refuses, so the last character
  // stays.
  field->deleteBackward();
  EXPECT_EQ(field->text(), "ab中c");
}

TEST_F(TextFieldTest, ReturnKey) {
  startEditing();
  delegate->allowReturn = false;
  // When the delegate refuses the return, the field only asks and does nothing else.
  field->pressReturn();
  EXPECT_EQ(journal.take(), (Entries{"field shouldReturn"}));

  // Agreed, and no one listens for end-on-exit: the field goes on editing.
  delegate->allowReturn = true;
  // Removes just the fixture's end-on-exit action; its other actions stay.
  field->removeActions(this, Ev::EditingDidEndOnExit);
  field->pressReturn();
  EXPECT_EQ(journal.take(), (Entries{"field shouldReturn"}));
  EXPECT_TRUE(field->isEditing()) << "no end-on-exit action: the keyboard stays";

  // With someone listening for end-on-exit, an agreed return ends editing.
  field->addAction(this, Ev::EditingDidEndOnExit, [this](ui::Control&) { journal.add("event end-on-exit"); });
  // The text before the line break goes through the delegate as one edit. The break then acts as
  // the return key, and with a listener present editing ends in this order: end-on-exit, the
  // delegate's end calls, then the end event.
  field->insertText("ab\ncd");
  EXPECT_EQ(field->text(), "ab") << "a line break is the return key; what follows it is not typed";
  EXPECT_EQ(journal.take(),
            (Entries{"field shouldChange {0,0} \"ab\"", "event changed", "did-change notification",
                     "field shouldReturn", "event end-on-exit", "field shouldEnd", "field didEnd", "event end"}));
  EXPECT_FALSE(field->isEditing());
  field->pressReturn();
  EXPECT_TRUE(journal.take().empty()) << "no return key without the keyboard";
}

TEST_F(TextFieldTest, TypedTextTakesTheAttributesBeforeIt) {
  gfx::AttributedString start("ab");
  gfx::TextAttributes red;
  red.foregroundColor = gfx::Color::rgb(255, 0, 0);
  // Only 'b', at byte 1, is red.
  start.addAttributes(red, {1, 1});
  field->setAttributedText(start);
  EXPECT_EQ(field->text(), "ab");
  startEditing();

  // "cd" is typed after the red 'b' and takes its attributes, so index 3 ('d') is red while 'a'
  // keeps the default black.
  field->insertText("cd");
  ASSERT_TRUE(field->attributedText());
  EXPECT_EQ(field->attributedText()->text(), "abcd");
  EXPECT_EQ(field->displayedText().attributesAt(0).foregroundColor, gfx::Color::black());
  EXPECT_EQ(field->displayedText().attributesAt(3).foregroundColor, red.foregroundColor);

  // Three backspaces remove d, c and b, leaving "a" and no red range.
  for (int i = 0; i < 3; ++i) field->deleteBackward();
  EXPECT_EQ(field->attributedText()->text(), "a");
  field->insertText("z");
  EXPECT_EQ(field->displayedText().attributesAt(1).foregroundColor, gfx::Color::black())
      << "the red range went with the deleted characters";

  field->setText("plain");
  EXPECT_FALSE(field->attributedText());
}

TEST_F(TextFieldTest, LeftViewFollowsItsModeAndTheTextStartsAfterIt) {
  // 38 wide and 34 tall, inside the 300 x 40 field.
  auto left = std::make_shared<ui::View>(Rect(0, 0, 38, 34));
  field->setLeftView(left);
  struct Case {
    ui::TextFieldViewMode mode;
    bool whileIdle, whileEditing;
  };
  const Case cases[] = {{ui::TextFieldViewMode::Never, false, false},
                        {ui::TextFieldViewMode::WhileEditing, false, true},
                        {ui::TextFieldViewMode::UnlessEditing, true, false},
                        {ui::TextFieldViewMode::Always, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.mode));
    field->setLeftViewMode(c.mode);
    for (bool editing : {false, true}) {
      if (editing) {
        // Editing starts only on the second pass, so each mode is checked idle first and then
        // while editing.
        ASSERT_TRUE(field->becomeFirstResponder());
      }
      // Lays out so the left view's visibility and the text rect reflect the mode and the editing
      // state.
      window->layoutIfNeeded();
      const bool shows = editing ? c.whileEditing : c.whileIdle;
      EXPECT_EQ(!left->isHidden(), shows);
      // When the left view shows, the text starts after its 38 points and keeps the remaining 300
      // - 38 = 262.
      EXPECT_EQ(field->textRect(), shows ? Rect(38, 0, 262, 40) : Rect(0, 0, 300, 40));
      if (shows) {
        EXPECT_EQ(left->frame(), Rect(0, 3, 38, 34)) << "vertically centred at its own size";
      }
    }
    // Ends editing so the next mode starts idle.
    ASSERT_TRUE(field->resignFirstResponder());
  }
}

TEST_F(TextFieldTest, DumpShowsTextPlaceholderAndEditing) {
  field->setPlaceholder("搜索");
  field->setText("咖啡");
  ASSERT_TRUE(field->becomeFirstResponder());
  const fnd::Value dump = render::dumpViewTree(*field);
  EXPECT_EQ(dump["class"], "TextField");
  EXPECT_EQ(dump["text"], "咖啡");
  EXPECT_EQ(dump["placeholder"], "搜索");
  EXPECT_EQ(dump["editing"], true);
}

// A placeholder drawn the app's way: the field hands it the placeholder rect.
class TopPlaceholderField : public ui::TextField {
 public:
  using TextField::TextField;
  // Every rect the field passed in, in call order, so the test can check the latest.
  std::vector<Rect> rects;
  void drawPlaceholderInRect(gfx::DrawingContext& context, const Rect& rect) override {
    rects.push_back(rect);
    gfx::TextAttributes a;
    a.font = font();
    a.foregroundColor = gfx::Color::rgb(0, 0, 255);
    // Draws the placeholder in blue in the field's font within the given rect, so this drawing can
    // be told apart from the default one.
    context.drawText(gfx::AttributedString(placeholder(), a), rect, 1);
  }
};

// The placeholder shows only while the field is empty; the text replaces it; a field holding
// more text than fits shows its end while editing and its start (cut with "…") otherwise.
TEST_F(TextFieldTest, PlaceholderIsDrawnOnlyWhenEmpty) {
  const auto folder = scratch("text_field");
  field->setFont(gfx::Font::systemFont(18));
  field->setTextColor(gfx::Color::rgb(0, 0, 255));
  gfx::TextAttributes red;
  red.foregroundColor = gfx::Color::rgb(255, 0, 0);
  // The placeholder is red and the typed text blue, so colour alone tells which one is drawn.
  field->setAttributedPlaceholder(gfx::AttributedString("编辑图片文字", red));
  auto left = std::make_shared<ui::View>(Rect(0, 0, 14, 40));
  field->setLeftView(left);
  field->setLeftViewMode(ui::TextFieldViewMode::Always);
  // The field's frame in window points, where both kinds of ink are looked for.
  const Rect area(20, 100, 300, 40);

  auto empty = kvtest::snapshot(*window, folder, "text_field_placeholder.png");
  ASSERT_TRUE(empty);
  const Rect placeholderInk = kvtest::inkBox(*empty, kvtest::reddish);
  EXPECT_GT(kvtest::countPixels(*empty, area, kvtest::reddish), 100);
  // 20 + 14 is the field's left edge plus the left view's width.
  EXPECT_GE(placeholderInk.minX(), 20 + 14) << "after the left view";
  // 120 is the field's vertical middle: 100 + 40 / 2.
  EXPECT_NEAR(placeholderInk.midY(), 120, 3) << "vertically centred";

  ASSERT_TRUE(field->becomeFirstResponder());
  field->insertText("Hello 你好");
  auto typed = kvtest::snapshot(*window, folder, "text_field_typed.png");
  ASSERT_TRUE(typed);
  EXPECT_EQ(kvtest::countPixels(*typed, area, kvtest::reddish), 0) << "no placeholder under text";
  EXPECT_GT(kvtest::countPixels(*typed, area, kvtest::bluish), 100);
  EXPECT_GE(kvtest::inkBox(*typed, kvtest::bluish).minX(), 20 + 14);

  while (field->hasText()) field->deleteBackward();
  auto cleared = kvtest::snapshot(*window, folder, "text_field_cleared.png");
  ASSERT_TRUE(cleared);
  EXPECT_GT(kvtest::countPixels(*cleared, area, kvtest::reddish), 100) << "back when empty again";

  // Too long to fit.
  field->insertText("A long line of text that cannot fit into this field at all, end");
  auto editingLong = kvtest::snapshot(*window, folder, "text_field_long_editing.png");
  ASSERT_TRUE(editingLong);
  const Rect endInk = kvtest::inkBox(*editingLong, kvtest::bluish);
  // 320 is the field's right edge, 20 + 300. While editing, the text is placed so its end is
  // visible.
  EXPECT_NEAR(endInk.maxX(), 320, 3) << "the end shows while typing";
  EXPECT_GE(endInk.minX(), 20 + 14) << "clipped to the text area";
  // Once editing ends, the long text is drawn from its start again.
  ASSERT_TRUE(field->resignFirstResponder());
  auto idleLong = kvtest::snapshot(*window, folder, "text_field_long_idle.png");
  ASSERT_TRUE(idleLong);
  EXPECT_NEAR(kvtest::inkBox(*idleLong, kvtest::bluish).minX(), 20 + 14, 3) << "the start shows otherwise";

  // A subclass draws the placeholder its own way, in the placeholder rect.
  auto custom = std::make_shared<TopPlaceholderField>(Rect(20, 200, 300, 40));
  custom->setPlaceholder("输入关键字");
  window->addSubview(custom);
  auto drawn = kvtest::snapshot(*window, folder, "text_field_custom_placeholder.png");
  ASSERT_TRUE(drawn);
  ASSERT_FALSE(custom->rects.empty());
  // This field has no left view, so the placeholder rect is its whole bounds.
  EXPECT_EQ(custom->rects.back(), Rect(0, 0, 300, 40));
  EXPECT_GT(kvtest::countPixels(*drawn, Rect(20, 200, 300, 40), kvtest::bluish), 100);
  // 210 is 10 points below the field's top. Text drawn at the top ends up above it, while
  // vertically centred text would not.
  EXPECT_LT(kvtest::inkBox(*drawn, kvtest::bluish).minY(), 200 + 10) << "drawn at the top, as it asked";
}

}  // namespace
