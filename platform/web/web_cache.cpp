/*
 * Keeps the cache as a list ordered by use, plus a map from key to list node. Because std::list
 * iterators survive splicing and the erasure of other nodes, the map stays valid as entries move.
 * size_ is the sum of the kept bodies' bytes; every path that adds or drops an entry adjusts it,
 * and evict trims from the least recently used end.
 */
#include "platform/web/web_cache.h"

#include "platform/foundation/singleton.h"
#include "platform/web/web_engine.h"
#include "platform/web/web_request.h"

namespace ui {

std::shared_ptr<WebCache> WebCache::shared() { return fnd::Singleton<WebCache>::get(); }

std::optional<CachedWebAnswer> WebCache::cachedAnswer(const fnd::URL& url) {
  const auto it = index_.find(urlWithoutFragment(url).absoluteString());
  if (it == index_.end()) return std::nullopt;
  // Splicing moves the entry to the front without invalidating the iterator stored in index_.
  entries_.splice(entries_.begin(), entries_, it->second);
  return it->second->second;
}

void WebCache::store(const fnd::URL& url, CachedWebAnswer answer) {
  const std::string key = urlWithoutFragment(url).absoluteString();
  // The old answer is dropped before the size test, so an oversized replacement leaves nothing
  // stored for the key.
  if (const auto it = index_.find(key); it != index_.end()) {
    size_ -= it->second->second.body.size();
    entries_.erase(it->second);
    index_.erase(it);
  }
  if (answer.body.size() > capacity_) return;
  size_ += answer.body.size();
  entries_.emplace_front(key, std::move(answer));
  index_[key] = entries_.begin();
  evict();
}

void WebCache::removeAll() {
  entries_.clear();
  index_.clear();
  size_ = 0;
}

size_t WebCache::removeAnswersOfHost(const std::string& host) {
  size_t removed = 0;
  for (auto it = entries_.begin(); it != entries_.end();) {
    // The key is the address asked for; the answer may have come from elsewhere after redirects.
    const auto asked = fnd::URL::parse(it->first);
    // A key that does not parse gives an empty host, which hostIsWithin never matches, so only the
    // answer's final URL can select that entry.
    if (!hostIsWithin(asked ? asked->host() : "", host) && !hostIsWithin(it->second.url.host(), host)) {
      ++it;
      continue;
    }
    size_ -= it->second.body.size();
    index_.erase(it->first);
    it = entries_.erase(it);
    ++removed;
  }
  return removed;
}

void WebCache::setCapacity(size_t bytes) {
  capacity_ = bytes;
  evict();
}

void WebCache::evict() {
  // A capacity of 0 empties the cache entirely.
  while (size_ > capacity_ && !entries_.empty()) {
    size_ -= entries_.back().second.body.size();
    index_.erase(entries_.back().first);
    entries_.pop_back();
  }
}

}  // namespace ui
