/*
 * Decides whether a request may leave the machine. refusedHost lets every URL through unless the
 * environment is loopback-only and the scheme is one sent over the network; then it accepts only
 * hosts that isLoopbackHost recognises from their text alone. That check accepts "::1",
 * "localhost" and names ending ".localhost" in any case, or a four-part decimal IPv4 address whose
 * first part is 127, so a refused host is turned away before any name lookup.
 */
#include "platform/net/reach.h"

#include <charconv>

#include "platform/foundation/environment.h"
#include "platform/net/url_error.h"

namespace net {

namespace {

// Folds only ASCII A-Z in `text`, so `lower` must already be lower-case, or it can never match.
bool equalsLower(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? char(text[i] - 'A' + 'a') : text[i];
    if (c != lower[i]) return false;
  }
  return true;
}

// "127.a.b.c" with four decimal parts up to 255.
bool isLoopbackIPv4(std::string_view host) {
  int parts = 0;
  int first = -1;
  while (!host.empty()) {
    const size_t dot = host.find('.');
    const std::string_view part = host.substr(0, dot);
    int value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    // Rejects empty parts ("127..0.1"), parts of more than three characters ("0127") and values
    // above 255; a leading-zero part such as "000" still passes.
    if (part.empty() || part.size() > 3 || error != std::errc() || end != part.data() + part.size() || value > 255)
      return false;
    if (first < 0) first = value;
    ++parts;
    // The last part has no dot after it, which ends the loop; "127.1" stops after two parts and
    // fails the count below.
    if (dot == std::string_view::npos) break;
    host.remove_prefix(dot + 1);
    if (host.empty()) return false;  // a trailing dot
  }
  return parts == 4 && first == 127;
}

bool goesOverTheNetwork(const std::string& scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp";
}

}  // namespace

bool isLoopbackHost(std::string_view host) {
  if (host == "::1" || equalsLower(host, "localhost")) return true;
  constexpr std::string_view kUnder = ".localhost";
  // Matches any casing of the suffix, for example "api.LOCALHOST".
  if (host.size() > kUnder.size() && equalsLower(host.substr(host.size() - kUnder.size()), kUnder)) return true;
  return isLoopbackIPv4(host);
}

std::optional<fnd::Error> refusedHost(const fnd::URL& url) {
  // Tests the environment first, so outside loopback-only runs no host is ever examined.
  if (!fnd::Environment::loopbackOnly() || !goesOverTheNetwork(url.scheme())) return std::nullopt;
  if (isLoopbackHost(url.host())) return std::nullopt;
  return urlError(urlerror::kNotConnectedToInternet,
                  "requests are kept to this machine; refused the host " + url.host() + " (" + url.scheme() + ")");
}

}  // namespace net
