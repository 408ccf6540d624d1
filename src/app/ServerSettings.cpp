#include "app/ServerSettings.h"

#include <vector>

#include "platform/net/reach.h"
#include "settings/SettingViewController.h"

namespace kv {
namespace {

fnd::Error problem(const std::string& message) { return fnd::Error{"kavelin", 1, message}; }

// An address the rule writes: a key of a group ("settings" and "helpURL").
struct Address {
  const char* group;
  const char* key;
  std::string value;
};

// "host[:port]" of `url`, an IPv6 host in brackets.
std::string authorityOf(const fnd::URL& url) {
  const bool ipv6 = url.host().find(':') != std::string::npos;
  std::string authority = ipv6 ? "[" + url.host() + "]" : url.host();
  if (url.port()) authority += ":" + std::to_string(*url.port());
  return authority;
}

// The product site's page at `address` (its path and query), on the site at `origin`.
std::string onSite(const std::string& origin, const char* address) {
  auto page = fnd::URL::parse(address);
  if (!page) return origin;
  return origin + page->path() + (page->query() ? "?" + *page->query() : "");
}

// The group `name` of `root`, made when absent; none when it is there but no object.
fnd::Value* group(fnd::Value& root, const char* name) {
  fnd::Value& found = root[name];
  if (found.is_null()) found = fnd::Value::object();
  return found.is_object() ? &found : nullptr;
}

}  // namespace

std::string serverOrigin(const fnd::URL& url) { return url.scheme() + "://" + authorityOf(url); }

bool isDevelopmentServer(const fnd::URL& url) { return net::isLoopbackHost(url.host()); }

fnd::Result<fnd::Value> settingsForServer(const fnd::Value& named, const ServerAddresses& server) {
  if (!named.is_object()) return problem("the settings file is not a JSON object");
  auto url = fnd::URL::parse(server.origin);
  if (!url || (url->scheme() != "http" && url->scheme() != "https") || url->host().empty())
    return problem("the server " + server.origin + " is no http or https address");
  const std::string authority = authorityOf(*url);
  const std::string origin = url->scheme() + "://" + authority;

  fnd::Value root = named;
  fnd::Value* serverGroup = group(root, "server");
  if (!serverGroup) return problem("the settings' \"server\" is not an object");
  (*serverGroup)["scheme"] = url->scheme();
  (*serverGroup)["host"] = authority;

  std::vector<Address> addresses = {
      {"settings", "helpURL", onSite(origin, SettingViewController::kDefaultHelpURL)},
      {"settings", "termsURL", onSite(origin, SettingViewController::kDefaultTermsURL)},
  };
  if (server.development) {
    addresses.push_back({"wechat", "apiBase", origin});
    if (!server.storageUploadURL.empty()) addresses.push_back({"storage", "uploadURL", server.storageUploadURL});
    if (!server.bucketURL.empty()) addresses.push_back({"storage", "bucketURL", server.bucketURL});
  }
  for (const Address& address : addresses) {
    fnd::Value* into = group(root, address.group);
    if (!into) return problem(std::string("the settings' \"") + address.group + "\" is not an object");
    // What the person's own settings name is what they want, whatever the server.
    if (auto it = into->find(address.key); it != into->end() && !it->is_null()) continue;
    (*into)[address.key] = address.value;
  }
  return root;
}

}  // namespace kv
