// The photo library's permission as the device reports it: from the settings, or as changed
// in this environment.
#include "services/photo_library/stand_in_photo_library.h"

#include <gtest/gtest.h>

#include "platform/foundation/run_loop.h"
#include "platform/foundation/value.h"
#include "tests/services/picture_fixtures.h"
#include "tests/support/test_env.h"

namespace {

using svc::PhotoAuthorizationStatus;
using svc::StandInPhotoLibrary;

class PhotoLibraryTest : public kvtest::TestEnvironment {
 protected:
  // A fresh world whose settings hold `device` as "device" (null: no such key).
  void describeDevice(const fnd::Value& device) {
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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    describeDevice(c.device);
    EXPECT_EQ(svc::PhotoLibrary::shared()->authorizationStatus(), c.status);
  }

  // Changed on the device, it holds until cleared; a fresh environment starts from the settings.
  describeDevice({{"photoLibrary", "denied"}});
  auto library = svc::PhotoLibrary::shared();
  StandInPhotoLibrary::setAuthorizationStatus(PhotoAuthorizationStatus::Authorized);
  EXPECT_EQ(library->authorizationStatus(), PhotoAuthorizationStatus::Authorized);
  StandInPhotoLibrary::setAuthorizationStatus(std::nullopt);
  EXPECT_EQ(library->authorizationStatus(), PhotoAuthorizationStatus::Denied);
  StandInPhotoLibrary::setAuthorizationStatus(PhotoAuthorizationStatus::Restricted);
  describeDevice({{"photoLibrary", "denied"}});
  EXPECT_EQ(svc::PhotoLibrary::shared()->authorizationStatus(), PhotoAuthorizationStatus::Denied);

  // Each read is in the shared call log, under the service's name.
  EXPECT_EQ(svc::ServiceCallLog::shared()->entries(), std::vector<std::string>{"photoLibrary.authorizationStatus"});
}

TEST_F(PhotoLibraryTest, SavedImagesBecomeNumberedPhotosOfTheAlbumUnlessAccessIsRefused) {
  auto library = svc::PhotoLibrary::shared();
  std::vector<fnd::Status> results;
  auto save = [&](gfx::ImagePtr image) {
    library->writeImageToSavedPhotosAlbum(std::move(image), [&](fnd::Status s) { results.push_back(s); });
    EXPECT_TRUE(results.empty()) << "the result comes later, on the main thread";
    fnd::RunLoop::main().runUntilIdle();
    EXPECT_EQ(results.size(), 1u);
    fnd::Status result = results.empty() ? fnd::Status() : results.back();
    results.clear();
    return result;
  };

  // Not determined: the phone asks, and the person allows it.
  EXPECT_TRUE(save(kvtest::solidImage({187, 94, 78, 255}, 30, 20)).ok());
  StandInPhotoLibrary::setAuthorizationStatus(PhotoAuthorizationStatus::Authorized);
  EXPECT_TRUE(save(kvtest::solidImage({20, 120, 200, 255}, 10, 10)).ok());
  const auto photos = StandInPhotoLibrary::savedPhotos();
  ASSERT_EQ(photos.size(), 2u);
  EXPECT_EQ(photos[0].filename(), "IMG_0001.PNG");
  EXPECT_EQ(photos[1].filename(), "IMG_0002.PNG");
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
  EXPECT_EQ(StandInPhotoLibrary::savedPhotos().size(), 2u) << "nothing written when refused";
}

}  // namespace
