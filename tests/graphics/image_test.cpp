/*
 * Checks Image encoding and decoding: PNG in both compression modes, and JPEG with EXIF
 * orientation in either byte order. Also covers the messages for bad data, orientation when made
 * upright or drawn, cropping, scaling, solid-colour images, merging, and looking up bundled images
 * by name and device scale. Helpers build pixel images and compare raw Cairo surface bytes.
 * NamedImageTest writes a scratch bundle in SetUp, points the environment at it, and sets device
 * scale 2 in TearDown.
 */
#include "platform/graphics/image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "platform/foundation/environment.h"
#include "platform/graphics/bitmap_context.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/test_env.h"

namespace {

using gfx::Image;
using gfx::ImageOrientation;
using gfx::ImagePtr;
using gfx::RGBA;
using kvtest::kBlue;
using kvtest::kGreen;
using kvtest::kRed;
using kvtest::kWhite;

// Copies encoded Data into a byte vector that can be edited or passed to decode.
std::vector<uint8_t> bytes(const fnd::Data& d) { return {d.begin(), d.end()}; }

// Compares each channel within tolerance and prints the pixel actually read when a check fails.
void expectNear(RGBA got, RGBA want, int tolerance) {
  EXPECT_NEAR(got.r, want.r, tolerance) << kvtest::describe(got);
  EXPECT_NEAR(got.g, want.g, tolerance) << kvtest::describe(got);
  EXPECT_NEAR(got.b, want.b, tolerance) << kvtest::describe(got);
  EXPECT_NEAR(got.a, want.a, tolerance) << kvtest::describe(got);
}

// A JPEG with an APP1 EXIF block carrying `orientation`, spliced in right after SOI the way
// cameras write it.
std::vector<uint8_t> withExifOrientation(std::vector<uint8_t> jpeg, int orientation, bool littleEndian) {
  std::vector<uint8_t> tiff = littleEndian
                                  ? std::vector<uint8_t>{'I',  'I',  42, 0, 8, 0, 0, 0,  // header
                                                         2,    0,                        // two entries
                                                         0x0f, 0x01, 2,  0, 1, 0, 0, 0, 'X',
                                                         0,    0,    0,  // Make
                                                         0x12, 0x01, 3,  0, 1, 0, 0, 0, uint8_t(orientation),
                                                         0,    0,    0,  0, 0, 0, 0}
                                  : std::vector<uint8_t>{'M', 'M', 0,    42,   0, 0, 0,    8,
                                                         0,   2,   0x01, 0x0f, 0, 2, 0,    0,
                                                         0,   1,   'X',  0,    0, 0, 0x01, 0x12,
                                                         0,   3,   0,    0,    0, 1, 0,    uint8_t(orientation),
                                                         0,   0,   0,    0,    0, 0};
  std::vector<uint8_t> payload{'E', 'x', 'i', 'f', 0, 0};
  payload.insert(payload.end(), tiff.begin(), tiff.end());
  // A JPEG segment's length field counts its own two bytes plus the payload, but not the marker.
  // It is written big-endian after the APP1 marker.
  const size_t length = payload.size() + 2;
  std::vector<uint8_t> segment{0xff, 0xe1, uint8_t(length >> 8), uint8_t(length & 0xff)};
  segment.insert(segment.end(), payload.begin(), payload.end());
  jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
  return jpeg;
}

// A picture with detail in it, so JPEG quality shows in the byte count.
ImagePtr gradient(int w, int h) {
  // Channels built from x, y and x*y wrap modulo 256, so neighbouring pixels differ and compress
  // poorly.
  return kvtest::pixelImage(w, h, [](int x, int y) {
    return RGBA{uint8_t(x * 7 % 256), uint8_t(y * 13 % 256), uint8_t((x * y) % 256), 255};
  });
}

TEST(Image, PngRoundTripIsExact) {
  // Opaque, transparent and translucent pixels, scale 2.
  ImagePtr source = kvtest::pixelImage(4, 2, [](int x, int y) {
                      const RGBA row0[4] = {kRed, {0, 0, 0, 0}, {10, 200, 30, 128}, {255, 255, 0, 1}};
                      const RGBA row1[4] = {kWhite, {50, 60, 70, 255}, {250, 128, 0, 200}, {1, 2, 3, 64}};
                      return y == 0 ? row0[x] : row1[x];
                    })->withOrientation(ImageOrientation::Up, 2);
  auto png = source->pngData();
  ASSERT_TRUE(png.ok()) << png.error().message;
  auto decoded = Image::decode(bytes(*png), 2);
  ASSERT_TRUE(decoded.ok()) << decoded.error().message;
  const Image& back = **decoded;
  EXPECT_EQ(back.size(), (gfx::Size{2, 1}));
  EXPECT_EQ(back.scale(), 2);
  ASSERT_EQ(back.pixelWidth(), 4);
  ASSERT_EQ(back.pixelHeight(), 2);
  // Comparing stride × 2 rows means every pixel, translucent ones included, must survive the round
  // trip exactly.
  const int stride = cairo_image_surface_get_stride(back.surface());
  EXPECT_EQ(0, std::memcmp(cairo_image_surface_get_data(back.surface()),
                           cairo_image_surface_get_data(source->surface()), size_t(stride) * 2));
  EXPECT_EQ(back.pixel(0, 0), kRed);
  EXPECT_EQ(back.pixel(1, 0), (RGBA{0, 0, 0, 0}));
  // A read outside the bitmap returns a default RGBA instead of failing.
  EXPECT_EQ(back.pixel(5, 0), (RGBA{})) << "outside the bitmap";
}

TEST(Image, FastPngDecodesToTheSamePixelsAsTheSmallOne) {
  const ImagePtr translucent = kvtest::pixelImage(4, 2, [](int x, int y) {
    const RGBA row0[4] = {kRed, {0, 0, 0, 0}, {10, 200, 30, 128}, {255, 255, 0, 1}};
    const RGBA row1[4] = {kWhite, {50, 60, 70, 255}, {250, 128, 0, 200}, {1, 2, 3, 64}};
    return y == 0 ? row0[x] : row1[x];
  });
  const struct {
    const char* name;
    ImagePtr image;
    int colorType;  // in the PNG header: 2 RGB, 6 RGBA
  } cases[] = {
      {"translucent", translucent, 6},
      {"opaque, with detail", gradient(97, 61), 2},
      {"turned", kvtest::cornerImage()->withOrientation(ImageOrientation::Right), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto small = c.image->pngData(Image::PNGCompression::Small);
    auto fast = c.image->pngData(Image::PNGCompression::Fast);
    ASSERT_TRUE(small.ok() && fast.ok());
    // Byte 25 of a PNG is the IHDR colour type: 8 signature + 4 length + 4 type + 4 width + 4
    // height + 1 bit depth. Both modes must pick RGBA only when some pixel is translucent.
    ASSERT_GT(fast->size(), 25u);
    EXPECT_EQ((*fast)[25], c.colorType);
    EXPECT_EQ((*fast)[25], (*small)[25]);
    auto a = Image::decode(bytes(*small));
    auto b = Image::decode(bytes(*fast));
    ASSERT_TRUE(a.ok() && b.ok());
    ASSERT_EQ((*b)->pixelWidth(), (*a)->pixelWidth());
    ASSERT_EQ((*b)->pixelHeight(), (*a)->pixelHeight());
    const int stride = cairo_image_surface_get_stride((*a)->surface());
    // Both decodes must hold identical bytes over all rows.
    EXPECT_EQ(0, std::memcmp(cairo_image_surface_get_data((*a)->surface()),
                             cairo_image_surface_get_data((*b)->surface()), size_t(stride) * (*a)->pixelHeight()));
  }
}

TEST(Image, PngOfATurnedImageIsWrittenUpright) {
  ImagePtr turned = kvtest::cornerImage()->withOrientation(ImageOrientation::Right);
  // PNG has no orientation, so the turn is applied to the pixels. The decoded image is Up and
  // shows the corners the fixture lists for that entry.
  auto decoded = Image::decode(bytes(*turned->pngData()));
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ((*decoded)->orientation(), ImageOrientation::Up);
  EXPECT_EQ(kvtest::corners(**decoded), kvtest::orientationCases()[5].shown);
}

TEST(Image, JpegRoundTripKeepsSizeColourAndOrientation) {
  ImagePtr source = Image::withColor(gfx::Color::rgb(200, 100, 50), {16, 8}, 1);
  auto jpeg = source->jpegData(0.9);
  ASSERT_TRUE(jpeg.ok()) << jpeg.error().message;
  auto decoded = Image::decode(bytes(*jpeg));
  ASSERT_TRUE(decoded.ok()) << decoded.error().message;
  EXPECT_EQ((*decoded)->pixelWidth(), 16);
  EXPECT_EQ((*decoded)->pixelHeight(), 8);
  EXPECT_EQ((*decoded)->orientation(), ImageOrientation::Up);
  // JPEG is lossy, so the colour is checked within 4 per channel.
  expectNear((*decoded)->pixel(7, 3), {200, 100, 50, 255}, 4);

  // A turned photo keeps its orientation (written as EXIF) and its stored pixels.
  ImagePtr turned = gradient(24, 16)->withOrientation(ImageOrientation::Left);
  auto back = Image::decode(bytes(*turned->jpegData(1)));
  ASSERT_TRUE(back.ok());
  EXPECT_EQ((*back)->orientation(), ImageOrientation::Left);
  EXPECT_EQ((*back)->pixelWidth(), 24);
  // Left is transposed: 24 x 16 stored pixels are reported as a 16 x 24 point size.
  EXPECT_EQ((*back)->size(), (gfx::Size{16, 24}));

  // Quality trades bytes for fidelity.
  ImagePtr detailed = gradient(64, 64);
  // Lower quality must give fewer bytes for the same detailed picture.
  EXPECT_LT(detailed->jpegData(0.1)->size(), detailed->jpegData(0.95)->size());
}

TEST(Image, JpegExifOrientationIsReadAndPixelsKeptAsStored) {
  const auto plain = bytes(*gradient(24, 16)->jpegData(0.9));
  const struct {
    int exif;
    ImageOrientation orientation;
  } cases[] = {{1, ImageOrientation::Up},
               {2, ImageOrientation::UpMirrored},
               {3, ImageOrientation::Down},
               {4, ImageOrientation::DownMirrored},
               {5, ImageOrientation::LeftMirrored},
               {6, ImageOrientation::Right},
               {7, ImageOrientation::RightMirrored},
               {8, ImageOrientation::Left},
               {0, ImageOrientation::Up},
               {9, ImageOrientation::Up}};
  // Each orientation is tried in both byte orders. Values 0 and 9 fall outside 1–8 and must read
  // as Up.
  for (bool little : {true, false})
    for (const auto& c : cases) {
      SCOPED_TRACE("EXIF " + std::to_string(c.exif) + (little ? " II" : " MM"));
      auto decoded = Image::decode(withExifOrientation(plain, c.exif, little));
      ASSERT_TRUE(decoded.ok()) << decoded.error().message;
      EXPECT_EQ((*decoded)->orientation(), c.orientation);
      EXPECT_EQ((*decoded)->pixelWidth(), 24);
      EXPECT_EQ((*decoded)->pixelHeight(), 16);
      // Values 5–8 transpose, so size swaps width and height while the stored pixels stay 24 x 16.
      const bool transposed = c.exif >= 5 && c.exif <= 8;
      EXPECT_EQ((*decoded)->size(), (transposed ? gfx::Size{16, 24} : gfx::Size{24, 16}));
    }
}

TEST(Image, BadDataIsAClearError) {
  auto png = bytes(*gradient(32, 32)->pngData());
  auto jpeg = bytes(*gradient(128, 128)->jpegData(0.8));
  // Keeps the first half of the bytes, imitating a truncated file.
  auto half = [](std::vector<uint8_t> v) { return v.resize(v.size() / 2), v; };
  auto hugePng = png;  // IHDR claims 100000 x 100000
  // Offsets 16 and 20 are the big-endian width and height fields of the PNG IHDR chunk.
  for (int i : {16, 20}) hugePng[i] = 0, hugePng[i + 1] = 0x01, hugePng[i + 2] = 0x86, hugePng[i + 3] = 0xa0;
  auto hugeJpeg = jpeg;  // SOF0 claims 60000 x 60000
  // Starts past SOI and finds the first SOF0 marker. Bytes 5 to 8 after it are height and width,
  // after 2 marker, 2 length and 1 precision bytes.
  for (size_t i = 2; i + 8 < hugeJpeg.size(); ++i)
    if (hugeJpeg[i] == 0xff && hugeJpeg[i + 1] == 0xc0) {
      hugeJpeg[i + 5] = 0xea, hugeJpeg[i + 6] = 0x60, hugeJpeg[i + 7] = 0xea, hugeJpeg[i + 8] = 0x60;
      break;
    }

  const struct {
    const char* name;
    std::vector<uint8_t> data;
    const char* message;
  } cases[] = {
      {"empty", {}, "no image data"},
      {"text", {'h', 'e', 'l', 'l', 'o'}, "not a PNG, JPEG, GIF or WebP"},
      {"png signature only", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}, "PNG header"},
      {"half a png", half(png), "cannot decode PNG"},
      {"huge png", hugePng, "too large"},
      {"jpeg header only", {0xff, 0xd8, 0xff, 0xe0}, "cannot decode JPEG"},
      {"half a jpeg", half(jpeg), "truncated JPEG"},
      {"huge jpeg", hugeJpeg, "too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = Image::decode(c.data);
    ASSERT_FALSE(result.ok());
    // Each failure message must contain the phrase listed for its case.
    EXPECT_NE(result.error().message.find(c.message), std::string::npos) << result.error().message;
  }
  EXPECT_FALSE(Image::fromFile("/nonexistent/picture.png").ok());
}

TEST(Image, OrientationIsAppliedWhenUprightOrDrawn) {
  for (const auto& c : kvtest::orientationCases()) {
    SCOPED_TRACE(c.name);
    ImagePtr image = kvtest::cornerImage()->withOrientation(c.orientation, 1);
    const bool transposed = gfx::isTransposed(c.orientation);
    // The corner fixture is 2 x 3 points. Transposing orientations report 3 x 2.
    EXPECT_EQ(image->size(), (transposed ? gfx::Size{3, 2} : gfx::Size{2, 3}));

    ImagePtr up = image->upright();
    ASSERT_TRUE(up);
    EXPECT_EQ(up->orientation(), ImageOrientation::Up);
    EXPECT_EQ(up->size(), image->size());
    EXPECT_EQ(kvtest::corners(*up), c.shown);

    // Drawing at twice the size applies the same turn.
    auto bitmap = gfx::BitmapContext::create({image->size().width * 2, image->size().height * 2}, 1);
    bitmap->context().setInterpolationQuality(gfx::InterpolationQuality::None);
    bitmap->context().drawImage(*image, gfx::Rect(0, 0, image->size().width * 2, image->size().height * 2));
    EXPECT_EQ(kvtest::corners(*bitmap->image()), c.shown);
  }
  ImagePtr up = kvtest::cornerImage();
  EXPECT_EQ(up->upright(), up) << "an Up image is its own upright form";
}

TEST(Image, CropTakesPixelsClampedToTheBitmap) {
  // 10 x 8 pixels at scale 2, turned Right. The cases show crop rects counted in stored pixels,
  // ignoring both scale and turn.
  ImagePtr source = kvtest::pixelImage(10, 8, [](int x, int y) {
                      return RGBA{uint8_t(x * 20), uint8_t(y * 30), 0, 255};
                    })->withOrientation(ImageOrientation::Right, 2);
  const struct {
    const char* name;
    gfx::Rect rect;
    int x, y, w, h;  // expected pixels of the source; w 0: none
  } cases[] = {
      {"inside", {2, 3, 4, 2}, 2, 3, 4, 2},
      {"over the top-left edge", {-3, -3, 6, 6}, 0, 0, 3, 3},
      {"over the bottom-right edge", {8, 6, 10, 10}, 8, 6, 2, 2},
      {"fractional rounds outwards", {1.5, 1.5, 2, 2}, 1, 1, 3, 3},
      {"negative size is standardised", {6, 6, -2, -2}, 4, 4, 2, 2},
      {"outside", {20, 20, 5, 5}, 0, 0, 0, 0},
      {"empty", {2, 2, 0, 4}, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ImagePtr crop = source->cropped(c.rect);
    if (c.w == 0) {
      EXPECT_FALSE(crop);
      continue;
    }
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->pixelWidth(), c.w);
    EXPECT_EQ(crop->pixelHeight(), c.h);
    EXPECT_EQ(crop->scale(), 1);
    EXPECT_EQ(crop->orientation(), ImageOrientation::Up);
    // Every crop is an Up image at scale 1 whose first and last pixels equal the matching source
    // pixels.
    EXPECT_EQ(crop->pixel(0, 0), source->pixel(c.x, c.y));
    EXPECT_EQ(crop->pixel(c.w - 1, c.h - 1), source->pixel(c.x + c.w - 1, c.y + c.h - 1));
  }
}

TEST(Image, ScaledKeepsOrientationAndResamples) {
  ImagePtr halves = kvtest::pixelImage(2, 1, [](int x, int) {
                      return x == 0 ? kRed : kBlue;
                    })->withOrientation(ImageOrientation::Left, 2);
  // The arguments give the new stored pixel size, 20 x 10. With Left kept, size reports it
  // transposed and scale drops to 1.
  ImagePtr big = halves->scaled(20, 10, gfx::InterpolationQuality::None);
  ASSERT_TRUE(big);
  EXPECT_EQ(big->orientation(), ImageOrientation::Left);
  EXPECT_EQ(big->scale(), 1);
  EXPECT_EQ(big->size(), (gfx::Size{10, 20}));
  EXPECT_EQ(big->pixel(9, 5), kRed);
  EXPECT_EQ(big->pixel(10, 5), kBlue);
  // Smooth sampling blends across the seam; nearest does not.
  ImagePtr smooth = halves->scaled(20, 10, gfx::InterpolationQuality::High);
  EXPECT_GT(smooth->pixel(9, 5).b, 0);
  EXPECT_LT(smooth->pixel(9, 5).b, 255);
  // A zero dimension returns a null image.
  EXPECT_FALSE(halves->scaled(0, 10, gfx::InterpolationQuality::High));
}

TEST(Image, ColourImagesAndMerge) {
  // 3 x 2 points at scale 2 is 6 x 4 pixels, so (5,3) is the last pixel.
  ImagePtr red = Image::withColor(gfx::Color::rgb(255, 0, 0), {3, 2}, 2);
  ASSERT_TRUE(red);
  EXPECT_EQ(red->size(), (gfx::Size{3, 2}));
  EXPECT_EQ(red->pixelWidth(), 6);
  EXPECT_EQ(red->pixel(5, 3), kRed);
  EXPECT_FALSE(Image::withColor(gfx::Color::black(), {0, 5}));

  // The overlay is stretched over the whole base; its transparent half lets the base through.
  ImagePtr overlay = kvtest::pixelImage(2, 1, [](int x, int) { return x == 0 ? kGreen : RGBA{0, 0, 0, 0}; });
  // The 2 x 1 overlay spreads over 3 x 2 points: its green half covers (0,1), and its transparent
  // half leaves (2,1) red.
  ImagePtr merged = Image::merge(*red, *overlay, 1);
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->size(), (gfx::Size{3, 2}));
  EXPECT_EQ(merged->pixel(0, 1), kGreen);
  EXPECT_EQ(merged->pixel(2, 1), kRed);
}

class NamedImageTest : public kvtest::TestEnvironment {
 protected:
  void SetUp() override {
    TestEnvironment::SetUp();
    bundle_ = scratch("bundle");
    auto images = bundle_ / "images";
    std::filesystem::create_directories(images / "icons");
    auto write = [&](const std::string& file, int px) {
      ASSERT_TRUE(Image::withColor(gfx::Color::white(0.5), {double(px), double(px)})->writePNG(images / file).ok());
    };
    write("icon.png", 10);
    write("icon@2x.png", 20);
    write("icon@3x.png", 30);
    write("plain.png", 10);
    write("large@3x.png", 30);
    write("icons/tab.png", 8);
    std::ofstream(images / "broken@2x.png") << "not a picture";
    write("broken.png", 10);
    // Points the environment at the scratch bundle so Image::named reads it.
    fnd::Environment::setUp({home(), bundle_, {}});
  }
  void TearDown() override {
    // Every case changes the global device scale. This puts it back to 2 for later tests.
    gfx::setDeviceScale(2);
    TestEnvironment::TearDown();
  }
  std::filesystem::path bundle_;
};

TEST_F(NamedImageTest, PrefersTheDeviceScaleThenLargerThenSmaller) {
  const struct {
    double device;
    const char* name;
    double scale;  // 0: none
  } cases[] = {
      {2, "icon", 2},
      {3, "icon", 3},
      {1, "icon", 1},
      {2, "icon.png", 2},
      {2, "plain", 1},
      {1, "large", 3},
      {2, "icons/tab", 1},
      {2, "broken", 1},  // an undecodable @2x file falls back to the next one
      {2, "missing", 0},
      {2, "", 0},
      {2, "../bundle/images/icon", 0},
      {2, "/etc/passwd", 0},
      {2, "icons/../icon", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(c.device));
    gfx::setDeviceScale(c.device);
    ImagePtr image = Image::named(c.name);
    if (c.scale == 0) {
      EXPECT_FALSE(image);
      continue;
    }
    ASSERT_TRUE(image);
    EXPECT_EQ(image->scale(), c.scale);
    // Points are pixels divided by scale, so every size reads 10 except the 8-point tab.
    EXPECT_EQ(image->size().width, std::string(c.name) == "icons/tab" ? 8 : 10);
    // Views report which bundle image they show by this name, ".png" or not.
    const std::string name = c.name;
    EXPECT_EQ(image->bundleName(), name.ends_with(".png") ? name.substr(0, name.size() - 4) : name);
    EXPECT_EQ(image->withCapInsets({1, 1, 1, 1})->bundleName(), image->bundleName());
  }
}

TEST_F(NamedImageTest, CachedUntilTheEnvironmentIsSetUpAgain) {
  ImagePtr first = Image::named("icon");
  EXPECT_EQ(Image::named("icon"), first);
  std::filesystem::remove(bundle_ / "images" / "icon@2x.png");
  // Deleting the file has no effect: the first lookup is cached.
  EXPECT_EQ(Image::named("icon"), first);
  // Setting the environment up again clears the cache. At scale 2 the @2x file is gone, so the
  // larger @3x one is chosen.
  fnd::Environment::setUp({home(), bundle_, {}});
  ImagePtr after = Image::named("icon");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->scale(), 3);
}

}  // namespace
