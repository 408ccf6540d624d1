// The canvas's layout of a template: exact frames of the container, images and texts at screen
// widths 320, 375 and 414; the special templates' tags and texts; the drag recogniser's place;
// fonts, automatic texts and official sub-labels. On the virtual clock, over small templates
// written here.
#include <gtest/gtest.h>

#include "Managers/GPSManager.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/core/device.h"
#include "tests/app/watermark/watermark_test_env.h"
#include "tests/network/network_test_env.h"
#include "tests/support/scoped_time_zone.h"

namespace {

using gfx::Rect;
using kv::KVVerticalTextView;
using kv::WatermarkCanvasView;

// Each layout test runs on these three screens. Their widths give the scale s = W / 320 from
// design units: 1, 1.171875 and 1.29375.
const ui::ScreenModel kWidths[] = {ui::ScreenModel::Phone320x568, ui::ScreenModel::Phone375x667,
                                   ui::ScreenModel::Phone414x736};

// A template with one container and the given images and texts (JSON arrays).
std::string templateJSON(const std::string& name, bool move, Rect container, const std::string& images,
                         const std::string& texts) {
  // Numbers go in through std::to_string, which writes six decimals (10 becomes 10.000000). JSON
  // reads that back as the same number.
  return R"({"name": ")" + name + R"(", "container": {"move": )" + (move ? "true" : "false") +
         R"(, "position": {"x": )" + std::to_string(container.x()) + R"(, "y": )" + std::to_string(container.y()) +
         R"(}, "size": {"width": )" + std::to_string(container.width()) + R"(, "height": )" +
         std::to_string(container.height()) + R"(}}, "img": )" + images + R"(, "text": )" + texts + "}";
}

// The subviews of `view` of class T, back to front.
template <class T>
std::vector<std::shared_ptr<T>> subviewsOf(const ui::View& view) {
  // dynamic_pointer_cast also accepts views of classes derived from T, so those are returned too,
  // in the order of subviews().
  std::vector<std::shared_ptr<T>> out;
  for (const auto& v : view.subviews())
    if (auto t = std::dynamic_pointer_cast<T>(v)) out.push_back(t);
  return out;
}

// Frames equal but for the last bits that positions kept as centres lose (the scale of a
// 414-point screen, 1.29375, has no exact binary form).
testing::AssertionResult sameFrame(const char* a, const char* b, const Rect& x, const Rect& y) {
  // 1e-9 is far below a pixel yet wide enough for the rounding that positions kept as centres pick
  // up at the 414 scale.
  const double e = 1e-9;
  if (std::abs(x.x() - y.x()) < e && std::abs(x.y() - y.y()) < e && std::abs(x.width() - y.width()) < e &&
      std::abs(x.height() - y.height()) < e)
    return testing::AssertionSuccess();
  // The failure message gives both expressions and all four numbers of each frame, printed by
  // to_string to six decimals.
  auto show = [](const Rect& r) {
    return "(" + std::to_string(r.x()) + ", " + std::to_string(r.y()) + ", " + std::to_string(r.width()) + ", " +
           std::to_string(r.height()) + ")";
  };
  return testing::AssertionFailure() << a << " is " << show(x) << ", " << b << " is " << show(y);
}
// Going through EXPECT_PRED_FORMAT2 passes sameFrame the two source expressions, so each failure
// names the frames it compared.
#define EXPECT_FRAME(a, b) EXPECT_PRED_FORMAT2(sameFrame, a, b)

// A view counts as draggable here when any of its recognisers is a pan.
bool hasPan(const ui::View& view) {
  for (const auto& r : view.gestureRecognizers())
    if (std::dynamic_pointer_cast<ui::PanGestureRecognizer>(r)) return true;
  return false;
}

class WatermarkCanvasLayoutTest : public kvtest::CanvasTestEnvironment {
 protected:
  // A canvas on the screen `model` showing the template `json` with no default text.
  std::shared_ptr<WatermarkCanvasView> show(ui::ScreenModel model, const std::string& json) {
    // The screen is chosen before makeCanvas, so the canvas is made on a window of that width.
    useScreen(model);
    auto canvas = makeCanvas();
    canvas->setInfoModel(kvtest::templateFrom(json));
    return canvas;
  }
};

TEST_F(WatermarkCanvasLayoutTest, ContainerAndImagesScaleWithTheScreen) {
  // Two images are marked fixed, one with a boolean and one with the string "true". Both leave the
  // container for the canvas. The full-size one stays still, and the other is wrapped and gets a
  // pan.
  const std::string images = R"([
      {"file_name": "a.png", "position": {"x": 4, "y": 6}, "size": {"width": 40, "height": 30}},
      {"file_name": "full.png", "position": {"x": 0, "y": 0}, "size": {"width": 320, "height": 320}, "fixed": true},
      {"file_name": "band.png", "position": {"x": 0, "y": 10}, "size": {"width": 320, "height": 300}, "fixed": "true"}])";
  for (auto model : kWidths) {
    auto canvas = show(model, templateJSON("probe", false, {10, 20, 300, 100}, images, "[]"));
    // At 375 the scale 1.171875 is exact in binary, so the container (10, 20, 300, 100) scales to
    // exactly (11.71875, 23.4375, 351.5625, 117.1875). That is why this width is also checked with
    // plain equality.
    const double W = screenWidth(), s = W / 320;
    SCOPED_TRACE(W);
    const auto& container = canvas->containerView();
    EXPECT_FRAME(container->frame(), Rect(10 * s, 20 * s, 300 * s, 100 * s));
    if (W == 375) {
      EXPECT_EQ(container->frame(), Rect(11.71875, 23.4375, 351.5625, 117.1875));
    }
    // The container is 300 design units wide, narrower than the 320 of the canvas, so it gets its
    // own pan.
    EXPECT_TRUE(hasPan(*container)) << "a container smaller than the canvas is dragged by itself";

    // Only the unfixed image stays in the container, and its frame is scaled from the template
    // like the container's.
    const auto inside = subviewsOf<ui::ImageView>(*container);
    ASSERT_EQ(inside.size(), 1u);
    EXPECT_FRAME(inside[0]->frame(), Rect(4 * s, 6 * s, 40 * s, 30 * s));
    // The canvas: the container, the full-size fixed image above it, the movable one's wrapper.
    const auto& onCanvas = canvas->subviews();
    // Back to front, the container comes first, so both fixed images draw over it.
    ASSERT_EQ(onCanvas.size(), 3u);
    EXPECT_EQ(onCanvas[0], container);
    EXPECT_FRAME(onCanvas[1]->frame(), Rect(0, 0, W, W));
    EXPECT_TRUE(std::dynamic_pointer_cast<ui::ImageView>(onCanvas[1]));
    EXPECT_FALSE(hasPan(*onCanvas[1]));
    const auto& wrapper = onCanvas[2];
    EXPECT_EQ(wrapper->tag(), WatermarkCanvasView::kMovableImageTag);
    // The wrapper takes the image's scaled frame on the canvas, and the image inside sits at the
    // wrapper's origin. At 320 the wrapper is (0, 10, 320, 300) and its image is (0, 0, 320, 300).
    EXPECT_FRAME(wrapper->frame(), Rect(0, 10 * s, W, 300 * s));
    EXPECT_TRUE(hasPan(*wrapper));
    ASSERT_EQ(wrapper->subviews().size(), 1u);
    EXPECT_FRAME(wrapper->subviews()[0]->frame(), Rect(0, 0, W, 300 * s));
  }
  // Without a template the container has no frame and nothing shows.
  auto empty = makeCanvas();
  // A null template leaves the container with an empty frame and no subviews.
  empty->setInfoModel(nullptr);
  EXPECT_FRAME(empty->containerView()->frame(), Rect());
  EXPECT_TRUE(empty->containerView()->subviews().empty());
}

