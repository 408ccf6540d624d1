#include "platform/web/web_request.h"

#include "platform/net/url_error.h"

namespace ui {

namespace fs = std::filesystem;

namespace {

// Whether `target` lies inside the folder `root` (both already canonical).
bool isInside(const fs::path& root, const fs::path& target) {
  if (root.empty()) return false;
  const fs::path rel = target.lexically_relative(root);
  return !rel.empty() && *rel.begin() != ".." && rel != ".";
}

}  // namespace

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
  return parsed ? *parsed : url;
}

fnd::Result<fs::path> pageFilePath(const fnd::URL& url, const fs::path& bundle) {
  if (!url.host().empty() && url.host() != "localhost")
    return net::urlError(net::urlerror::kUnsupportedURL, "file URL on another host: " + url.absoluteString());
  auto decoded = fnd::percentDecode(url.path());
  if (!decoded || decoded->find('\0') != std::string::npos || decoded->empty())
    return net::urlError(net::urlerror::kBadURL, "bad file URL: " + url.absoluteString());
  std::error_code ec;
  const fs::path root = fs::weakly_canonical(bundle, ec);
  const fs::path target = fs::weakly_canonical(fs::path(*decoded), ec);
  if (ec || !isInside(root, target))
    return net::urlError(net::urlerror::kNoPermissionsToReadFile,
                         "refused a file outside the application bundle: " + url.absoluteString());
  return target;
}

}  // namespace ui
