#include "platform/ui/core/device.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <vector>

#include "platform/foundation/settings.h"

namespace ui {
namespace {

// The numbers of the dot-separated parts; a part without leading digits is 0, and a number
// too long to hold stops growing rather than overflowing.
std::vector<std::uint64_t> versionParts(std::string_view version) {
  std::vector<std::uint64_t> parts;
  size_t at = 0;
  while (true) {
    const size_t dot = version.find('.', at);
    const std::string_view part = version.substr(at, dot == std::string_view::npos ? std::string_view::npos : dot - at);
    std::uint64_t n = 0;
    for (char c : part) {
      if (!std::isdigit(static_cast<unsigned char>(c))) break;
      if (n < UINT64_MAX / 10 - 9) n = n * 10 + std::uint64_t(c - '0');
    }
    parts.push_back(n);
    if (dot == std::string_view::npos) break;
    at = dot + 1;
  }
  return parts;
}

}  // namespace

std::string Device::systemVersion() {
  std::string version = fnd::Settings::shared().text("device.systemVersion", kDefaultSystemVersion);
  return version.empty() ? kDefaultSystemVersion : version;
}

int compareVersions(std::string_view a, std::string_view b) {
  const auto x = versionParts(a), y = versionParts(b);
  for (size_t i = 0; i < std::max(x.size(), y.size()); ++i) {
    const std::uint64_t p = i < x.size() ? x[i] : 0, q = i < y.size() ? y[i] : 0;
    if (p != q) return p < q ? -1 : 1;
  }
  return 0;
}

}  // namespace ui