// Each case gives, from the scale, the label's measured size and the container's size before
// layout, the label frame and the container width that the layout must produce. Design positions
// are scaled, while the label's size is taken as measured.
TEST_F(WatermarkCanvasLayoutTest, HorizontalTextsPlaceThemselvesAndWidenTheContainer) {
  struct Case {
    const char* what;
    bool move;
    double x, width;  // the text's x and the container's width, design units
    const char* align;
    bool centreY;
    // The label's frame and the container's new width from (s, label size, container size).
    std::function<Rect(double s, gfx::Size l, gfx::Size c)> frame;
    // With move NO and x 12, beyond 10, the width grows by the whole label: at 320 a 100-wide
    // container and an 80-wide label end 180 wide. With move YES the label is centred in height
    // instead: in a 40-high container an 18-high label sits at y 11.
    std::function<double(double s, gfx::Size l, gfx::Size c)> width2;
  };
  const double py = 7;
  const Case cases[] = {
      {"left beyond x 10 widens by the label", false, 12, 100, "left", false,
       [&](double s, gfx::Size l, gfx::Size) { return Rect(12 * s, py * s, l.width, l.height); },
       [](double, gfx::Size l, gfx::Size c) { return c.width + l.width; }},
      {"and is centred vertically when the container moves", true, 12, 100, "left", false,
       [](double s, gfx::Size l, gfx::Size c) { return Rect(12 * s, (c.height - l.height) / 2, l.width, l.height); },
       [](double, gfx::Size l, gfx::Size c) { return c.width + l.width; }},
      {"at x 10 grows only to the label", true, 10, 100, "left", false,
       [&](double s, gfx::Size l, gfx::Size) { return Rect(10 * s, py * s, l.width, l.height); },
       [](double, gfx::Size l, gfx::Size c) { return std::max(c.width, l.width); }},
      {"centred and wider than the container", false, 30, 20, "center", false,
       [&](double s, gfx::Size l, gfx::Size) { return Rect(0, py * s, l.width, l.height); },
       [](double, gfx::Size l, gfx::Size) { return l.width; }},
      {"centred both ways", false, 0, 300, "center", true,
       [](double, gfx::Size l, gfx::Size c) {
         // Centred both ways, the label sits in the middle of the container's size before layout,
         // and the width stays as it was.
         return Rect((c.width - l.width) / 2, (c.height - l.height) / 2, l.width, l.height);
       },
       [](double, gfx::Size, gfx::Size c) { return c.width; }},
      {"right-aligned at its x", false, 24, 120, "right", false,
       [&](double s, gfx::Size l, gfx::Size) { return Rect(24 * s, py * s, l.width, l.height); },
       [](double, gfx::Size l, gfx::Size c) { return std::max(c.width, l.width); }},
  };
  for (const auto& c : cases) {
    for (auto model : kWidths) {
      // Every case has y 7, font 16, the same mixed text and a shadow of (1, 2). Only x, move, the
      // alignment and text_align_y change.
      const std::string text = std::string(R"([{"position": {"x": )") + std::to_string(c.x) +
                               R"(, "y": 7}, "font_size": 16,
          "font_name": "system", "text_align": ")" +
                               c.align + R"(", "text_align_y": ")" + (c.centreY ? "center" : "left") +
                               R"(", "default_text": "今日好物 Kavelin", "shadow": {"position": {"x": 1, "y": 2}}}])";
      // The container sits at (20, 200) and is 40 high. Its width comes from the case.
      auto canvas = show(model, templateJSON("probe", c.move, {20, 200, c.width, 40}, "[]", text));
      const double s = screenWidth() / 320;
      SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(screenWidth()));
      const auto labels = subviewsOf<ui::Label>(*canvas->containerView());
      ASSERT_EQ(labels.size(), 1u);
      const auto& label = labels[0];
      const gfx::Size l = label->frame().size;
      // The label is sized to its own text with no limit, so the expected frames below can take
      // that size as given.
      EXPECT_EQ(l, label->sizeThatFits({}));
      // `before` is the container's scaled size before any widening. A width of 100 at 375 gives
      // 117.1875 x 46.875.
      const gfx::Size before{c.width * s, 40 * s};
      EXPECT_FRAME(label->frame(), c.frame(s, l, before));
      // Only the width may change. The origin and the height stay at the scaled template values.
      EXPECT_FRAME(canvas->containerView()->frame(), Rect(20 * s, 200 * s, c.width2(s, l, before), 40 * s));
      // Every text: its tag, the dark halo offset by the template's shadow, a tap of its own.
      EXPECT_EQ(label->tag(), WatermarkCanvasView::kMainTextTag);
      // The shadow offset is scaled like a position: (1, 2) at 414 becomes (1.29375, 2.5875).
      EXPECT_EQ(label->layer().shadowOffset(), gfx::Size(1 * s, 2 * s));
      EXPECT_EQ(label->layer().shadowOpacity(), 1.0);
      // The font name "system" maps to a named face, at 16 times the scale.
      EXPECT_EQ(label->font(), gfx::Font::named("FZLanTingHeiS-R-GB", 16 * s));
      // The only recogniser on the label is its tap. In the move YES cases the pan is found
      // elsewhere, not on the label.
      EXPECT_EQ(label->gestureRecognizers().size(), 1u);
    }
  }
}

