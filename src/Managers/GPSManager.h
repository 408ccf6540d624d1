#pragma once
// The device's last known coordinate and the city it lies in. Each return to the foreground
// takes one fix through the one-shot location service and asks the server for the address of
// the coordinate ("baidu_map_search"); the city, or the province when there is no city, becomes
// the city name. Until the first fix the coordinate is (0, 0); until the first address with a
// province the city name is "中国". Every failure leaves the previous values, silently.
// Main thread only.
#include <memory>
#include <string>

#include "network/KVHTTPRequest.h"
#include "services/location/system_location_manager.h"

namespace kv {

class GPSManager : public std::enable_shared_from_this<GPSManager> {
 public:
  // The request object's GET timeout and cache window, in seconds.
  static constexpr double kLookupTimeout = 20;
  static constexpr double kLookupCacheWindow = 10;

  static std::shared_ptr<GPSManager> sharedManager();

  const std::string& cityName() const { return cityName_; }
  const svc::LocationCoordinate2D& coordinate2D() const { return coordinate2D_; }
  // Whether a fix has arrived since launch: before it, `coordinate2D` is (0, 0), a valid-looking
  // point that is no position of the device.
  bool hasLocationFix() const { return hasLocationFix_; }

  // Nothing while location services are off on the device. Otherwise one fix: a location
  // becomes `coordinate2D` and is looked up; an error changes nothing.
  void updateLoaction();
  // GET "baidu_map_search" with `parameters` ({"latitude", "longitude"} as numbers). An answer
  // whose address has a province sets `cityName` to the city, or without one to the province
  // with every "省" removed; any other answer or a failure leaves it.
  void requestLoactionWithParameters(const fnd::Value& parameters);

  // The request object of the lookup, made on first use.
  const std::shared_ptr<KVHTTPRequest>& request();

 private:
  std::string cityName_ = "中国";
  svc::LocationCoordinate2D coordinate2D_;
  bool hasLocationFix_ = false;
  std::shared_ptr<KVHTTPRequest> request_;
};

}  // namespace kv
