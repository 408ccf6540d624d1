#include "network/NetworkCacheManager.h"

#include "platform/foundation/singleton.h"

namespace kv {

std::shared_ptr<NetworkCacheManager> NetworkCacheManager::sharedManager() {
  return fnd::Singleton<NetworkCacheManager>::get();
}

NetworkCacheManager::NetworkCacheManager() {
  auto opened = net::LevelDB::open("urlcache", {.recreateIfCorrupt = true});
  if (opened)
    levelDB_ = std::move(*opened);
  else
    openError_ = opened.error();
}

}  // namespace kv
