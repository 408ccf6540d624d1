#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <numbers>

#include "platform/foundation/files.h"
#include "platform/foundation/run_loop.h"
#include "platform/graphics/bitmap_context.h"
#include "platform/graphics/text_layout.h"
#include "platform/render/window_renderer.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/page_control.h"
#include "platform/ui/controls/switch.h"
#include "platform/ui/controls/text_field.h"
#include "platform/ui/controls/text_view.h"
#include "platform/ui/core/keyboard.h"
#include "platform/ui/core/layer_renderer.h"
#include "platform/ui/core/screen.h"
#include "platform/ui/core/window.h"
#include "platform/ui/lists/scroll_view.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/test_env.h"

namespace {

using gfx::Color;
using gfx::Point;
using gfx::Rect;
using gfx::RGBA;
using ui::View;

constexpr RGBA kClear{0, 0, 0, 0}, kBlack{0, 0, 0, 255};

std::shared_ptr<View> box(Rect frame, Color color) {
  auto v = std::make_shared<View>(frame);
  v->setBackgroundColor(color);
  return v;
}

// Draws a filled square in the middle of its bounds.
class SquareView : public View {
 public:
  using View::View;
  void drawRect(gfx::DrawingContext& c, const Rect& rect) override {
    c.setFillColor(Color::rgb(0, 0, 255));
    c.fillRect(rect.insetBy(rect.width() / 4, rect.height() / 4));
    drawnRect = rect;
  }
  Rect drawnRect;
};

class RendererTest : public kvtest::TestEnvironment {
 protected:
  // The pixel under point p of an image at the screen's scale (the pixel whose top-left
  // corner is at p).
  static RGBA at(const gfx::Image& image, Point p) {
    return image.pixel(int(p.x * image.scale()), int(p.y * image.scale()));
  }

