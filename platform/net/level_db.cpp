#include "platform/net/level_db.h"

#include <leveldb/db.h>
#include <leveldb/env.h>
#include <leveldb/helpers/memenv.h>
#include <leveldb/write_batch.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/foundation/files.h"
#include "platform/foundation/sandbox.h"

namespace net {

namespace {

constexpr const char* kDomain = "leveldb";

fnd::Error dbError(const std::string& what, const leveldb::Status& status) {
  return fnd::Error{kDomain, status.IsCorruption() ? LevelDB::kCorrupt : LevelDB::kFailed,
                    what + ": " + status.ToString()};
}

std::string encode(const fnd::Value& value) {
  std::vector<std::uint8_t> bytes = fnd::Value::to_cbor(value);
  return std::string(bytes.begin(), bytes.end());
}

leveldb::Slice slice(std::string_view s) { return leveldb::Slice(s.data(), s.size()); }

std::atomic<bool> gFullDisk{false};

// Whether the system's `error` says the disk will take no write: no space, or no write access.
bool refusesWrites(int error) {
  return error == ENOSPC || error == EDQUOT || error == EACCES || error == EPERM || error == EROFS;
}

long codeOfRefusal(int error) { return refusesWrites(error) ? LevelDB::kUnwritable : LevelDB::kFailed; }

// A failed call of leveldb's file layer while a database opens on this thread, with the reason
// the system gave. leveldb reports the failure as text only, and the reason decides whether the
// database is damaged or only cannot be written now.
struct Refusal {
  std::string status;
  int error;
};
thread_local std::vector<Refusal>* tOpenRefusals = nullptr;

// Passes on `status`, the result of a call of the file layer made with errno cleared, keeping
// a refusal of the disk for the open in progress. `accessCounts`: whether EACCES and EPERM say
// that the disk refused (they also tell of a lock another process holds).
leveldb::Status noted(leveldb::Status status, bool accessCounts = true) {
  const int error = errno;  // as the call left it, before anything here may change it
  const bool access = error == EACCES || error == EPERM;
  if (!status.ok() && tOpenRefusals && refusesWrites(error) && (accessCounts || !access))
    tOpenRefusals->push_back({status.ToString(), error});
  return status;
}

// A file of the default environment whose failed writes are noted.
class NotedWritableFile : public leveldb::WritableFile {
 public:
  NotedWritableFile(std::string name, leveldb::WritableFile* file) : name_(std::move(name)), file_(file) {}

  leveldb::Status Append(const leveldb::Slice& data) override {
    if (gFullDisk) return refuse();
    errno = 0;
    return noted(file_->Append(data));
  }
  leveldb::Status Close() override {
    errno = 0;
    return noted(file_->Close());
  }
  leveldb::Status Flush() override {
    if (gFullDisk) return refuse();
    errno = 0;
    return noted(file_->Flush());
  }
  leveldb::Status Sync() override {
    if (gFullDisk) return refuse();
    errno = 0;
    return noted(file_->Sync());
  }

 private:
  // A write to a full disk, as the default environment reports it.
  leveldb::Status refuse() {
    errno = ENOSPC;
    return noted(leveldb::Status::IOError(name_, std::strerror(ENOSPC)));
  }

  std::string name_;
  std::unique_ptr<leveldb::WritableFile> file_;
};

// The default environment, with the disk's refusals noted; for an owner-only database, every
// file it creates is made owner-only at once (the folder is already 0700, so nobody else can
// reach a file in the moment before the chmod).
class StoreEnv : public leveldb::EnvWrapper {
 public:
  explicit StoreEnv(bool ownerOnly) : EnvWrapper(leveldb::Env::Default()), ownerOnly_(ownerOnly) {}

  leveldb::Status NewWritableFile(const std::string& f, leveldb::WritableFile** r) override {
    errno = 0;
    return writable(f, noted(target()->NewWritableFile(f, r)), r);
  }
  leveldb::Status NewAppendableFile(const std::string& f, leveldb::WritableFile** r) override {
    errno = 0;
    return writable(f, noted(target()->NewAppendableFile(f, r)), r);
  }
  leveldb::Status LockFile(const std::string& f, leveldb::FileLock** l) override {
    errno = 0;
    return restrict(f, noted(target()->LockFile(f, l), /*accessCounts=*/false));
  }
  leveldb::Status NewLogger(const std::string& f, leveldb::Logger** r) override {
    return restrict(f, target()->NewLogger(f, r));
  }
  leveldb::Status RenameFile(const std::string& from, const std::string& to) override {
    errno = 0;
    return noted(target()->RenameFile(from, to));
  }
  // Only after a corrupt database was destroyed with its folder does leveldb make the folder.
  leveldb::Status CreateDir(const std::string& d) override {
    errno = 0;
    leveldb::Status made = noted(target()->CreateDir(d));
    if (made.ok() && ownerOnly_) ::chmod(d.c_str(), 0700);
    return made;
  }

