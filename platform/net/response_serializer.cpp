/*
 * Turns an arrived answer into a JSON object and an error. serialize first calls validate, which
 * refuses by status and then by the content type of a non-empty body. A status error still lets a
 * body of an accepted type be parsed, so the caller can get both the error and the JSON. Parsing
 * throws nothing; a body that fails to parse, or whose top level is a scalar, becomes a
 * JSON-reading error unless an error is already set.
 */
#include "platform/net/response_serializer.h"

#include <algorithm>

#include "platform/net/url_error.h"

namespace net {

namespace {

bool blank(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// An empty body also counts, because all_of over nothing is true.
bool onlyBlanks(const fnd::Data& body) { return std::ranges::all_of(body, blank); }

}  // namespace

const std::set<std::string>& JSONResponseSerializer::acceptableContentTypes() {
  // A function-local static is built once, even when first reached from several threads.
  static const std::set<std::string> types{"application/json", "text/json", "text/javascript"};
  return types;
}

std::optional<fnd::Error> JSONResponseSerializer::validate(const HTTPResponse& response, const fnd::Data& body) const {
  if (!acceptsStatusCode(response.statusCode))
    return urlError(urlerror::kBadServerResponse,
                    "Request failed with HTTP status " + std::to_string(response.statusCode));
  // An empty body skips the type check, so a 204 without a Content-Type passes. A blank-only body
  // is still checked.
  if (!body.empty()) {
    auto type = response.mimeType();
    if (!type || !acceptableContentTypes().contains(*type))
      return urlError(urlerror::kCannotDecodeContentData,
                      "Request failed: unacceptable content type: " + type.value_or("(none)"));
  }
  return std::nullopt;
}

SerializedResponse JSONResponseSerializer::serialize(const HTTPResponse& response, const fnd::Data& body) const {
  SerializedResponse out;
  out.error = validate(response, body);
  if (out.error) {
    // A refused status still hands over what the body says, when it says it in JSON.
    if (out.error->code != urlerror::kBadServerResponse) return out;
    auto type = response.mimeType();
    if (!type || !acceptableContentTypes().contains(*type)) return out;
  }
  if (onlyBlanks(body)) return out;

  fnd::Value parsed = fnd::Value::parse(body.begin(), body.end(), nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded() || !(parsed.is_object() || parsed.is_array())) {
    // Keeps a status error ahead of the parse error: a 500 whose text/json body is "oops" returns
    // -1011 and no object.
    if (!out.error)
      out.error = fnd::Error{kJSONErrorDomain, kJSONReadingCorruptError,
                             "The answer is not valid JSON (an object or an array)"};
    return out;
  }
  out.object = ResponseObject(std::move(parsed));
  return out;
}

}  // namespace net
