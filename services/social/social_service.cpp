#include "services/social/social_service.h"

#include "platform/foundation/singleton.h"
#include "services/social/stand_in_social_service.h"

namespace svc {
namespace {

// The service of the current environment; dropped with it.
struct InstalledService {
  std::shared_ptr<SocialService> service;
};

}  // namespace

std::shared_ptr<SocialService> SocialService::shared() {
  auto slot = fnd::Singleton<InstalledService>::get();
  if (!slot->service) slot->service = std::make_shared<StandInSocialService>();
  return slot->service;
}

void SocialService::setShared(std::shared_ptr<SocialService> service) {
  fnd::Singleton<InstalledService>::get()->service = std::move(service);
}

}  // namespace svc
