// The home tab's screen in the app's shell over the development server: its title switch and
// pager in step (taps and drags, the events they report), the notifications it answers, what a
// tap on a topic or a card opens, and the upload it follows, driven by posting
// "notification.photoUpload" and calling the upload manager's handler.
#include "feeds/home/HomeViewController.h"

#include <gtest/gtest.h>

#include "Managers/AppConstants.h"
#include "Managers/UploadManager.h"
#include "feeds/topic/TopicDetailViewController.h"
#include "picture/PictureDetailPageViewController.h"
#include "platform/automation/driver.h"
#include "platform/automation/view_lookup.h"
#include "platform/foundation/singleton.h"
#include "publish/PhotoUploadProgressView.h"
#include "publish/SendPhotoSuccessView.h"
#include "services/analytics/stand_in_analytics_reporter.h"
#include "services/installed_apps/installed_apps.h"
#include "tests/app/feeds/feeds_test_env.h"
#include "tests/support/run_posted.h"

namespace {

using kv::HomeViewController;
using kv::PhotoUploadProgressView;

// A publish run as the pipeline will store it: its picture, and the retries asked of it.
class StoredRunUploadManager : public kv::UploadManager {
 public:
  void resumeUpload() override { ++resumes; }
  std::shared_ptr<kv::PictureModel> pictureModel() const override { return picture; }

  std::shared_ptr<kv::PictureModel> picture;
  int resumes = 0;
};

class HomeScreenTest : public kvtest::FeedsTestEnvironment {
 protected:
  void SetUp() override {
    FeedsTestEnvironment::SetUp();
    uploads = std::make_shared<StoredRunUploadManager>();
    fnd::Singleton<kv::UploadManager>::get([this] { return uploads; });
    ASSERT_EQ(kv::UploadManager::sharedManager(), uploads);
  }

  std::shared_ptr<HomeViewController> home() {
    return std::dynamic_pointer_cast<HomeViewController>(homeNavigation()->viewControllers().front());
  }
  std::shared_ptr<kv::KVTabBarController> tabs() { return delegate->tabBarController(); }
  // The analytics events reported since the last call.
  std::vector<std::string> newEvents() {
    auto reporter = std::dynamic_pointer_cast<svc::StandInAnalyticsReporter>(svc::AnalyticsReporter::shared());
    std::vector<std::string> out;
    const auto calls = reporter->calls();
    for (size_t i = seenCalls; i < calls.size(); ++i)
      if (calls[i].rfind("event ", 0) == 0) out.push_back(calls[i].substr(6));
    seenCalls = calls.size();
    return out;
  }
  // A tap on title segment `index`, as a finger sends it.
  void tapTitle(int index) {
    home()->titleView()->setSelectedSegmentIndex(index);
    home()->titleView()->sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
  }
  int banners() {
    int n = 0;
    for (const auto& view : home()->followView()->subviews()) n += view->className() == "PhotoUploadProgressView";
    return n;
  }
  void publish() {
    auto photo = gfx::Image::named("LaunchImage-700");
    fnd::NotificationCenter::defaultCenter()->post(kv::notificationPhotoUpload, photo);
  }
  std::shared_ptr<kv::SendPhotoSuccessView> successCard() {
    for (const auto& view : window->subviews())
      if (auto card = std::dynamic_pointer_cast<kv::SendPhotoSuccessView>(view)) return card;
    return nullptr;
  }
  double barWidth(PhotoUploadProgressView& banner) {
    return banner.progressView()->layer().presentation().bounds.width();
  }

