/*
 * Holds the server choice and the signing keys, read once from the settings, and signs requests
 * with them. The constructor runs once through the singleton and copies the scheme, host, app id
 * and secret. `encryptParameters` turns each parameter into a name=value entry through
 * `parameterText`, adds appid and version to both the entries and the output, and hashes the
 * entries with `signatureFor`.
 */
#include "network/KVNetworkConfigManager.h"

#include <algorithm>
#include <charconv>

#include "platform/foundation/bundle.h"
#include "platform/foundation/digest.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/singleton.h"
#include "platform/net/activity_indicator.h"

namespace kv {
namespace {

// Built-in defaults, used when the settings file leaves a value out.
constexpr const char* kDefaultScheme = "https";
constexpr const char* kDefaultHost = "www.kavelin.com";
constexpr const char* kDefaultAppId = "kavelinapp20150";
constexpr const char* kDefaultSecret = "4dc410f6f843fdabbecd4014b7173e823bc27a50";

}  // namespace

std::shared_ptr<KVNetworkConfigManager> KVNetworkConfigManager::sharedManager() {
  return fnd::Singleton<KVNetworkConfigManager>::get();
}

KVNetworkConfigManager::KVNetworkConfigManager() {
  const auto& settings = fnd::Settings::shared();
  scheme_ = settings.text("server.scheme", kDefaultScheme);
  host_ = settings.text("server.host", kDefaultHost);
  SigningKeys keys = signingKeys(settings);
  appId_ = std::move(keys.appId);
  secret_ = std::move(keys.secret);
}

SigningKeys signingKeys(const fnd::Settings& settings) {
  return {settings.text("signing.appid", kDefaultAppId), settings.text("signing.secret", kDefaultSecret)};
}

std::string signatureFor(std::vector<std::string> entries, const std::string& secret) {
  // Byte order of UTF-8 is code-point order: plain, case-sensitive, no locale.
  std::sort(entries.begin(), entries.end());
  std::string joined;
  for (const auto& e : entries) {
    // The "&" goes only between entries, so {"b=2","a=1"} sorts and joins to "a=1&b=2".
    if (!joined.empty()) joined += '&';
    joined += e;
  }
  // With entries {"b=2","a=1"} and secret S, the text hashed is "S&a=1&b=2&S".
  return fnd::sha1Hex(secret + "&" + joined + "&" + secret);
}

void KVNetworkConfigManager::setNetworkActivityIndicatorEnable(bool enable) {
  indicatorEnabled_ = enable;
  // The flag is stored here and also pushed to the shared indicator, so the getter reports what
  // the indicator was last told.
  net::NetworkActivityIndicator::shared()->setEnabled(enable);
}

std::string KVNetworkConfigManager::baseURLString() const {
  return scheme_ + "://" + (testAPI_ ? "test." + host_ : host_);
}

std::string KVNetworkConfigManager::productionURLString() const { return scheme_ + "://" + host_; }

std::string parameterText(const fnd::Value& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
  if (value.is_number_integer()) return value.dump();
  if (value.is_number_float()) {
    double d = value.get<double>();
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
    // `to_chars` without a format writes the shortest text that reads back to the same double (0.5
    // gives "0.5"); `dump` is used only if the buffer is too small.
    return ec == std::errc() ? std::string(buf, end) : value.dump();
  }
  // A null value signs as empty text, so {"a": null} gives the entry "a=".
  if (value.is_null()) return "";
  // Arrays and objects sign as their JSON text.
  return value.dump();
}

fnd::Value KVNetworkConfigManager::encryptParameters(const fnd::Value& parameters) const {
  fnd::Value output = parameters.is_object() ? parameters : fnd::Value::object();
  const std::string version = fnd::Bundle::main().infoText("CFBundleVersion");

  std::vector<std::string> entries;
  for (auto it = output.begin(); it != output.end(); ++it)
    entries.push_back(it.key() + "=" + parameterText(it.value()));
  entries.push_back("appid=" + appId_);
  entries.push_back("version=" + version);
  // These are written after the loop, so they reach the output even when `parameters` was null or
  // not an object.
  output["appid"] = appId_;
  output["version"] = version;
  output["sign"] = signatureFor(std::move(entries), secret_);
  return output;
}

}  // namespace kv
