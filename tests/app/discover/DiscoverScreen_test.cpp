// The discover tab's screen in the app's shell over the development server: its parts, pages
// and segments (a tap against a swipe), search mode and the keyboard, the double tap of its tab
// item, the reloads of login and logout, what a card opens, and the upload banner of a topic
// being created, driven by posting "notification.photoUpload" and calling the upload manager's
// handler.
#include <gtest/gtest.h>

#include "Managers/AppConstants.h"
#include "Managers/UploadManager.h"
#include "feeds/feature/FeatureDetailsViewController.h"
#include "feeds/topic/TopicDetailViewController.h"
#include "platform/automation/driver.h"
#include "platform/foundation/singleton.h"
#include "profile/ProfileViewController.h"
#include "publish/PhotoUploadProgressView.h"
#include "services/banner/notification_banner.h"
#include "tests/app/discover/discover_test_env.h"

namespace {

using kv::PhotoUploadProgressView;
using kvtest::DiscoverEnvironment;

// The publish pipeline as far as the screen sees it: the retries asked of it.
class CountingUploadManager : public kv::UploadManager {
 public:
  // Only counts the retries the banner asks for and starts no upload; the retry test expects
  // `resumes` to equal the number of retry taps.
  void resumeUpload() override { ++resumes; }
  int resumes = 0;
};

class DiscoverScreenTest : public DiscoverEnvironment {
 protected:
  // The base set-up runs first. The singleton is then given a factory returning this fixture's
  // counting manager, so `uploads` is the object whose completion handler the tests read and call,
  // and whose `resumes` they count.
  void SetUp() override {
    DiscoverEnvironment::SetUp();
    uploads = std::make_shared<CountingUploadManager>();
    fnd::Singleton<kv::UploadManager>::get([this] { return uploads; });
  }
  // A topic's first photo published: the camera was opened by the create-topic card, so the
  // home screen leaves it to this one.
  void publishNewTopic() {
    // The create-topic flag is set before the photo notification is posted. The banner test also
    // checks that the selected tab stays where it was after the post.
    fnd::UserDefaults::standard()->setBool(kv::UDKeyNameCreateTopic, true);
    fnd::NotificationCenter::defaultCenter()->post(kv::notificationPhotoUpload, gfx::Image::named("LaunchImage-700"));
  }
  // Counts banners by class name among the topic list's subviews. The tests expect 1 while a
  // creation is followed, 0 after success or cancel, and never 2 after a second creation replaces
  // the first.
  int banners() {
    int n = 0;
    for (const auto& view : content().topicListView()->subviews()) n += view->className() == "PhotoUploadProgressView";
    return n;
  }
  // Reads the presentation layer, so the result is the width shown at this moment of the
  // animation, not its end value; the timing tests depend on this to see the bar half way.
  static double barWidth(PhotoUploadProgressView& banner) {
    return banner.progressView()->layer().presentation().bounds.width();
  }
  // Counts the results `list` reports from now on.
  static std::shared_ptr<int> countLoads(kv::BaseViewModel& model) {
    auto count = std::make_shared<int>(0);
    // The action installed before this call is captured and still run after counting, so the list
    // keeps applying its results. Wrapping a model twice chains both counters.
    model.setLoadItemsAction([count, applies = model.loadItemsAction()](long kind, const kv::IndexPathList& paths,
                                                                        const kv::SectionSet& sections,
                                                                        const std::optional<fnd::Error>& error) {
      ++*count;
      applies(kind, paths, sections, error);
    });
    return count;
  }
  // The one-second run lets the scroll to the top finish before the tests read content offsets.
  void doubleTap() {
    fnd::NotificationCenter::defaultCenter()->post(kv::NotificationTabBarItemDoubleTap);
    loop.runFor(1);
  }

