#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/settings.h"
#include "platform/foundation/value.h"

namespace kv {

// Which of the product's servers the app talks to, and the signing that proves a request
// comes from the app. The server, application id and signing secret come from the settings
// file, with built-in defaults of the same form.
class KVNetworkConfigManager {
 public:
  static std::shared_ptr<KVNetworkConfigManager> sharedManager();

  KVNetworkConfigManager();

  // YES selects the test server. Set before the first request object is made.
  bool testAPI() const { return testAPI_; }
  void setTestAPI(bool testAPI) { testAPI_ = testAPI; }

  // Whether the status-bar activity indicator follows the HTTP client's running requests;
  // setting switches the indicator at once.
  bool networkActivityIndicatorEnable() const { return indicatorEnabled_; }
  void setNetworkActivityIndicatorEnable(bool enable);

  // The site root of the selected server: scheme and host, no path, no trailing slash. The
  // test server's host is the production host with "test." in front.
  std::string baseURLString() const;
  // The site root of the production server, whichever server is selected: the pages that must
  // always be the product's own (the phone login) are built on it.
  std::string productionURLString() const;

  // A new dictionary: every entry of `parameters` (an object, or null for none) plus "appid",
  // "version" and "sign". The signature is the SHA-1 of
  // "<secret>&<sorted name=value entries joined by &>&<secret>" over the raw values.
  fnd::Value encryptParameters(const fnd::Value& parameters = fnd::Value()) const;

  const std::string& applicationId() const { return appId_; }

 private:
  bool testAPI_ = false;
  bool indicatorEnabled_ = false;
  std::string scheme_;
  std::string host_;
  std::string appId_;
  std::string secret_;
};

// The application id and signing secret a client and the server it talks to share.
struct SigningKeys {
  std::string appId;
  std::string secret;
};

// The keys in `settings` ("signing.appid", "signing.secret"), each falling back to its built-in
// default when absent.
SigningKeys signingKeys(const fnd::Settings& settings);

// The signature of a request's "name=value" entries (every parameter except "sign" itself):
// the entries sorted by plain byte order, joined by "&", wrapped as "<secret>&...&<secret>",
// and hashed with SHA-1 into 40 lower-case hexadecimal digits. The entries hold raw values,
// before any percent-encoding.
std::string signatureFor(std::vector<std::string> entries, const std::string& secret);

// A parameter value as the signature and the query string write it: texts unchanged, integers
// in plain decimal, booleans as 1 or 0, other numbers in their shortest decimal form.
std::string parameterText(const fnd::Value& value);

}  // namespace kv
