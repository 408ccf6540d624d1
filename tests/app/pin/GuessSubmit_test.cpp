// A guess sent from the picture page to the development server: what "add_goods" receives, the
// picture page told only once the server holds the guess, and every kind of failure keeping the
// screen, the item and the badge; an answer lost on its way back settled by what the server
// holds, whatever its clock and zone; a picture guessed not offered again after a relaunch; the
// photo taken from the image cache, or fetched when absent.
#include <gtest/gtest.h>

#include <mutex>

#include "Managers/AccountManager.h"
#include "Managers/AppConstants.h"
#include "Managers/GlobalManager.h"
#include "app/AppDelegate.h"
#include "base/MessageBannerView.h"
#include "picture/PictureDetailViewController.h"
#include "pin/PicturePinViewController.h"
#include "platform/automation/driver.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/controllers/navigation_controller.h"
#include "platform/ui/core/application.h"
#include "services/analytics/stand_in_analytics_reporter.h"
#include "services/banner/notification_banner.h"
#include "services/hud/progress_hud.h"
#include "services/web_image/image_cache.h"
#include "tests/app/account/account_test_env.h"
#include "tests/app/feeds/timeline_cards_env.h"
#include "tests/support/run_posted.h"
#include "tests/support/scoped_time_zone.h"
#include "tools/devserver/store.h"

namespace {

using kv::PicturePinViewController;
using Kind = devserver::Fault::Kind;

class GuessSubmitTest : public kvtest::TimelineCardsEnvironment {
 protected:
  struct Sent {
    std::mutex mutex;
    std::vector<devserver::Parameters> bodies;
  };

  std::function<void(const devserver::ObservedRequest&)> requestObserver() override {
    return [sent = sent_](const devserver::ObservedRequest& r) {
      if (r.path != "/api/add_goods") return;
      std::lock_guard lock(sent->mutex);
      sent->bodies.push_back(r.parameters);
    };
  }
  std::vector<devserver::Parameters> addGoodsBodies() {
    std::lock_guard lock(sent_->mutex);
    return sent_->bodies;
  }

  void SetUp() override {
    TimelineCardsEnvironment::SetUp();
    observeFinishedGuesses();
  }
  // Each notificationPicturePinFinished's picture goes to `notified`.
  void observeFinishedGuesses() {
    finished = fnd::NotificationCenter::defaultCenter()->addObserver(
        kv::notificationPicturePinFinished,
        [this](const fnd::Notification& n) { notified.push_back(n.objectAs<kv::PictureModel>()); });
  }

  void settle() {
    loop.runFor(1);
    loop.runUntilIdle();
    window->layoutIfNeeded();
  }
  // Signed in as 林小满: the page of `picid`, then its guess button.
  void openGuess(const std::string& picid) {
    signIn();
    showTabs();
    driver = std::make_unique<automation::Driver>(window);
    openPageAndPressGuess(picid);
    screen = std::dynamic_pointer_cast<PicturePinViewController>(homeNavigation()->topViewController());
    ASSERT_NE(screen, nullptr);
  }
  // The page of `picid` on the home tab, loaded, and its guess button pressed.
  void openPageAndPressGuess(const std::string& picid) {
    kv::GlobalManager::sharedManager()->pushOnCurrentNavigation(
        std::make_shared<kv::PictureDetailViewController>(kv::Text(picid)));
    settle();
    page = std::dynamic_pointer_cast<kv::PictureDetailViewController>(homeNavigation()->topViewController());
    ASSERT_NE(page, nullptr);
    page->contentView()->toolBar()->pinButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    settle();
  }
  // As the guesser does it: "用的" on the chooser (when the picture has no goods kind), a
  // keyword, Return, the first row.
  void pickFirstRow(const std::string& keyword, const std::string& title, bool chooser = true) {
    ASSERT_EQ(screen->categoryView() != nullptr, chooser);
    if (chooser) {
      ASSERT_TRUE(driver->tapView(*screen->categoryView()->usefulButton()).ok());
      settle();
    }
    ASSERT_TRUE(driver->tapView(*screen->pinSearchView()->textField()).ok());
    loop.runFor(0.5);
    ASSERT_TRUE(driver->type(keyword + "\n").ok());
    settle();
    ASSERT_TRUE(driver->tap(automation::ViewQuery::text(title)).ok());
    settle();
    ASSERT_NE(screen->selectedGoodsModel(), nullptr);
  }
  void pressSubmit() { ASSERT_TRUE(driver->tapView(*screen->picturePinView()->modifyButton()).ok()); }
  std::shared_ptr<kv::PictureModel> shownOnPage() const {
    return page->contentView()->pictureViewModel()->pictureModel();
  }
  std::string hudText() const {
    auto hud = kvtest::findViewOfClass<svc::ProgressHUD>(window);
    return hud ? hud->labelText() : std::string();
  }
  // The guesses 10086 has on `picid` in the store.
  size_t guessesByMe(const std::string& picid) {
    size_t n = 0;
    server->changeStore([&](devserver::Store& store) {
      for (const auto& g : store.picture(picid)->guesses) n += g.user == "10086";
    });
    return n;
  }