  std::shared_ptr<CountingUploadManager> uploads;
};

TEST_F(DiscoverScreenTest, TheSearchBarOverThreePagesUnderTheSegmentBar) {
  showTabs();
  newAnalytics();
  auto screen = showDiscover();
  ASSERT_NE(screen, nullptr);
  auto has = [](const std::vector<std::string>& calls, const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  };
  // `has` searches the returned call strings for an exact match, page name included.
  EXPECT_TRUE(has(newAnalytics(), "beginLogPageView 发现页面"));
  window->layoutIfNeeded();
  auto bar = screen->searchBar();
  EXPECT_EQ(screen->navigationItem()->titleView(), bar);
  EXPECT_EQ(bar->placeholder(), "发现更多");
  EXPECT_EQ(bar->textField()->backgroundColor(), gfx::Color::rgb(240, 238, 234, 0.8));
  ASSERT_NE(bar->superview(), nullptr);
  // The bar's frame equals its superview's bounds: origin 0,0 and the same size.
  EXPECT_EQ(bar->frame(), (gfx::Rect{{0, 0}, bar->superview()->frame().size})) << "fills the title area";

  auto& c = content();
  EXPECT_EQ(c.frame(), screen->view()->bounds());
  // The tool bar starts at 64 and is 44 high, so its bottom is at 108, the lists' top content
  // inset in the lists test.
  EXPECT_EQ(c.toolBar()->frame(), (gfx::Rect{0, 64, 375, 44}));
  EXPECT_EQ(c.subviews().back(), c.toolBar()) << "above the pages and the results";
  EXPECT_EQ(c.segmentedControl()->sectionTitles(), (std::vector<std::string>{"精选专题", "最新话题", "推荐Kavelin"}));
  EXPECT_EQ(c.searchSegmentedControl()->sectionTitles(), (std::vector<std::string>{"好物", "用户", "话题"}));
  EXPECT_TRUE(c.searchSegmentedControl()->isHidden());
  EXPECT_TRUE(c.searchReusltView()->isHidden());
  EXPECT_EQ(c.searchReusltView()->backgroundColor(), gfx::Color::rgb(226, 224, 220));
  auto& pages = *c.scrollView();
  EXPECT_TRUE(pages.isPagingEnabled());
  EXPECT_FALSE(pages.bounces());
  EXPECT_FALSE(pages.scrollsToTop());
  // Three pages side by side: 3 × 375 = 1125 wide, as tall as the 667-point screen.
  EXPECT_EQ(pages.contentSize(), (gfx::Size{1125, 667}));
  // The pages sit at x 0, 375 and 750, in the order of the segment titles above.
  EXPECT_EQ(c.featureListView()->frame(), (gfx::Rect{0, 0, 375, 667}));
  EXPECT_EQ(c.topicListView()->frame(), (gfx::Rect{375, 0, 375, 667}));
  EXPECT_EQ(c.userListView()->frame(), (gfx::Rect{750, 0, 375, 667}));

  // Leaving the tab ends the page view.
  delegate->tabBarController()->setSelectedIndex(0);
  loop.runFor(1);
  EXPECT_TRUE(has(newAnalytics(), "endLogPageView 发现页面"));
}

TEST_F(DiscoverScreenTest, ASegmentTapScrollsStraightThereAndASwipeSelectsWhereItRests) {
  showDiscover();
  auto& c = content();
  auto& pages = *c.scrollView();

  // Tapping the third segment from the first: the selection never passes through the second.
  tapSegment(2);
  // A tap does not set the dragging flag; the swipe below does.
  EXPECT_FALSE(c.isDraggingSwitchView());
  std::set<int> seen;
  // Sixty frames of 1/60 s cover one second of the scroll. If the selection had passed through
  // another segment on its way, the set would hold more than {2}.
  for (int tick = 0; tick < 60; ++tick) {
    loop.runFor(1.0 / 60);
    seen.insert(c.segmentedControl()->selectedSegmentIndex());
  }
  // 750 = 2 × 375, the third page's left edge.
  EXPECT_EQ(pages.contentOffset(), (gfx::Point{750, 0}));
  EXPECT_EQ(seen, std::set<int>{2});

  // A swipe from the third page to the second selects the second when it comes to rest.
  automation::Driver driver(window);
  // A leftward drag of 240 points on the last page; paging brings it back to 750, and the flag is
  // now set, unlike after the tap.
  ASSERT_TRUE(driver.drag({{300, 400}, {60, 400}}, 0.3).ok());
  EXPECT_TRUE(c.isDraggingSwitchView());
  loop.runFor(1.5);
  EXPECT_EQ(pages.contentOffset(), (gfx::Point{750, 0})) << "a swipe to the right goes back";
  // A rightward drag of 280 points: during the drag the selection stays 2, and only after the 1.5
  // s settle does it follow the page resting at 375, segment 1.
  ASSERT_TRUE(driver.drag({{60, 400}, {340, 400}}, 0.3).ok());
  EXPECT_EQ(c.segmentedControl()->selectedSegmentIndex(), 2) << "nothing while it moves";
  loop.runFor(1.5);
  EXPECT_EQ(pages.contentOffset(), (gfx::Point{375, 0}));
  EXPECT_EQ(c.segmentedControl()->selectedSegmentIndex(), 1);
}

TEST_F(DiscoverScreenTest, SearchModeComesWithTheFieldAndGoesOnlyWithCancelKeepingItsResults) {
  signIn();
  auto screen = showDiscover();
  auto& c = content();
  auto bar = screen->searchBar();
  auto results = c.searchReusltView();
  tapSegment(1);
  loop.runFor(1);
  automation::Driver driver(window);

  // Focus: the results over the pages, the search kinds in the bar.
  ASSERT_TRUE(driver.tapView(*bar->textField()).ok());
  loop.runFor(1);
  EXPECT_TRUE(bar->textField()->isFirstResponder());
  EXPECT_FALSE(results->isHidden());
  EXPECT_FALSE(c.searchSegmentedControl()->isHidden());
  EXPECT_TRUE(c.segmentedControl()->isHidden());
  // The results view takes the content view's whole bounds, covering the pages and lists.
  EXPECT_EQ(results->frame(), c.bounds());

  // Return: the keyboard goes, the cancel button stays, the search runs in the kind chosen.
  ASSERT_TRUE(driver.type("杯").ok());
  ASSERT_TRUE(driver.pressReturn().ok());
  loop.runFor(1);
  // The timed run lets the keyboard go; running until idle lets the search's request answer arrive
  // before its rows are counted.
  loop.runUntilIdle();
  EXPECT_FALSE(bar->textField()->isFirstResponder());
  EXPECT_TRUE(bar->showCancelButton());
  EXPECT_EQ(results->keywords(), "杯");
  // Search kinds follow the search segment order 好物, 用户, 话题, so the default index 0 searches
  // pictures and index 1 below searches users.
  EXPECT_EQ(results->searchType(), kv::kSearchPictures);
  const size_t pictures = results->viewModel()->dataSource().size();
  EXPECT_GT(pictures, 0u);

  // Another kind searches again; dragging the results with the keyboard up puts it away and
  // keeps the cancel button.
  c.searchSegmentedControl()->setSelectedSegmentIndex(1);
  // Setting the index alone is followed here by an explicit value-changed event, the way a tap
  // would deliver it, so the search runs again in the new kind.
  c.searchSegmentedControl()->sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
  loop.runUntilIdle();
  EXPECT_EQ(results->searchType(), kv::kSearchUsers);
  ASSERT_TRUE(driver.tapView(*bar->textField()).ok());
  loop.runFor(1);
  ASSERT_TRUE(bar->textField()->isFirstResponder());
  // An upward drag of 150 points over the results while the field has focus.
  ASSERT_TRUE(driver.drag({{187, 400}, {187, 250}}, 0.3).ok());
  loop.runFor(1);
  EXPECT_FALSE(bar->textField()->isFirstResponder());
  EXPECT_TRUE(bar->showCancelButton());
  EXPECT_FALSE(results->isHidden());

  // Cancel: back to the page shown before; keywords, rows and kind wait for the next time.
  const auto rows = results->viewModel()->dataSource();
  ASSERT_TRUE(driver.tapView(*bar->cancelButton()).ok());
  loop.runFor(1);
  EXPECT_TRUE(results->isHidden());
  EXPECT_TRUE(c.searchSegmentedControl()->isHidden());
  EXPECT_FALSE(c.segmentedControl()->isHidden());
  EXPECT_FALSE(bar->showCancelButton());
  // Segment 1 and offset 375 are the page chosen by `tapSegment(1)` before search began.
  EXPECT_EQ(c.segmentedControl()->selectedSegmentIndex(), 1);
  EXPECT_EQ(c.scrollView()->contentOffset(), (gfx::Point{375, 0}));
  EXPECT_EQ(results->keywords(), "杯");
  EXPECT_EQ(results->searchType(), kv::kSearchUsers);
  EXPECT_EQ(c.searchSegmentedControl()->selectedSegmentIndex(), 1);
  EXPECT_EQ(results->viewModel()->dataSource(), rows);
  ASSERT_TRUE(driver.tapView(*bar->textField()).ok());
  loop.runFor(1);
  EXPECT_FALSE(results->isHidden());
  EXPECT_EQ(results->viewModel()->dataSource(), rows);
}

TEST_F(DiscoverScreenTest, TheDoubleTapScrollsThePageSelectedOnlyWhileDiscoverIsTheTab) {
  showDiscover();
  auto& c = content();
  auto topics = c.topicListView()->collectionView();
  auto features = c.featureListView()->collectionView();
  tapSegment(1);
  loop.runFor(1);
  // Layout first, so the offset read next already includes the top inset.
  topics->layoutIfNeeded();
  // Its top is where it rested after loading: the first row under the bars, not behind them.
  const double top = topics->contentOffset().y;
  // With the 108-point top inset from the lists test, `top` is -108: the first row sits just under
  // the bars.
  EXPECT_EQ(top, -topics->contentInset().top);
  EXPECT_LT(top, 0);
  topics->setContentOffset({0, 900});
  features->setContentOffset({0, 300});
  doubleTap();
  EXPECT_EQ(topics->contentOffset().y, top);
  EXPECT_EQ(features->contentOffset().y, 300) << "only the page selected";

  // In search mode too.
  topics->setContentOffset({0, 900});
  // Calls the search bar delegate method directly to enter search mode without a keyboard.
  c.searchBarTextDidBeginEditing(*discover()->searchBar());
  doubleTap();
  EXPECT_EQ(topics->contentOffset().y, top);

  // Another tab selected: not discover's business.
  topics->setContentOffset({0, 900});
  // Index 0 is another tab; the double tap posted next must then leave discover's pages alone.
  delegate->tabBarController()->setSelectedIndex(0);
  loop.runFor(1);
  doubleTap();
  EXPECT_EQ(topics->contentOffset().y, 900);
}

TEST_F(DiscoverScreenTest, LoginAndLogoutReloadTheMemberListsAndAUserSearch) {
  auto screen = showDiscover();
  auto& c = content();
  auto features = countLoads(*c.featureListView()->viewModel());
  auto topics = countLoads(*c.topicListView()->viewModel());
  auto users = countLoads(*c.userListView()->viewModel());
  auto found = countLoads(*c.searchReusltView()->viewModel());
  c.searchReusltView()->setKeywords(std::string("杯"));
  loop.runUntilIdle();
  // Setting keywords runs one search, which is the starting value of `expected`.
  ASSERT_EQ(*found, 1);

  struct Step {
    const char* what;
    long kind;
    std::function<void()> act;
    // Searches expected from `act` alone, beyond any caused by switching kinds.
    int searches;  // further searches
  };
  const Step steps[] = {
      {"login with pictures found", kv::kSearchPictures, [&] { signIn(); }, 0},
      {"logout with topics found", kv::kSearchTopics,
       [] { fnd::NotificationCenter::defaultCenter()->post(kv::notificationLogoutSuccess); }, 0},
      {"login with users found", kv::kSearchUsers, [&] { signIn(); }, 1},
      {"logout with users found", kv::kSearchUsers,
       [] { fnd::NotificationCenter::defaultCenter()->post(kv::notificationLogoutSuccess); }, 1},
  };
  // Trace: step 1 keeps pictures, stays 1; step 2 switches to topics, 2; step 3 switches to users,
  // 3, and its login adds 1, 4; step 4 keeps users and its logout adds 1, 5. Only a user search is
  // reloaded by login or logout.
  int expected = 1;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    // Changing the kind runs a search of its own, counted here before the action.
    if (c.searchReusltView()->searchType() != s.kind) {
      c.searchReusltView()->setSearchType(s.kind);
      loop.runUntilIdle();
      ++expected;
    }
    const int topicsBefore = *topics, usersBefore = *users;
    s.act();
    loop.runUntilIdle();
    EXPECT_EQ(*topics, topicsBefore + 1);
    EXPECT_EQ(*users, usersBefore + 1);
    expected += s.searches;
    EXPECT_EQ(*found, expected);
  }
  // Neither login nor logout reloads the feature list.
  EXPECT_EQ(*features, 0) << "the feature list waits for a pull-down";
  // The reload after the login carries the sign-in (those of the same parameters within 20 s
  // come from the stored answers).
  const auto asked = parameterNamesAfterStop("theme_list");
  ASSERT_GE(asked.size(), 2u);
  EXPECT_FALSE(asked[0].count("token"));
  EXPECT_TRUE(asked[1].count("token"));
}

