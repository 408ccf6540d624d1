// In-app notification banners: one at a time from a queue, leaving after their time or a tap,
// placed in the screen asked for, and how the three kinds look.
#include "services/banner/notification_banner.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/render/view_tree_dump.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/gestures/tap_gesture_recognizer.h"
#include "tests/ui/control_test_support.h"
#include "tests/ui/touch_fixture.h"

namespace {

using svc::NotificationBanners;
using svc::NotificationBannerType;
using svc::NotificationBannerView;
// One slide, in or out; a banner's whole stay is 2 * kSlide plus its resting duration, and every
// wait below that crosses from one banner to the next is built from that sum.
constexpr double kSlide = NotificationBanners::kSlideDuration;

// TouchTest supplies the window, wait() and tap(); each test here starts with a plain screen as
// the window's root, which is also where banners go when no provider names a screen.
class NotificationBannerTest : public kvtest::TouchTest {
 protected:
  void SetUp() override {
    // The base set-up runs first so that `window` exists before a root is installed in it.
    TouchTest::SetUp();
    root = std::make_shared<ui::ViewController>();
    window->setRootViewController(root);
    // A known white backdrop behind the banners for the snapshot tests.
    root->view()->setBackgroundColor(gfx::Color::whiteColor());
  }
  // Looks only at direct subviews and compares shared pointers, so a banner nested one level
  // deeper counts as absent.
  static bool contains(const ui::View& view, const std::shared_ptr<NotificationBannerView>& banner) {
    const auto& subs = view.subviews();
    return std::find(subs.begin(), subs.end(), banner) != subs.end();
  }
  // Gives an empty title when nothing is showing, so a test can compare titles without checking
  // for null first.
  std::string activeTitle() const {
    auto banner = banners().activeBanner();
    return banner ? banner->title() : "";
  }
  // The shared instance, so its queue and provider stay the same across every call within a test.
  static NotificationBanners& banners() { return *NotificationBanners::shared(); }

  std::shared_ptr<ui::ViewController> root;
};

// All three are asked for at once, each with a 1.0 s resting time; only the first shows straight
// away.
TEST_F(NotificationBannerTest, ShowsOneAtATimeInTheOrderAsked) {
  banners().showNotificationWithTitle("网络异常", "购买失败，请稍后再试！", NotificationBannerType::Warning, 1.0);
  banners().showNotificationWithTitle("下载出错", "连接超时", NotificationBannerType::Error, 1.0);
  banners().showNotificationWithTitle("创建话题失败", std::nullopt, NotificationBannerType::Warning, 1.0);
  auto first = banners().activeBanner();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->title(), "网络异常");
  // The count leaves out the banner on screen: three asked for, one showing, two waiting.
  EXPECT_EQ(banners().queuedCount(), 2u);
  EXPECT_TRUE(contains(*root->view(), first));

  // In for kSlide, resting 1.0 s, out for kSlide: the next comes when the first has gone.
  wait(2 * kSlide + 1.0 - 0.01);
  // Checked 0.01 s before and 0.01 s after the first banner's stay ends, which shows the next one
  // takes over at that moment with no gap.
  EXPECT_EQ(activeTitle(), "网络异常");
  wait(0.02);
  EXPECT_EQ(activeTitle(), "下载出错");
  // The banner that has left is taken out of the view, not just moved off screen.
  EXPECT_FALSE(contains(*root->view(), first));
  EXPECT_EQ(banners().queuedCount(), 1u);

  wait(2 * kSlide + 1.0);
  auto last = banners().activeBanner();
  ASSERT_TRUE(last);
  EXPECT_EQ(last->title(), "创建话题失败");
  // A title with no subtitle keeps the subtitle unset.
  EXPECT_FALSE(last->subtitle().has_value());
  wait(2 * kSlide + 1.0);
  EXPECT_FALSE(banners().isNotificationActive());
  // Once the queue is empty nothing is left behind in the screen.
  EXPECT_TRUE(root->view()->subviews().empty());
}

