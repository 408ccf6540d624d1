/*
 * Builds requests from URL text, and strips a URL's fragment by cutting it from the absolute
 * string and parsing again.
 */
#include "platform/ui/web_request.h"

namespace ui {

std::optional<WebRequest> WebRequest::withURLString(const std::string& text) {
  auto url = fnd::URL::parse(text);
  if (!url) return std::nullopt;
  return WebRequest(*url);
}

fnd::URL urlWithoutFragment(const fnd::URL& url) {
  if (!url.fragment()) return url;
  std::string text = url.absoluteString();
  // For example, "a.html#top" is 10 characters; removing the 3-character fragment and the '#'
  // leaves "a.html".
  text.resize(text.size() - url.fragment()->size() - 1);
  auto parsed = fnd::URL::parse(text);
  return parsed ? *parsed : url;
}

}  // namespace ui
