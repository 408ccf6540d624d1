// The first responder and the simulated keyboard: who takes typing, how focus changes hands,
// and the keyboard notifications that go with it, on the virtual clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/run_loop.h"
#include "platform/ui/controls/text_field.h"
#include "platform/ui/core/keyboard.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/core/window.h"
#include "tests/support/test_env.h"
#include "tests/ui/control_test_support.h"
#include "tests/ui/text_input_test_support.h"

namespace {

using gfx::Rect;
using Entries = std::vector<std::string>;

// A view that takes the focus but no typing (so the keyboard has no business being up).
class FocusableView : public ui::View {
 public:
  using View::View;
  // Only this override differs from View; a plain View refuses the focus.
  bool canBecomeFirstResponder() const override { return true; }
};

class FirstResponderTest : public kvtest::TestEnvironment {
 protected:
  void SetUp() override {
    TestEnvironment::SetUp();
    window = kvtest::whiteWindow();
    // The watcher writes keyboard notifications into the same journal as the field delegates. It
    // keeps the last user info under each short name, such as "will-show".
    watcher = std::make_unique<kvtest::KeyboardWatcher>(journal);
    first = field("first", Rect(20, 100, 200, 30));
    second = field("second", Rect(20, 150, 200, 30));
  }
  // Each field is placed in the window. Its delegate is kept in delegates, so delegateOf(0) is the
  // first field's and delegateOf(1) the second's.
  std::shared_ptr<ui::TextField> field(const std::string& name, const Rect& frame) {
    auto f = std::make_shared<ui::TextField>(frame);
    auto d = std::make_shared<kvtest::FieldDelegate>(journal, name);
    f->setDelegate(d);
    delegates.push_back(d);
    window->addSubview(f);
    return f;
  }
  kvtest::FieldDelegate& delegateOf(int i) { return *delegates[size_t(i)]; }
  // Advances the main run loop's virtual clock by the given seconds, firing anything due within
  // that time.
  void run(double seconds) { fnd::RunLoop::main().runFor(seconds); }

  kvtest::Journal journal;
  std::shared_ptr<ui::Window> window;
  std::unique_ptr<kvtest::KeyboardWatcher> watcher;
  std::vector<std::shared_ptr<kvtest::FieldDelegate>> delegates;
  std::shared_ptr<ui::TextField> first, second;
};

TEST_F(FirstResponderTest, FocusRaisesTheKeyboardWithItsNotificationsInOrder) {
  EXPECT_FALSE(ui::Keyboard::main().isVisible());
  ASSERT_TRUE(first->becomeFirstResponder());
  EXPECT_TRUE(first->isFirstResponder());
  EXPECT_TRUE(first->isEditing());
  EXPECT_EQ(window->firstResponder(), first);
  EXPECT_TRUE(ui::Keyboard::main().isVisible());
  // The delegate is asked, then told. The will-show and will-change-frame notifications follow
  // within the same call.
  EXPECT_EQ(journal.take(),
            (Entries{"first shouldBegin", "first didBegin", "keyboard will-show", "keyboard will-change-frame"}));

  // did-show comes exactly 0.25 s after the rise starts: at 0.2499 nothing has fired, and another
  // 0.0001 reaches it.
  run(0.2499);
  EXPECT_TRUE(journal.take().empty()) << "did-show waits for the slide";
  run(0.0001);
  EXPECT_EQ(journal.take(), (Entries{"keyboard did-show"}));

  // The user info of a 375 x 667 screen.
  for (const char* name : {"will-show", "will-change-frame", "did-show"}) {
    SCOPED_TRACE(name);
    const fnd::Value& info = watcher->userInfo[name];
    // The end frame's y is 667 - 216 = 451. The begin frame lies just below the screen at y 667.
    EXPECT_EQ(ui::keyboardFrame(info, ui::kKeyboardFrameEndUserInfoKey), Rect(0, 451, 375, 216));
    EXPECT_EQ(ui::keyboardFrame(info, ui::kKeyboardFrameBeginUserInfoKey), Rect(0, 667, 375, 216));
    EXPECT_EQ(ui::keyboardAnimationDuration(info), 0.25);
    EXPECT_EQ(ui::keyboardAnimationCurve(info), 7);
  }
  EXPECT_EQ(ui::Keyboard::main().frame(), Rect(0, 451, 375, 216));

  // Asking again while already first responder succeeds without asking the delegate or posting.
  ASSERT_TRUE(first->becomeFirstResponder()) << "already first responder";
  EXPECT_TRUE(journal.take().empty());

  ASSERT_TRUE(first->resignFirstResponder());
  EXPECT_FALSE(first->isEditing());
  EXPECT_EQ(window->firstResponder(), nullptr);
  // will-hide goes out at once, with the end frame back below the screen. did-hide follows 0.25 s
  // later.
  EXPECT_EQ(journal.take(), (Entries{"first shouldEnd", "first didEnd", "keyboard will-hide"}));
  EXPECT_EQ(ui::keyboardFrame(watcher->userInfo["will-hide"], ui::kKeyboardFrameEndUserInfoKey),
            Rect(0, 667, 375, 216));
  run(0.25);
  EXPECT_EQ(journal.take(), (Entries{"keyboard did-hide"}));
  EXPECT_FALSE(ui::Keyboard::main().isVisible());
}

TEST_F(FirstResponderTest, KeyboardHeightFollowsTheScreen) {
  struct Case {
    ui::ScreenModel model;
    Rect end;
  };
  // The keyboard is 216 tall on the narrower screens and 226 on 414 wide; y is the screen height
  // minus that, e.g. 480 - 216 = 264 and 736 - 226 = 510.
  const Case cases[] = {
      {ui::ScreenModel::Phone320x480, {0, 264, 320, 216}},
      {ui::ScreenModel::Phone320x568, {0, 352, 320, 216}},
      {ui::ScreenModel::Phone414x736, {0, 510, 414, 226}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.model));
    ui::Screen::main().select(c.model);
    ASSERT_TRUE(first->becomeFirstResponder());
    EXPECT_EQ(ui::keyboardFrame(watcher->userInfo["will-show"], ui::kKeyboardFrameEndUserInfoKey), c.end);
    ASSERT_TRUE(first->resignFirstResponder());
    // Waiting for did-hide lets each case start with the keyboard fully down.
    run(0.25);
  }
}

