// Editing on the canvas with real touches on the virtual clock: drags that stop at the edges and
// stay across layouts only with move YES, taps on texts and the handler's flag, typing from
// the text bar's broadcast, deletion through the alert (and the ruling that a deleted watermark
// stays away), the vertical text formatting, the flashing outline and the flags the camera reads.
#include <gtest/gtest.h>

#include "platform/foundation/user_defaults.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/text_field.h"
#include "tests/app/watermark/watermark_test_env.h"

namespace {

using gfx::Point;
using gfx::Rect;
using kv::KVVerticalTextView;
using kv::WatermarkCanvasView;

// A container of 100 x 50 at (200, 100) with a picture and a one-line text; move as given.
std::string smallTemplate(bool move) {
  return std::string(R"({"name": "probe", "container": {"move": )") + (move ? "true" : "false") +
         R"(, "position": {"x": 200, "y": 100}, "size": {"width": 100, "height": 50}},
      "img": [{"file_name": "a.png", "position": {"x": 0, "y": 0}, "size": {"width": 100, "height": 50}},
              {"file_name": "b.png", "position": {"x": 10, "y": 200}, "size": {"width": 60, "height": 40}, "fixed": true}],
      "text": [{"position": {"x": 4, "y": 10}, "font_size": 14, "default_text": "好物"}]})";
}

// A canvas-filling container with one vertical text.
constexpr char kVerticalTemplate[] = R"({"name": "poem", "container": {"move": true, "position": {"x": 0, "y": 0},
    "size": {"width": 320, "height": 320}},
    "text": [{"position": {"x": 250, "y": 20}, "typeset": "y", "font_size": 18, "text_line": 1, "default_text": "一期一会"}]})";

class WatermarkCanvasEditingTest : public kvtest::CanvasTestEnvironment {
 protected:
  std::shared_ptr<WatermarkCanvasView> show(const std::string& json) {
    auto canvas = makeCanvas();
    canvas->resetPositionCenter();
    canvas->setInfoModel(kvtest::templateFrom(json));
    canvas->setDefaultText(std::string("标记物品特点"));
    return canvas;
  }
  static std::shared_ptr<ui::Label> mainLabel(const WatermarkCanvasView& canvas) {
    return std::dynamic_pointer_cast<ui::Label>(canvas.containerView()->viewWithTag(WatermarkCanvasView::kMainTextTag));
  }
  // A text field in the window, editing (the keyboard is up).
  std::shared_ptr<ui::TextField> editingField() {
    auto field = std::make_shared<ui::TextField>(Rect(0, 600, 200, 30));
    window->addSubview(field);
    EXPECT_TRUE(field->becomeFirstResponder());
    return field;
  }
};

TEST_F(WatermarkCanvasEditingTest, DragsStopAtTheEdgesAndStayAcrossLayoutsOnlyWhenTheContainerMoves) {
  for (bool move : {false, true}) {
    SCOPED_TRACE(move ? "move YES" : "move NO");
    auto canvas = show(smallTemplate(move));
    const double W = screenWidth(), s = W / 320;
    const auto& container = canvas->containerView();
    const Rect start = container->frame();
    // Dragged far to the right: its right edge stops on the canvas's edge.
    drag(start.center(), {300, 20});
    EXPECT_EQ(container->frame().maxX(), W);
    EXPECT_NEAR(container->frame().y(), start.y() + 20, 1e-9);
    EXPECT_EQ(canvas->markCenter(), container->center());
    // And up past the top: its top stops on the canvas's top.
    drag(container->frame().center(), {0, -400});
    EXPECT_EQ(container->frame().y(), 0);

    // Typing lays the canvas out again: the dragged place stays only with move YES.
    const Point dropped = container->center();
    type("手冲");
    EXPECT_EQ(mainLabel(*canvas)->text(), "手冲");
    if (move) EXPECT_EQ(container->center(), dropped);
    else EXPECT_EQ(container->frame().origin, Point(200 * s, 100 * s));
    // A new template (reset, then applied) starts from its own place.
    canvas->resetPositionCenter();
    canvas->setInfoModel(canvas->infoModel());
    EXPECT_EQ(container->frame().origin, Point(200 * s, 100 * s));
    EXPECT_EQ(canvas->markCenter(), Point());
    canvas->removeFromSuperview();
  }
}