TEST_F(DiscoverScreenTest, CardsOpenTheirTopicProfileAndArticle) {
  showDiscover();
  auto& c = content();
  auto navigation = discoverNavigation();
  struct Case {
    int page;
    kv::DiscoverListView* list;
    std::string screen;
  };
  const Case cases[] = {{1, c.topicListView().get(), "TopicDetailViewController"},
                        {2, c.userListView().get(), "ProfileViewController"},
                        {0, c.featureListView().get(), "FeatureDetailsViewController"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.screen);
    tapSegment(k.page);
    loop.runFor(1);
    auto& cv = *k.list->collectionView();
    // The item is selected on the collection view and the model's selection method is then called
    // directly, as a tap would do both.
    cv.selectItemAtIndexPath(ui::IndexPath::forItem(1, 0), false, ui::CollectionViewScrollPosition::None);
    k.list->discoverViewModel()->didSelectItemAtIndexPath(cv, ui::IndexPath::forItem(1, 0));
    loop.runFor(1);
    // Root plus the pushed detail screen.
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    auto top = navigation->topViewController();
    EXPECT_EQ(top->className(), k.screen);
    EXPECT_TRUE(top->hidesBottomBarWhenPushed());
    const auto& rows = k.list->viewModel()->dataSource();
    if (auto topic = std::dynamic_pointer_cast<kv::TopicDetailViewController>(top)) {
      EXPECT_EQ(topic->topicModel(), rows[1]);
    }
    if (auto profile = std::dynamic_pointer_cast<kv::ProfileViewController>(top)) {
      EXPECT_EQ(profile->userModel(), rows[1]);
    }
    if (auto article = std::dynamic_pointer_cast<kv::FeatureDetailsViewController>(top)) {
      // Feature items start at the second article because the first is the header's, so item 1 is
      // `rows[2]`.
      EXPECT_EQ(article->articleModel(), rows[2]) << "item 1 shows the third article";
    }
    // Back to the root so each case starts from a stack of one.
    navigation->popToRootViewController(false);
    loop.runFor(1);
  }
}