  // Writes the PNG to the sandbox, and a copy to $KV_SNAPSHOT_DIR when set, for a person to
  // look at.
  std::filesystem::path writeSnapshot(ui::Window& window, const std::string& name) {
    const auto path = scratch("snapshots") / name;
    EXPECT_TRUE(render::renderWindowToPNG(window, path).ok());
    if (const char* keep = std::getenv("KV_SNAPSHOT_DIR"))
      std::filesystem::copy_file(path, std::filesystem::path(keep) / name,
                                 std::filesystem::copy_options::overwrite_existing);
    return path;
  }
};

// A small scene on a 320 x 480 screen at 2x, written as a PNG and read back.
TEST_F(RendererTest, SceneToPNG) {
  ui::Screen::main().select(ui::ScreenModel::Phone320x480);
  auto window = std::make_shared<ui::Window>();
  window->setBackgroundColor(Color::whiteColor());
  window->makeKeyAndVisible();

  // A rounded, bordered box clipping a subview that sticks out of its top-left corner.
  auto rounded = box(Rect(20, 20, 100, 100), Color::rgb(0, 0, 255));
  rounded->layer().setCornerRadius(20);
  rounded->layer().setBorderWidth(4);
  rounded->layer().setBorderColor(Color::rgb(255, 0, 0));
  rounded->setClipsToBounds(true);
  rounded->addSubview(box(Rect(-10, -10, 60, 60), Color::rgb(0, 255, 0)));
  window->addSubview(rounded);

  // A card with a shadow on its path, 6 points down, blurred by 4.
  auto card = box(Rect(160, 20, 120, 80), Color::whiteColor());
  card->layer().setShadowColor(Color::black());
  card->layer().setShadowOpacity(0.5);
  card->layer().setShadowOffset({0, 6});
  card->layer().setShadowRadius(4);
  card->layer().setShadowPath(gfx::Path::rect(card->bounds()));
  card->layer().setShouldRasterize(true);
  window->addSubview(card);

  // Half alpha over two overlapping opaque squares: faded as one group, so the overlap is
  // no darker than the rest.
  auto group = std::make_shared<View>(Rect(20, 140, 100, 100));
  group->setAlpha(0.5);
  group->addSubview(box(Rect(0, 0, 60, 60), Color::rgb(255, 0, 0)));
  group->addSubview(box(Rect(40, 40, 60, 60), Color::rgb(255, 0, 0)));
  window->addSubview(group);

  // A dashed line: 10 drawn, 10 skipped, from x = 10.
  auto dashed = std::make_shared<View>(Rect(160, 140, 120, 100));
  auto line = ui::ShapeLayer::create();
  gfx::Path path;
  path.moveTo({10, 50});
  path.lineTo({110, 50});
  line->setPath(path);
  line->setFillColor(Color::clear());
  line->setStrokeColor(Color::black());
  line->setLineWidth(4);
  line->setLineDashPattern({10, 10});
  dashed->layer().addSublayer(line);
  window->addSubview(dashed);

  // Transforms: a 60 x 20 bar turned upright, a 40 x 40 square doubled.
  auto bar = box(Rect(50, 320, 60, 20), Color::rgb(255, 0, 255));
  bar->setTransform(gfx::AffineTransform::rotation(std::numbers::pi / 2));
  window->addSubview(bar);
  auto doubled = box(Rect(200, 310, 40, 40), Color::rgb(0, 128, 0));
  doubled->setTransform(gfx::AffineTransform::scale(2, 2));
  window->addSubview(doubled);

  // A hidden view draws nothing; a circular mask cuts the corners of a square; drawRect
  // content is drawn above the background.
  auto hidden = box(Rect(0, 400, 320, 80), Color::black());
  hidden->setHidden(true);
  window->addSubview(hidden);
  auto masked = box(Rect(20, 400, 60, 60), Color::rgb(255, 128, 0));
  auto circle = ui::ShapeLayer::create();
  gfx::Path disc;
  disc.arc({30, 30}, 30, 0, 2 * std::numbers::pi, true);
  circle->setPath(disc);
  masked->layer().setMask(circle);
  window->addSubview(masked);
  auto custom = std::make_shared<SquareView>(Rect(100, 400, 40, 40));
  custom->setBackgroundColor(Color::rgb(255, 255, 0));
  window->addSubview(custom);

  const auto file = writeSnapshot(*window, "scene.png");
  auto decoded = gfx::Image::fromFile(file, 2);
  ASSERT_TRUE(decoded.ok()) << decoded.error().message;
  const gfx::Image& image = **decoded;
  ASSERT_EQ(image.pixelWidth(), 640);
  ASSERT_EQ(image.pixelHeight(), 960);

  const RGBA red = kvtest::kRed, green = kvtest::kGreen, blue = kvtest::kBlue, white = kvtest::kWhite;
  // Rounded box: the corner outside the radius shows the window; the border lies over the
  // clipped subview; the clipped subview shows inside; the box's own colour beyond it.
  EXPECT_EQ(at(image, {21, 21}), white);
  EXPECT_EQ(at(image, {27, 27}), red) << "border along the rounded corner, over the subview";
  EXPECT_EQ(at(image, {22, 70}), red);
  EXPECT_EQ(at(image, {40, 40}), green);
  EXPECT_EQ(at(image, {100, 100}), blue);
  EXPECT_EQ(at(image, {12, 12}), white) << "the subview is clipped";

  // Shadowed card: white inside, darker just under it, nothing far from it.
  EXPECT_EQ(at(image, {220, 60}), white);
  const RGBA under = at(image, {220, 103});
  EXPECT_LT(under.r, 200);
  EXPECT_GT(under.r, 100);
  EXPECT_LT(at(image, {220, 101}).r, under.r) << "the shadow fades away from the card";
  EXPECT_EQ(at(image, {220, 125}), white);
  EXPECT_EQ(at(image, {152, 60}).r, at(image, {152, 60}).b) << "grey, not tinted";

  // Group alpha: the overlap and the single parts are the same half-faded red.
  const RGBA single = at(image, {30, 150}), overlap = at(image, {70, 190});
  EXPECT_EQ(single.r, 255);
  EXPECT_NEAR(single.g, 128, 1);
  EXPECT_EQ(overlap, single);

  // Dashes at x = 10-20, 30-40, ... of the view (160, 140).
  EXPECT_EQ(at(image, {175, 190}), kBlack);
  EXPECT_EQ(at(image, {185, 190}), white);
  EXPECT_EQ(at(image, {195, 190}), kBlack);
  EXPECT_EQ(at(image, {175, 195}), white) << "the line is 4 points wide";

  // Transforms: the upright bar covers x 70-90, y 300-360; the doubled square 180-260.
  const RGBA magenta{255, 0, 255, 255};
  EXPECT_EQ(at(image, {80, 305}), magenta);
  EXPECT_EQ(at(image, {60, 330}), white);
  EXPECT_EQ(at(image, {182, 292}), (RGBA{0, 128, 0, 255}));

  // Hidden, masked, drawRect.
  EXPECT_EQ(at(image, {5, 470}), white);
  EXPECT_EQ(at(image, {22, 402}), white) << "outside the circular mask";
  EXPECT_EQ(at(image, {50, 430}), (RGBA{255, 128, 0, 255}));
  EXPECT_EQ(at(image, {120, 420}), blue);
  EXPECT_EQ(at(image, {102, 402}), (RGBA{255, 255, 0, 255}));
  EXPECT_EQ(custom->drawnRect, Rect(0, 0, 40, 40));

  const auto status = render::renderWindowToPNG(*window, home() / "no such folder" / "scene.png");
  ASSERT_FALSE(status.ok());
  EXPECT_NE(status.error().message.find("no such folder"), std::string::npos) << status.error().message;
}

// The keyboard is drawn over the window while a field has it, at its frame, and not after.
TEST_F(RendererTest, TheKeyboardIsDrawnWhileItIsUp) {
  auto window = std::make_shared<ui::Window>();
  window->setBackgroundColor(Color::whiteColor());
  window->makeKeyAndVisible();
  auto field = std::make_shared<ui::TextField>(Rect(20, 100, 200, 30));
  window->addSubview(field);
  const RGBA white{255, 255, 255, 255}, panel{209, 212, 217, 255};
  auto shot = render::renderWindow(*window);
  ASSERT_TRUE(shot.ok());
  EXPECT_EQ(at(**shot, {2, 666}), white);

  ASSERT_TRUE(field->becomeFirstResponder());
  ASSERT_TRUE(ui::Keyboard::main().isVisible());
  shot = render::renderWindow(*window);
  ASSERT_TRUE(shot.ok());
  const Rect keys = ui::Keyboard::main().frame();
  EXPECT_EQ(keys, Rect(0, 667 - 216, 375, 216));
  EXPECT_EQ(at(**shot, {1, keys.y() + 1}), panel) << "the panel at the keyboard's top left";
  EXPECT_EQ(at(**shot, {2, 666}), panel);
  EXPECT_EQ(at(**shot, {2, keys.y() - 2}), white) << "nothing above it";
  int keyCaps = 0;  // the letter keys are white on the panel
  for (double x = 0; x < 375; x += 1) keyCaps += at(**shot, {x, keys.y() + 8 + 20}) == white;
  EXPECT_GT(keyCaps, 200);
  writeSnapshot(*window, "keyboard.png");

  ASSERT_TRUE(field->resignFirstResponder());
  shot = render::renderWindow(*window);
  ASSERT_TRUE(shot.ok());
  EXPECT_EQ(at(**shot, {2, 666}), white);
}

// The keys read in Chinese, and the return key says what the field in front asks for: a search
// field's key searches, a chat field's sends. Checked by the width of the ink on each key, against
// the width its word takes; the search and send keys, of equal width, by their pixels.
TEST_F(RendererTest, TheKeyboardsKeysAreChineseAndTheReturnKeyFollowsTheField) {
  ui::Screen::main().select(ui::ScreenModel::Phone320x480);
  auto window = std::make_shared<ui::Window>();
  window->setBackgroundColor(Color::whiteColor());
  window->makeKeyAndVisible();
  auto field = std::make_shared<ui::TextField>(Rect(20, 100, 200, 30));
  window->addSubview(field);
  ASSERT_TRUE(field->becomeFirstResponder());
  const Rect keys = ui::Keyboard::main().frame();
  const double bottomRow = keys.y() + 3 * keys.height() / 4;
  const Rect spaceBar(keys.x() + 80, bottomRow, keys.width() - 160, keys.height() / 4);
  const Rect returnKey(keys.maxX() - 70, bottomRow, 70, keys.height() / 4);

  // The width of the dark text drawn in `area`.
  auto inkWidth = [](const gfx::Image& image, Rect area) {
    double left = area.maxX(), right = area.x();
    for (double y = area.y(); y < area.maxY(); y += 0.5)
      for (double x = area.x(); x < area.maxX(); x += 0.5)
        if (at(image, {x, y}).r < 100) left = std::min(left, x), right = std::max(right, x + 0.5);
    return std::max(0.0, right - left);
  };
  auto wordWidth = [](const char* word) {
    gfx::TextAttributes attributes;
    attributes.font = gfx::Font::systemFont(15);
    return gfx::measureText(gfx::AttributedString(word, attributes), {1000, 100}).size.width;
  };

  const struct {
    ui::ReturnKeyType type;
    const char* word;
  } kinds[] = {{ui::ReturnKeyType::Default, "换行"}, {ui::ReturnKeyType::Search, "搜索"},
               {ui::ReturnKeyType::Send, "发送"},    {ui::ReturnKeyType::Go, "前往"},
               {ui::ReturnKeyType::Next, "下一项"},  {ui::ReturnKeyType::Done, "完成"}};
  std::map<std::string, gfx::ImagePtr> shots;
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.word);
    EXPECT_STREQ(ui::returnKeyTitle(kind.type), kind.word);
    field->setReturnKeyType(kind.type);
    auto shot = render::renderWindow(*window);
    ASSERT_TRUE(shot.ok());
    EXPECT_NEAR(inkWidth(**shot, returnKey), wordWidth(kind.word), 2);
    EXPECT_NEAR(inkWidth(**shot, spaceBar), wordWidth(ui::kSpaceKeyTitle), 2);
    shots[kind.word] = *shot;
    if (kind.type == ui::ReturnKeyType::Search) writeSnapshot(*window, "keyboard_search_320.png");
  }
  int differing = 0;
  for (double y = returnKey.y(); y < returnKey.maxY(); y += 0.5)
    for (double x = returnKey.x(); x < returnKey.maxX(); x += 0.5)
      differing += at(*shots["搜索"], {x, y}) != at(*shots["发送"], {x, y});
  EXPECT_GT(differing, 20) << "the search and send keys show different words";
}

