// The discover lists' two header cards and the create-topic card over the development server:
// the today's-feature card (its date read as local time, its texts anchored to the picture's
// foot, a tap anywhere opening the article), the "创建新话题" header behind the login gate, and
// the card's rules page (its address signed in and out, its cached copy after a failed load) and
// its points rule (the invite card, or the camera in new-topic mode).
#include <gtest/gtest.h>

#include "account/LoginPopView.h"
#include "camera/CameraViewController.h"
#include "feeds/discover/CreateTopicPopView.h"
#include "feeds/discover/DiscoverCreateTopicHeaderView.h"
#include "feeds/discover/DiscoverFeatureHeaderView.h"
#include "feeds/feature/FeatureDetailsViewController.h"
#include "network/KVNetworkConfigManager.h"
#include "platform/web/web_cache.h"
#include "share/InvitePopView.h"
#include "tests/app/discover/discover_test_env.h"
#include "tests/support/scoped_time_zone.h"

namespace {

using fnd::Value;
using kv::CreateTopicPopView;
using kvtest::DiscoverEnvironment;

// Fixture for the discover header cards and the create-topic card; each test first builds the
// screens it needs, with showDiscover or showTabs, and signs in where the login gate must be
// passed.
class CreateTopicTest : public DiscoverEnvironment {
 protected:
  // The header of the list on page `page`, in view.
  template <class Header>
  std::shared_ptr<Header> header(kv::DiscoverListView& list, int page) {
    // Switching the segment starts a page transition, so the loop runs a second before the list is
    // touched.
    tapSegment(page);
    loop.runFor(1);
    auto& cv = *list.collectionView();
    // Offsetting by minus the top inset puts section 0's header at the top of the visible area.
    // Without that, the collection view might have no header view to return.
    cv.setContentOffset({0, -cv.contentInset().top});
    cv.layoutIfNeeded();
    loop.runUntilIdle();
    // The cast gives null when the header is missing or of another class, so callers check it or
    // use it at once.
    return std::dynamic_pointer_cast<Header>(
        cv.supplementaryViewForElementKind(ui::CollectionElementKindSectionHeader, ui::IndexPath::forItem(0, 0)));
  }
  std::string rulesRoot() const {
    // Built on the local development server's port, so the rules page loads from that server.
    // Signed-out addresses must equal this text exactly, and signed-in ones must begin with it
    // followed by "&".
    return "http://127.0.0.1:" + std::to_string(server->port()) + "/theme/rules?ver=1.5";
  }
  // Signs in as 林小满 with her Weibo account and `token` as the session.
  void signInWithToken(const std::string& token) {
    // The request is sent as a sign-in, so the account manager counts as logged in once the loop
    // is idle. The assertion stops the test otherwise.
    kv::AccountManager::sharedManager()->requestUserDataWithParameters(
        {{"sina_id", "2810375501"}, {"token", token}, {"username", "林小满"}}, "sina", true);
    loop.runUntilIdle();
    ASSERT_TRUE(kv::AccountManager::sharedManager()->isAlreadyLogged());
  }
  std::shared_ptr<CreateTopicPopView> openCard() {
    auto card = CreateTopicPopView::create();
    card->show();
    // One second lets the card's appearance and its web view's first load finish; the idle run
    // drains what that load queued.
    loop.runFor(1);
    loop.runUntilIdle();
    return card;
  }
};

TEST_F(CreateTopicTest, TheFeatureCardShowsTheNewestArticleAndOpensIt) {
  // The zone lies behind UTC and has daylight saving, so a "Z" time read as UTC could land on a
  // different calendar day than the one written.
  kvtest::ScopedTimeZone zone("PST8PDT,M3.2.0,M11.1.0");
  showDiscover();
  auto& features = *content().featureListView();
  auto card = header<kv::DiscoverFeatureHeaderView>(features, 0);
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->article(), features.viewModel()->dataSource().front());
  // The card sits 10 points inside the 375-wide header: 375 - 20 = 355 wide and 395 - 10 = 385
  // tall. The picture is 355 - 20 = 335 square, starting 40 down, below the badge (10 + 20 + 10).
  // The badge is centred, (355 - 65) / 2 = 145. The fade covers the picture's lowest 130 points,
  // from 335 - 130 = 205.
  EXPECT_EQ(card->frame().size, (gfx::Size{375, 395}));
  EXPECT_EQ(card->cardView()->frame(), (gfx::Rect{10, 10, 355, 385}));
  EXPECT_EQ(card->badgeLabel()->text(), "今日专题");
  EXPECT_EQ(card->badgeLabel()->frame(), (gfx::Rect{145, 10, 65, 20}));
  EXPECT_EQ(card->imageView()->frame(), (gfx::Rect{10, 40, 335, 335}));
  EXPECT_EQ(card->fadeView()->frame(), (gfx::Rect{0, 205, 335, 130}));
  EXPECT_EQ(card->titleLabel()->text(), card->article()->title.value_or(""));

