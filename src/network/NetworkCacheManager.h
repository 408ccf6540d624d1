#pragma once
// The answer cache's database: one leveldb "urlcache" in the sandbox's Library folder.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/foundation/result.h"
#include "platform/net/level_db.h"

namespace kv {

// Owns the answer cache database for the whole run (it survives restarts). The cache only
// caches: a database that fails to open as corrupt is destroyed and made anew, and one that
// cannot be opened at all leaves the app without a cache (every read a miss), never stuck.
class NetworkCacheManager {
 public:
  // The shared instance, created on first use (any thread), which opens the database. A new
  // environment (a test's fresh world) drops it and closes the database.
  static std::shared_ptr<NetworkCacheManager> sharedManager();

  // Opens "urlcache" in Library, creating it if missing; it and every file in it owner-only.
  NetworkCacheManager();

  // The opened database; null when it could not be opened (see `openError`). Thread-safe.
  const std::shared_ptr<net::LevelDB>& levelDB() const { return levelDB_; }
  // Why the database could not be opened; none when it is open.
  const std::optional<fnd::Error>& openError() const { return openError_; }

  // Drops every stored answer, leaving none of them in the database's files, and keeps the
  // answers of GETs already on their way out of it (see `generation`): at the end of a session
  // the cache holds the signer's answers under digests that no longer tell whose they are.
  // Fails as `net::LevelDB::removeAll` does; without a database there is nothing to drop.
  fnd::Status removeAllAnswers();
  // Grows with each `removeAllAnswers`. A GET notes it when it goes out and stores its answer
  // only when it is still the same. Thread-safe.
  std::uint64_t generation() const { return generation_.load(); }

 private:
  std::atomic<std::uint64_t> generation_ = 0;
  std::shared_ptr<net::LevelDB> levelDB_;
  std::optional<fnd::Error> openError_;
};

}  // namespace kv
