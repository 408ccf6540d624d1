// A publish the program did not live to finish: kept on disk (owner-only) from the moment it is
// handed over, offered on the home screen's banner at the next launch on the same sandbox, and
// retried into the timeline once with the same picid; published or given up, its files go;
// records that do not read are set aside with a log line at launch, never offered. A publish
// its session did not finish is offered as soon as its account is known again in the run,
// once, never to another account, never over a run on its way.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <regex>

#include "Managers/AppConstants.h"
#include "account/LoginPopView.h"
#include "app/AppDelegate.h"
#include "feeds/home/HomeViewController.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/url.h"
#include "platform/foundation/user_defaults.h"
#include "platform/net/level_db.h"
#include "platform/render/window_renderer.h"
#include "platform/ui/controls/alert_view.h"
#include "platform/ui/core/application.h"
#include "publish/PhotoUploadProgressView.h"
#include "tests/app/publish/publish_test_env.h"
#include "tests/support/run_posted.h"
#include "tests/support/view_search.h"

namespace {

using devserver::Fault;
using fnd::Value;
using kvtest::kGoodsAgain;
using kvtest::kRecordAgain;
using kvtest::kWholeRun;
namespace fs = std::filesystem;

class KeptPublishTest : public kvtest::PublishTestEnvironment {
 protected:
  // Hands a photo with a goods item over to the upload pipeline, as the form does, and tells
  // the feeds; returns its picid.
  std::string publish() {
    const std::string picid = "kept" + std::to_string(++runs);
    const auto file = writePhoto(picid);
    handed[picid] = fnd::files::read(file).value();
    Value goods = {{"title", "燕麦拿铁"}, {"picid", picid}, {"category", 2}, {"position_x", 0.5}, {"position_y", 0.25}};
    auto photo = gfx::Image::fromFile(file);
    uploads()->uploadSendPhotoFile(file, photoData(picid), goods, {});
    fnd::NotificationCenter::defaultCenter()->post(kv::notificationPhotoUpload, photo ? *photo : nullptr);
    return picid;
  }
  // A publish whose storage put fails, run to its end; the requests it made are forgotten.
  std::string publishFailingPut() {
    server->faults().add(devserver::kStorageUploadFault, {.kind = Fault::Kind::Error});
    const std::string picid = publish();
    loop.runFor(1);
    loop.runUntilIdle();
    seen();
    return picid;
  }

  // The program ends (whatever it had in flight gets no answer) and is launched again on the
  // same sandbox, as the phone launches it; `beforeLaunch` runs between the two, on the closed
  // files. The launch finds somebody signed in, or (`signedIn` NO) nobody.
  void relaunch(const std::function<void()>& beforeLaunch = nullptr, bool signedIn = true) {
    restart();
    // Requests of the ended program still on their way reach the server, and the answers it held
    // go now; no one takes them.
    gate.release();
    loop.runUntilIdle();
    if (beforeLaunch) beforeLaunch();
    auto app = ui::Application::shared();
    delegate = std::make_shared<kv::AppDelegate>();
    app->setDelegate(delegate);
    ASSERT_TRUE(app->launch());
    window = delegate->window();
    loop.runFor(1);
    loop.runUntilIdle();
    ASSERT_EQ(kv::AccountManager::sharedManager()->isAlreadyLogged(), signedIn);
  }