TEST_F(FirstResponderTest, MovingFocusBetweenFieldsKeepsTheKeyboardUp) {
  ASSERT_TRUE(first->becomeFirstResponder());
  run(0.25);
  journal.take();

  ASSERT_TRUE(second->becomeFirstResponder());
  // The new field is asked before the old one. The old one ends before the new one begins, and no
  // keyboard notification is sent because the keyboard stays up.
  EXPECT_EQ(journal.take(), (Entries{"second shouldBegin", "first shouldEnd", "first didEnd", "second didBegin"}));
  run(1);
  EXPECT_TRUE(journal.take().empty()) << "no hide and show again";
  EXPECT_EQ(window->firstResponder(), second);
  EXPECT_FALSE(first->isFirstResponder());

  // A responder that takes no typing sends the keyboard away.
  auto plain = std::make_shared<FocusableView>(Rect(0, 0, 10, 10));
  window->addSubview(plain);
  // Focus moving to a view that takes no typing ends the field's editing and hides the keyboard.
  ASSERT_TRUE(plain->becomeFirstResponder());
  EXPECT_EQ(journal.take(), (Entries{"second shouldEnd", "second didEnd", "keyboard will-hide"}));
  EXPECT_EQ(window->firstResponder(), plain);
}

TEST_F(FirstResponderTest, RefusalsKeepTheFocusWhereItIs) {
  delegateOf(1).allowBegin = false;
  EXPECT_FALSE(second->becomeFirstResponder());
  EXPECT_EQ(journal.take(), (Entries{"second shouldBegin"}));
  EXPECT_FALSE(ui::Keyboard::main().isVisible());

  ASSERT_TRUE(first->becomeFirstResponder());
  journal.take();
  delegateOf(0).allowEnd = false;
  EXPECT_FALSE(first->resignFirstResponder());
  delegateOf(1).allowBegin = true;
  EXPECT_FALSE(second->becomeFirstResponder()) << "the first field will not let go";
  // The second field asks its own delegate first, then asks the first field to end. The first
  // field refuses, so the focus stays.
  EXPECT_EQ(journal.take(), (Entries{"first shouldEnd", "second shouldBegin", "first shouldEnd"}));
  EXPECT_TRUE(first->isFirstResponder());

  // endEditing(false) asks the delegate and is refused; endEditing(true) ends without asking.
  EXPECT_FALSE(window->endEditing(false));
  EXPECT_TRUE(first->isFirstResponder());
  EXPECT_EQ(journal.take(), (Entries{"first shouldEnd"}));
  EXPECT_TRUE(window->endEditing(true)) << "forced: the delegate is not asked";
  // The keyboard's rise is still under way: its end is announced before it goes.
  EXPECT_EQ(journal.take(), (Entries{"first didEnd", "keyboard did-show", "keyboard will-hide"}));
  EXPECT_FALSE(first->isFirstResponder());

  // A disabled field refuses the focus without asking its delegate.
  first->setEnabled(false);
  EXPECT_FALSE(first->becomeFirstResponder()) << "a disabled field does not edit";
  EXPECT_TRUE(journal.take().empty());
  auto plainView = std::make_shared<ui::View>(Rect(0, 0, 10, 10));
  window->addSubview(plainView);
  EXPECT_FALSE(plainView->becomeFirstResponder());
}

