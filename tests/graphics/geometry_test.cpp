/*
 * Unit checks for the Rect and AffineTransform value types: edges, negative sizes, insets, union,
 * intersection and containment, plus how transforms compose, invert and rotate points and rects.
 */
#include "platform/graphics/geometry.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

using gfx::AffineTransform;
using gfx::Point;
using gfx::Rect;

TEST(Geometry, RectEdgesInsetsUnionAndIntersection) {
  Rect r(10, 20, 100, 50);
  EXPECT_EQ(r.maxX(), 110);
  EXPECT_EQ(r.midY(), 45);
  // A rect with a negative size is standardised: (10,20,-10,-20) spans 0..10 by 0..20, so minY is
  // 0.
  EXPECT_EQ(Rect(10, 20, -10, -20).minY(), 0);
  EXPECT_EQ(r.insetBy(5, 10), Rect(15, 30, 90, 30));
  // The results show the four insets read as top 1, left 2, bottom 3, right 4.
  EXPECT_EQ(r.insetBy({1, 2, 3, 4}), Rect(12, 21, 94, 46));
  EXPECT_EQ(r.unionWith(Rect(0, 0, 20, 20)), Rect(0, 0, 110, 70));
  EXPECT_EQ(r.unionWith(Rect()), r);
  EXPECT_EQ(r.intersection(Rect(100, 60, 50, 50)), Rect(100, 60, 10, 10));
  EXPECT_TRUE(r.intersection(Rect(200, 0, 5, 5)).isEmpty());
  EXPECT_TRUE(r.contains({10, 20}));
  // maxX is an open edge, so (110, 20) is outside.
  EXPECT_FALSE(r.contains({110, 20}));
}

TEST(Geometry, TransformsComposeAndInvert) {
  // (1,1) is translated to (11,1) and then scaled to (22,2).
  auto t = AffineTransform::translation(10, 0).concat(AffineTransform::scale(2, 2));
  EXPECT_EQ(t.apply(Point{1, 1}), (Point{22, 2}));
  auto back = t.inverted().apply(Point{22, 2});
  EXPECT_NEAR(back.x, 1, 1e-12);
  EXPECT_NEAR(back.y, 1, 1e-12);

  auto rot = AffineTransform::rotation(std::numbers::pi / 2).apply(Point{1, 0});
  EXPECT_NEAR(rot.x, 0, 1e-12);
  EXPECT_NEAR(rot.y, 1, 1e-12);
  // Rotating 10 x 20 by a quarter turn gives a 20 x 10 bounding box.
  auto box = AffineTransform::rotation(std::numbers::pi / 2).apply(Rect(0, 0, 10, 20));
  EXPECT_NEAR(box.width(), 20, 1e-9);
  EXPECT_NEAR(box.height(), 10, 1e-9);
}

}  // namespace
