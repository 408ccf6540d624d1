/*
 * Checks the web image loader against a local image server. setImageWithURL on image views and
 * buttons goes through WebImageManager, which looks in the ImageCache's memory and then its disk
 * before downloading, lets all callers of one URL share one transfer, and remembers URLs that
 * failed. Outcome and record capture what each completion saw, and ImageServer can hold a response
 * until it is released, which is how the tests make one transfer end after another. The later
 * tests take ImageCache on its own: memory kept by recency within a byte cost, disk kept under a
 * size and an age, and entries read, removed and cleared.
 */
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/environment.h"
#include "platform/foundation/files.h"
#include "platform/foundation/run_loop.h"
#include "platform/net/url_error.h"
#include "services/web_image/web_image_manager.h"
#include "services/web_image/web_image_views.h"
#include "tests/services/image_server.h"
#include "tests/services/picture_fixtures.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/test_env.h"

namespace {

using fnd::RunLoop;
using gfx::Rect;
using svc::ImageCacheType;
using svc::WebImageManager;
using kvtest::kBlue;
using kvtest::kGreen;
using kvtest::kRed;
using kvtest::solidImage;

// What one completion saw.
struct Outcome {
  // Counts completions, so a test can tell a single answer from none or several.
  int calls = 0;
  gfx::ImagePtr image;
  std::optional<fnd::Error> error;
  ImageCacheType cacheType = ImageCacheType::None;
};

// Captures out by reference, so the Outcome must outlive every load that may still call back.
svc::WebImageCompletion record(Outcome& out) {
  return [&out](const gfx::ImagePtr& image, const std::optional<fnd::Error>& error, ImageCacheType type,
                const std::optional<fnd::URL>&) {
    ++out.calls;
    out.image = image;
    out.error = error;
    out.cacheType = type;
  };
}

class WebImageTest : public kvtest::TestEnvironment {
 protected:
  // Fetched anew on each use, so after Environment::setUp a test gets the manager of the new
  // environment.
  std::shared_ptr<WebImageManager> manager() { return WebImageManager::sharedManager(); }
  static std::shared_ptr<ui::ImageView> imageView() { return std::make_shared<ui::ImageView>(Rect(0, 0, 40, 40)); }

