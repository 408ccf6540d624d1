/*
 * Reads the outside services' keys, the crash reporter's key and the social redirect address from
 * the shared settings by name. When a setting is absent, it falls back to a built-in value. The
 * production and test key sets differ only in which built-in set and which settings prefix they
 * use.
 */
#include "Managers/AppConstants.h"

#include "platform/foundation/settings.h"

namespace kv {

namespace {

// Built-in defaults, the same values the shipped settings file holds.
const ServiceKeys kProduction{"f9d242a9c5f779757b407aed",
                              "806047153",
                              "03e08ec755024f095aa3dd252def3f91",
                              "wxa7465044c083efdb",
                              "ea1fb41d62e36972988bb76ae261ea9f",
                              "szlrsyxf58evyet4wra6c0f378bfj8kfm5nu9kbu08wtqsx6",
                              "q8gts8yssye4ey8wr78py02698bg5jn1kfp98vhtggkeambc"};
const ServiceKeys kTest{"f90a90425715005dcccce5f9",
                        "4664682768",
                        "G2C6bBi42LlKqk6f",
                        "wxaff1b280eeebdf3f",
                        "006307e0f37fa4d35b3562d8414dbecc",
                        "z31m54jy390ksy0jjfuewhi3n2ae9j4uoawesn49vt04tb7v",
                        "5j837kxbigb7pq5ybdvscbk5hl5p8ruxyft6sofas6nm4rde"};

}  // namespace

// `test` picks both the fallback set and the settings prefix together, so the two always refer to
// one environment. For example, `test` true looks up "services.test.qqAppId" and falls back to
// kTest's qqAppId.
ServiceKeys serviceKeys(bool test) {
  const auto& settings = fnd::Settings::shared();
  const ServiceKeys& fallback = test ? kTest : kProduction;
  const std::string base = test ? "services.test." : "services.production.";
  // The braces fill ServiceKeys in field order, so these lookups must stay in the struct's
  // declaration order. Swapping two of them would put one key in another's slot without any
  // compile error.
  return {settings.text(base + "appKey", fallback.appKey),
          settings.text(base + "qqAppId", fallback.qqAppId),
          settings.text(base + "qqAppKey", fallback.qqAppKey),
          settings.text(base + "wechatAppId", fallback.wechatAppId),
          settings.text(base + "wechatAppSecret", fallback.wechatAppSecret),
          settings.text(base + "pushApplicationId", fallback.pushApplicationId),
          settings.text(base + "pushClientKey", fallback.pushClientKey)};
}

// The built-in key is returned when the setting is absent.
std::string crashReporterApiKey() {
  return fnd::Settings::shared().text("services.crashReporterKey", "cdfaad8e5388c17393adeb43097f4dcedfec3269");
}

// The built-in address is returned when the setting is absent.
std::string socialRedirectURL() {
  return fnd::Settings::shared().text("services.redirectURL", "https://www.kavelin.com");
}

}  // namespace kv
