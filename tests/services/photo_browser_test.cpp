// The full-screen photo viewer: pages turned by a finger with the title following, the start
// page, the count switched off, images asked for near the page in front only, zooming, and the
// close button of a presented viewer.
#include "services/photo_viewer/photo_browser.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/graphics/bitmap_context.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "tests/services/image_server.h"
#include "tests/ui/control_test_support.h"
#include "tests/ui/touch_fixture.h"

namespace {

using svc::PhotoBrowser;
using svc::ZoomingPhotoView;

// A picture of `size` points in one colour with a darker band across it.
gfx::ImagePtr picture(gfx::Size size, gfx::Color color) {
  auto bitmap = gfx::BitmapContext::create(size, 1);
  EXPECT_TRUE(bitmap.ok());
  auto& c = bitmap->context();
  c.setFillColor(color);
  c.fillRect({{0, 0}, size});
  c.setFillColor(gfx::Color::black().withAlpha(0.4));
  c.fillRect({0, size.height / 3, size.width, size.height / 3});
  return bitmap->image();
}

fnd::URL url(const std::string& text) { return *fnd::URL::parse(text); }

class PhotoBrowserTest : public kvtest::TouchTest {
 protected:
  // Keeps each request's completion for the test to answer.
  svc::PhotoLoader loader() {
    return [this](const fnd::URL& url, std::function<void(gfx::ImagePtr)> done) {
      requested.push_back(url.absoluteString());
      pending[url.absoluteString()] = std::move(done);
    };
  }
  void answer(const std::string& address, gfx::ImagePtr image) {
    auto done = std::move(pending.at(address));
    pending.erase(address);
    done(std::move(image));
  }
  std::shared_ptr<PhotoBrowser> browser(size_t count) {
    std::vector<fnd::URL> urls;
    for (size_t i = 0; i < count; ++i) urls.push_back(url("http://img.example.com/p" + std::to_string(i) + ".jpg"));
    return std::make_shared<PhotoBrowser>(urls, loader());
  }
  void show(const std::shared_ptr<PhotoBrowser>& viewer) {
    window->setRootViewController(viewer);
    window->layoutIfNeeded();
  }
  void swipeLeft() {
    drag({300, 300}, {60, 300});
    wait(1.0);
  }
  void swipeRight() {
    drag({60, 300}, {300, 300});
    wait(1.0);
  }

  std::vector<std::string> requested;
  std::map<std::string, std::function<void(gfx::ImagePtr)>> pending;
};

TEST_F(PhotoBrowserTest, SwipingTurnsPagesAndTheTitleFollows) {
  auto viewer = browser(3);
  show(viewer);
  EXPECT_EQ(viewer->title(), "1 / 3");
  EXPECT_EQ(viewer->navigationItem()->title(), "1 / 3");
  // Only the page in front and its neighbour are asked for.
  EXPECT_EQ(requested, (std::vector<std::string>{"http://img.example.com/p0.jpg", "http://img.example.com/p1.jpg"}));
  auto first = viewer->pageAt(0);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->isLoading());
  EXPECT_EQ(first->frame(), (gfx::Rect{PhotoBrowser::kPageGap / 2, 0, 375, 667}));
  answer("http://img.example.com/p0.jpg", picture({400, 300}, gfx::Color::rgb(200, 80, 60)));
  EXPECT_FALSE(first->isLoading());
  EXPECT_TRUE(first->image());

  swipeLeft();
  EXPECT_EQ(viewer->currentIndex(), 1u);
  EXPECT_EQ(viewer->title(), "2 / 3");
  EXPECT_EQ(viewer->pagingScrollView()->contentOffset().x, 375 + PhotoBrowser::kPageGap);
  EXPECT_EQ(requested.size(), 3u);
  EXPECT_EQ(requested.back(), "http://img.example.com/p2.jpg");

  swipeLeft();
  EXPECT_EQ(viewer->title(), "3 / 3");
  EXPECT_FALSE(viewer->pageAt(0)) << "a page two away is let go";
  swipeLeft();
  EXPECT_EQ(viewer->title(), "3 / 3") << "the last page stays";

  // Back to the first: its image is kept, not asked for again.
  swipeRight();
  swipeRight();
  EXPECT_EQ(viewer->title(), "1 / 3");
  ASSERT_TRUE(viewer->pageAt(0));
  EXPECT_TRUE(viewer->pageAt(0)->image());
  EXPECT_EQ(std::count(requested.begin(), requested.end(), "http://img.example.com/p0.jpg"), 1);
}

TEST_F(PhotoBrowserTest, StartsAtTheIndexGiven) {
  auto viewer = browser(4);
  viewer->setCurrentPhotoIndex(2);
  show(viewer);
  EXPECT_EQ(viewer->currentIndex(), 2u);
  EXPECT_EQ(viewer->title(), "3 / 4");
  EXPECT_EQ(viewer->pagingScrollView()->contentOffset().x, 2 * (375 + PhotoBrowser::kPageGap));
  EXPECT_EQ(requested, (std::vector<std::string>{"http://img.example.com/p1.jpg", "http://img.example.com/p2.jpg",
                                                 "http://img.example.com/p3.jpg"}));
  // From code while shown, and past the end (the last page).
  viewer->setCurrentPhotoIndex(9);
  EXPECT_EQ(viewer->title(), "4 / 4");
  EXPECT_EQ(viewer->pagingScrollView()->contentOffset().x, 3 * (375 + PhotoBrowser::kPageGap));
}

