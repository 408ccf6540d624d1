/*
 * Checks and reshapes the addresses a web view is asked to load. It builds requests from URL text,
 * strips fragments, refuses http(s) URLs whose port is in a fixed table, and maps file URLs to
 * paths that must lie inside a given bundle folder. The functions share no state and may be called
 * in any order.
 */
#include "platform/web/web_request.h"

#include "platform/net/url_error.h"

namespace ui {

namespace fs = std::filesystem;

namespace {

// Whether `target` lies inside the folder `root` (both already canonical).
bool isInside(const fs::path& root, const fs::path& target) {
  // An empty root admits nothing, so every file is refused.
  if (root.empty()) return false;
  // With root /app: /app/www/a.html gives www/a.html and is inside; /etc/x gives ../etc/x and is
  // refused; /app itself gives . and is refused. Paths with different roots give an empty result,
  // which is also refused.
  const fs::path rel = target.lexically_relative(root);
  return !rel.empty() && *rel.begin() != ".." && rel != ".";
}

// The ports of other protocols that browsers never let a page use.
constexpr int kBlockedPorts[] = {1,    7,    9,    11,   13,   15,   17,   19,   20,   21,   22,   23,   25,   37,
                                 42,   43,   53,   69,   77,   79,   87,   95,   101,  102,  103,  104,  109,  110,
                                 111,  113,  115,  117,  119,  123,  135,  137,  139,  143,  161,  179,  389,  427,
                                 465,  512,  513,  514,  515,  526,  530,  531,  532,  540,  548,  554,  556,  563,
                                 587,  601,  636,  989,  990,  993,  995,  1719, 1720, 1723, 2049, 3659, 4045, 5060,
                                 5061, 6000, 6566, 6665, 6666, 6667, 6668, 6669, 6697, 10080};

}  // namespace

std::optional<fnd::Error> refusedPort(const fnd::URL& url) {
  // Only a port written in the URL counts, so an http URL without one is never refused here.
  if (!url.port() || (url.scheme() != "http" && url.scheme() != "https")) return std::nullopt;
  for (int port : kBlockedPorts)
    if (*url.port() == port)
      return net::urlError(net::urlerror::kCannotConnectToHost,
                           "pages may not use port " + std::to_string(port) + ": " + url.absoluteString());
  return std::nullopt;
}

std::optional<WebRequest> WebRequest::withURLString(const std::string& text) {
  auto url = fnd::URL::parse(text);
  if (!url) return std::nullopt;
  return WebRequest(*url);
}

fnd::URL urlWithoutFragment(const fnd::URL& url) {
  if (!url.fragment()) return url;
  std::string text = url.absoluteString();
  text.resize(text.size() - url.fragment()->size() - 1);
  auto parsed = fnd::URL::parse(text);
  // If the shortened text does not parse, the URL comes back unchanged, fragment included.
  return parsed ? *parsed : url;
}

fnd::Result<fs::path> pageFilePath(const fnd::URL& url, const fs::path& bundle) {
  if (!url.host().empty() && url.host() != "localhost")
    return net::urlError(net::urlerror::kUnsupportedURL, "file URL on another host: " + url.absoluteString());
  auto decoded = fnd::percentDecode(url.path());
  if (!decoded || decoded->find('\0') != std::string::npos || decoded->empty())
    return net::urlError(net::urlerror::kBadURL, "bad file URL: " + url.absoluteString());
  std::error_code ec;
  // Both paths are made canonical before the comparison, so .. segments cannot carry the target
  // out of the bundle.
  const fs::path root = fs::weakly_canonical(bundle, ec);
  const fs::path target = fs::weakly_canonical(fs::path(*decoded), ec);
  if (ec || !isInside(root, target))
    return net::urlError(net::urlerror::kNoPermissionsToReadFile,
                         "refused a file outside the application bundle: " + url.absoluteString());
  return target;
}

}  // namespace ui