  // A date in the server's "T…Z" form is read as local time: the day never shifts.
  struct DateCase {
    kv::Text created;
    std::string shown;
  };
  // Both server forms give the written day. A missing date, or text that is no date, leaves the
  // label empty rather than keeping the earlier text.
  const DateCase dates[] = {
      {"2015-06-01T08:30:00Z", "2015.06.01"}, {"2015-06-01 00:10:00", "2015.06.01"}, {std::nullopt, ""}, {"昨天", ""}};
  for (const DateCase& d : dates) {
    // Each case works on a copy of the list's article, so the list's own record stays as it was
    // for the tap checks below.
    auto article = std::make_shared<kv::ArticleModel>(*card->article());
    article->create_time = d.created;
    card->setArticle(article);
    EXPECT_EQ(card->timeLabel()->text(), d.shown) << d.created.value_or("(none)");
  }

  // A long title wraps and the block stays anchored to the picture's foot.
  auto article = std::make_shared<kv::ArticleModel>(*card->article());
  article->title = "一个很长很长的专题标题，要折成好几行才能放得下，看它是否仍然居中靠下";
  card->setArticle(article);
  card->layoutIfNeeded();
  const double s = card->imageView()->bounds().width();
  const gfx::Rect time = card->timeLabel()->frame(), desc = card->descLabel()->frame(),
                  title = card->titleLabel()->frame();
  // The texts stack upward from the picture's foot. Time ends 15 above the bottom, the description
  // 8 above the time, and the title 10 above the description, so a taller title grows upward only.
  EXPECT_EQ(time.maxY(), s - 15);
  EXPECT_EQ(desc.maxY(), time.y() - 8);
  EXPECT_EQ(title.maxY(), desc.y() - 10);
  EXPECT_GT(title.height(), 60) << "several lines";
  EXPECT_LE(title.width(), s - 20);
  EXPECT_NEAR(title.center().x, s / 2, 0.5);
  EXPECT_NEAR(time.center().x, s / 2, 0.5);

  // A tap on the badge or on the picture opens the article, once.
  automation::Driver driver(window);
  // Both parts are checked the same way, and each pass pops back to the root, so the second tap
  // starts from one controller again.
  for (const ui::View* part : {static_cast<const ui::View*>(card->badgeLabel().get()),
                               static_cast<const ui::View*>(card->imageView().get())}) {
    ASSERT_TRUE(driver.tapView(*part).ok());
    loop.runFor(1);
    ASSERT_EQ(discoverNavigation()->viewControllers().size(), 2u);
    auto opened = std::dynamic_pointer_cast<kv::FeatureDetailsViewController>(
        discoverNavigation()->topViewController());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->articleModel(), features.viewModel()->dataSource().front()) << "the list's first record";
    discoverNavigation()->popToRootViewController(false);
    loop.runFor(1);
  }
}

