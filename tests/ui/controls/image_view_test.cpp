/*
 * Tests how ImageView places an image. Each content mode draws the 40 x 20 quarterRed image into a
 * 60 x 40 view on green, and pixels are read back at chosen probes. Further tests cover aspect
 * fill spilling past the bounds with and without clipping, sizing to the image, switching to the
 * highlighted image, and the dump naming an image loaded by name from a bundle folder.
 */
#include "platform/ui/controls/image_view.h"

#include <gtest/gtest.h>

#include "platform/foundation/environment.h"
#include "platform/render/view_tree_dump.h"
#include "platform/ui/core/window.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/test_env.h"
#include "tests/ui/control_test_support.h"

namespace {

using gfx::ContentMode;
using gfx::Point;
using gfx::Rect;
using gfx::RGBA;
using kvtest::kBlue;
using kvtest::kGreen;
using kvtest::kRed;

// 40 x 20 points at scale 1: the left quarter red, the rest blue.
gfx::ImagePtr quarterRed() {
  // Pixels with x below 10 are red, so red covers the first 10 of the image's 40 points.
  return kvtest::pixelImage(40, 20, [](int x, int) { return x < 10 ? kRed : kBlue; });
}

class ImageViewTest : public kvtest::TestEnvironment {};

// The image in a 60 x 40 view on green, for every content mode, read back at chosen points.
TEST_F(ImageViewTest, ContentModesPlaceThePixels) {
  struct Probe {
    Point at;
    RGBA colour;
  };
  struct Case {
    const char* name;
    ContentMode mode;
    std::vector<Probe> probes;
  };
  // Probes sit about a point away from each boundary to avoid blended pixels. Top places the image
  // at x 10..50 and y 0..20, right at x 20..60 and y 10..30, and bottom right at (20, 20) to (60,
  // 40). Red is always the image's first 10 points.
  const Case cases[] = {
      // Stretched to 60 x 40: red up to x 15.
      {"scale to fill",
       ContentMode::ScaleToFill,
       {{{1, 1}, kRed}, {{14, 38}, kRed}, {{16, 20}, kBlue}, {{59, 39}, kBlue}}},
      // Scaled by 1.5 to 60 x 30 at y 5: green bands above and below.
      {"aspect fit",
       ContentMode::ScaleAspectFit,
       {{{10, 2}, kGreen}, {{10, 6}, kRed}, {{16, 20}, kBlue}, {{30, 37}, kGreen}}},
      // Scaled by 2 to 80 x 40 at x -10: red only up to x 10 (blended across the edge).
      {"aspect fill",
       ContentMode::ScaleAspectFill,
       {{{1, 1}, kRed}, {{8, 39}, kRed}, {{12, 20}, kBlue}, {{59, 1}, kBlue}}},
      // Its own size in the middle: (10, 10) to (50, 30).
      {"centre", ContentMode::Center, {{{9, 20}, kGreen}, {{11, 11}, kRed}, {{21, 20}, kBlue}, {{30, 31}, kGreen}}},
      {"top left", ContentMode::TopLeft, {{{1, 1}, kRed}, {{39, 19}, kBlue}, {{41, 5}, kGreen}, {{5, 21}, kGreen}}},
      {"bottom right",
       ContentMode::BottomRight,
       {{{21, 21}, kRed}, {{59, 39}, kBlue}, {{19, 30}, kGreen}, {{30, 19}, kGreen}}},
      {"top", ContentMode::Top, {{{11, 1}, kRed}, {{30, 19}, kBlue}, {{30, 21}, kGreen}, {{9, 5}, kGreen}}},
      {"right", ContentMode::Right, {{{21, 11}, kRed}, {{59, 29}, kBlue}, {{19, 20}, kGreen}, {{40, 31}, kGreen}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto view = std::make_shared<ui::ImageView>(Rect(0, 0, 60, 40));
    // Pure green shows wherever the image does not cover, so a green probe marks uncovered space.
    view->setBackgroundColor(gfx::Color::rgb(0, 255, 0));
    view->setContentMode(c.mode);
    view->setImage(quarterRed());
    // Only the view is drawn, with no window, so probes use the view's own coordinates.
    auto shot = view->snapshotImage();
    ASSERT_TRUE(shot.ok());
    for (const auto& p : c.probes)
      EXPECT_EQ(kvtest::pixelAt(**shot, p.at), p.colour) << "at " << p.at.x << "," << p.at.y;
  }
}

// Aspect fill spills out of the bounds unless the view clips to them.
TEST_F(ImageViewTest, OverflowShowsUnlessClipped) {
  auto window = kvtest::whiteWindow();
  auto view = std::make_shared<ui::ImageView>(Rect(100, 100, 60, 40));
  view->setContentMode(ContentMode::ScaleAspectFill);
  // Aspect fill scales by 2 to 80 x 40 and centres the result, so the image spans window x 90..170
  // around the view's 100..160.
  view->setImage(quarterRed());
  window->addSubview(view);
  auto shot = kvtest::snapshot(*window, scratch("shots"), "overflow.png");
  ASSERT_TRUE(shot);
  EXPECT_EQ(kvtest::pixelAt(*shot, {95, 120}), kRed) << "10 points spill out on the left";
  EXPECT_EQ(kvtest::pixelAt(*shot, {165, 120}), kBlue);
  // With clipping, only the view's bounds are drawn, leaving the window's white at x 95.
  view->setClipsToBounds(true);
  shot = kvtest::snapshot(*window, scratch("shots"), "clipped.png");
  EXPECT_EQ(kvtest::pixelAt(*shot, {95, 120}), kvtest::kWhite);
  EXPECT_EQ(kvtest::pixelAt(*shot, {101, 120}), kRed);
}

TEST_F(ImageViewTest, SizesToTheImageAndShowsTheHighlightedOne) {
  ui::ImageView view(quarterRed());
  // Built from an image, the view takes the image's size at the origin.
  EXPECT_EQ(view.frame(), Rect(0, 0, 40, 20));
  EXPECT_FALSE(view.isUserInteractionEnabled());
  // The given size is ignored, and the image's size is returned.
  EXPECT_EQ(view.sizeThatFits({}), (gfx::Size{40, 20}));
  auto green = gfx::Image::withColor(gfx::Color::rgb(0, 255, 0), {40, 20});
  view.setHighlightedImage(green);
  // The view is not highlighted yet, so the plain image shows even though a highlighted one is
  // set.
  EXPECT_EQ(view.displayedImage(), view.image());
  view.setHighlighted(true);
  EXPECT_EQ(view.displayedImage(), green);
  auto shot = view.snapshotImage();
  ASSERT_TRUE(shot.ok());
  EXPECT_EQ(kvtest::pixelAt(**shot, {1, 1}), kGreen);
  // With no image and no highlight, the fitting size is zero.
  view.setImage(nullptr);
  view.setHighlighted(false);
  EXPECT_EQ(view.sizeThatFits({}), (gfx::Size{0, 0}));
}

TEST_F(ImageViewTest, DumpNamesBundleImages) {
  const auto bundle = scratch("bundle");
  std::filesystem::create_directories(bundle / "images");
  ASSERT_TRUE(quarterRed()->writePNG(bundle / "images" / "line.png").ok());
  // Passes the scratch folder as the bundle, where Image::named finds images/line.png under the
  // name "line".
  fnd::Environment::setUp({home(), bundle, {}});

  ui::ImageView named(gfx::Image::named("line"));
  EXPECT_EQ(render::dumpViewTree(named)["image"], "line");
  ui::ImageView unnamed(quarterRed());
  // An image made in code has no name, so the dump leaves the key out instead of writing an empty
  // one.
  EXPECT_FALSE(render::dumpViewTree(unnamed).contains("image"));
  EXPECT_EQ(render::dumpViewTree(unnamed)["class"], "ImageView");
}

}  // namespace
