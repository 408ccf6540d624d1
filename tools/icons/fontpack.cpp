/*
 * Packs files into a zip archive with minizip. writeFontPack checks that each font exists and that
 * no two share a file name, then hands name and path pairs to writeZip. writeZip builds a
 * ".partial" sibling, streams each file into it through addFile as one deflated entry, and renames
 * the sibling onto the target only when every entry and the archive itself closed without error;
 * on any error the partial file is removed. Errors come back as text, with "" meaning success.
 */
#include "tools/icons/fontpack.h"

#include <zip.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

namespace kvtools {

namespace {

namespace fs = std::filesystem;

// Copies one file into the open archive under `entryName`.
std::string addFile(zipFile zip, const fs::path& source, const std::string& entryName) {
  std::ifstream in(source, std::ios::binary);
  if (!in) return source.string() + ": cannot be read";

  zip_fileinfo info{};
  info.tmz_date = {0, 0, 0, 1, 0, 2000};  // 2000-01-01: the date is not what the pack is about
  // Zip64 only when needed keeps the archive readable by every unzipper.
  const int zip64 = fs::file_size(source) >= 0xffffffffu ? 1 : 0;
  if (zipOpenNewFileInZip64(zip, entryName.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_BEST_COMPRESSION, zip64) != ZIP_OK)
    return entryName + ": cannot start the archive entry";

  // Reads in 64 KiB chunks. A short final read fails the stream but still reports its bytes
  // through gcount, so the last partial chunk is written before the loop ends.
  std::vector<char> buffer(1 << 16);
  std::string error;
  while (error.empty() && in) {
    in.read(buffer.data(), std::streamsize(buffer.size()));
    const std::streamsize got = in.gcount();
    if (got > 0 && zipWriteInFileInZip(zip, buffer.data(), unsigned(got)) != ZIP_OK)
      error = entryName + ": write to the archive failed";
  }
  if (error.empty() && in.bad()) error = source.string() + ": read failed";
  // The entry is closed even after a failed write so the archive can still be closed; only the
  // first error is kept.
  if (zipCloseFileInZip(zip) != ZIP_OK && error.empty()) error = entryName + ": cannot finish the archive entry";
  return error;
}

}  // namespace

std::string writeZip(const std::string& archive, const std::vector<ZipSource>& files) {
  const fs::path target(archive);
  const fs::path partial = target.string() + ".partial";
  std::error_code ec;
  // Any partial file left from an earlier run is removed first; the error code is ignored because
  // a missing file is the usual case.
  fs::remove(partial, ec);
  zipFile zip = zipOpen64(partial.c_str(), APPEND_STATUS_CREATE);
  if (!zip) return partial.string() + ": cannot be created";

  std::string error;
  for (const auto& [entryName, source] : files) {
    error = addFile(zip, source, entryName);
    if (!error.empty()) break;
  }
  if (zipClose(zip, nullptr) != ZIP_OK && error.empty()) error = partial.string() + ": cannot finish the archive";
  if (error.empty()) {
    fs::rename(partial, target, ec);
    if (ec) error = target.string() + ": " + ec.message();
  }
  if (!error.empty()) fs::remove(partial, ec);
  return error;
}

std::string writeFontPack(const std::string& archive, const std::vector<std::string>& fonts) {
  if (fonts.empty()) return "no font files given";
  std::set<std::string> names;
  std::vector<ZipSource> files;
  for (const auto& font : fonts) {
    std::error_code ec;
    if (!fs::is_regular_file(font, ec)) return font + ": no such font file";
    const std::string name = fs::path(font).filename().string();
    // Entries sit at the archive root, so "a/x.ttf" and "b/x.ttf" would both become "x.ttf".
    if (!names.insert(name).second) return font + ": another font has the same file name";
    files.emplace_back(name, font);
  }
  return writeZip(archive, files);
}

}  // namespace kvtools
