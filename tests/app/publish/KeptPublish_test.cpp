// A publish the program did not live to finish: kept on disk (owner-only) from the moment it is
// handed over, offered on the home screen's banner at the next launch on the same sandbox, and
// retried into the timeline once with the same picid; published or given up, its files go;
// records that do not read are set aside with a log line at launch, never offered.
#include <gtest/gtest.h>

#include <map>

#include "Managers/AppConstants.h"
#include "app/AppDelegate.h"
#include "feeds/home/HomeViewController.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/render/window_renderer.h"
#include "platform/ui/core/application.h"
#include "publish/PhotoUploadProgressView.h"
#include "tests/app/publish/publish_test_env.h"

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

  // The program ends (whatever it had in flight gets no answer) and is launched again on the
  // same sandbox, as the phone launches it.
  void relaunch() {
    restart();
    // Requests of the ended program still on their way reach the server; their answers, no one.
    loop.runUntilIdle();
    auto app = ui::Application::shared();
    delegate = std::make_shared<kv::AppDelegate>();
    app->setDelegate(delegate);
    ASSERT_TRUE(app->launch());
    window = delegate->window();
    loop.runFor(1);
    loop.runUntilIdle();
    ASSERT_TRUE(kv::AccountManager::sharedManager()->isAlreadyLogged());
  }

  std::shared_ptr<kv::HomeViewController> home() {
    return std::dynamic_pointer_cast<kv::HomeViewController>(homeNavigation()->viewControllers().front());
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
  // Waits (bounded) until the fault added for `endpoint` has been taken by its request, running
  // what the app posts meanwhile but not waiting for the answers in flight.
  bool arrived(const std::string& endpoint) {
    for (int i = 0; i < 400 && server->faults().pending(endpoint); ++i) {
      loop.waitForDueTask(0.05);
      loop.runDue();
    }
    return !server->faults().pending(endpoint);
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
    Fault fault;
    bool heldWhenEnded;  // the program ends while the request waits for its answer
    bool recorded;       // the server holds the picture when the program ends
    std::vector<std::string> retry;
  };
  const Case cases[] = {
      // The server stores the picture; the program never hears it did.
      {"upload_pic answered after the end",
       "upload_pic",
       {.kind = Fault::Kind::Delay, .seconds = 0.5},
       true,
       true,
       kRecordAgain},
      {"upload_pic dropped", "upload_pic", {.kind = Fault::Kind::Drop, .times = -1}, false, false, kRecordAgain},
      {"the put failed", devserver::kStorageUploadFault, {.kind = Fault::Kind::Error}, false, false, kWholeRun},
      // The picture was accepted: only its goods are left, to that picture.
      {"add_goods failed", "add_goods", {.kind = Fault::Kind::Error}, false, true, kGoodsAgain},
      {"add_goods answered after the end",
       "add_goods",
       {.kind = Fault::Kind::Delay, .seconds = 0.5},
       true,
       true,
       kGoodsAgain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server->faults().add(c.endpoint, c.fault);
    const std::string picid = publish();
    if (c.heldWhenEnded) {
      ASSERT_TRUE(arrived(c.endpoint));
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
    if (c.heldWhenEnded) snapshot("kept-publish-offered.png");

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

}  // namespace
