#include "services/social/social_service.h"

#include "services/service_slot.h"
#include "services/social/stand_in_social_service.h"

namespace svc {

std::shared_ptr<SocialService> SocialService::shared() {
  return ServiceSlot<SocialService>::get<StandInSocialService>();
}

void SocialService::setShared(std::shared_ptr<SocialService> service) {
  ServiceSlot<SocialService>::set(std::move(service));
}

}  // namespace svc