  std::shared_ptr<StoredRunUploadManager> uploads;
  size_t seenCalls = 0;
};

TEST_F(HomeScreenTest, TheTitleAndThePagerStayInStep) {
  showTabs();
  auto screen = home();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->title(), "每日专题");
  auto title = screen->titleView();
  window->layoutIfNeeded();
  EXPECT_EQ(screen->navigationItem()->titleView(), title);
  EXPECT_EQ(title->sectionTitles(), (std::vector<std::string>{"话题", "关注"}));
  EXPECT_EQ(title->frame(), (gfx::Rect{0, 0, 375, 44})) << "the whole bar";
  EXPECT_EQ(title->selectedSegmentIndex(), 0);
  EXPECT_EQ(title->selectionIndicatorStripeRect().size, (gfx::Size{187.5, 4}));
  auto pager = screen->homeContentView();
  EXPECT_TRUE(pager->isPagingEnabled());
  EXPECT_FALSE(pager->bounces());
  EXPECT_FALSE(pager->scrollsToTop());
  EXPECT_TRUE(pager->isDirectionalLockEnabled());
  EXPECT_FALSE(pager->showsHorizontalScrollIndicator());
  EXPECT_EQ(pager->contentSize(), (gfx::Size{750, 667}));
  EXPECT_EQ(screen->topicView()->frame(), (gfx::Rect{0, 0, 375, 667}));
  EXPECT_EQ(screen->followView()->frame(), (gfx::Rect{375, 0, 375, 667}));
  loop.runUntilIdle();
  EXPECT_EQ(newEvents(), std::vector<std::string>{"watchingTopic"}) << "the screen loaded";

  // A tapped title scrolls the pager; the timeline cannot scroll while the pager moves; the
  // event is reported by the tap and again on landing.
  tapTitle(1);
  loop.runFor(0.1);
  EXPECT_FALSE(screen->followView()->collectionView()->isScrollEnabled());
  loop.runFor(1);
  EXPECT_EQ(pager->contentOffset(), (gfx::Point{375, 0}));
  EXPECT_TRUE(screen->followView()->collectionView()->isScrollEnabled());
  EXPECT_EQ(newEvents(), (std::vector<std::string>{"watchingTimeline", "watchingTimeline"}));
  EXPECT_FALSE(screen->isDraggingSwitchView());

  // A drag that lands on the topics selects "话题", reporting once.
  automation::Driver driver(window);
  ASSERT_TRUE(driver.drag({{60, 400}, {340, 400}}, 0.3).ok());
  EXPECT_TRUE(screen->isDraggingSwitchView());
  loop.runFor(1.5);
  EXPECT_EQ(pager->contentOffset(), (gfx::Point{0, 0}));
  EXPECT_EQ(title->selectedSegmentIndex(), 0);
  EXPECT_EQ(newEvents(), std::vector<std::string>{"watchingTopic"});

  // And the other way.
  ASSERT_TRUE(driver.drag({{340, 400}, {60, 400}}, 0.3).ok());
  loop.runFor(1.5);
  EXPECT_EQ(title->selectedSegmentIndex(), 1);
  EXPECT_EQ(newEvents(), std::vector<std::string>{"watchingTimeline"});

  // A title tap after a drag: the landing leaves the title to the tap.
  tapTitle(0);
  EXPECT_FALSE(screen->isDraggingSwitchView());
  title->setSelectedSegmentIndex(1);  // a change that only a landing that sets the title would undo
  loop.runFor(1);
  EXPECT_EQ(pager->contentOffset(), (gfx::Point{0, 0}));
  EXPECT_EQ(title->selectedSegmentIndex(), 1);

  // A finger that touches the pager while a title tap still moves it stops it; wherever it then
  // comes to rest, the title shows that page.
  struct Touch {
    int from, to;  // the page shown, the title tapped
    double after;  // seconds after the tap
  };
  for (const Touch& t : {Touch{0, 1, 0}, Touch{0, 1, 0.05}, Touch{1, 0, 0.05}, Touch{0, 1, 0.25}}) {
    SCOPED_TRACE(t.after);
    tapTitle(t.from);
    loop.runFor(1);
    ASSERT_EQ(pager->contentOffset().x, t.from * 375);
    tapTitle(t.to);
    loop.runFor(t.after);
    ASSERT_TRUE(driver.tap({187, 300}).ok());
    loop.runFor(1.5);
    const double page = pager->contentOffset().x / 375;
    EXPECT_TRUE(page == 0 || page == 1) << page;
    EXPECT_EQ(title->selectedSegmentIndex(), page);
    EXPECT_TRUE(screen->followView()->collectionView()->isScrollEnabled());
    while (screen->navigationController()->viewControllers().size() > 1) {
      screen->navigationController()->popViewController(false);
      loop.runFor(1);
    }
  }
}

