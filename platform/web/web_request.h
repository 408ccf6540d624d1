#pragma once
// What a web view is asked to load, and why a navigation happens.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/result.h"
#include "platform/foundation/url.h"

namespace ui {

// Where a page load may take its answer from. Only http and https answers are cached (see
// WebCache); files and HTML strings are always read afresh.
enum class URLRequestCachePolicy {
  // From the network, keeping the answer in the cache. Answers carry no freshness rules here,
  // so this loads like ReloadIgnoringLocalCacheData.
  UseProtocolCachePolicy,
  // From the network whatever the cache holds, keeping the answer in the cache.
  ReloadIgnoringLocalCacheData,
  // The cached answer when there is one, else from the network.
  ReturnCacheDataElseLoad,
  // The cached answer only; the load fails (kResourceUnavailable) when there is none.
  ReturnCacheDataDontLoad,
};

// Why a navigation is starting, as the web view's delegate is told.
enum class WebNavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

// A page request: the URL (a fragment is kept for the page, never sent), the cache policy and
// the timeout. A plain value; any thread.
struct WebRequest {
  static constexpr double kDefaultTimeout = 60.0;

  WebRequest() = default;
  explicit WebRequest(fnd::URL url, URLRequestCachePolicy policy = URLRequestCachePolicy::UseProtocolCachePolicy,
                      double timeout = kDefaultTimeout)
      : url(std::move(url)), cachePolicy(policy), timeoutInterval(timeout) {}

  // A request for the URL text `text`, or none when it does not parse.
  static std::optional<WebRequest> withURLString(const std::string& text);

  fnd::URL url;
  URLRequestCachePolicy cachePolicy = URLRequestCachePolicy::UseProtocolCachePolicy;
  // Seconds an http(s) transfer may stay silent before it fails with a timeout.
  double timeoutInterval = kDefaultTimeout;
};

// Whether a web view shows pages from `address`: http, https, file, about, blob and data
// addresses. The others (tel:, mailto:, another app's address, the app's own) are no pages but
// the phone's to open (loadsPageNavigation). A text without a scheme counts as a page's. Any
// thread; written out here for the WebKit module, which links none of the app's libraries.
inline bool isPageAddress(std::string_view address) {
  const size_t colon = address.find(':');
  if (colon == std::string_view::npos) return true;
  std::string scheme(address.substr(0, colon));
  for (char& c : scheme)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  for (const char* page : {"http", "https", "file", "about", "blob", "data"})
    if (scheme == page) return true;
  return false;
}

// `url` without its fragment. Any thread.
fnd::URL urlWithoutFragment(const fnd::URL& url);

// Why no page may be loaded from `url`: an http(s) address on a port browsers keep pages off
// (mail, name service, file sharing and the like), refused by every engine alike
// (kCannotConnectToHost). None otherwise. Any thread.
std::optional<fnd::Error> refusedPort(const fnd::URL& url);

// The file a page may show for the file URL `url`: pages read the application's own resources
// (the folder `bundle`) and nothing else on the device. The canonical path (which may not
// exist), or a URL error: another host (kUnsupportedURL), a path that does not decode
// (kBadURL), a file outside the bundle (kNoPermissionsToReadFile). Any thread.
fnd::Result<std::filesystem::path> pageFilePath(const fnd::URL& url, const std::filesystem::path& bundle);

}  // namespace ui
