// A screen as the app builds them: a photo under a static, untinted blur with a 50% black
// layer, and over it the segmented controls the app configures (a page switch with a stripe
// below, the camera's boxed switch, an image switch and a category bar with a title-wide
// stripe on top). Rendered to PNG and read back at chosen pixels.
#include <gtest/gtest.h>

#include <numbers>

#include "platform/foundation/run_loop.h"
#include "platform/graphics/bitmap_context.h"
#include "platform/render/view_tree_dump.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "services/blur_view/blur_view.h"
#include "services/segmented_control/segmented_control.h"
#include "tests/support/house_colours.h"
#include "tests/support/test_env.h"
#include "tests/ui/control_test_support.h"

namespace {

using kvtest::kAccent;
using kvtest::kBody;
using kvtest::kSecondary;
using gfx::Color;
using gfx::Rect;
using gfx::RGBA;
using svc::SegmentedControl;

const Color kDark = Color::rgb(22, 18, 17), kBoxFill = Color::rgb(59, 49, 47), kLight = Color::rgb(180, 170, 163);

RGBA rgba(Color c) {
  return {uint8_t(c.red * 255 + 0.5), uint8_t(c.green * 255 + 0.5), uint8_t(c.blue * 255 + 0.5), 255};
}

// A photo of a breakfast table: sky, a brown table, a yellow sun, a white plate, a dark mug.
gfx::ImagePtr photo() {
  auto bitmap = gfx::BitmapContext::create({375, 667}, 2);
  EXPECT_TRUE(bitmap.ok());
  auto& c = bitmap->context();
  c.setFillColor(Color::rgb(120, 180, 240));
  c.fillRect({0, 0, 375, 330});
  c.setFillColor(Color::rgb(150, 105, 70));
  c.fillRect({0, 330, 375, 337});
  auto disc = [&](gfx::Point centre, double r, Color colour) {
    gfx::Path p;
    p.arc(centre, r, 0, 2 * std::numbers::pi, true);
    p.close();
    c.setFillColor(colour);
    c.fill(p);
  };
  disc({290, 120}, 45, Color::rgb(250, 200, 80));
  disc({150, 470}, 90, Color::whiteColor());
  c.setFillColor(Color::rgb(40, 30, 28));
  c.fillRect({260, 400, 70, 110});
  return bitmap->image();
}

// A 22 x 18 icon: three bars (list) or four squares (grid) in `colour`.
gfx::ImagePtr icon(bool grid, Color colour) {
  auto bitmap = gfx::BitmapContext::create({22, 18}, 2);
  auto& c = bitmap->context();
  c.setFillColor(colour);
  if (grid)
    for (double y : {0.0, 10.0})
      for (double x : {1.0, 13.0}) c.fillRect({x, y, 8, 8});
  else
    for (double y : {1.0, 8.0, 15.0}) c.fillRect({0, y, 22, 3});
  return bitmap->image();
}

gfx::TextAttributes text(double size, Color colour) {
  gfx::TextAttributes a;
  a.font = gfx::Font::systemFont(size);
  a.foregroundColor = colour;
  return a;
}

class WidgetsSceneTest : public kvtest::TestEnvironment {};

TEST_F(WidgetsSceneTest, SegmentedControlsOverABlurredPhoto) {
  auto window = kvtest::whiteWindow();
  window->setBackgroundColor(kDark);
  window->setStatusBarStyle(ui::StatusBarStyle::LightContent);

  auto background = std::make_shared<ui::ImageView>(window->bounds());
  background->setContentMode(gfx::ContentMode::ScaleAspectFill);
  background->setImage(photo());
  window->addSubview(background);

  auto blur = std::make_shared<svc::BlurView>(window->bounds());
  blur->setDynamic(false);
  blur->setTintColor(std::nullopt);
  blur->setContentMode(gfx::ContentMode::ScaleAspectFill);
  auto dim = std::make_shared<ui::View>(blur->bounds());
  dim->setBackgroundColor(Color::black().withAlpha(0.5));
  blur->addSubview(dim);
  window->addSubview(blur);

  auto title = std::make_shared<ui::Label>(Rect(0, 20, 375, 44));
  title->setText("分享的好物是");
  title->setFont(gfx::Font::systemFont(18));
  title->setTextColor(Color::whiteColor());
  title->setTextAlignment(gfx::TextAlignment::Center);
  blur->addSubview(title);

  // The discover page switch on a white bar: stripe 2 high below the whole segment.
  auto bar = std::make_shared<ui::View>(Rect(0, 64, 375, 44));
  bar->setBackgroundColor(Color::white(1, 0.92));
  blur->addSubview(bar);
  auto pages = std::make_shared<SegmentedControl>(std::vector<std::string>{"精选专题", "最新话题", "推荐Kavelin"},
                                                  Rect(0, 0, 375, 44));
  pages->setTitleTextAttributes(text(15, kSecondary));
  pages->setSelectedTitleTextAttributes(text(15, kBody));
  pages->setSelectionIndicatorHeight(2);
  pages->setSelectionIndicatorColor(kAccent);
  pages->setSelectedSegmentIndex(1);
  pages->setBorderType(SegmentedControl::BorderBottom);  // the hairline along the bar's foot
  pages->setBorderColor(Color::rgb(226, 224, 220));
  pages->setBorderWidth(0.5);
  bar->addSubview(pages);

  // The camera's switch: dark, rounded, bordered; the selection a filled box, no stripe.
  auto camera = std::make_shared<SegmentedControl>(std::vector<std::string>{"水印", "滤镜"}, Rect(112.5, 160, 150, 29));
  camera->setBackgroundColor(kDark);
  camera->layer().setCornerRadius(5);
  camera->layer().setBorderWidth(1);
  camera->layer().setBorderColor(kBoxFill);
  camera->setSelectionStyle(SegmentedControl::SelectionStyle::Box);
  camera->setSelectionIndicatorBoxOpacity(1);
  camera->setSelectionIndicatorHeight(0);
  camera->setSelectionIndicatorColor(kBoxFill);
  camera->setTitleTextAttributes(text(13, kLight));
  camera->setSelectedTitleTextAttributes(text(13, Color::whiteColor()));
  blur->addSubview(camera);

  // The list / grid switch of a goods page header, grid selected.
  auto style = std::make_shared<SegmentedControl>(std::vector<gfx::ImagePtr>{icon(false, kLight), icon(true, kLight)},
                                                  std::vector<gfx::ImagePtr>{icon(false, kAccent), icon(true, kAccent)},
                                                  Rect(275, 230, 90, 44));
  style->setBackgroundColor(Color::whiteColor());
  style->setSelectionIndicatorHeight(3);
  style->setSelectionIndicatorColor(kAccent);
  style->setSelectedSegmentIndex(1);
  blur->addSubview(style);

  // The template picker's category bar: segments as wide as their titles, a title-wide stripe
  // along the top.
  auto categories = std::make_shared<SegmentedControl>(std::vector<std::string>{"默认", "经典", "最近使用", "旅行"},
                                                       Rect(0, 560, 375, 40));
  categories->setSegmentWidthStyle(SegmentedControl::WidthStyle::Dynamic);
  categories->setSegmentEdgeInset({0, 10, 0, 10});
  categories->setTitleTextAttributes(text(13, kLight));
  categories->setSelectedTitleTextAttributes(text(13, Color::whiteColor()));
  categories->setSelectionStyle(SegmentedControl::SelectionStyle::TextWidthStripe);
  categories->setSelectionIndicatorLocation(SegmentedControl::IndicatorLocation::Up);
  categories->setSelectionIndicatorEdgeInsets({0, 10, 0, 20});
  categories->setSelectionIndicatorHeight(2);
  categories->setSelectionIndicatorColor(kAccent);
  categories->setSelectedSegmentIndex(2);
  blur->addSubview(categories);

  fnd::RunLoop::main().runUntilIdle();  // the static blur renders once, off the main thread
  ASSERT_NE(blur->blurredImage(), nullptr);
  window->layoutIfNeeded();

  const auto shot = kvtest::snapshot(*window, scratch("shots"), "widgets.png");
  ASSERT_TRUE(shot);
  const gfx::Image& image = *shot;
  using kvtest::pixelAt;

  // The backdrop: the sky and the table, halved by the black layer, and no sharp horizon: the
  // sky's colour fades into the table's over many pixels.
  const RGBA sky = pixelAt(image, {40, 260});
  EXPECT_NEAR(sky.b, 120, 3);
  EXPECT_NEAR(sky.r, 60, 3);
  const RGBA table = pixelAt(image, {20, 620});
  EXPECT_NEAR(table.r, 75, 3);
  EXPECT_NEAR(table.b, 35, 3);
  int steps = 0;
  for (double y = 300; y < 360; y += 0.5)
    steps += std::abs(pixelAt(image, {40, y}).b - pixelAt(image, {40, y + 0.5}).b) > 6;
  EXPECT_EQ(steps, 0) << "the horizon is blurred";
  const RGBA horizon = pixelAt(image, {40, 330});
  EXPECT_GT(horizon.b, 45);
  EXPECT_LT(horizon.b, 110);

  // The page switch: the stripe under the middle segment, nothing under the others.
  EXPECT_EQ(pixelAt(image, {187.5, 107}), rgba(kAccent));
  EXPECT_EQ(pixelAt(image, {126, 107}), rgba(kAccent));
  EXPECT_NE(pixelAt(image, {124, 107}), rgba(kAccent));
  EXPECT_NE(pixelAt(image, {60, 107}), rgba(kAccent));
  EXPECT_EQ(pixelAt(image, {60, 107.75}), (RGBA{226, 224, 220, 255})) << "the hairline";
  EXPECT_NE(pixelAt(image, {60, 107.25}), (RGBA{226, 224, 220, 255})) << "half a point high";
  EXPECT_EQ(pixelAt(image, {187.5, 107.75}), rgba(kAccent)) << "under the stripe";
  auto near = [](Color c, int tolerance) {
    const RGBA t = rgba(c);
    return [t, tolerance](RGBA p) {
      return std::abs(p.r - t.r) < tolerance && std::abs(p.g - t.g) < tolerance && std::abs(p.b - t.b) < tolerance;
    };
  };
  EXPECT_GT(kvtest::countPixels(image, pages->convertRect(pages->contentRect(1), nullptr), near(kBody, 20)), 30)
      << "the selected title in the body colour";
  EXPECT_EQ(kvtest::countPixels(image, pages->convertRect(pages->contentRect(0), nullptr), near(kBody, 12)), 0);

  // The camera switch: the box fills the left segment, the right one dark.
  EXPECT_EQ(pixelAt(image, {116, 163}), rgba(kBoxFill));
  EXPECT_EQ(pixelAt(image, {258, 163}), rgba(kDark));
  EXPECT_GT(kvtest::countPixels(image, camera->convertRect(camera->contentRect(0), nullptr),
                                [](RGBA p) { return p.r > 230 && p.g > 230; }),
            20)
      << "white title in the box";

  // The image switch: the grid icon in the accent, the list icon grey, the stripe below the grid.
  EXPECT_EQ(pixelAt(image, {275 + 45 + 22.5, 271}), rgba(kAccent));
  EXPECT_EQ(pixelAt(image, {275 + 22.5, 271}), (RGBA{255, 255, 255, 255}));
  const Rect grid = style->convertRect(style->contentRect(1), nullptr);
  EXPECT_GT(kvtest::countPixels(image, grid, near(kAccent, 4)), 100);
  const Rect list = style->convertRect(style->contentRect(0), nullptr);
  EXPECT_GT(kvtest::countPixels(image, list, near(kLight, 4)), 100);

  // The category bar: the stripe along the top, exactly over the selected title.
  const Rect chosen = categories->convertRect(categories->contentRect(2), nullptr);
  EXPECT_EQ(pixelAt(image, {chosen.x() + 1, 561}), rgba(kAccent));
  EXPECT_EQ(pixelAt(image, {chosen.maxX() - 1, 561}), rgba(kAccent));
  EXPECT_NE(pixelAt(image, {chosen.x() - 1, 561}), rgba(kAccent));
  EXPECT_NE(pixelAt(image, {chosen.maxX() + 1, 561}), rgba(kAccent));

  const std::string dump = render::dumpViewTree(*window).dump();
  for (const char* want : {R"("class":"BlurView")", R"("class":"SegmentedControl")", "推荐Kavelin", "滤镜", "最近使用"})
    EXPECT_NE(dump.find(want), std::string::npos) << want;
}

}  // namespace