  void logout() {
    kv::AccountManager::sharedManager()->logoutWithCompletion(nullptr);
    loop.runFor(1);
    loop.runUntilIdle();
    ASSERT_FALSE(kv::AccountManager::sharedManager()->isAlreadyLogged());
  }
  // Through the login card, as a member action opens it: its `platform` button, then the
  // platform's page (first account) when the platform holds no grant.
  void loginThroughCard(const std::string& platform) {
    kv::AccountManager::sharedManager()->showLoginPopView();
    loop.runFor(1);
    auto card = kvtest::findViewOfClass<kv::LoginPopView>(window);
    ASSERT_NE(card, nullptr);
    auto button = std::dynamic_pointer_cast<ui::Button>(
        kvtest::findView(card, kv::LoginPopView::buttonIdentifier(platform)));
    ASSERT_NE(button, nullptr);
    button->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    loop.runFor(1);
    if (social()->openPagePlatform()) {
      ASSERT_TRUE(social()->authorizeOpenPage(0));
    }
    loop.runFor(1);
    loop.runUntilIdle();
    ASSERT_TRUE(kv::AccountManager::sharedManager()->isAlreadyLogged());
  }
  // Starts the phone login of `didudozed` as the phone-login page answers it (with a token the
  // page has just been issued); the answers are the caller's to wait for.
  void startPhoneLogin(const std::string& didudozed) {
    httplib::Client client("127.0.0.1", server->port());
    auto page = client.Get("/auth/phone");
    ASSERT_TRUE(page);
    const std::regex link("response=([^\"]*)\"");
    for (auto it = std::sregex_iterator(page->body.begin(), page->body.end(), link); it != std::sregex_iterator();
         ++it) {
      auto answer = Value::parse(*fnd::percentDecode((*it)[1].str()), nullptr, false);
      if (answer.is_object() && answer.value("didudozed", "") == didudozed) {
        kv::AccountManager::sharedManager()->loginWithPhoneAnswer(answer, nullptr);
        return;
      }
    }
    FAIL() << "no phone account " << didudozed;
  }
  void loginWithPhone(const std::string& didudozed) {
    ASSERT_NO_FATAL_FAILURE(startPhoneLogin(didudozed));
    loop.runFor(1);
    loop.runUntilIdle();
    ASSERT_EQ(kv::AccountManager::sharedManager()->userModel()->didudozed, didudozed);
  }
  // Runs what the app posts, without waiting for answers in flight, until `done` (bounded).
  bool pumpUntil(const std::function<bool()>& done) { return kvtest::runPostedUntil(loop, done); }

  std::shared_ptr<kv::HomeViewController> home() {
    return std::dynamic_pointer_cast<kv::HomeViewController>(homeNavigation()->viewControllers().front());
  }
  // The upload banners on home's following page.
  int banners() {
    int count = 0;
    for (const auto& view : home()->followView()->subviews())
      if (std::dynamic_pointer_cast<kv::PhotoUploadProgressView>(view)) ++count;
    return count;
  }
  // `picid` is offered as a failed upload on home's following page, alone, and nothing is sent.
  void expectOffered(const std::string& picid) {
    auto banner = home()->uploadBanner();
    ASSERT_NE(banner, nullptr) << "offered";
    EXPECT_EQ(banner->uploadState(), kv::PhotoUploadProgressView::kFailed);
    EXPECT_NE(banner->imageView()->image(), nullptr);
    EXPECT_EQ(banners(), 1);
    EXPECT_EQ(home()->titleView()->selectedSegmentIndex(), 1);
    ASSERT_TRUE(uploads()->photoData());
    EXPECT_EQ(uploads()->photoData()->at("picid"), picid);
    EXPECT_TRUE(seen().empty());
  }
  // The offered publish retried from its banner: `requests` go out, and it is published once.
  void retryOffered(const std::string& picid, const std::vector<std::string>& requests) {
    auto banner = home()->uploadBanner();
    ASSERT_NE(banner, nullptr);
    banner->againUploadButtonPressed();
    loop.runFor(5);
    loop.runUntilIdle();
    loop.runFor(3);
    EXPECT_EQ(banner->superview(), nullptr) << "published";
    EXPECT_EQ(seenLines(), requests);
    const auto stored = published(picid);
    EXPECT_EQ(stored.pictures, 1);
    EXPECT_EQ(stored.pins, 1u);
    EXPECT_TRUE(keptEntries().empty()) << "published: its files went";
  }
  static fs::path keptFolder() { return fnd::Sandbox::caches() / "StorageUploadData"; }
  static std::vector<std::string> keptEntries() {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(keptFolder())) out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  // How often `picid` is among 林小满's pictures on the server, and in the home timeline.
  int onServer(const std::string& picid) {
    const Value pictures = serverAnswer(
        "user_timeline", {{"didudozed", "10086"}, {"token", "sample-token-10086"}, {"page", 1}})["data"]["pictures"];
    return static_cast<int>(
        std::count_if(pictures.begin(), pictures.end(), [&](const Value& p) { return p.value("picid", "") == picid; }));
  }
  int inTimeline(const std::string& picid) {
    int count = 0;
    for (const auto& row : home()->followView()->viewModel()->dataSource())
      if (auto picture = std::dynamic_pointer_cast<kv::PictureModel>(row); picture && picture->picid == picid) ++count;
    return count;
  }

