#pragma once
// The settings a run against a given server reads: the settings file's, with every address the
// server stands in for pointed at it. One rule for the program's own development server and for
// one named with --server, written here so no screen or manager has to know which server it
// talks to.
#include <string>

#include "platform/foundation/result.h"
#include "platform/foundation/url.h"
#include "platform/foundation/value.h"

namespace kv {

// The server a run talks to.
struct ServerAddresses {
  // "http://127.0.0.1:8080": the product's API and its site (help, terms, phone login...).
  std::string origin;
  // A development server also stands in for the services outside the product: WeChat's user-info
  // API and the object store.
  bool development = false;
  // The object store's upload address and its buckets' ("{bucket}" for the name); development
  // servers only.
  std::string storageUploadURL;
  std::string bucketURL;
};

// "scheme://host[:port]" of `url` (an IPv6 host in brackets): the origin of a server named by it.
std::string serverOrigin(const fnd::URL& url);

// Whether a server named at `url` is taken for a development server. Only one on this machine's
// loopback is: a product server is never reached there, and the development server listens
// nowhere else (its buckets are served under "localhost" too).
bool isDevelopmentServer(const fnd::URL& url);

// `named` (the settings file's JSON object) for a run against `server`:
// - "server.scheme" and "server.host" become the server's: that is what naming a server means;
// - the product site's pages the app opens ("settings.helpURL", "settings.termsURL") are the
//   same paths on the server's site, as the phone login's and the invitation's already are;
// - on a development server, WeChat's user-info API ("wechat.apiBase") and the object store
//   ("storage.uploadURL", "storage.bucketURL") are the server's too.
// An address other than the server's own that `named` gives (a non-null value) stays as it is.
// Fails when `named` is not an object, or holds a group the rule writes into ("settings",
// "storage", ...) that is not one, or `server.origin` is no http(s) URL with a host.
fnd::Result<fnd::Value> settingsForServer(const fnd::Value& named, const ServerAddresses& server);

}  // namespace kv