TEST_F(WatermarkCanvasLayoutTest, VerticalTextsFitTheContainerOrHangFromTheirPosition) {
  struct Case {
    const char* what;
    Rect container;
    double x, y;
    int textLine;
    const char* align;
    const char* text;
    bool movableImage;
    // The view's frame and the container's from (s, measured view size, container frame before).
    std::function<Rect(double s, gfx::Size v, Rect c)> frame;
    std::function<Rect(double s, gfx::Size v, Rect c)> container2;
  };
  // With text_line 1 the container's height becomes the text's y plus the view's height. A view
  // taller than the container is cut to the container's height less its y (10 - 4 = 6 units). A y
  // of 30 below a 10-high container gives height 0, not -20. Right alignment places the view's
  // right edge at x plus 16 * s, so at 320 a 40-wide view at x 200 starts at 176. A fixed image
  // makes the container shrink to x + width by y + height.
  const Case cases[] = {
      {"text_line 1 fits the container's height to the text",
       {20, 20, 40, 200},
       8,
       10,
       1,
       "left",
       "一二三",
       false,
       [](double s, gfx::Size v, Rect) { return Rect(8 * s, 10 * s, v.width, v.height); },
       [](double s, gfx::Size v, Rect c) { return Rect(c.x(), c.y(), c.width(), 10 * s + v.height); }},
      {"text_line 1 taller than the container is cut to it",
       {20, 20, 40, 10},
       8,
       4,
       1,
       "left",
       "一二三",
       false,
       [](double s, gfx::Size v, Rect c) { return Rect(8 * s, 4 * s, v.width, c.height() - 4 * s); },
       [](double, gfx::Size, Rect c) { return c; }},
      {"text_line 1 below the container gets no height",
       {20, 20, 40, 10},
       8,
       30,
       1,
       "left",
       "一二三",
       false,
       [](double s, gfx::Size v, Rect) { return Rect(8 * s, 30 * s, v.width, 0); },
       [](double, gfx::Size, Rect c) { return c; }},
      {"one column centred in the container",
       {20, 20, 80, 200},
       8,
       10,
       0,
       "center",
       "一二三",
       false,
       [](double s, gfx::Size v, Rect c) { return Rect((c.width() - v.width) / 2, 10 * s, v.width, v.height); },
       [](double, gfx::Size, Rect c) { return c; }},
      {"one column beside a movable image sizes the container",
       {20, 20, 80, 200},
       8,
       10,
       0,
       "left",
       "一二三",
       true,
       [](double s, gfx::Size v, Rect) { return Rect(8 * s, 10 * s, v.width, v.height); },
       [](double s, gfx::Size v, Rect c) { return Rect(c.x(), c.y(), 8 * s + v.width, 10 * s + v.height); }},
      {"columns right-aligned hang leftwards",
       {0, 20, 320, 60},
       200,
       0,
       0,
       "right",
       "一二三四五六七八",
       false,
       [](double s, gfx::Size v, Rect) { return Rect(200 * s - v.width + 16 * s, 0, v.width, v.height); },
       [](double, gfx::Size, Rect c) { return c; }},
      {"columns left-aligned start at their x",
       {0, 20, 320, 60},
       200,
       0,
       0,
       "left",
       "一二三四五六七八",
       false,
       [](double s, gfx::Size v, Rect) { return Rect(200 * s, 0, v.width, v.height); },
       [](double, gfx::Size, Rect c) { return c; }},
  };
  for (const auto& c : cases) {
    for (auto model : kWidths) {
      // Each case sets text_line and text_align. No kern is given, so the view's own kern must
      // survive.
      const std::string text = std::string(R"([{"position": {"x": )") + std::to_string(c.x) + R"(, "y": )" +
                               std::to_string(c.y) + R"(}, "typeset": "y", "font_size": 16, "font_name": "system",
          "text_line": )" + std::to_string(c.textLine) +
                               R"(, "text_align": ")" + c.align + R"(", "default_text": ")" + c.text + R"("}])";
      // A fixed 40 x 40 image is added only in the movable-image case.
      const std::string images =
          c.movableImage
              ? R"([{"file_name": "x.png", "position": {"x": 0, "y": 0}, "size": {"width": 40, "height": 40}, "fixed": true}])"
              : "[]";
      auto canvas = show(model, templateJSON("probe", false, c.container, images, text));
      const double s = screenWidth() / 320;
      SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(screenWidth()));
      const auto views = subviewsOf<KVVerticalTextView>(*canvas->containerView());
      ASSERT_EQ(views.size(), 1u);
      const auto& v = views[0];
      // What the view measured at the container's height.
      const Rect before(c.container.x() * s, c.container.y() * s, c.container.width() * s, c.container.height() * s);
      // A fresh view with the same font and text, fitted to the container's scaled height,
      // reproduces the size the layout measured.
      KVVerticalTextView probe;
      probe.setFont(v->font());
      probe.setText(v->text());
      probe.sizeToFitWithHeight(before.height());
      const gfx::Size measured = probe.frame().size;
      EXPECT_FRAME(v->frame(), c.frame(s, measured, before));
      EXPECT_FRAME(canvas->containerView()->frame(), c.container2(s, measured, before));
      // A template with no kern leaves the view's kern at 5.
      EXPECT_EQ(v->textKern(), 5) << "no kern in the template keeps the view's own";
      EXPECT_TRUE(v->isExclusiveTouch());
      // Insets of -20 grow the touch area 20 points beyond each edge.
      EXPECT_EQ(v->hitTestEdgeInsets(), (gfx::EdgeInsets{-20, -20, -20, -20}));
      EXPECT_TRUE(canvas->isTextVertical());
    }
  }
}

