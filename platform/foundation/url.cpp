/*
 * Splits URI references into parts, checks each part's characters, and builds URL values from the
 * parts. parse and resolve both go through parseReference and fromReference, so they reject the
 * same malformed text. resolve follows RFC 3986 section 5.2: it merges the reference's parts with
 * the base's and removes dot segments. The rest of the file percent-encodes and decodes bytes,
 * writes Value objects as query strings, splits query strings into decoded pairs, and builds file
 * URLs.
 */
#include "platform/foundation/url.h"

#include <charconv>

namespace fnd {

namespace {

// Every syntax error from parsing uses code 1 in "fnd.url". percentDecode uses code 2 and
// queryString uses code 3.
Error urlError(std::string message) { return Error{"fnd.url", 1, std::move(message)}; }

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// -1 marks a byte that is not a hex digit; callers test for a negative result.
int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr std::string_view kUnreserved = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
constexpr std::string_view kSubDelims = "!$&'()*+,;=";

// The characters each part may hold besides percent escapes.
const URLCharacterSet& userInfoChars() {
  // Each set is built once, on its first use, as a function-local static.
  static const URLCharacterSet set(std::string(kUnreserved) + std::string(kSubDelims) + ":");
  return set;
}
const URLCharacterSet& regNameChars() {
  static const URLCharacterSet set(std::string(kUnreserved) + std::string(kSubDelims));
  return set;
}
const URLCharacterSet& pathChars() {
  static const URLCharacterSet set(std::string(kUnreserved) + std::string(kSubDelims) + ":@/");
  return set;
}
const URLCharacterSet& queryChars() {
  static const URLCharacterSet set(std::string(kUnreserved) + std::string(kSubDelims) + ":@/?");
  return set;
}

// Checks that `text` holds only `allowed` characters and well-formed percent escapes.
Status checkChars(std::string_view text, const URLCharacterSet& allowed, bool escapes, const char* part) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // With escapes false, as for IP literals, "%" is judged as an ordinary byte and must be in
    // `allowed` to pass.
    if (c == '%' && escapes) {
      // Both hex digits must lie inside the text. "%4" at the end has size 2 and i 0, so 2 >= 2
      // rejects it.
      if (i + 2 >= text.size() || hexValue(text[i + 1]) < 0 || hexValue(text[i + 2]) < 0)
        return urlError(std::string("bad percent escape in the ") + part);
      // This skips the two hex digits; the loop's ++i then moves past the escape.
      i += 2;
    } else if (!allowed.contains(static_cast<unsigned char>(c))) {
      // The offending byte is reported as a number and never quoted.
      return urlError(std::string("character not allowed in the ") + part + " (byte " +
                      std::to_string(static_cast<unsigned char>(c)) + ")");
    }
  }
  return {};
}

// RFC 3986 section 5.2.4.
std::string removeDotSegments(std::string_view input) {
  std::string output;
  while (!input.empty()) {
    if (input.starts_with("../")) {
      input.remove_prefix(3);
    } else if (input.starts_with("./")) {
      input.remove_prefix(2);
    } else if (input.starts_with("/./")) {
      input.remove_prefix(2);
    } else if (input == "/.") {
      input = "/";
    } else if (input.starts_with("/../") || input == "/..") {
      // "/.." becomes "/", and "/../x" keeps "/x". The last output segment is then dropped
      // together with its slash; on empty output, erase(0) leaves it empty.
      input = input.size() == 3 ? std::string_view("/") : input.substr(3);
      const size_t slash = output.rfind('/');
      output.erase(slash == std::string::npos ? 0 : slash);
    } else if (input == "." || input == "..") {
      input = {};
    } else {
      // A segment is its leading "/" plus everything up to the next "/". Trace for "/a/b/../c":
      // "/a" and "/b" are appended, "/../c" leaves "/c" and cuts the output to "/a", and the
      // result is "/a/c".
      const size_t next = input.find('/', input[0] == '/' ? 1 : 0);
      const size_t len = next == std::string_view::npos ? input.size() : next;
      output.append(input.substr(0, len));
      input.remove_prefix(len);
    }
  }
  return output;
}

}  // namespace

