/*
 * Requests when-in-use location permission on a system location manager.
 */
#include "services/location/location_manager_request.h"

namespace svc {

void iOS8LocationRequest(SystemLocationManager& manager) { manager.requestWhenInUseAuthorization(); }

}  // namespace svc
