// The box convolution: hand-worked tables, the edge extension against a direct sum, padded
// rows, refused arguments, and the image form with premultiplied pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "platform/graphics/bitmap_context.h"
#include "platform/graphics/box_convolve.h"

namespace {

using gfx::PixelBuffer;

// A w x h bitmap with `pad` spare bytes at the end of every row (filled with 0xEE).
struct PaddedBitmap {
  PaddedBitmap(int w, int h, size_t pad = 0) : w(w), h(h), rowBytes(size_t(w) * 4 + pad), bytes(rowBytes * h, 0xEE) {}
  PixelBuffer buffer() { return {bytes.data(), w, h, rowBytes}; }
  uint8_t& at(int x, int y, int c) { return bytes[rowBytes * y + size_t(x) * 4 + c]; }
  int w, h;
  size_t rowBytes;
  std::vector<uint8_t> bytes;
};

// The filter as defined: per pixel the rounded mean of the box, samples clamped into the picture.
PaddedBitmap directBox(PaddedBitmap& src, int kw, int kh) {
  PaddedBitmap out(src.w, src.h);
  for (int y = 0; y < src.h; ++y)
    for (int x = 0; x < src.w; ++x)
      for (int c = 0; c < 4; ++c) {
        long sum = 0;
        for (int j = -kh / 2; j <= kh / 2; ++j)
          for (int i = -kw / 2; i <= kw / 2; ++i)
            sum += src.at(std::clamp(x + i, 0, src.w - 1), std::clamp(y + j, 0, src.h - 1), c);
        const long n = long(kw) * kh;
        out.at(x, y, c) = uint8_t((sum + n / 2) / n);
      }
  return out;
}

TEST(BoxConvolve, HandWorkedTables) {
  // Channel 0 of a 3 x 2 picture; channel 1 constant, channel 2 a ramp, channel 3 opaque.
  PaddedBitmap src(3, 2);
  const int r[2][3] = {{0, 30, 60}, {90, 120, 255}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      src.at(x, y, 0) = uint8_t(r[y][x]);
      src.at(x, y, 1) = 7;
      src.at(x, y, 2) = uint8_t(x * 100);
      src.at(x, y, 3) = 255;
    }

  struct Case {
    int kw, kh;
    int channel0[2][3];
    int channel2[2][3];
  };
  const Case cases[] = {
      // 3 x 3: corner (0, 0) sees rows 0, 0, 1 and columns 0, 0, 1: (2 x 30 + 300) / 9 = 40;
      // (1, 0): (2 x 90 + 465) / 9 = 71.67 -> 72; (2, 1): (150 + 2 x 630) / 9 = 156.67 -> 157.
      {3, 3, {{40, 72, 103}, {70, 113, 157}}, {{33, 100, 167}, {33, 100, 167}}},
      // 3 x 1: rows stay apart; (0 + 0 + 30) / 3 = 10, (30 + 60 + 60) / 3 = 50.
      {3, 1, {{10, 30, 50}, {100, 155, 210}}, {{33, 100, 167}, {33, 100, 167}}},
      // 1 x 3: columns only; (0 + 0 + 90) / 3 = 30, (0 + 90 + 90) / 3 = 60.
      {1, 3, {{30, 60, 125}, {60, 90, 190}}, {{0, 100, 200}, {0, 100, 200}}},
      // 5 x 1 is wider than the picture: (0, 0) sums 0, 0, 0, 30, 60 -> 18.
      {5, 1, {{18, 30, 42}, {129, 162, 195}}, {{60, 100, 140}, {60, 100, 140}}},
      // 1 x 1 copies.
      {1, 1, {{0, 30, 60}, {90, 120, 255}}, {{0, 100, 200}, {0, 100, 200}}},
  };
  for (const Case& k : cases) {
    PaddedBitmap dst(3, 2);
    ASSERT_TRUE(gfx::boxConvolve(src.buffer(), dst.buffer(), k.kw, k.kh).ok());
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        SCOPED_TRACE(testing::Message() << k.kw << "x" << k.kh << " at " << x << "," << y);
        EXPECT_EQ(dst.at(x, y, 0), k.channel0[y][x]);
        EXPECT_EQ(dst.at(x, y, 1), 7);
        EXPECT_EQ(dst.at(x, y, 2), k.channel2[y][x]);
        EXPECT_EQ(dst.at(x, y, 3), 255);
      }
  }
}

