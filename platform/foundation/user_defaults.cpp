/*
 * Keeps preferences in memory as one Value object, read from a CBOR file when constructed and
 * written back to it whole. Setters change the object under mutex_, raise a change counter and
 * post one delayed save to the main run loop. synchronize writes only when the counter differs
 * from the last saved count; the destructor and the environment-reset hook call it too. The
 * standard instance comes from Singleton and is also held weakly here, so the reset hook can flush
 * it. Typed getters convert between booleans and numbers, and give 0, false or none for a missing
 * or mismatched key.
 */
#include "platform/foundation/user_defaults.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

#include "platform/foundation/bundle.h"
#include "platform/foundation/environment.h"
#include "platform/foundation/files.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/singleton.h"

namespace fnd {
namespace {

constexpr const char* kDomain = "fnd.UserDefaults";

Error writeError(const std::string& what, int err) {
  return Error{kDomain, UserDefaults::writeFailed, what + ": " + std::strerror(err)};
}

// The standard instance, remembered weakly so an environment reset can write it out even when
// someone still holds it (the singleton only drops its own reference).
struct StandardState {
  std::mutex mutex;
  std::weak_ptr<UserDefaults> instance;
};

StandardState& standardState() {
  static StandardState s;
  return s;
}

}  // namespace

std::shared_ptr<UserDefaults> UserDefaults::standard() {
  return Singleton<UserDefaults>::get([] {
    static std::once_flag hooked;
    // The hook is added once per process, not once per instance; each reset flushes whichever
    // standard instance was made last.
    std::call_once(hooked, [] {
      Environment::addResetHook([] {
        std::shared_ptr<UserDefaults> old;
        {
          std::lock_guard lock(standardState().mutex);
          // lock() takes a strong reference, so synchronize can run after this mutex is released.
          old = standardState().instance.lock();
          standardState().instance.reset();
        }
        if (old) old->synchronize();
      });
    });
    std::string id = Bundle::main().infoText("CFBundleIdentifier");
    if (id.empty()) id = "app";
    // An empty bundle identifier gives the file "app.defaults" under the library's Preferences
    // folder.
    auto made = std::make_shared<UserDefaults>(Sandbox::library() / "Preferences" / (id + ".defaults"));
    std::lock_guard lock(standardState().mutex);
    standardState().instance = made;
    return made;
  });
}

// Loading happens at once and never throws; problems are kept in loadError_ for lastError.
UserDefaults::UserDefaults(std::filesystem::path file) : path_(std::move(file)) { load(); }

// Unsaved changes are written here; the result of synchronize is not checked.
UserDefaults::~UserDefaults() { synchronize(); }

void UserDefaults::load() {
  std::error_code ec;
  // symlink_status counts a dangling link as present, so it is treated as a bad file rather than a
  // first launch.
  auto status = std::filesystem::symlink_status(path_, ec);
  if (status.type() == std::filesystem::file_type::not_found) return;  // first launch

  std::string problem;
  std::ifstream in(path_, std::ios::binary);
  std::vector<std::uint8_t> bytes;
  if (!in) {
    problem = "cannot be opened";
  } else {
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) problem = "cannot be read";
  }
  if (problem.empty()) {
    Value decoded;
    try {
      // With exceptions off, a failed decode gives a discarded value. That value is not an object,
      // so it lands in the corrupt-file path. The catch handles anything thrown all the same.
      decoded = Value::from_cbor(bytes, /*strict=*/true, /*allow_exceptions=*/false, Value::cbor_tag_handler_t::store);
    } catch (const std::exception&) {
      decoded = Value(Value::value_t::discarded);
    }
    // Only an object is accepted at the top level; well-formed CBOR holding an array still counts
    // as invalid.
    if (decoded.is_object()) {
      values_ = std::move(decoded);
      return;
    }
    problem = "is not a valid preferences file";
  }

  // Keep the bad file for inspection and start empty; the next write creates a fresh one.
  auto aside = path_;
  aside += ".corrupt";
  std::filesystem::rename(path_, aside, ec);
  std::string message = "preferences file " + path_.string() + " " + problem;
  // The message names the file and says whether the move worked; it never quotes the file's
  // contents.
  message += ec ? "; moving it aside failed: " + ec.message() : "; moved to " + aside.string() + ", starting empty";
  loadError_ = Error{kDomain, corruptFile, message};
}

bool UserDefaults::boolForKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return false;
  if (it->is_boolean()) return it->get<bool>();
  // Any nonzero number reads as true; strings and containers read as false.
  if (it->is_number_integer()) return it->get<std::int64_t>() != 0;
  if (it->is_number_unsigned()) return it->get<std::uint64_t>() != 0;
  if (it->is_number_float()) return it->get<double>() != 0.0;
  return false;
}

std::int64_t UserDefaults::integerForKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return 0;
  if (it->is_boolean()) return it->get<bool>() ? 1 : 0;
  // Unsigned values are tested before the signed branch, so values above INT64_MAX clamp instead
  // of wrapping: 2^64 - 1 gives INT64_MAX.
  if (it->is_number_unsigned()) {
    auto u = it->get<std::uint64_t>();
    constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return u > max ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(u);
  }
  if (it->is_number_integer()) return it->get<std::int64_t>();
  if (it->is_number_float()) {
    // trunc rounds toward zero: 2.9 gives 2, and -2.9 gives -2. Infinities clamp through the
    // comparisons below.
    double d = std::trunc(it->get<double>());
    if (std::isnan(d)) return 0;
    // 2^63 is exact as a double; anything at or beyond it does not fit.
    if (d >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    // -2^63 itself fits, so only values below it clamp.
    if (d < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
  }
  return 0;
}

double UserDefaults::doubleForKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return 0;
  if (it->is_boolean()) return it->get<bool>() ? 1 : 0;
  // Integers and floats alike are converted to double.
  if (it->is_number()) return it->get<double>();
  return 0;
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  // Unlike the number getters, the typed object getters never convert; a mismatched type gives
  // none.
  if (it == values_.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<Data> UserDefaults::dataForKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end() || !it->is_binary()) return std::nullopt;
  return it->get_binary();
}

