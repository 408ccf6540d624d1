// Decoding pictures of every kind a server sends, and the pixel budget of pictures from outside.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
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

// The same file claiming another size in its frame header, for a picture too costly to make
// here that a decoder must refuse from its header alone.
fnd::Data claimingSize(fnd::Data jpeg, int w, int h) {
  for (std::size_t i = 2; i + 9 < jpeg.size(); ++i)
    if (jpeg[i] == 0xff && (jpeg[i + 1] == 0xc0 || jpeg[i + 1] == 0xc2)) {
      jpeg[i + 5] = std::uint8_t(h >> 8), jpeg[i + 6] = std::uint8_t(h);
      jpeg[i + 7] = std::uint8_t(w >> 8), jpeg[i + 8] = std::uint8_t(w);
      return jpeg;
    }
  ADD_FAILURE() << "no frame header";
  return jpeg;
}

// A lossless WebP claiming another size in its bitstream's header (14 bits each of width - 1
// and height - 1 after the signature byte).
fnd::Data losslessClaimingSize(fnd::Data webp, int w, int h) {
  for (std::size_t i = 12; i + 13 < webp.size(); ++i)
    if (std::memcmp(webp.data() + i, "VP8L", 4) == 0 && webp[i + 8] == 0x2f) {
      std::uint32_t bits = webp[i + 9] | std::uint32_t(webp[i + 10]) << 8 | std::uint32_t(webp[i + 11]) << 16 |
                           std::uint32_t(webp[i + 12]) << 24;
      bits = (bits & ~0x0fffffffu) | std::uint32_t(w - 1) | std::uint32_t(h - 1) << 14;
      for (int b = 0; b < 4; ++b) webp[i + 9 + b] = std::uint8_t(bits >> (8 * b));
      return webp;
    }
  ADD_FAILURE() << "no lossless bitstream";
  return webp;
}

