#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/result.h"
#include "platform/foundation/value.h"

namespace fnd {

// The app's preferences: a dictionary of keys to values (booleans, 64-bit integers, doubles,
// texts, binary data, and arrays and dictionaries of these), kept in one CBOR file.
//
// Changes live in memory and reach the file on `synchronize()`, a second after a change (on the
// main run loop, for instances held by a shared_ptr), when the instance is destroyed and when the environment is set up again (a reset of the world writes the old one out first).
// The file is replaced atomically (a temporary file in the same folder, flushed to disk, then
// renamed), so a crash leaves either the old or the new content. The file (0600) and its folder
// (0700) are owner-only: the preferences hold account state. A file that cannot be read or
// decoded is moved aside to "<file>.corrupt", the preferences start empty and `lastError()`
// says what happened. A write that fails keeps the changes in memory for the next attempt.
// Thread-safe: every method may be called from any thread.
class UserDefaults : public std::enable_shared_from_this<UserDefaults> {
 public:
  // The preferences of the current environment, in
  // <library>/Preferences/<bundle identifier, or "app">.defaults. Loaded on first use.
  static std::shared_ptr<UserDefaults> standard();

  // Preferences kept in `file` (need not exist yet). Reads it at once.
  explicit UserDefaults(std::filesystem::path file);
  // Writes unsaved changes; a failure here is lost with the object (call `synchronize` first to
  // see it).
  ~UserDefaults();
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  // Typed reads. Absent keys and values of another kind read as the neutral value.
  // A boolean, or a number read as "not zero"; false otherwise.
  bool boolForKey(const std::string& key) const;
  // An integer; a double is truncated toward zero (clamped to the 64-bit range, NaN as 0); a
  // boolean as 0 or 1; 0 otherwise.
  std::int64_t integerForKey(const std::string& key) const;
  // A number; a boolean as 0 or 1; 0 otherwise.
  double doubleForKey(const std::string& key) const;
  // A text; none otherwise.
  std::optional<std::string> stringForKey(const std::string& key) const;
  // Binary data; none otherwise.
  std::optional<Data> dataForKey(const std::string& key) const;
  // An array (as a Value holding it); none otherwise.
  std::optional<Value> arrayForKey(const std::string& key) const;
  // A dictionary (as a Value holding it); none otherwise.
  std::optional<Value> dictionaryForKey(const std::string& key) const;
  // The stored value, whatever its kind; null when absent.
  Value objectForKey(const std::string& key) const;
  // A copy of every key and value, as a dictionary.
  Value dictionaryRepresentation() const;

  // Typed writes. `setObject` with null removes the key.
  void setBool(const std::string& key, bool value);
  void setInteger(const std::string& key, std::int64_t value);
  void setDouble(const std::string& key, double value);
  void setObject(const std::string& key, Value value);
  void removeObjectForKey(const std::string& key);

  // Writes unsaved changes to the file now. True when the file holds every change made before
  // the call (also when there was nothing to write); false when writing failed, with the reason
  // in `lastError()`.
  bool synchronize();

  // Codes of the errors in `lastError()`, domain "fnd.UserDefaults".
  enum ErrorCode : long { corruptFile = 1, writeFailed = 2 };

  // The last failed write, else the problem met when loading (the file could not be read or
  // decoded and was moved aside), else none. A successful write clears a write failure.
  std::optional<Error> lastError() const;

  const std::filesystem::path& path() const { return path_; }

 private:
  void load();
  Status writeFile(const Value& contents) const;

  void changed();  // call with mutex_ held
  static constexpr double kAutosaveDelay = 1.0;

  const std::filesystem::path path_;
  mutable std::mutex mutex_;  // guards everything below except writeMutex_
  std::mutex writeMutex_;     // one writer of the file at a time
  Value values_ = Value::object();
  std::uint64_t changeCount_ = 0;  // bumped on each change
  std::uint64_t savedCount_ = 0;   // changeCount_ as last written
  bool saveScheduled_ = false;
  std::optional<Error> loadError_;
  std::optional<Error> writeError_;
};

}  // namespace fnd