  void snapshot(const std::string& name) {
    const auto png = scratch("snapshots") / name;
    ASSERT_TRUE(render::renderWindowToPNG(*window, png).ok());
    if (const char* keep = std::getenv("KV_SNAPSHOT_DIR"))
      fs::copy_file(png, fs::path(keep) / name, fs::copy_options::overwrite_existing);
  }

  int runs = 0;
  // The photo each publish handed over, by picid.
  std::map<std::string, std::string> handed;
};

TEST_F(KeptPublishTest, AnInterruptedPublishIsOfferedAtTheNextLaunchAndRetriedIntoTheTimelineOnce) {
  struct Case {
    const char* name;
    std::string endpoint;
    // None: the server carries the request out and holds its answer, so the program ends
    // while the request waits for it.
    std::optional<Fault> fault;
    bool recorded;  // the server holds the picture when the program ends
    std::vector<std::string> retry;
  };
  const Case cases[] = {
      // The server stores the picture; the program never hears it did.
      {"upload_pic answered after the end", "upload_pic", std::nullopt, true, kRecordAgain},
      {"upload_pic dropped", "upload_pic", Fault{.kind = Fault::Kind::Drop, .times = -1}, false, kRecordAgain},
      {"the put failed", devserver::kStorageUploadFault, Fault{.kind = Fault::Kind::Error}, false, kWholeRun},
      // The picture was accepted: only its goods are left, to that picture.
      {"add_goods failed", "add_goods", Fault{.kind = Fault::Kind::Error}, true, kGoodsAgain},
      {"add_goods answered after the end", "add_goods", std::nullopt, true, kGoodsAgain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.fault) server->faults().add(c.endpoint, *c.fault);
    else gate.hold("/api/" + c.endpoint, kvtest::RequestGate::At::Answer);
    const std::string picid = publish();
    if (!c.fault) {
      ASSERT_TRUE(pumpUntil([&] { return gate.held(); }));
    } else {
      loop.runFor(1);
      loop.runUntilIdle();
      ASSERT_EQ(home()->uploadBanner()->uploadState(), kv::PhotoUploadProgressView::kFailed);
    }
    ASSERT_NO_FATAL_FAILURE(relaunch());
    server->faults().clear();
    seen();
    EXPECT_EQ(onServer(picid), c.recorded ? 1 : 0);
    EXPECT_FALSE(fs::exists(fnd::Sandbox::tmp() / (picid + ".jpg"))) << "the form's file went at the hand-over";

    // Kept whole and owner-only.
    const fs::path kept = keptFolder() / picid;
    EXPECT_EQ(kvtest::fileMode(keptFolder()), 0700u);
    EXPECT_EQ(kvtest::fileMode(kept), 0700u);
    EXPECT_EQ(kvtest::fileMode(kept / "publish.json"), 0600u);
    EXPECT_EQ(kvtest::fileMode(kept / (picid + ".jpg")), 0600u);
    const auto photo = fnd::files::read(kept / (picid + ".jpg"));
    ASSERT_TRUE(photo.ok());
    EXPECT_EQ(*photo, handed[picid]);

    // Offered as a failed upload, with its photo, on the timeline's page; nothing sent yet.
    auto banner = home()->uploadBanner();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->uploadState(), kv::PhotoUploadProgressView::kFailed);
    EXPECT_FALSE(banner->againUploadButton()->isHidden());
    EXPECT_NE(banner->imageView()->image(), nullptr);
    EXPECT_EQ(home()->titleView()->selectedSegmentIndex(), 1);
    EXPECT_TRUE(seen().empty());
    if (!c.fault) snapshot("kept-publish-offered.png");

    banner->againUploadButtonPressed();
    loop.runFor(5);
    loop.runUntilIdle();
    loop.runFor(3);
    EXPECT_EQ(banner->superview(), nullptr) << "published";
    const auto sent = seen();
    std::vector<std::string> lines;
    for (const auto& r : sent) {
      lines.push_back(r.method + " " + r.path);
      if (auto id = r.parameters.find("picid"); id != r.parameters.end()) {
        EXPECT_EQ(id->second, picid);
      }
    }
    EXPECT_EQ(lines, c.retry);
    EXPECT_EQ(onServer(picid), 1);
    const auto stored = published(picid);
    EXPECT_EQ(stored.pictures, 1);
    EXPECT_EQ(stored.pins, 1u) << "its goods pinned once";
    EXPECT_EQ(stored.guessing, "closed");
    EXPECT_EQ(inTimeline(picid), 1);
    EXPECT_TRUE(keptEntries().empty()) << "published: its files went";
  }
}