struct URL::Reference {
  std::string scheme;  // empty: relative reference
  bool hasAuthority = false;
  std::optional<std::string> user;
  std::optional<std::string> password;
  std::string host;
  std::optional<int> port;
  std::string path;
  std::optional<std::string> query;
  std::optional<std::string> fragment;
};

Result<URL::Reference> URL::parseReference(std::string_view text) {
  Reference ref;
  std::string_view rest = text;

  // Scheme: the text before the first ":" when no "/", "?" or "#" comes earlier.
  const size_t colon = rest.find_first_of(":/?#");
  // A leading ":" is no scheme. In "a/b:c" the "/" comes first, so the text stays a relative path.
  if (colon != std::string_view::npos && colon > 0 && rest[colon] == ':') {
    const std::string_view scheme = rest.substr(0, colon);
    if (!isAlpha(scheme[0])) return urlError("the scheme must start with a letter");
    for (char c : scheme) {
      if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.')
        return urlError("character not allowed in the scheme");
    }
    // ASCII lower-casing: +32 maps 'A'..'Z' to 'a'..'z', so "HTTP" gives "http".
    for (char c : scheme) ref.scheme += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    rest.remove_prefix(colon + 1);
  }

  // The fragment is split off before the query, so "a#b?c" has the fragment "b?c" and no query.
  if (const size_t hash = rest.find('#'); hash != std::string_view::npos) {
    ref.fragment = std::string(rest.substr(hash + 1));
    if (auto s = checkChars(*ref.fragment, queryChars(), true, "fragment"); !s) return s.error();
    rest = rest.substr(0, hash);
  }
  if (const size_t mark = rest.find('?'); mark != std::string_view::npos) {
    ref.query = std::string(rest.substr(mark + 1));
    if (auto s = checkChars(*ref.query, queryChars(), true, "query"); !s) return s.error();
    rest = rest.substr(0, mark);
  }

  if (rest.starts_with("//")) {
    ref.hasAuthority = true;
    rest.remove_prefix(2);
    const size_t slash = rest.find('/');
    // With no "/", substr(0, npos) takes the whole rest as the authority, and the path is empty.
    std::string_view authority = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);

    // The last "@" ends the user info. Any earlier "@" stays inside it, where the character check
    // rejects it.
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos) {
      const std::string_view userInfo = authority.substr(0, at);
      if (auto s = checkChars(userInfo, userInfoChars(), true, "user info"); !s) return s.error();
      // The first ":" splits user from password, so "u:p:q" gives the password "p:q".
      const size_t split = userInfo.find(':');
      ref.user = std::string(userInfo.substr(0, split));
      if (split != std::string_view::npos) ref.password = std::string(userInfo.substr(split + 1));
      authority.remove_prefix(at + 1);
    }

    std::string_view portText;
    bool hasPort = false;
    if (authority.starts_with("[")) {
      const size_t close = authority.find(']');
      // close == 1 is the empty literal "[]".
      if (close == std::string_view::npos || close == 1)
        return urlError("unterminated or empty IP literal in the host");
      const std::string_view literal = authority.substr(1, close - 1);
      static const URLCharacterSet literalChars(std::string(kUnreserved) + std::string(kSubDelims) + ":");
      // Escapes are not accepted inside the literal. The host is stored without its brackets.
      if (auto s = checkChars(literal, literalChars, false, "IP literal"); !s) return s.error();
      ref.host = std::string(literal);
      const std::string_view after = authority.substr(close + 1);
      if (!after.empty()) {
        if (after[0] != ':') return urlError("unexpected text after the IP literal");
        hasPort = true;
        portText = after.substr(1);
      }
    } else {
      // For a named host the last ":" starts the port: "h:80" gives the host "h" and the port text
      // "80".
      const size_t portColon = authority.rfind(':');
      if (portColon != std::string_view::npos) {
        hasPort = true;
        portText = authority.substr(portColon + 1);
        authority = authority.substr(0, portColon);
      }
      if (auto s = checkChars(authority, regNameChars(), true, "host"); !s) return s.error();
      ref.host = std::string(authority);
    }
    // An empty port ("http://h:/") is allowed and means none.
    if (hasPort && !portText.empty()) {
      int port = 0;
      for (char c : portText) {
        // Digits stop accumulating once the value passes 65535, so a long port cannot overflow
        // int. "999999" stops at 99999 and is rejected below.
        if (!isDigit(c) || port > 65535) break;
        port = port * 10 + (c - '0');
      }
      // This is checked separately from the loop: "8a" leaves the loop with 8 but fails here.
      const bool digitsOnly = portText.find_first_not_of("0123456789") == std::string_view::npos;
      if (!digitsOnly || port > 65535) return urlError("the port must be a number from 0 to 65535");
      ref.port = port;
    }
  }

  if (auto s = checkChars(rest, pathChars(), true, "path"); !s) return s.error();
  // A scheme-less first segment holding ":" would read as a scheme when written back. Only a
  // leading ":" reaches this check, so ":x" is rejected.
  if (!ref.hasAuthority && ref.scheme.empty() && !rest.starts_with("/") &&
      rest.substr(0, rest.find('/')).find(':') != std::string_view::npos)
    return urlError("a relative path's first segment may not contain \":\"");
  if (ref.hasAuthority && !rest.empty() && rest[0] != '/')
    return urlError("after an authority the path must start with \"/\"");
  ref.path = std::string(rest);
  return ref;
}

