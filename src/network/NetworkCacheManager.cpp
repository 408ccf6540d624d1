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
  {
    std::lock_guard lock(mutex_);
    allForgotten_ = ++sequence_;
    // Nothing stored is left for the marks to hold back.
    keysForgotten_.clear();
    pathsForgotten_.clear();
    storedKeys_.clear();
  }
  return levelDB_ ? levelDB_->removeAll() : fnd::Status();
}

void NetworkCacheManager::forgetAnswer(const std::string& key) {
  {
    std::lock_guard lock(mutex_);
    keysForgotten_[key] = ++sequence_;
  }
  if (levelDB_) (void)levelDB_->remove(key);
}

void NetworkCacheManager::forgetAnswersOfPath(const std::string& path) {
  std::set<std::string> stored;
  {
    std::lock_guard lock(mutex_);
    pathsForgotten_[path] = ++sequence_;
    if (auto it = storedKeys_.find(path); it != storedKeys_.end()) {
      stored = std::move(it->second);
      storedKeys_.erase(it);
    }
  }
  // A failed removal costs nothing: the path's mark keeps the answer from being given.
  if (levelDB_)
    for (const auto& key : stored) (void)levelDB_->remove(key);
}

std::uint64_t NetworkCacheManager::sequence() const {
  std::lock_guard lock(mutex_);
  return sequence_;
}

bool NetworkCacheManager::mayStore(const std::string& path, const std::string& key, std::uint64_t sequence) const {
  std::lock_guard lock(mutex_);
  if (allForgotten_ > sequence) return false;
  if (auto it = keysForgotten_.find(key); it != keysForgotten_.end() && it->second > sequence) return false;
  if (auto it = pathsForgotten_.find(path); it != pathsForgotten_.end() && it->second > sequence) return false;
  return true;
}

void NetworkCacheManager::noteStored(const std::string& path, const std::string& key) {
  std::lock_guard lock(mutex_);
  storedKeys_[path].insert(key);
}

bool NetworkCacheManager::isForgotten(const std::string& path, const std::string& key) const {
  std::lock_guard lock(mutex_);
  if (!pathsForgotten_.contains(path)) return false;
  // Every answer of the path stored in this run before it was forgotten has been dropped; one
  // stored since is known here.
  auto it = storedKeys_.find(path);
  return it == storedKeys_.end() || !it->second.contains(key);
}

}  // namespace kv
