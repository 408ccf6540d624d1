/*
 * Tests the progress-ring helpers on an image view. A ring of a given size is made centred at once
 * but is only put on the view after the run loop drains. It is updated by byte counts, taken away
 * before the load's completion runs, and a load is a no-op when no ring exists. Image loads come
 * from the fixture's image server by URL. Each test calls runUntilIdle on the main run loop so
 * that the deferred attach step and the network work finish before the checks.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "base/ImageLoadProgress.h"
#include "platform/foundation/run_loop.h"
#include "tests/services/image_server.h"
#include "tests/services/picture_fixtures.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/test_env.h"

namespace {

using fnd::RunLoop;
using gfx::Rect;
using gfx::Size;

class ProgressViewTest : public kvtest::TestEnvironment {
 protected:
  // Every centred-ring number below comes from this 200 x 150 default. A 60 x 60 ring sits at
  // ((200-60)/2, (150-60)/2) = (70, 45).
  static std::shared_ptr<ui::ImageView> imageView(Rect frame = Rect(0, 0, 200, 150)) {
    return std::make_shared<ui::ImageView>(frame);
  }

  kvtest::ImageServer images;
  // A reference to the main loop. Draining it is what lets the deferred attach step and the loads
  // run.
  RunLoop& loop = RunLoop::main();
};

TEST_F(ProgressViewTest, RingIsCentredKeptAndAddedInALaterStep) {
  auto view = imageView();
  kv::addProgressViewWithSize(view, {60, 60});
  auto ring = kv::progressView(*view);
  ASSERT_TRUE(ring);
  EXPECT_EQ(ring->frame(), Rect(70, 45, 60, 60));
  EXPECT_EQ(ring->trackTintColor(), gfx::Color::rgb(164, 164, 164));
  EXPECT_EQ(ring->progressTintColor(), gfx::Color::whiteColor());
  // The ring exists and is remembered, but it is not yet a subview. Attaching happens in a later
  // run-loop step.
  EXPECT_EQ(ring->superview(), nullptr);

  // A second ring is not made while one is shown.
  kv::addProgressViewWithSize(view, {30, 30});
  // The second call keeps the first ring, with its 60 x 60 size. The 30 x 30 request is ignored
  // while a ring is shown.
  EXPECT_EQ(kv::progressView(*view), ring);
  EXPECT_EQ(ring->frame().size, (Size{60, 60}));

  loop.runUntilIdle();
  EXPECT_EQ(ring->superview(), view.get());
  // After draining, the ring is the only subview; the second call added nothing.
  EXPECT_EQ(view->subviews().size(), 1u);

  // Every layout of the image view centres it again, in single precision.
  view->setFrame(Rect(0, 0, 100.3, 80.7));
  view->layoutIfNeeded();
  // (100.3 - 60) / 2 = 20.15 is rounded through float. float(20.15) is about 1e-7 away from the
  // double, so the 1e-9 tolerance only passes for single-precision centring.
  EXPECT_NEAR(ring->frame().x(), double(float((100.3 - 60) / 2)), 1e-9);
  EXPECT_NEAR(ring->frame().y(), double(float((80.7 - 60) / 2)), 1e-9);
  // Only the origin moves on relayout; the ring keeps its own size.
  EXPECT_EQ(ring->bounds().size, (Size{60, 60}));

  kv::updateProgress(*view, 0.4);
  EXPECT_DOUBLE_EQ(ring->progress(), 0.4);
  // Removal detaches the ring and forgets it, but the test still holds the object to check its
  // superview.
  kv::removeProgressView(*view);
  EXPECT_FALSE(kv::progressView(*view));
  EXPECT_EQ(ring->superview(), nullptr);
  // Without a ring these do nothing.
  kv::updateProgress(*view, 0.9);
  kv::updateProgressViewFrame(*view);
  kv::removeProgressView(*view);
  EXPECT_TRUE(view->subviews().empty());
}

TEST_F(ProgressViewTest, LoadFollowsTheBytesThenTakesTheRingAwayBeforeTheCompletion) {
  auto picture = kvtest::noiseImage(300, 300);
  const auto url = images.url(images.add("photo", picture));
  // The encoded byte count served for "photo". The last progress report must give it as both
  // received and expected.
  const auto size = std::int64_t(images.bytes("photo").size());
  auto view = imageView();
  auto placeholder = kvtest::solidImage(kvtest::kGreen);
  std::mutex mutex;
  std::vector<std::pair<std::int64_t, std::int64_t>> reports;
  int completions = 0;
  bool ringGoneInCompletion = false;
  svc::ImageCacheType cacheType{};

  kv::setImageWithURL(
      view, url, placeholder, svc::WebImageOption::None,
      [&](std::int64_t received, std::int64_t expected) {
        // reports is only written under this lock inside the progress block.
        std::lock_guard lock(mutex);
        reports.emplace_back(received, expected);
      },
      [&](const gfx::ImagePtr& image, const std::optional<fnd::Error>& error, svc::ImageCacheType type,
          const std::optional<fnd::URL>& imageURL) {
        ++completions;
        // Records, at the moment the completion runs, whether the ring has already been taken off.
        ringGoneInCompletion = !kv::progressView(*view);
        cacheType = type;
        EXPECT_TRUE(image);
        EXPECT_FALSE(error);
        EXPECT_EQ(imageURL, url);
      },
      {40, 40});
  auto ring = kv::progressView(*view);
  ASSERT_TRUE(ring);
  EXPECT_EQ(ring->frame(), Rect(80, 55, 40, 40));
  // The placeholder shows at once, before any byte arrives.
  EXPECT_EQ(view->image(), placeholder);
  loop.runUntilIdle();

  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(ringGoneInCompletion);
  // The first fetch comes from the server, so the completion reports no cache.
  EXPECT_EQ(cacheType, svc::ImageCacheType::None);
  EXPECT_FALSE(kv::progressView(*view));
  EXPECT_EQ(ring->superview(), nullptr);
  // The removed ring keeps its last value. The final report had received equal to expected, so it
  // ends at 1.0.
  EXPECT_DOUBLE_EQ(ring->progress(), 1.0);  // it followed the bytes to the end
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back(), std::make_pair(size, size));
  ASSERT_TRUE(view->image());
  // One pixel compared against the served noise picture shows the decoded image is the one sent.
  EXPECT_EQ(view->image()->pixel(123, 45), picture->pixel(123, 45));

  // From memory the load ends at once: the ring made for it is never put on the picture.
  auto again = imageView();
  bool ended = false;
  // The same URL is now in memory, so the completion runs inside this call, before it returns.
  kv::setImageProgressWithURL(again, url, [&](auto&&...) { ended = true; });
  EXPECT_TRUE(ended);
  EXPECT_FALSE(kv::progressView(*again));
  loop.runUntilIdle();
  // Even after draining, the deferred attach step finds no ring and adds nothing.
  EXPECT_TRUE(again->subviews().empty());
  EXPECT_EQ(again->image(), view->image());
}

TEST_F(ProgressViewTest, ShortcutsGiveTheirRingSizes) {
  const auto url = images.url(images.add("photo", kvtest::solidImage(kvtest::kRed)));
  int completions = 0;
  // Takes any arguments, so it can stand in for the completion of either shortcut.
  const auto count = [&](auto&&...) { ++completions; };
  struct Case {
    const char* name;
    std::function<void(const std::shared_ptr<ui::ImageView>&)> load;
    Size ring;
  };
  // The progress shortcuts use a 60 x 60 ring; the size overloads use the size they are given.
  const Case cases[] = {
      {"progress", [&](const auto& v) { kv::setImageProgressWithURL(v, url); }, {60, 60}},
      {"progress, completed", [&](const auto& v) { kv::setImageProgressWithURL(v, url, count); }, {60, 60}},
      {"size",
       [&](const auto& v) {
         kv::setImageWithURL(v, url, Size{24, 30});
       },
       {24, 30}},
      {"completed, size",
       [&](const auto& v) {
         kv::setImageWithURL(v, url, count, Size{50, 50});
       },
       {50, 50}},
  };
  // Keeps each view alive until after the loop drains, so every load can finish on its own view.
  std::vector<std::shared_ptr<ui::ImageView>> views;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto view = imageView();
    views.push_back(view);
    c.load(view);
    auto ring = kv::progressView(*view);
    ASSERT_TRUE(ring);
    EXPECT_EQ(ring->frame().size, c.ring);
  }
  loop.runUntilIdle();
  // Only the two cases that pass count have a completion.
  EXPECT_EQ(completions, 2);
  for (const auto& view : views) {
    EXPECT_FALSE(kv::progressView(*view));
    ASSERT_TRUE(view->image());
    EXPECT_EQ(view->image()->pixel(0, 0), kvtest::kRed);
  }
}

}  // namespace