  std::shared_ptr<Sent> sent_ = std::make_shared<Sent>();
  std::unique_ptr<automation::Driver> driver;
  std::shared_ptr<kv::PictureDetailViewController> page;
  std::shared_ptr<PicturePinViewController> screen;
  std::vector<std::shared_ptr<kv::PictureModel>> notified;
  fnd::ObserverToken finished;
};

TEST_F(GuessSubmitTest, TheServerHoldsTheGuessBeforeThePageHearsOfIt) {
  openGuess("10482");
  EXPECT_EQ(window->statusBarStyle(), ui::StatusBarStyle::LightContent) << "under the overlays";
  pickFirstRow("耳机", "头戴式耳机");
  EXPECT_EQ(window->statusBarStyle(), ui::StatusBarStyle::Default) << "the photo with the badge";
  const gfx::Point badge = screen->picturePinView()->pinFinishedButton()->center();

  pressSubmit();
  // Waiting: one request, the button off, the page not told yet.
  EXPECT_TRUE(screen->isSubmitting());
  EXPECT_FALSE(screen->picturePinView()->modifyButton()->isEnabled());
  screen->submit(badge);
  EXPECT_TRUE(notified.empty());
  loop.runUntilIdle();
  loop.runFor(1);

  const auto bodies = addGoodsBodies();
  ASSERT_EQ(bodies.size(), 1u) << "a second press while waiting sends nothing";
  std::map<std::string, std::string> body;
  for (const auto& [name, value] : bodies[0]) EXPECT_TRUE(body.emplace(name, value).second) << name << " twice";
  for (const char* signing : {"appid", "version", "sign"}) EXPECT_EQ(body.erase(signing), 1u) << signing;
  // The item's own fields as the form carries them, but those the guess sets.
  auto formText = [](const fnd::Value& v) {
    return v.is_string() ? v.get<std::string>() : v.is_boolean() ? std::string(v.get<bool>() ? "1" : "0") : v.dump();
  };
  const fnd::Value item = screen->selectedGoodsModel()->toJSON();
  for (const auto& [name, value] : item.items()) {
    if (value.is_null() || name == "category" || name == "picid" || name.starts_with("position_")) continue;
    SCOPED_TRACE(name);
    ASSERT_TRUE(body.count(name));
    EXPECT_EQ(body[name], formText(value));
  }
  for (const auto& [name, value] : kv::AccountManager::sharedManager()->userData()->items()) {
    SCOPED_TRACE(name);
    EXPECT_EQ(body[name], formText(value)) << "the sign-in parameters";
  }
  EXPECT_EQ(body["category"], "2");
  EXPECT_EQ(body["picid"], "10482");
  EXPECT_EQ(body["position_x"], "0.5");
  EXPECT_EQ(body["position_y"], "0.5") << "the photo's middle, over the width";
  EXPECT_EQ(body["didudozed"], "10086");
  EXPECT_EQ(body.count("can_pin"), 0u);

  EXPECT_EQ(guessesByMe("10482"), 1u);
  ASSERT_EQ(notified.size(), 1u);
  ASSERT_NE(notified[0], nullptr);
  EXPECT_EQ(notified[0]->picid, "10482");
  EXPECT_EQ(notified[0]->canPin, 1);
  // The screen has gone with its overlays; the page shows the guess pending and its notice.
  EXPECT_EQ(homeNavigation()->topViewController(), page);
  EXPECT_EQ(kvtest::findViewOfClass<kv::PicturePinSearchView>(window), nullptr);
  EXPECT_EQ(kvtest::findViewOfClass<kv::PhotoCategoryView>(window), nullptr);
  EXPECT_EQ(shownOnPage()->canPin, 1);
  EXPECT_EQ(svc::NotificationBanners::shared()->activeBanner()->title(), "成功发起猜物请求，获得3积分");

  auto analytics = std::dynamic_pointer_cast<svc::StandInAnalyticsReporter>(svc::AnalyticsReporter::shared());
  ASSERT_NE(analytics, nullptr);
  const auto calls = analytics->calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "event finishPin"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "beginLogPageView 猜物View"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "endLogPageView 猜物View"), 1);
}