TEST_F(FirstResponderTest, EndEditingReachesOnlyItsOwnTree) {
  auto panel = std::make_shared<ui::View>(Rect(0, 300, 375, 100));
  window->addSubview(panel);
  auto inner = std::make_shared<ui::TextField>(Rect(10, 10, 200, 30));
  panel->addSubview(inner);

  ASSERT_TRUE(inner->becomeFirstResponder());
  // endEditing reaches only first responders in the receiver's own subtree; with none there it
  // reports true.
  EXPECT_TRUE(first->endEditing(false)) << "nothing to end outside the panel";
  EXPECT_TRUE(inner->isFirstResponder());
  EXPECT_TRUE(panel->endEditing(false));
  EXPECT_FALSE(inner->isFirstResponder());
  EXPECT_FALSE(ui::Keyboard::main().isVisible());

  ASSERT_TRUE(inner->becomeFirstResponder());
  EXPECT_TRUE(inner->endEditing(true)) << "a view ends its own editing too";
  EXPECT_FALSE(inner->isFirstResponder());
}

TEST_F(FirstResponderTest, AFieldOutsideAWindowTakesTheFocusWhenItJoinsOne) {
  auto card = std::make_shared<ui::View>(Rect(0, 0, 375, 200));
  auto input = std::make_shared<ui::TextField>(Rect(10, 10, 200, 30));
  auto d = std::make_shared<kvtest::FieldDelegate>(journal, "input");
  input->setDelegate(d);
  card->addSubview(input);

  // Outside a window the request is accepted and remembered, but nothing is asked or posted. The
  // field takes the focus when it joins a window.
  EXPECT_TRUE(input->becomeFirstResponder()) << "remembered";
  EXPECT_FALSE(input->isFirstResponder());
  EXPECT_TRUE(journal.take().empty()) << "nothing asked, nothing posted yet";

  window->addSubview(card);
  EXPECT_TRUE(input->isFirstResponder());
  EXPECT_EQ(journal.take(),
            (Entries{"input shouldBegin", "input didBegin", "keyboard will-show", "keyboard will-change-frame"}));

  // Leaving the window ends editing without asking and sends the keyboard away; the slide
  // still under way announces its end first.
  card->removeFromSuperview();
  EXPECT_FALSE(input->isFirstResponder());
  EXPECT_EQ(journal.take(), (Entries{"input didEnd", "keyboard did-show", "keyboard will-hide"}));
  run(0.25);
  EXPECT_EQ(journal.take(), (Entries{"keyboard did-hide"}));

  // A request given up before the window is reached is forgotten.
  EXPECT_TRUE(input->becomeFirstResponder());
  // Resigning, or calling endEditing on an ancestor, drops a remembered request, so joining the
  // window afterwards does not give the focus.
  EXPECT_TRUE(input->resignFirstResponder());
  window->addSubview(card);
  EXPECT_FALSE(input->isFirstResponder());
  card->removeFromSuperview();
  EXPECT_TRUE(input->becomeFirstResponder());
  EXPECT_TRUE(card->endEditing(false));
  window->addSubview(card);
  EXPECT_FALSE(input->isFirstResponder());
  EXPECT_TRUE(journal.take().empty());
}

TEST_F(FirstResponderTest, AReleasedFirstResponderTakesTheKeyboardAlong) {
  auto panel = std::make_shared<ui::View>(Rect(0, 0, 375, 200));
  auto input = std::make_shared<ui::TextField>(Rect(10, 10, 200, 30));
  panel->addSubview(input);
  window->addSubview(panel);
  ASSERT_TRUE(input->becomeFirstResponder());
  run(0.25);
  journal.take();

  // The panel's tree goes away without leaving the window first (the window itself is let go).
  std::weak_ptr<ui::TextField> weak = input;
  // Dropping the field, its panel and the window destroys the responder while the keyboard is up.
  input.reset();
  panel.reset();
  window.reset();
  EXPECT_TRUE(weak.expired());
  EXPECT_TRUE(journal.take().empty()) << "nothing posted from inside a destructor";
  // will-hide is posted on the next run-loop turn, not during destruction.
  run(0);
  EXPECT_EQ(journal.take(), (Entries{"keyboard will-hide"}));
  EXPECT_FALSE(ui::Keyboard::main().isVisible());
}

