#include "platform/net/level_db.h"

#include <leveldb/db.h>
#include <leveldb/env.h>
#include <leveldb/write_batch.h>
#include <sys/stat.h>

#include <cstdio>
#include <mutex>

#include "platform/foundation/files.h"
#include "platform/foundation/sandbox.h"

namespace net {

namespace {

constexpr const char* kDomain = "leveldb";

fnd::Error dbError(const std::string& what, const leveldb::Status& status) {
  return fnd::Error{kDomain, status.IsCorruption() ? 2L : 1L, what + ": " + status.ToString()};
}

std::string encode(const fnd::Value& value) {
  std::vector<std::uint8_t> bytes = fnd::Value::to_cbor(value);
  return std::string(bytes.begin(), bytes.end());
}

leveldb::Slice slice(std::string_view s) { return leveldb::Slice(s.data(), s.size()); }

// The default environment, except that every file it creates is made owner-only at once. The
// folder is already 0700, so nobody else can reach a file in the moment before the chmod.
class OwnerOnlyEnv : public leveldb::EnvWrapper {
 public:
  OwnerOnlyEnv() : EnvWrapper(leveldb::Env::Default()) {}

  leveldb::Status NewWritableFile(const std::string& f, leveldb::WritableFile** r) override {
    return restrict(f, target()->NewWritableFile(f, r));
  }
  leveldb::Status NewAppendableFile(const std::string& f, leveldb::WritableFile** r) override {
    return restrict(f, target()->NewAppendableFile(f, r));
  }
  leveldb::Status LockFile(const std::string& f, leveldb::FileLock** l) override {
    return restrict(f, target()->LockFile(f, l));
  }
  leveldb::Status NewLogger(const std::string& f, leveldb::Logger** r) override {
    return restrict(f, target()->NewLogger(f, r));
  }
  // Only after a corrupt database was destroyed with its folder does leveldb make the folder.
  leveldb::Status CreateDir(const std::string& d) override {
    leveldb::Status made = target()->CreateDir(d);
    if (made.ok()) ::chmod(d.c_str(), 0700);
    return made;
  }

  static OwnerOnlyEnv* shared() {
    static auto* env = new OwnerOnlyEnv();  // leveldb keeps using it until exit
    return env;
  }

 private:
  static leveldb::Status restrict(const std::string& file, leveldb::Status opened) {
    if (opened.ok()) ::chmod(file.c_str(), 0600);
    return opened;
  }
};

// Makes every file already in `folder` owner-only: a database made before it was kept private
// (or a LOG that leveldb renamed to LOG.old) keeps the mode it was created with otherwise.
fnd::Status restrictExistingFiles(const std::filesystem::path& folder) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 0077) == 0) continue;
    if (::chmod(it->path().c_str(), st.st_mode & 0700) != 0)
      return fnd::Error{kDomain, 1, "Cannot make " + it->path().string() + " owner-only"};
  }
  if (ec) return fnd::Error{kDomain, 1, "Cannot read " + folder.string() + ": " + ec.message()};
  return {};
}

// Where `removeAll` moves a database before deleting it.
std::filesystem::path asideOf(const std::filesystem::path& path) { return path.string() + ".removed"; }

// Opens the database in folder `path`, creating it if missing (see `LevelDB::open`).
fnd::Result<std::unique_ptr<leveldb::DB>> openAt(const std::filesystem::path& path, const LevelDB::Options& options) {
  leveldb::Options dbOptions;
  dbOptions.create_if_missing = true;
  if (options.ownerOnly) {
    if (fnd::Status made = fnd::files::createPrivateDirectory(path); !made)
      return fnd::Error{kDomain, 1, "Cannot open the database: " + made.error().message};
    dbOptions.env = OwnerOnlyEnv::shared();
  }
  leveldb::DB* raw = nullptr;
  leveldb::Status status = leveldb::DB::Open(dbOptions, path.string(), &raw);
  if (status.IsCorruption() && options.recreateIfCorrupt) {
    // It only caches: losing it costs a refetch, keeping it costs every read.
    leveldb::Status destroyed = leveldb::DestroyDB(path.string(), dbOptions);
    if (!destroyed.ok()) return dbError("Cannot remove the corrupt database " + path.string(), destroyed);
    status = leveldb::DB::Open(dbOptions, path.string(), &raw);
  }
  if (!status.ok()) return dbError("Cannot open the database " + path.string(), status);
  std::unique_ptr<leveldb::DB> db(raw);
  if (options.ownerOnly) {
    // The folder is owner-only already, so nobody else reached these files in the meantime.
    if (fnd::Status restricted = restrictExistingFiles(path); !restricted) return restricted.error();
  }
  return db;
}