TEST_F(GuessSubmitTest, ARefusalOrAFailureSaysWhyAndKeepsEverything) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* says;
  };
  const Case cases[] = {
      {"the store refuses: someone's guess is under review",
       [this] {
         fnd::Value other = {{"didudozed", "20001"}, {"token", "sample-token-20001"},
                             {"picid", "10482"},     {"title", "耳机"},
                             {"position_x", 0.5},    {"position_y", 0.5}};
         ASSERT_EQ(serverAnswer("add_goods", other, true)["status"], true);
       },
       "这张照片现在不能猜"},
      {"refused with a message",
       [this] { server->faults().add("add_goods", {.kind = Kind::Refuse, .message = "服务器维护中"}); },
       "服务器维护中"},
      {"refused without one",
       [this] {
         server->faults().add("add_goods", {.kind = Kind::Answer, .envelope = {{"status", false}}});
       },
       "网络异常，请稍后再试"},
      {"HTTP 500", [this] { server->faults().add("add_goods", {.kind = Kind::Error}); }, "网络异常，请稍后再试"},
      // Every time: the transport may try a dead connection once more.
      {"the connection dropped", [this] { server->faults().add("add_goods", {.kind = Kind::Drop, .times = -1}); },
       "网络异常，请稍后再试"},
      {"a body cut short", [this] { server->faults().add("add_goods", {.kind = Kind::CutShort, .times = -1}); },
       "网络异常，请稍后再试"},
      {"an answer that is no envelope",
       [this] { server->faults().add("add_goods", {.kind = Kind::Answer, .envelope = fnd::Value::array()}); },
       "网络异常，请稍后再试"},
  };
  openGuess("10482");
  pickFirstRow("耳机", "头戴式耳机");
  // The badge dragged off the middle, so a reset would show.
  const auto badge = screen->picturePinView()->pinFinishedButton();
  const gfx::Point from = badge->convertPoint({badge->bounds().width() / 2, badge->bounds().height() / 2}, nullptr);
  ASSERT_TRUE(driver->drag({from, {from.x - 80, from.y + 40}}, 0.3).ok());
  loop.runFor(0.5);
  const gfx::Point placed = badge->center();
  ASSERT_NE(placed.x, screen->picturePinView()->bounds().width() / 2);
  const auto item = screen->selectedGoodsModel();

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    pressSubmit();
    loop.runFor(0.3);
    EXPECT_EQ(hudText(), c.says);
    EXPECT_TRUE(notified.empty());
    EXPECT_EQ(homeNavigation()->topViewController(), screen);
    EXPECT_FALSE(screen->isSubmitting());
    EXPECT_TRUE(screen->picturePinView()->modifyButton()->isEnabled());
    EXPECT_FALSE(screen->picturePinView()->modifyButton()->isHidden());
    EXPECT_EQ(screen->selectedGoodsModel(), item);
    EXPECT_EQ(badge->center(), placed);
    EXPECT_FALSE(badge->isHidden());
    EXPECT_EQ(shownOnPage()->canPin, 2) << "still open for guesses on the page";
    EXPECT_EQ(guessesByMe("10482"), 0u);
    server->faults().clear();
    loop.runFor(3);
    EXPECT_EQ(kvtest::findViewOfClass<svc::ProgressHUD>(window), nullptr) << "the wait's HUD goes too";
  }
}