// This moves every part across unchanged; no checks are made here.
URL URL::fromReference(Reference ref) {
  URL url;
  url.scheme_ = std::move(ref.scheme);
  url.hasAuthority_ = ref.hasAuthority;
  url.user_ = std::move(ref.user);
  url.password_ = std::move(ref.password);
  url.host_ = std::move(ref.host);
  url.port_ = ref.port;
  url.path_ = std::move(ref.path);
  url.query_ = std::move(ref.query);
  url.fragment_ = std::move(ref.fragment);
  return url;
}

Result<URL> URL::parse(std::string_view text) {
  auto ref = parseReference(text);
  if (!ref) return ref.error();
  // References without a scheme are accepted by resolve but not by parse.
  if (ref->scheme.empty()) return urlError("not an absolute URL: no scheme");
  return fromReference(std::move(*ref));
}

Result<URL> URL::resolve(const URL& base, std::string_view reference) {
  auto parsed = parseReference(reference);
  if (!parsed) return parsed.error();
  Reference& r = *parsed;
  Reference t;

  // A reference with a scheme is taken whole; only its dot segments are removed.
  if (!r.scheme.empty()) {
    t = r;
    t.path = removeDotSegments(r.path);
  } else {
    if (r.hasAuthority) {
      t.hasAuthority = true;
      t.user = r.user;
      t.password = r.password;
      t.host = r.host;
      t.port = r.port;
      t.path = removeDotSegments(r.path);
      t.query = r.query;
    } else {
      if (r.path.empty()) {
        t.path = base.path_;
        t.query = r.query ? r.query : base.query_;
      } else {
        if (r.path[0] == '/') {
          t.path = removeDotSegments(r.path);
        } else {
          // Merge (section 5.2.3): the base path up to its last "/", then the reference.
          std::string merged;
          if (base.hasAuthority_ && base.path_.empty()) {
            merged = "/" + r.path;
          } else {
            const size_t slash = base.path_.rfind('/');
            if (slash != std::string::npos) merged = base.path_.substr(0, slash + 1);
            merged += r.path;
          }
          t.path = removeDotSegments(merged);
        }
        t.query = r.query;
      }
      t.hasAuthority = base.hasAuthority_;
      t.user = base.user_;
      t.password = base.password_;
      t.host = base.host_;
      t.port = base.port_;
    }
    t.scheme = base.scheme_;
  }
  // The fragment always comes from the reference, never from the base.
  t.fragment = r.fragment;
  return fromReference(std::move(t));
}

std::string URL::absoluteString() const {
  std::string out = scheme_ + ":";
  if (hasAuthority_) {
    out += "//";
    if (user_) {
      out += *user_;
      if (password_) out += ":" + *password_;
      out += "@";
    }
    // A named host cannot hold ":", so a ":" marks an IP literal, and its brackets are restored.
    if (host_.find(':') != std::string::npos) out += "[" + host_ + "]";
    else out += host_;
    // An empty port written as "h:" was parsed as no port, so it is not written back.
    if (port_) out += ":" + std::to_string(*port_);
  }
  out += path_;
  if (query_) out += "?" + *query_;
  if (fragment_) out += "#" + *fragment_;
  return out;
}