TEST_F(CreateTopicTest, TheCreateTopicHeaderAsksForLoginFirst) {
  showDiscover();
  auto& topics = *content().topicListView();
  auto button = header<kv::DiscoverCreateTopicHeaderView>(topics, 1)->button();
  EXPECT_EQ(button->frame(), (gfx::Rect{10, 10, 355, 35}));
  EXPECT_EQ(button->currentTitle(), "创建新话题");
  automation::Driver driver(window);
  // Called once here to empty the analytics record, so the calls read after the taps hold only
  // what those taps sent.
  newAnalytics();

  // Signed out: the login card, nothing else.
  ASSERT_TRUE(driver.tapView(*button).ok());
  loop.runFor(1);
  auto login = kvtest::findViewOfClass<kv::LoginPopView>(window);
  ASSERT_NE(login, nullptr);
  EXPECT_EQ(kvtest::findViewOfClass<CreateTopicPopView>(window), nullptr);
  // The event must not fire when the login card stands in for the create card.
  for (const auto& call : newAnalytics()) EXPECT_NE(call, "event createTopic");
  login->hidden();
  loop.runFor(1);

  // Signed in: the event, then the card.
  signIn();
  // Signing in may present or hide windows; making this window key again lets the driver's touches
  // reach it.
  window->makeKeyAndVisible();
  ASSERT_TRUE(driver.tapView(*button).ok());
  loop.runFor(1);
  const auto calls = newAnalytics();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "event createTopic"), calls.end());
  auto card = kvtest::findViewOfClass<CreateTopicPopView>(window);
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->webView()->frame(), (gfx::Rect{0, 0, 260, 324}));
  // The button sits 15 below the 324-tall web view (324 + 15 = 339) and is inset 10 from each side
  // of the 260-wide card (260 - 20 = 240).
  EXPECT_EQ(card->createButton()->frame(), (gfx::Rect{10, 339, 240, 35}));
  EXPECT_EQ(card->createButton()->currentTitle(), "创建新话题");
}

TEST_F(CreateTopicTest, TheRulesPageIsTheProductionSitesSignedWithEncodedParameters) {
  showTabs();
  // Signed out: nothing after "ver=1.5"; the test server's "test." host never.
  kv::KVNetworkConfigManager::sharedManager()->setTestAPI(true);
  EXPECT_EQ(CreateTopicPopView::rulesAddress(false), rulesRoot());
  kv::KVNetworkConfigManager::sharedManager()->setTestAPI(false);
  auto card = openCard();
  ASSERT_TRUE(card->webView()->request());
  EXPECT_EQ(card->webView()->request()->url.absoluteString(), rulesRoot());
  EXPECT_NE(card->webView()->pageText().find("创建话题之前"), std::string::npos);
  card->hidden();
  loop.runFor(1);

  // Signed in: every sign-in parameter, names and values percent-encoded.
  signInWithToken("tok+en/with=");
  const std::string address = CreateTopicPopView::rulesAddress(true);
  ASSERT_EQ(address.rfind(rulesRoot() + "&", 0), 0u) << address;
  EXPECT_NE(address.find("&token=tok%2Ben%2Fwith%3D"), std::string::npos) << address;
  EXPECT_NE(address.find("&sina_id=2810375501"), std::string::npos) << address;
  EXPECT_NE(address.find("&didudozed=10086"), std::string::npos) << address;
  EXPECT_EQ(address.find("tok+en"), std::string::npos);
  card = openCard();
  EXPECT_EQ(card->webView()->request()->url.absoluteString(), address);
  EXPECT_NE(card->webView()->pageText().find("创建话题之前"), std::string::npos);
  card->hidden();
  loop.runFor(1);
}

