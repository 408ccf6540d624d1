// The photo library's permission as the device reports it: from the settings, or as changed
// in this environment; saving into the album; listing the album folder's photos.
#include "services/photo_library/stand_in_photo_library.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "platform/foundation/files.h"
#include "platform/ui/core/screen.h"

#include "platform/foundation/run_loop.h"
#include "platform/foundation/value.h"
#include "tests/services/picture_fixtures.h"
#include "tests/support/test_env.h"

namespace {

using svc::PhotoAuthorizationStatus;
using svc::StandInPhotoLibrary;

// Each describeDevice builds a fresh world, so the shared library and any status set on the device
// start over.
class PhotoLibraryTest : public kvtest::TestEnvironment {
 protected:
  // A fresh world whose settings hold `device` as "device" (null: no such key).
  void describeDevice(const fnd::Value& device) {
    // A null device leaves out the "device" key entirely rather than storing a null under it.
    setUpWithSettings(device.is_null() ? "{}" : fnd::Value{{"device", device}}.dump());
  }
};

TEST_F(PhotoLibraryTest, TheSettingsDescribeThePermissionUntilItIsChanged) {
  struct Case {
    const char* name;
    fnd::Value device;
    PhotoAuthorizationStatus status;
  };
  const Case cases[] = {
      {"authorized", {{"photoLibrary", "authorized"}}, PhotoAuthorizationStatus::Authorized},
      {"denied", {{"photoLibrary", "denied"}}, PhotoAuthorizationStatus::Denied},
      {"restricted", {{"photoLibrary", "restricted"}}, PhotoAuthorizationStatus::Restricted},
      {"not determined", {{"photoLibrary", "notDetermined"}}, PhotoAuthorizationStatus::NotDetermined},
      {"unknown text", {{"photoLibrary", "yes please"}}, PhotoAuthorizationStatus::NotDetermined},
      {"not a text", {{"photoLibrary", true}}, PhotoAuthorizationStatus::NotDetermined},
      {"absent", nullptr, PhotoAuthorizationStatus::NotDetermined},
  };
  // Text it does not know, a value that is not text and a missing key all fall back to
  // NotDetermined.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    describeDevice(c.device);
    EXPECT_EQ(svc::PhotoLibrary::shared()->authorizationStatus(), c.status);
  }

  // Changed on the device, it holds until cleared; a fresh environment starts from the settings.
  describeDevice({{"photoLibrary", "denied"}});
  // A single library instance is used across the changes below, so its status is looked up on each
  // call rather than kept from when it was made.
  auto library = svc::PhotoLibrary::shared();
  StandInPhotoLibrary::setAuthorizationStatus(PhotoAuthorizationStatus::Authorized);
  EXPECT_EQ(library->authorizationStatus(), PhotoAuthorizationStatus::Authorized);
  // Clearing the status makes the settings' "denied" show through again.
  StandInPhotoLibrary::setAuthorizationStatus(std::nullopt);
  EXPECT_EQ(library->authorizationStatus(), PhotoAuthorizationStatus::Denied);
  StandInPhotoLibrary::setAuthorizationStatus(PhotoAuthorizationStatus::Restricted);
  // A status set before a fresh world is built does not carry over into it.
  describeDevice({{"photoLibrary", "denied"}});
  EXPECT_EQ(svc::PhotoLibrary::shared()->authorizationStatus(), PhotoAuthorizationStatus::Denied);

  // Each read is in the shared call log, under the service's name.
  EXPECT_EQ(svc::ServiceCallLog::shared()->entries(), std::vector<std::string>{"photoLibrary.authorizationStatus"});
}

