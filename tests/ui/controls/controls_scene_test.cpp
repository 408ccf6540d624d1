// Controls on a phone screen, rendered to PNG and read back at chosen pixels: a rounded,
// bordered button with a title, a label with a coloured range, a photo in aspect fill, a
// switch, page dots, a spinner, and the status bar over it all.
#include <gtest/gtest.h>

#include <numbers>

#include "platform/graphics/bitmap_context.h"
#include "platform/render/view_tree_dump.h"
#include "platform/ui/controls/activity_indicator_view.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/image_view.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/page_control.h"
#include "platform/ui/controls/switch.h"
#include "platform/ui/core/status_bar.h"
#include "tests/support/house_colours.h"
#include "tests/support/test_env.h"
#include "tests/ui/control_test_support.h"

namespace {

using kvtest::kAccent;
using kvtest::kBackground;
using kvtest::kSecondary;
using kvtest::rgba;
using gfx::Color;
using gfx::Point;
using gfx::Rect;
using gfx::RGBA;

// A 300 x 200 picture: sky over a brown table, a yellow sun at the top right.
gfx::ImagePtr photo() {
  auto bitmap = gfx::BitmapContext::create({300, 200}, 1);
  EXPECT_TRUE(bitmap.ok());
  auto& c = bitmap->context();
  c.setFillColor(Color::rgb(120, 180, 240));
  c.fillRect({0, 0, 300, 140});
  c.setFillColor(Color::rgb(150, 105, 70));
  c.fillRect({0, 140, 300, 60});
  gfx::Path sun;
  sun.arc({240, 50}, 25, 0, 2 * std::numbers::pi, true);
  c.setFillColor(Color::rgb(250, 200, 80));
  c.fill(sun);
  return bitmap->image();
}

class ControlsSceneTest : public kvtest::TestEnvironment {};

TEST_F(ControlsSceneTest, ControlsOnAPhoneScreen) {
  auto window = kvtest::whiteWindow();
  window->setBackgroundColor(kBackground);

  // A follow button: rounded, bordered, accent fill, white title.
  auto follow = std::make_shared<ui::Button>(Rect(20, 40, 120, 40));
  follow->setBackgroundColor(kAccent);
  follow->layer().setCornerRadius(8);
  follow->layer().setBorderWidth(3);
  follow->layer().setBorderColor(Color::rgb(91, 77, 74));
  follow->setTitle("关注 Follow", ui::ControlStates::Normal);
  follow->titleLabel()->setFont(gfx::Font::boldSystemFont(16));
  window->addSubview(follow);

  // A topic line: grey lead-in, accent topic name.
  auto topic = std::make_shared<ui::Label>(Rect(20, 100, 335, 30));
  gfx::AttributedString text("参与了话题#早餐时光");
  gfx::TextAttributes lead, name, all;
  all.font = gfx::Font::systemFont(18);
  lead.foregroundColor = kSecondary;
  name.foregroundColor = kAccent;
  text.addAttributes(all);
  text.addAttributes(lead, {0, 15});
  text.addAttributes(name, {15, text.length() - 15});
  topic->setAttributedText(text);
  window->addSubview(topic);

  // A photo in aspect fill in a rounded 150 x 150 square: the middle 200 x 200 of the picture.
  auto picture = std::make_shared<ui::ImageView>(Rect(20, 150, 150, 150));
  picture->setContentMode(gfx::ContentMode::ScaleAspectFill);
  picture->setImage(photo());
  picture->setClipsToBounds(true);
  picture->layer().setCornerRadius(12);
  window->addSubview(picture);

  auto on = std::make_shared<ui::Switch>(Rect(200, 150, 0, 0));
  on->setOn(true);
  on->setOnTintColor(kAccent);
  window->addSubview(on);
  auto off = std::make_shared<ui::Switch>(Rect(270, 150, 0, 0));
  window->addSubview(off);

  auto dots = std::make_shared<ui::PageControl>(Rect(200, 200, 120, 37));
  dots->setNumberOfPages(3);
  dots->setCurrentPage(1);
  dots->setPageIndicatorTintColor(kSecondary.withAlpha(0.4));
  dots->setCurrentPageIndicatorTintColor(kAccent);
  window->addSubview(dots);

  auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray, Point{250, 260});
  spinner->startAnimating();
  window->addSubview(spinner);

  auto caption = std::make_shared<ui::Label>(Rect(20, 320, 335, 0));
  caption->setNumberOfLines(0);
  caption->setFont(gfx::Font::systemFont(14));
  caption->setTextColor(Color::rgb(91, 77, 74));
  caption->setText("周末的早餐，阳光正好。A slow breakfast by the window, the light just right, coffee and bread.");
  caption->sizeToFit();
  window->addSubview(caption);

