#pragma once
// Unpacking downloaded zip archives (font packs, watermark packs) into a folder.
#include <cstdint>
#include <filesystem>

#include "platform/foundation/result.h"

namespace fnd {

// Error codes of extractZip, in domain "fnd.zip".
enum ZipErrorCode : long {
  kZipUnreadable = 1,  // the archive file is missing or cannot be opened
  kZipCorrupt,         // not a zip archive, truncated, bad data or checksum, encrypted entry
  kZipUnsafeEntry,     // an entry would land outside the folder (see below)
  kZipConflict,        // a folder in the archive meets a file in the destination, or the reverse
  kZipWriteFailed,     // the disk refused a write or a move
  kZipTooLarge,        // more entries or more bytes than the limits allow
};

// How much one archive may unpack to, so a small archive cannot fill the disk or the folder.
struct ZipLimits {
  std::uint64_t maxTotalBytes = 256ull << 20;  // the entries' sizes added up
  std::uint64_t maxEntries = 10000;            // files, folders and links

  // The settings' "zip.maxTotalBytes" and "zip.maxEntries" (positive integers); a value that
  // is missing or not one keeps the default above.
  static ZipLimits fromSettings();
};

// Extracts every entry of the zip archive at `archive` into folder `destination`, creating
// it (and its parents) when missing. Files already in the destination with the same name are
// replaced; everything else there stays.
//
// Every entry's data must match its header: as many bytes as its size says and the checksum
// it carries; one that does not fails the archive (kZipCorrupt). An archive with more entries
// than `limits.maxEntries`, or whose entries' sizes add up to more than `limits.maxTotalBytes`,
// is refused before anything is written (kZipTooLarge).
//
// The archive is refused as a whole when an entry name is absolute, has a ".." segment, a
// drive letter ("C:") or a backslash; when an entry would be written through a symbolic link;
// or when a symbolic-link entry's target is not a plain relative path that stays inside the
// destination. Directory entries create folders. Entry names are taken as the bytes stored
// (UTF-8 when the archive says so).
//
// All entries are first extracted into a fresh hidden sibling folder of `destination`; only
// when the whole archive succeeded are they moved into place. On failure that folder is
// removed and the destination is left as it was (a failure while moving into place, which
// needs the disk to refuse a rename in a folder already checked, may leave it part-merged).
// Blocking; call on a background queue. Safe on any thread, one call per destination at once.
Status extractZip(const std::filesystem::path& archive, const std::filesystem::path& destination,
                  const ZipLimits& limits = ZipLimits::fromSettings());

}  // namespace fnd
