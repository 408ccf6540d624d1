// The watermark text bar: its field, what it broadcasts as the user types (and what the canvas
// then shows), and where it rides as the keyboard comes, changes and goes. On the virtual clock
// with the simulated keyboard.
#include "watermark/WatermarkInputToolBar.h"

#include <gtest/gtest.h>

#include "base/RoundedCorners.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/core/key_typing.h"
#include "platform/ui/core/keyboard.h"
#include "tests/app/watermark/watermark_test_env.h"

namespace {

using kv::WatermarkInputToolBar;

class WatermarkInputToolBarTest : public kvtest::CanvasTestEnvironment {
 protected:
  void SetUp() override {
    CanvasTestEnvironment::SetUp();
    useScreen(ui::ScreenModel::Phone320x568);
    // Below the camera's content view: the bottom of the screen here.
    bar = WatermarkInputToolBar::create({0, 568, 320, WatermarkInputToolBar::kHeight});
    window->addSubview(bar);
    bar->setKeyboardWillShowBlock([this](bool up) { blocks.push_back(up); });
    token = fnd::NotificationCenter::defaultCenter()->addObserver(
        kv::notificationWatermarkTextChange, [this](const fnd::Notification& n) {
          const auto* text = std::any_cast<std::string>(&n.object);
          broadcasts.push_back(text ? *text : "(not a text)");
        });
  }

  std::shared_ptr<WatermarkInputToolBar> bar;
  std::vector<bool> blocks;
  std::vector<std::string> broadcasts;
  fnd::ObserverToken token;
};

TEST_F(WatermarkInputToolBarTest, TheFieldIsARoundedOneLineEntryThatClosesOnDone) {
  const auto& field = bar->textField();
  EXPECT_EQ(field->superview(), bar.get());
  EXPECT_EQ(field->frame(), gfx::Rect(10, 6, 300, 32));
  EXPECT_EQ(field->backgroundColor(), gfx::Color::whiteColor());
  EXPECT_EQ(field->placeholder(), "编辑图片文字");
  EXPECT_EQ(field->font(), gfx::Font::systemFont(18));
  EXPECT_EQ(field->returnKeyType(), ui::ReturnKeyType::Done);
  EXPECT_EQ(field->keyboardAppearance(), ui::KeyboardAppearance::Dark);
  EXPECT_EQ(field->leftViewMode(), ui::TextFieldViewMode::Always);
  EXPECT_EQ(field->leftViewRect(), gfx::Rect(0, 0, 14, 32));
  ASSERT_TRUE(kv::borderLayer(*field));
  EXPECT_EQ(kv::borderLayer(*field)->lineWidth(), 0.5);
  EXPECT_EQ(kv::borderLayer(*field)->strokeColor(), gfx::Color::rgb(165, 165, 165));
}

TEST_F(WatermarkInputToolBarTest, EveryEditIsBroadcastAndTheCanvasShowsIt) {
  auto canvas = makeCanvas();
  canvas->setInfoModel(kvtest::templateFrom(R"({"name": "probe", "container": {"position": {"x": 20, "y": 200},
      "size": {"width": 100, "height": 40}}, "text": [{"position": {"x": 0, "y": 0}, "font_size": 16, "default_text": "好物"}]})"));
  canvas->setDefaultText(std::string("标记物品特点"));
  auto label = [&] { return std::dynamic_pointer_cast<ui::Label>(canvas->containerView()->viewWithTag(1001)); };

  ASSERT_TRUE(bar->textField()->becomeFirstResponder());
  EXPECT_EQ(ui::typeText(*window, "V60"), 3u);
  EXPECT_EQ(broadcasts, (std::vector<std::string>{"V", "V6", "V60"}));
  EXPECT_EQ(label()->text(), "V60");
  // Emptied, the field broadcasts "" and the canvas falls back to the default text.
  ui::pressBackspace(*window, 3);
  EXPECT_EQ(broadcasts.back(), "");
  EXPECT_EQ(label()->text(), "标记物品特点");

  // Text set from code, and edits of another field, are not broadcast.
  const size_t count = broadcasts.size();
  bar->textField()->setText("手冲");
  auto other = std::make_shared<ui::TextField>(gfx::Rect(0, 300, 200, 30));
  window->addSubview(other);
  ASSERT_TRUE(other->becomeFirstResponder());
  ui::typeText(*window, "abc");
  EXPECT_EQ(broadcasts.size(), count);
  EXPECT_EQ(label()->text(), "标记物品特点");
}

TEST_F(WatermarkInputToolBarTest, TheBarRidesOnTheKeyboardAndDropsBelowWhenItGoes) {
  auto y = [&] { return bar->frame().y(); };
  ASSERT_TRUE(bar->textField()->becomeFirstResponder());
  // A keyboard 216 high under a superview 568 high: the 44-point bar at 308.
  EXPECT_EQ(y(), 308);
  EXPECT_EQ(blocks, std::vector<bool>{true});
  // In the keyboard's own slide.
  ASSERT_TRUE(bar->layer().animationForKey("position"));
  loop.runFor(0.3);

  // Another keyboard height while up: moved again, told again.
  ui::Keyboard::main().setHeight(252);
  EXPECT_EQ(y(), 568 - 252 - 44);
  EXPECT_EQ(blocks, (std::vector<bool>{true, true}));

  // The return key closes the keyboard; the bar goes just below the visible area.
  ASSERT_TRUE(ui::pressReturnKey(*window));
  EXPECT_FALSE(bar->textField()->isFirstResponder());
  EXPECT_EQ(y(), 568);
  EXPECT_EQ(blocks, (std::vector<bool>{true, true, false}));
  EXPECT_EQ(bar->frame().size, gfx::Size(320, 44));
}

}  // namespace