TEST_F(HomeScreenTest, NotificationsReloadShowTheFollowingPageAndScrollOnlyThePageShown) {
  showTabs();
  auto screen = home();
  loop.runUntilIdle();
  newEvents();

  // The home-following push.
  fnd::NotificationCenter::defaultCenter()->post(kv::NotificationHomeFollowSelected);
  loop.runFor(1);
  EXPECT_EQ(screen->titleView()->selectedSegmentIndex(), 1);
  EXPECT_EQ(screen->homeContentView()->contentOffset(), (gfx::Point{375, 0}));
  EXPECT_EQ(newEvents().front(), "watchingTimeline");

  // Login: both pages load again, the timeline from page 1.
  signIn();
  loop.runUntilIdle();
  EXPECT_EQ(screen->topicView()->topicViewModel()->followedSource().size(), 6u) << "the user's followed topics";

  // A double tap on the home tab scrolls the page shown to its top, and only it.
  auto topics = screen->topicView()->collectionView();
  auto timeline = screen->followView()->collectionView();
  timeline->layoutIfNeeded();
  topics->layoutIfNeeded();
  ASSERT_GT(timeline->contentSize().height, 2000);
  // "Top" is where each list rests after loading: its first row under the navigation bar.
  const double timelineTop = timeline->contentOffset().y, topicsTop = topics->contentOffset().y;
  EXPECT_EQ(timelineTop, -timeline->contentInset().top);
  EXPECT_EQ(topicsTop, -topics->contentInset().top);
  auto firstCardY = [&] {
    timeline->layoutIfNeeded();
    auto cell = timeline->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0));
    return cell ? cell->convertRect(cell->bounds(), window.get()).y() : -1;
  };
  const double restingCardY = firstCardY();
  EXPECT_GE(restingCardY, 64) << "not under the bar";
  topics->setContentOffset({0, 100});
  timeline->setContentOffset({0, 1500});
  auto doubleTap = [&] {
    fnd::NotificationCenter::defaultCenter()->post(kv::NotificationTabBarItemDoubleTap);
    loop.runFor(1);
  };
  doubleTap();
  EXPECT_EQ(timeline->contentOffset().y, timelineTop);
  EXPECT_EQ(firstCardY(), restingCardY);
  EXPECT_EQ(topics->contentOffset().y, 100);
  tapTitle(0);
  loop.runFor(1);
  timeline->setContentOffset({0, 1500});
  doubleTap();
  EXPECT_EQ(topics->contentOffset().y, topicsTop);
  EXPECT_EQ(timeline->contentOffset().y, 1500);
  // Another tab selected: not home's business.
  topics->setContentOffset({0, 100});
  tabs()->setSelectedIndex(1);
  loop.runFor(1);
  doubleTap();
  EXPECT_EQ(topics->contentOffset().y, 100);
  tabs()->setSelectedIndex(0);
  loop.runFor(1);

  // Logout: both pages load again.
  fnd::NotificationCenter::defaultCenter()->post(kv::notificationLogoutSuccess);
  loop.runUntilIdle();
  const auto timelines = parameterNamesAfterStop("timeline");
  const auto groups = parameterNamesAfterStop("topic_list");
  EXPECT_EQ(timelines.size(), 3u) << "launch, login, logout";
  EXPECT_EQ(groups.size(), 3u);
  EXPECT_TRUE(timelines[1].count("token") && !timelines[1].count("time"));
}

