#include "Managers/ShareManager.h"

#include "Managers/GlobalManager/GlobalManager.h"
#include "services/social/social_service.h"

namespace kv {

bool ShareManager::handleOpenURL(const fnd::URL& url) {
  const std::string text = url.absoluteString();
  if (text.rfind("kavelin", 0) == 0) GlobalManager::sharedManager()->handleSchemeWithUrl(url);
  return svc::SocialService::shared()->handleOpenURL(text);
}

}  // namespace kv