// Emoji come from the colour emoji font whatever the text's own font and colour: a smiley, a
// heart asked for in emoji form and a flag, in black text, each draw coloured pixels in a label
// and in a text view, and the Chinese beside them stays black.
TEST_F(RendererTest, EmojiInLabelsAndTextViewsAreDrawnInColour) {
  auto window = std::make_shared<ui::Window>();
  window->setBackgroundColor(Color::whiteColor());
  window->makeKeyAndVisible();
  const std::string emoji[] = {"\U0001F600", "\u2764\uFE0F", "\U0001F1E8\U0001F1F3"};
  std::vector<std::shared_ptr<View>> views;
  for (int i = 0; i < 3; ++i) {
    const std::string text = "好" + emoji[i];
    auto label = std::make_shared<ui::Label>(Rect(20, 40 + 50 * i, 150, 40));
    label->setFont(gfx::Font::systemFont(24));
    label->setTextColor(Color::black());
    label->setText(text);
    auto textView = std::make_shared<ui::TextView>(Rect(200, 40 + 50 * i, 150, 40));
    textView->setFont(gfx::Font::named("DejaVu Sans", 24));
    textView->setTextColor(Color::black());
    textView->setText(text);
    for (const auto& v : {std::static_pointer_cast<View>(label), std::static_pointer_cast<View>(textView)}) {
      window->addSubview(v);
      views.push_back(v);
    }
  }
  auto shot = render::renderWindow(*window);
  ASSERT_TRUE(shot.ok());
  for (size_t i = 0; i < views.size(); ++i) {
    const Rect f = views[i]->frame();
    SCOPED_TRACE(emoji[i / 2] + (i % 2 ? " in a text view" : " in a label"));
    // The Chinese character (24 points wide, after the text view's inset) comes first.
    EXPECT_GT(kvtest::colouredPixels(**shot, {f.x() + 30, f.y(), f.width() - 30, f.height()}), 150);
    EXPECT_EQ(kvtest::colouredPixels(**shot, {f.x(), f.y(), 22, f.height()}), 0);
  }
  writeSnapshot(*window, "emoji.png");
}