URLCharacterSet::URLCharacterSet(std::string_view allowed) {
  // Bytes are indexed as unsigned char, so every one of the 256 values has its own bit.
  for (char c : allowed) bits_.set(static_cast<unsigned char>(c));
}

const URLCharacterSet& URLCharacterSet::queryValueAllowed() {
  static const URLCharacterSet set(kUnreserved);
  return set;
}

std::string percentEncode(std::string_view text, const URLCharacterSet& allowed) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (allowed.contains(c)) {
      out += ch;
    } else {
      out += '%';
      // The high nibble comes first, then the low one: a space (0x20) gives "%20", and 0xC3 gives
      // "%C3".
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

Result<std::string> percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Each hex digit is read only when it lies inside the text. A missing digit counts as -1, so a
    // trailing "%" or "%4" fails and reports the offset of its "%".
    const int hi = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
    const int lo = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
    if (hi < 0 || lo < 0) return Error{"fnd.url", 2, "bad percent escape at byte " + std::to_string(i)};
    // "%2F" gives 2*16 + 15 = 47, which is "/".
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

std::string queryValueText(const Value& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
  // Integers are written in the same plain decimal digits that dump gives.
  if (value.is_number_integer()) return value.dump();
  if (value.is_number_float()) {
    char buf[64];
    // to_chars without a format gives the shortest text that reads back as the same double, so 0.1
    // gives "0.1". If the buffer is too small, dump is used instead.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value.get<double>());
    return ec == std::errc() ? std::string(buf, end) : value.dump();
  }
  if (value.is_null()) return "";
  // What is left is arrays and objects, written as compact JSON by dump.
  return value.dump();
}

Result<std::string> queryString(const Value& parameters) {
  if (parameters.is_null()) return std::string();
  if (!parameters.is_object()) return Error{"fnd.url", 3, "query parameters must be an object"};
  const auto& allowed = URLCharacterSet::queryValueAllowed();
  std::string out;
  // Value's objects keep their keys sorted in byte order.
  for (auto it = parameters.begin(); it != parameters.end(); ++it) {
    // "&" goes only between pairs. A pair is never empty, because it always holds at least "=".
    if (!out.empty()) out += '&';
    out += percentEncode(it.key(), allowed);
    out += '=';
    out += percentEncode(queryValueText(it.value()), allowed);
  }
  return out;
}

URL fileURL(const std::filesystem::path& path, bool directory) {
  static const URLCharacterSet allowed(std::string(kUnreserved) + "/");
  // A relative path is resolved against the current folder. lexically_normal then removes "." and
  // ".." segments by text alone, without following links.
  std::string text = std::filesystem::absolute(path).lexically_normal().string();
  if (directory && !text.ends_with('/')) text += '/';
  // The root "/" keeps its slash even when directory is false.
  if (!directory && text.size() > 1 && text.ends_with('/')) text.pop_back();
  // Percent-encoded, the text holds only characters a URL takes, so it always parses.
  return *URL::parse("file://" + percentEncode(text, allowed));
}

Result<std::vector<std::pair<std::string, std::string>>> queryItems(std::string_view query) {
  std::vector<std::pair<std::string, std::string>> items;
  size_t start = 0;
  // `<=` lets the piece after the last "&" be read. With "a=1&" the empty last piece is skipped,
  // and start then passes the size, which ends the loop.
  while (start <= query.size()) {
    size_t end = query.find('&', start);
    if (end == std::string_view::npos) end = query.size();
    const std::string_view piece = query.substr(start, end - start);
    start = end + 1;
    if (piece.empty()) continue;
    // The first "=" splits the piece, so "a=b=c" gives the name "a" and the value "b=c".
    const size_t eq = piece.find('=');
    auto name = percentDecode(piece.substr(0, eq));
    if (!name) return name.error();
    auto value = percentDecode(eq == std::string_view::npos ? std::string_view() : piece.substr(eq + 1));
    if (!value) return value.error();
    items.emplace_back(std::move(*name), std::move(*value));
  }
  return items;
}

}  // namespace fnd