TEST(BoxConvolve, EdgeExtensionMatchesTheDirectSumForAnyBox) {
  std::mt19937 random(7);
  PaddedBitmap src(13, 9, 12);
  for (int y = 0; y < src.h; ++y)
    for (int x = 0; x < src.w; ++x)
      for (int c = 0; c < 4; ++c) src.at(x, y, c) = uint8_t(random());
  // Boxes smaller than, equal to and far larger than the picture, square and not.
  for (auto [kw, kh] :
       std::vector<std::pair<int, int>>{{3, 3}, {5, 3}, {1, 7}, {13, 9}, {21, 1}, {101, 101}, {4001, 3}}) {
    PaddedBitmap dst(13, 9, 8);
    ASSERT_TRUE(gfx::boxConvolve(src.buffer(), dst.buffer(), kw, kh).ok());
    PaddedBitmap want = directBox(src, kw, kh);
    int wrong = 0;
    for (int y = 0; y < src.h; ++y)
      for (int x = 0; x < src.w; ++x)
        for (int c = 0; c < 4; ++c) wrong += dst.at(x, y, c) != want.at(x, y, c);
    EXPECT_EQ(wrong, 0) << kw << " x " << kh;
    for (int y = 0; y < dst.h; ++y)
      for (size_t i = size_t(dst.w) * 4; i < dst.rowBytes; ++i)
        ASSERT_EQ(dst.bytes[dst.rowBytes * y + i], 0xEE) << "row padding is left alone";
  }
}

// The same filter in 64 bits, a window sliding along each row and then down each column, edge
// pixels clamped: fast enough for pictures large enough to be split into bands and for boxes
// far larger than the picture.
PaddedBitmap slidingBox(PaddedBitmap& src, int kw, int kh) {
  const int w = src.w, h = src.h, rx = kw / 2, ry = kh / 2;
  auto clampX = [&](int64_t x) { return int(std::clamp<int64_t>(x, 0, w - 1)); };
  auto clampY = [&](int64_t y) { return int(std::clamp<int64_t>(y, 0, h - 1)); };
  std::vector<int64_t> rows(size_t(w) * h * 4);
  auto rowSum = [&](int x, int y, int c) -> int64_t& { return rows[(size_t(y) * w + x) * 4 + c]; };
  for (int y = 0; y < h; ++y)
    for (int c = 0; c < 4; ++c) {
      int64_t sum = 0;
      for (int64_t i = -rx; i <= rx; ++i) sum += src.at(clampX(i), y, c);
      for (int x = 0; x < w; ++x) {
        rowSum(x, y, c) = sum;
        sum += src.at(clampX(int64_t(x) + rx + 1), y, c) - src.at(clampX(int64_t(x) - rx), y, c);
      }
    }
  PaddedBitmap out(w, h);
  const int64_t n = int64_t(kw) * kh;
  for (int x = 0; x < w; ++x)
    for (int c = 0; c < 4; ++c) {
      int64_t sum = 0;
      for (int64_t j = -ry; j <= ry; ++j) sum += rowSum(x, clampY(j), c);
      for (int y = 0; y < h; ++y) {
        out.at(x, y, c) = uint8_t((sum + n / 2) / n);
        sum += rowSum(x, clampY(int64_t(y) + ry + 1), c) - rowSum(x, clampY(int64_t(y) - ry), c);
      }
    }
  return out;
}

