#pragma once
// The answer cache's database: one leveldb "urlcache" in the sandbox's Library folder.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "platform/foundation/result.h"
#include "platform/net/level_db.h"

namespace kv {

// Owns the answer cache database for the whole run (it survives restarts). The cache only
// caches: a database that fails to open as corrupt is destroyed and made anew, and one that
// cannot be opened at all leaves the app without a cache (every read a miss), never stuck.
//
// Answers can be forgotten: all of them, those of one GET, or those of every GET of one path.
// A forgotten answer answers no GET again, and a GET that was already on its way when its
// answer was forgotten does not store what it brings (it may have read the server before the
// change that made the answer stale). A GET notes `sequence()` when it goes out and asks
// `mayStore` before storing. Thread-safe.
class NetworkCacheManager {
 public:
  // The shared instance, created on first use (any thread), which opens the database. A new
  // environment (a test's fresh world) drops it and closes the database.
  static std::shared_ptr<NetworkCacheManager> sharedManager();

  // Opens "urlcache" in Library, creating it if missing; it and every file in it owner-only.
  NetworkCacheManager();

  // The opened database; null when it could not be opened (see `openError`).
  const std::shared_ptr<net::LevelDB>& levelDB() const { return levelDB_; }
  // Why the database could not be opened; none when it is open.
  const std::optional<fnd::Error>& openError() const { return openError_; }

  // Drops every stored answer, leaving none of them in the database's files, and keeps the
  // answers of GETs already on their way out of it: at the end of a session the cache holds the
  // signer's answers under digests that no longer tell whose they are. Fails as
  // `net::LevelDB::removeAll` does; without a database there is nothing to drop.
  fnd::Status removeAllAnswers();
  // Drops the answer stored under `key` (one GET's URL), and keeps the answers of GETs of that
  // URL already on their way out.
  void forgetAnswer(const std::string& key);
  // Forgets every answer of a GET of the URL path `path` (whatever its query), those stored in
  // earlier runs too, and keeps the answers of GETs of that path already on their way out. GETs
  // sent afterwards are stored and answered as before.
  void forgetAnswersOfPath(const std::string& path);

  // What a GET notes when it goes out. Grows with each forget.
  std::uint64_t sequence() const;
  // Whether the answer of a GET of `path` stored under `key`, which went out at `sequence`, may
  // be stored: nothing it could have read has been forgotten since.
  bool mayStore(const std::string& path, const std::string& key, std::uint64_t sequence) const;
  // Tells the manager that an answer of a GET of `path` was stored under `key`.
  void noteStored(const std::string& path, const std::string& key);
  // Whether the answer stored under `key` for a GET of `path` was forgotten (one stored before
  // its path was forgotten, in an earlier run); it then answers nothing.
  bool isForgotten(const std::string& path, const std::string& key) const;

 private:
  std::shared_ptr<net::LevelDB> levelDB_;
  std::optional<fnd::Error> openError_;

  mutable std::mutex mutex_;
  std::uint64_t sequence_ = 0;
  std::uint64_t allForgotten_ = 0;
  // The sequence at which an answer key or a path was last forgotten.
  std::map<std::string, std::uint64_t> keysForgotten_;
  std::map<std::string, std::uint64_t> pathsForgotten_;
  // The keys stored in this run, by path: what forgetting a path drops.
  std::map<std::string, std::set<std::string>> storedKeys_;
};

}  // namespace kv
