// The photo library's permission as the device reports it: from the settings, or as changed
// in this environment.
#include "services/photo_library/stand_in_photo_library.h"

#include <gtest/gtest.h>

#include "platform/foundation/value.h"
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

}  // namespace
