#pragma once
// Which hosts requests may go to. Everywhere, unless the process is kept to its own machine
// (fnd::Environment::setLoopbackOnly, which test environments set): every layer that sends
// requests (the HTTP client, the web engines) asks here first, so a request for another host
// fails at once with an error naming it, before its name is looked up.
#include <optional>
#include <string_view>

#include "platform/foundation/result.h"
#include "platform/foundation/url.h"

namespace net {

// Whether `host` (a URL's host, an IPv6 address without brackets) is this machine without a
// name lookup: an IPv4 address in 127.0.0.0/8, "::1", or "localhost" and the names under it,
// which resolve to the machine by definition. Any thread.
bool isLoopbackHost(std::string_view host);

// Why a request for `url` may not be sent: while the process is kept to its own machine, a URL
// of the web (http, https, ws, wss, ftp) whose host is not a loopback one
// (kNotConnectedToInternet, its message naming the host). None when it may be sent, and always
// for other schemes (file, about, data, the app's own). Any thread.
std::optional<fnd::Error> refusedHost(const fnd::URL& url);

}  // namespace net
