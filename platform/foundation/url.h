#pragma once
// Absolute URLs (RFC 3986): parsing into parts, writing back, resolving references, and the
// percent-encoding and query-string forms used by requests.
#include <bitset>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/result.h"
#include "platform/foundation/value.h"

namespace fnd {

// An absolute URL split into its RFC 3986 parts. Parts keep their percent-encoded form as
// written (decode with `percentDecode`), except that the scheme is lower-cased and an IPv6
// host is given without its brackets. A part that is absent is none; a part present but
// empty ("http://h/p?" has an empty query) is an empty text. Immutable; any thread.
class URL {
 public:
  // Parses an absolute URL ("scheme:..."). Fails with a message on: no scheme or a malformed
  // one, a character that may not appear in a URL (spaces, controls, non-ASCII bytes: encode
  // them first), a bad percent escape, or a port that is not a number up to 65535. Any thread.
  static Result<URL> parse(std::string_view text);

  // Resolves `reference` (absolute, or relative such as "../g?q") against `base` as RFC 3986
  // section 5.2 says, removing "." and ".." segments. Fails when the reference is not a valid
  // URI reference. Any thread.
  static Result<URL> resolve(const URL& base, std::string_view reference);

  const std::string& scheme() const { return scheme_; }
  // Whether there is an authority ("//host..."); false for forms such as "mailto:a@b".
  bool hasAuthority() const { return hasAuthority_; }
  const std::optional<std::string>& user() const { return user_; }
  const std::optional<std::string>& password() const { return password_; }
  const std::string& host() const { return host_; }
  const std::optional<int>& port() const { return port_; }
  const std::string& path() const { return path_; }
  const std::optional<std::string>& query() const { return query_; }
  const std::optional<std::string>& fragment() const { return fragment_; }

  // The URL written back from its parts (RFC 3986 section 5.3).
  std::string absoluteString() const;

  friend bool operator==(const URL&, const URL&) = default;

 private:
  // One parsed URI reference; `scheme` empty for a relative reference.
  struct Reference;
  static Result<Reference> parseReference(std::string_view text);
  static URL fromReference(Reference ref);

  std::string scheme_;
  bool hasAuthority_ = false;
  std::optional<std::string> user_;
  std::optional<std::string> password_;
  std::string host_;
  std::optional<int> port_;
  std::string path_;
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
};

// The bytes `percentEncode` leaves as they are.
class URLCharacterSet {
 public:
  // The ASCII characters listed in `allowed`.
  explicit URLCharacterSet(std::string_view allowed);
  // For a query name or value: the unreserved characters only (ALPHA, DIGIT, "-._~"), so
  // "&", "=", "+", "/" and everything else is escaped.
  static const URLCharacterSet& queryValueAllowed();

  bool contains(unsigned char c) const { return bits_[c]; }

 private:
  std::bitset<256> bits_;
};

// `text` with every byte outside `allowed` written as "%XX" (upper-case hex). UTF-8 text is
// encoded byte by byte. Any thread.
std::string percentEncode(std::string_view text, const URLCharacterSet& allowed);

// The file URL of `path` ("file:///a/b%20c"; a relative path is taken from the current folder):
// every byte but the unreserved characters and "/" percent-encoded, so any path makes a URL.
// With `directory` the URL ends in "/", so references resolve inside the folder. Any thread.
URL fileURL(const std::filesystem::path& path, bool directory = false);

// `text` with every "%XX" escape replaced by its byte. Fails on a bad escape ("%", "%4",
// "%zz") rather than guessing. "+" stays "+" (it means a blank only in HTML forms). The
// result may be any bytes. Any thread.
Result<std::string> percentDecode(std::string_view text);

// A parameter value as requests write it (the same text form the request signature uses):
// texts unchanged, integers in plain decimal, booleans "1"/"0", other numbers in shortest
// decimal form, null as "", arrays and objects as compact JSON. Any thread.
std::string queryValueText(const Value& value);

// "name=value&..." from an object of parameters, sorted by name (byte order), names and
// values percent-encoded with `URLCharacterSet::queryValueAllowed`. Null gives "". Fails for
// anything but an object or null. Any thread.
Result<std::string> queryString(const Value& parameters);

// The name/value pairs of a query (the text after "?"), in order, decoded. Empty pieces
// ("a=1&&b=2") are skipped; a piece without "=" has an empty value. Fails on a bad percent
// escape. Any thread.
Result<std::vector<std::pair<std::string, std::string>>> queryItems(std::string_view query);

}  // namespace fnd
