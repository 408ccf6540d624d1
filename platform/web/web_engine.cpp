/*
 * Holds the process-wide engine factory and website-data remover in function-local statics. When
 * either is unset, the default (BasicWebEngine) is used instead. Each setter registers one
 * environment reset hook that clears its slot back to empty. hostIsWithin matches a host to a site
 * by comparing a suffix at a dot boundary, ignoring ASCII case.
 */
#include "platform/web/web_engine.h"

#include <mutex>

#include "platform/foundation/environment.h"
#include "platform/ui/core/application.h"
#include "platform/web/basic_web_engine.h"

namespace ui {

namespace {

WebEngineFactory& factory() {
  static WebEngineFactory f;
  return f;
}

WebsiteDataRemover& remover() {
  static WebsiteDataRemover r;
  return r;
}

char lowerASCII(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lowerASCII(a[i]) != lowerASCII(b[i])) return false;
  return true;
}

}  // namespace

void openOutsideWebView(const fnd::URL& url) { Application::shared()->openURL(url.absoluteString()); }

bool loadsPageNavigation(const fnd::URL& url, bool byTap) {
  // A page address loads unless a tap led to a data: address; anything else never loads, and only
  // a tap to a non-javascript address is handed outside the web view.
  if (isPageAddress(url.absoluteString())) return !(byTap && url.scheme() == "data");
  if (byTap && url.scheme() != "javascript") openOutsideWebView(url);
  return false;
}

std::shared_ptr<WebEngine> makeWebEngine() {
  if (const auto& make = factory()) {
    // A factory that returns null also falls back to the default engine.
    if (auto engine = make()) return engine;
  }
  return std::make_shared<BasicWebEngine>();
}

void setWebEngineFactory(WebEngineFactory f) {
  static std::once_flag hooked;
  // call_once keeps repeated calls to the setter from adding another reset hook each time.
  std::call_once(hooked, [] { fnd::Environment::addResetHook([] { factory() = nullptr; }); });
  factory() = std::move(f);
}

void removeWebsiteData(const std::string& host, WebsiteDataDone done) {
  if (const auto& remove = remover()) return remove(host, std::move(done));
  BasicWebEngine::removeWebsiteData(host, std::move(done));
}

void setWebsiteDataRemover(WebsiteDataRemover r) {
  static std::once_flag hooked;
  std::call_once(hooked, [] { fnd::Environment::addResetHook([] { remover() = nullptr; }); });
  remover() = std::move(r);
}

bool hostIsWithin(std::string_view host, std::string_view site) {
  if (site.empty()) return false;
  if (equalIgnoringCase(host, site)) return true;
  // With site "example.com" (11 bytes), "a.example.com" (13) has '.' at index 1 and a matching
  // suffix, so it is within; "badexample.com" (14) has 'd' at index 2, so it is not. A site longer
  // than the host fails the size test.
  return host.size() > site.size() && host[host.size() - site.size() - 1] == '.' &&
         equalIgnoringCase(host.substr(host.size() - site.size()), site);
}

}  // namespace ui