// Back while the answer is on its way: the server takes the guess, the page learns of it, and
// the late answer pops nothing more.
TEST_F(GuessSubmitTest, AGuessTakenAfterTheScreenWasLeftStillReachesThePage) {
  openGuess("10482");
  pickFirstRow("耳机", "头戴式耳机");
  pressSubmit();
  screen->backItemPressed(nullptr);
  screen.reset();
  loop.runUntilIdle();
  loop.runFor(1);
  EXPECT_EQ(guessesByMe("10482"), 1u);
  ASSERT_EQ(notified.size(), 1u);
  EXPECT_EQ(shownOnPage()->canPin, 1);
  EXPECT_EQ(homeNavigation()->topViewController(), page);
}

// The program is killed (what it had in flight gets no answer) and launched again on the same
// sandbox, still signed in.
TEST_F(GuessSubmitTest, APictureGuessedIsNotOfferedAgainAfterARelaunch) {
  enum class Meanwhile { Nothing, PageLeft, PageReloaded };
  struct Case {
    const char* name;
    const char* picid;
    bool chooser;  // the picture has no goods kind
    Meanwhile meanwhile;
  };
  signIn();
  showTabs();
  driver = std::make_unique<automation::Driver>(window);
  // The guess's answer is lost, or (a pull-down meanwhile) held by the server.
  for (const Case& c :
       {Case{"the page open when the lost answer is settled", "10482", true, Meanwhile::Nothing},
        Case{"the page left while the lost answer is on its way", "10566", true, Meanwhile::PageLeft},
        Case{"the page pulled down while the guess is on its way", "10410", false, Meanwhile::PageReloaded}}) {
    SCOPED_TRACE(c.name);
    const size_t earlier = guessesByMe(c.picid);
    ASSERT_NO_FATAL_FAILURE(openPageAndPressGuess(c.picid));
    screen = std::dynamic_pointer_cast<PicturePinViewController>(homeNavigation()->topViewController());
    ASSERT_NE(screen, nullptr);
    ASSERT_NO_FATAL_FAILURE(pickFirstRow("耳机", "头戴式耳机", c.chooser));
    if (c.meanwhile == Meanwhile::PageReloaded) gate.hold("/api/add_goods");
    else server->faults().add("add_goods", {.kind = Kind::AnswerLost});
    pressSubmit();
    if (c.meanwhile == Meanwhile::PageLeft) homeNavigation()->popToRootViewController(false);
    if (c.meanwhile == Meanwhile::PageReloaded) {
      // Back on the page while the server holds the guess, which it has not taken yet; the
      // page's reload is answered first.
      ASSERT_TRUE(kvtest::runPostedUntil(loop, [&] { return gate.held(); }));
      EXPECT_EQ(guessesByMe(c.picid), earlier);
      screen->backItemPressed(nullptr);
      auto model = page->contentView()->pictureViewModel();
      const auto shown = shownOnPage();
      model->setIsLoadMore(false);
      model->requestData();
      ASSERT_TRUE(kvtest::runPostedUntil(loop, [&] { return shownOnPage() != shown; }));
      gate.release();
    }
    screen.reset();
    page.reset();
    settle();
    ASSERT_EQ(guessesByMe(c.picid), earlier + 1);

    // Soon after, as a person reopens the app: the picture is under review, not open.
    window.reset();
    restart();
    loop.runUntilIdle();
    delegate = std::make_shared<kv::AppDelegate>();
    ui::Application::shared()->setDelegate(delegate);
    ASSERT_TRUE(ui::Application::shared()->launch());
    window = delegate->window();
    driver = std::make_unique<automation::Driver>(window);
    loop.runFor(1);
    loop.runUntilIdle();
    ASSERT_TRUE(kv::AccountManager::sharedManager()->isAlreadyLogged());
    ASSERT_NO_FATAL_FAILURE(openPageAndPressGuess(c.picid));
    EXPECT_EQ(homeNavigation()->topViewController(), page) << "no guess screen";
    EXPECT_EQ(shownOnPage()->canPin, 1);
    auto warning = kvtest::findViewOfClass<kv::MessageBannerView>(window);
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->text(), "这件好物正在等待审核，猜猜别的好物吧");
    EXPECT_EQ(guessesByMe(c.picid), earlier + 1);
    loop.runFor(5);
    homeNavigation()->popToRootViewController(false);
    page.reset();
    settle();
  }
}