// A window picture shows a running animation where it is now, not where the model says it ends;
// once it has ended the picture is the model's, pixel for pixel.
TEST_F(RendererTest, AWindowIsDrawnAsItsAnimationsShowItNow) {
  auto window = std::make_shared<ui::Window>();
  window->setBackgroundColor(Color::whiteColor());
  window->makeKeyAndVisible();
  const RGBA halfRed{255, 128, 128, 255};
  // A red 40-point box whose model frame is (200, 100, 40, 40), animated for 1 s on a straight
  // line from `from` to its model value; `probe` shows the difference half way.
  struct Case {
    const char* keyPath;
    ui::AnimationValue from;
    Point probe;
    RGBA halfWay, atTheEnd;
  };
  const Case cases[] = {
      {"position", Point(20, 120), {120, 120}, kvtest::kRed, kvtest::kWhite},
      {"transform.translation.x", -200.0, {120, 120}, kvtest::kRed, kvtest::kWhite},
      {"bounds", Rect(0, 0, 240, 40), {160, 120}, kvtest::kRed, kvtest::kWhite},
      {"opacity", 0.0, {220, 120}, halfRed, kvtest::kRed},
  };
  auto& loop = fnd::RunLoop::main();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keyPath);
    auto red = box(Rect(200, 100, 40, 40), Color::rgb(255, 0, 0));
    window->addSubview(red);
    ui::BasicAnimation animation(c.keyPath);
    animation.fromValue = c.from;
    animation.duration = 1;
    ASSERT_TRUE(red->layer().addAnimation(animation, "move").ok());

    loop.runFor(0.5);
    auto shot = render::renderWindow(*window);
    ASSERT_TRUE(shot.ok());
    const RGBA half = at(**shot, c.probe);
    EXPECT_NEAR(half.r, c.halfWay.r, 2);
    EXPECT_NEAR(half.g, c.halfWay.g, 2);
    EXPECT_NEAR(half.b, c.halfWay.b, 2);

    loop.runFor(0.6);
    ASSERT_TRUE(red->layer().animationKeys().empty());
    shot = render::renderWindow(*window);
    ASSERT_TRUE(shot.ok());
    EXPECT_EQ(at(**shot, c.probe), c.atTheEnd);
    auto model = gfx::BitmapContext::create(ui::Screen::main().bounds().size, ui::Screen::main().scale(), true);
    ASSERT_TRUE(model.ok());
    ui::drawLayerTree(model->context(), window->layer(), ui::LayerValues::Model);
    const gfx::ImagePtr expected = model->image();
    int differing = 0;  // below the status bar, which only the window picture has
    for (int y = (*shot)->pixelHeight() / 10; y < (*shot)->pixelHeight(); y += 3)
      for (int x = 0; x < (*shot)->pixelWidth(); x += 3) differing += (*shot)->pixel(x, y) != expected->pixel(x, y);
    EXPECT_EQ(differing, 0) << "nothing animates: the model's picture";
    red->removeFromSuperview();
  }
}

TEST_F(RendererTest, ShadowFromTheDrawnShapeAndOpacityGroupsIt) {
  // Without a shadow path, the shadow takes the shape of what is drawn: here a round dot.
  auto root = box(Rect(0, 0, 60, 60), Color::whiteColor());
  auto dot = box(Rect(10, 10, 20, 20), Color::rgb(255, 0, 0));
  dot->layer().setCornerRadius(10);
  dot->layer().setShadowOpacity(1);
  dot->layer().setShadowRadius(0);
  dot->layer().setShadowOffset({20, 20});
  dot->layer().setShadowColor(Color::rgb(0, 0, 255));
  root->addSubview(dot);
  auto image = root->snapshotImage();
  ASSERT_TRUE(image.ok());
  EXPECT_EQ(at(**image, {40, 40}), kvtest::kBlue) << "the dot's shadow, moved";
  EXPECT_EQ(at(**image, {31, 31}), kvtest::kWhite) << "the round corner is not in the shadow";
  EXPECT_EQ(at(**image, {20, 20}), kvtest::kRed);

  // Clipping to the bounds clips the shadow away.
  dot->setClipsToBounds(true);
  EXPECT_EQ(at(**root->snapshotImage(), {40, 40}), kvtest::kWhite);

  // Half opacity fades the shadow with the layer.
  dot->setClipsToBounds(false);
  dot->setAlpha(0.5);
  const RGBA faded = at(**root->snapshotImage(), {40, 40});
  EXPECT_NEAR(faded.r, 128, 1);
  EXPECT_EQ(faded.b, 255);
}

