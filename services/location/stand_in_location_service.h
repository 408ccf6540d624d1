#pragma once
// The one-shot location service as it runs here, on the device's system location manager
// (`SystemLocationManager`): the first request creates that manager and asks it for the
// when-in-use permission (`iOS8LocationRequest`); each request then reads the device's position
// a moment later (kFixDelay on the main run loop's clock) and hands it, or the error, to its
// completion.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/call_log/service_call_log.h"
#include "services/location/location_service.h"

namespace svc {

class StandInLocationService : public LocationService, public std::enable_shared_from_this<StandInLocationService> {
 public:
  // How long a fix takes, in seconds.
  static constexpr double kFixDelay = 0.1;

  // Recorded as "requestLocation". Made with std::make_shared (a pending fix holds the service
  // weakly: a service dropped with its environment delivers nothing).
  void requestLocation(Completion completion) override;

  // The calls made, oldest first.
  std::vector<std::string> calls() const { return record_.calls(); }

 private:
  std::unique_ptr<SystemLocationManager> manager_;
  StandInCallRecord record_{"location"};
};

}  // namespace svc
