#pragma once
// Plain file operations on the local disk, with failures as values.
//
// Every function here may be called on any thread; each blocks on disk I/O, so large work
// belongs on a background queue. None of them is safe against another writer changing the
// same path at the same time. Errors carry domain "fnd.files", the system errno as code and a
// message naming the operation and the path.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/result.h"

namespace fnd::files {

using Path = std::filesystem::path;

// True when something (file, folder, or a symbolic link even if dangling) is at `path`.
bool exists(const Path& path);

// True when `path` is a folder (following symbolic links). False on any error.
bool isDirectory(const Path& path);

// The names of the entries of folder `path` (hidden ones included), sorted byte-wise.
// Fails when `path` is not a readable folder.
Result<std::vector<std::string>> list(const Path& path);

// Creates folder `path` and any missing parents. Succeeds when it already exists as a
// folder; fails when something else is in the way.
Status createDirectories(const Path& path);

// Creates folder `path` (and any missing parents, with the usual modes) and makes the folder
// itself owner-only (0700), also when it already existed: for folders that hold the account's
// records. Fails when something else is in the way or the mode cannot be set.
Status createPrivateDirectory(const Path& path);

// Removes `path`; a folder is removed with everything in it, a symbolic link is removed
// without touching its target. Succeeds when nothing is at `path`.
Status remove(const Path& path);

// Moves `from` to `to`, replacing whatever is at `to` (a file, or a whole folder). The
// parent of `to` must exist. When `to` already held something and the move fails, `to` is
// left as it was. Moves across file systems copy and then remove the source.
Status move(const Path& from, const Path& to);

// The whole content of the file at `path`. Fails when it is missing, a folder or unreadable.
Result<std::string> read(const Path& path);

// Replaces the file at `path` with `bytes` so that readers see either the old or the new
// content, never a mix: writes a temporary file in the same folder, flushes it to disk and
// renames it over `path`. A new file gets mode 0666 less the creation mask (see
// setCreationMask), or `mode` when given; an existing one keeps its mode unless `mode` is given.
// The parent folder must exist. On failure the temporary file is removed and `path` is untouched.
Status writeAtomically(const Path& path, std::string_view bytes, std::optional<unsigned> mode = std::nullopt);
// As writeAtomically (readers see the old or the new content), but not waiting for the disk: a
// crash soon after may leave the old file or an empty one. For files that are made again at
// will (a snapshot of the screen), where the wait would be most of the write.
Status writeAtomicallyUnflushed(const Path& path, std::string_view bytes);

// Sets the process's file-creation mask (umask) to `mask`, and remembers it for the files made
// here. Every file and folder the process and its child processes make from then on leaves out
// the bits of `mask`, unless its maker sets a mode explicitly.
void setCreationMask(unsigned mask);
// The mask set last by setCreationMask; 022 (the usual default) before any.
unsigned creationMask();

// As writeAtomically, but the file ends up owner-only (0600) whatever mode it had, and is never
// readable by others on the way: for files that hold tokens or account records.
Status writePrivately(const Path& path, std::string_view bytes);

// Marks (`excluded` true) or unmarks the item at `path` as excluded from device backups. The
// mark is an extended attribute; on a file system that refuses extended attributes it is a
// hidden side file next to the item (".<name>.skip-backup"). Fails when the item is missing
// or neither form can be written.
Status setExcludedFromBackup(const Path& path, bool excluded);

// Whether the item at `path` carries the backup-exclusion mark in either form. Fails when
// the item is missing or the attribute cannot be read.
Result<bool> isExcludedFromBackup(const Path& path);

namespace testing {
// Makes the backup mark behave as on a file system without extended attributes, so the
// side-file form can be exercised. Process-wide; tests only.
void simulateNoExtendedAttributes(bool on);
}  // namespace testing

}  // namespace fnd::files
