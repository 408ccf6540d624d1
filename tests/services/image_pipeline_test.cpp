// The image pipeline on the CPU: framebuffers from the shared cache, a still through a filter
// into the preview with the drawn frame read back, filters that cannot draw, turned inputs, and
// the camera source's live frames.
#include <gtest/gtest.h>

#include "platform/foundation/run_loop.h"
#include "platform/graphics/bitmap_context.h"
#include "platform/ui/core/window.h"
#include "services/image_pipeline/pipeline_filter.h"
#include "services/image_pipeline/preview_view.h"
#include "services/image_pipeline/still_picture.h"
#include "services/image_pipeline/video_camera.h"
#include "tests/support/test_env.h"

namespace {

using svc::FramebufferCache;
using svc::PipelineFilter;
using svc::PreviewView;
using svc::StillPicture;

class ImagePipelineTest : public kvtest::TestEnvironment {
 protected:
  fnd::RunLoop& loop = fnd::RunLoop::main();

  // w x h pixels: red growing to the right, green growing downwards.
  static gfx::ImagePtr ramp(int w, int h) {
    auto bitmap = gfx::BitmapContext::create({double(w), double(h)}, 1, true);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        bitmap->context().setFillColor(gfx::Color::rgb(x * 255 / std::max(1, w - 1), y * 255 / std::max(1, h - 1), 90));
        bitmap->context().fillRect({double(x), double(y), 1, 1});
      }
    return bitmap->image();
  }
  static bool samePixels(const gfx::Image& a, const gfx::Image& b) {
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return false;
    for (int y = 0; y < a.pixelHeight(); ++y)
      for (int x = 0; x < a.pixelWidth(); ++x)
        if (!(a.pixel(x, y) == b.pixel(x, y))) return false;
    return true;
  }
};

TEST_F(ImagePipelineTest, FramebuffersGoBackToTheCacheAndAreReused) {
  auto cache = FramebufferCache::shared();
  auto first = cache->fetch(40, 30);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->lockCount(), 1);
  const auto generation = first->generation();
  first->lock();
  first->unlock();
  EXPECT_EQ(cache->unassignedCount(), 0u) << "still held";
  first->unlock();
  EXPECT_EQ(cache->unassignedCount(), 1u);
  first->unlock();  // unbalanced: ignored
  auto again = cache->fetch(40, 30);
  EXPECT_EQ(again, first);
  EXPECT_GT(again->generation(), generation) << "new content";
  auto other = cache->fetch(30, 40);
  EXPECT_NE(other, first);
  again->unlock();
  other->unlock();
  EXPECT_EQ(cache->unassignedCount(), 2u);
  cache->purgeAllUnassignedFramebuffers();
  EXPECT_EQ(cache->unassignedCount(), 0u);
  EXPECT_FALSE(cache->fetch(0, 10));
}

TEST_F(ImagePipelineTest, AStillDrawnThroughAFilterReachesThePreviewAndIsReadBack) {
  const auto picture = ramp(12, 9);
  auto source = std::make_shared<StillPicture>(picture, true);
  auto filter = std::make_shared<PipelineFilter>();
  auto preview = std::make_shared<PreviewView>(gfx::Rect(0, 0, 100, 100));
  source->addTarget(filter);
  filter->addTarget(preview);

  // Not armed: nothing kept.
  source->processImage();
  EXPECT_EQ(filter->drawnFrameCount(), 1);
  EXPECT_FALSE(filter->newImageFromCurrentlyProcessedOutput());
  EXPECT_FALSE(preview->displayedFrame()) << "shown on the main loop";
  loop.runUntilIdle();
  ASSERT_TRUE(preview->displayedFrame());
  EXPECT_TRUE(samePixels(*preview->displayedFrame(), *picture));

  // Armed: the drawn frame is there as soon as processing returns, once.
  filter->useNextFrameForImageCapture();
  source->processImage();
  const auto captured = filter->newImageFromCurrentlyProcessedOutput();
  ASSERT_TRUE(captured);
  EXPECT_TRUE(samePixels(*captured, *picture));
  EXPECT_FALSE(filter->newImageFromCurrentlyProcessedOutput());

  // Dropping the targets stops the frames.
  source->removeAllTargets();
  source->processImage();
  EXPECT_EQ(filter->drawnFrameCount(), 2);
}