TEST_F(WatermarkCanvasLayoutTest, TheDragGoesToTheContainerOrToTheLastTextThatMayTakeIt) {
  const std::string texts = R"([
      {"position": {"x": 20, "y": 20}, "typeset": "y", "font_size": 16, "default_text": "一二"},
      {"position": {"x": 60, "y": 20}, "typeset": "y", "font_size": 16, "default_text": "三四"},
      {"position": {"x": 100, "y": 20}, "font_size": 16, "default_text": "横排"}])";
  // A container as large as the canvas takes no drag: the last vertical text does, or with
  // move YES the last text of any kind.
  for (bool move : {false, true}) {
    // The container is the full 320 design units, so it takes no pan in either pass.
    auto canvas = show(ui::ScreenModel::Phone375x667, templateJSON("probe", move, {0, 0, 320, 320}, "[]", texts));
    EXPECT_FALSE(hasPan(*canvas->containerView()));
    const auto vertical = subviewsOf<KVVerticalTextView>(*canvas->containerView());
    const auto label = subviewsOf<ui::Label>(*canvas->containerView()).at(0);
    ASSERT_EQ(vertical.size(), 2u);
    EXPECT_FALSE(hasPan(*vertical[0]));
    // With move NO only the last vertical text takes the pan. With move YES the horizontal label,
    // laid out last, takes it and neither vertical text has one.
    EXPECT_EQ(hasPan(*vertical[1]), !move);
    EXPECT_EQ(hasPan(*label), move);
    // clickedView is the last text laid out, here the horizontal label, so the canvas reports no
    // vertical text.
    EXPECT_EQ(canvas->clickedView(), label) << "the last text laid out";
    EXPECT_FALSE(canvas->isTextVertical());
  }
}

