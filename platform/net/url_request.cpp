/*
 * Gives URLRequest and HTTPResponse one shared lookup over their header lists, comparing names
 * with ASCII case folded, and derives a response's bare media type from its Content-Type field.
 */
#include "platform/net/url_request.h"

#include <algorithm>

namespace net {

namespace {

// Folds only ASCII A to Z; every other byte, UTF-8 included, passes unchanged.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameName(std::string_view a, std::string_view b) {
  // Names of unequal length never match, so "Accept" does not find "Accept-Encoding".
  return std::ranges::equal(a, b, [](char x, char y) { return lower(x) == lower(y); });
}

std::optional<std::string> findHeader(const HeaderFields& fields, std::string_view name) {
  for (const auto& [key, value] : fields)
    if (sameName(key, name)) return value;
  return std::nullopt;
}

std::string_view trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<std::string> URLRequest::header(std::string_view name) const { return findHeader(headers, name); }

void URLRequest::setHeader(const std::string& name, std::string value) {
  // Erasing before appending moves the field to the end of the list.
  std::erase_if(headers, [&](const auto& field) { return sameName(field.first, name); });
  headers.emplace_back(name, std::move(value));
}

std::optional<std::string> HTTPResponse::header(std::string_view name) const { return findHeader(headers, name); }

std::optional<std::string> HTTPResponse::mimeType() const {
  auto type = header("Content-Type");
  if (!type) return std::nullopt;
  std::string_view view = *type;
  // Without a ';', find gives npos and substr keeps the whole value; "Text/HTML ; q=1" trims and
  // lowers to "text/html".
  view = trim(view.substr(0, view.find(';')));
  std::string out(view);
  std::ranges::transform(out, out.begin(), lower);
  return out;
}

}  // namespace net