  kvtest::ImageServer images;
  RunLoop& loop = RunLoop::main();
};

// The view is reused for a new picture while the old one is still on its way; someone else
// still wants the old one, so its transfer goes on and ends after the new one.
TEST_F(WebImageTest, ReusedViewShowsOnlyTheNewestPicture) {
  const auto slow = images.add("slow", solidImage(kRed));
  const auto fast = images.add("fast", solidImage(kBlue));
  // hold keeps the slow response back until release, so the slow transfer is still running when
  // the view is reused.
  images.hold(slow);
  auto placeholder = solidImage(kGreen);
  auto view = imageView();
  std::vector<std::string> events;
  Outcome oldLoad;

  // Past the caches at once, so the old load is a live part of the running transfer.
  svc::setImageWithURL(view, images.url(slow), placeholder, svc::WebImageOption::RefreshCached, {}, record(oldLoad));
  // keeper is a second caller for the slow URL; because it still wants the picture, the transfer
  // goes on after the view drops its load.
  auto keeper = manager()->downloadImageWithURL(
      images.url(slow), svc::WebImageOption::RefreshCached, {},
      [&](const gfx::ImagePtr& image, const std::optional<fnd::Error>&, ImageCacheType,
          const std::optional<fnd::URL>&) { events.push_back(image ? "slow" : "slow failed"); });
  // The placeholder shows at once while the load is under way.
  EXPECT_EQ(view->image(), placeholder);

  // Setting a new URL on the view detaches its old load, so oldLoad's completion never fires even
  // though the slow transfer does finish.
  svc::setImageWithURL(view, images.url(fast), placeholder, svc::WebImageOption::None, {},
                       [&](const gfx::ImagePtr& image, const std::optional<fnd::Error>&, ImageCacheType,
                           const std::optional<fnd::URL>&) {
                         events.push_back(image ? "fast" : "fast failed");
                         // Releasing from inside the fast completion makes the order
                         // fast-then-slow certain.
                         images.release();  // only now may the old picture arrive
                       });
  loop.runUntilIdle();

  EXPECT_EQ(events, (std::vector<std::string>{"fast", "slow"}));
  EXPECT_EQ(oldLoad.calls, 0);
  ASSERT_TRUE(view->image());
  EXPECT_EQ(view->image()->pixel(0, 0), kBlue);
  EXPECT_EQ(svc::imageURL(*view)->absoluteString(), images.url(fast).absoluteString());
  // One hit on the slow path: the view's load and keeper shared a single request.
  EXPECT_EQ(images.hits(slow), 1);
}

TEST_F(WebImageTest, ViewsAskingForOneURLShareOneRequest) {
  const auto shared = images.add("shared", solidImage(kGreen));
  const auto other = images.add("other", solidImage(kRed));
  images.hold(shared);
  auto a = imageView(), b = imageView();
  Outcome outA, outB;
  svc::setImageWithURL(a, images.url(shared), nullptr, 0, {}, record(outA));
  // Both views join the held transfer, so the server sees only one request.
  svc::setImageWithURL(b, images.url(shared), nullptr, 0, {}, record(outB));
  // A view dropped while its picture is on its way hears nothing more.
  Outcome outGone;
  // The temporary view is gone at the end of this statement, so its completion must never run.
  svc::setImageWithURL(imageView(), images.url(shared), nullptr, 0, {}, record(outGone));
  // Started after both joined (the cache look-ups answer in order): its end frees the first.
  manager()->downloadImageWithURL(images.url(other), 0, {}, [&](auto&&...) { images.release(); });
  loop.runUntilIdle();

  EXPECT_EQ(images.hits(shared), 1);
  EXPECT_EQ(outGone.calls, 0);
  for (const Outcome* out : {&outA, &outB}) {
    EXPECT_EQ(out->calls, 1);
    EXPECT_FALSE(out->error);
    // ImageCacheType::None marks a fresh download rather than a cache hit.
    EXPECT_EQ(out->cacheType, ImageCacheType::None);
  }
  ASSERT_TRUE(a->image());
  EXPECT_EQ(a->image(), b->image());
  EXPECT_EQ(a->image()->pixel(3, 3), kGreen);

  // Now in memory: shown before the call returns, still without a request.
  auto c = imageView();
  Outcome outC;
  // A memory hit calls back before setImageWithURL returns, unlike a download, which answers on a
  // later loop run.
  svc::setImageWithURL(c, images.url(shared), nullptr, 0, {}, record(outC));
  EXPECT_EQ(outC.calls, 1);
  EXPECT_EQ(outC.cacheType, ImageCacheType::Memory);
  EXPECT_EQ(c->image(), a->image());
  loop.runUntilIdle();
  EXPECT_EQ(images.hits(shared), 1);
}

TEST_F(WebImageTest, DiskCacheAnswersAfterARestartWithoutARequest) {
  const auto path = images.add("photo", solidImage(kRed, 30, 20));
  const fnd::URL url = images.url(path);
  Outcome first;
  auto shown = imageView();
  svc::setImageWithURL(shown, url, nullptr, 0, {}, record(first));
  loop.runUntilIdle();
  ASSERT_EQ(first.calls, 1);
  ASSERT_FALSE(first.error) << first.error->message;
  // The disk file is keyed by the URL's full text.
  const auto file = manager()->imageCache()->cachePathForKey(url.absoluteString());
  ASSERT_TRUE(fnd::files::exists(file));
  // The server's bytes as they were, not a re-encoding.
  EXPECT_EQ(*fnd::files::read(file), images.bytes("photo"));

  // A new app instance on the same home: nothing in memory.
  fnd::Environment::setUp({home(), kvtest::bundleDir(), {}});
  auto view = imageView();
  Outcome second;
  svc::setImageWithURL(view, url, nullptr, 0, {}, record(second));
  loop.runUntilIdle();
  EXPECT_EQ(second.cacheType, ImageCacheType::Disk);
  ASSERT_TRUE(view->image());
  EXPECT_EQ(view->image()->size(), (gfx::Size{30, 20}));
  EXPECT_EQ(view->image()->pixel(29, 19), kRed);
  // Still one hit, because the disk answered this time.
  EXPECT_EQ(images.hits(path), 1);

  // The synchronous look-up by the URL's text, in yet another instance.
  fnd::Environment::setUp({home(), kvtest::bundleDir(), {}});
  auto cached = svc::ImageCache::sharedImageCache()->imageFromDiskCacheForKey(url.absoluteString());
  ASSERT_TRUE(cached);
  EXPECT_EQ(cached->pixel(0, 0), kRed);
  EXPECT_EQ(images.hits(path), 1);
}

TEST_F(WebImageTest, FailedURLsWaitForTheRetryOptionAndRefreshDownloadsAgain) {
  const std::string missing = "/img/missing.png";
  Outcome refused, notRetried, retried;
  manager()->downloadImageWithURL(images.url(missing), 0, {}, record(refused));
  loop.runUntilIdle();
  ASSERT_TRUE(refused.error);
  // A missing path answers with a bad-server-response error and marks the URL as failed.
  EXPECT_EQ(refused.error->code, net::urlerror::kBadServerResponse);
  EXPECT_TRUE(manager()->hasFailed(images.url(missing)));

  // A failed URL is refused without a new request unless RetryFailed is given; the refusal has its
  // own error code, and the server still counts one hit.
  manager()->downloadImageWithURL(images.url(missing), 0, {}, record(notRetried));
  loop.runUntilIdle();
  ASSERT_TRUE(notRetried.error);
  EXPECT_EQ(notRetried.error->code, -1100);
  EXPECT_EQ(images.hits(missing), 1);

  // RetryFailed sends a second request, which fails again.
  manager()->downloadImageWithURL(images.url(missing), svc::WebImageOption::RetryFailed, {}, record(retried));
  loop.runUntilIdle();
  EXPECT_EQ(images.hits(missing), 2);
  ASSERT_TRUE(retried.error);

  // A cached picture is fetched again on request, and the new copy replaces the old.
  const auto photo = images.add("photo", solidImage(kRed));
  Outcome cached, refreshed;
  manager()->downloadImageWithURL(images.url(photo), 0, {}, record(cached));
  loop.runUntilIdle();
  // Adding the path again changes what the server returns, but not the picture already cached.
  images.add("photo", solidImage(kBlue));
  // RefreshCached downloads again, for two hits in all, and puts the new blue picture in place of
  // the red one in memory.
  manager()->downloadImageWithURL(images.url(photo), svc::WebImageOption::RefreshCached, {}, record(refreshed));
  loop.runUntilIdle();
  EXPECT_EQ(images.hits(photo), 2);
  EXPECT_EQ(refreshed.cacheType, ImageCacheType::None);
  auto now = manager()->imageCache()->imageFromMemoryCacheForKey(images.url(photo).absoluteString());
  ASSERT_TRUE(now);
  EXPECT_EQ(now->pixel(0, 0), kBlue);
}

TEST_F(WebImageTest, BadInputEndsInAnErrorAndKeepsThePlaceholder) {
  const auto notAPicture = "/text";
  // Serves text labelled as PNG, so the bytes themselves, not the content type, decide whether it
  // is a picture.
  images.server().routes().Get(
      notAPicture, [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "image/png"); });
  struct Case {
    const char* name;
    std::optional<fnd::URL> url;
    std::string domain;
    long code;
  };
  // Three failures: no URL fails inside the loader, bytes that cannot be decoded fail in the image
  // domain, and a port with no listener cannot connect; each calls back once with no image and
  // leaves the placeholder showing.
  const Case cases[] = {
      {"no URL", std::nullopt, svc::kWebImageErrorDomain, svc::kWebImageNoURL},
      {"not an image", images.url(notAPicture), "services.image", 1},
      {"nobody listening",
       *fnd::URL::parse("http://127.0.0.1:" + std::to_string(kvtest::TestServer::closedPort()) + "/a.png"),
       net::kURLErrorDomain, net::urlerror::kCannotConnectToHost},
  };
  auto placeholder = solidImage(kGreen);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto view = imageView();
    Outcome out;
    svc::setImageWithURL(view, c.url, placeholder, 0, {}, record(out));
    loop.runUntilIdle();
    EXPECT_EQ(out.calls, 1);
    EXPECT_FALSE(out.image);
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.error->domain, c.domain);
    EXPECT_EQ(out.error->code, c.code);
    EXPECT_EQ(view->image(), placeholder);
  }
  // Bytes that are not a picture fail for good; a closed port may open later.
  EXPECT_TRUE(manager()->hasFailed(*cases[1].url));
  EXPECT_FALSE(manager()->hasFailed(*cases[2].url));
}