  const auto shot = kvtest::snapshot(*window, scratch("shots"), "controls.png");
  ASSERT_TRUE(shot);
  const gfx::Image& image = *shot;
  using kvtest::pixelAt;

  // The button: the window in the cut corner, the border on the edge, the fill inside, white
  // title ink in the middle.
  EXPECT_EQ(pixelAt(image, {20.5, 40.5}), rgba(kBackground));
  EXPECT_EQ(pixelAt(image, {21, 60}), (RGBA{91, 77, 74, 255}));
  EXPECT_EQ(pixelAt(image, {26, 46}), rgba(kAccent));
  auto whitish = [](RGBA p) { return p.r > 230 && p.g > 230 && p.b > 230; };
  const Rect title = follow->convertRect(follow->titleRect(), nullptr);
  EXPECT_NEAR(title.midX(), 80, 1e-9);
  EXPECT_NEAR(title.midY(), 60, 1e-9);
  const int white = kvtest::countPixels(image, title, whitish);
  EXPECT_GT(white, 100) << "the title is drawn";
  EXPECT_EQ(kvtest::countPixels(image, {20, 40, 120, 40}, whitish), white) << "and only in its rect";

  // The topic line: grey on the left, accent on the right.
  auto near = [](Color c) {
    const RGBA t = rgba(c);
    return [t](RGBA p) { return std::abs(p.r - t.r) < 12 && std::abs(p.g - t.g) < 12 && std::abs(p.b - t.b) < 12; };
  };
  const int leadInk = kvtest::countPixels(image, {20, 100, 90, 30}, near(kSecondary));
  const int nameInk = kvtest::countPixels(image, {110, 100, 120, 30}, near(kAccent));
  EXPECT_GT(leadInk, 50);
  EXPECT_GT(nameInk, 50);
  EXPECT_EQ(kvtest::countPixels(image, {20, 100, 80, 30}, near(kAccent)), 0) << "the lead-in is not in the accent";

  // The photo: scaled by 0.75 to 225 x 150, centred: the sun's middle (240, 50) lands at
  // (20 - 37.5 + 180, 150 + 37.5); the table at the bottom; rounded corners cut.
  EXPECT_EQ(pixelAt(image, {162.5, 187.5}), (RGBA{250, 200, 80, 255}));
  EXPECT_EQ(pixelAt(image, {40, 170}), (RGBA{120, 180, 240, 255}));
  EXPECT_EQ(pixelAt(image, {90, 290}), (RGBA{150, 105, 70, 255}));
  EXPECT_EQ(pixelAt(image, {20.5, 150.5}), rgba(kBackground));
  EXPECT_EQ(pixelAt(image, {171, 200}), rgba(kBackground)) << "clipped: no spill to the right";

  // Switches: the on track in the accent by the left end, the off one white there.
  EXPECT_EQ(pixelAt(image, {207, 165}), rgba(kAccent));
  EXPECT_EQ(pixelAt(image, {315, 165}), (RGBA{255, 255, 255, 255}));

  // The current dot in the accent, in the middle of the three.
  EXPECT_EQ(pixelAt(image, {260, 218.5}), rgba(kAccent));

  // The status bar: dark ink in the top 20 points, centred time.
  EXPECT_GT(kvtest::countPixels(image, {170, 0, 35, 20}, [](RGBA p) { return p.r < 80; }), 20) << "the time";
  EXPECT_GT(kvtest::countPixels(image, {340, 0, 35, 20}, [](RGBA p) { return p.r < 80; }), 20) << "the battery";

  const std::string dump = render::dumpViewTree(*window).dump();
  for (const char* want :
       {"关注 Follow", "参与了话题#早餐时光", R"("on":true)", R"("currentPage":1)", R"("animating":true)"})
    EXPECT_NE(dump.find(want), std::string::npos) << want;
}

TEST_F(ControlsSceneTest, StatusBarFollowsTheWindowsStyle) {
  auto window = kvtest::whiteWindow();
  window->setBackgroundColor(Color::rgb(40, 40, 40));
  auto ink = [&](bool light) {
    auto shot = kvtest::snapshot(*window, scratch("shots"), "status.png");
    return kvtest::countPixels(*shot, {0, 0, 375, 20}, [light](RGBA p) { return light ? p.r > 200 : p.r < 20; });
  };
  window->setStatusBarStyle(ui::StatusBarStyle::LightContent);
  EXPECT_GT(ink(true), 100);
  window->setStatusBarHidden(true);
  EXPECT_EQ(ink(true), 0);
  window->setStatusBarHidden(false);
  window->setBackgroundColor(Color::whiteColor());
  window->setStatusBarStyle(ui::StatusBarStyle::Default);
  EXPECT_GT(ink(false), 100);
  EXPECT_EQ(std::string(ui::kStatusBarTime), "9:41");
}

}  // namespace
