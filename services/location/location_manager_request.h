#pragma once
// The app's extension of the system location manager: the permission request the one-shot
// location service makes on each system location manager it creates. Main thread.
#include "services/location/system_location_manager.h"

namespace svc {

// Asks `manager` for the when-in-use permission. Every system this program stands in for
// knows that request, so it is always made; a decided permission is left as it is.
void iOS8LocationRequest(SystemLocationManager& manager);

}  // namespace svc