TEST_F(WebImageTest, ButtonsTakePicturesPerStateAndKind) {
  const auto face = images.add("face", solidImage(kRed));
  const auto back = images.add("back", solidImage(kBlue));
  auto button = std::make_shared<ui::Button>(Rect(0, 0, 40, 40));
  auto placeholder = solidImage(kGreen);
  Outcome imageDone, backgroundDone;
  // The image and the background image are separate slots for each control state, and each load
  // fills only its own slot.
  svc::setImageWithURL(button, images.url(face), ui::ControlStates::Normal, placeholder, 0, record(imageDone));
  svc::setBackgroundImageWithURL(button, images.url(back), ui::ControlStates::Selected, nullptr, 0,
                                 record(backgroundDone));
  // The placeholder is set before the load starts; the background load has none, so its Normal
  // slot stays empty throughout.
  EXPECT_EQ(button->imageForState(ui::ControlStates::Normal), placeholder);
  loop.runUntilIdle();

  EXPECT_EQ(imageDone.calls, 1);
  EXPECT_EQ(backgroundDone.calls, 1);
  ASSERT_TRUE(button->imageForState(ui::ControlStates::Normal));
  EXPECT_EQ(button->imageForState(ui::ControlStates::Normal)->pixel(0, 0), kRed);
  ASSERT_TRUE(button->backgroundImageForState(ui::ControlStates::Selected));
  EXPECT_EQ(button->backgroundImageForState(ui::ControlStates::Selected)->pixel(0, 0), kBlue);
  EXPECT_FALSE(button->backgroundImageForState(ui::ControlStates::Normal));
  EXPECT_EQ(svc::imageURL(*button, ui::ControlStates::Normal)->absoluteString(), images.url(face).absoluteString());
  // imageURL is kept per state and per kind: Selected got a background URL, not an image URL, so
  // this look-up is empty.
  EXPECT_FALSE(svc::imageURL(*button, ui::ControlStates::Selected));
}