TEST_F(PhotoLibraryTest, SavedImagesBecomeNumberedPhotosOfTheAlbumUnlessAccessIsRefused) {
  auto library = svc::PhotoLibrary::shared();
  std::vector<fnd::Status> results;
  // Each save checks that the completion does not run inside the call, drains the main loop,
  // expects exactly one result and returns it.
  auto save = [&](gfx::ImagePtr image) {
    library->writeImageToSavedPhotosAlbum(std::move(image), [&](fnd::Status s) { results.push_back(s); });
    EXPECT_TRUE(results.empty()) << "the result comes later, on the main thread";
    fnd::RunLoop::main().runUntilIdle();
    EXPECT_EQ(results.size(), 1u);
    // A default Status stands in when no result arrived, so back() is never called on an empty
    // vector.
    fnd::Status result = results.empty() ? fnd::Status() : results.back();
    results.clear();
    return result;
  };

  // Not determined: the phone asks, and the person allows it.
  EXPECT_TRUE(save(kvtest::solidImage({187, 94, 78, 255}, 30, 20)).ok());
  // Set explicitly, so the second save does not depend on what the first one's prompt left behind.
  StandInPhotoLibrary::setAuthorizationStatus(PhotoAuthorizationStatus::Authorized);
  EXPECT_TRUE(save(kvtest::solidImage({20, 120, 200, 255}, 10, 10)).ok());
  // Files are numbered in the order saved, from 0001, with an upper-case extension.
  const auto photos = StandInPhotoLibrary::savedPhotos();
  ASSERT_EQ(photos.size(), 2u);
  EXPECT_EQ(photos[0].filename(), "IMG_0001.PNG");
  EXPECT_EQ(photos[1].filename(), "IMG_0002.PNG");
  // Read back at scale 1: the width 30 and the colour at (3, 3) match the first image saved.
  auto first = gfx::Image::fromFile(photos[0], 1);
  ASSERT_TRUE(first.ok());
  EXPECT_EQ((*first)->pixelWidth(), 30);
  EXPECT_EQ((*first)->pixel(3, 3), (gfx::RGBA{187, 94, 78, 255}));

  struct Case {
    const char* name;
    PhotoAuthorizationStatus status;
    bool image;
    long code;
  };
  // Denied and restricted both give the access-denied code; a null image while authorized gives
  // the no-image code.
  for (const Case& c : {Case{"denied", PhotoAuthorizationStatus::Denied, true, svc::kPhotoLibraryAccessDenied},
                        Case{"restricted", PhotoAuthorizationStatus::Restricted, true, svc::kPhotoLibraryAccessDenied},
                        Case{"no image", PhotoAuthorizationStatus::Authorized, false, svc::kPhotoLibraryNoImage}}) {
    SCOPED_TRACE(c.name);
    StandInPhotoLibrary::setAuthorizationStatus(c.status);
    fnd::Status refused = save(c.image ? kvtest::solidImage({0, 0, 0, 255}) : nullptr);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().domain, svc::kPhotoLibraryErrorDomain);
    EXPECT_EQ(refused.error().code, c.code);
  }
  // The refused saves wrote no files.
  EXPECT_EQ(StandInPhotoLibrary::savedPhotos().size(), 2u) << "nothing written when refused";
}

