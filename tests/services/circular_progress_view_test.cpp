#include "services/progress_ring/circular_progress_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "tests/support/image_fixtures.h"
#include "tests/support/test_env.h"

namespace {

class CircularProgressViewTest : public kvtest::TestEnvironment {};

TEST_F(CircularProgressViewTest, ProgressStaysWithinOneTurn) {
  svc::CircularProgressView ring(gfx::Rect(0, 0, 60, 60));
  const std::pair<double, double> cases[] = {{0.25, 0.25}, {-3, 0}, {2, 1}, {NAN, 0}, {INFINITY, 1}, {-INFINITY, 0}};
  for (const auto& [given, kept] : cases) {
    ring.setProgress(given);
    EXPECT_EQ(ring.progress(), kept) << given;
  }
  EXPECT_FALSE(ring.isUserInteractionEnabled());
}

// A 60 x 60 ring at 30% on dark grey: the arc runs from twelve o'clock clockwise past three
// o'clock in the progress colour; the rest of the circle is the track; the middle stays clear.
TEST_F(CircularProgressViewTest, DrawsTheTrackAndTheArc) {
  auto holder = std::make_shared<ui::View>(gfx::Rect(0, 0, 60, 60));
  holder->setBackgroundColor(gfx::Color::rgb(40, 40, 40));
  auto ring = std::make_shared<svc::CircularProgressView>(gfx::Rect(0, 0, 60, 60));
  ring->setTrackTintColor(gfx::Color::rgb(164, 164, 164));
  ring->setProgressTintColor(gfx::Color::whiteColor());
  ring->setProgress(0.3);
  holder->addSubview(ring);
  auto image = holder->snapshotImage();
  ASSERT_TRUE(image.ok());
  if (const char* keep = std::getenv("KV_SNAPSHOT_DIR"))
    (void)(*image)->writePNG(std::filesystem::path(keep) / "progress_ring.png");

  const double s = (*image)->scale();
  const double mid = 30 - ring->thickness() / 2;  // radius of the line's middle
  const auto onRing = [&](double clockDegrees) {
    const double a = (clockDegrees - 90) * M_PI / 180;
    return (*image)->pixel(int((30 + mid * std::cos(a)) * s), int((30 + mid * std::sin(a)) * s));
  };
  const gfx::RGBA white{255, 255, 255, 255}, track{164, 164, 164, 255}, back{40, 40, 40, 255};
  EXPECT_EQ(onRing(10), white);
  EXPECT_EQ(onRing(100), white);  // 30% is 108 degrees
  EXPECT_EQ(onRing(120), track);
  EXPECT_EQ(onRing(270), track);
  EXPECT_EQ((*image)->pixel(int(30 * s), int(30 * s)), back);
}

}  // namespace