// Images taken of frames (the capture, the preview's, a copy into a reused framebuffer) keep
// their pixels when their framebuffer comes round again with the next frame.
TEST_F(ImagePipelineTest, ATakenFrameKeepsItsPixelsWhenItsFramebufferIsReused) {
  const auto first = ramp(12, 9);
  auto second = gfx::Image::withColor(gfx::Color::rgb(10, 200, 30), {12, 9}, 1);
  auto filter = std::make_shared<PipelineFilter>();
  auto preview = std::make_shared<PreviewView>(gfx::Rect(0, 0, 100, 100));
  filter->addTarget(preview);
  auto firstSource = std::make_shared<StillPicture>(first);
  firstSource->addTarget(filter);
  filter->useNextFrameForImageCapture();
  firstSource->processImage();
  const auto captured = filter->newImageFromCurrentlyProcessedOutput();
  ASSERT_TRUE(captured);
  loop.runUntilIdle();
  const auto shown = preview->displayedFrame();
  ASSERT_TRUE(shown);

  firstSource->removeAllTargets();
  auto secondSource = std::make_shared<StillPicture>(second);
  secondSource->addTarget(filter);
  secondSource->processImage();
  loop.runUntilIdle();
  EXPECT_TRUE(samePixels(*captured, *first));
  EXPECT_TRUE(samePixels(*shown, *first));
  EXPECT_TRUE(samePixels(*preview->displayedFrame(), *second));
  EXPECT_TRUE(samePixels(*first, *ramp(12, 9))) << "a still's picture is only read";

  // A camera frame copied into a framebuffer that an image of the last frame still shares.
  auto cache = FramebufferCache::shared();
  cache->purgeAllUnassignedFramebuffers();
  auto framebuffer = cache->fetch(12, 9);
  ASSERT_TRUE(framebuffer && framebuffer->copyFrom(*first));
  const auto taken = framebuffer->newImage();
  ASSERT_TRUE(framebuffer->copyFrom(*second));
  EXPECT_TRUE(samePixels(*taken, *first));
  EXPECT_TRUE(samePixels(*framebuffer->newImage(), *second));
  framebuffer->unlock();
}

// Pixels let go by the last image of a frame take the next frame of that size, instead of fresh
// memory the system hands over page by page (a still is 48 MB); pixels an image holds never do.
TEST_F(ImagePipelineTest, PixelsLetGoByTheirImagesTakeTheNextFrame) {
  auto cache = FramebufferCache::shared();
  cache->purgeAllUnassignedFramebuffers();
  const auto first = ramp(12, 9);
  const auto second = gfx::Image::withColor(gfx::Color::rgb(10, 200, 30), {12, 9}, 1);
  auto framebuffer = cache->fetch(12, 9);
  ASSERT_TRUE(framebuffer && framebuffer->copyFrom(*first));
  auto taken = framebuffer->newImage();
  const uint8_t* firstPixels = framebuffer->pixels().data;
  framebuffer->unlock();

  ASSERT_EQ(cache->fetch(12, 9), framebuffer);
  EXPECT_NE(framebuffer->pixels().data, firstPixels) << "an image holds them";
  ASSERT_TRUE(framebuffer->copyFrom(*second));
  const auto shown = framebuffer->newImage();
  framebuffer->unlock();

  taken.reset();
  ASSERT_EQ(cache->fetch(12, 9), framebuffer);
  EXPECT_EQ(framebuffer->pixels().data, firstPixels);
  // Memory in use before, not a fresh block: it still holds the first frame until written.
  EXPECT_TRUE(samePixels(*framebuffer->newImage(), *first));
  EXPECT_TRUE(samePixels(*shown, *second));
  framebuffer->unlock();
  cache->purgeAllUnassignedFramebuffers();
}