  static StoreEnv* shared(bool ownerOnly) {
    static auto* plain = new StoreEnv(false);  // leveldb keeps using them until exit
    static auto* owned = new StoreEnv(true);
    return ownerOnly ? owned : plain;
  }

 private:
  leveldb::Status restrict(const std::string& file, leveldb::Status opened) const {
    if (opened.ok() && ownerOnly_) ::chmod(file.c_str(), 0600);
    return opened;
  }
  leveldb::Status writable(const std::string& file, leveldb::Status opened, leveldb::WritableFile** r) const {
    if (!opened.ok()) return opened;
    *r = new NotedWritableFile(file, *r);
    return restrict(file, opened);
  }

  const bool ownerOnly_;
};

// Notes the disk's refusals met on this thread while it lives.
class RefusalsNoted {
 public:
  RefusalsNoted() { tOpenRefusals = &refusals_; }
  ~RefusalsNoted() { tOpenRefusals = nullptr; }
  RefusalsNoted(const RefusalsNoted&) = delete;
  RefusalsNoted& operator=(const RefusalsNoted&) = delete;

  // The code of `status`, an open's failure: kUnwritable when it is a refusal of the disk
  // noted here.
  long codeOf(const leveldb::Status& status) const {
    if (status.IsCorruption()) return LevelDB::kCorrupt;
    const std::string text = status.ToString();
    for (const Refusal& refusal : refusals_)
      if (refusal.status == text) return LevelDB::kUnwritable;
    return LevelDB::kFailed;
  }

 private:
  std::vector<Refusal> refusals_;
};

// Makes every file already in `folder` owner-only: a database made before it was kept private
// (or a LOG that leveldb renamed to LOG.old) keeps the mode it was created with otherwise.
fnd::Status restrictExistingFiles(const std::filesystem::path& folder) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 0077) == 0) continue;
    if (::chmod(it->path().c_str(), st.st_mode & 0700) != 0) {
      const int error = errno;
      return fnd::Error{kDomain, codeOfRefusal(error),
                        "Cannot make " + it->path().string() + " owner-only: " + std::strerror(error)};
    }
  }
  if (ec) return fnd::Error{kDomain, LevelDB::kFailed, "Cannot read " + folder.string() + ": " + ec.message()};
  return {};
}

// Where `removeAll` moves a database before deleting it.
std::filesystem::path asideOf(const std::filesystem::path& path) { return path.string() + ".removed"; }

// Opens the database in folder `path`, creating it if missing (see `LevelDB::open`).
fnd::Result<std::unique_ptr<leveldb::DB>> openAt(const std::filesystem::path& path, const LevelDB::Options& options) {
  leveldb::Options dbOptions;
  dbOptions.create_if_missing = true;
  dbOptions.env = StoreEnv::shared(options.ownerOnly);
  if (options.ownerOnly) {
    if (fnd::Status made = fnd::files::createPrivateDirectory(path); !made)
      return fnd::Error{kDomain, codeOfRefusal(static_cast<int>(made.error().code)),
                        "Cannot open the database: " + made.error().message};
  }
  RefusalsNoted refusals;
  leveldb::DB* raw = nullptr;
  leveldb::Status status = leveldb::DB::Open(dbOptions, path.string(), &raw);
  if (status.IsCorruption() && options.recreateIfCorrupt) {
    // It only caches: losing it costs a refetch, keeping it costs every read.
    leveldb::Status destroyed = leveldb::DestroyDB(path.string(), dbOptions);
    if (!destroyed.ok()) return dbError("Cannot remove the corrupt database " + path.string(), destroyed);
    status = leveldb::DB::Open(dbOptions, path.string(), &raw);
  }
  if (!status.ok())
    return fnd::Error{kDomain, refusals.codeOf(status),
                      "Cannot open the database " + path.string() + ": " + status.ToString()};
  std::unique_ptr<leveldb::DB> db(raw);
  if (options.ownerOnly) {
    // The folder is owner-only already, so nobody else reached these files in the meantime.
    if (fnd::Status restricted = restrictExistingFiles(path); !restricted) return restricted.error();
  }
  return db;
}