TEST_F(WatermarkCanvasEditingTest, AMovableImageIsDraggedOnItsOwnAndKeepsItsPlace) {
  auto canvas = show(smallTemplate(false));
  const auto wrapper = canvas->viewWithTag(WatermarkCanvasView::kMovableImageTag);
  ASSERT_TRUE(wrapper);
  const Point from = wrapper->center();
  drag(from, {-200, 30});
  EXPECT_EQ(wrapper->frame().x(), 0) << "stopped at the canvas's left edge";
  EXPECT_EQ(canvas->imageCenter(), wrapper->center());
  EXPECT_EQ(canvas->markCenter(), Point()) << "the container was not dragged";
  const Point dropped = wrapper->center();
  type("好");
  const auto again = canvas->viewWithTag(WatermarkCanvasView::kMovableImageTag);
  ASSERT_TRUE(again);
  EXPECT_NE(again, wrapper) << "a new wrapper from the layout";
  EXPECT_EQ(again->center(), dropped);
}

TEST_F(WatermarkCanvasEditingTest, TappingATextTellsTheHandlerItsTextAndWhetherItWasEdited) {
  std::vector<std::pair<std::string, bool>> clicks;
  auto canvas = show(smallTemplate(true));
  canvas->setTextClickEvenHandler([&](const std::string& text, bool edited) { clicks.emplace_back(text, edited); });

  // Before typing: the default text, not edited (the camera opens an empty field).
  tapView(*mainLabel(*canvas));
  // Typing the default text itself counts as typed but not as edited.
  type("标记物品特点");
  EXPECT_TRUE(canvas->isTextDidChanged());
  EXPECT_FALSE(canvas->isDetailDidChanged());
  tapView(*mainLabel(*canvas));
  // Another text is edited.
  type("手冲V60");
  EXPECT_TRUE(canvas->isDetailDidChanged());
  EXPECT_EQ(canvas->latestText(), "手冲V60");
  tapView(*mainLabel(*canvas));
  // Clearing the field brings the default text back.
  type("");
  EXPECT_FALSE(canvas->isTextDidChanged());
  EXPECT_FALSE(canvas->isDetailDidChanged());
  EXPECT_EQ(mainLabel(*canvas)->text(), "标记物品特点");
  EXPECT_EQ(clicks, (std::vector<std::pair<std::string, bool>>{
                        {"标记物品特点", false}, {"标记物品特点", false}, {"手冲V60", true}}));
  EXPECT_EQ(canvas->currentTextIndex(), WatermarkCanvasView::kMainTextTag);

  // The detail text of "default01" is edited from the start: its layout says so.
  clicks.clear();
  auto special = show(
      R"({"name": "default01", "container": {"position": {"x": 12, "y": 254}, "size": {"width": 48, "height": 52}},
      "text": [{"position": {"x": 48, "y": 8}, "font_size": 10, "default_text": "今日好物"},
               {"position": {"x": 48, "y": 24}, "font_size": 16, "default_text": "标记物品特点"}]})");
  special->setTextClickEvenHandler([&](const std::string& text, bool edited) { clicks.emplace_back(text, edited); });
  tapView(*special->containerView()->viewWithTag(WatermarkCanvasView::kDetailTextTag));
  EXPECT_EQ(clicks, (std::vector<std::pair<std::string, bool>>{{"今日好物", true}}));
}

