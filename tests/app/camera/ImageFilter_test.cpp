// The six-input filter: when it draws for each count and number of lookups, how inputs join and
// are marked, what it draws from its lookups, and the bundle programs it runs.
#include "camera/ImageFilter.h"

#include <gtest/gtest.h>

#include "camera/CameraManager.h"
#include "services/image_pipeline/still_picture.h"
#include "tests/app/camera/camera_test_env.h"

namespace {

using kv::ImageFilter;
using svc::FrameTime;
using svc::StillPicture;

// A level-8 Hald image (512 x 512) whose entry at levels (r, g, b) is `f` of their values.
template <class F>
gfx::ImagePtr haldImage(F f) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 512, 512);
  cairo_surface_flush(surface);
  auto* words = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface));
  auto v = [](int i) { return int(std::lround(i * 255.0 / 63)); };
  for (int b = 0; b < 64; ++b)
    for (int g = 0; g < 64; ++g)
      for (int r = 0; r < 64; ++r) {
        const gfx::RGBA c = f(v(r), v(g), v(b));
        words[r + 64 * (g + 64 * b)] = 0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
      }
  cairo_surface_mark_dirty(surface);
  auto image = gfx::Image::fromSurface(surface);
  cairo_surface_destroy(surface);
  return image;
}

class ImageFilterTest : public kvtest::CameraTestEnvironment {
 protected:
  // Lookups in input order: red and blue swapped, green inverted, then unchanged (and more
  // unchanged ones as a case needs).
  std::vector<std::shared_ptr<StillPicture>> lookups(int n) {
    std::vector<std::shared_ptr<StillPicture>> out;
    for (int i = 0; i < n; ++i) {
      auto image = i == 0   ? haldImage([](int r, int g, int b) {
        return gfx::RGBA{uint8_t(b), uint8_t(g), uint8_t(r), 255};
      })
                   : i == 1 ? haldImage([](int r, int g, int b) {
                       return gfx::RGBA{uint8_t(r), uint8_t(255 - g), uint8_t(b), 255};
                     })
                            : haldImage([](int r, int g, int b) {
                                return gfx::RGBA{uint8_t(r), uint8_t(g), uint8_t(b), 255};
                              });
      out.push_back(std::make_shared<StillPicture>(image));
    }
    return out;
  }
  // Connected as the camera manager connects them: the photo first, each lookup after it and
  // processed at once, then the photo processed.
  static void feed(const std::shared_ptr<ImageFilter>& filter, const std::shared_ptr<StillPicture>& photo,
                   const std::vector<std::shared_ptr<StillPicture>>& lookups) {
    photo->addTarget(filter);
    for (const auto& lookup : lookups) {
      lookup->addTarget(filter);
      lookup->processImage();
    }
    filter->useNextFrameForImageCapture();
    photo->processImage();
  }
  std::shared_ptr<StillPicture> photo() {
    return std::make_shared<StillPicture>(gfx::Image::withColor(gfx::Color::rgb(200, 100, 50), {1125, 1125}, 1), true);
  }
  static const char* kThreeLookups;
};
const char* ImageFilterTest::kThreeLookups = "lookup 1\nlookup 2\nlookup 3\n";