// A logout while the server is out of reach: what home showed of the account (the followed
// topics under their heading, the following timeline) is gone the moment the session ends,
// before the reloads go out; the failed reloads bring nothing back, nor does a page of the
// account's timeline that was still on its way. The topics everybody sees stay.
TEST_F(HomeScreenTest, ALogoutDropsTheAccountsTopicsAndTimelineAtOnceWhenTheReloadsFail) {
  using Kind = devserver::Fault::Kind;
  showTabs();
  auto screen = home();
  signIn();
  loop.runUntilIdle();
  auto topics = screen->topicView()->topicViewModel();
  auto timeline = screen->followView()->followViewModel();
  auto grid = screen->topicView()->collectionView();
  ASSERT_EQ(topics->followedSource().size(), 6u);
  ASSERT_FALSE(timeline->dataSource().empty());
  const auto shows = [&](const char* text) {
    return !automation::findViews(*window, automation::ViewQuery::text(text)).empty();
  };
  ASSERT_TRUE(shows("已关注话题"));
  const auto featured = topics->featuredSource();
  ASSERT_FALSE(featured.empty());

  // The account's timeline asked again, its answer held by the server past the logout.
  gate.hold("/api/timeline", kvtest::RequestGate::At::Answer);
  screen->followView()->requestData();
  ASSERT_TRUE(kvtest::runPostedUntil(loop, [&] { return gate.held(); }));
  // Out of reach from here: the logout's request and the reloads are dropped.
  server->faults().add("*", {.kind = Kind::Drop, .times = -1});

  auto account = kv::AccountManager::sharedManager();
  account->setIsAlreadyLogged(false);
  std::optional<size_t> followedAtEnd, timelineAtEnd;
  account->logoutWithCompletion([&](bool, const std::optional<fnd::Error>&) {
    // Where the settings screen returns to home; the reloads have not gone out yet.
    followedAtEnd = topics->followedSource().size();
    timelineAtEnd = timeline->dataSource().size();
  });
  ASSERT_TRUE(kvtest::runPostedUntil(loop, [&] { return followedAtEnd.has_value(); })) << "the logout ended";
  gate.release();
  loop.runUntilIdle();
  EXPECT_EQ(*followedAtEnd, 0u);
  EXPECT_EQ(*timelineAtEnd, 0u);

  EXPECT_TRUE(topics->followedSource().empty());
  EXPECT_FALSE(topics->hasMorefollowed());
  EXPECT_EQ(grid->numberOfItemsInSection(1), 0);
  EXPECT_FALSE(shows("已关注话题"));
  ASSERT_EQ(topics->featuredSource().size(), featured.size());
  for (size_t i = 0; i < featured.size(); ++i) EXPECT_EQ(topics->featuredSource()[i]->tid, featured[i]->tid);
  EXPECT_TRUE(topics->loadFailure()) << "the reload failed";

  EXPECT_TRUE(timeline->dataSource().empty()) << "the late page of the account's timeline landed nowhere";
  EXPECT_EQ(screen->followView()->collectionView()->numberOfItemsInSection(0), 0);
  EXPECT_TRUE(timeline->loadFailure()) << "the reload failed";
}

TEST_F(HomeScreenTest, ATopicOpensItsPageAndACardThePagerOverTheTimeline) {
  showTabs();
  auto screen = home();
  loop.runUntilIdle();

  auto topics = screen->topicView()->collectionView();
  topics->layoutIfNeeded();
  topics->delegate();
  auto model = screen->topicView()->topicViewModel();
  model->didSelectItemAtIndexPath(*topics, ui::IndexPath::forItem(1, 0));
  auto page = std::dynamic_pointer_cast<kv::TopicDetailViewController>(takePushedScreen());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->topicModel(), model->featuredSource()[1]);
  EXPECT_TRUE(page->hidesBottomBarWhenPushed());

  auto timeline = screen->followView()->collectionView();
  auto follow = screen->followView()->followViewModel();
  ASSERT_GT(follow->dataSource().size(), 3u);
  follow->didSelectItemAtIndexPath(*timeline, ui::IndexPath::forItem(3, 0));
  auto pager = std::dynamic_pointer_cast<kv::PictureDetailPageViewController>(takePushedScreen());
  ASSERT_NE(pager, nullptr);
}

// --- Following an upload -------------------------------------------------------------------