TEST_F(DiscoverScreenTest, TheBannerFollowsACreationOnlyWhileTheDiscoverRootIsShown) {
  struct Case {
    const char* what;
    size_t tab = 1;
    bool pushed = false;
    bool followed = true;
  };
  // Defaults are the discover tab, index 1, with nothing pushed, so only the first case expects
  // the banner; the others override one field each.
  const Case cases[] = {
      {.what = "the discover root shown"},
      {.what = "a screen pushed over the root", .pushed = true, .followed = false},
      {.what = "another tab selected", .tab = 3, .followed = false},
  };
  showDiscover();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared first, so whether the handler is set reflects only this case's creation.
    uploads->setUploadCompeletedHandler(nullptr);
    if (c.pushed) discoverNavigation()->pushViewController(std::make_shared<kv::BaseViewController>(), false);
    delegate->tabBarController()->setSelectedIndex(c.tab);
    loop.runFor(1);
    publishNewTopic();
    EXPECT_EQ(banners(), c.followed ? 1 : 0);
    EXPECT_EQ(bool(uploads->uploadCompeletedHandler()), c.followed);
    EXPECT_EQ(delegate->tabBarController()->selectedIndex(), c.tab) << "the home screen stays out of it";
    if (c.followed) {
      auto banner = discover()->uploadBanner();
      ASSERT_NE(banner, nullptr);
      // Full width, just under the tool bar's bottom at 108, 40 high.
      EXPECT_EQ(banner->frame(), (gfx::Rect{0, 108, 375, 40}));
      EXPECT_EQ(banner->image()->size(), (gfx::Size{80, 80}));
      EXPECT_EQ(banner->errorMessage(), "上传失败");
      EXPECT_EQ(banner->uploadState(), PhotoUploadProgressView::kUploading);
      // Cancelling removes this banner so the next case starts with none.
      banner->cancelUploadButtonPressed();
    }
    // Restores the discover root and tab for the next case.
    discoverNavigation()->popToRootViewController(false);
    delegate->tabBarController()->setSelectedIndex(1);
    loop.runFor(1);
  }
}

