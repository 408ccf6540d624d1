// The text and progress overlay on a window: hiding itself on the clock, switching from busy to
// text while up, keeping touches from what lies under it, and how it looks.
#include "services/hud/progress_hud.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/render/view_tree_dump.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/core/keyboard.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/gestures/tap_gesture_recognizer.h"
#include "tests/ui/control_test_support.h"
#include "tests/ui/touch_fixture.h"

namespace {

using svc::ProgressHUD;
using svc::ProgressHUDMode;

class ProgressHUDTest : public kvtest::TouchTest {
 protected:
  bool inWindow(const std::shared_ptr<ProgressHUD>& hud) const {
    const auto& subs = window->subviews();
    return std::find(subs.begin(), subs.end(), hud) != subs.end();
  }
  // The app's text overlay: text only, on the window, gone when hidden, hidden after `delay`.
  std::shared_ptr<ProgressHUD> showText(const std::string& text, double delay) {
    auto hud = ProgressHUD::showHUDAddedTo(*window, true);
    hud->setMode(ProgressHUDMode::Text);
    hud->setLabelText(text);
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(true, delay);
    return hud;
  }
};

TEST_F(ProgressHUDTest, TextOverlayHidesAfterItsDelayAndLeavesTheWindow) {
  std::weak_ptr<ProgressHUD> weak;
  {
    auto hud = showText("分享成功", 2.0);
    weak = hud;
    EXPECT_EQ(hud->frame(), window->bounds());
    EXPECT_EQ(ProgressHUD::HUDForView(*window), hud);
  }
  wait(1.99);
  ASSERT_FALSE(weak.expired());
  EXPECT_TRUE(weak.lock()->isShowing());
  EXPECT_TRUE(inWindow(weak.lock()));

  // At 2.0 s it starts to fade; the fade ends kFadeDuration later and takes it away.
  wait(0.02);
  ASSERT_FALSE(weak.expired());
  EXPECT_FALSE(weak.lock()->isShowing());
  EXPECT_EQ(ProgressHUD::HUDForView(*window), nullptr);
  EXPECT_TRUE(inWindow(weak.lock()));
  wait(ProgressHUD::kFadeDuration);
  EXPECT_TRUE(weak.expired()) << "removed from the window and released";
  EXPECT_TRUE(window->subviews().empty());
}

TEST_F(ProgressHUDTest, DelayedHidesAreReplacedAndAShowWinsOverAFadeOut) {
  auto hud = ProgressHUD::showHUDAddedTo(*window, false);
  hud->setRemoveFromSuperViewOnHide(true);
  hud->hide(true, 1.0);
  hud->hide(true, 3.0);  // replaces the first
  wait(2.0);
  EXPECT_TRUE(hud->isShowing());

  // Shown again half-way through the fade: it stays, and the pending removal does nothing.
  wait(1.1);
  EXPECT_FALSE(hud->isShowing());
  hud->show(true);
  wait(1.0);
  EXPECT_TRUE(hud->isShowing());
  EXPECT_TRUE(inWindow(hud));
  EXPECT_FALSE(hud->isHidden());

  // Hidden without removal it stays in the window, hidden, and shows again on request.
  hud->setRemoveFromSuperViewOnHide(false);
  hud->hide(false);
  EXPECT_TRUE(hud->isHidden());
  EXPECT_TRUE(inWindow(hud));
  hud->show(false);
  EXPECT_FALSE(hud->isHidden());
  EXPECT_DOUBLE_EQ(hud->alpha(), 1.0);
}

TEST_F(ProgressHUDTest, BusyOverlaySwitchesToTextWhileShown) {
  // The save flow: "保存中..." while busy, then the same overlay says it is done and goes.
  auto hud = ProgressHUD::showHUDAddedTo(*window, true);
  hud->setRemoveFromSuperViewOnHide(true);
  hud->setLabelText("保存中...");
  window->layoutIfNeeded();
  const gfx::Rect busyBox = hud->boxFrame();
  auto dump = render::dumpViewTree(*hud);
  EXPECT_EQ(dump["mode"], "indeterminate");
  ASSERT_EQ(dump["children"].size(), 1u);
  const auto& parts = dump["children"][0]["children"];  // spinner, label, details
  EXPECT_EQ(parts[0]["animating"], true);
  EXPECT_EQ(parts[0]["hidden"], false);
  EXPECT_EQ(parts[1]["text"], "保存中...");
  // The spinner sits above the label, both inside the box.
  EXPECT_LT(parts[0]["frame"][1].get<double>() + 37, parts[1]["frame"][1].get<double>() + 0.5);

  wait(0.5);
  hud->setMode(ProgressHUDMode::Text);
  hud->setLabelText("好物已保存到相册");
  hud->hide(true, 2.0);
  window->layoutIfNeeded();
  dump = render::dumpViewTree(*hud);
  EXPECT_EQ(dump["mode"], "text");
  EXPECT_EQ(dump["children"][0]["children"][0]["animating"], false);
  EXPECT_EQ(dump["children"][0]["children"][0]["hidden"], true);
  EXPECT_EQ(dump["children"][0]["children"][1]["text"], "好物已保存到相册");
  // Without the spinner the box is shorter, still centred.
  const gfx::Rect textBox = hud->boxFrame();
  EXPECT_LT(textBox.size.height, busyBox.size.height);
  EXPECT_NEAR(textBox.center().x, window->bounds().center().x, 0.5);
  EXPECT_NEAR(textBox.center().y, window->bounds().center().y, 0.5);

  wait(2.0 + ProgressHUD::kFadeDuration);
  EXPECT_TRUE(window->subviews().empty());
}

// A busy overlay keeps the user from what lies under it; a text one only tells, so the tap on
// "发送" or on back made while it shows still counts.
TEST_F(ProgressHUDTest, ABusyOverlayTakesTheTouchesUnderItATextOneLetsThemThrough) {
  int pressed = 0, windowTaps = 0;
  auto button = std::make_shared<ui::Button>(gfx::Rect(20, 500, 120, 44));
  button->addAction(this, ui::ControlEvent::TouchUpInside, [&pressed](ui::Control&) { ++pressed; });
  window->addSubview(button);
  window->addGestureRecognizer(
      std::make_shared<ui::TapGestureRecognizer>([&windowTaps](ui::GestureRecognizer&) { ++windowTaps; }));
  const gfx::Point onButton{60, 520}, blank{300, 100}, onBox = window->bounds().center();

  const struct {
    ProgressHUDMode mode;
    int heard;  // of two taps on the button and two elsewhere, each
  } cases[] = {{ProgressHUDMode::Indeterminate, 0}, {ProgressHUDMode::Text, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode == ProgressHUDMode::Text ? "text" : "busy");
    pressed = windowTaps = 0;
    auto hud = ProgressHUD::showHUDAddedTo(*window, true);
    hud->setMode(c.mode);
    hud->setLabelText("评论发送失败，请稍后再试");
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(true, 2.0);
    // From the first frame of the fade-in, and for as long as it is up, its box included.
    tap(onButton);
    tap(blank);
    wait(0.5);
    tap(onButton);
    tap(onBox);
    wait(0.5);
    EXPECT_EQ(pressed, c.heard);
    EXPECT_EQ(windowTaps, c.heard);

    // Once it has gone, the button and the window hear taps in any case.
    wait(1.0 + ProgressHUD::kFadeDuration);
    ASSERT_EQ(window->subviews().size(), 1u);
    tap(onButton);
    tap(blank);
    wait(0.5);
    EXPECT_EQ(pressed, c.heard + 1);
    EXPECT_EQ(windowTaps, c.heard + 1);
  }
}

// On the narrowest screen a long notice wraps onto more lines inside the box, never cut.
TEST_F(ProgressHUDTest, ALongTextWrapsAndTheBoxGrows) {
  ui::Screen::main().select(ui::ScreenModel::Phone320x480);
  window = kvtest::whiteWindow();
  const std::string text = "绑定失败，已经绑定了其他Kavelin账号";
  auto hud = showText(text, 2.0);
  wait(ProgressHUD::kFadeDuration);
  auto image = kvtest::snapshot(*window, scratch("hud"), "hud_long_320.png");
  ASSERT_TRUE(image);

  auto dump = render::dumpViewTree(*hud);
  const auto& label = dump["children"][0]["children"][1];
  ASSERT_EQ(label["text"], text);
  const double lineHeight = gfx::Font::boldSystemFont(16).lineHeight();
  const gfx::Rect box = hud->boxFrame();
  const double labelWidth = label["frame"][2].get<double>(), labelHeight = label["frame"][3].get<double>();
  EXPECT_GE(labelHeight, 2 * lineHeight - 1) << "two lines at least";
  EXPECT_LE(labelWidth, 320 - 4 * ProgressHUD::kMargin);
  EXPECT_GE(box.size.height, labelHeight + 2 * ProgressHUD::kMargin);
  EXPECT_GE(box.minX(), 0);
  EXPECT_LE(box.maxX(), 320);
  // Every line fits: the text laid out at the label's width needs no more room than it has.
  ui::Label measure;
  measure.setFont(gfx::Font::boldSystemFont(16));
  measure.setNumberOfLines(0);
  measure.setText(text);
  const gfx::Size needed = measure.sizeThatFits({labelWidth, 0});
  EXPECT_LE(needed.height, labelHeight + 0.5);
  // White text reaches into the box's lower half: the second line is drawn.
  const gfx::Rect lower{box.minX(), box.center().y + 2, box.size.width, box.size.height / 2 - ProgressHUD::kMargin};
  EXPECT_GT(kvtest::countPixels(*image, lower, [](gfx::RGBA p) { return p.r > 200 && p.g > 200 && p.b > 200; }), 20);
}

// A notice shown while typing sits in what the keyboard leaves of the screen, and goes back to
// the middle when the keyboard goes down.
TEST_F(ProgressHUDTest, TheBoxStaysAboveTheKeyboard) {
  ui::Screen::main().select(ui::ScreenModel::Phone320x480);
  window = kvtest::whiteWindow();
  ui::Keyboard::main().show();
  auto hud = showText("绑定失败，已经绑定了其他Kavelin账号", 2.0);
  wait(ProgressHUD::kFadeDuration);
  window->layoutIfNeeded();
  const double keysTop = 480 - ui::Keyboard::main().height();
  gfx::Rect box = hud->boxFrame();
  EXPECT_LE(box.maxY(), keysTop);
  EXPECT_NEAR(box.center().y, keysTop / 2, 1);

  ui::Keyboard::main().hide();
  window->layoutIfNeeded();
  box = hud->boxFrame();
  EXPECT_NEAR(box.center().y, 240, 1);
}

TEST_F(ProgressHUDTest, HideAllHidesEveryOverlayOfTheView) {
  auto first = showText("一", 10);
  auto second = ProgressHUD::showHUDAddedTo(*window, true);
  auto onButton = std::make_shared<ui::View>(gfx::Rect(0, 0, 100, 100));
  window->addSubview(onButton);
  auto elsewhere = ProgressHUD::showHUDAddedTo(*onButton, false);

  EXPECT_EQ(ProgressHUD::allHUDsForView(*window).size(), 2u);
  EXPECT_EQ(ProgressHUD::HUDForView(*window), second);
  EXPECT_EQ(ProgressHUD::hideAllHUDsForView(*window, true), 2u);
  EXPECT_EQ(ProgressHUD::hideAllHUDsForView(*window, true), 0u) << "those hiding already do not count";
  wait(ProgressHUD::kFadeDuration);
  ASSERT_EQ(window->subviews().size(), 1u);
  EXPECT_EQ(window->subviews()[0], onButton);
  EXPECT_TRUE(elsewhere->isShowing()) << "an overlay on another view is left alone";
  EXPECT_TRUE(ProgressHUD::hideHUDForView(*onButton, false));
  EXPECT_TRUE(onButton->subviews().empty());
  EXPECT_FALSE(ProgressHUD::hideHUDForView(*onButton, false));
}

TEST_F(ProgressHUDTest, Snapshots) {
  window->setBackgroundColor(gfx::Color::whiteColor());
  auto label = std::make_shared<ui::Label>(gfx::Rect(20, 80, 335, 30));
  label->setText("账号绑定");
  window->addSubview(label);
  auto busy = ProgressHUD::showHUDAddedTo(*window, false);
  busy->setLabelText("保存中...");
  busy->setDetailsLabelText("图片较大，请稍候");
  auto image = kvtest::snapshot(*window, scratch("hud"), "hud_busy.png");
  ASSERT_TRUE(image);
  const gfx::Rect box = busy->boxFrame();
  EXPECT_GT(box.size.width, 37 + 2 * ProgressHUD::kMargin);
  // The box is dark, the rest of the window stays white (clear background), the texts white.
  const auto dark = kvtest::pixelAt(*image, {box.minX() + 6, box.center().y});
  EXPECT_LT(dark.r, 60);
  const auto outside = kvtest::pixelAt(*image, {box.minX() - 10, box.center().y});
  EXPECT_EQ(outside.r, 255);
  EXPECT_GT(kvtest::countPixels(*image, box, [](gfx::RGBA p) { return p.r > 200 && p.g > 200 && p.b > 200; }), 100);

  busy->hide(false);
  auto text = showText("收藏成功", 2.0);
  wait(ProgressHUD::kFadeDuration);
  image = kvtest::snapshot(*window, scratch("hud"), "hud_text.png");
  ASSERT_TRUE(image);
  EXPECT_LT(text->boxFrame().size.height, box.size.height);
  EXPECT_LT(kvtest::pixelAt(*image, {text->boxFrame().minX() + 4, text->boxFrame().center().y}).r, 60);
}

}  // namespace
