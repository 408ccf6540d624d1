/*
 * Answers location questions from per-environment device state, falling back to the
 * "device.location" settings keys. Each getter takes a test override first, then the settings.
 * currentLocation checks services, then permission, then position, in that order, so the first
 * check that fails decides the error. The static setters and requestWhenInUseAuthorization write
 * the same shared state the getters read.
 */
#include "services/location/system_location_manager.h"

#include <cmath>

#include "platform/foundation/settings.h"
#include "platform/foundation/singleton.h"

namespace svc {
namespace {

// What was decided on the device in this environment; none: the settings say.
struct LocationDeviceState {
  // An empty field means the matching settings key decides; the state comes from a singleton, so
  // every manager sees an override or a granted request.
  std::optional<bool> enabled;
  std::optional<LocationAuthorizationStatus> status;
  std::optional<LocationCoordinate2D> position;
};

std::shared_ptr<LocationDeviceState> device() { return fnd::Singleton<LocationDeviceState>::get(); }

fnd::Error locationError(long code, std::string message) {
  return fnd::Error{kLocationErrorDomain, code, std::move(message)};
}

// The configured position; none when a part is absent or not a number.
std::optional<LocationCoordinate2D> configuredPosition() {
  const fnd::Settings& settings = fnd::Settings::shared();
  const auto latitude = settings.value("device.location.latitude");
  const auto longitude = settings.value("device.location.longitude");
  // Both parts must be present and numeric: a latitude alone, or a coordinate given as text, gives
  // no position at all.
  if (!latitude || !longitude || !latitude->is_number() || !longitude->is_number()) return std::nullopt;
  return LocationCoordinate2D{latitude->get<double>(), longitude->get<double>()};
}

// Example: latitude exactly 90 and longitude -180 pass, latitude 91 or longitude -180.5 fail, and
// NaN or infinity fail the isfinite test.
bool isCoordinate(const LocationCoordinate2D& c) {
  return std::isfinite(c.latitude) && std::isfinite(c.longitude) && std::fabs(c.latitude) <= 90 &&
         std::fabs(c.longitude) <= 180;
}

}  // namespace

bool SystemLocationManager::locationServicesEnabled() {
  if (auto enabled = device()->enabled) return *enabled;
  return fnd::Settings::shared().boolean("device.location.enabled", true);
}

LocationAuthorizationStatus SystemLocationManager::authorizationStatus() {
  if (auto status = device()->status) return *status;
  const std::string configured = fnd::Settings::shared().text("device.location.permission", "notDetermined");
  if (configured == "granted") return LocationAuthorizationStatus::AuthorizedWhenInUse;
  if (configured == "denied") return LocationAuthorizationStatus::Denied;
  return LocationAuthorizationStatus::NotDetermined;
}

void SystemLocationManager::setLocationServicesEnabled(std::optional<bool> enabled) { device()->enabled = enabled; }

void SystemLocationManager::setAuthorizationStatus(std::optional<LocationAuthorizationStatus> status) {
  device()->status = status;
}

void SystemLocationManager::setDevicePosition(std::optional<LocationCoordinate2D> position) {
  device()->position = position;
}

// This writes the override, not the settings, so once an undetermined permission is allowed it
// stays AuthorizedWhenInUse for the environment; a Denied or granted answer, from override or
// settings, is left as it is.
void SystemLocationManager::requestWhenInUseAuthorization() {
  if (authorizationStatus() == LocationAuthorizationStatus::NotDetermined)
    device()->status = LocationAuthorizationStatus::AuthorizedWhenInUse;
}

fnd::Result<Location> SystemLocationManager::currentLocation() const {
  if (!locationServicesEnabled()) return locationError(kLocationErrorServicesDisabled, "location services are off");
  switch (authorizationStatus()) {
    case LocationAuthorizationStatus::Denied:
      return locationError(kLocationErrorDenied, "the location permission was refused");
    case LocationAuthorizationStatus::NotDetermined:
      return locationError(kLocationErrorNotDetermined, "the location permission was never asked for");
    case LocationAuthorizationStatus::AuthorizedWhenInUse: break;
  }
  // A set position override wins; clearing it with none falls back to the configured position, so
  // an override cannot make a configured phone positionless.
  const auto position = device()->position ? device()->position : configuredPosition();
  if (!position) return locationError(kLocationErrorLocationUnknown, "the device has no position");
  if (!isCoordinate(*position))
    return locationError(kLocationErrorLocationUnknown, "the device position is not a coordinate");
  return Location{*position};
}

}  // namespace svc
