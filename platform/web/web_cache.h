#pragma once
// The web views' shared cache of page answers (http and https GETs answered 200), in memory,
// keyed by the URL without its fragment. Cache policies (web_request.h) decide when a load reads
// it; every network load that is answered 200 writes it. Main thread.
#include <cstddef>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/url.h"

namespace ui {

struct CachedWebAnswer {
  fnd::URL url;          // where the answer came from (after redirects)
  std::string mimeType;  // lower case, no parameters; "" when the server gave none
  std::string body;
};

class WebCache {
 public:
  // Answers kept at most, in bytes of body; the least recently used go first.
  static constexpr size_t kDefaultCapacity = 8 * 1024 * 1024;

  // The process's cache; a fresh one after the environment is set up again.
  static std::shared_ptr<WebCache> shared();

  // The answer stored for `url` (fragment ignored), or none.
  std::optional<CachedWebAnswer> cachedAnswer(const fnd::URL& url);
  // Stores `answer` for `url`, replacing an older one; an answer larger than the capacity is
  // not kept.
  void store(const fnd::URL& url, CachedWebAnswer answer);
  void removeAll();
  // Drops the answers whose URL's host is `host` or a host under it; how many.
  size_t removeAnswersOfHost(const std::string& host);

  size_t capacity() const { return capacity_; }
  // Evicts down to the new capacity.
  void setCapacity(size_t bytes);
  size_t currentSize() const { return size_; }

 private:
  void evict();

  size_t capacity_ = kDefaultCapacity;
  size_t size_ = 0;
  // Most recently used first.
  std::list<std::pair<std::string, CachedWebAnswer>> entries_;
  std::map<std::string, std::list<std::pair<std::string, CachedWebAnswer>>::iterator> index_;
};

}  // namespace ui