fnd::Error closedError(const std::filesystem::path& path) {
  return fnd::Error{kDomain, 1, "The database " + path.string() + " could not be made anew after a removal"};
}

}  // namespace

void LevelDB::WriteBatch::put(std::string key, fnd::Value value) { ops_.push_back({std::move(key), std::move(value)}); }

void LevelDB::WriteBatch::remove(std::string key) { ops_.push_back({std::move(key), std::nullopt}); }

fnd::Result<std::shared_ptr<LevelDB>> LevelDB::open(std::string_view name, Options options) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos)
    return fnd::Error{kDomain, 1, "Bad database name \"" + std::string(name) + "\""};
  const std::filesystem::path path = fnd::Sandbox::library() / std::string(name);
  // What a removal left when it was interrupted; the next removal tries again if this fails.
  std::error_code ignored;
  std::filesystem::remove_all(asideOf(path), ignored);
  auto db = openAt(path, options);
  std::optional<std::filesystem::path> setAside;
  if (!db && options.setAsideIfCorrupt) {
    std::error_code ec;
    const bool notAFolder = std::filesystem::exists(path, ec) && !std::filesystem::is_directory(path, ec);
    if (db.error().code == 2 || notAFolder) {
      // Its records cannot be read any more; kept aside for inspection, never read again.
      const std::filesystem::path aside = corruptPathOf(path);
      std::filesystem::remove_all(aside, ec);
      std::filesystem::rename(path, aside, ec);
      if (ec) return fnd::Error{kDomain, 1, db.error().message + "; cannot move it aside: " + ec.message()};
      std::fprintf(stderr, "leveldb: %s; moved aside to %s and made anew\n", db.error().message.c_str(),
                   aside.string().c_str());
      setAside = aside;
      db = openAt(path, options);
    }
  }
  if (!db) return db.error();
  auto opened = std::shared_ptr<LevelDB>(new LevelDB(path, options, std::move(*db)));
  opened->setAside_ = std::move(setAside);
  return opened;
}

std::filesystem::path LevelDB::corruptPathOf(const std::filesystem::path& path) { return path.string() + ".corrupt"; }

LevelDB::LevelDB(std::filesystem::path path, Options options, std::unique_ptr<leveldb::DB> db)
    : path_(std::move(path)), options_(options), db_(std::move(db)) {}

LevelDB::~LevelDB() = default;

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
  leveldb::Status status = db_->Put(leveldb::WriteOptions(), slice(key), encode(value));
  if (!status.ok()) return dbError("Cannot store \"" + std::string(key) + "\"", status);
  return {};
}

fnd::Status LevelDB::remove(std::string_view key) {
  std::shared_lock lock(mutex_);
  if (!db_) return closedError(path_);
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
  leveldb::Status status = db_->Write(leveldb::WriteOptions(), &writes);
  if (!status.ok()) return dbError("Cannot write a batch", status);
  return {};
}

fnd::Status LevelDB::removeAll() {
  std::unique_lock lock(mutex_);
  const std::filesystem::path aside = asideOf(path_);
  std::error_code ec;
  std::filesystem::remove_all(aside, ec);
  if (ec) return fnd::Error{kDomain, 1, "Cannot delete " + aside.string() + ": " + ec.message()};
  db_.reset();  // closed, so the folder can move and a new database take its place
  std::filesystem::rename(path_, aside, ec);
  if (ec && ec != std::errc::no_such_file_or_directory) {  // none: an earlier remaking failed
    fnd::Error moved{kDomain, 1, "Cannot move " + path_.string() + " aside: " + ec.message()};
    if (auto kept = openAt(path_, options_)) db_ = std::move(*kept);
    return moved;
  }
  auto made = openAt(path_, options_);
  if (made) db_ = std::move(*made);
  std::filesystem::remove_all(aside, ec);
  if (!made) return made.error();
  if (ec) return fnd::Error{kDomain, 1, "Cannot delete " + aside.string() + ": " + ec.message()};
  return {};
}

}  // namespace net