TEST_F(ImageFilterTest, ItDrawsWhenItsCountedInputsHaveAllArrived) {
  struct Case {
    const char* name;
    int count, lookups;
    int drawsAfterPhoto;       // draws once the photo is processed after its lookups
    int drawsAfterPhotoAgain;  // and after the photo alone once more
  };
  const Case cases[] = {
      {"count 4 with three lookups draws once", 4, 3, 1, 1},
      {"count 2 with three lookups draws with all three bound", 2, 3, 1, 1},
      {"count 1 without lookups draws at the photo", 1, 0, 1, 2},
      {"count 0 never draws", 0, 3, 0, 0},
      {"a count beyond the inputs never draws", 5, 3, 0, 0},
      {"a count of 7 never draws", 7, 3, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto filter = std::make_shared<ImageFilter>(ImageFilter::Passkey{}, c.lookups ? kThreeLookups : "", c.count);
    auto picture = photo();
    feed(filter, picture, lookups(c.lookups));
    EXPECT_EQ(filter->drawnFrameCount(), c.drawsAfterPhoto);
    const auto drawn = filter->newImageFromCurrentlyProcessedOutput();
    EXPECT_EQ(bool(drawn), c.drawsAfterPhoto > 0);
    if (drawn) {
      // The photo's size whatever the lookups' (512 x 512); all three lookups applied in order.
      EXPECT_EQ(drawn->pixelWidth(), 1125);
      EXPECT_EQ(drawn->pixelHeight(), 1125);
      const gfx::RGBA expected = c.lookups ? gfx::RGBA{50, 155, 200, 255} : gfx::RGBA{200, 100, 50, 255};
      EXPECT_EQ(drawn->pixel(600, 600), expected);
    }
    for (int k = 0; k < ImageFilter::kInputCount; ++k)
      EXPECT_FALSE(c.drawsAfterPhoto && filter->hasReceivedFrame(k)) << k;
    picture->processImage();
    EXPECT_EQ(filter->drawnFrameCount(), c.drawsAfterPhotoAgain);
  }
}

TEST_F(ImageFilterTest, InputsJoinInOrderAndAreMarkedAlone) {
  // After construction every check is on, whatever the count; the count decides alone.
  for (int count = 1; count <= 6; ++count) {
    auto filter = std::make_shared<ImageFilter>(ImageFilter::Passkey{}, "", count);
    for (int k = 0; k < ImageFilter::kInputCount; ++k) EXPECT_FALSE(filter->frameCheckDisabled(k));
    EXPECT_EQ(filter->disableFrameCheckCout(), count);
    EXPECT_EQ(filter->frameTime(0), FrameTime::invalid());
    // A frame on input 3 marks input 3 only.
    svc::ProcessingQueue::runSynchronously([&] { filter->newFrameReadyAtTime(FrameTime::indefinite(), 3); });
    EXPECT_TRUE(filter->hasReceivedFrame(3));
    EXPECT_FALSE(filter->hasReceivedFrame(0)) << "count " << count;
    EXPECT_EQ(filter->frameTime(3), FrameTime::indefinite());
  }

  // Six lookups: the photo takes input 0, the lookups 1 to 5, and the sixth replaces the fifth.
  auto filter = std::make_shared<ImageFilter>(ImageFilter::Passkey{}, "", 6);
  auto picture = photo();
  auto six = lookups(6);
  picture->addTarget(filter);
  EXPECT_EQ(filter->nextAvailableTextureIndex(), 1);
  std::vector<int> indices;
  for (const auto& lookup : six) {
    indices.push_back(filter->nextAvailableTextureIndex());
    lookup->addTarget(filter);
  }
  EXPECT_EQ(indices, (std::vector<int>{1, 2, 3, 4, 5, 5}));
  EXPECT_EQ(six[5]->targets()[0].second, 5);
  EXPECT_EQ(filter->inputFramebuffer(5), six[5]->framebuffer());
  EXPECT_NE(filter->inputFramebuffer(5), six[4]->framebuffer());
  EXPECT_EQ(filter->inputFramebuffer(4), six[3]->framebuffer());

  // A zero size takes an input's texture away.
  filter->setInputSize({0, 0}, 2);
  EXPECT_FALSE(filter->hasSetTexture(2));
}

TEST_F(ImageFilterTest, AMovingFrameAmongStillsDrawsAtOnce) {
  // Five stills and the photo drawn (count 6), then a camera frame on input 0 while the five
  // others hold stills: drawn at once, whatever the count.
  auto filter = std::make_shared<ImageFilter>(ImageFilter::Passkey{}, "", 6);
  feed(filter, photo(), lookups(5));
  EXPECT_EQ(filter->drawnFrameCount(), 1);
  svc::ProcessingQueue::runSynchronously([&] {
    filter->setInputFramebuffer(svc::FramebufferCache::shared()->fetch(8, 8), 0);
    filter->setInputSize({8, 8}, 0);
    filter->newFrameReadyAtTime(FrameTime::at(2.5), 0);
  });
  EXPECT_EQ(filter->drawnFrameCount(), 2);
}

TEST_F(ImageFilterTest, TheBundleProgramsRunAndAMissingOneNeverDraws) {
  // "normal" with its count of 1 draws the photo as it is.
  auto normal = ImageFilter::create(kv::FilterResourceNameForType(0), 1);
  EXPECT_TRUE(normal->hasProgram());
  auto picture = photo();
  feed(normal, picture, {});
  const auto same = normal->newImageFromCurrentlyProcessedOutput();
  ASSERT_TRUE(same);
  EXPECT_EQ(same->pixel(10, 10), (gfx::RGBA{200, 100, 50, 255}));

  auto missing = ImageFilter::create("no-such-look", 1);
  EXPECT_FALSE(missing->hasProgram());
  feed(missing, photo(), {});
  EXPECT_EQ(missing->drawnFrameCount(), 0);
  EXPECT_FALSE(missing->newImageFromCurrentlyProcessedOutput());

  EXPECT_EQ(kv::FilterResourceNameForType(16), "fsh1977");
  EXPECT_EQ(kv::FilterResourceNameForType(17), "lordKelvin");
  EXPECT_EQ(kv::FilterResourceNameForType(18), "normal");
  EXPECT_EQ(kv::FilterResourceNameForType(1000), "normal");
}

}  // namespace