TEST_F(DiscoverScreenTest, TheBannersTimingBySreenWidthAndTheNoticeOfSuccess) {
  struct Case {
    ui::ScreenModel screen;
    double unit;  // seconds: twice this to the waiting edge, once this to the end
  };
  // Units: 1 s on the 320-wide screen, 2 s on the two wider ones.
  for (const auto& c : {Case{ui::ScreenModel::Phone320x568, 1}, Case{ui::ScreenModel::Phone375x667, 2},
                        Case{ui::ScreenModel::Phone414x736, 2}}) {
    ui::Screen::main().select(c.screen);
    const double W = ui::Screen::main().bounds().width();
    SCOPED_TRACE(W);
    // Dropping the window rebuilds discover at the newly selected screen size.
    window.reset();
    showDiscover();
    EXPECT_EQ(kv::DiscoverViewController::uploadProgressUnit(), c.unit);
    const size_t rows = content().topicListView()->viewModel()->dataSource().size();

    publishNewTopic();
    auto banner = discover()->uploadBanner();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->frame().width(), W);
    // The bar's waiting edge is the track width less 56.
    const double track = banner->progressBackgroundView()->frame().width();
    // With unit 2, the bar is at half its target after 2 s and reaches it between 3.95 s and 4.05
    // s.
    loop.runFor(c.unit);
    EXPECT_NEAR(barWidth(*banner), (track - 56) / 2, 1) << "half way at half the time";
    loop.runFor(c.unit - 0.05);
    EXPECT_LT(barWidth(*banner), track - 56);
    loop.runFor(0.1);
    EXPECT_EQ(barWidth(*banner), track - 56);
    // Without an answer the bar stays at the waiting edge.
    loop.runFor(5);
    EXPECT_EQ(barWidth(*banner), track - 56) << "it waits there";

    // After success the bar runs to the end in one unit; the banner leaves only then, and the
    // success notice appears no earlier.
    uploads->uploadCompeletedHandler()(true);
    loop.runFor(c.unit - 0.05);
    EXPECT_NE(banner->superview(), nullptr);
    EXPECT_FALSE(svc::NotificationBanners::shared()->isNotificationActive());
    loop.runFor(0.1);
    EXPECT_EQ(banner->superview(), nullptr) << "gone once the bar reached the end";
    auto notice = svc::NotificationBanners::shared()->activeBanner();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->type(), svc::NotificationBannerType::Success);
    EXPECT_EQ(notice->title(), "创建话题成功");
    EXPECT_EQ(notice->subtitle(), "你的话题已经进入审核状态");
    EXPECT_EQ(content().topicListView()->viewModel()->dataSource().size(), rows) << "no reload";
    // Dismissed so the next screen size starts with no active notice.
    svc::NotificationBanners::shared()->dismissActiveNotification();
    loop.runFor(1);
  }
}