TEST_F(HomeScreenTest, APublishIsFollowedOnTheFollowingPageUnlessAnotherScreenIsInFront) {
  struct Case {
    const char* name;
    bool createTopic = false;
    bool pushed = false;
    size_t tab = 0;
    int segment = 0;
    bool followed = true;
    bool actionRuns = true;  // the title's action runs (the event of a tap is reported)
  };
  const Case cases[] = {
      {.name = "home shown on the topics", .segment = 0},
      {.name = "home shown on the timeline: the action runs all the same", .segment = 1},
      {.name = "another tab, home on the topics", .tab = 1, .segment = 0},
      {.name = "another tab, home on the timeline: no action", .tab = 1, .segment = 1, .actionRuns = false},
      {.name = "a screen pushed on home", .pushed = true, .followed = false, .actionRuns = false},
      {.name = "another tab, a screen pushed on home", .pushed = true, .tab = 1},
      {.name = "create-topic mode", .createTopic = true, .followed = false, .actionRuns = false},
  };
  showTabs();
  loop.runUntilIdle();
  auto screen = home();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    uploads->setUploadCompeletedHandler(nullptr);
    tapTitle(c.segment);
    if (c.pushed) homeNavigation()->pushViewController(std::make_shared<kv::BaseViewController>(), false);
    tabs()->setSelectedIndex(c.tab);
    fnd::UserDefaults::standard()->setBool(kv::UDKeyNameCreateTopic, c.createTopic);
    loop.runFor(1);
    newEvents();

    publish();
    EXPECT_EQ(bool(uploads->uploadCompeletedHandler()), c.followed);
    EXPECT_EQ(banners(), c.followed ? 1 : 0);
    const auto events = newEvents();
    EXPECT_EQ(!events.empty() && events.front() == "watchingTimeline", c.actionRuns);
    if (c.followed) {
      EXPECT_EQ(tabs()->selectedIndex(), 0u);
      EXPECT_EQ(screen->titleView()->selectedSegmentIndex(), 1);
      loop.runFor(1);
      EXPECT_EQ(screen->homeContentView()->contentOffset(), (gfx::Point{375, 0}));
      auto banner = screen->uploadBanner();
      ASSERT_NE(banner, nullptr);
      EXPECT_EQ(banner->frame(), (gfx::Rect{0, 64, 375, 40}));
      EXPECT_EQ(banner->superview(), screen->followView().get()) << "over the list, not in it";
      EXPECT_EQ(banner->image()->size(), (gfx::Size{80, 80}));
      EXPECT_EQ(banner->errorMessage(), "上传失败");
      EXPECT_EQ(banner->uploadState(), PhotoUploadProgressView::kUploading);
      banner->cancelUploadButtonPressed();
    } else {
      EXPECT_EQ(tabs()->selectedIndex(), c.tab);
    }
    if (c.pushed) {
      homeNavigation()->popToRootViewController(false);
      loop.runFor(1);
    }
  }
  fnd::UserDefaults::standard()->setBool(kv::UDKeyNameCreateTopic, false);
}

TEST_F(HomeScreenTest, TheBannersTimingBySreenWidthAndASuccessPutsThePictureOnTopWithTheCard) {
  auto published = kv::PictureModel::fromJSON({{"picid", "99001"},
                                               {"create_time", "2026-12-12 00:00:00"},
                                               {"src", "http://127.0.0.1:9/p.jpg"},
                                               {"desc", "刚发布的"}});
  ASSERT_TRUE(published.ok());
  uploads->picture = published.value();
  struct Case {
    ui::ScreenModel screen;
    double unit;  // seconds: twice this to the waiting edge, once this to the end
  };
  for (const auto& c : {Case{ui::ScreenModel::Phone320x568, 1}, Case{ui::ScreenModel::Phone375x667, 2},
                        Case{ui::ScreenModel::Phone414x736, 2}}) {
    ui::Screen::main().select(c.screen);
    const double W = ui::Screen::main().bounds().width();
    SCOPED_TRACE(W);
    showTabs();
    loop.runUntilIdle();
    auto screen = home();
    EXPECT_EQ(HomeViewController::uploadProgressUnit(), c.unit);
    const size_t rows = screen->followView()->viewModel()->dataSource().size();

    publish();
    auto banner = screen->uploadBanner();
    ASSERT_NE(banner, nullptr);
    const double track = banner->progressBackgroundView()->frame().width();
    EXPECT_EQ(track, W - 55);
    loop.runFor(c.unit);
    EXPECT_NEAR(barWidth(*banner), (track - 56) / 2, 1) << "half way at half the time";
    loop.runFor(c.unit - 0.05);
    EXPECT_LT(barWidth(*banner), track - 56);
    loop.runFor(0.1);
    EXPECT_EQ(barWidth(*banner), track - 56);
    loop.runFor(5);
    EXPECT_EQ(barWidth(*banner), track - 56) << "it waits there";
    EXPECT_EQ(banner->superview(), screen->followView().get());

    uploads->uploadCompeletedHandler()(true);
    loop.runFor(c.unit - 0.05);
    EXPECT_NE(banner->superview(), nullptr);
    EXPECT_EQ(screen->followView()->viewModel()->dataSource().size(), rows);
    loop.runFor(0.1);
    EXPECT_EQ(banner->superview(), nullptr) << "gone once the bar reached the end";
    EXPECT_TRUE(banner->subviews().empty());
    auto& timeline = screen->followView()->viewModel()->dataSource();
    ASSERT_EQ(timeline.size(), rows + 1);
    EXPECT_EQ(timeline.front(), uploads->picture);
    auto card = successCard();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->pictureModel(), uploads->picture);
    card->hidden();
    loop.runFor(1);
  }
}

