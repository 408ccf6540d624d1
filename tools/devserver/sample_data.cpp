/*
 * Maps request paths and parameters onto files in the sample folder and onto page text.
 * sampleAnswer checks the endpoint with isEndpointName, reads "<endpoint>.json", picks a variant
 * if the file has them and puts the origin in place of "{server}". fileInside first checks a
 * decoded path's shape with isUnsafeRelativePath, then compares its canonical location with the
 * canonical root. sitePage fills a page's placeholders, writing parameter values through htmlText,
 * and contentTypeFor picks a served file's type by its extension.
 */
#include "tools/devserver/sample_data.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <vector>

namespace devserver {
namespace {

// Empty segments are kept: "a//b" gives {"a", "", "b"}, "/a" gives {"", "a"} and "" gives {""}, so
// callers can refuse doubled, leading and trailing slashes.
std::vector<std::string_view> splitSegments(std::string_view path) {
  std::vector<std::string_view> segments;
  size_t start = 0;
  while (true) {
    size_t slash = path.find('/', start);
    segments.push_back(path.substr(start, slash == std::string_view::npos ? slash : slash - start));
    if (slash == std::string_view::npos) return segments;
    start = slash + 1;
  }
}

std::optional<fnd::Value> readJSON(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream buf;
  buf << in.rdbuf();
  fnd::Value value = fnd::Value::parse(buf.str(), nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

void replaceServer(fnd::Value& value, const std::string& origin) {
  static const std::string kToken = "{server}";
  if (value.is_string()) {
    std::string& text = value.get_ref<std::string&>();
    // The search resumes after the inserted origin, so an origin that itself contains "{server}"
    // is not replaced again and the loop ends.
    for (size_t at = text.find(kToken); at != std::string::npos; at = text.find(kToken, at + origin.size()))
      text.replace(at, kToken.size(), origin);
  } else if (value.is_structured()) {
    for (auto& child : value) replaceServer(child, origin);
  }
}

// Compares path elements, not text: root /srv/img and file /srv/images/x fail at "img" against
// "images", where a plain prefix test would accept them.
bool isWithin(const std::filesystem::path& root, const std::filesystem::path& file) {
  auto r = root.begin();
  auto f = file.begin();
  for (; r != root.end(); ++r, ++f)
    if (f == file.end() || *r != *f) return false;
  return true;
}

}  // namespace

fnd::Value failureEnvelope(const std::string& message) { return {{"status", false}, {"message", message}}; }

bool isEndpointName(std::string_view endpoint) {
  for (std::string_view segment : splitSegments(endpoint)) {
    if (segment.empty()) return false;
    for (unsigned char c : segment)
      if (!std::isalnum(c) && c != '_' && c != '-') return false;
  }
  return true;
}

Answer sampleAnswer(const std::filesystem::path& apiDir, std::string_view endpoint, const Parameters& parameters,
                    const std::string& origin) {
  const std::string name(endpoint);
  // An empty endpoint splits into one empty segment and is refused here.
  if (!isEndpointName(endpoint)) return {404, failureEnvelope("unknown endpoint")};
  const auto file = apiDir / (name + ".json");
  std::error_code ec;
  // The error_code overload makes an unreadable path count as a missing file instead of throwing.
  if (!std::filesystem::is_regular_file(file, ec)) return {404, failureEnvelope("unknown endpoint: " + name)};

  auto root = readJSON(file);
  if (!root || !root->is_object()) return {500, failureEnvelope("sample answer for " + name + " is not a JSON object")};

  fnd::Value envelope;
  if (root->contains("variants")) {
    const fnd::Value& variants = (*root)["variants"];
    // A missing "by" reads as null and fails the text check below.
    const fnd::Value by = root->value("by", fnd::Value());
    if (!variants.is_object() || !by.is_string())
      return {500,
              failureEnvelope("sample answer for " + name + " needs \"by\" (a text) and \"variants\" (an object)")};
    auto given = parameters.find(by.get<std::string>());
    // Example: "by": "page" with page=2 picks variants["2"]; page=9, or no page at all, falls to
    // "otherwise", or to a 404 if the file has none.
    auto chosen = given == parameters.end() ? variants.end() : variants.find(given->second);
    if (chosen != variants.end()) envelope = *chosen;
    else if (root->contains("otherwise")) envelope = (*root)["otherwise"];
    else return {404, failureEnvelope("no sample answer for this " + by.get<std::string>())};
    // This also checks an "otherwise" envelope, which the variant lookup did not.
    if (!envelope.is_object())
      return {500, failureEnvelope("sample answer for " + name + " has a variant that is not an object")};
  } else {
    envelope = std::move(*root);
  }
  replaceServer(envelope, origin);
  return {200, std::move(envelope)};
}

bool isUnsafeRelativePath(std::string_view relative) {
  for (std::string_view segment : splitSegments(relative)) {
    // Refuses "a/./b", "a/../b", "a//b", a trailing "/" and an empty path before the file system
    // is touched.
    if (segment.empty() || segment == "." || segment == "..") return true;
    for (unsigned char c : segment)
      if (c == '%' || c == '\\' || c < 0x20 || c == 0x7f) return true;
  }
  return false;
}

std::optional<std::filesystem::path> fileInside(const std::filesystem::path& root, std::string_view relative) {
  if (isUnsafeRelativePath(relative)) return std::nullopt;
  std::error_code ec;
  // canonical needs the path to exist, so a missing root or file ends in an error and none.
  const auto realRoot = std::filesystem::canonical(root, ec);
  if (ec) return std::nullopt;
  // canonical resolves symbolic links, so a link inside the folder that points outside it is
  // caught by isWithin.
  const auto real = std::filesystem::canonical(realRoot / std::string(relative), ec);
  if (ec || !isWithin(realRoot, real) || !std::filesystem::is_regular_file(real, ec)) return std::nullopt;
  return real;
}

std::string htmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string sitePage(std::string_view html, const Parameters& parameters, const std::string& origin) {
  static constexpr std::string_view kServer = "{server}", kQuery = "{query:";
  std::string page;
  page.reserve(html.size());
  size_t at = 0;
  // Text up to each "{" is copied as it is; a "{" that starts no known placeholder, or a "{query:"
  // with no "}" after it, is copied as a plain "{", and the scan resumes after it.
  while (at < html.size()) {
    const size_t brace = html.find('{', at);
    page += html.substr(at, brace == std::string_view::npos ? brace : brace - at);
    if (brace == std::string_view::npos) break;
    const std::string_view rest = html.substr(brace);
    const size_t close = rest.find('}');
    if (rest.starts_with(kServer)) {
      page += origin;
      at = brace + kServer.size();
    } else if (rest.starts_with(kQuery) && close != std::string_view::npos) {
      // NAME runs to the first "}": "{query:q}" with q=<b> becomes "&lt;b&gt;", and an absent q
      // adds nothing.
      const std::string name(rest.substr(kQuery.size(), close - kQuery.size()));
      if (auto value = parameters.find(name); value != parameters.end()) page += htmlText(value->second);
      at = brace + close + 1;
    } else {
      page += '{';
      at = brace + 1;
    }
  }
  return page;
}

std::string contentTypeFor(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  // Lower-cased first, so ".JPG" and ".Png" match.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".png") return "image/png";
  if (ext == ".gif") return "image/gif";
  if (ext == ".webp") return "image/webp";
  if (ext == ".zip") return "application/zip";
  return "application/octet-stream";
}

}  // namespace devserver
