#pragma once
// What a request sends and what an answer brings back.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/url.h"

namespace net {

// Header fields in the order they were set or received. Names compare without regard to case.
using HeaderFields = std::vector<std::pair<std::string, std::string>>;

// One HTTP request. A plain value; any thread.
struct URLRequest {
  // A request's timeout when none is set: 60 s.
  static constexpr double kDefaultTimeout = 60.0;

  fnd::URL url;
  std::string method = "GET";
  HeaderFields headers;
  // The bytes sent as the body (a POST's form text); empty for none.
  std::string body;
  // Seconds the transfer may go without sending or receiving anything (waiting to connect
  // included) before it fails with a timeout; zero, negative or NaN means the default.
  double timeoutInterval = kDefaultTimeout;
  // The most body bytes the answer may bring (counted as received, after decompression); none
  // for no limit. A body that passes it is not read on: the transfer stops and fails with
  // kURLErrorDomain / kDataLengthExceedsMaximum, at once when the answer's Content-Length
  // already says it would.
  std::optional<std::uint64_t> maxBodySize;
  // Whether a redirect to what is no web address (a phone number, another app's address, a
  // file) ends the transfer with that redirect as the answer (its status and Location field),
  // for a caller that takes such an address on itself, as a web view hands a link's to the
  // phone. Otherwise such a redirect fails the transfer (kUnsupportedURL). Redirects to http(s)
  // addresses are followed either way.
  bool stopsAtRedirectOffTheWeb = false;

  // The value of the first header named `name` (any case), or none.
  std::optional<std::string> header(std::string_view name) const;
  // Sets the header `name`, replacing every earlier field of that name.
  void setHeader(const std::string& name, std::string value);
};

// One HTTP answer as it arrived. A plain value; any thread.
struct HTTPResponse {
  long statusCode = 0;
  // The URL that answered: the request's, or the last one after redirects.
  fnd::URL url;
  // The header fields of the final answer (not those of redirects or interim answers).
  HeaderFields headers;

  // The value of the first header named `name` (any case), or none.
  std::optional<std::string> header(std::string_view name) const;
  // The media type of the Content-Type header, lower-case and without parameters
  // ("application/json" for "Application/JSON; charset=utf-8"); none without that header.
  std::optional<std::string> mimeType() const;
};

}  // namespace net