TEST_F(PhotoBrowserTest, TheCountCanBeSwitchedOff) {
  auto viewer = browser(3);
  viewer->setDisplaysItemCount(false);
  show(viewer);
  EXPECT_EQ(viewer->title(), "");
  swipeLeft();
  EXPECT_EQ(viewer->title(), "");
  viewer->setDisplaysItemCount(true);
  EXPECT_EQ(viewer->title(), "2 / 3");
  // One image has no count to show.
  EXPECT_EQ(browser(1)->title(), "");
}

TEST_F(PhotoBrowserTest, FailedLoadsShowAMarkAndAreTriedAgainWhenThePageComesBack) {
  auto viewer = browser(3);
  show(viewer);
  answer("http://img.example.com/p0.jpg", nullptr);
  EXPECT_TRUE(viewer->pageAt(0)->hasFailed());
  EXPECT_FALSE(viewer->pageAt(0)->isLoading());
  auto image = kvtest::snapshot(*window, scratch("viewer"), "photo_failed.png");
  ASSERT_TRUE(image);
  EXPECT_GT(kvtest::countPixels(*image, {150, 300, 80, 70}, [](gfx::RGBA p) { return p.r > 100; }), 50);

  swipeLeft();
  swipeLeft();  // page 0 let go
  swipeRight();
  swipeRight();  // and made again
  EXPECT_EQ(std::count(requested.begin(), requested.end(), "http://img.example.com/p0.jpg"), 2);

  // An answer arriving after the viewer has gone changes nothing.
  window->setRootViewController(nullptr);
  std::weak_ptr<PhotoBrowser> weak = viewer;
  viewer.reset();
  EXPECT_TRUE(weak.expired());
  answer("http://img.example.com/p0.jpg", picture({10, 10}, gfx::Color::whiteColor()));
}

TEST_F(PhotoBrowserTest, PagesZoomOnceTheirImageIsThere) {
  auto viewer = browser(2);
  show(viewer);
  auto page = viewer->pageAt(0);
  page->setZoomScale(2);
  EXPECT_EQ(page->zoomScale(), 1) << "nothing to zoom yet";

  answer("http://img.example.com/p0.jpg", picture({300, 400}, gfx::Color::rgb(60, 140, 200)));
  page->setZoomScale(2);
  EXPECT_EQ(page->zoomScale(), 2);
  EXPECT_EQ(page->contentSize(), (gfx::Size{750, 1334}));
  page->setZoomScale(10);
  EXPECT_EQ(page->zoomScale(), ZoomingPhotoView::kMaximumZoomScale);
  page->setZoomScale(1);

  // Fitted: the picture fills the width and is centred, black above and below.
  auto image = kvtest::snapshot(*window, scratch("viewer"), "photo_page.png");
  ASSERT_TRUE(image);
  const auto middle = kvtest::pixelAt(*image, {187, 200});
  EXPECT_EQ(middle.b, 200);
  EXPECT_EQ(kvtest::pixelAt(*image, {187, 60}), (gfx::RGBA{0, 0, 0, 255}));
}

TEST_F(PhotoBrowserTest, PresentedInItsOwnNavigationControllerItOffersAButtonThatClosesIt) {
  // The app's way: a one-image viewer without the count, in a plain navigation controller,
  // presented over the screen in front.
  auto screen = std::make_shared<ui::ViewController>();
  auto nav = ui::NavigationController::withRootViewController(screen);
  window->setRootViewController(nav);
  window->layoutIfNeeded();
  auto viewer = browser(1);
  viewer->setDisplaysItemCount(false);
  auto wrapper = ui::NavigationController::withRootViewController(viewer);
  ASSERT_TRUE(nav->presentViewController(wrapper, true));
  wait(ui::ViewController::kTransitionDuration);
  EXPECT_EQ(viewer->view()->window(), window.get());
  EXPECT_EQ(viewer->pageAt(0)->frame().size, (gfx::Size{375, 667})) << "full screen, under the bar";
  EXPECT_EQ(wrapper->navigationBar()->topItem()->title(), "");
  auto done = viewer->navigationItem()->rightBarButtonItem();
  ASSERT_TRUE(done);
  EXPECT_EQ(done->title(), PhotoBrowser::kDoneTitle);
  done->sendAction();
  wait(ui::ViewController::kTransitionDuration);
  EXPECT_EQ(nav->presentedViewController(), nullptr);

  // Pushed onto a stack it goes back with the back button instead, and shows its count there.
  auto pushed = browser(2);
  ASSERT_TRUE(nav->pushViewController(pushed, false));
  wait(0.1);
  EXPECT_FALSE(pushed->navigationItem()->rightBarButtonItem());
  EXPECT_EQ(nav->navigationBar()->topItem()->title(), "1 / 2");
}

TEST_F(PhotoBrowserTest, LoadsThroughTheImageManagerByDefault) {
  kvtest::ImageServer server;
  const auto there = server.add("sofa", picture({60, 80}, gfx::Color::rgb(200, 80, 60)));
  auto viewer = std::make_shared<PhotoBrowser>(std::vector<fnd::URL>{server.url(there), server.url("/img/gone.png")});
  show(viewer);
  EXPECT_TRUE(viewer->pageAt(0)->isLoading());
  fnd::RunLoop::main().runUntilIdle();
  auto shown = viewer->pageAt(0)->image();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->pixel(1, 1), (gfx::RGBA{200, 80, 60, 255}));
  EXPECT_TRUE(viewer->pageAt(1)->hasFailed()) << "a missing picture";
  EXPECT_EQ(server.hits(there), 1);

  // Another viewer of the same picture finds it in the cache.
  auto again = std::make_shared<PhotoBrowser>(std::vector<fnd::URL>{server.url(there)});
  show(again);
  fnd::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(again->pageAt(0)->image());
  EXPECT_EQ(server.hits(there), 1);
}

}  // namespace
