// The one-shot location service on the device's location manager: the device described by the
// settings or by test overrides, the permission asked for when the service first needs it, and
// one fix per request, delivered a moment later.
#include "services/location/stand_in_location_service.h"

#include <gtest/gtest.h>

#include "platform/foundation/environment.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/value.h"
#include "tests/support/test_env.h"

namespace {

using svc::LocationAuthorizationStatus;
using svc::LocationCoordinate2D;
using svc::SystemLocationManager;

class LocationServiceTest : public kvtest::TestEnvironment {
 protected:
  // A fresh world whose settings describe the device as `device` ("device.location").
  void describeDevice(const fnd::Value& device) {
    setUpWithSettings(fnd::Value{{"device", {{"location", device}}}}.dump());
  }

  struct Answer {
    int calls = 0;
    std::optional<svc::Location> location;
    std::optional<fnd::Error> error;
  };
  // Asks the shared service for one fix and records what its completion gets.
  std::shared_ptr<Answer> request() {
    auto answer = std::make_shared<Answer>();
    svc::LocationService::shared()->requestLocation(
        [answer](const std::optional<svc::Location>& location, const std::optional<fnd::Error>& error) {
          ++answer->calls;
          answer->location = location;
          answer->error = error;
        });
    return answer;
  }

  fnd::RunLoop& loop = fnd::RunLoop::main();
};

TEST_F(LocationServiceTest, AFixFromTheSettingsArrivesAMomentLaterNotInsideTheCall) {
  describeDevice({{"enabled", true}, {"permission", "granted"}, {"latitude", 31.2304}, {"longitude", 121.4737}});
  auto answer = request();
  EXPECT_EQ(answer->calls, 0);
  loop.runFor(svc::StandInLocationService::kFixDelay / 2);
  EXPECT_EQ(answer->calls, 0);
  loop.runFor(svc::StandInLocationService::kFixDelay);
  ASSERT_EQ(answer->calls, 1);
  EXPECT_FALSE(answer->error);
  ASSERT_TRUE(answer->location);
  EXPECT_EQ(answer->location->coordinate, (LocationCoordinate2D{31.2304, 121.4737}));

  // Each request is one more fix, and only one.
  auto second = request();
  loop.runFor(1);
  EXPECT_EQ(second->calls, 1);
  EXPECT_EQ(answer->calls, 1);
}

TEST_F(LocationServiceTest, WhatTheDeviceRefusesComesBackAsAnError) {
  struct Case {
    const char* name;
    fnd::Value device;
    long code;
  };
  const Case cases[] = {
      {"services off",
       {{"enabled", false}, {"permission", "granted"}, {"latitude", 30}, {"longitude", 120}},
       svc::kLocationErrorServicesDisabled},
      {"refused", {{"permission", "denied"}, {"latitude", 30}, {"longitude", 120}}, svc::kLocationErrorDenied},
      {"no position", {{"permission", "granted"}}, svc::kLocationErrorLocationUnknown},
      {"latitude past the pole",
       {{"permission", "granted"}, {"latitude", 91}, {"longitude", 120}},
       svc::kLocationErrorLocationUnknown},
      {"longitude out of range",
       {{"permission", "granted"}, {"latitude", 30}, {"longitude", -180.5}},
       svc::kLocationErrorLocationUnknown},
      {"position as text",
       {{"permission", "granted"}, {"latitude", "30"}, {"longitude", "120"}},
       svc::kLocationErrorLocationUnknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    describeDevice(c.device);
    auto answer = request();
    loop.runFor(1);
    ASSERT_EQ(answer->calls, 1);
    EXPECT_FALSE(answer->location);
    ASSERT_TRUE(answer->error);
    EXPECT_EQ(answer->error->domain, svc::kLocationErrorDomain);
    EXPECT_EQ(answer->error->code, c.code);
    EXPECT_FALSE(answer->error->message.empty());
  }
}

TEST_F(LocationServiceTest, TheServiceAsksForThePermissionWhenItCreatesItsLocationManager) {
  // A fresh phone: nobody asked yet, so the location manager alone gives nothing.
  describeDevice({{"latitude", 39.9042}, {"longitude", 116.4074}});
  EXPECT_EQ(SystemLocationManager::authorizationStatus(), LocationAuthorizationStatus::NotDetermined);
  auto unasked = SystemLocationManager().currentLocation();
  ASSERT_FALSE(unasked);
  EXPECT_EQ(unasked.error().code, svc::kLocationErrorNotDetermined);

  // The service's request is answered by the user allowing it, so its fix arrives.
  auto answer = request();
  EXPECT_EQ(SystemLocationManager::authorizationStatus(), LocationAuthorizationStatus::AuthorizedWhenInUse);
  loop.runFor(1);
  ASSERT_TRUE(answer->location);
  EXPECT_EQ(answer->location->coordinate, (LocationCoordinate2D{39.9042, 116.4074}));

  // A refusal is not asked about again.
  describeDevice({{"permission", "denied"}, {"latitude", 39.9042}, {"longitude", 116.4074}});
  answer = request();
  loop.runFor(1);
  EXPECT_EQ(SystemLocationManager::authorizationStatus(), LocationAuthorizationStatus::Denied);
  ASSERT_TRUE(answer->error);
  EXPECT_EQ(answer->error->code, svc::kLocationErrorDenied);
}

TEST_F(LocationServiceTest, TestOverridesWinOverTheSettingsAndAreReadWhenTheFixIsTaken) {
  describeDevice({{"enabled", false}, {"permission", "denied"}, {"latitude", 30}, {"longitude", 120}});
  SystemLocationManager::setLocationServicesEnabled(true);
  SystemLocationManager::setAuthorizationStatus(LocationAuthorizationStatus::AuthorizedWhenInUse);
  SystemLocationManager::setDevicePosition(LocationCoordinate2D{22.5431, 114.0579});
  auto answer = request();
  loop.runFor(1);
  ASSERT_TRUE(answer->location);
  EXPECT_EQ(answer->location->coordinate, (LocationCoordinate2D{22.5431, 114.0579}));

  // Services switched off between the request and the fix: the fix fails.
  answer = request();
  SystemLocationManager::setLocationServicesEnabled(false);
  loop.runFor(1);
  ASSERT_TRUE(answer->error);
  EXPECT_EQ(answer->error->code, svc::kLocationErrorServicesDisabled);

  // Cleared, the settings speak again.
  SystemLocationManager::setLocationServicesEnabled(std::nullopt);
  SystemLocationManager::setAuthorizationStatus(std::nullopt);
  EXPECT_FALSE(SystemLocationManager::locationServicesEnabled());
  EXPECT_EQ(SystemLocationManager::authorizationStatus(), LocationAuthorizationStatus::Denied);
}

TEST_F(LocationServiceTest, AServiceDroppedWithItsEnvironmentDeliversNothing) {
  describeDevice({{"permission", "granted"}, {"latitude", 30}, {"longitude", 120}});
  auto answer = request();
  fnd::Environment::setUp({home(), kvtest::bundleDir(), {}});
  loop.runFor(1);
  EXPECT_EQ(answer->calls, 0);
}

}  // namespace