// A shadow from a rectangle is the blur of that rectangle: the same, within a level, as the
// shadow of the same rectangle traced with a point more (blurred as any shape is), edges within
// a pixel and blurs wider than the rectangle included.
TEST_F(RendererTest, ARectangleShadowIsTheBlurOfTheRectangle) {
  ui::Screen::main().select(ui::ScreenModel::Phone375x667);
  struct Case {
    const char* name;
    Rect frame;
    double radius;
    gfx::Size offset;
  };
  const Case cases[] = {
      {"on whole pixels", Rect(20, 20, 60, 80), 3, {0, 0}},
      {"edges within pixels, moved", Rect(20.3, 22.7, 55.4, 40.15), 4, {1.25, -2.6}},
      {"not blurred", Rect(20.25, 20.75, 30.5, 30.5), 0, {0, 3}},
      {"blurred wider than itself", Rect(40, 40, 8, 5), 10, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Side by side, 200 points (whole pixels) apart.
    auto root = box(Rect(0, 0, 400, 160), Color::whiteColor());
    const Rect b(0, 0, c.frame.width(), c.frame.height());
    gfx::Path traced;
    traced.moveTo({b.minX(), b.minY()});
    traced.lineTo({b.midX(), b.minY()});
    traced.lineTo({b.maxX(), b.minY()});
    traced.lineTo({b.maxX(), b.maxY()});
    traced.lineTo({b.minX(), b.maxY()});
    traced.close();
    ASSERT_FALSE(traced.asRect());
    ASSERT_EQ(gfx::Path::rect(b).asRect(), b);
    for (const gfx::Path& path : {gfx::Path::rect(b), traced}) {
      auto card = std::make_shared<View>(c.frame.offsetBy(path == traced ? 200 : 0, 0));
      card->layer().setShadowOpacity(1);
      card->layer().setShadowRadius(c.radius);
      card->layer().setShadowOffset(c.offset);
      card->layer().setShadowPath(path);
      root->addSubview(card);
    }
    auto image = root->snapshotImage();
    ASSERT_TRUE(image.ok());
    const gfx::Image& shot = **image;
    int worst = 0, shaded = 0;
    for (int y = 0; y < shot.pixelHeight(); ++y) {
      for (int x = 0; x < 400; ++x) {
        const RGBA a = shot.pixel(x, y), o = shot.pixel(x + 400, y);
        worst = std::max({worst, std::abs(a.r - o.r), std::abs(a.a - o.a)});
        if (a.r < 255) ++shaded;
      }
    }
    EXPECT_LE(worst, 1);
    EXPECT_GT(shaded, int(c.frame.width() * c.frame.height() * 4) / 2) << "a shadow is drawn";
  }
}

TEST_F(RendererTest, SnapshotCoversTheBoundsAtScreenScale) {
  ui::Screen::main().select(ui::ScreenModel::Phone414x736);
  auto view = std::make_shared<View>(Rect(100, 100, 30, 20));
  view->setTransform(gfx::AffineTransform::rotation(1));  // its own placement is left out
  view->setBounds(Rect(0, 10, 30, 20));                   // scrolled 10 points down
  view->addSubview(box(Rect(0, 10, 10, 10), Color::rgb(0, 255, 0)));
  auto snapshot = view->snapshotImage();
  ASSERT_TRUE(snapshot.ok());
  const gfx::Image& image = **snapshot;
  EXPECT_EQ(image.scale(), 3);
  EXPECT_EQ(image.pixelWidth(), 90);
  EXPECT_EQ(image.pixelHeight(), 60);
  EXPECT_EQ(at(image, {1, 1}), kvtest::kGreen) << "the top of the visible bounds";
  EXPECT_EQ(at(image, {20, 15}), kClear) << "not opaque";

  auto empty = std::make_shared<View>();
  auto failed = empty->snapshotImage();
  ASSERT_FALSE(failed.ok());
  EXPECT_FALSE(failed.error().message.empty());
}

TEST_F(RendererTest, DegenerateInputDrawsNothingAndKeepsTheContextUsable) {
  auto bitmap = gfx::BitmapContext::create({20, 20}, 1);
  ASSERT_TRUE(bitmap.ok());
  auto layer = ui::Layer::create();
  layer->setFrame(Rect(0, 0, 20, 20));
  layer->setBackgroundColor(Color::rgb(255, 0, 0));
  layer->setAffineTransform(gfx::AffineTransform::scale(0, 1));
  ui::drawLayerTree(bitmap->context(), *layer);
  EXPECT_EQ(bitmap->image()->pixel(10, 10), kClear) << "scaled to nothing";

  // Odd values are clamped rather than breaking the context: a negative radius, a border
  // wider than the layer, a NaN opacity, a dash pattern of zeros.
  layer->setAffineTransform({});
  layer->setCornerRadius(-4);
  layer->setBorderWidth(100);
  layer->setBorderColor(Color::rgb(0, 0, 255));
  layer->setOpacity(std::nan(""));
  ui::drawLayerTree(bitmap->context(), *layer);
  EXPECT_EQ(bitmap->image()->pixel(10, 10), kvtest::kBlue) << "the border fills the layer";

  layer->setBorderWidth(0);
  auto shape = ui::ShapeLayer::create();
  gfx::Path p;
  p.moveTo({0, 10});
  p.lineTo({20, 10});
  shape->setPath(p);
  shape->setStrokeColor(Color::black());
  shape->setLineWidth(4);
  shape->setLineDashPattern({0, 0});
  layer->addSublayer(shape);
  ui::drawLayerTree(bitmap->context(), *layer);
  for (int x : {1, 5, 10, 15, 18})
    EXPECT_EQ(bitmap->image()->pixel(x, 10), kBlack) << "a zero dash pattern draws solid";
  EXPECT_EQ(cairo_status(bitmap->context().cairo()), CAIRO_STATUS_SUCCESS);
}

}  // namespace

namespace {

// 300 x 300 pixels of stripes and blocks, as the server's covers are: resampling shows in it.
gfx::ImagePtr stripedPicture(int seed) {
  auto bitmap = gfx::BitmapContext::create({300, 300}, 1);
  auto& c = bitmap->context();
  for (int x = 0; x < 300; x += 2) {
    c.setFillColor(Color::rgb((x * 5 + seed) % 256, (x * 3) % 256, 255 - x % 256));
    c.fillRect(Rect(x, 0, 1, 300));
  }
  c.setFillColor(Color::rgb(seed % 256, 60, 90));
  c.fillRect(Rect(40, 60, 120, 50));
  return bitmap->image();
}

// Cards in a list that clips them, as a feed shows them: a picture drawn smaller than its
// pixels, a caption, and a shadow from a path that the list's edge cuts through.
struct CardScene {
  CardScene() {
    ui::Screen::main().select(ui::ScreenModel::Phone375x667);
    window = std::make_shared<ui::Window>();
    window->setBackgroundColor(Color::whiteColor());
    window->makeKeyAndVisible();
    list = std::make_shared<ui::ScrollView>(Rect(0, 80, 375, 400));
    list->setClipsToBounds(true);
    list->setContentSize({375, 1200});
    window->addSubview(list);
    for (int i = 0; i < 3; ++i) {
      auto card = box(Rect(20, -12 + 170 * i, 240, 150), Color::whiteColor());
      card->layer().setCornerRadius(8);
      card->layer().setShadowPath(gfx::Path::roundedRect(card->bounds(), 8));
      card->layer().setShadowOpacity(0.5);
      card->layer().setShadowRadius(6);
      card->layer().setShadowOffset({0, 3});
      auto picture = std::make_shared<ui::ImageView>(Rect(10, 10, 89, 89));
      picture->setImage(stripedPicture(i));
      card->addSubview(picture);
      auto caption = std::make_shared<ui::Label>(Rect(110, 10, 120, 40));
      caption->setText("杯子 " + std::to_string(i));
      card->addSubview(caption);
      list->addSubview(card);
      cards.push_back(card);
      pictures.push_back(picture);
      captions.push_back(caption);
    }
  }

  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::ScrollView> list;
  std::vector<std::shared_ptr<View>> cards;
  std::vector<std::shared_ptr<ui::ImageView>> pictures;
  std::vector<std::shared_ptr<ui::Label>> captions;
};

bool samePixels(const gfx::Image& a, const gfx::Image& b) {
  cairo_surface_t *sa = a.surface(), *sb = b.surface();
  const size_t bytes = size_t(cairo_image_surface_get_stride(sa)) * size_t(a.pixelHeight());
  return a.pixelWidth() == b.pixelWidth() && a.pixelHeight() == b.pixelHeight() &&
         std::memcmp(cairo_image_surface_get_data(sa), cairo_image_surface_get_data(sb), bytes) == 0;
}

}  // namespace