TEST_F(WatermarkCanvasLayoutTest, SpecialTemplatesShowTheirDetailTextApart) {
  const std::string texts = R"([
      {"position": {"x": 0, "y": 0}, "font_size": 10, "default_text": "今日好物"},
      {"position": {"x": 0, "y": 20}, "font_size": 16, "default_text": "第二行"},
      {"position": {"x": 0, "y": 50}, "font_size": 16, "default_text": "第三行"}])";
  // This gives each label's tag and text, back to front, so both the text and its role can be
  // compared.
  auto textsOf = [](const WatermarkCanvasView& canvas) {
    std::vector<std::pair<int, std::string>> out;
    for (const auto& label : subviewsOf<ui::Label>(*canvas.containerView()))
      out.emplace_back(label->tag(), label->text());
    return out;
  };
  using Shown = std::vector<std::pair<int, std::string>>;

  // Under the name "default02" the first text is tagged 1002 and keeps its own text, while the
  // others are tagged 1001.
  auto special = show(ui::ScreenModel::Phone375x667, templateJSON("default02", true, {50, 240, 220, 60}, "[]", texts));
  EXPECT_EQ(textsOf(*special), (Shown{{1002, "今日好物"}, {1001, "第二行"}, {1001, "第三行"}}));
  // A special template reports both flags as YES before anything is typed.
  EXPECT_TRUE(special->isTextDidChanged());
  EXPECT_TRUE(special->isExistDetailText());
  // The default text replaces only the texts tagged 1001. The 1002 text keeps its own.
  special->setDefaultText(std::string("标记物品特点"));
  EXPECT_EQ(textsOf(*special), (Shown{{1002, "今日好物"}, {1001, "标记物品特点"}, {1001, "标记物品特点"}}));
  // While the current index is the main tag, typing goes into every text tagged 1001.
  kvtest::CanvasTestEnvironment::type("手冲V60");
  EXPECT_EQ(textsOf(*special), (Shown{{1002, "今日好物"}, {1001, "手冲V60"}, {1001, "手冲V60"}}));
  // Tapping the detail text sends typing there; the flags stay YES after every layout.
  tapView(*special->containerView()->viewWithTag(1002));
  // Tapping the 1002 label made it the current text, so the next typing changes only that label
  // and is kept as latestDetailText.
  EXPECT_EQ(special->currentTextIndex(), 1002);
  kvtest::CanvasTestEnvironment::type("我的好物");
  EXPECT_EQ(textsOf(*special), (Shown{{1002, "我的好物"}, {1001, "手冲V60"}, {1001, "手冲V60"}}));
  EXPECT_EQ(special->latestDetailText(), "我的好物");
  // Clearing the field does not lower either flag for a special template.
  kvtest::CanvasTestEnvironment::type("");
  EXPECT_TRUE(special->isTextDidChanged());
  EXPECT_TRUE(special->isExistDetailText());

  // Any other template shows the default text in every text, or each text's own without one.
  auto plain = show(ui::ScreenModel::Phone375x667, templateJSON("month03", true, {50, 240, 220, 60}, "[]", texts));
  // Under another name all three texts are tagged 1001 and show their own texts until a default
  // text is set. Then it replaces each of them.
  EXPECT_EQ(textsOf(*plain), (Shown{{1001, "今日好物"}, {1001, "第二行"}, {1001, "第三行"}}));
  EXPECT_FALSE(plain->isExistDetailText());
  plain->setDefaultText(std::string("标记物品特点"));
  EXPECT_EQ(textsOf(*plain), (Shown{{1001, "标记物品特点"}, {1001, "标记物品特点"}, {1001, "标记物品特点"}}));
}