// A JPEG larger than the budget comes out scaled down while it is decoded, by the largest of
// libjpeg's eighths that fits, a WebP to the largest size of its shape that fits; a PNG or GIF
// larger than the budget, a JPEG too large even at an eighth, or a picture whose reading holds
// more of the whole than a phone camera's original needs, is refused; the budget is what comes
// out, never more.
TEST(PictureDecode, DecodedSizesKeepToTheBudget) {
  // The budgets of the 320 x 480 and 375 x 667 screens (at scale 2).
  constexpr std::int64_t kSmallScreen = 1920 * 1920, kScreen = 2250 * 2250;
  const fnd::Data jpeg = kvtest::jpegFile(800, 600, kvtest::detailedPixel);
  const fnd::Data oddJpeg = kvtest::jpegFile(1001, 999, kvtest::detailedPixel);
  const fnd::Data progressive = kvtest::jpegFile(800, 600, kvtest::detailedPixel, {.progressive = true});
  // All of its coefficients are kept while it is read: 18 MB for these 6 million pixels.
  const fnd::Data bigProgressive = kvtest::jpegFile(3000, 2000, kvtest::detailedPixel, {.progressive = true});
  // A phone camera's progressive original (4:2:0: 37 MB of coefficients), and one at 4:4:4 (24 MB).
  const fnd::Data phoneProgressive = kvtest::jpegFile(4032, 3024, kvtest::detailedPixel, {.progressive = true});
  const fnd::Data fullColourProgressive = kvtest::jpegFile(2000, 2000, kvtest::detailedPixel,
                                                           {.progressive = true, .halfColour = false});
  // 432 MB of coefficients at 4:2:0, and 120 MB for 20 megapixels at 4:4:4; 24 megapixels at 4:2:0 need 72.
  const fnd::Data hugeProgressive = claimingSize(progressive, 12000, 12000);
  const fnd::Data fullColourLarge = claimingSize(fullColourProgressive, 5000, 4000);
  const fnd::Data bigWebp = kvtest::webpFile(3000, 2000, kvtest::detailedPixel);
  // Read whole before it is scaled: 256 MB of pixels.
  const fnd::Data hugeLossless = losslessClaimingSize(kvtest::webpFile(30, 20, kvtest::detailedPixel, true), 8000,
                                                      8000);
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
      {"progressive jpeg to an eighth, its coefficients many times the budget",
       bigProgressive,
       500 * 375,
       {Size{375, 250}}},
      {"progressive jpeg whole", bigProgressive, 0, {Size{3000, 2000}}},
      {"phone's progressive original, small screen", phoneProgressive, kSmallScreen, {Size{2016, 1512}}},
      {"phone's progressive original", phoneProgressive, kScreen, {Size{2520, 1890}}},
      {"4:4:4 progressive over the small screen's budget", fullColourProgressive, kSmallScreen, {Size{1750, 1750}}},
      {"4:4:4 progressive within the budget", fullColourProgressive, kScreen, {Size{2000, 2000}}},
      {"huge progressive jpeg, small screen", hugeProgressive, kSmallScreen, {std::nullopt, kTooLarge}},
      {"huge progressive jpeg", hugeProgressive, kScreen, {std::nullopt, kTooLarge}},
      {"20 MP progressive at 4:4:4", fullColourLarge, kScreen, {std::nullopt, kTooLarge}},
      {"cmyk jpeg to a half", cmyk, 400 * 300, {Size{400, 300}}},
      {"png at the budget", pngFile, 300 * 200, {Size{300, 200}}},
      {"png over", pngFile, 300 * 200 - 1, {std::nullopt, kTooLarge}},
      {"gif at the budget", gif, 300 * 200, {Size{300, 200}}},
      {"gif over", gif, 300 * 200 - 1, {std::nullopt, kTooLarge}},
      {"gif's screen over though its frame fits", gifOnScreen, 20 * 20, {std::nullopt, kTooLarge}},
      {"webp at the budget", webp, 300 * 200, {Size{300, 200}}},
      {"webp a pixel over", webp, 300 * 200 - 1, {Size{299, 199}}},
      {"webp to a quarter", webp, 150 * 100, {Size{150, 100}}},
      {"big webp, small screen", bigWebp, kSmallScreen, {Size{2351, 1567}}},
      {"big webp", bigWebp, kScreen, {Size{2755, 1837}}},
      {"big webp whole", bigWebp, 0, {Size{3000, 2000}}},
      {"huge lossless webp", hugeLossless, kScreen, {std::nullopt, kTooLarge}},
      {"animated webp at the budget", animated, 300 * 200, {Size{300, 200}}},
      {"animated webp over", animated, 300 * 200 - 1, {Size{299, 199}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome got = decodeWithin(c.bytes, c.maxPixels);
    EXPECT_EQ(got.error, c.want.error);
    EXPECT_EQ(got.size.has_value(), c.want.size.has_value());
    if (got.size && c.want.size) {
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
// animation; whole and scaled) and CMYK JPEGs (plain, and Adobe's inverted ones) show their own
// colours.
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
    std::int64_t maxPixels = 0;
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
      {"webp, lossy, scaled to half",
       kvtest::webpFile(40, 30, halves(red, blue, 40)),
       {20, 15},
       12,
       {{1, 1, red}, {18, 13, blue}},
       20 * 15},
      {"webp, lossless with alpha, scaled to half",
       kvtest::webpFile(40, 30, halves(halfRed, kClear, 40), true),
       {20, 15},
       2,
       {{1, 1, halfRed}, {18, 13, kClear}},
       20 * 15},
      {"webp, animated, the first frame scaled to half",
       kvtest::animatedWebpFile(40, 30, {halves(red, blue, 40), halves(green, green, 40)}),
       {20, 15},
       2,
       {{1, 1, red}, {18, 13, blue}},
       20 * 15},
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
    auto decoded = Image::decode(span(c.bytes), 1, c.maxPixels);
    EXPECT_TRUE(decoded.ok()) << decoded.error().message;
    if (!decoded) continue;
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
