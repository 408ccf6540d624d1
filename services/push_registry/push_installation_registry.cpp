/*
 * The registry in use lives in a ServiceSlot: shared() returns the installed one or makes a
 * StandInPushInstallationRegistry, and setShared replaces it.
 */
#include "services/push_registry/push_installation_registry.h"

#include "services/push_registry/stand_in_push_installation_registry.h"
#include "services/service_slot.h"

namespace svc {

std::shared_ptr<PushInstallationRegistry> PushInstallationRegistry::shared() {
  return ServiceSlot<PushInstallationRegistry>::get<StandInPushInstallationRegistry>();
}

void PushInstallationRegistry::setShared(std::shared_ptr<PushInstallationRegistry> service) {
  ServiceSlot<PushInstallationRegistry>::set(std::move(service));
}

}  // namespace svc
