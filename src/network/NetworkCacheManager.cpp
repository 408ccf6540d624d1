#include "network/NetworkCacheManager.h"

#include "platform/foundation/singleton.h"

namespace kv {

std::shared_ptr<NetworkCacheManager> NetworkCacheManager::sharedManager() {
  return fnd::Singleton<NetworkCacheManager>::get();
}

NetworkCacheManager::NetworkCacheManager() {
  // Owner-only: the answers are the signed-in user's (the address looked up, the bound accounts).
  auto opened = net::LevelDB::open("urlcache", {.recreateIfCorrupt = true, .ownerOnly = true});
  if (opened) levelDB_ = std::move(*opened);
  else openError_ = opened.error();
}

fnd::Status NetworkCacheManager::removeAllAnswers() {
  ++generation_;
  return levelDB_ ? levelDB_->removeAll() : fnd::Status();
}

}  // namespace kv
