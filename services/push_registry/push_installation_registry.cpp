#include "services/push_registry/push_installation_registry.h"

#include "platform/foundation/singleton.h"
#include "services/push_registry/stand_in_push_installation_registry.h"

namespace svc {
namespace {

// The registry of the current environment; dropped with it.
struct InstalledRegistry {
  std::shared_ptr<PushInstallationRegistry> registry;
};

}  // namespace

std::shared_ptr<PushInstallationRegistry> PushInstallationRegistry::shared() {
  auto slot = fnd::Singleton<InstalledRegistry>::get();
  if (!slot->registry) slot->registry = std::make_shared<StandInPushInstallationRegistry>();
  return slot->registry;
}

void PushInstallationRegistry::setShared(std::shared_ptr<PushInstallationRegistry> registry) {
  fnd::Singleton<InstalledRegistry>::get()->registry = std::move(registry);
}

}  // namespace svc