// No duration is given here, so the banner picks its automatic one.
TEST_F(NotificationBannerTest, SlidesInUnderTheStatusBarAndLeavesAfterItsAutomaticTime) {
  banners().showNotificationWithTitle("创建话题成功", "你的话题已经进入审核状态", NotificationBannerType::Success);
  auto banner = banners().activeBanner();
  ASSERT_TRUE(banner);
  // This height already includes the room for the status bar, because the root screen starts at
  // the top of the window.
  const double height = banner->frame().size.height;
  // Reaching up under the status bar, it is taller by the bar; texts start below it.
  auto dump = render::dumpViewTree(*banner);
  // In the dump, child 0 is the title and child 1 the subtitle; element 1 of a frame is its y.
  EXPECT_EQ(dump["type"], "success");
  EXPECT_EQ(dump["children"][0]["text"], "创建话题成功");
  EXPECT_EQ(dump["children"][1]["text"], "你的话题已经进入审核状态");
  EXPECT_GE(dump["children"][0]["frame"][1].get<double>(),
            ui::Window::kStatusBarHeight + NotificationBannerView::kPadding);
  EXPECT_EQ(banner->frame().size.width, 375);
  // The automatic resting time grows in step with the banner's height, so a wrapped subtitle also
  // keeps the banner on screen longer.
  const double automatic = NotificationBannerView::kAutomaticBaseSeconds +
                           NotificationBannerView::kAutomaticSecondsPerPoint * height;
  EXPECT_DOUBLE_EQ(banner->duration(), automatic);

  // It comes down from above the screen and rests at the top.
  EXPECT_DOUBLE_EQ(banner->layer().presentation().position.y, -height / 2);
  wait(kSlide / 2);
  const double halfway = banner->layer().presentation().position.y;
  EXPECT_GT(halfway, -height / 2);
  EXPECT_LT(halfway, height / 2);
  // The rest of the slide-in plus all but 0.01 s of the resting time: it is still at the top.
  wait(kSlide / 2 + automatic - 0.01);
  EXPECT_EQ(banner->frame().origin.y, 0);
  wait(0.02);
  // Just after the resting time, the model frame already holds the off-screen place it slides to,
  // while the banner still counts as active until the slide-out ends.
  EXPECT_EQ(banner->frame().origin.y, -height) << "leaving";
  EXPECT_TRUE(banners().isNotificationActive());
  wait(kSlide);
  EXPECT_FALSE(banners().isNotificationActive());
  // After the slide-out it has been removed from its superview.
  EXPECT_EQ(banner->superview(), nullptr);
}

// Resting times of 60 s, so only the tap can end the first banner within this test.
TEST_F(NotificationBannerTest, ATapSendsItAwayAndReachesNothingUnderIt) {
  int screenTaps = 0;
  // Counts the taps that reach the screen beneath the banners.
  root->view()->addGestureRecognizer(
      std::make_shared<ui::TapGestureRecognizer>([&screenTaps](ui::GestureRecognizer&) { ++screenTaps; }));
  banners().showNotificationWithTitle("下载出错", "文件已损坏", NotificationBannerType::Error, 60);
  banners().showNotificationWithTitle("网络异常", "购买失败，请稍后再试！", NotificationBannerType::Warning, 60);
  auto first = banners().activeBanner();
  // Wait until the first banner has fully arrived before tapping it.
  wait(kSlide);

  // (100, 30) lies inside the banner, which reaches down past the status bar; the banner takes the
  // tap, and the screen's recognizer never sees it.
  tap({100, 30});
  EXPECT_EQ(screenTaps, 0);
  // False: a banner already sliding out cannot be dismissed a second time.
  EXPECT_FALSE(banners().dismissActiveNotification()) << "already leaving";
  wait(kSlide);
  EXPECT_EQ(first->superview(), nullptr);
  // The queued banner takes over as soon as the first one's slide-out ends.
  EXPECT_EQ(activeTitle(), "网络异常");

  // Dismissed from code while still sliding in: it turns back from where it is.
  EXPECT_TRUE(banners().dismissActiveNotification());
  // A full kSlide is enough, even though the banner turned back before it was fully in.
  wait(kSlide);
  EXPECT_FALSE(banners().isNotificationActive());
  tap({100, 30});
  wait(0.5);
  // The same point now reaches the screen, because nothing covers it.
  EXPECT_EQ(screenTaps, 1) << "with the banner gone the screen hears the tap";
}