TEST_F(DiscoverScreenTest, FailureRetryAndASecondCreationReplacingTheBanner) {
  showDiscover();
  publishNewTopic();
  auto banner = discover()->uploadBanner();
  ASSERT_NE(banner, nullptr);
  // Five seconds passes the four it takes a 375-point screen to reach the waiting edge.
  loop.runFor(5);

  uploads->uploadCompeletedHandler()(false);
  EXPECT_EQ(banner->uploadState(), PhotoUploadProgressView::kFailed);
  EXPECT_EQ(banner->textLabel()->text(), "上传失败");
  EXPECT_FALSE(banner->againUploadButton()->isHidden());

  // Retry: uploading again, the bar from nothing, the pipeline asked; and again after a second
  // failure.
  for (int attempt = 1; attempt <= 2; ++attempt) {
    // Each retry tap adds one resume and restarts the bar; after 2 s, one unit at 375 wide, it is
    // half way, so it began again from nothing.
    banner->againUploadButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(uploads->resumes, attempt);
    EXPECT_EQ(banner->uploadState(), PhotoUploadProgressView::kUploading);
    loop.runFor(2);
    EXPECT_NEAR(barWidth(*banner), (banner->progressBackgroundView()->frame().width() - 56) / 2, 1);
    loop.runFor(3);
    uploads->uploadCompeletedHandler()(false);
    EXPECT_EQ(banner->uploadState(), PhotoUploadProgressView::kFailed);
  }

  // A second creation while the banner is up takes its place: one banner, following the new run.
  publishNewTopic();
  auto second = discover()->uploadBanner();
  ASSERT_NE(second, nullptr);
  // The first banner is removed from its superview and the new one is followed, leaving exactly
  // one.
  EXPECT_NE(second, banner);
  EXPECT_EQ(banner->superview(), nullptr);
  EXPECT_EQ(banners(), 1);
  loop.runFor(5);
  uploads->uploadCompeletedHandler()(true);
  // Three seconds exceed the 2 s unit, so the bar has finished and the banner is gone.
  loop.runFor(3);
  EXPECT_EQ(banners(), 0);
  EXPECT_TRUE(svc::NotificationBanners::shared()->isNotificationActive());

  // A banner cancelled from its failed state: a late answer shows nothing.
  svc::NotificationBanners::shared()->dismissActiveNotification();
  loop.runFor(1);
  publishNewTopic();
  // Fails first, so the cancel below happens from the failed state.
  uploads->uploadCompeletedHandler()(false);
  discover()->uploadBanner()->cancelUploadButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  EXPECT_EQ(banners(), 0);
  // A success arriving after the cancel raises no notice.
  uploads->uploadCompeletedHandler()(true);
  loop.runFor(5);
  EXPECT_FALSE(svc::NotificationBanners::shared()->isNotificationActive());
}

}  // namespace