TEST_F(WebImageTest, ProgressReportsTheBytesOffTheMainThread) {
  // A noise image keeps the PNG from compressing small, which gives the progress callback bytes to
  // report.
  const auto big = images.add("big", kvtest::noiseImage(300, 300));
  const auto size = std::int64_t(images.bytes("big").size());
  // Progress runs off the main thread, so the list and the flag are guarded by this mutex.
  std::mutex mutex;
  std::vector<std::pair<std::int64_t, std::int64_t>> reports;
  bool offMain = true;
  Outcome done;
  manager()->downloadImageWithURL(
      images.url(big), 0,
      [&](std::int64_t received, std::int64_t expected) {
        std::lock_guard lock(mutex);
        reports.emplace_back(received, expected);
        // A single report on the main thread turns the flag false for good.
        offMain = offMain && !RunLoop::isMainThread();
      },
      record(done));
  loop.runUntilIdle();

  ASSERT_FALSE(done.error);
  ASSERT_FALSE(reports.empty());
  EXPECT_TRUE(offMain);
  for (size_t i = 1; i < reports.size(); ++i) EXPECT_GT(reports[i].first, reports[i - 1].first);
  // The last report has received and expected both equal to the full byte count.
  EXPECT_EQ(reports.back(), std::make_pair(size, size));
}

// --- The cache on its own ---

class ImageCacheTest : public kvtest::TestEnvironment {
 protected:
  RunLoop& loop = RunLoop::main();
};

TEST_F(ImageCacheTest, MemoryKeepsTheRecentlyUsedWithinItsBytes) {
  svc::ImageCache::Limits limits;
  // Each 10 x 10 picture costs 400, so the limit fits exactly three.
  limits.maxMemoryCost = 3 * 400;  // three 10 x 10 pictures
  svc::ImageCache cache("memory", limits);
  for (const char* key : {"a", "b", "c"}) cache.storeImage(solidImage(kRed, 10, 10), key, false);
  EXPECT_EQ(cache.memoryCost(), 1200u);
  ASSERT_TRUE(cache.imageFromMemoryCacheForKey("a"));  // now b is the least recently used
  // Storing d needs 400 beyond the 1200 limit, so b, the least recently used, is pushed out.
  cache.storeImage(solidImage(kRed, 10, 10), "d", false);

  // A read counts as a use, so each call of present() also reorders recency; its last hit is d.
  const auto present = [&] {
    std::string keys;
    for (const char* key : {"a", "b", "c", "d", "huge"})
      if (cache.imageFromMemoryCacheForKey(key)) keys += key;
    return keys;
  };
  EXPECT_EQ(present(), "acd");
  // Too big for the whole memory: not kept, and nothing else is pushed out for it.
  cache.storeImage(solidImage(kRed, 20, 20), "huge", false);
  EXPECT_EQ(present(), "acd");
  EXPECT_EQ(cache.memoryCost(), 1200u);

  // Shrinking the limit to 400 leaves room for one picture, the most recently used one.
  cache.setMaxMemoryCost(400);
  EXPECT_EQ(present(), "d");  // the last one read by present()
  cache.clearMemory();
  EXPECT_EQ(cache.memoryCost(), 0u);
  EXPECT_EQ(present(), "");
}