// A guess whose answer was lost is judged by what the server shows of the picture, whatever the
// server's clock and zone (a product server's differ from the phone's): taken, it finishes as an
// accepted guess does; not taken, it fails as any failure does, the pick kept.
struct LostAnswerRow {
  const char* name;
  double secondsBehind;  // negative: the server's clock is ahead
  long utcOffset;        // of the server's zone; the app's is UTC
  Kind fault;
  // Another user's guess was taken after the page showed the picture open: the server refuses
  // this one, and the state it leaves is the same as this one's would.
  bool anothersGuessWaits;
  bool held;
};

void PrintTo(const LostAnswerRow& row, std::ostream* out) { *out << row.name; }

class GuessLostAnswerTest : public GuessSubmitTest, public ::testing::WithParamInterface<LostAnswerRow> {
 protected:
  void SetUp() override {
    GuessSubmitTest::SetUp();
    server = kvtest::startDevServerApart(GetParam().secondsBehind, GetParam().utcOffset);
    useSiteRoot(server->port());
    observeFinishedGuesses();
  }
  kvtest::ScopedTimeZone zone_{"UTC0"};
};

TEST_P(GuessLostAnswerTest, IsSettledByWhatTheServerHolds) {
  const LostAnswerRow& row = GetParam();
  ASSERT_NO_FATAL_FAILURE(openGuess("10482"));
  ASSERT_NO_FATAL_FAILURE(pickFirstRow("耳机", "头戴式耳机"));
  const auto item = screen->selectedGoodsModel();
  const gfx::Point placed = screen->picturePinView()->pinFinishedButton()->center();
  if (row.anothersGuessWaits) {
    fnd::Value other = {{"didudozed", "20001"}, {"token", "sample-token-20001"},
                        {"picid", "10482"},     {"title", "耳机"},
                        {"position_x", 0.5},    {"position_y", 0.5}};
    ASSERT_EQ(serverAnswer("add_goods", other, true)["status"], true);
  }
  server->faults().add("add_goods", {.kind = row.fault});
  pressSubmit();
  loop.runUntilIdle();
  loop.runFor(0.3);

  EXPECT_EQ(guessesByMe("10482"), row.held ? 1u : 0u) << "sent once";
  EXPECT_FALSE(screen->isSubmitting());
  if (row.held) {
    EXPECT_EQ(hudText(), "") << "no failure to tell";
    ASSERT_EQ(notified.size(), 1u);
    EXPECT_EQ(notified[0]->canPin, 1);
    EXPECT_EQ(homeNavigation()->topViewController(), page);
    EXPECT_EQ(kvtest::findViewOfClass<kv::PicturePinSearchView>(window), nullptr);
    EXPECT_EQ(shownOnPage()->canPin, 1);
    loop.runFor(0.5);
    ASSERT_NE(svc::NotificationBanners::shared()->activeBanner(), nullptr);
    EXPECT_EQ(svc::NotificationBanners::shared()->activeBanner()->title(), "成功发起猜物请求，获得3积分");
  } else {
    EXPECT_EQ(hudText(), "网络异常，请稍后再试");
    EXPECT_TRUE(notified.empty());
    EXPECT_EQ(homeNavigation()->topViewController(), screen);
    EXPECT_TRUE(screen->picturePinView()->modifyButton()->isEnabled());
    EXPECT_EQ(screen->selectedGoodsModel(), item);
    EXPECT_EQ(screen->picturePinView()->pinFinishedButton()->center(), placed);
    EXPECT_EQ(shownOnPage()->canPin, 2);
  }
}