std::optional<Value> UserDefaults::arrayForKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end() || !it->is_array()) return std::nullopt;
  return *it;
}

std::optional<Value> UserDefaults::dictionaryForKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end() || !it->is_object()) return std::nullopt;
  return *it;
}

Value UserDefaults::objectForKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  return it == values_.end() ? Value() : *it;
}

Value UserDefaults::dictionaryRepresentation() const {
  std::lock_guard lock(mutex_);
  return values_;
}

void UserDefaults::setBool(const std::string& key, bool value) { setObject(key, Value(value)); }

void UserDefaults::setInteger(const std::string& key, std::int64_t value) { setObject(key, Value(value)); }

void UserDefaults::setDouble(const std::string& key, double value) { setObject(key, Value(value)); }

void UserDefaults::setObject(const std::string& key, Value value) {
  // Storing null means removing the key, so no null is ever kept.
  if (value.is_null()) {
    removeObjectForKey(key);
    return;
  }
  std::lock_guard lock(mutex_);
  values_[key] = std::move(value);
  changed();
}

void UserDefaults::removeObjectForKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  // Only a real removal counts as a change; removing a missing key schedules no save.
  if (values_.erase(key) > 0) changed();
}

void UserDefaults::changed() {
  // Callers hold mutex_, which guards changeCount_ and saveScheduled_ here.
  ++changeCount_;
  // Like the phone, save on our own shortly after a change, so a process that is killed later
  // keeps it. Only instances owned by a shared_ptr can be called back safely.
  if (saveScheduled_) return;
  std::weak_ptr<UserDefaults> weak = weak_from_this();
  // An instance not owned by a shared_ptr gets no autosave; its changes are written only by
  // synchronize or its destructor.
  if (weak.expired()) return;
  // At most one save is pending. Later changes made within the delay are written by that same
  // save.
  saveScheduled_ = true;
  RunLoop::main().postDelayed(kAutosaveDelay, [weak] {
    if (auto self = weak.lock()) {
      {
        std::lock_guard lock(self->mutex_);
        // The flag is cleared first, so a change made during the write schedules another save.
        // mutex_ is released before synchronize, which locks it again.
        self->saveScheduled_ = false;
      }
      self->synchronize();
    }
  });
}

bool UserDefaults::synchronize() {
  // writeMutex_ keeps one write at a time. mutex_ is held only to take the snapshot and to record
  // the outcome, so getters and setters do not wait on disk I/O.
  std::lock_guard writing(writeMutex_);
  Value contents;
  std::uint64_t count = 0;
  {
    std::lock_guard lock(mutex_);
    // When nothing has changed since the last save, success is reported without touching the disk.
    if (changeCount_ == savedCount_) return true;
    contents = values_;
    count = changeCount_;
  }
  Status status = writeFile(contents);
  std::lock_guard lock(mutex_);
  if (!status) {
    // On failure savedCount_ stays behind, so the next synchronize tries the write again.
    writeError_ = status.error();
    return false;
  }
  savedCount_ = std::max(savedCount_, count);  // a later writer may have saved more already
  writeError_.reset();
  return true;
}

std::optional<Error> UserDefaults::lastError() const {
  std::lock_guard lock(mutex_);
  // A write error hides the load error. A later successful write clears it, and the load error
  // shows again.
  return writeError_ ? writeError_ : loadError_;
}

Status UserDefaults::writeFile(const Value& contents) const {
  std::vector<std::uint8_t> bytes = Value::to_cbor(contents);

  // The preferences hold the account's state: their folder and file are owner-only.
  auto dir = path_.parent_path();
  if (!dir.empty()) {
    if (Status made = files::createPrivateDirectory(dir); !made)
      return Error{kDomain, writeFailed, made.error().message};
  }

  // A unique temporary name, so two instances on one file never share it.
  static std::atomic<unsigned> serial{0};
  auto temp = path_;
  // The name is the process ID plus a per-process counter. O_EXCL below also refuses a name that
  // already exists.
  temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++serial);

  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return writeError("cannot create " + temp.string(), errno);
  // errno is saved before close and unlink can change it. The temporary file is closed if still
  // open, then removed.
  auto fail = [&](const std::string& what) {
    int err = errno;
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    return writeError(what, err);
  };

  const std::uint8_t* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      // An interrupted write is retried, and a partial write moves p on and writes the rest.
      if (errno == EINTR) continue;
      return fail("cannot write " + temp.string());
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // The data reaches the disk before the rename, so the final name never points at a file whose
  // contents were lost in a crash.
  if (::fsync(fd) != 0) return fail("cannot flush " + temp.string());
  int closed = ::close(fd);
  // fd is set to -1 so that fail does not close it a second time.
  fd = -1;
  if (closed != 0) return fail("cannot close " + temp.string());
  // rename replaces path_ in one step, so a reader sees the old file or the new one, never a
  // partial write.
  if (::rename(temp.c_str(), path_.c_str()) != 0) return fail("cannot replace " + path_.string());

  // Make the rename itself durable; the new content is already in place if this fails.
  int dirFd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Failures to open or sync the folder are ignored, and the call still succeeds.
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return Status::success();
}

}  // namespace fnd
