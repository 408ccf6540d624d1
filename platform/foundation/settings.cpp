/*
 * Builds the app's JSON settings for the shared instance from text the environment supplies, or
 * else from the settings file, and answers lookups by dotted paths into the root object.
 */
#include "platform/foundation/settings.h"

#include <fstream>
#include <sstream>

#include "platform/foundation/environment.h"
#include "platform/foundation/singleton.h"

namespace fnd {

const Settings& Settings::shared() {
  return *Singleton<Settings>::get([] {
    const std::string path = Environment::settingsFile().string();
    if (auto given = Environment::settingsText()) return std::make_shared<Settings>(parse(*given, path));
    return std::make_shared<Settings>(load(path));
  });
}

Settings Settings::load(const std::string& path) {
  // No path, or a file that cannot be opened, gives empty settings with no error; only text that
  // is not a JSON object records one.
  if (path.empty()) return Settings();
  std::ifstream in(path, std::ios::binary);
  if (!in) return Settings();
  std::stringstream buf;
  buf << in.rdbuf();
  return parse(buf.str(), path);
}

Settings Settings::parse(const std::string& text, const std::string& path) {
  Settings s;
  // With exceptions off, invalid JSON comes back as a discarded value, checked next.
  Value root = Value::parse(text, nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded() || !root.is_object()) {
    s.error_ = "settings file " + path + " is not a JSON object";
    return s;
  }
  s.root_ = std::move(root);
  return s;
}

Settings Settings::fromValue(Value root) {
  Settings s;
  // A root that is not an object is dropped silently, leaving empty settings.
  if (root.is_object()) s.root_ = std::move(root);
  return s;
}

std::optional<Value> Settings::value(const std::string& path) const {
  const Value* node = &root_;
  size_t start = 0;
  // Each dot-separated segment descends one level: "ui.theme" finds root["ui"]["theme"]; an empty
  // segment, as in "a..b", looks up the key "".
  while (start <= path.size()) {
    size_t dot = path.find('.', start);
    std::string key = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (!node->is_object()) return std::nullopt;
    auto it = node->find(key);
    if (it == node->end()) return std::nullopt;
    node = &*it;
    if (dot == std::string::npos) return *node;
    start = dot + 1;
  }
  return std::nullopt;
}

std::string Settings::text(const std::string& path, const std::string& fallback) const {
  auto v = value(path);
  // Only a JSON string counts; a number or null gives the fallback, just as boolean() takes only
  // true JSON booleans.
  return v && v->is_string() ? v->get<std::string>() : fallback;
}

bool Settings::boolean(const std::string& path, bool fallback) const {
  auto v = value(path);
  return v && v->is_boolean() ? v->get<bool>() : fallback;
}

}  // namespace fnd
