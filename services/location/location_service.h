#pragma once
// The one-shot location service: one location update, delivered to a completion with the
// location or the error.
//
// The app reaches it only through this interface; `LocationService::shared()` is the one in use
// (the stand-in on the device's system location manager, `StandInLocationService`, unless the
// program or a test installs another). Main thread.
#include <functional>
#include <memory>
#include <optional>

#include "platform/foundation/result.h"
#include "services/location/system_location_manager.h"

namespace svc {

class LocationService {
 public:
  // Exactly one of the two is set.
  using Completion =
      std::function<void(const std::optional<Location>& location, const std::optional<fnd::Error>& error)>;

  virtual ~LocationService() = default;

  // The service in use in the current environment: the one installed with `setShared`, else a
  // `StandInLocationService` made on first use. A fresh environment starts without one.
  static std::shared_ptr<LocationService> shared();
  // Installs `service` (null: back to the stand-in on next use).
  static void setShared(std::shared_ptr<LocationService> service);

  // Takes one fix of the device's position. `completion` runs once, later, on the main run
  // loop (never inside this call): with the location, or with a kLocationErrorDomain error when
  // location services are off, the permission is refused or the device has no position.
  virtual void requestLocation(Completion completion) = 0;
};

}  // namespace svc