TEST(BoxConvolve, EveryPathMatchesASlidingSum) {
  struct Case {
    int w, h;
    size_t srcPad, dstPad;
    int kw, kh;
  };
  const Case cases[] = {
      // Single pixels, rows and columns, the box larger than the picture.
      {1, 1, 0, 0, 3, 3},
      {1, 1, 4, 0, 101, 5},
      {37, 1, 0, 8, 9, 9},
      {37, 1, 0, 0, 201, 1},
      {1, 70000, 0, 4, 1, 41},  // tall enough to be split into bands
      {1, 70000, 8, 0, 7, 301},
      // A picture split into bands, padded rows on both sides; boxes smaller and larger than a
      // band, wider than the picture, and areas and heights on both sides of the limits of
      // each way of summing and dividing.
      {331, 397, 12, 4, 3, 3},
      {331, 397, 12, 4, 5, 31},
      {331, 397, 0, 20, 31, 5},
      {331, 397, 12, 4, 81, 81},
      {331, 397, 12, 0, 127, 129},  // 16383 pixels
      {331, 397, 0, 4, 129, 131},   // 16899
      {331, 397, 4, 12, 1, 257},    // 16-bit column sums up to 257 rows
      {331, 397, 4, 12, 3, 259},
      {331, 397, 4, 12, 131, 259},
      {331, 397, 0, 0, 801, 3},    // wider than twice the picture
      {331, 397, 8, 8, 335, 201},  // a little wider than the picture, taller than a band
      // Boxes so much taller than a band that bands start from sums of blocks of rows.
      {2048, 160, 4, 0, 3, 201},
      {256, 1000, 0, 4, 5, 601},
      // Areas beyond the vectorised divisions (about 11.8 million) and beyond 32-bit sums.
      {9, 7, 4, 0, 3451, 3451},
      {9, 7, 0, 4, 4101, 4101},
  };
  std::mt19937 random(11);
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.w << "x" << k.h << " box " << k.kw << "x" << k.kh);
    PaddedBitmap src(k.w, k.h, k.srcPad), dst(k.w, k.h, k.dstPad);
    for (int y = 0; y < src.h; ++y)
      for (int x = 0; x < src.w; ++x)
        for (int c = 0; c < 4; ++c) src.at(x, y, c) = uint8_t(random());
    ASSERT_TRUE(gfx::boxConvolve(src.buffer(), dst.buffer(), k.kw, k.kh).ok());
    PaddedBitmap want = slidingBox(src, k.kw, k.kh);
    int wrong = 0;
    for (int y = 0; y < src.h; ++y)
      for (int x = 0; x < src.w; ++x)
        for (int c = 0; c < 4; ++c) wrong += dst.at(x, y, c) != want.at(x, y, c);
    EXPECT_EQ(wrong, 0);
    for (int y = 0; y < dst.h; ++y)
      for (size_t i = size_t(dst.w) * 4; i < dst.rowBytes; ++i)
        ASSERT_EQ(dst.bytes[dst.rowBytes * y + i], 0xEE) << "row padding is left alone";
  }
}