TEST_F(PhotoLibraryTest, TheAlbumListsTheFolderOldestFirstLeavingOutWhatIsNoPhoto) {
  namespace fs = std::filesystem;
  const fs::path folder = scratch("album");
  describeDevice({{"photoAlbum", folder.string()}});
  const auto now = fs::file_time_type::clock::now();
  // Each file is written, then its modification time is set back, so the listing's order comes
  // from these times and not from names or the order of writing.
  auto put = [&](const std::string& name, const fnd::Data& bytes, int minutesAgo) {
    ASSERT_TRUE(fnd::files::writeAtomically(folder / name, std::string(bytes.begin(), bytes.end())).ok());
    fs::last_write_time(folder / name, now - std::chrono::minutes(minutesAgo));
  };
  auto png = [](gfx::RGBA c, int w, int h) { return *kvtest::solidImage(c, w, h)->pngData(); };
  put("b.PNG", png({0, 200, 0, 255}, 1600, 800), 20);
  put("a.jpg", *kvtest::solidImage({200, 0, 0, 255}, 30, 40)->jpegData(0.9), 30);
  put("c.png", png({0, 0, 200, 255}, 300, 300), 10);  // the newest
  auto text = [](std::string_view t) { return fnd::Data(std::vector<uint8_t>(t.begin(), t.end())); };
  // Content that does not decode as an image.
  put("broken.jpg", text("\xFF\xD8 not really a photo"), 5);
  put("notes.txt", text("a photo of a cup"), 5);
  // A PNG whose header claims 9000 x 9000 pixels: left out without being unpacked.
  fnd::Data huge = png({0, 0, 0, 255}, 4, 4);
  // The comma operator chains the eight byte assignments into one statement; the pixel data stays
  // that of the 4 x 4 image.
  huge[16] = 0, huge[17] = 0, huge[18] = 0x23, huge[19] = 0x28, huge[20] = 0, huge[21] = 0, huge[22] = 0x23,
  huge[23] = 0x28;
  put("huge.png", huge, 1);

  auto library = svc::PhotoLibrary::shared();
  // The optional tells "not called yet" apart from a result that came back as an error.
  std::optional<fnd::Result<std::vector<svc::PhotoAssetsGroupPtr>>> listed;
  library->enumerateGroups([&](auto groups) { listed = std::move(groups); });
  EXPECT_FALSE(listed) << "the folder is read off the main thread";
  fnd::RunLoop::main().runUntilIdle();
  ASSERT_TRUE(listed && listed->ok());
  ASSERT_EQ((*listed)->size(), 1u);
  const auto& group = *(**listed)[0];
  EXPECT_EQ(group.name, "相机胶卷");
  EXPECT_EQ(group.type, svc::kPhotoGroupSavedPhotos);
  std::vector<std::string> names;
  for (const auto& asset : group.assets) names.push_back(asset->file().filename().string());
  // Oldest first: a (30 min), b (20), c (10); broken.jpg, notes.txt and huge.png are left out even
  // though they are newer.
  EXPECT_EQ(names, (std::vector<std::string>{"a.jpg", "b.PNG", "c.png"}));

  // The newest's thumbnail: its middle square, 150 pixels at scale 2.
  const auto& newest = group.assets.back();
  EXPECT_EQ(newest->dimensions(), gfx::Size(300, 300));
  ASSERT_TRUE(newest->thumbnail());
  // 150 pixels at scale 2 make 75 points; (75, 75) is the thumbnail's centre.
  EXPECT_EQ(newest->thumbnail()->pixelWidth(), 150);
  EXPECT_EQ(newest->thumbnail()->scale(), 2);
  EXPECT_EQ(newest->thumbnail()->pixel(75, 75), (gfx::RGBA{0, 0, 200, 255}));
  // Full resolution as stored; full screen no larger than the screen's pixels (750 x 1334).
  auto full = group.assets[1]->fullResolutionImage();
  ASSERT_TRUE(full.ok());
  EXPECT_EQ(full->image->pixelWidth(), 1600);
  EXPECT_EQ(full->scale, 1);
  EXPECT_EQ(full->orientation, gfx::ImageOrientation::Up);
  auto screen = group.assets[1]->fullScreenImage();
  ASSERT_TRUE(screen.ok());
  // Fitted to the 750-pixel screen width at the same 2:1 ratio: 1600 x 800 becomes 750 x 375.
  EXPECT_EQ((*screen)->pixelWidth(), 750);
  EXPECT_EQ((*screen)->pixelHeight(), 375);
  // A photo gone since the listing is an error, not a crash.
  fs::remove(folder / "a.jpg");
  // The asset outlives its file; reading it fails with the read-failed code.
  EXPECT_EQ(group.assets[0]->fullResolutionImage().error().code, svc::kPhotoLibraryReadFailed);

  // Listing under each permission: refused while denied or restricted.
  for (auto status : {PhotoAuthorizationStatus::NotDetermined, PhotoAuthorizationStatus::Restricted,
                      PhotoAuthorizationStatus::Denied, PhotoAuthorizationStatus::Authorized}) {
    StandInPhotoLibrary::setAuthorizationStatus(status);
    // Cleared so that a result from the previous round cannot be mistaken for this one.
    listed.reset();
    library->enumerateGroups([&](auto groups) { listed = std::move(groups); });
    fnd::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(listed);
    const bool refused = status == PhotoAuthorizationStatus::Restricted || status == PhotoAuthorizationStatus::Denied;
    // NotDetermined and Authorized both list successfully; only Restricted and Denied are refused.
    EXPECT_EQ(listed->ok(), !refused);
    if (refused) {
      EXPECT_EQ(listed->error().code, svc::kPhotoLibraryAccessDenied);
    }
  }
}

}  // namespace