// An open database; `memoryEnv` holds the files of a copy in memory, and is null for one on disk.
struct Opened {
  std::unique_ptr<leveldb::Env> memoryEnv;
  std::unique_ptr<leveldb::DB> db;
};

// Opens a copy in memory of the database in folder `path`: its files are read, nothing on disk
// is written. None when there is no database there, or it cannot be read whole or opened.
std::optional<Opened> openCopyInMemory(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path / "CURRENT", ec)) return std::nullopt;
  std::unique_ptr<leveldb::Env> env(leveldb::NewMemEnv(leveldb::Env::Default()));
  for (std::filesystem::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // leveldb's lock and its diary ("LOG", "LOG.old"): a copy does without them.
    if (name == "LOCK" || name.starts_with("LOG") || !it->is_regular_file(ec)) continue;
    auto bytes = fnd::files::read(it->path());
    if (!bytes) return std::nullopt;
    leveldb::WritableFile* raw = nullptr;
    if (!env->NewWritableFile(it->path().string(), &raw).ok()) return std::nullopt;
    std::unique_ptr<leveldb::WritableFile> file(raw);
    if (!file->Append(*bytes).ok() || !file->Close().ok()) return std::nullopt;
  }
  if (ec) return std::nullopt;
  leveldb::Options dbOptions;
  dbOptions.env = env.get();
  leveldb::DB* raw = nullptr;
  if (!leveldb::DB::Open(dbOptions, path.string(), &raw).ok()) return std::nullopt;
  return Opened{std::move(env), std::unique_ptr<leveldb::DB>(raw)};
}

// The database in folder `path` on disk, or with `readOnlyIfUnwritable` a copy in memory of one
// the disk will not write.
fnd::Result<Opened> openDatabase(const std::filesystem::path& path, const LevelDB::Options& options) {
  auto db = openAt(path, options);
  if (db) return Opened{nullptr, std::move(*db)};
  if (options.readOnlyIfUnwritable && db.error().code == LevelDB::kUnwritable) {
    if (auto copy = openCopyInMemory(path)) return std::move(*copy);
  }
  return db.error();
}

fnd::Error readOnlyError(const std::filesystem::path& path) {
  return fnd::Error{kDomain, LevelDB::kUnwritable,
                    "The database " + path.string() + " is read-only: the disk would not write it"};
}

fnd::Error closedError(const std::filesystem::path& path) {
  return fnd::Error{kDomain, LevelDB::kFailed,
                    "The database " + path.string() + " could not be made anew after a removal"};
}

}  // namespace

void LevelDB::WriteBatch::put(std::string key, fnd::Value value) { ops_.push_back({std::move(key), std::move(value)}); }

void LevelDB::WriteBatch::remove(std::string key) { ops_.push_back({std::move(key), std::nullopt}); }

fnd::Result<std::shared_ptr<LevelDB>> LevelDB::open(std::string_view name, Options options) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos)
    return fnd::Error{kDomain, kFailed, "Bad database name \"" + std::string(name) + "\""};
  const std::filesystem::path path = fnd::Sandbox::library() / std::string(name);
  // What a removal left when it was interrupted; the next removal tries again if this fails.
  std::error_code ignored;
  std::filesystem::remove_all(asideOf(path), ignored);
  auto db = openDatabase(path, options);
  std::optional<std::filesystem::path> setAside;
  if (!db && options.setAsideIfCorrupt) {
    std::error_code ec;
    const bool notAFolder = std::filesystem::exists(path, ec) && !std::filesystem::is_directory(path, ec);
    if (db.error().code == kCorrupt || notAFolder) {
      // Its records cannot be read any more; kept aside for inspection, never read again.
      const std::filesystem::path aside = corruptPathOf(path);
      std::filesystem::remove_all(aside, ec);
      std::filesystem::rename(path, aside, ec);
      if (ec) return fnd::Error{kDomain, kFailed, db.error().message + "; cannot move it aside: " + ec.message()};
      std::fprintf(stderr, "leveldb: %s; moved aside to %s and made anew\n", db.error().message.c_str(),
                   aside.string().c_str());
      setAside = aside;
      db = openDatabase(path, options);
    }
  }
  if (!db) return db.error();
  auto opened = std::shared_ptr<LevelDB>(new LevelDB(path, options, std::move(db->db)));
  opened->memoryEnv_ = std::move(db->memoryEnv);
  opened->setAside_ = std::move(setAside);
  return opened;
}