TEST_F(WatermarkCanvasEditingTest, TypingNeedsATextLaidOutAndAVerticalTapKeepsTheKeyboard) {
  // Nothing laid out yet: a typed text goes nowhere.
  auto fresh = makeCanvas();
  type("好物");
  EXPECT_EQ(fresh->latestText(), "");
  EXPECT_FALSE(fresh->isTextDidChanged());
  fresh->removeFromSuperview();

  std::vector<std::string> clicks;
  auto canvas = show(kVerticalTemplate);
  canvas->setTextClickEvenHandler([&](const std::string& text, bool) { clicks.push_back(text); });
  const auto vertical = std::dynamic_pointer_cast<KVVerticalTextView>(canvas->clickedView());
  ASSERT_TRUE(vertical);
  auto field = editingField();
  tapView(*vertical);
  EXPECT_EQ(clicks, std::vector<std::string>{"标记物品特点"});
  EXPECT_TRUE(field->isFirstResponder()) << "a tap on a vertical text does not close the keyboard";
  // Within its grown touch area too.
  tapAt(vertical->convertPoint({-15, 10}, nullptr));
  EXPECT_EQ(clicks.size(), 2u);
  tapAt({20, 300});
  EXPECT_FALSE(field->isFirstResponder()) << "a tap on the empty canvas closes it";
}

TEST_F(WatermarkCanvasEditingTest, DeletingAsksFirstAndADeletedWatermarkStaysAway) {
  auto canvas = show(smallTemplate(true));
  const Point empty{20, 20};
  // "取消" leaves everything as it was.
  type("手冲");
  doubleTapAt(empty);
  auto alert = kvtest::visibleAlert(window);
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "提示");
  EXPECT_EQ(alert->message(), "删除水印");
  ASSERT_EQ(alert->numberOfButtons(), 2);
  EXPECT_EQ(alert->buttonTitleAtIndex(0), "确定");
  EXPECT_EQ(alert->buttonTitleAtIndex(1), "取消");
  alert->clickButtonAtIndex(1);
  loop.runFor(0.5);
  EXPECT_FALSE(canvas->isDeleteMark());
  EXPECT_EQ(mainLabel(*canvas)->text(), "手冲");

  // "确定" empties the canvas and the typed texts.
  doubleTapAt(empty);
  alert = kvtest::visibleAlert(window);
  ASSERT_TRUE(alert);
  alert->clickButtonAtIndex(0);
  loop.runFor(0.5);
  EXPECT_TRUE(canvas->isDeleteMark());
  EXPECT_EQ(canvas->latestText(), "");
  EXPECT_TRUE(canvas->containerView()->subviews().empty());
  EXPECT_EQ(canvas->subviews().size(), 1u) << "the fixed image went too";
  EXPECT_TRUE(canvas->containerView()->layer().sublayers().empty());

  // Nothing brings it back into the photo: a layout, typing, a new default text...
  canvas->loadSubviews();
  type("好物");
  canvas->setDefaultText(std::string("新的提示"));
  canvas->formatVerticalText();
  EXPECT_TRUE(canvas->containerView()->subviews().empty());
  EXPECT_EQ(canvas->subviews().size(), 1u);
  auto mark = canvas->snapshotImage();
  ASSERT_TRUE(mark.ok());
  bool clear = true;
  for (int y = 0; y < (*mark)->pixelHeight() && clear; y += 3)
    for (int x = 0; x < (*mark)->pixelWidth() && clear; x += 3) clear = (*mark)->pixel(x, y).a == 0;
  EXPECT_TRUE(clear) << "the snapshot the camera merges is empty";
  // ...and a double tap on the empty canvas asks nothing.
  doubleTapAt(empty);
  EXPECT_FALSE(kvtest::visibleAlert(window));
  // A template applied anew draws again.
  canvas->resetPositionCenter();
  EXPECT_FALSE(canvas->isDeleteMark());
  canvas->setInfoModel(canvas->infoModel());
  EXPECT_TRUE(mainLabel(*canvas));
}

TEST_F(WatermarkCanvasEditingTest, NoDeletionWhileATopicIsCreated) {
  fnd::UserDefaults::standard()->setBool(kv::UDKeyNameCreateTopic, true);
  auto canvas = show(smallTemplate(true));
  EXPECT_FALSE(canvas->doubleTapRecognizer());
  auto field = editingField();
  doubleTapAt({20, 20});
  EXPECT_FALSE(kvtest::visibleAlert(window));
  EXPECT_FALSE(field->isFirstResponder()) << "the taps only closed the keyboard";
  EXPECT_TRUE(mainLabel(*canvas));
}