TEST_F(CreateTopicTest, ARulesPageThatFailsShowsTheCachedCopyOfThePlainAddress) {
  showTabs();
  signIn();
  window->makeKeyAndVisible();
  const std::string root = rulesRoot();
  // With the server stopped, every load fails; the first card shows only what the web cache holds,
  // which is nothing yet.
  server->stop();
  // Without a copy: nothing more.
  auto card = openCard();
  EXPECT_EQ(card->webView()->pageText().find("创建话题之前"), std::string::npos);
  card->hidden();
  loop.runFor(1);

  auto plain = fnd::URL::parse(root);
  ASSERT_TRUE(plain);
  // The copy is stored under the plain, unsigned root. The signed-in card must still find it and
  // show that plain address as its current URL.
  ui::WebCache::shared()->store(*plain, {*plain, "text/html", "<html><body><p>话题规则（上次的）</p></body></html>"});
  card = openCard();
  ASSERT_TRUE(card->webView()->currentURL());
  EXPECT_EQ(card->webView()->currentURL()->absoluteString(), root);
  EXPECT_NE(card->webView()->pageText().find("话题规则（上次的）"), std::string::npos);
}

TEST_F(CreateTopicTest, ThePointsDecideBetweenTheInviteCardAndTheCamera) {
  showTabs();
  signIn();
  window->makeKeyAndVisible();
  auto user = kv::AccountManager::sharedManager()->userModel();
  auto defaults = fnd::UserDefaults::standard();
  struct Case {
    const char* what;
    long long points;
    kv::Text cost;
    bool camera;
  };
  // Cases 1 and 2 (5 against 10 fails, 10 against 10 passes) show the camera opens when points are
  // at least the cost. A missing or non-numeric cost counts as 0, so even 0 points opens the
  // camera.
  const Case cases[] = {
      {"5 against 10: the invite card", 5, "10", false},
      {"exactly the cost", 10, "10", true},
      {"no cost given counts as 0", 0, std::nullopt, true},
      {"a cost that is no number counts as 0", 0, "免费", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Earlier values the card must either keep or replace.
    defaults->setBool(kv::UDKeyNameUploadInTopic, true);
    defaults->setBool(kv::UDKeyNameCreateTopic, false);
    defaults->setObject(kv::UDKeyNameTopicData, Value{{"id", "301"}, {"name", "我的杯子"}});
    user->point = c.points;
    user->create_theme_cost = c.cost;

    auto card = openCard();
    card->createButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(card->superview(), nullptr) << "closed at once";
    loop.runFor(1);
    EXPECT_EQ(user->point, c.points) << "the card spends nothing";
    auto invite = kvtest::findViewOfClass<kv::InvitePopView>(window);
    auto presented = std::dynamic_pointer_cast<ui::NavigationController>(
        delegate->tabBarController()->selectedViewController()->presentedViewController());
    EXPECT_EQ(invite != nullptr, !c.camera);
    EXPECT_EQ(presented != nullptr, c.camera);
    if (invite) {
      EXPECT_EQ(invite->fromType(), kv::InviteFromTypeCreateTopic);
      EXPECT_TRUE(defaults->boolForKey(kv::UDKeyNameUploadInTopic));
      EXPECT_FALSE(defaults->boolForKey(kv::UDKeyNameCreateTopic));
      EXPECT_FALSE(defaults->objectForKey(kv::UDKeyNameTopicData).is_null());
      invite->hidden();
    }
    if (presented) {
      EXPECT_EQ(presented->topViewController()->className(), "CameraViewController");
      EXPECT_FALSE(defaults->boolForKey(kv::UDKeyNameUploadInTopic));
      EXPECT_TRUE(defaults->boolForKey(kv::UDKeyNameCreateTopic));
      EXPECT_TRUE(defaults->objectForKey(kv::UDKeyNameTopicData).is_null());
      presented->dismissViewController(false);
    }
    loop.runFor(1);
  }

  // Signed out by the time of the tap: the login card, nothing else.
  auto card = openCard();
  // Logged-out state is set after the card is open, so the check on tap, not the earlier one when
  // opening, must send the user to the login card.
  kv::AccountManager::sharedManager()->setIsAlreadyLogged(false);
  card->createButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  loop.runFor(1);
  EXPECT_NE(kvtest::findViewOfClass<kv::LoginPopView>(window), nullptr);
  EXPECT_EQ(kvtest::findViewOfClass<kv::InvitePopView>(window), nullptr);
  EXPECT_EQ(delegate->tabBarController()->selectedViewController()->presentedViewController(), nullptr);
}

}  // namespace
