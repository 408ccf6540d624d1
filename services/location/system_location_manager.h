#pragma once
// The phone's own location manager, as this program stands in for it: whether location services
// are switched on, the app's location permission, and where the device is.
//
// There is no GPS here. The device is described by the settings key "device.location":
//   {"enabled": bool, "permission": "granted" | "denied" | "notDetermined",
//    "latitude": number, "longitude": number}
// (defaults: enabled, "notDetermined", no position; the bundled settings stand the phone by the
// West Lake in Hangzhou, and a settings file without "latitude" and "longitude" keeps a phone
// with no position), and tests override each part. Asking for
// the permission while it is not determined shows the phone's prompt, which the user here
// answers by allowing; the answer holds for the rest of the environment.
//
// Main thread only. The device state is per environment: a fresh one starts from the settings.
#include <optional>
#include <string>

#include "platform/foundation/result.h"

namespace svc {

// A position on the earth, in degrees.
struct LocationCoordinate2D {
  double latitude = 0;
  double longitude = 0;
  friend bool operator==(const LocationCoordinate2D&, const LocationCoordinate2D&) = default;
};

// One fix of the device's position.
struct Location {
  LocationCoordinate2D coordinate;
};

// The app's permission to use the location.
enum class LocationAuthorizationStatus { NotDetermined, Denied, AuthorizedWhenInUse };

// The domain of location errors, and its codes.
inline constexpr const char kLocationErrorDomain[] = "svc.location";
enum LocationErrorCode : long {
  kLocationErrorServicesDisabled = 1,  // location services are switched off on the device
  kLocationErrorDenied = 2,            // the user refused the app the location
  kLocationErrorNotDetermined = 3,     // the app never asked for the permission
  kLocationErrorLocationUnknown = 4,   // the device has no (valid) position
};

class SystemLocationManager {
 public:
  // Whether location services are switched on for the device: the test override when set, else
  // "device.location.enabled" (true when absent or not a boolean).
  static bool locationServicesEnabled();
  // The app's permission: what was decided in this environment (the answer to a request, or a
  // test's setting), else "device.location.permission" (an unknown or absent text counts as not
  // determined).
  static LocationAuthorizationStatus authorizationStatus();

  // Test overrides; none goes back to the settings.
  static void setLocationServicesEnabled(std::optional<bool> enabled);
  static void setAuthorizationStatus(std::optional<LocationAuthorizationStatus> status);
  static void setDevicePosition(std::optional<LocationCoordinate2D> position);

  // Asks for permission to use the location while the app is in use. Only a not-determined
  // permission is asked about (the user allows it, at once); a decided one stays as it is.
  void requestWhenInUseAuthorization();

  // The device's position now, or why the app cannot have it: services switched off, the
  // permission refused or never asked for, or no position (none configured, or one that is
  // not a coordinate: a latitude outside -90...90 or a longitude outside -180...180).
  fnd::Result<Location> currentLocation() const;
};

}  // namespace svc