std::filesystem::path LevelDB::corruptPathOf(const std::filesystem::path& path) { return path.string() + ".corrupt"; }

LevelDB::LevelDB(std::filesystem::path path, Options options, std::unique_ptr<leveldb::DB> db)
    : path_(std::move(path)), options_(options), db_(std::move(db)) {}

LevelDB::~LevelDB() = default;

bool LevelDB::readOnly() const {
  std::shared_lock lock(mutex_);
  return memoryEnv_ != nullptr;
}

bool LevelDB::has(std::string_view key) const {
  std::shared_lock lock(mutex_);
  if (!db_) return false;
  std::string ignored;
  return db_->Get(leveldb::ReadOptions(), slice(key), &ignored).ok();
}

std::optional<fnd::Value> LevelDB::get(std::string_view key) const {
  std::shared_lock lock(mutex_);
  if (!db_) return std::nullopt;
  leveldb::ReadOptions read;
  read.verify_checksums = true;  // a damaged block reads as a miss, not as someone else's bytes
  std::string bytes;
  if (!db_->Get(read, slice(key), &bytes).ok()) return std::nullopt;
  fnd::Value value;
  try {
    // Even without exceptions the reader throws on some sizes (an array "longer" than memory).
    value = fnd::Value::from_cbor(bytes.begin(), bytes.end(), /*strict=*/true,
                                  /*allow_exceptions=*/false);
  } catch (const fnd::Value::exception&) {
    return std::nullopt;
  }
  if (value.is_discarded()) return std::nullopt;
  return value;
}

fnd::Status LevelDB::put(std::string_view key, const fnd::Value& value) {
  std::shared_lock lock(mutex_);
  if (!db_) return closedError(path_);
  if (memoryEnv_) return readOnlyError(path_);
  leveldb::Status status = db_->Put(leveldb::WriteOptions(), slice(key), encode(value));
  if (!status.ok()) return dbError("Cannot store \"" + std::string(key) + "\"", status);
  return {};
}

fnd::Status LevelDB::remove(std::string_view key) {
  std::shared_lock lock(mutex_);
  if (!db_) return closedError(path_);
  if (memoryEnv_) return readOnlyError(path_);
  leveldb::Status status = db_->Delete(leveldb::WriteOptions(), slice(key));
  if (!status.ok()) return dbError("Cannot remove \"" + std::string(key) + "\"", status);
  return {};
}

fnd::Status LevelDB::write(const WriteBatch& batch) {
  leveldb::WriteBatch writes;
  for (const auto& op : batch.ops_) {
    if (op.value) writes.Put(op.key, encode(*op.value));
    else writes.Delete(op.key);
  }
  std::shared_lock lock(mutex_);
  if (!db_) return closedError(path_);
  if (memoryEnv_) return readOnlyError(path_);
  leveldb::Status status = db_->Write(leveldb::WriteOptions(), &writes);
  if (!status.ok()) return dbError("Cannot write a batch", status);
  return {};
}

fnd::Status LevelDB::removeAll() {
  std::unique_lock lock(mutex_);
  const std::filesystem::path aside = asideOf(path_);
  std::error_code ec;
  std::filesystem::remove_all(aside, ec);
  if (ec) return fnd::Error{kDomain, kFailed, "Cannot delete " + aside.string() + ": " + ec.message()};
  // Closed, so the folder can move and a new database take its place.
  db_.reset();
  memoryEnv_.reset();
  const auto reopen = [this](fnd::Result<Opened> opened) -> fnd::Status {
    if (!opened) return opened.error();
    memoryEnv_ = std::move(opened->memoryEnv);
    db_ = std::move(opened->db);
    return {};
  };
  std::filesystem::rename(path_, aside, ec);
  if (ec && ec != std::errc::no_such_file_or_directory) {  // none: an earlier remaking failed
    fnd::Error moved{kDomain, kFailed, "Cannot move " + path_.string() + " aside: " + ec.message()};
    (void)reopen(openDatabase(path_, options_));
    return moved;
  }
  fnd::Status made = reopen(openDatabase(path_, options_));
  std::filesystem::remove_all(aside, ec);
  if (!made) return made;
  if (ec) return fnd::Error{kDomain, kFailed, "Cannot delete " + aside.string() + ": " + ec.message()};
  return {};
}

namespace testing {

void simulateFullDisk(bool on) { gFullDisk = on; }

}  // namespace testing

}  // namespace net