TEST_F(ImageCacheTest, DiskStaysUnderItsBoundOldestOut) {
  svc::ImageCache::Limits limits;
  limits.maxDiskSize = 5000;
  svc::ImageCache cache("bounded", limits);
  const auto picture = solidImage(kRed);
  for (int i = 0; i < 12; ++i) {
    // Each entry is 1000 bytes of given data against a 5000-byte bound, so older entries must go
    // as new ones arrive.
    cache.storeImage(picture, fnd::Data(std::vector<std::uint8_t>(1000, std::uint8_t(i))), "k" + std::to_string(i));
    loop.runFor(1);  // each entry a second younger than the one before
    EXPECT_LE(cache.diskSize(), 5000u) << "after entry " << i;
  }
  EXPECT_TRUE(fnd::files::exists(cache.cachePathForKey("k11")));
  EXPECT_FALSE(fnd::files::exists(cache.cachePathForKey("k0")));
  // Kept are the newest, in one unbroken run.
  const auto kept = cache.diskCount();
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(fnd::files::exists(cache.cachePathForKey("k" + std::to_string(i))), i >= 12 - int(kept)) << i;
}

TEST_F(ImageCacheTest, ExpiredEntriesGoWhenTheCacheOpens) {
  svc::ImageCache::Limits limits;
  limits.maxDiskAge = 60;
  {
    svc::ImageCache cache("aging", limits);
    cache.storeImage(solidImage(kRed), "old");
    // 61 seconds make "old" older than the 60-second maxDiskAge, while "new" is fresh.
    loop.runFor(61);
    cache.storeImage(solidImage(kRed), "new");
    loop.runUntilIdle();
    // Nothing expires while this cache stays open, so both files are still there.
    EXPECT_EQ(cache.diskCount(), 2u);
  }
  // A cache opened with the same name works on the same disk files and removes the expired entry.
  svc::ImageCache reopened("aging", limits);
  loop.runUntilIdle();
  EXPECT_FALSE(fnd::files::exists(reopened.cachePathForKey("old")));
  EXPECT_TRUE(fnd::files::exists(reopened.cachePathForKey("new")));
}

TEST_F(ImageCacheTest, DiskEntriesAreReadRemovedAndCleared) {
  svc::ImageCache cache("entries");
  // This form gets no bytes, so the picture is encoded as PNG; the form that takes bytes writes
  // them as they are.
  cache.storeImage(solidImage(kBlue, 6, 4), "blue");  // no bytes given: written as PNG
  cache.storeImage(solidImage(kRed), "red");
  loop.runUntilIdle();
  // Emptying memory makes the look-ups below go to disk.
  cache.clearMemory();

  auto blue = cache.imageFromDiskCacheForKey("blue");
  ASSERT_TRUE(blue);
  EXPECT_EQ(blue->size(), (gfx::Size{6, 4}));
  EXPECT_EQ(blue->pixel(5, 3), kBlue);
  // A disk hit is put into memory as well.
  EXPECT_EQ(cache.imageFromMemoryCacheForKey("blue"), blue);  // kept in memory from now on

  cache.removeImageForKey("blue");
  loop.runUntilIdle();
  EXPECT_FALSE(cache.imageFromDiskCacheForKey("blue"));
  EXPECT_FALSE(fnd::files::exists(cache.cachePathForKey("blue")));

  // A damaged entry reads as a miss and goes.
  ASSERT_TRUE(fnd::files::writeAtomically(cache.cachePathForKey("broken"), "not a picture"));
  EXPECT_FALSE(cache.imageFromDiskCacheForKey("broken"));
  // The damaged file is removed on a later loop run, not during the look-up.
  loop.runUntilIdle();
  EXPECT_FALSE(fnd::files::exists(cache.cachePathForKey("broken")));

  ASSERT_TRUE(cache.imageFromDiskCacheForKey("red"));  // in memory again
  bool cleared = false, onMain = false;
  // clearDisk's callback runs on the main thread once the disk has been emptied.
  cache.clearDisk([&] {
    cleared = true;
    onMain = RunLoop::isMainThread();
  });
  loop.runUntilIdle();
  EXPECT_TRUE(cleared);
  EXPECT_TRUE(onMain);
  EXPECT_EQ(cache.diskCount(), 0u);
  // Memory is the caller's to clear.
  EXPECT_TRUE(cache.imageFromMemoryCacheForKey("red"));
  cache.clearMemory();
  // With memory and disk both cleared, the look-up misses.
  EXPECT_FALSE(cache.imageFromDiskCacheForKey("red"));
}

}  // namespace