TEST_F(KeptPublishTest, APublishGivenUpLeavesNoFilesAndIsNotOfferedAgain) {
  server->faults().add(devserver::kStorageUploadFault, {.kind = Fault::Kind::Error, .times = -1});
  const std::string picid = publish();
  loop.runFor(1);
  loop.runUntilIdle();
  EXPECT_EQ(keptEntries(), std::vector<std::string>{picid});
  ASSERT_NO_FATAL_FAILURE(relaunch());
  auto banner = home()->uploadBanner();
  ASSERT_NE(banner, nullptr);
  banner->cancelUploadButtonPressed();
  EXPECT_EQ(banner->superview(), nullptr);
  EXPECT_TRUE(keptEntries().empty());
  seen();
  uploads()->resumeUpload();
  loop.runUntilIdle();
  EXPECT_TRUE(seen().empty()) << "given up: no retry";

  ASSERT_NO_FATAL_FAILURE(relaunch());
  EXPECT_EQ(home()->uploadBanner(), nullptr);
  EXPECT_TRUE(seen().empty());
}

TEST_F(KeptPublishTest, RecordsThatDoNotReadAreSetAsideAndTheGoodOneIsStillOffered) {
  server->faults().add(devserver::kStorageUploadFault, {.kind = Fault::Kind::Error});
  const std::string picid = publish();
  loop.runFor(1);
  loop.runUntilIdle();
  const fs::path good = keptFolder() / picid;
  const auto written = fnd::files::read(good / "publish.json");
  ASSERT_TRUE(written.ok());
  Value record = Value::parse(*written);
  // As an earlier version wrote it, before it kept the accepted picture.
  ASSERT_EQ(record.erase("recorded_picid"), 1u);
  std::ofstream(good / "publish.json", std::ios::trunc) << record.dump();

  // Each beside the good one, in a folder of its own as the pipeline makes them.
  struct Case {
    std::string name;
    std::function<std::string(Value)> text;  // the record file's text; none: no record
    bool photo = true;
    const char* after;  // what is left of its folder after the launch
  };
  const auto with = [](const char* key, Value value) {
    return [key, value](Value r) {
      r[key] = value;
      return r.dump();
    };
  };
  const std::vector<Case> cases = {
      {"cut", [](Value r) { return r.dump().substr(0, 60); }, true, "cut.unreadable"},
      {"nojson", [](Value) { return std::string("\xff\xfe not json"); }, true, "nojson.unreadable"},
      {"typed", with("photo", "窗边的一杯拿铁"), true, "typed.unreadable"},
      {"version", with("version", 2), true, "version.unreadable"},
      {"recorded", with("recorded_picid", 5), true, "recorded.unreadable"},
      {"escape", with("file", "../../../escape.jpg"), true, "escape.unreadable"},
      {"nophoto", with("file", "nophoto.jpg"), false, "nophoto.unreadable"},
      {"norecord", nullptr, true, nullptr},
      {"another", with("owner", "10087"), true, "another"},  // another account's: kept, never offered
  };
  for (const Case& c : cases) {
    const fs::path folder = keptFolder() / c.name;
    fs::create_directories(folder);
    if (c.photo) fs::copy_file(good / (picid + ".jpg"), folder / (c.name + ".jpg"));
    Value own = record;
    own["file"] = c.name + ".jpg";
    own["kept_at"] = record["kept_at"].get<double>() + 10;  // newer than the good one
    if (c.text) std::ofstream(folder / "publish.json") << c.text(own);
  }

  testing::internal::CaptureStderr();
  ASSERT_NO_FATAL_FAILURE(relaunch());
  const std::string log = testing::internal::GetCapturedStderr();
  std::vector<std::string> expected = {picid};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.after) expected.push_back(c.after);
    if (c.after && std::string(c.after).ends_with(".unreadable")) {
      EXPECT_NE(log.find((keptFolder() / c.name).string() + " does not read"), std::string::npos) << log;
    }
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(keptEntries(), expected);

  // The good one is offered, and goes once published.
  auto banner = home()->uploadBanner();
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(uploads()->photoData()->at("picid"), picid);
  banner->againUploadButtonPressed();
  loop.runFor(5);
  loop.runUntilIdle();
  EXPECT_EQ(onServer(picid), 1);
  EXPECT_EQ(published(picid).pins, 1u);
  EXPECT_FALSE(fs::exists(good));
  EXPECT_TRUE(fs::exists(keptFolder() / "another" / "publish.json"));
}

