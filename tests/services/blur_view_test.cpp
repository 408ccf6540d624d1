// The blurred backdrop: what it copies (only what lies behind it), the one-time asynchronous
// blur with its completion back on the main queue, static views blurring once by themselves,
// live views refreshing on their timer, and a given picture with a tint.
#include <gtest/gtest.h>

#include "platform/foundation/run_loop.h"
#include "platform/graphics/bitmap_context.h"
#include "services/blur_view/blur_view.h"
#include "tests/support/test_env.h"
#include "tests/ui/control_test_support.h"

namespace {

using gfx::Color;
using gfx::Rect;
using gfx::RGBA;
using svc::BlurView;

std::shared_ptr<ui::View> block(Rect frame, Color color) {
  auto v = std::make_shared<ui::View>(frame);
  v->setBackgroundColor(color);
  return v;
}

class BlurViewTest : public kvtest::TestEnvironment {
 protected:
  void SetUp() override {
    TestEnvironment::SetUp();
    window = kvtest::whiteWindow();
    // A card: red on the left, blue on the right, a green badge in front of the backdrop.
    card = block({0, 100, 200, 100}, Color::rgb(255, 0, 0));
    card->addSubview(block({100, 0, 100, 100}, Color::rgb(0, 0, 255)));
    window->addSubview(card);
    blur = std::make_shared<BlurView>(Rect(0, 0, 200, 100));
    blur->setDynamic(false);
    blur->setBlurRadius(10);
    blur->addSubview(block({0, 0, 200, 100}, Color::black().withAlpha(0.5)));  // the dimming layer
    card->addSubview(blur);
    card->addSubview(block({90, 40, 20, 20}, Color::rgb(0, 255, 0)));
  }
  void idle() { fnd::RunLoop::main().runUntilIdle(); }

  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::View> card;
  std::shared_ptr<BlurView> blur;
};

TEST_F(BlurViewTest, AsynchronousBlurOfWhatLiesBehindCompletesOnTheMainQueue) {
  blur->setHidden(true);  // rendered while hidden, as the picture header prepares it
  int completions = 0;
  bool onMain = false;
  blur->updateAsynchronously(true, [&] {
    ++completions;
    onMain = fnd::RunLoop::isMainThread();
  });
  EXPECT_EQ(completions, 0) << "never inside the call";
  EXPECT_EQ(blur->blurredImage(), nullptr);
  idle();
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(onMain);

  const gfx::ImagePtr image = blur->blurredImage();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->pixelWidth(), 400);
  EXPECT_EQ(image->pixelHeight(), 200);
  // Far from the seam the colours stay; across it they mix; the dimming layer and the green
  // badge in front are not in the copy.
  EXPECT_EQ(image->pixel(5, 100), (RGBA{255, 0, 0, 255}));
  EXPECT_EQ(image->pixel(395, 100), (RGBA{0, 0, 255, 255}));
  const RGBA seam = image->pixel(200, 100);
  EXPECT_GT(seam.r, 60);
  EXPECT_GT(seam.b, 60);
  for (int x = 0; x < 400; x += 4) ASSERT_EQ(image->pixel(x, 100).g, 0) << x;
  EXPECT_TRUE(blur->isHidden()) << "left as the caller set it";
  EXPECT_FALSE(card->subviews().back()->isHidden()) << "views hidden for the copy come back";
  EXPECT_FALSE(blur->subviews().front()->isHidden());

  // Shown on screen: the blur under the dimming layer, the badge on top.
  blur->setHidden(false);
  auto shot = kvtest::snapshot(*window, scratch("shots"), "blur_card.png");
  ASSERT_TRUE(shot);
  const RGBA left = kvtest::pixelAt(*shot, {5, 150});
  EXPECT_NEAR(left.r, 128, 2);
  EXPECT_EQ(left.g, 0);
  EXPECT_EQ(kvtest::pixelAt(*shot, {100, 150}), (RGBA{0, 255, 0, 255}));
}

TEST_F(BlurViewTest, SynchronousBlurAndAViewGoneBeforeItsBlurEnds) {
  bool called = false;
  blur->updateAsynchronously(false, [&] { called = true; });
  EXPECT_TRUE(called) << "at once";
  ASSERT_NE(blur->blurredImage(), nullptr);

  // The completion still comes (the caller's own steps wait on it) when the view has gone.
  int completions = 0;
  std::weak_ptr<BlurView> weak = blur;
  blur->updateAsynchronously(true, [&] { ++completions; });
  blur->removeFromSuperview();
  blur.reset();
  EXPECT_TRUE(weak.expired());
  idle();
  EXPECT_EQ(completions, 1);

  // Nothing to copy (no superview, no picture): no image, the completion all the same.
  auto lone = std::make_shared<BlurView>(Rect(0, 0, 50, 50));
  lone->updateAsynchronously(true, [&] { ++completions; });
  idle();
  EXPECT_EQ(completions, 2);
  EXPECT_EQ(lone->blurredImage(), nullptr);
}