TEST_F(HomeScreenTest, FailureRetryCancelASecondPublishAndASuccessWithoutPictureOrWechat) {
  showTabs();
  loop.runUntilIdle();
  auto screen = home();
  publish();
  auto banner = screen->uploadBanner();
  ASSERT_NE(banner, nullptr);
  loop.runFor(5);

  // Failure: the failed line with retry and cancel, the bar back to nothing.
  uploads->uploadCompeletedHandler()(false);
  EXPECT_EQ(banner->uploadState(), PhotoUploadProgressView::kFailed);
  EXPECT_FALSE(banner->textLabel()->isHidden());
  EXPECT_EQ(banner->textLabel()->text(), "上传失败");
  EXPECT_FALSE(banner->againUploadButton()->isHidden());
  EXPECT_FALSE(banner->cancelUploadButton()->isHidden());
  EXPECT_TRUE(banner->progressBackgroundView()->isHidden());
  EXPECT_EQ(banner->progressView()->frame().width(), 0);
  EXPECT_EQ(banner->againUploadButton()->hitTestEdgeInsets(), (gfx::EdgeInsets{-10, -10, -10, -10}));

  // Retry: uploading again, the bar from nothing over the same time, the pipeline asked once.
  banner->againUploadButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  EXPECT_EQ(uploads->resumes, 1);
  EXPECT_EQ(banner->uploadState(), PhotoUploadProgressView::kUploading);
  EXPECT_TRUE(banner->textLabel()->isHidden());
  EXPECT_FALSE(banner->progressBackgroundView()->isHidden());
  loop.runFor(2);
  EXPECT_NEAR(barWidth(*banner), (banner->progressBackgroundView()->frame().width() - 56) / 2, 1);
  loop.runFor(3);

  // A second publish takes the first banner's place; the first run's answer never comes.
  publish();
  auto second = screen->uploadBanner();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, banner);
  EXPECT_EQ(banner->superview(), nullptr);
  EXPECT_EQ(banners(), 1);
  EXPECT_EQ(second->frame(), banner->frame());

  // Cancel takes the banner away without telling the upload; its answer then changes nothing.
  second->cancelUploadButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  EXPECT_EQ(banners(), 0);
  EXPECT_EQ(uploads->resumes, 1);
  const size_t rows = screen->followView()->viewModel()->dataSource().size();
  uploads->uploadCompeletedHandler()(true);
  loop.runFor(5);
  EXPECT_EQ(screen->followView()->viewModel()->dataSource().size(), rows);
  EXPECT_EQ(successCard(), nullptr);

  // Success without a picture record and without WeChat: the timeline loads again, no card.
  svc::setAppInstalledOnDevice("wechat", false);
  publish();
  loop.runFor(5);
  uploads->uploadCompeletedHandler()(true);
  loop.runFor(2);
  loop.runUntilIdle();
  EXPECT_EQ(banners(), 0);
  EXPECT_EQ(successCard(), nullptr);
  const auto timelines = parameterNamesAfterStop("timeline");
  EXPECT_EQ(timelines.size(), 2u) << "the launch's load and the reload";
}

}  // namespace