TEST_F(NotificationBannerTest, GoesToTheScreenNamedWhenItsTurnComes) {
  // The default screen is what the app names as the screen in front; this one starts below a
  // 64-point bar, so the banner needs no room for the status bar.
  auto front = std::make_shared<ui::ViewController>();
  // This screen starts at y = 64, so nothing of it lies under the status bar.
  front->view()->setFrame({0, 64, 375, 603});
  root->view()->addSubview(front->view());
  // The lambda holds `front` by reference and is asked when each banner's turn comes, so
  // reassigning `front` later moves the banners still waiting.
  banners().setDefaultViewControllerProvider([&front] { return front; });

  auto other = std::make_shared<ui::ViewController>();
  root->view()->addSubview(other->view());
  banners().showNotificationWithTitle("一", std::nullopt, NotificationBannerType::Success, 1.0);
  // This one names its screen outright, ignoring the provider.
  banners().showNotificationInViewController(other, "二", std::nullopt, NotificationBannerType::Error, 1.0);
  // An empty subtitle ends up as no subtitle at all (checked further down).
  banners().showNotificationWithTitle("三", "", NotificationBannerType::Warning, 1.0);

  auto first = banners().activeBanner();
  EXPECT_TRUE(contains(*front->view(), first));
  // A reference banner built with status-bar room; the shown banner is shorter by exactly the
  // status bar's height.
  const NotificationBannerView underStatusBar("一", std::nullopt, NotificationBannerType::Success, 1.0, 375,
                                              ui::Window::kStatusBarHeight);
  EXPECT_EQ(first->frame().size.height + ui::Window::kStatusBarHeight, underStatusBar.frame().size.height);

  // The second's screen goes before its turn: it is skipped, and the third shows in the screen
  // now in front.
  other->view()->removeFromSuperview();
  // The named screen leaves the view tree and loses this owner before the second banner's turn.
  other.reset();
  auto later = std::make_shared<ui::ViewController>();
  root->view()->addSubview(later->view());
  front = later;
  // One stay plus 0.01 s: the second banner is skipped at once, so the third is already showing.
  wait(2 * kSlide + 1.0 + 0.01);
  auto third = banners().activeBanner();
  ASSERT_TRUE(third);
  EXPECT_EQ(third->title(), "三");
  EXPECT_FALSE(third->subtitle().has_value());
  EXPECT_TRUE(contains(*later->view(), third));
  // The skipped banner is not kept waiting in the queue.
  EXPECT_EQ(banners().queuedCount(), 0u);

  // Without a provider the key window's root screen takes them.
  banners().setDefaultViewControllerProvider({});
  // An empty provider makes the window's root the default.
  EXPECT_EQ(banners().defaultViewController(), root);
}

