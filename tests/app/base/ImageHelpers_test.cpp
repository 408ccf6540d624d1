/*
 * Checks the image helpers on small pixel images whose colours mark where each pixel came from.
 * The helpers make a plain colour image and merge an overlay, crop by frame or centre, and scale
 * to a size. They also resize by content mode, turn an oriented image upright, and build that
 * orientation's transform. Results are read back pixel by pixel, so a shifted, flipped or rescaled
 * picture shows as a wrong colour.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "base/ImageHelpers.h"
#include "base/PhotoResize.h"
#include "tests/support/image_fixtures.h"

namespace {

using gfx::ImageOrientation;
using gfx::ImagePtr;
using gfx::RGBA;
using kvtest::kBlue;
using kvtest::kGreen;
using kvtest::kRed;

// 200 x 100 pixels: red left half, blue right half.
ImagePtr wide() {
  return kvtest::pixelImage(200, 100, [](int x, int) { return x < 100 ? kRed : kBlue; });
}

TEST(UIImageExtensions, ImageWithColorAndMergeStretchingTheSecondImage) {
  // A colour image is made at scale 1; a zero size gives no image.
  ImagePtr plain = kv::imageWithColor(gfx::Color::rgb(255, 0, 0), {8, 4});
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->scale(), 1);
  EXPECT_EQ(plain->size(), (gfx::Size{8, 4}));
  EXPECT_EQ(plain->pixel(7, 3), kRed);
  EXPECT_FALSE(kv::imageWithColor(gfx::Color::clear(), {0, 0}));

  // A 2 x 1 overlay (green, clear) over an 8 x 4 photo: stretched over the whole photo, at the
  // device's scale.
  ImagePtr overlay = kvtest::pixelImage(2, 1, [](int x, int) { return x == 0 ? kGreen : RGBA{}; });
  // The 8 x 4 point result has 16 pixels across, so device scale is 2 here. The overlay's green
  // half covers pixel columns 0 to 7. Its clear half lets the red photo show from column 8 on.
  ImagePtr merged = kv::mergeImage(plain, overlay);
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->scale(), gfx::deviceScale());
  EXPECT_EQ(merged->size(), (gfx::Size{8, 4}));
  EXPECT_EQ(merged->pixelWidth(), 16);
  EXPECT_EQ(merged->pixel(1, 7), kGreen);
  EXPECT_EQ(merged->pixel(3, 0), kGreen);
  EXPECT_EQ(merged->pixel(12, 0), kRed);
  EXPECT_EQ(merged->pixel(15, 7), kRed);
  EXPECT_FALSE(kv::mergeImage(plain, nullptr));
}

TEST(UIImageExtensions, CropsInPixelsClampedToTheBitmap) {
  // 20 x 10 pixels at scale 2 (10 x 5 points), each pixel coded by its position.
  ImagePtr photo = kvtest::pixelImage(20, 10, [](int x, int y) {
                     // x * 10 and y * 20 stay below 256 for a 20 x 10 bitmap, so every pixel's
                     // colour is distinct and the first and last pixels identify where a crop was
                     // taken.
                     return RGBA{uint8_t(x * 10), uint8_t(y * 20), 0, 255};
                   })->withOrientation(ImageOrientation::Up, 2);
  const struct {
    const char* name;
    ImagePtr crop;
    int x, y, w, h;  // source pixels expected; w 0: none
  } cases[] = {
      {"frame", kv::cropImageWithFrame(photo, {4, 2, 6, 3}), 4, 2, 6, 3},
      {"frame clamped", kv::cropImageWithFrame(photo, {15, -5, 10, 10}), 15, 0, 5, 5},
      {"frame outside", kv::cropImageWithFrame(photo, {25, 0, 5, 5}), 0, 0, 0, 0},
      // The centre is worked out from the size in points, the crop taken in pixels.
      {"centre", kv::cropImageCenterWithSize(photo, {4, 3}), 3, 1, 4, 3},
      {"centre larger than the image", kv::cropImageCenterWithSize(photo, {30, 30}), 0, 0, 20, 10},
      {"cropped", kv::croppedImage(photo, {0, 8, 2, 2}), 0, 8, 2, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.w == 0) {
      EXPECT_FALSE(c.crop);
      continue;
    }
    ASSERT_TRUE(c.crop);
    // Every crop comes back at scale 1 whatever the source's scale.
    EXPECT_EQ(c.crop->scale(), 1);
    EXPECT_EQ(c.crop->pixelWidth(), c.w);
    EXPECT_EQ(c.crop->pixelHeight(), c.h);
    EXPECT_EQ(c.crop->pixel(0, 0), photo->pixel(c.x, c.y));
    EXPECT_EQ(c.crop->pixel(c.w - 1, c.h - 1), photo->pixel(c.x + c.w - 1, c.y + c.h - 1));
  }
}

TEST(UIImageExtensions, ScaleToSizeKeepsOrientationWithoutTurningPixels) {
  // The requested size is taken in stored pixels: the result keeps orientation Right, is 50 x 20
  // pixels, and its red stays on the stored left.
  ImagePtr turned = wide()->withOrientation(ImageOrientation::Right, 2);
  ImagePtr scaled = kv::scaleToSize(turned, {50, 20});
  ASSERT_TRUE(scaled);
  EXPECT_EQ(scaled->orientation(), ImageOrientation::Right);
  EXPECT_EQ(scaled->scale(), 1);
  EXPECT_EQ(scaled->pixelWidth(), 50);
  EXPECT_EQ(scaled->pixelHeight(), 20);
  EXPECT_EQ(scaled->pixel(5, 10), kRed) << "stored left half stays on the stored left";
  EXPECT_EQ(scaled->pixel(45, 10), kBlue);

  // Each failed scale, with a zero width or a null image, writes one line to stderr.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(kv::scaleToSize(turned, {0, 20}));
  EXPECT_FALSE(kv::scaleToSize(nullptr, {10, 10}));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "could not scale image\ncould not scale image\n");
}

TEST(UIImageResize, ContentModesFitAndFill) {
  ImagePtr photo = wide();
  const struct {
    gfx::ContentMode mode;
    gfx::Size bounds;
    gfx::Size expected;
  } cases[] = {
      {gfx::ContentMode::ScaleAspectFill, {50, 50}, {100, 50}},
      {gfx::ContentMode::ScaleAspectFit, {50, 50}, {50, 25}},
      {gfx::ContentMode::ScaleAspectFit, {400, 400}, {400, 200}},
      {gfx::ContentMode::ScaleAspectFill, {30, 90}, {180, 90}},
  };
  for (const auto& c : cases) {
    auto result = kv::resizedImageWithContentMode(photo, c.mode, c.bounds, gfx::InterpolationQuality::High);
    ASSERT_TRUE(result.ok());
    ASSERT_TRUE(*result);
    EXPECT_EQ((*result)->size(), c.expected);
    // The picture is kept whole and upright: red left, blue right, fully opaque.
    const int w = (*result)->pixelWidth(), h = (*result)->pixelHeight();
    // Sampling an eighth in from each side keeps clear of the red and blue seam.
    EXPECT_EQ((*result)->pixel(w / 8, h / 2), kRed);
    EXPECT_EQ((*result)->pixel(w - 1 - w / 8, h / 2), kBlue);
    EXPECT_EQ((*result)->pixel(w - 1, h - 1).a, 255);
  }
  // Other modes fail with an error naming the mode's number.
  for (gfx::ContentMode mode : {gfx::ContentMode::ScaleToFill, gfx::ContentMode::Center}) {
    auto result = kv::resizedImageWithContentMode(photo, mode, {50, 50}, gfx::InterpolationQuality::High);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().domain, "NSInvalidArgumentException");
    EXPECT_EQ(result.error().message, "Unsupported content mode: " + std::to_string(int(mode)));
  }
}

TEST(UIImageResize, FixOrientationAndResizeTurnThePictureUpright) {
  ImagePtr up = kvtest::cornerImage();
  // An upright image comes back as the same object, not a copy.
  EXPECT_EQ(kv::fixOrientation(up), up) << "Up is returned as it is";

  for (const auto& c : kvtest::orientationCases()) {
    SCOPED_TRACE(c.name);
    ImagePtr image = up->withOrientation(c.orientation, 1);
    ImagePtr fixed = kv::fixOrientation(image);
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->orientation(), ImageOrientation::Up);
    EXPECT_EQ(fixed->size(), image->size());
    EXPECT_EQ(kvtest::corners(*fixed), c.shown);

    const gfx::Size twice{image->size().width * 2, image->size().height * 2};
    // Resizing also turns the picture upright: at twice the size its corners show as in
    // fixOrientation.
    ImagePtr resized = kv::resizedImage(image, twice, gfx::InterpolationQuality::None);
    ASSERT_TRUE(resized);
    EXPECT_EQ(resized->size(), twice);
    EXPECT_EQ(kvtest::corners(*resized), c.shown);
  }
}

TEST(UIImageResize, TransformForOrientation) {
  constexpr double pi = std::numbers::pi;
  const gfx::Size size{30, 20};
  auto transform = [&](ImageOrientation o) {
    return kv::transformForOrientation(kvtest::cornerImage()->withOrientation(o), size);
  };
  // Rotations by multiples of pi leave sine and cosine only near zero, so entries are compared
  // within 1e-9.
  auto expectNear = [](gfx::AffineTransform got, gfx::AffineTransform want) {
    for (auto [g, w] : {std::pair{got.a, want.a},
                        {got.b, want.b},
                        {got.c, want.c},
                        {got.d, want.d},
                        {got.tx, want.tx},
                        {got.ty, want.ty}})
      EXPECT_NEAR(g, w, 1e-9);
  };
  using T = gfx::AffineTransform;
  expectNear(transform(ImageOrientation::Up), T::identity());
  expectNear(transform(ImageOrientation::Down), T::identity().translated(30, 20).rotated(pi));
  // For a 30 x 20 size, Left rotates by a quarter turn and shifts by the width, 30. Right turns
  // the other way and shifts by the height, 20. UpMirrored flips x about the width.
  expectNear(transform(ImageOrientation::Left), {0, 1, -1, 0, 30, 0});
  expectNear(transform(ImageOrientation::Right), {0, -1, 1, 0, 0, 20});
  expectNear(transform(ImageOrientation::UpMirrored), {-1, 0, 0, 1, 30, 0});
  expectNear(transform(ImageOrientation::LeftMirrored),
             T::identity().translated(30, 0).rotated(pi / 2).translated(20, 0).scaled(-1, 1));
}

}  // namespace
