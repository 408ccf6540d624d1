/*
 * Fills the shared manager's coordinate and city name in two steps. updateLoaction takes one fix
 * and stores it, then passes its latitude and longitude to requestLoactionWithParameters, which
 * GETs the address through the request object that request() makes once and keeps. Each callback
 * holds the manager weakly, so a manager gone before the answer changes nothing.
 */
#include "Managers/GPSManager.h"

#include "models/LocationModel.h"
#include "platform/foundation/singleton.h"
#include "services/location/location_service.h"

namespace kv {
namespace {

constexpr const char kLookupEndpoint[] = "baidu_map_search";

// `text` without any "省" (the province suffix the city name leaves out).
std::string withoutProvinceSuffix(std::string text) {
  static const std::string suffix = "省";
  // The search resumes at `at`, not after it, because the erase moves the following text into that
  // place: "X省省" becomes "X".
  for (auto at = text.find(suffix); at != std::string::npos; at = text.find(suffix, at)) text.erase(at, suffix.size());
  return text;
}

}  // namespace

std::shared_ptr<GPSManager> GPSManager::sharedManager() { return fnd::Singleton<GPSManager>::get(); }

const std::shared_ptr<KVHTTPRequest>& GPSManager::request() {
  if (!request_) {
    request_ = std::make_shared<KVHTTPRequest>(ModelClassTable{{kLookupEndpoint, &LocationModel::classInfo()}});
    request_->setTimeoutInterval(kLookupTimeout);
    request_->setTimeinFromCache(kLookupCacheWindow);
  }
  return request_;
}

void GPSManager::updateLoaction() {
  // With location services off no fix is asked for, so the coordinate and the flag keep their
  // earlier values.
  if (!svc::SystemLocationManager::locationServicesEnabled()) return;
  std::weak_ptr<GPSManager> weak = weak_from_this();
  svc::LocationService::shared()->requestLocation(
      [weak](const std::optional<svc::Location>& location, const std::optional<fnd::Error>& error) {
        auto self = weak.lock();
        // An error or an empty location returns before any field changes.
        if (!self || error || !location) return;
        self->coordinate2D_ = location->coordinate;
        self->hasLocationFix_ = true;
        self->requestLoactionWithParameters(
            {{"latitude", location->coordinate.latitude}, {"longitude", location->coordinate.longitude}});
      });
}

void GPSManager::requestLoactionWithParameters(const fnd::Value& parameters) {
  std::weak_ptr<GPSManager> weak = weak_from_this();
  request()->getRequest<LocationModel>(
      kLookupEndpoint, parameters,
      [weak](const std::shared_ptr<LocationModel>& model) {
        auto self = weak.lock();
        if (!self || !model) return;
        const auto& address = model->addressComponent;
        // An answer without a province is dropped, even when it names a city.
        if (!address || !address->province || address->province->empty()) return;
        // An empty city falls back to the province: "X省" gives "X".
        std::string name = address->city && !address->city->empty() ? *address->city
                                                                    : withoutProvinceSuffix(*address->province);
        // A province that is nothing but the suffix names no place; the old name is better.
        if (!name.empty()) self->cityName_ = std::move(name);
      },
      nullptr);
}

}  // namespace kv