// ---- Offered once its account is known again during the run ----------------------------------

// How the account is lost, and found again.
enum class Road {
  LogoutThenLoginCard,
  // The store is made anew and the user found again quietly through the platform's grant.
  DamagedStoreThenQuietRelogin,
  // Without a grant the session is ended with the alert, and the user signs in again.
  DamagedStoreThenLoginCard,
};

const char* roadName(Road road) {
  switch (road) {
    case Road::LogoutThenLoginCard: return "LogoutThenLoginCard";
    case Road::DamagedStoreThenQuietRelogin: return "DamagedStoreThenQuietRelogin";
    case Road::DamagedStoreThenLoginCard: return "DamagedStoreThenLoginCard";
  }
  return "";
}
void PrintTo(Road road, std::ostream* os) { *os << roadName(road); }

class KeptPublishOfferTest : public KeptPublishTest, public testing::WithParamInterface<Road> {
 protected:
  // The next launch finds the account store damaged.
  void relaunchOnDamagedStore(bool grant) {
    if (!grant) {
      social()->revokeAuthorization("sina", nullptr);
      loop.runUntilIdle();
    }
    const fs::path db = kv::AccountManager::sharedManager()->levelDB()->path();
    relaunch([db] { std::ofstream(db / "CURRENT", std::ios::trunc) << "MANIFEST-9"; }, grant);
  }
};

TEST_P(KeptPublishOfferTest, APublishIsOfferedAsSoonAsItsAccountIsKnownAgain) {
  ASSERT_NO_FATAL_FAILURE(relaunch());
  const std::string picid = publishFailingPut();
  ASSERT_EQ(home()->uploadBanner()->uploadState(), kv::PhotoUploadProgressView::kFailed);

  switch (GetParam()) {
    case Road::LogoutThenLoginCard: ASSERT_NO_FATAL_FAILURE(logout()); break;
    case Road::DamagedStoreThenQuietRelogin: ASSERT_NO_FATAL_FAILURE(relaunchOnDamagedStore(true)); break;
    case Road::DamagedStoreThenLoginCard:
      ASSERT_NO_FATAL_FAILURE(relaunchOnDamagedStore(false));
      EXPECT_NE(kvtest::findViewOfClass<ui::AlertView>(window), nullptr);
      break;
  }
  if (GetParam() != Road::DamagedStoreThenQuietRelogin) {
    EXPECT_EQ(home()->uploadBanner(), nullptr) << "nobody's to see while signed out";
    uploads()->resumeUpload();
    loop.runUntilIdle();
    EXPECT_TRUE(seen().empty()) << "nor to retry";
    ASSERT_NO_FATAL_FAILURE(loginThroughCard("sina"));
  }
  ASSERT_EQ(kv::AccountManager::sharedManager()->userModel()->didudozed, "10086");
  ASSERT_NO_FATAL_FAILURE(expectOffered(picid));
  ASSERT_NO_FATAL_FAILURE(retryOffered(picid, kWholeRun));
}

