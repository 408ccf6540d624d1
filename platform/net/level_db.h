#pragma once
// A leveldb database of values by string key, kept in the sandbox's Library folder.
#include <filesystem>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/result.h"
#include "platform/foundation/value.h"

namespace leveldb {
class DB;
class Env;
}  // namespace leveldb

namespace net {

// Values are `fnd::Value`s stored as CBOR: callers archive their objects into a value (the app
// keeps a model as its JSON with its class name) and restore them from what `get` returns.
// A stored value that does not decode reads as a miss, never as an error or a crash.
// Thread-safe: every method may be called from any thread.
class LevelDB {
 public:
  // Codes of the errors of `open` and of the writes, domain "leveldb".
  enum ErrorCode : long {
    kFailed = 1,
    // leveldb found the database's files damaged.
    kCorrupt = 2,
    // The disk refused a write while the database opened: no space left on it (ENOSPC, EDQUOT),
    // or no write access to the folder or the disk (EACCES, EPERM, EROFS), as the system said.
    // Nothing says the database is damaged. Writes to a read-only database fail with it too.
    kUnwritable = 3,
  };

  struct Options {
    // For a database that only caches: one that fails to open as corrupt is destroyed and made
    // anew (empty) instead of failing.
    bool recreateIfCorrupt = false;
    // For a database of account records or per-user answers: its folder is made owner-only
    // (0700), and so is every file in it, those of an earlier database that was not (0600).
    bool ownerOnly = false;
    // For a database that keeps records: one that cannot be opened because its files are damaged
    // (or its folder is not a folder) is moved aside to "<name>.corrupt", replacing an earlier
    // one, with a log line, and made anew (empty); `setAside` tells so.
    bool setAsideIfCorrupt = false;
    // For a database of records wanted even when the disk will not take a write: one that cannot
    // be opened for that reason (kUnwritable) is opened from a copy of its files in memory
    // instead, read-only (`readOnly`): it reads as stored, every write fails (kUnwritable), and
    // nothing of it on disk changes, except by `removeAll`. A database that is not on disk, or
    // whose copy does not open, fails as before.
    bool readOnlyIfUnwritable = false;
  };

  // Puts and removes applied together, all or none.
  class WriteBatch {
   public:
    // Queues storing `value` under `key`; a later change to the same key in the batch wins.
    void put(std::string key, fnd::Value value);
    // Queues removing `key`.
    void remove(std::string key);

   private:
    friend class LevelDB;
    struct Op {
      std::string key;
      std::optional<fnd::Value> value;  // none: remove
    };
    std::vector<Op> ops_;
  };

  // Opens the database `name` in `fnd::Sandbox::library()`, creating it if missing, and deletes
  // what an interrupted `removeAll` left beside it. Fails ("leveldb" domain) on a name that is
  // empty or not a plain file name (a "/", "." or ".."), or when the database cannot be opened
  // (another holder in this process, a corrupt one without `recreateIfCorrupt`, an unreadable
  // folder, a folder whose mode `ownerOnly` cannot set); the message says why and the code
  // (`ErrorCode`) whether it was damaged (kCorrupt) or the disk refused to write (kUnwritable).
  // A database the disk will not write is never taken for a corrupt one: it is not set aside,
  // recreated or changed.
  static fnd::Result<std::shared_ptr<LevelDB>> open(std::string_view name, Options options);
  static fnd::Result<std::shared_ptr<LevelDB>> open(std::string_view name) { return open(name, Options()); }

  ~LevelDB();
  LevelDB(const LevelDB&) = delete;
  LevelDB& operator=(const LevelDB&) = delete;

  // The database's folder.
  const std::filesystem::path& path() const { return path_; }
  // Where a damaged database was moved when this one was opened (`setAsideIfCorrupt`); none when
  // it opened as it was.
  const std::optional<std::filesystem::path>& setAside() const { return setAside_; }
  // Where `setAsideIfCorrupt` moves the damaged database `path`.
  static std::filesystem::path corruptPathOf(const std::filesystem::path& path);
  // Whether this is the read-only copy of a database the disk would not write
  // (`readOnlyIfUnwritable`), until a `removeAll` makes it anew on disk.
  bool readOnly() const;

  // Whether an entry exists under `key` (whether or not its value decodes).
  bool has(std::string_view key) const;
  // The value under `key`; none when there is no entry, it cannot be read or does not decode.
  std::optional<fnd::Value> get(std::string_view key) const;
  // Stores `value` under `key`, replacing any earlier one. Fails when the write fails.
  fnd::Status put(std::string_view key, const fnd::Value& value);
  // Removes the entry under `key`; removing a missing key succeeds. Fails when the write fails.
  fnd::Status remove(std::string_view key);
  // Applies `batch` atomically. Fails (changing nothing) when the write fails.
  fnd::Status write(const WriteBatch& batch);

  // Removes every entry and leaves none of their bytes in the database's files. (`remove` only
  // hides a value: leveldb keeps it in its log and tables until a compaction reaches it, and
  // not even a compaction of the whole key range rewrites a table of the deepest level that
  // holds a value beside its removal.) The folder is moved aside to "<name>.removed", the
  // database is made anew there, empty, with the same options, and the old folder is deleted;
  // after an interruption the next `open` deletes it. Other calls wait meanwhile. Fails when
  // the database cannot be moved aside (it is kept as it was) or made anew (later reads then
  // miss and writes fail, until a later `removeAll` makes it), or when the old files cannot be
  // deleted (the new database is in use all the same). A read-only database is removed from
  // disk the same way; it is made anew there as a database that takes writes.
  fnd::Status removeAll();

 private:
  LevelDB(std::filesystem::path path, Options options, std::unique_ptr<leveldb::DB> db);

  std::filesystem::path path_;
  Options options_;
  std::optional<std::filesystem::path> setAside_;
  // Shared by every call; held alone while `removeAll` closes and remakes the database.
  mutable std::shared_mutex mutex_;
  // Where the files of a read-only database live, in memory; null for one on disk. Declared
  // before `db_`, which uses it to the end.
  std::unique_ptr<leveldb::Env> memoryEnv_;
  std::unique_ptr<leveldb::DB> db_;  // null only after `removeAll` could not make it anew
};

namespace testing {
// Makes the databases' files refuse every write as a disk without space left does (ENOSPC): a
// file can be made, nothing can be written into it. Process-wide; tests only.
void simulateFullDisk(bool on);
}  // namespace testing

}  // namespace net