TEST(BoxConvolve, RoundsEveryBoxSumExactly) {
  // A one-row ramp under a one-row box: each step right raises the box sum by one, so the four
  // channels (ramps from 0, 64, 128 and 192 up to 255) pass every sum from 0 to 255 x area,
  // halves included. Areas on both sides of the change of division at 2^14.
  for (int kw : {3, 6561, 16383, 16385}) {
    SCOPED_TRACE(kw);
    const int w = 65 * kw;
    PaddedBitmap src(w, 1), dst(w, 1);
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) src.at(x, 0, c) = uint8_t(std::min(255, 64 * c + x / kw));
    ASSERT_TRUE(gfx::boxConvolve(src.buffer(), dst.buffer(), kw, 1).ok());
    int wrong = 0;
    for (int c = 0; c < 4; ++c) {
      int64_t sum = 0;  // of the box around x = 0, edge extended
      for (int i = -kw / 2; i <= kw / 2; ++i) sum += src.at(std::max(i, 0), 0, c);
      for (int x = 0; x < w; ++x) {
        wrong += dst.at(x, 0, c) != (sum + kw / 2) / kw;
        sum += src.at(std::min(x + kw / 2 + 1, w - 1), 0, c) - src.at(std::max(x - kw / 2, 0), 0, c);
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(BoxConvolve, HugeBoxesSumWithoutOverflow) {
  // 255 everywhere under a box whose sum no longer fits 32 bits (4101 x 4101 x 255 plus the
  // rounding half): still 255.
  PaddedBitmap src(2, 2), dst(2, 2);
  std::fill(src.bytes.begin(), src.bytes.end(), 255);
  ASSERT_TRUE(gfx::boxConvolve(src.buffer(), dst.buffer(), 4101, 4101).ok());
  for (uint8_t b : dst.bytes) EXPECT_EQ(b, 255);
}

TEST(BoxConvolve, RefusesBadArgumentsAndLeavesTheDestination) {
  PaddedBitmap src(4, 3), dst(4, 3), small(3, 3);
  const PixelBuffer ok = src.buffer();
  struct Case {
    const char* what;
    PixelBuffer from, to;
    int kw, kh;
    long code;
  };
  PixelBuffer noData = ok;
  noData.data = nullptr;
  PixelBuffer shortRows = ok;
  shortRows.rowBytes = 15;
  PixelBuffer empty = ok;
  empty.height = 0;
  const Case cases[] = {
      {"even width", ok, dst.buffer(), 4, 3, gfx::kBoxConvolveInvalidKernelSize},
      {"even height", ok, dst.buffer(), 3, 2, gfx::kBoxConvolveInvalidKernelSize},
      {"zero", ok, dst.buffer(), 0, 1, gfx::kBoxConvolveInvalidKernelSize},
      {"negative", ok, dst.buffer(), -3, 3, gfx::kBoxConvolveInvalidKernelSize},
      {"no data", noData, dst.buffer(), 3, 3, gfx::kBoxConvolveInvalidBuffer},
      {"short rows", shortRows, dst.buffer(), 3, 3, gfx::kBoxConvolveInvalidBuffer},
      {"empty", ok, empty, 3, 3, gfx::kBoxConvolveInvalidBuffer},
      {"sizes differ", ok, small.buffer(), 3, 3, gfx::kBoxConvolveSizeMismatch},
      {"in place", ok, ok, 3, 3, gfx::kBoxConvolveBuffersOverlap},
  };
  for (const Case& k : cases) {
    const auto before = dst.bytes;
    const auto status = gfx::boxConvolve(k.from, k.to, k.kw, k.kh);
    ASSERT_FALSE(status.ok()) << k.what;
    EXPECT_EQ(status.error().code, k.code) << k.what;
    EXPECT_EQ(status.error().domain, "gfx.boxConvolve");
    EXPECT_EQ(dst.bytes, before) << k.what;
  }
  // Buffers whose memory ranges overlap are refused even when their pixels interleave (the
  // left and right halves of one bitmap).
  PaddedBitmap big(8, 3);
  const PixelBuffer left{big.bytes.data(), 4, 3, big.rowBytes};
  const PixelBuffer right{big.bytes.data() + 16, 4, 3, big.rowBytes};
  EXPECT_EQ(gfx::boxConvolve(left, right, 3, 3).error().code, gfx::kBoxConvolveBuffersOverlap);
}

TEST(BoxConvolve, BlurredImageKeepsScaleOrientationAndPremultipliedPixels) {
  // Left half opaque red, right half transparent, at scale 2 and turned.
  auto bitmap = gfx::BitmapContext::create({10, 4}, 2);
  ASSERT_TRUE(bitmap.ok());
  bitmap->context().setFillColor(gfx::Color::rgb(255, 0, 0));
  bitmap->context().fillRect({0, 0, 5, 4});
  const gfx::ImagePtr image = bitmap->image()->withOrientation(gfx::ImageOrientation::Right);

  auto blurred = gfx::boxBlurredImage(*image, 5, 3);
  ASSERT_TRUE(blurred.ok());
  const gfx::Image& b = **blurred;
  EXPECT_EQ(b.scale(), 2);
  EXPECT_EQ(b.orientation(), gfx::ImageOrientation::Right);
  EXPECT_EQ(b.pixelWidth(), 20);
  EXPECT_EQ(b.pixelHeight(), 8);
  // Far from the edge it is as it was; at the edge red fades out (not to black: premultiplied
  // samples blur into pure red at falling alpha).
  EXPECT_EQ(b.pixel(0, 4), (gfx::RGBA{255, 0, 0, 255}));
  EXPECT_EQ(b.pixel(19, 4).a, 0);
  const gfx::RGBA edge = b.pixel(10, 4);
  EXPECT_GT(edge.a, 60);
  EXPECT_LT(edge.a, 200);
  EXPECT_GE(edge.r, 250);
  EXPECT_EQ(edge.g, 0);
  // Each pass is one convolution of the last one's result, stored samples compared.
  auto stored = [](const gfx::Image& from, PaddedBitmap& to) {
    cairo_surface_flush(from.surface());
    const uint8_t* data = cairo_image_surface_get_data(from.surface());
    const int stride = cairo_image_surface_get_stride(from.surface());
    for (int y = 0; y < to.h; ++y) std::memcpy(&to.at(0, y, 0), data + size_t(stride) * y, size_t(to.w) * 4);
  };
  PaddedBitmap expected(20, 8), next(20, 8), got(20, 8);
  stored(*image, expected);
  for (int passes = 1; passes <= 3; ++passes) {
    ASSERT_TRUE(gfx::boxConvolve(expected.buffer(), next.buffer(), 5, 5).ok());
    std::swap(expected, next);
    auto result = gfx::boxBlurredImage(*image, 5, passes);
    ASSERT_TRUE(result.ok());
    stored(**result, got);
    EXPECT_EQ(got.bytes, expected.bytes) << passes << " passes";
  }
  // The picture itself is unchanged, and no passes give the same pixels.
  EXPECT_EQ(image->pixel(10, 4).a, 0);
  auto copy = gfx::boxBlurredImage(*image, 9, 0);
  ASSERT_TRUE(copy.ok());
  for (int x = 0; x < 20; ++x) EXPECT_EQ((*copy)->pixel(x, 4), image->pixel(x, 4));
}

// Blurring again into a blur shown before: only once nobody holds it, and to the same pixels
// a fresh blur gives.
TEST(BoxConvolve, BlurredImageReusesASpareOnlyWhenNobodyHoldsIt) {
  auto picture = [](int seed) {
    auto bitmap = gfx::BitmapContext::create({40, 30}, 1);
    std::mt19937 random(seed);
    for (int i = 0; i < 20; ++i) {
      bitmap->context().setFillColor(gfx::Color::rgb(random() % 256, random() % 256, random() % 256));
      bitmap->context().fillRect({double(random() % 36), double(random() % 26), 5, 4});
    }
    return bitmap->image();
  };
  auto bytes = [](const gfx::Image& image) {
    const uint8_t* data = cairo_image_surface_get_data(image.surface());
    return std::vector<uint8_t>(data, data + cairo_image_surface_get_stride(image.surface()) * image.pixelHeight());
  };
  const gfx::ImagePtr a = picture(1), b = picture(2);
  const auto blurredA = bytes(**gfx::boxBlurredImage(*a, 5, 3)), blurredB = bytes(**gfx::boxBlurredImage(*b, 5, 3));
  std::vector<uint8_t> scratch;

  gfx::ImagePtr first = *gfx::boxBlurredImage(*a, 5, 3, nullptr, &scratch);
  gfx::ImagePtr held = first;
  gfx::ImagePtr second = *gfx::boxBlurredImage(*b, 5, 3, std::move(first), &scratch);
  EXPECT_NE(second->surface(), held->surface());
  EXPECT_EQ(bytes(*held), blurredA) << "a blur someone holds never changes";
  EXPECT_EQ(bytes(*second), blurredB);

  cairo_surface_t* pixels = held->surface();
  gfx::ImagePtr third = *gfx::boxBlurredImage(*b, 5, 3, std::exchange(held, nullptr), &scratch);
  EXPECT_EQ(third->surface(), pixels) << "a blur let go is written into again";
  EXPECT_EQ(bytes(*third), blurredB);
}

}  // namespace
