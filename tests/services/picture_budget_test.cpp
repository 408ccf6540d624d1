// Pictures from the network cost at most the pixels a screen can show of them, and their
// bodies a byte limit: on the way in, and read back from the disk cache.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/foundation/environment.h"
#include "platform/foundation/run_loop.h"
#include "platform/net/url_error.h"
#include "platform/ui/core/screen.h"
#include "services/photo_viewer/photo_browser.h"
#include "services/web_image/web_image_manager.h"
#include "services/web_image/web_image_views.h"
#include "tests/services/image_server.h"
#include "tests/services/picture_fixtures.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/picture_files.h"
#include "tests/support/test_env.h"

// Named (not anonymous): the folder's files are compiled together.
namespace picture_budget {

using fnd::RunLoop;
using svc::WebImageManager;

class PictureBudgetTest : public kvtest::TestEnvironment {
 protected:
  std::shared_ptr<WebImageManager> manager() { return WebImageManager::sharedManager(); }

  kvtest::ImageServer images;
  RunLoop& loop = RunLoop::main();
};

// The budget is a square picture as wide as the screen at the photo viewer's deepest zoom; the
// shared downloader and disk cache take the main screen's.
TEST_F(PictureBudgetTest, IsWhatTheScreenShowsAtTheViewersDeepestZoom) {
  EXPECT_EQ(svc::ZoomingPhotoView::kMaximumZoomScale, svc::kMaxPictureZoom);
  const struct {
    ui::ScreenModel model;
    std::int64_t budget;
  } cases[] = {
      {ui::ScreenModel::Phone320x480, std::int64_t(640 * 3) * (640 * 3)},
      {ui::ScreenModel::Phone375x667, std::int64_t(750 * 3) * (750 * 3)},
      {ui::ScreenModel::Phone414x736, std::int64_t(1242 * 3) * (1242 * 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.budget);
    fnd::Environment::setUp({home(), kvtest::bundleDir(), {}});
    ui::Screen::main().select(c.model);
    EXPECT_EQ(svc::screenPictureBudget(), c.budget);
    EXPECT_EQ(manager()->imageDownloader()->maxImagePixels(), c.budget);
    EXPECT_EQ(manager()->imageCache()->maxImagePixels(), c.budget);
  }
}

// What comes out of a download, by kind and size, within a budget of 400 x 300 pixels and a
// byte limit of 512 KB: the picture at its own size, a JPEG or WebP scaled down, or the placeholder
// with the reason. Read back from the disk cache, a stored original keeps the (new) budget.
TEST_F(PictureBudgetTest, DownloadedAndCachedPicturesKeepToTheBudget) {
  const fnd::Data smallJpeg = kvtest::jpegFile(300, 200, kvtest::detailedPixel);
  const fnd::Data bigJpeg = kvtest::jpegFile(1200, 900, kvtest::detailedPixel);
  const fnd::Data cmykJpeg = kvtest::jpegFile(600, 400, kvtest::detailedPixel, {.ink = kvtest::JpegInk::AdobeCMYK});
  // Would fit the budget scaled down, but its body is too long to be read.
  const fnd::Data longJpeg = kvtest::jpegFile(1600, 1200, kvtest::detailedPixel);
  ASSERT_LT(bigJpeg.size(), 512u << 10);
  ASSERT_GT(longJpeg.size(), 512u << 10);
  const struct {
    const char* name;
    std::string path;
    std::optional<gfx::Size> size;  // none: the placeholder stays
    const char* domain = "";
    long code = 0;
  } cases[] = {
      {"jpeg within", images.addFile("small.jpg", smallJpeg, "image/jpeg"), gfx::Size{300, 200}},
      {"jpeg over: a quarter", images.addFile("big.jpg", bigJpeg, "image/jpeg"), gfx::Size{300, 225}},
      {"cmyk jpeg over: 5/8", images.addFile("cmyk.jpg", cmykJpeg, "image/jpeg"), gfx::Size{375, 250}},
      {"gif within",
       images.addFile("small.gif", kvtest::gifFile(120, 100, {{0, 0, 120, 100, kvtest::detailedPixel}}), "image/gif"),
       gfx::Size{120, 100}},
      {"webp within", images.addFile("small.webp", kvtest::webpFile(120, 100, kvtest::detailedPixel), "image/webp"),
       gfx::Size{120, 100}},
      {"png over", images.addFile("big.png", *kvtest::solidImage(kvtest::kRed, 401, 300)->pngData(), "image/png"),
       std::nullopt, svc::kImageDownloadErrorDomain, svc::kImageDownloadTooLarge},
      {"gif over",
       images.addFile("big.gif", kvtest::gifFile(401, 300, {{0, 0, 10, 10, kvtest::detailedPixel}}), "image/gif"),
       std::nullopt, svc::kImageDownloadErrorDomain, svc::kImageDownloadTooLarge},
      {"webp over: scaled to fit",
       images.addFile("big.webp", kvtest::webpFile(401, 300, [](int, int) { return kvtest::kBlue; }), "image/webp"),
       gfx::Size{400, 299}},
      {"body over the byte limit", images.addFile("long.jpg", longJpeg, "image/jpeg"), std::nullopt,
       net::kURLErrorDomain, net::urlerror::kDataLengthExceedsMaximum},
      {"html under a picture's name",
       images.addFile("page.jpg", fnd::Data(std::vector<std::uint8_t>{'<', 'p', '>'}), "image/jpeg"), std::nullopt,
       svc::kImageDownloadErrorDomain, svc::kImageDownloadNotAnImage},
  };
  manager()->imageDownloader()->setMaxImagePixels(400 * 300);
  manager()->imageDownloader()->setMaxBodySize(512 << 10);
  const auto placeholder = kvtest::solidImage(kvtest::kGreen);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto view = std::make_shared<ui::ImageView>(gfx::Rect(0, 0, 40, 40));
    std::optional<fnd::Error> error;
    svc::setImageWithURL(view, images.url(c.path), placeholder, 0, {},
                         [&](const gfx::ImagePtr&, const std::optional<fnd::Error>& e, svc::ImageCacheType,
                             const std::optional<fnd::URL>&) { error = e; });
    loop.runUntilIdle();
    ASSERT_TRUE(view->image());
    if (c.size) {
      EXPECT_FALSE(error) << error->message;
      EXPECT_EQ(view->image()->size(), *c.size);
    } else {
      EXPECT_EQ(view->image(), placeholder);
      ASSERT_TRUE(error);
      EXPECT_EQ(error->domain, c.domain);
      EXPECT_EQ(error->code, c.code) << error->message;
    }
  }
  EXPECT_EQ(images.hits(cases[1].path), 1);

  // A new app instance with a smaller budget: the disk holds the server's bytes, which are
  // decoded within it, asynchronously and at once.
  fnd::Environment::setUp({home(), kvtest::bundleDir(), {}});
  auto cache = manager()->imageCache();
  cache->setMaxImagePixels(150 * 113);
  const std::string bigKey = images.url(cases[1].path).absoluteString();
  gfx::ImagePtr readBack;
  cache->queryDiskCacheForKey(bigKey, [&](gfx::ImagePtr image) { readBack = std::move(image); });
  loop.runUntilIdle();
  ASSERT_TRUE(readBack);
  EXPECT_EQ(readBack->size(), (gfx::Size{150, 113}));
  cache->clearMemory();
  const gfx::ImagePtr direct = cache->imageFromDiskCacheForKey(bigKey);
  ASSERT_TRUE(direct);
  EXPECT_EQ(direct->size(), (gfx::Size{150, 113}));
  // One over even at an eighth reads as a miss (and goes), not as the whole picture.
  cache->clearMemory();
  cache->setMaxImagePixels(150 * 113 - 1);
  EXPECT_FALSE(cache->imageFromDiskCacheForKey(bigKey));
  EXPECT_EQ(images.hits(cases[1].path), 1);
}

}  // namespace picture_budget