// A frame drawn smaller than its pixels, as the preview draws it, shows what was written into
// its framebuffer; let go, the next frame written into the same pixels is drawn as itself, not
// as the resampling kept of the last.
TEST_F(ImagePipelineTest, AFrameDrawnSmallerThenReusedDrawsItsNewPixels) {
  auto cache = FramebufferCache::shared();
  cache->purgeAllUnassignedFramebuffers();
  const auto drawnSmaller = [](const gfx::Image& frame) {
    auto bitmap = gfx::BitmapContext::create({20, 15}, 1, true);
    bitmap->context().setInterpolationQuality(gfx::InterpolationQuality::High);
    bitmap->context().drawImage(frame, {0, 0, 20, 15});
    return bitmap->image()->pixel(10, 7);
  };
  const auto red = gfx::Image::withColor(gfx::Color::rgb(255, 0, 0), {40, 30}, 1);
  const auto blue = gfx::Image::withColor(gfx::Color::rgb(0, 0, 255), {40, 30}, 1);
  auto framebuffer = cache->fetch(40, 30);
  ASSERT_TRUE(framebuffer && framebuffer->copyFrom(*red));
  EXPECT_EQ(drawnSmaller(*framebuffer->newImage()), (gfx::RGBA{255, 0, 0, 255}));
  framebuffer->unlock();
  auto again = cache->fetch(40, 30);
  ASSERT_EQ(again, framebuffer) << "the same pixels come round";
  ASSERT_TRUE(again->copyFrom(*blue));
  EXPECT_EQ(drawnSmaller(*again->newImage()), (gfx::RGBA{0, 0, 255, 255}));
  again->unlock();
}

TEST_F(ImagePipelineTest, AFilterThatCannotDrawStopsTheFrame) {
  const auto picture = ramp(8, 8);
  struct Case {
    const char* name;
    std::optional<std::string> program;
  };
  for (const Case& c : {Case{"no program", std::nullopt}, Case{"a program that does not read", "sharpen 3"},
                        Case{"a lookup input that is not there", "lookup 1"}}) {
    SCOPED_TRACE(c.name);
    auto source = std::make_shared<StillPicture>(picture);
    auto filter = std::make_shared<PipelineFilter>(c.program);
    auto preview = std::make_shared<PreviewView>(gfx::Rect(0, 0, 10, 10));
    source->addTarget(filter);
    filter->addTarget(preview);
    filter->useNextFrameForImageCapture();
    source->processImage();
    loop.runUntilIdle();
    EXPECT_EQ(filter->drawnFrameCount(), 0);
    EXPECT_FALSE(filter->newImageFromCurrentlyProcessedOutput());
    EXPECT_FALSE(preview->displayedFrame());
  }
}

TEST_F(ImagePipelineTest, ATurnedInputIsDrawnTurned) {
  const auto picture = ramp(6, 4);
  auto source = std::make_shared<StillPicture>(picture);
  auto filter = std::make_shared<PipelineFilter>();
  filter->setInputRotation(svc::RotationMode::RotateRight, 0);
  source->addTarget(filter);
  filter->useNextFrameForImageCapture();
  source->processImage();
  const auto turned = filter->newImageFromCurrentlyProcessedOutput();
  ASSERT_TRUE(turned);
  ASSERT_EQ(turned->pixelWidth(), 4);
  ASSERT_EQ(turned->pixelHeight(), 6);
  // A quarter turn clockwise: the picture's bottom-left corner is now the top-left.
  EXPECT_EQ(turned->pixel(0, 0), picture->pixel(0, 3));
  EXPECT_EQ(turned->pixel(3, 5), picture->pixel(5, 0));
}

TEST_F(ImagePipelineTest, TheCameraSourceFeedsLiveFramesUntilPausedOrStopped) {
  auto camera = std::make_shared<svc::VideoCamera>(svc::CaptureSessionPreset::Photo, svc::CaptureDevicePosition::Back);
  auto filter = std::make_shared<PipelineFilter>();
  auto preview = std::make_shared<PreviewView>(gfx::Rect(0, 0, 375, 375));
  camera->addTarget(filter);
  filter->addTarget(preview);
  EXPECT_EQ(camera->cameraPosition(), svc::CaptureDevicePosition::Back);

  camera->startCameraCapture();
  loop.runFor(0.5);
  const int shown = preview->displayedFrameCount();
  EXPECT_GE(shown, 10);
  ASSERT_TRUE(preview->displayedFrame());
  EXPECT_EQ(preview->displayedFrame()->pixelWidth(), 750);

  camera->pauseCameraCapture();
  const int processed = camera->processedFrameCount();
  loop.runFor(0.5);
  EXPECT_EQ(camera->processedFrameCount(), processed);
  camera->resumeCameraCapture();
  loop.runFor(0.5);
  EXPECT_GT(camera->processedFrameCount(), processed);

  camera->rotateCamera();
  EXPECT_EQ(camera->cameraPosition(), svc::CaptureDevicePosition::Front);
  camera->stopCameraCapture();
  const int stopped = camera->processedFrameCount();
  loop.runFor(0.5);
  EXPECT_EQ(camera->processedFrameCount(), stopped);
}

}  // namespace
