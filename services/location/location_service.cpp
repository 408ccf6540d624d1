#include "services/location/location_service.h"

#include "services/location/stand_in_location_service.h"
#include "services/service_slot.h"

namespace svc {

std::shared_ptr<LocationService> LocationService::shared() {
  return ServiceSlot<LocationService>::get<StandInLocationService>();
}

void LocationService::setShared(std::shared_ptr<LocationService> service) {
  ServiceSlot<LocationService>::set(std::move(service));
}

}  // namespace svc
