#pragma once
// Font files for tests that register fonts: copies of an installed DejaVu Sans under a family
// name no installed font has, optionally asking for a line gap, so registration and leading
// can be checked against a known design (DejaVu Sans: 2048 units per em).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace kvtest {

inline const std::filesystem::path kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Writes DejaVu Sans renamed to "<prefix> Sans" (PostScript name "<prefix>Sans") into `dir` and
// returns its path. `prefix` must be 6 characters, as "DejaVu" is: the names are patched in place.
// `lineGap` (font units) replaces the line gap of the hhea and OS/2 tables. Empty path on failure.
inline std::filesystem::path makeRenamedFont(const std::filesystem::path& dir, const std::string& prefix,
                                             int16_t lineGap = 0) {
  std::ifstream in(kDejaVuSans, std::ios::binary);
  std::string font((std::istreambuf_iterator<char>(in)), {});
  if (font.size() < 12 || prefix.size() != 6) return {};
  auto replaceAll = [&](const std::string& from, const std::string& to) {
    for (size_t at = font.find(from); at != std::string::npos; at = font.find(from, at + to.size()))
      font.replace(at, from.size(), to);
  };
  auto utf16 = [](const std::string& ascii) {
    std::string out;
    for (char c : ascii) out += std::string{'\0', c};
    return out;
  };
  for (auto [from, to] : {std::pair{std::string("DejaVu Sans"), prefix + " Sans"},
                          std::pair{std::string("DejaVuSans"), prefix + "Sans"}}) {
    replaceAll(from, to);
    replaceAll(utf16(from), utf16(to));
  }
  auto u16 = [&](size_t at) { return (uint8_t(font[at]) << 8) | uint8_t(font[at + 1]); };
  auto u32 = [&](size_t at) { return (uint32_t(u16(at)) << 16) | u16(at + 2); };
  auto put16 = [&](size_t at, int16_t v) {
    font[at] = char(uint16_t(v) >> 8);
    font[at + 1] = char(v & 0xff);
  };
  for (size_t i = 0, n = u16(4); i < n; ++i) {
    size_t record = 12 + 16 * i;
    std::string tag = font.substr(record, 4);
    size_t offset = u32(record + 8);
    if (tag == "hhea") put16(offset + 8, lineGap);
    if (tag == "OS/2") put16(offset + 72, lineGap);
  }
  auto path = dir / (prefix + "Sans.ttf");
  std::ofstream(path, std::ios::binary) << font;
  return path;
}

}  // namespace kvtest
