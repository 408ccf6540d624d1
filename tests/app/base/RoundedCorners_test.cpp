/*
 * Tests kv::addRoundedCorners and kv::removeRoundedCorners. They put a shape-layer mask and, for a
 * positive width, a stroked border layer on a view's layer, remembering both for maskLayer and
 * borderLayer. The helper look summarises that state after each call sequence in a table. Further
 * tests check the border's stroke and place, that the remembered layers do not keep themselves
 * alive, and a rendered circle with its rim via imageWithView.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "base/ImageHelpers.h"
#include "base/RoundedCorners.h"
#include "platform/ui/core/screen.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/test_env.h"

namespace {

using gfx::Rect;

class RoundedCornersTest : public kvtest::TestEnvironment {};

// How the view's layer stands: its mask, the border layers on it, and what is remembered.
struct Look {
  // Frame and path box stay empty when the mask is missing or not a shape layer.
  Rect maskFrame;
  Rect maskPathBox;
  // Counts every shape-layer sublayer, not just the remembered one, so borders left by earlier
  // calls show up.
  size_t borders;
  bool remembersBorder;
};

Look look(ui::View& view) {
  Look l{};
  if (auto mask = std::dynamic_pointer_cast<ui::ShapeLayer>(view.layer().mask())) {
    l.maskFrame = mask->frame();
    l.maskPathBox = mask->path().boundingBox();
  }
  for (const auto& sub : view.layer().sublayers())
    if (std::dynamic_pointer_cast<ui::ShapeLayer>(sub)) ++l.borders;
  l.remembersBorder = kv::borderLayer(view) != nullptr;
  return l;
}

TEST_F(RoundedCornersTest, MasksAndBordersFollowTheCalls) {
  struct Case {
    const char* name;
    std::function<void(ui::View&)> act;
    Look expected;
  };
  // Each view starts small (40 x 30). big is the frame after setFrame, which a fresh call picks
  // up.
  const Rect small(0, 0, 40, 30), big(0, 0, 80, 50);
  const Case cases[] = {
      {"radius only: a mask, no border", [](ui::View& v) { kv::addRoundedCorners(v, 5); }, {small, small, 0, false}},
      {"zero width: no border even with a colour",
       [](ui::View& v) { kv::addRoundedCorners(v, 5, 0, gfx::Color::black()); },
       {small, small, 0, false}},
      {"a later size change keeps the old mask",
       [](ui::View& v) {
         // Width 1 with no colour still adds a border.
         kv::addRoundedCorners(v, 5, 1, std::nullopt);
         v.setFrame(Rect(0, 0, 80, 50));
       },
       {small, small, 1, true}},
      {"calling again after it makes a new mask and a second border",
       [](ui::View& v) {
         kv::addRoundedCorners(v, 5, 1, std::nullopt);
         v.setFrame(Rect(0, 0, 80, 50));
         // A second call builds a mask for the current 80 x 50 and adds a border without removing
         // the first, giving two.
         kv::addRoundedCorners(v, 8, 2, gfx::Color::black());
       },
       {big, big, 2, true}},
      {"removal takes the remembered layers away",
       [](ui::View& v) {
         kv::addRoundedCorners(v, 5, 1, std::nullopt);
         kv::removeRoundedCorners(v);
       },
       {{}, {}, 0, false}},
      {"removal after two borders leaves the first one",
       [](ui::View& v) {
         kv::addRoundedCorners(v, 5, 1, std::nullopt);
         kv::addRoundedCorners(v, 5, 1, std::nullopt);
         kv::removeRoundedCorners(v);
       },
       {{}, {}, 1, false}},
      {"removal without corners does nothing", [](ui::View& v) { kv::removeRoundedCorners(v); }, {{}, {}, 0, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::View view(small);
    c.act(view);
    const Look got = look(view);
    EXPECT_EQ(got.maskFrame, c.expected.maskFrame);
    EXPECT_EQ(got.maskPathBox, c.expected.maskPathBox);
    EXPECT_EQ(got.borders, c.expected.borders);
    EXPECT_EQ(got.remembersBorder, c.expected.remembersBorder);
    // In every case the remembered mask is present exactly when the layer has a mask.
    EXPECT_EQ(kv::maskLayer(view) != nullptr, view.layer().mask() != nullptr);
  }
}

TEST_F(RoundedCornersTest, BorderIsAnUnfilledStrokeOnTopAndTheLayersAreNotOwned) {
  // A radius of 30.5 is half of the 61-point side.
  ui::View view(Rect(0, 0, 61, 61));
  // A plain sublayer added first, so the back() check shows the border goes on top of existing
  // sublayers.
  view.layer().addSublayer(ui::Layer::create());
  kv::addRoundedCorners(view, 30.5, 3, std::nullopt);
  auto border = kv::borderLayer(view);
  ASSERT_TRUE(border);
  EXPECT_EQ(view.layer().sublayers().back(), border);
  EXPECT_EQ(border->lineWidth(), 3);
  // No colour given yields a white stroke.
  EXPECT_EQ(border->strokeColor(), gfx::Color::whiteColor());
  EXPECT_EQ(border->fillColor(), gfx::Color::clear());
  EXPECT_EQ(border->frame(), Rect(0, 0, 61, 61));

  // The view's layer owns them: once it lets go, they read as none.
  view.layer().setMask(nullptr);
  border->removeFromSuperlayer();
  border.reset();
  EXPECT_FALSE(kv::maskLayer(view));
  // Once the layer drops them and the test releases its own pointer, both lookups report none.
  EXPECT_FALSE(kv::borderLayer(view));
}

// A red square rounded to a circle with a white border, on black: the corners are cut away,
// the rim is white, the middle red.
TEST_F(RoundedCornersTest, DrawsACircleWithItsBorder) {
  auto view = std::make_shared<ui::View>(Rect(0, 0, 60, 60));
  view->setBackgroundColor(gfx::Color::rgb(255, 0, 0));
  // A radius of 30 on a 60 x 60 square gives a circle with a 4-point rim.
  kv::addRoundedCorners(*view, 30, 4, std::nullopt);
  // The black holder is what shows through where the corners are cut.
  auto holder = std::make_shared<ui::View>(Rect(0, 0, 60, 60));
  holder->setBackgroundColor(gfx::Color::black());
  holder->addSubview(view);
  auto image = kv::imageWithView(*holder);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), (gfx::Size{60, 60}));
  EXPECT_EQ(image->scale(), ui::Screen::main().scale());
  if (const char* keep = std::getenv("KV_SNAPSHOT_DIR"))
    (void)image->writePNG(std::filesystem::path(keep) / "rounded_corners.png");

  const double s = image->scale();
  // Points are scaled by the screen scale to pixel indices.
  const auto at = [&](double x, double y) { return image->pixel(int(x * s), int(y * s)); };
  // (2, 2) is about 39.6 points from the centre (30, 30), beyond the radius of 30.
  EXPECT_EQ(at(2, 2), (gfx::RGBA{0, 0, 0, 255}));  // corner cut away
  EXPECT_EQ(at(30, 30), kvtest::kRed);             // middle
  // 0.6 points in from the top edge lies on the white rim.
  EXPECT_EQ(at(30, 0.6), kvtest::kWhite);          // rim at the top
  EXPECT_EQ(at(59.4, 30), kvtest::kWhite);         // rim at the right

  // imageWithView keeps what is not drawn transparent.
  ui::View clear(Rect(0, 0, 5, 5));
  auto blank = kv::imageWithView(clear);
  ASSERT_TRUE(blank);
  EXPECT_EQ(blank->pixel(1, 1).a, 0);
  ui::View empty(Rect(0, 0, 0, 0));
  // A zero-size view gives no image.
  EXPECT_FALSE(kv::imageWithView(empty));
}

}  // namespace