TEST_F(WatermarkCanvasLayoutTest, FontNamesAndAutomaticTexts) {
  struct FontCase {
    const char* name;
    const char* version;
    const char* family;
  };
  // "system" is the Hei-style face; the SentyTEA faces and unknown names are installed nowhere.
  for (const auto& c :
       {FontCase{"system", "17.4", "Noto Sans CJK SC"}, FontCase{"AR PL SungtiL GB", "17.4", "AR PL SungtiL GB"},
        FontCase{"SentyTEA-Basic", "7.1", "Noto Sans CJK SC"}, FontCase{"No Such Font", "17.4", "Noto Sans CJK SC"}}) {
    // The system version is set first and the 414 screen is chosen after it, so the size is 16 *
    // 414 / 320 = 20.7.
    setUpWithSettings(std::string(R"({"device": {"systemVersion": ")") + c.version + "\"}}");
    useScreen(ui::ScreenModel::Phone414x736);
    kv::TextModel text;
    text.font_name = std::string(c.name);
    text.font_size = 16;
    const gfx::Font font = kv::WatermarkTextFont(text);
    // The family is read back from the font that was made. Names with no installed face fall back
    // to the system family.
    EXPECT_EQ(font.familyName(), c.family) << c.name;
    EXPECT_DOUBLE_EQ(font.pointSize(), 16 * 414.0 / 320) << c.name;
  }
  EXPECT_EQ(kv::WatermarkTextFontName("system"), "FZLanTingHeiS-R-GB");
  // The mapping depends on the system version set last, which the loop left at 17.4. Under 7.1.2
  // the name below passes through unchanged.
  EXPECT_EQ(kv::WatermarkTextFontName("SentyTEA-Basic"), "SentyTEA-4800");  // 7.1 is set no more
  setUpWithSettings(R"({"device": {"systemVersion": "7.1.2"}})");
  EXPECT_EQ(kv::WatermarkTextFontName("SentyTEA-Basic"), "SentyTEA-Basic");
  // A name with no mapping is returned as given.
  EXPECT_EQ(kv::WatermarkTextFontName("AR PL SungtiL GB"), "AR PL SungtiL GB");

  // The test day is 12 December 2026.
  kvtest::ScopedTimeZone utc("UTC0");
  // Each case gives a type and a time_style and the text expected. Type 2 gives a date in the
  // chosen style, type 1 a place name, and type 0 no content (nullopt).
  struct ContentCase {
    std::int64_t type, style;
    kv::Text shown;
  };
  for (const auto& c :
       {ContentCase{2, 0, "2026-12-12"}, ContentCase{2, 3, "- Dec 12, 2026 -"}, ContentCase{2, 1, "Dec 12, 2026"},
        ContentCase{1, 0, "中国"}, ContentCase{0, 0, std::nullopt}}) {
    kv::TextModel official;
    official.type = c.type;
    official.time_style = c.style;
    EXPECT_EQ(kv::WatermarkTextContent(official), c.shown) << c.type << "/" << c.style;
  }
}

