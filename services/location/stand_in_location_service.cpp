/*
 * Answers each location request after a fixed delay, using one system location manager. That
 * manager is created, and its permission requested, on the first request.
 */
#include "services/location/stand_in_location_service.h"

#include "platform/foundation/run_loop.h"
#include "services/location/location_manager_request.h"

namespace svc {

void StandInLocationService::requestLocation(Completion completion) {
  record_.record("requestLocation");
  if (!manager_) {
    manager_ = std::make_unique<SystemLocationManager>();
    iOS8LocationRequest(*manager_);
  }
  std::weak_ptr<StandInLocationService> weak = weak_from_this();
  // The fix is read when the delay ends; a service freed by then never calls the completion.
  fnd::RunLoop::main().postDelayed(kFixDelay, [weak, completion = std::move(completion)] {
    auto self = weak.lock();
    if (!self || !completion) return;
    fnd::Result<Location> fix = self->manager_->currentLocation();
    if (fix) {
      completion(*fix, std::nullopt);
    } else {
      completion(std::nullopt, fix.error());
    }
  });
}

}  // namespace svc