TEST_F(FirstResponderTest, KeyboardHeightChangesWhileUp) {
  // While down, the height is only stored. The next rise uses it, with y = 667 - 250 = 417.
  ui::Keyboard::main().setHeight(250);
  EXPECT_TRUE(journal.take().empty()) << "down: only remembered";
  ASSERT_TRUE(first->becomeFirstResponder());
  EXPECT_EQ(ui::keyboardFrame(watcher->userInfo["will-show"], ui::kKeyboardFrameEndUserInfoKey),
            Rect(0, 417, 375, 250));
  run(0.25);
  journal.take();

  // A height of 0 restores the screen's own 216. Setting 216 explicitly then gives the same frame,
  // so nothing is posted.
  ui::Keyboard::main().setHeight(0);  // back to the screen's own height
  EXPECT_EQ(journal.take(), (Entries{"keyboard will-change-frame"}));
  const fnd::Value& info = watcher->userInfo["will-change-frame"];
  EXPECT_EQ(ui::keyboardFrame(info, ui::kKeyboardFrameBeginUserInfoKey), Rect(0, 417, 375, 250));
  EXPECT_EQ(ui::keyboardFrame(info, ui::kKeyboardFrameEndUserInfoKey), Rect(0, 451, 375, 216));
  ui::Keyboard::main().setHeight(216);
  EXPECT_TRUE(journal.take().empty()) << "same frame, nothing to tell";
}

TEST_F(FirstResponderTest, MalformedKeyboardUserInfoReadsAsNothing) {
  // A missing value, a list, a frame given as a string, a frame with a non-number field, and
  // mistyped duration or curve all read as no frame, 0 and 0.
  const fnd::Value cases[] = {
      fnd::Value(),
      fnd::Value::array({1, 2}),
      {{ui::kKeyboardFrameEndUserInfoKey, "0,0,1,1"}},
      {{ui::kKeyboardFrameEndUserInfoKey, {{"x", 0}, {"y", 0}, {"w", "wide"}, {"h", 1}}}},
      {{ui::kKeyboardAnimationDurationUserInfoKey, "slow"}, {ui::kKeyboardAnimationCurveUserInfoKey, 7.5}},
  };
  for (const auto& info : cases) {
    SCOPED_TRACE(info.dump());
    EXPECT_EQ(ui::keyboardFrame(info, ui::kKeyboardFrameEndUserInfoKey), std::nullopt);
    EXPECT_EQ(ui::keyboardAnimationDuration(info), 0);
    EXPECT_EQ(ui::keyboardAnimationCurve(info), 0);
  }
  // A rect survives a round trip through its value form, including fractional and negative
  // coordinates.
  EXPECT_EQ(ui::rectFromValue(ui::rectValue(Rect(1.5, -2, 3, 4))), Rect(1.5, -2, 3, 4));
}

// A tap that ends on the field (or on its left view) starts editing; one that slides off does
// not.
TEST_F(FirstResponderTest, TappingAFieldStartsEditing) {
  auto icon = std::make_shared<ui::View>(Rect(0, 0, 30, 30));
  first->setLeftView(icon);
  first->setLeftViewMode(ui::TextFieldViewMode::Always);
  window->layoutIfNeeded();
  // The field spans x 20 to 220 and y 100 to 130 in window points, so (25, 115) lands on the
  // 30-point left view. The hit test still returns the field.
  EXPECT_EQ(window->hitTest({25, 115}), first) << "the left view's touches are the field's";

  kvtest::Finger finger(*first);
  // The finger lifts far below the field, so the tap does not count.
  finger.down({100, 115});
  finger.move({100, 300});
  finger.up({100, 300});
  EXPECT_FALSE(first->isFirstResponder());

  finger.down({100, 115});
  // Lifting within the field's bounds, even a point lower, starts editing and raises the keyboard.
  finger.up({100, 116});
  EXPECT_TRUE(first->isFirstResponder());
  EXPECT_TRUE(ui::Keyboard::main().isVisible());
}

}  // namespace