TEST_F(BlurViewTest, StaticViewsBlurOnceWhenShownAndAgainWhenResized) {
  idle();
  const gfx::ImagePtr first = blur->blurredImage();
  ASSERT_NE(first, nullptr) << "a static view on screen blurs by itself";
  EXPECT_EQ(first->pixel(5, 100), (RGBA{255, 0, 0, 255}));

  // What lies behind changes: a static view keeps its blur.
  card->setBackgroundColor(Color::rgb(255, 255, 0));
  fnd::RunLoop::main().runFor(2);
  EXPECT_EQ(blur->blurredImage(), first);

  // A new size or radius blurs again.
  blur->setFrame({0, 0, 150, 100});
  window->layoutIfNeeded();
  idle();
  ASSERT_NE(blur->blurredImage(), first);
  EXPECT_EQ(blur->blurredImage()->pixelWidth(), 300);
  EXPECT_EQ(blur->blurredImage()->pixel(5, 100), (RGBA{255, 255, 0, 255}));

  // A hidden static view waits until it is shown.
  blur->setHidden(true);
  const gfx::ImagePtr before = blur->blurredImage();
  blur->setBlurRadius(4);
  idle();
  EXPECT_EQ(blur->blurredImage(), before);
  blur->setHidden(false);
  idle();
  EXPECT_NE(blur->blurredImage(), before);
}

TEST_F(BlurViewTest, LiveViewsFollowWhatLiesBehindWhileOnScreen) {
  blur->setDynamic(true);
  blur->setUpdateInterval(0.5);
  idle();
  ASSERT_NE(blur->blurredImage(), nullptr);
  EXPECT_EQ(blur->blurredImage()->pixel(5, 100), (RGBA{255, 0, 0, 255}));

  card->setBackgroundColor(Color::rgb(255, 255, 0));
  fnd::RunLoop::main().runFor(0.4);
  EXPECT_EQ(blur->blurredImage()->pixel(5, 100), (RGBA{255, 0, 0, 255})) << "not before the next tick";
  fnd::RunLoop::main().runFor(0.1);
  idle();
  EXPECT_EQ(blur->blurredImage()->pixel(5, 100), (RGBA{255, 255, 0, 255}));

  // Hidden, or switched to static: no more refreshes.
  blur->setHidden(true);
  card->setBackgroundColor(Color::rgb(0, 255, 255));
  fnd::RunLoop::main().runFor(2);
  EXPECT_EQ(blur->blurredImage()->pixel(5, 100), (RGBA{255, 255, 0, 255}));
  blur->setDynamic(false);
  blur->setHidden(false);
  fnd::RunLoop::main().runFor(2);
  EXPECT_EQ(blur->blurredImage()->pixel(5, 100), (RGBA{255, 255, 0, 255})) << "static keeps the last blur";
}

TEST_F(BlurViewTest, AGivenPictureIsFittedByTheContentModeAndTinted) {
  // A 100 x 50 picture, white above black, aspect-filled into a 50 x 50 view: the middle half.
  auto bitmap = gfx::BitmapContext::create({100, 50}, 1);
  ASSERT_TRUE(bitmap.ok());
  bitmap->context().setFillColor(Color::whiteColor());
  bitmap->context().fillRect({0, 0, 100, 25});
  bitmap->context().setFillColor(Color::black());
  bitmap->context().fillRect({0, 25, 100, 25});

  auto view = std::make_shared<BlurView>(Rect(0, 0, 50, 50));
  view->setSourceImage(bitmap->image());
  view->setContentMode(gfx::ContentMode::ScaleAspectFill);
  view->setBlurRadius(0);
  view->updateAsynchronously(false);
  ASSERT_NE(view->blurredImage(), nullptr);
  EXPECT_EQ(view->blurredImage()->pixel(50, 10), (RGBA{255, 255, 255, 255}));
  EXPECT_EQ(view->blurredImage()->pixel(50, 90), (RGBA{0, 0, 0, 255}));

  view->setBlurRadius(10);
  view->setTintColor(Color::rgb(255, 0, 0, 0.5));
  view->updateAsynchronously(false);
  const RGBA top = view->blurredImage()->pixel(50, 2);
  EXPECT_NEAR(top.r, 255, 2);
  EXPECT_NEAR(top.g, 128, 2) << "white under half red";
  const RGBA mid = view->blurredImage()->pixel(50, 50);
  EXPECT_GT(mid.g, 30) << "the edge is blurred";
  EXPECT_LT(mid.g, 100);
}

}  // namespace