// What the renderer keeps from frame to frame (pictures resampled to their drawn size, shadows'
// blurred shapes) never shows: after each change the frame equals one drawn from scratch.
TEST_F(RendererTest, KeptDrawingEqualsFreshDrawingAfterEveryChange) {
  struct Change {
    const char* name;
    std::function<void(CardScene&)> apply;
  };
  const Change changes[] = {
      {"another picture", [](CardScene& s) { s.pictures[1]->setImage(stripedPicture(77)); }},
      {"the picture's size", [](CardScene& s) { s.pictures[0]->setFrame(Rect(10, 10, 70, 95)); }},
      {"the card's size and shadow path",
       [](CardScene& s) {
         s.cards[1]->setFrame(Rect(20, 158, 300, 120));
         s.cards[1]->layer().setShadowPath(gfx::Path::roundedRect(s.cards[1]->bounds(), 8));
       }},
      {"the shadow's radius", [](CardScene& s) { s.cards[0]->layer().setShadowRadius(2); }},
      {"the shadow's offset",
       [](CardScene& s) {
         s.cards[1]->layer().setShadowOffset({4, 8});
       }},
      {"the shadow's path",
       [](CardScene& s) { s.cards[1]->layer().setShadowPath(gfx::Path::rect(Rect(0, 0, 100, 40))); }},
      {"a plain rectangle's shadow cut by the list's edge",
       [](CardScene& s) { s.cards[0]->layer().setShadowPath(gfx::Path::rect(s.cards[0]->bounds())); }},
      {"the shadow's colour and opacity",
       [](CardScene& s) {
         s.cards[1]->layer().setShadowColor(Color::rgb(255, 0, 0));
         s.cards[1]->layer().setShadowOpacity(0.9);
       }},
      {"the caption", [](CardScene& s) { s.captions[1]->setText("换了一个说法"); }},
      {"the caption's colour", [](CardScene& s) { s.captions[1]->setTextColor(Color::rgb(200, 0, 0)); }},
      {"the caption's width", [](CardScene& s) { s.captions[0]->setFrame(Rect(110, 10, 30, 40)); }},
      {"the card's background", [](CardScene& s) { s.cards[2]->setBackgroundColor(Color::rgb(250, 240, 200)); }},
      {"scrolled by whole pixels",
       [](CardScene& s) {
         s.list->setContentOffset({0, 40});
       }},
      {"scrolled within a pixel",
       [](CardScene& s) {
         s.list->setContentOffset({0, 3.25});
       }},
      {"scaled by a transform", [](CardScene& s) { s.cards[1]->setTransform(gfx::AffineTransform::scale(0.8, 0.8)); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    CardScene scene;
    auto before = render::renderWindow(*scene.window);
    ASSERT_TRUE(before.ok());
    change.apply(scene);
    auto kept = render::renderWindow(*scene.window);
    gfx::setDrawingCachesEnabled(false);
    auto fresh = render::renderWindow(*scene.window);
    gfx::setDrawingCachesEnabled(true);
    ASSERT_TRUE(kept.ok() && fresh.ok());
    EXPECT_FALSE(samePixels(**before, **kept)) << "the change shows";
    EXPECT_TRUE(samePixels(**kept, **fresh));
  }
}

namespace {

// Draws a disc of its colour and counts its drawings. Its colour changes as a state would; a
// well-behaved view says so (setNeedsDisplay), the careless one does not.
class DiscView : public View {
 public:
  explicit DiscView(Rect frame, bool careless = false) : View(frame), careless_(careless) {}
  void setColour(Color colour) {
    colour_ = colour;
    if (!careless_) setNeedsDisplay();
  }
  void drawRect(gfx::DrawingContext& c, const Rect&) override {
    ++draws;
    gfx::Path disc;
    disc.arc(bounds().center(), std::min(bounds().width(), bounds().height()) / 2 - 1, 0, 2 * std::numbers::pi, true);
    c.setFillColor(colour_);
    c.fill(disc);
  }
  int draws = 0;

 private:
  bool careless_;
  Color colour_ = Color::rgb(0, 128, 255);
};

gfx::ImagePtr solidPicture(Color colour, gfx::Size size) {
  auto bitmap = gfx::BitmapContext::create(size, 2);
  bitmap->context().setFillColor(colour);
  bitmap->context().fillRect(Rect({0, 0}, size));
  return bitmap->image();
}

// One of each view of the kit that draws itself, in a list that scrolls, some with shadows drawn
// from their shape.
struct KitScene {
  KitScene() {
    ui::Screen::main().select(ui::ScreenModel::Phone375x667);
    window = std::make_shared<ui::Window>();
    window->setBackgroundColor(Color::whiteColor());
    window->makeKeyAndVisible();
    list = std::make_shared<ui::ScrollView>(Rect(0, 20, 375, 640));
    list->setClipsToBounds(true);
    list->setContentSize({375, 1400});
    window->addSubview(list);
    auto add = [&](const std::shared_ptr<View>& v) {
      list->addSubview(v);
      return v;
    };
    label = std::make_shared<ui::Label>(Rect(10, 10, 200, 40));
    label->setText("杯子的故事");
    add(label);
    picture = std::make_shared<ui::ImageView>(Rect(220, 10, 60, 60));
    picture->setImage(stripedPicture(3));
    add(picture);
    button = std::make_shared<ui::Button>(Rect(10, 80, 120, 44));
    button->setBackgroundImage(solidPicture(Color::rgb(255, 200, 0), {20, 20}), ui::ControlStates::Normal);
    button->setBackgroundImage(solidPicture(Color::rgb(0, 160, 80), {20, 20}), ui::ControlStates::Highlighted);
    button->setTitle("关注", ui::ControlStates::Normal);
    add(button);
    field = std::make_shared<ui::TextField>(Rect(10, 140, 250, 30));
    field->setPlaceholder("说点什么");
    add(field);
    textView = std::make_shared<ui::TextView>(Rect(10, 180, 250, 80));
    textView->setText("第一行");
    add(textView);
    toggle = std::make_shared<ui::Switch>(Rect(280, 140, 51, 31));
    add(toggle);
    pages = std::make_shared<ui::PageControl>(Rect(10, 270, 120, 37));
    pages->setNumberOfPages(4);
    pages->setPageIndicatorTintColor(Color::rgb(128, 128, 128));
    pages->setCurrentPageIndicatorTintColor(Color::black());
    add(pages);
    auto line = std::make_shared<View>(Rect(150, 270, 200, 40));
    shape = ui::ShapeLayer::create();
    gfx::Path path;
    path.moveTo({10, 20});
    path.lineTo({190, 20});
    shape->setPath(path);
    shape->setFillColor(Color::clear());
    shape->setStrokeColor(Color::black());
    shape->setLineWidth(3);
    line->layer().addSublayer(shape);
    add(line);
    disc = std::make_shared<DiscView>(Rect(10, 330, 60, 60));
    add(disc);
    careless = std::make_shared<DiscView>(Rect(90, 330, 60, 60), /*careless=*/true);
    add(careless);
    // A badge whose shadow takes the shape of what it draws: a round corner and a label on it.
    badge = box(Rect(200, 330, 120, 50), Color::rgb(240, 240, 255));
    badge->layer().setCornerRadius(12);
    badge->layer().setShadowOpacity(0.6);
    badge->layer().setShadowRadius(4);
    badge->layer().setShadowOffset({0, 4});
    badgeLabel = std::make_shared<ui::Label>(Rect(0, 0, 120, 50));
    badgeLabel->setText("新");
    badgeLabel->setTextAlignment(gfx::TextAlignment::Center);
    badge->addSubview(badgeLabel);
    add(badge);
  }

  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::ScrollView> list;
  std::shared_ptr<ui::Label> label, badgeLabel;
  std::shared_ptr<ui::ImageView> picture;
  std::shared_ptr<ui::Button> button;
  std::shared_ptr<ui::TextField> field;
  std::shared_ptr<ui::TextView> textView;
  std::shared_ptr<ui::Switch> toggle;
  std::shared_ptr<ui::PageControl> pages;
  std::shared_ptr<ui::ShapeLayer> shape;
  std::shared_ptr<DiscView> disc, careless;
  std::shared_ptr<View> badge;
};

}  // namespace

// Each view's drawing is kept from frame to frame; every change the kit knows of (and a view's
// own setNeedsDisplay) has it drawn again, so the frame equals one drawn from scratch. A view
// that changes its drawing without saying so keeps showing the old one until it does.
TEST_F(RendererTest, KeptViewDrawingsEqualFreshDrawingAfterEveryChange) {
  struct Change {
    const char* name;
    std::function<void(KitScene&)> apply;
    bool told = true;  // the view said its drawing changed
  };
  const Change changes[] = {
      {"a label's text", [](KitScene& s) { s.label->setText("换了一个说法"); }},
      {"a label's shorter text", [](KitScene& s) { s.label->setText("杯"); }},
      {"a label in place of one that went",
       [](KitScene& s) {
         s.label->removeFromSuperview();
         s.label = std::make_shared<ui::Label>(Rect(10, 10, 200, 40));
         s.label->setText("新");
         s.list->addSubview(s.label);
       }},
      {"a label's font", [](KitScene& s) { s.label->setFont(gfx::Font::boldSystemFont(22)); }},
      {"a label's colour", [](KitScene& s) { s.label->setTextColor(Color::rgb(200, 0, 0)); }},
      {"a label's alignment", [](KitScene& s) { s.label->setTextAlignment(gfx::TextAlignment::Right); }},
      {"a label's attributed text",
       [](KitScene& s) {
         gfx::TextAttributes red;
         red.foregroundColor = Color::rgb(255, 0, 0);
         gfx::AttributedString text("杯子的故事");
         text.addAttributes(red, {0, 6});
         s.label->setAttributedText(text);
       }},
      {"a label's text shadow", [](KitScene& s) { s.label->setShadowColor(Color::rgb(0, 200, 0)); }},
      {"a label highlighted",
       [](KitScene& s) {
         s.label->setHighlightedTextColor(Color::rgb(0, 0, 255));
         s.label->setHighlighted(true);
       }},
      {"a label's size", [](KitScene& s) { s.label->setFrame(Rect(10, 10, 60, 40)); }},
      {"an image view's image", [](KitScene& s) { s.picture->setImage(stripedPicture(90)); }},
      {"an image view's content mode", [](KitScene& s) { s.picture->setContentMode(gfx::ContentMode::TopLeft); }},
      {"an image view's size", [](KitScene& s) { s.picture->setFrame(Rect(220, 10, 40, 70)); }},
      {"a button highlighted", [](KitScene& s) { s.button->setHighlighted(true); }},
      {"a button's title", [](KitScene& s) { s.button->setTitle("已关注", ui::ControlStates::Normal); }},
      {"a text field's text", [](KitScene& s) { s.field->setText("你好"); }},
      {"a text field's placeholder colour", [](KitScene& s) { s.field->setPlaceholderColor(Color::rgb(255, 0, 0)); }},
      {"a text view's text", [](KitScene& s) { s.textView->setText("第一行\n第二行"); }},
      {"a text view's font", [](KitScene& s) { s.textView->setFont(gfx::Font::systemFont(24)); }},
      {"a switch turned on", [](KitScene& s) { s.toggle->setOn(true); }},
      {"a switch disabled", [](KitScene& s) { s.toggle->setEnabled(false); }},
      {"a page control's page", [](KitScene& s) { s.pages->setCurrentPage(2); }},
      {"a page control's tint", [](KitScene& s) { s.pages->setPageIndicatorTintColor(Color::rgb(255, 0, 0)); }},
      {"a shape layer's path", [](KitScene& s) { s.shape->setPath(gfx::Path::rect(Rect(20, 5, 40, 30))); }},
      {"a shape layer's stroke", [](KitScene& s) { s.shape->setLineWidth(8); }},
      {"a view's own state, told", [](KitScene& s) { s.disc->setColour(Color::rgb(255, 0, 0)); }},
      {"a view's size", [](KitScene& s) { s.disc->setFrame(Rect(10, 330, 40, 60)); }},
      {"the text on a shadowed view", [](KitScene& s) { s.badgeLabel->setText("最新的"); }},
      {"a shadowed view's corner", [](KitScene& s) { s.badge->layer().setCornerRadius(0); }},
      {"a shadowed view's subview moved", [](KitScene& s) { s.badgeLabel->setFrame(Rect(-20, -20, 120, 50)); }},
      {"scrolled by whole pixels",
       [](KitScene& s) {
         s.list->setContentOffset({0, 41});
       }},
      {"scrolled within a pixel",
       [](KitScene& s) {
         s.list->setContentOffset({0, 7.25});
       }},
      {"a view's own state, not told", [](KitScene& s) { s.careless->setColour(Color::rgb(255, 0, 0)); }, false},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    KitScene scene;
    auto before = render::renderWindow(*scene.window);
    ASSERT_TRUE(before.ok());
    const gfx::ImagePtr first = *before;
    before = gfx::ImagePtr();  // not reused for the next frame
    change.apply(scene);
    auto kept = render::renderWindow(*scene.window);
    gfx::setDrawingCachesEnabled(false);
    auto fresh = render::renderWindow(*scene.window);
    gfx::setDrawingCachesEnabled(true);
    ASSERT_TRUE(kept.ok() && fresh.ok());
    EXPECT_FALSE(samePixels(*first, **fresh)) << "the change shows";
    if (change.told) {
      EXPECT_TRUE(samePixels(**kept, **fresh));
    } else {
      EXPECT_TRUE(samePixels(**kept, *first)) << "the old drawing stays";
      scene.careless->setNeedsDisplay();
      EXPECT_TRUE(samePixels(**render::renderWindow(*scene.window), **fresh)) << "until the view says so";
    }
  }
}

// A view is drawn once and shown from what was kept while it does not change, wherever whole
// pixels take it; its shadow's shape is kept with it. What is kept goes with the view.
TEST_F(RendererTest, AViewIsDrawnAgainOnlyWhenItsDrawingChanges) {
  KitScene scene;
  scene.disc->layer().setShadowOpacity(0.5);  // a shadow of the disc's shape
  auto frame = [&] { return render::renderWindow(*scene.window).ok(); };
  ASSERT_TRUE(frame());
  int draws = scene.disc->draws;
  struct Step {
    const char* name;
    std::function<void()> apply;
    bool drawn;
  };
  const Step steps[] = {
      {"nothing changed", [] {}, false},
      {"scrolled by whole pixels",
       [&] {
         scene.list->setContentOffset({0, 10.5});
       },
       false},
      {"moved by whole pixels",
       [&] {
         scene.disc->setCenter({scene.disc->center().x + 1, scene.disc->center().y + 0.5});
       },
       false},
      {"told of a change", [&] { scene.disc->setColour(Color::rgb(255, 0, 0)); }, true},
      {"resized", [&] { scene.disc->setFrame(Rect(10, 330, 50, 50)); }, true},
      {"scrolled within a pixel",
       [&] {
         scene.list->setContentOffset({0, 10.25});
       },
       true},
      {"a background change under it", [&] { scene.list->setBackgroundColor(Color::rgb(250, 250, 0)); }, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.apply();
    ASSERT_TRUE(frame());
    EXPECT_EQ(scene.disc->draws > draws, step.drawn) << scene.disc->draws - draws << " drawings";
    draws = scene.disc->draws;
  }

  gfx::setDrawingCachesEnabled(false);
  ASSERT_TRUE(frame());
  gfx::setDrawingCachesEnabled(true);
  EXPECT_GT(scene.disc->draws, draws) << "without the caches everything is drawn afresh";

  const size_t kept = ui::keptContentBytes();
  EXPECT_GT(kept, 0u);
  scene.list->removeFromSuperview();
  scene = KitScene();  // the old views go
  EXPECT_LT(ui::keptContentBytes(), kept);
}

// What is kept stays within its budget: a stack of screen-sized drawings larger than it keeps
// the ones drawn last, and the frames are still the fresh ones.
TEST_F(RendererTest, KeptDrawingsStayWithinTheirBudget) {
  ui::Screen::main().select(ui::ScreenModel::Phone375x667);
  auto window = std::make_shared<ui::Window>();
  window->makeKeyAndVisible();
  std::vector<std::shared_ptr<DiscView>> discs;
  const size_t screenBytes = size_t(750) * 1334 * 4;
  for (size_t i = 0; i < ui::kKeptContentBudget / screenBytes + 4; ++i) {
    discs.push_back(std::make_shared<DiscView>(window->bounds()));
    discs.back()->setColour(Color::rgb(int(i * 10 % 256), 0, 0, 0.2));
    window->addSubview(discs.back());
  }
  for (int round = 0; round < 2; ++round) {
    auto kept = render::renderWindow(*window);
    ASSERT_TRUE(kept.ok());
    EXPECT_LE(ui::keptContentBytes(), ui::kKeptContentBudget);
    const gfx::ImagePtr shown = *kept;
    kept = gfx::ImagePtr();
    gfx::setDrawingCachesEnabled(false);
    auto fresh = render::renderWindow(*window);
    gfx::setDrawingCachesEnabled(true);
    ASSERT_TRUE(fresh.ok());
    EXPECT_TRUE(samePixels(*shown, **fresh));
  }
}
