#pragma once
// What the publishing tests share: the development server with the sample community, watched
// for what the app sends, standing in for the object store too (the app's "storage.*" settings
// point at it), 林小满 signed in, the app's tab bar in a window, and sample photos written as
// the form writes them.
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "Managers/UploadManager.h"
#include "platform/foundation/files.h"
#include "platform/foundation/sandbox.h"
#include "services/social/stand_in_social_service.h"
#include "tests/app/feeds/feeds_test_env.h"
#include "tools/devserver/store.h"

namespace kvtest {

// The requests of a whole publish run, and of a retry that sends the record again.
inline const std::vector<std::string> kWholeRun = {"GET /api/upload_token", "POST /storage/upload",
                                                   "POST /api/upload_pic", "POST /api/add_goods"};
inline const std::vector<std::string> kRecordAgain = {"POST /api/upload_pic", "POST /api/add_goods"};
inline const std::vector<std::string> kGoodsAgain = {"POST /api/add_goods"};

class PublishTestEnvironment : public FeedsTestEnvironment {
 protected:
  using Value = fnd::Value;

  void SetUp() override {
    FeedsTestEnvironment::SetUp();
    std::ofstream(home() / "settings.json", std::ios::trunc)
        << Value{{"server", {{"scheme", "http"}, {"host", "127.0.0.1:" + std::to_string(server->port())}}},
                 {"storage", {{"uploadURL", server->storageUploadURL()}, {"bucketURL", server->bucketURL("{bucket}")}}},
                 {"device",
                  {{"location",
                    {{"enabled", true}, {"permission", "granted"}, {"latitude", 30.25}, {"longitude", 120.16}}}}}}
               .dump();
    restart();
    signIn();
    showTabs();
    loop.runUntilIdle();
    seen();
  }

  std::function<void(const devserver::ObservedRequest&)> requestObserver() override {
    return [requests = requests_](const devserver::ObservedRequest& r) {
      std::lock_guard lock(requests->mutex);
      requests->list.push_back(r);
    };
  }

  // The publishing requests that reached the server since the last call ("upload_token",
  // the put, "upload_pic", "add_goods"), in order, without the signing the client adds.
  std::vector<devserver::ObservedRequest> seen() {
    std::lock_guard lock(requests_->mutex);
    std::vector<devserver::ObservedRequest> out;
    for (auto r : requests_->list) {
      if (r.path != "/api/upload_token" && r.path != devserver::kStorageUploadPath && r.path != "/api/upload_pic" &&
          r.path != "/api/add_goods")
        continue;
      for (const char* key : {"appid", "version", "sign"}) r.parameters.erase(key);
      out.push_back(std::move(r));
    }
    requests_->list.clear();
    return out;
  }
  // The same as "<METHOD> <path>" lines, a request sent again at once (libcurl sends a
  // request again when the kept-alive connection it went on was closed) written once.
  std::vector<std::string> seenLines() {
    std::vector<std::string> out;
    for (const auto& r : seen())
      if (out.empty() || out.back() != r.method + " " + r.path) out.push_back(r.method + " " + r.path);
    return out;
  }

  // The sample photo of a meal written as the form writes it: "<picid>.jpg" in the temporary
  // folder, JPEG at 0.8. Returns its path.
  static std::string writePhoto(const std::string& picid) {
    auto image = gfx::Image::fromFile(devServerImages() / "photo-12.jpg", 2);
    EXPECT_TRUE(image.ok());
    auto jpeg = (*image)->jpegData(0.8);
    EXPECT_TRUE(jpeg.ok());
    const auto file = fnd::Sandbox::tmp() / (picid + ".jpg");
    EXPECT_TRUE(
        fnd::files::writeAtomically(file, std::string_view(reinterpret_cast<const char*>(jpeg->data()), jpeg->size()))
            .ok());
    return file.string();
  }
  // A picture record as the form makes it.
  static Value photoData(const std::string& picid, int type = 0, const std::string& desc = "窗边的一杯拿铁") {
    return {{"picid", picid},     {"title", type == 1 ? "窗边咖啡" : ""},
            {"location", "杭州"}, {"desc", desc},
            {"category", 2},      {"type", type}};
  }

  // Writes `image` as a PNG into the test's scratch folder (and KV_SNAPSHOT_DIR when set).
  void snapshotImage(const gfx::ImagePtr& image, const std::string& name) {
    ASSERT_NE(image, nullptr);
    auto png = image->pngData();
    ASSERT_TRUE(png.ok());
    const auto file = scratch("snapshots") / name;
    ASSERT_TRUE(
        fnd::files::writeAtomically(file, std::string_view(reinterpret_cast<const char*>(png->data()), png->size()))
            .ok());
    if (const char* keep = std::getenv("KV_SNAPSHOT_DIR"))
      std::filesystem::copy_file(file, std::filesystem::path(keep) / name,
                                 std::filesystem::copy_options::overwrite_existing);
  }

  // What the server's store holds of `picid`: how many pictures, its pins and whether it is
  // still open for guesses.
  struct Published {
    int pictures = 0;
    size_t pins = 0;
    std::string guessing;
  };
  Published published(const std::string& picid) {
    Published out;
    server->changeStore([&](devserver::Store& store) {
      for (const auto& p : store.pictures()) {
        if (p.id != picid) continue;
        ++out.pictures;
        out.pins = p.pins.size();
        out.guessing = p.guessing;
      }
    });
    return out;
  }

  std::shared_ptr<kv::UploadManager> uploads() { return kv::UploadManager::sharedManager(); }
  std::shared_ptr<svc::StandInSocialService> social() {
    return std::dynamic_pointer_cast<svc::StandInSocialService>(svc::SocialService::shared());
  }
  // The file `key` of the pictures' bucket as its public address serves it; none when absent.
  std::optional<std::string> storedFile(const std::string& key) {
    httplib::Client client("127.0.0.1", server->port());
    auto res = client.Get(("/" + key).c_str(), {{"Host", "kavelin.localhost:" + std::to_string(server->port())}});
    if (!res || res->status != 200) return std::nullopt;
    return res->body;
  }

 private:
  struct Requests {
    std::mutex mutex;
    std::vector<devserver::ObservedRequest> list;
  };
  std::shared_ptr<Requests> requests_ = std::make_shared<Requests>();
};

}  // namespace kvtest