INSTANTIATE_TEST_SUITE_P(Roads, KeptPublishOfferTest,
                         testing::Values(Road::LogoutThenLoginCard, Road::DamagedStoreThenQuietRelogin,
                                         Road::DamagedStoreThenLoginCard),
                         [](const testing::TestParamInfo<Road>& info) { return roadName(info.param); });

TEST_F(KeptPublishTest, TheOfferIsTheAccountsOwnOnceAndNeverOverARunOnItsWay) {
  ASSERT_NO_FATAL_FAILURE(relaunch());
  ASSERT_NO_FATAL_FAILURE(logout());
  ASSERT_NO_FATAL_FAILURE(loginWithPhone("20001"));  // Mika
  const std::string picid = publishFailingPut();
  ASSERT_EQ(home()->uploadBanner()->uploadState(), kv::PhotoUploadProgressView::kFailed);

  // Another account signed in after her: nothing of hers to see or retry.
  ASSERT_NO_FATAL_FAILURE(logout());
  ASSERT_NO_FATAL_FAILURE(loginWithPhone("20002"));
  EXPECT_EQ(home()->uploadBanner(), nullptr);
  EXPECT_EQ(banners(), 0);
  uploads()->resumeUpload();
  loop.runUntilIdle();
  EXPECT_TRUE(seen().empty());
  EXPECT_EQ(keptEntries(), std::vector<std::string>{picid}) << "kept for her";

  // Hers again: offered once, and a login of the same account again offers nothing more.
  ASSERT_NO_FATAL_FAILURE(logout());
  ASSERT_NO_FATAL_FAILURE(loginWithPhone("20001"));
  ASSERT_NO_FATAL_FAILURE(expectOffered(picid));
  const auto offered = home()->uploadBanner();
  const auto run = uploads()->runNumber();
  ASSERT_NO_FATAL_FAILURE(loginWithPhone("20001"));
  EXPECT_EQ(home()->uploadBanner(), offered);
  EXPECT_EQ(banners(), 1);
  EXPECT_EQ(uploads()->runNumber(), run);

  // Retried, and signed out while the record is on its way: the banner goes, and signing in
  // again meanwhile offers nothing over the run still going. (The server does not hear of the
  // logout, so the record is still accepted.)
  gate.hold("/api/upload_pic");
  offered->againUploadButtonPressed();
  ASSERT_TRUE(pumpUntil([&] { return gate.held(); }));
  server->faults().add("user_data", {.kind = Fault::Kind::Error});
  kv::AccountManager::sharedManager()->logoutWithCompletion(nullptr);
  ASSERT_TRUE(pumpUntil([] { return !kv::AccountManager::sharedManager()->isAlreadyLogged(); }));
  EXPECT_EQ(offered->superview(), nullptr);
  ASSERT_NO_FATAL_FAILURE(startPhoneLogin("20001"));
  ASSERT_TRUE(pumpUntil([] { return kv::AccountManager::sharedManager()->isAlreadyLogged(); }));
  EXPECT_EQ(banners(), 0);
  EXPECT_EQ(uploads()->runNumber(), run);
  // The record is accepted; the run of the ended session sends nothing more.
  gate.release();
  loop.runFor(1);
  loop.runUntilIdle();
  EXPECT_EQ(seenLines(),
            (std::vector<std::string>{"GET /api/upload_token", "POST /storage/upload", "POST /api/upload_pic"}));
  EXPECT_EQ(published(picid).pictures, 1);
  EXPECT_EQ(published(picid).pins, 0u);
  EXPECT_EQ(banners(), 0);

  // Her next sign-in offers what is left: the goods alone.
  ASSERT_NO_FATAL_FAILURE(logout());
  ASSERT_NO_FATAL_FAILURE(loginWithPhone("20001"));
  ASSERT_NO_FATAL_FAILURE(expectOffered(picid));
  ASSERT_NO_FATAL_FAILURE(retryOffered(picid, kGoodsAgain));
}

}  // namespace