constexpr long kHours8 = 8 * 3600;
INSTANTIATE_TEST_SUITE_P(
    ServerApart, GuessLostAnswerTest,
    ::testing::Values(LostAnswerRow{"LostAheadEast", -5, kHours8, Kind::AnswerLost, false, true},
                      LostAnswerRow{"LostBehindWest", 5, -kHours8, Kind::AnswerLost, false, true},
                      LostAnswerRow{"LostWhileAnothersGuessWaits", 5, kHours8, Kind::AnswerLost, true, false},
                      LostAnswerRow{"DroppedAheadWest", -5, -kHours8, Kind::Drop, false, false},
                      LostAnswerRow{"DroppedBehindEast", 5, kHours8, Kind::Drop, false, false}),
    [](const ::testing::TestParamInfo<LostAnswerRow>& info) { return std::string(info.param.name); });

// The photo comes from the image cache under the copy the picture page showed (twice the screen
// width square); when the cache lacks it, the downloader fetches that copy for the photo and the
// backdrops.
TEST_F(GuessSubmitTest, ThePhotoOfThePagesSizeFromTheCacheElseFetched) {
  struct Case {
    ui::ScreenModel screen;
    const char* query;
  };
  for (const Case& c : {Case{ui::ScreenModel::Phone375x667, "?imageView/1/w/750/h/750"},
                        Case{ui::ScreenModel::Phone320x480, "?imageView/1/w/640/h/640"}}) {
    SCOPED_TRACE(c.query);
    ui::Screen::main().select(c.screen);
    window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    window->makeKeyAndVisible();
    auto picture = std::make_shared<kv::PictureModel>();
    picture->picid = "10482";
    picture->category = 2;
    picture->src = server->origin() + "/images/photo-08.jpg";
    picture->owner = std::make_shared<kv::UserModel>();
    picture->owner->username = "Coco";
    auto cache = svc::ImageCache::sharedImageCache();
    cache->clearMemory();
    cache->clearDisk();
    loop.runUntilIdle();

    // Cached: a marker image under exactly that key, and nothing asked of the server.
    auto marker = gfx::Image::withColor(gfx::Color::rgb(255, 0, 0), {3, 3});
    cache->storeImage(marker, *picture->src + c.query);
    loop.runUntilIdle();
    cache->clearMemory();
    auto open = [&] {
      auto navigation = ui::NavigationController::withRootViewController(std::make_shared<ui::ViewController>());
      window->setRootViewController(navigation);
      auto guess = std::make_shared<PicturePinViewController>(picture);
      navigation->pushViewController(guess, false);
      return guess;
    };
    auto cached = open();
    ASSERT_NE(cached->image(), nullptr);
    EXPECT_EQ(cached->image()->pixelWidth(), 3);
    EXPECT_EQ(cached->pinSearchView()->backgroundView()->image(), cached->image());

    // Not cached: empty at first, the server's photo once the downloader brought it.
    cache->clearMemory();
    cache->clearDisk();
    loop.runUntilIdle();
    auto fetched = open();
    EXPECT_EQ(fetched->image(), nullptr);
    loop.runFor(1);
    loop.runUntilIdle();
    ASSERT_NE(fetched->image(), nullptr);
    EXPECT_GT(fetched->image()->pixelWidth(), 3);
    EXPECT_EQ(fetched->picturePinView()->imageView()->image(), fetched->image());
    EXPECT_EQ(fetched->pinSearchView()->backgroundView()->image(), fetched->image());
    EXPECT_EQ(fetched->pinSearchView()->blurView()->sourceImage(), fetched->image());
    EXPECT_NE(cache->imageFromDiskCacheForKey(*picture->src + c.query), nullptr) << "kept for the next time";
  }
}

}  // namespace