TEST_F(WatermarkCanvasEditingTest, LettersAloneInAVerticalTextGetABlankWhenTheKeyboardCloses) {
  for (const char* text : {"", "hello", "ABC123", "hello world", "手冲", "V60咖啡", "hi!"})
    EXPECT_EQ(WatermarkCanvasView::validateEnglish(std::string(text)),
              std::string_view(text) == "hello" || std::string_view(text) == "ABC123")
        << text;
  EXPECT_FALSE(WatermarkCanvasView::validateEnglish(std::nullopt));

  auto canvas = show(kVerticalTemplate);
  type("hello");
  const auto before = canvas->clickedView();
  canvas->formatVerticalText();
  EXPECT_EQ(canvas->latestText(), "hello ");
  EXPECT_NE(canvas->clickedView(), before) << "laid out again";
  canvas->formatVerticalText();
  EXPECT_EQ(canvas->latestText(), "hello ") << "the blank already fails the pattern";
  type("hello world");
  canvas->formatVerticalText();
  EXPECT_EQ(canvas->latestText(), "hello world");

  auto horizontal = show(smallTemplate(true));
  type("hello");
  horizontal->formatVerticalText();
  EXPECT_EQ(horizontal->latestText(), "hello");
}

TEST_F(WatermarkCanvasEditingTest, TheOutlineFlashesThreeTimesAndTheCameraCanHideAndStopIt) {
  auto canvas = show(
      R"({"name": "two", "container": {"position": {"x": 20, "y": 20}, "size": {"width": 200, "height": 80}},
      "text": [{"position": {"x": 0, "y": 0}, "font_size": 14, "default_text": "一"},
               {"position": {"x": 0, "y": 40}, "font_size": 14, "default_text": "二"}]})");
  const auto& layers = canvas->containerView()->layer().sublayers();
  std::vector<std::shared_ptr<ui::ShapeLayer>> outlines;
  for (const auto& l : layers)
    if (auto shape = std::dynamic_pointer_cast<ui::ShapeLayer>(l)) outlines.push_back(shape);
  ASSERT_EQ(outlines.size(), 2u);
  const auto label = mainLabel(*canvas);
  const auto& outline = outlines[0];
  EXPECT_EQ(outline->bounds(), label->bounds());
  EXPECT_EQ(outline->position(), label->center());
  EXPECT_EQ(outline->lineDashPattern(), (std::vector<double>{10, 5}));
  EXPECT_EQ(outline->strokeColor(), gfx::Color::whiteColor());
  EXPECT_EQ(outline->lineWidth(), 0.5);
  EXPECT_EQ(outline->opacity(), 0) << "invisible but while it flashes";
  ASSERT_TRUE(outline->animationForKey("flashPhase"));
  // Three passes of 0.3 s from clear to white, then clear for good.
  auto shown = [&] { return std::get<double>(*outline->presentationValue("opacity")); };
  loop.runFor(0.15);
  EXPECT_NEAR(shown(), 0.5, 0.05);
  loop.runFor(0.3);
  EXPECT_NEAR(shown(), 0.5, 0.05);
  loop.runFor(0.5);
  EXPECT_EQ(shown(), 0);
  EXPECT_FALSE(outline->animationForKey("flashPhase"));

  // The camera hides the main text for its snapshot and stops the outline (the first one).
  canvas->showDetailTextLabel(false);
  EXPECT_TRUE(label->isHidden());
  canvas->showDetailTextLabel(true);
  EXPECT_FALSE(label->isHidden());
  canvas->loadSubviews();
  canvas->removeShapeAnimation();
  size_t left = 0;
  for (const auto& l : canvas->containerView()->layer().sublayers())
    left += std::dynamic_pointer_cast<ui::ShapeLayer>(l) != nullptr;
  EXPECT_EQ(left, 1u);
}

}  // namespace
