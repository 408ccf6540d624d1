// Decoding pictures of every kind a server sends, and the pixel budget of pictures from outside.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/image.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/picture_files.h"

// Named (not anonymous): the folder's files are compiled together.
namespace picture_decode {

using gfx::Image;
using gfx::RGBA;
using kvtest::JpegInk;

constexpr RGBA kClear{0, 0, 0, 0};

std::span<const std::uint8_t> span(const fnd::Data& d) { return {d.data(), d.size()}; }
fnd::Data bytesOf(std::string_view text) { return fnd::Data(std::vector<std::uint8_t>(text.begin(), text.end())); }

fnd::Data png(int w, int h) { return *kvtest::paintedImage(w, h, kvtest::detailedPixel)->pngData(); }

// Red left half, blue right half, or the given colours.
kvtest::Paint halves(RGBA left = kvtest::kRed, RGBA right = kvtest::kBlue, int w = 0) {
  return [=](int x, int) { return x < w / 2 ? left : right; };
}

struct Size {
  int w, h;
  friend bool operator==(const Size&, const Size&) = default;
  friend void PrintTo(const Size& s, std::ostream* os) { *os << s.w << "x" << s.h; }
};

// What decoding gives within `maxPixels`: the stored size, or the error's code.
struct Outcome {
  std::optional<Size> size;
  long error = 0;
};

Outcome decodeWithin(const fnd::Data& bytes, std::int64_t maxPixels) {
  auto decoded = Image::decode(span(bytes), 1, maxPixels);
  if (!decoded) return {std::nullopt, decoded.error().code};
  return {Size{(*decoded)->pixelWidth(), (*decoded)->pixelHeight()}, 0};
}

// A JPEG larger than the budget comes out scaled down while it is decoded, by the largest of
// libjpeg's eighths that fits; a picture of another kind larger than the budget, or a JPEG too
// large even at an eighth, is refused; the budget is what comes out, never more.
TEST(PictureDecode, DecodedSizesKeepToTheBudget) {
  const fnd::Data jpeg = kvtest::jpegFile(800, 600, kvtest::detailedPixel);
  const fnd::Data oddJpeg = kvtest::jpegFile(1001, 999, kvtest::detailedPixel);
  const fnd::Data progressive = kvtest::jpegFile(800, 600, kvtest::detailedPixel, {.progressive = true});
  // All of its coefficients are kept while it is read: 18 MB for these 6 million pixels.
  const fnd::Data bigProgressive = kvtest::jpegFile(3000, 2000, kvtest::detailedPixel, {.progressive = true});
  const fnd::Data cmyk = kvtest::jpegFile(800, 600, kvtest::detailedPixel, {.ink = JpegInk::AdobeCMYK});
  const fnd::Data pngFile = png(300, 200);
  const fnd::Data gif = kvtest::gifFile(300, 200, {{0, 0, 300, 200, kvtest::detailedPixel}});
  // A small first frame on a large screen: the screen is the picture.
  const fnd::Data gifOnScreen = kvtest::gifFile(300, 200, {{10, 10, 20, 20, kvtest::detailedPixel}});
  const fnd::Data webp = kvtest::webpFile(300, 200, kvtest::detailedPixel);
  const fnd::Data animated = kvtest::animatedWebpFile(300, 200, {kvtest::detailedPixel, halves()});
  constexpr long kTooLarge = gfx::kImageTooLarge;

  const struct {
    const char* name;
    const fnd::Data& bytes;
    std::int64_t maxPixels;
    Outcome want;
  } cases[] = {
      {"jpeg, no budget", jpeg, 0, {Size{800, 600}}},
      {"jpeg at the budget", jpeg, 800 * 600, {Size{800, 600}}},
      {"jpeg a pixel over: 7/8", jpeg, 800 * 600 - 1, {Size{700, 525}}},
      {"jpeg to a quarter", jpeg, 200 * 150, {Size{200, 150}}},
      {"jpeg to an eighth", jpeg, 100 * 75, {Size{100, 75}}},
      {"jpeg over even at an eighth", jpeg, 100 * 75 - 1, {std::nullopt, kTooLarge}},
      {"odd jpeg rounds up: 3/8", oddJpeg, 200000, {Size{376, 375}}},
      {"progressive jpeg to a quarter", progressive, 200 * 150, {Size{200, 150}}},
      {"progressive jpeg beyond its working memory", bigProgressive, 500 * 375, {std::nullopt, kTooLarge}},
      {"progressive jpeg whole", bigProgressive, 0, {Size{3000, 2000}}},
      {"cmyk jpeg to a half", cmyk, 400 * 300, {Size{400, 300}}},
      {"png at the budget", pngFile, 300 * 200, {Size{300, 200}}},
      {"png over", pngFile, 300 * 200 - 1, {std::nullopt, kTooLarge}},
      {"gif at the budget", gif, 300 * 200, {Size{300, 200}}},
      {"gif over", gif, 300 * 200 - 1, {std::nullopt, kTooLarge}},
      {"gif's screen over though its frame fits", gifOnScreen, 20 * 20, {std::nullopt, kTooLarge}},
      {"webp at the budget", webp, 300 * 200, {Size{300, 200}}},
      {"webp over", webp, 300 * 200 - 1, {std::nullopt, kTooLarge}},
      {"animated webp at the budget", animated, 300 * 200, {Size{300, 200}}},
      {"animated webp over", animated, 300 * 200 - 1, {std::nullopt, kTooLarge}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome got = decodeWithin(c.bytes, c.maxPixels);
    EXPECT_EQ(got.error, c.want.error);
    ASSERT_EQ(got.size.has_value(), c.want.size.has_value());
    if (got.size) {
      EXPECT_EQ(*got.size, *c.want.size);
    }
  }
}

void expectNear(RGBA got, RGBA want, int tolerance) {
  EXPECT_NEAR(got.r, want.r, tolerance) << kvtest::describe(got);
  EXPECT_NEAR(got.g, want.g, tolerance) << kvtest::describe(got);
  EXPECT_NEAR(got.b, want.b, tolerance) << kvtest::describe(got);
  EXPECT_NEAR(got.a, want.a, tolerance) << kvtest::describe(got);
}

// GIF (its first frame, placed on its screen), WebP (still, with alpha, the first frame of an
// animation) and CMYK JPEGs (plain, and Adobe's inverted ones) show their own colours.
TEST(PictureDecode, EveryKindShowsItsColours) {
  const RGBA olive{153, 153, 0, 255}, halfRed{255, 0, 0, 128};
  const auto red = kvtest::kRed, blue = kvtest::kBlue, green = kvtest::kGreen;
  struct Probe {
    int x, y;
    RGBA colour;
  };
  const struct {
    const char* name;
    fnd::Data bytes;
    Size size;
    int tolerance;
    std::vector<Probe> probes;
  } cases[] = {
      {"gif, first frame only",
       kvtest::gifFile(40, 30, {{0, 0, 40, 30, halves(red, blue, 40)}, {0, 0, 40, 30, halves(green, green, 40)}}),
       {40, 30},
       0,
       {{0, 0, red}, {39, 29, blue}}},
      {"gif, interlaced",
       kvtest::gifFile(40, 30, {{0, 0, 40, 30, [&](int, int y) { return y < 15 ? red : olive; }, true}}),
       {40, 30},
       0,
       {{5, 0, red}, {5, 14, red}, {5, 15, olive}, {5, 29, olive}}},
      {"gif, a frame inside its screen, with a transparent colour",
       kvtest::gifFile(40, 30, {{10, 5, 20, 10, [&](int x, int) { return x < 10 ? red : kClear; }}}),
       {40, 30},
       0,
       {{0, 0, kClear}, {10, 5, red}, {19, 14, red}, {20, 5, kClear}, {39, 29, kClear}}},
      {"webp, lossy", kvtest::webpFile(40, 30, halves(red, blue, 40)), {40, 30}, 12, {{2, 2, red}, {37, 27, blue}}},
      {"webp, lossless with alpha",
       kvtest::webpFile(40, 30, halves(halfRed, kClear, 40), true),
       {40, 30},
       2,
       {{2, 2, halfRed}, {37, 27, kClear}}},
      {"webp, animated: the first frame",
       kvtest::animatedWebpFile(40, 30, {halves(red, blue, 40), halves(green, green, 40)}),
       {40, 30},
       0,
       {{2, 2, red}, {37, 27, blue}}},
      {"cmyk jpeg",
       kvtest::jpegFile(40, 32, halves(red, olive, 40), {.ink = JpegInk::CMYK}),
       {40, 32},
       12,
       {{2, 2, red}, {37, 29, olive}}},
      {"adobe's inverted cmyk jpeg",
       kvtest::jpegFile(40, 32, halves(red, olive, 40), {.ink = JpegInk::AdobeCMYK}),
       {40, 32},
       12,
       {{2, 2, red}, {37, 29, olive}}},
      {"adobe's ycck jpeg",
       kvtest::jpegFile(40, 32, halves(red, olive, 40), {.ink = JpegInk::AdobeYCCK}),
       {40, 32},
       12,
       {{2, 2, red}, {37, 29, olive}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto decoded = Image::decode(span(c.bytes));
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    const Image& image = **decoded;
    EXPECT_EQ((Size{image.pixelWidth(), image.pixelHeight()}), c.size);
    for (const Probe& p : c.probes) {
      SCOPED_TRACE("at " + std::to_string(p.x) + "," + std::to_string(p.y));
      expectNear(image.pixel(p.x, p.y), p.colour, c.tolerance);
    }
  }
}

// Broken GIFs and WebPs are clear errors, as broken PNGs and JPEGs are.
TEST(PictureDecode, BrokenGifsAndWebpsAreClearErrors) {
  const fnd::Data gif = kvtest::gifFile(40, 30, {{0, 0, 40, 30, kvtest::detailedPixel}});
  const fnd::Data webp = kvtest::webpFile(40, 30, kvtest::detailedPixel);
  const auto half = [](fnd::Data d) { return d.resize(d.size() / 2), d; };
  // A screen and nothing on it: the header, the palette, the trailer.
  const fnd::Data emptyGif = kvtest::gifFile(40, 30, {});
  const struct {
    const char* name;
    fnd::Data bytes;
    const char* message;
  } cases[] = {
      {"half a gif", half(gif), "GIF"},
      {"a gif without a picture", emptyGif, "no picture"},
      {"a gif signature only", bytesOf("GIF89a"), "GIF"},
      {"half a webp", half(webp), "WebP"},
      {"a webp header only", fnd::Data(std::vector<std::uint8_t>(webp.begin(), webp.begin() + 16)), "WebP"},
      {"something else", bytesOf("<html>"), "not a PNG, JPEG, GIF or WebP image"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto decoded = Image::decode(span(c.bytes));
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.error().domain, gfx::kImageErrorDomain);
    EXPECT_NE(decoded.error().message.find(c.message), std::string::npos) << decoded.error().message;
  }
}

}  // namespace picture_decode