TEST_F(WatermarkCanvasLayoutTest, OfficialSubLabelsGoWhereTheirFixedSaysUnderHorizontalTextsOnly) {
  // UTC keeps the date text from shifting with the machine's time zone.
  kvtest::ScopedTimeZone utc("UTC0");
  // The city comes from the location lookup: Beijing.
  kvtest::AnswerServer server;
  // A local server answers the location lookup with fixed address components. The server setting
  // points the app at it, and the loop runs to idle so the city is known before any layout.
  server.set("/api/baidu_map_search",
             kvtest::AnswerServer::Reply::json(
                 R"({"status": true, "data": {"addressComponent": {"province": "北京市", "city": "北京市"}}})"));
  setUpWithSettings(R"({"server": {"scheme": "http", "host": "127.0.0.1:)" + std::to_string(server.port()) + R"("}})");
  kv::GPSManager::sharedManager()->requestLoactionWithParameters({{"latitude", 39.9}, {"longitude", 116.4}});
  loop.runUntilIdle();
  ASSERT_EQ(kv::GPSManager::sharedManager()->cityName(), "北京市");

  // Three texts carry official sub-labels: a non-fixed type 1 under a horizontal text, a type 2
  // whose fixed is the string "YES", and one under a vertical text that must not be drawn.
  const std::string texts = R"([
      {"position": {"x": 0, "y": 0}, "font_size": 16, "default_text": "到此一游",
       "official": {"type": 1, "fixed": false, "position": {"x": 0, "y": 30}, "default_text": "我在", "font_size": 10, "text_align": "center"}},
      {"position": {"x": 0, "y": 50}, "font_size": 16, "default_text": "好物",
       "official": {"type": 2, "time_style": 3, "fixed": "YES", "position": {"x": 22, "y": 280}, "font_size": 10, "text_align": "right"}},
      {"position": {"x": 0, "y": 80}, "typeset": "y", "font_size": 16, "default_text": "竖排",
       "official": {"type": 1, "fixed": false, "position": {"x": 0, "y": 0}, "font_size": 10}}])";
  for (auto model : kWidths) {
    auto canvas = show(model, templateJSON("probe", true, {20, 20, 200, 120}, "[]", texts));
    const double W = screenWidth(), s = W / 320;
    SCOPED_TRACE(W);
    // In the container: the two texts and the city; the vertical text's sub-text is not drawn.
    std::vector<std::string> inContainer;
    for (const auto& label : subviewsOf<ui::Label>(*canvas->containerView())) inContainer.push_back(label->text());
    // The non-fixed sub-label lies in the container between its two texts, showing its default
    // text followed by the city.
    EXPECT_EQ(inContainer, (std::vector<std::string>{"到此一游", "我在BEI JING", "好物"}));
    const auto city = subviewsOf<ui::Label>(*canvas->containerView()).at(1);
    // text_align center centres the sub-label in the container's final width, at the scaled y of
    // 30.
    EXPECT_FRAME(city->frame(), Rect((canvas->containerView()->frame().width() - city->frame().width()) / 2, 30 * s,
                                     city->frame().width(), city->frame().height()));
    // Sub-labels get tag 0 and no recognisers, unlike the texts.
    EXPECT_EQ(city->tag(), 0);
    EXPECT_TRUE(city->gestureRecognizers().empty());
    // On the canvas, from its right edge: the date.
    const auto onCanvas = subviewsOf<ui::Label>(*canvas);
    ASSERT_EQ(onCanvas.size(), 1u);
    EXPECT_EQ(onCanvas[0]->text(), "- Dec 12, 2026 -");
    EXPECT_FRAME(onCanvas[0]->frame(), Rect(W - 22 * s - onCanvas[0]->frame().width(), 280 * s,
                                            onCanvas[0]->frame().width(), onCanvas[0]->frame().height()));
  }
}

}  // namespace
