#pragma once
// The sample data folder of the development server: which file answers an endpoint, how a file
// with variants picks one, and which image paths may be served.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/value.h"

namespace devserver {

// Request parameters, name to value, in the order received (a name may repeat).
using Parameters = std::multimap<std::string, std::string>;

// An HTTP status and the JSON envelope to send with it.
struct Answer {
  int status = 200;
  fnd::Value envelope;
};

// The envelope {"status": false, "message": message}.
fnd::Value failureEnvelope(const std::string& message);

// Whether `endpoint` ("timeline", "collect/picture") is a well-formed endpoint path: segments
// of ASCII letters, digits, "_" and "-" separated by single "/". Anything else (dots, escapes,
// empty segments) names no sample file.
bool isEndpointName(std::string_view endpoint);

// The answer for `endpoint` from "<apiDir>/<endpoint>.json". The file holds either one
// envelope, or variants chosen by a parameter:
//   {"by": "page", "variants": {"1": {...}, "2": {...}}, "otherwise": {...}}
// where "otherwise" (optional) answers when the parameter is absent or names no variant.
// Every text "{server}" in the chosen envelope becomes `origin`. An unknown endpoint or a
// missing variant answers 404, a malformed file 500, each with a failure envelope.
Answer sampleAnswer(const std::filesystem::path& apiDir, std::string_view endpoint, const Parameters& parameters,
                    const std::string& origin);

// The file under `root` that the decoded URL path `relative` names, or none when the path
// could leave the folder or names no regular file inside it. Refused: empty, "." and ".."
// segments, "%" (a second layer of escaping), "\" and control characters, and any file whose
// real location (after symbolic links) lies outside `root`.
std::optional<std::filesystem::path> fileInside(const std::filesystem::path& root, std::string_view relative);

// Whether `relative` is refused by `fileInside` for its shape alone (before any file is looked
// at): such a request is an escape attempt rather than a missing file.
bool isUnsafeRelativePath(std::string_view relative);

// `text` with the characters that mean something in HTML ("&", "<", ">", quotes) written as
// references, so it shows as text, inside an element or a quoted attribute.
std::string htmlText(std::string_view text);

// A page of the product's site from its HTML file's text: every "{server}" becomes `origin` and
// every "{query:NAME}" the request's first parameter NAME (empty when absent), with the
// characters that mean something in HTML written as references, so a parameter never becomes
// markup.
std::string sitePage(std::string_view html, const Parameters& parameters, const std::string& origin);

// The content type of a served file, by its extension in any case (JPEG, PNG, GIF, WebP, zip);
// "application/octet-stream" for anything else.
std::string contentTypeFor(const std::filesystem::path& file);

}  // namespace devserver
