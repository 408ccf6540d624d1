#pragma once
#include <optional>
#include <string>

#include "platform/foundation/value.h"

namespace fnd {

// The app's configuration file (server, application id, signing secret, service keys): a JSON
// object read once per environment from `Environment::settingsFile()`, or taken as the
// environment gives it (`Environment::settingsText()`). Callers give the
// built-in default with every read, so a missing file or key falls back to it. Values may be
// secret: this class never logs them, and `error()` never quotes the file.
class Settings {
 public:
  // The settings of the current environment, loaded on first use.
  static const Settings& shared();

  // Loads from a file; a missing file gives empty settings, a malformed one empty settings
  // with `error()` set.
  static Settings load(const std::string& path);
  static Settings fromValue(Value root);

  // The text at a dotted path ("server.host"), or `fallback` when absent or not a text.
  std::string text(const std::string& path, const std::string& fallback) const;
  bool boolean(const std::string& path, bool fallback) const;
  std::optional<Value> value(const std::string& path) const;

  // Why the file could not be read, or empty.
  const std::string& error() const { return error_; }

 private:
  // Settings from the text a file at `path` holds; malformed text gives empty settings with
  // `error()` set.
  static Settings parse(const std::string& text, const std::string& path);

  Value root_ = Value::object();
  std::string error_;
};

}  // namespace fnd
