#pragma once
// The font pack: a zip archive holding font files at its root, which the app unpacks into its
// caches at first launch and registers.
#include <string>
#include <utility>
#include <vector>

namespace kvtools {

// One file of an archive: its name in the archive and the file it is read from.
using ZipSource = std::pair<std::string, std::string>;

// Writes a zip archive at `archive` holding each source file under its entry name (deflated,
// with a fixed date so the same files give the same bytes). Written to a temporary sibling and
// moved into place only when complete. Returns "" or a readable error.
std::string writeZip(const std::string& archive, const std::vector<ZipSource>& files);

// Writes a zip archive at `archive` holding each of `fonts` (deflated, under its file name
// only, with a fixed date so the same fonts give the same bytes). The archive is written to a
// temporary sibling and moved into place only when complete. Returns "" or a readable error
// (a missing or unreadable font, two fonts with the same file name, a failed write).
std::string writeFontPack(const std::string& archive, const std::vector<std::string>& fonts);

}  // namespace kvtools