TEST_F(NotificationBannerTest, UnderANavigationBarItComesOutFromBehindTheBar) {
  auto screen = std::make_shared<ui::ViewController>();
  screen->setTitle("水印库");
  screen->view()->setBackgroundColor(gfx::Color::whiteColor());
  auto nav = ui::NavigationController::withRootViewController(screen);
  window->setRootViewController(nav);
  // The layout pass runs first so that the bar's frame is final before it is read.
  window->layoutIfNeeded();
  const double barBottom = nav->navigationBar()->frame().maxY();
  ASSERT_EQ(barBottom, ui::Window::kStatusBarHeight + ui::NavigationBar::kHeight);

  // The screen in front is the navigation controller's top screen.
  banners().setDefaultViewControllerProvider([&screen] { return screen; });
  banners().showNotificationWithTitle("下载出错", "连接超时", NotificationBannerType::Error, 1.5);
  auto banner = banners().activeBanner();
  ASSERT_TRUE(banner);
  ASSERT_EQ(banner->superview(), nav->view().get());
  const auto& subs = nav->view()->subviews();
  // Earlier subviews draw underneath later ones, so the bar covers the banner while it slides.
  EXPECT_LT(std::find(subs.begin(), subs.end(), banner), std::find(subs.begin(), subs.end(), nav->navigationBar()))
      << "behind the bar";
  const double height = banner->frame().size.height;
  // It rests below the bar, so it is built with no status-bar room (an inset of 0).
  EXPECT_EQ(
      height,
      NotificationBannerView("下载出错", "连接超时", NotificationBannerType::Error, 1.5, 375, 0).frame().size.height)
      << "no room for the status bar";
  // It starts with its bottom edge on the bar's bottom edge, which keeps it hidden behind the bar.
  EXPECT_DOUBLE_EQ(banner->layer().presentation().position.y, barBottom - height / 2);
  wait(kSlide);
  EXPECT_EQ(banner->frame().origin.y, barBottom);
  kvtest::snapshot(*window, scratch("banner"), "banner_under_bar.png");
  // The 1.5 s resting time plus the slide back behind the bar.
  wait(1.5 + kSlide);
  EXPECT_EQ(banner->superview(), nullptr);
}

// Four banner views are built directly and stacked 10 points apart, with no queue involved; only
// the one at y = 0 gets room for the status bar.
TEST_F(NotificationBannerTest, Snapshot) {
  double y = 0;
  const struct {
    NotificationBannerType type;
    const char* title;
    std::optional<std::string> subtitle;
  } kinds[] = {
      {NotificationBannerType::Success, "创建话题成功", "你的话题已经进入审核状态"},
      {NotificationBannerType::Warning, "网络异常", "购买失败，请稍后再试！"},
      {NotificationBannerType::Error, "下载出错", "The request timed out. 请检查网络连接后重新下载这个水印包。"},
      {NotificationBannerType::Warning, "创建话题失败", std::nullopt},
  };
  std::vector<std::shared_ptr<NotificationBannerView>> shown;
  for (const auto& kind : kinds) {
    auto banner = std::make_shared<NotificationBannerView>(kind.title, kind.subtitle, kind.type, 0, 375,
                                                           y == 0 ? ui::Window::kStatusBarHeight : 0);
    // Keeps the height the view worked out for itself and sets only its place.
    banner->setFrame({0, y, 375, banner->frame().size.height});
    y += banner->frame().size.height + 10;
    root->view()->addSubview(banner);
    shown.push_back(banner);
  }
  auto image = kvtest::snapshot(*window, scratch("banner"), "banners.png");
  ASSERT_TRUE(image);
  for (const auto& banner : shown) {
    const gfx::Rect f = banner->frame();
    for (const auto& label : banner->subviews())
      EXPECT_LE(label->frame().maxX(), 375 - NotificationBannerView::kPadding) << "texts wrap inside the banner";
    const auto bg = NotificationBannerView::backgroundColorForType(banner->type());
    // Three points in from the bottom-right corner, away from the texts, so the pixel should show
    // the background; only red and green are compared, within 2.
    const auto px = kvtest::pixelAt(*image, {f.maxX() - 3, f.maxY() - 3});
    EXPECT_NEAR(px.r, bg.red * 255, 2);
    EXPECT_NEAR(px.g, bg.green * 255, 2);
    // Text and icon show in the text colour.
    const auto fg = NotificationBannerView::textColorForType(banner->type());
    // A 200 x 30 strip at the banner's top-left; the comparison `f.minY() == 0` gives 1 only for
    // the first banner, moving the strip 20 points down, past the status bar.
    EXPECT_GT(kvtest::countPixels(*image, {f.minX(), f.minY() + 20 * (f.minY() == 0), 200, 30},
                                  [&fg](gfx::RGBA p) {
                                    return std::abs(p.r - fg.red * 255) < 30 && std::abs(p.b - fg.blue * 255) < 30;
                                  }),
              50);
  }
  // The long subtitle wraps onto more lines, so its banner is taller.
  EXPECT_GT(shown[2]->frame().size.height, shown[1]->frame().size.height);
}

}  // namespace
