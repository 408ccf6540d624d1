/*
 * Filesystem helpers that report failures as Error values tagged "fnd.files", carrying the errno
 * and a message naming the path. Writes go through writeReplacing, which fills a fresh temporary
 * in the target's folder and renames it over the target, so a reader sees the old bytes or the new
 * ones, never part of a write. move sets aside whatever blocks a rename and puts it back if the
 * move then fails. The creation mask is kept in an atomic beside the process umask, and new files
 * take their mode from it. The backup mark is an extended attribute, with a hidden side file used
 * where the file system lacks them or a test pretends so.
 */
#include "platform/foundation/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <optional>
#include <random>
#include <system_error>

namespace fnd::files {
namespace {

constexpr const char* kBackupAttribute = "user.kavelin.skip-backup";
// When true, every xattr call is skipped and only side files mark files; set only by
// testing::simulateNoExtendedAttributes.
std::atomic<bool> gNoExtendedAttributes{false};

Error failure(int err, const std::string& what, const Path& path) {
  // Example: failure(ENOENT, "cannot move", "/a/b") gives "cannot move /a/b: No such file or
  // directory".
  return Error{"fnd.files", err, what + " " + path.string() + ": " + std::generic_category().message(err)};
}

// "dir/" names the folder itself; drop the empty last component so filename() works.
Path clean(const Path& path) {
  Path p = path.lexically_normal();
  // "dir/" normalises to an empty filename with a relative path, so "dir" is returned; "/" has no
  // relative path and is kept, since it has no parent to step to.
  if (p.has_filename() || !p.has_relative_path()) return p;
  return p.parent_path();
}

// A name next to `path` that nothing uses yet, for setting things aside during a swap.
Path freshSibling(const Path& path, const std::string& tag) {
  // Per thread, so concurrent swaps need no lock.
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  Path p = clean(path);
  for (;;) {
    // Example: "/d/x" with tag "replaced" gives "/d/.x.replaced-<random number>"; the loop draws
    // again until no entry, not even a dangling symlink, has that name.
    Path candidate = p.parent_path() / ("." + p.filename().string() + "." + tag + "-" + std::to_string(rng()));
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(candidate, ec))) return candidate;
  }
}

Path sideFile(const Path& path) {
  Path p = clean(path);
  // Example: "/d/photo.jpg" gives "/d/.photo.jpg.skip-backup".
  return p.parent_path() / ("." + p.filename().string() + ".skip-backup");
}

bool xattrUnsupported(int err) { return err == ENOTSUP || err == EOPNOTSUPP; }

}  // namespace

bool exists(const Path& path) {
  std::error_code ec;
  // symlink_status, so a dangling symlink counts as existing; a lookup error reads as false.
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

bool isDirectory(const Path& path) {
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

Result<std::vector<std::string>> list(const Path& path) {
  std::error_code ec;
  std::filesystem::directory_iterator it(path, ec);
  if (ec) return failure(ec.value(), "cannot list", path);
  std::vector<std::string> names;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  // An error part-way through the listing discards the names already gathered.
  if (ec) return failure(ec.value(), "cannot list", path);
  std::sort(names.begin(), names.end());
  return names;
}

Status createDirectories(const Path& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec) return failure(ec.value(), "cannot create folder", path);
  // Catches a path that exists but is not a folder even when creation reported no error.
  if (!isDirectory(path)) return failure(ENOTDIR, "cannot create folder", path);
  return Status::success();
}

Status createPrivateDirectory(const Path& path) {
  if (Status made = createDirectories(path); !made) return made;
  // Only the last folder is made owner-only; parents it created keep the creation mask's modes.
  if (::chmod(path.c_str(), 0700) != 0) return failure(errno, "cannot make owner-only", path);
  return Status::success();
}

Status remove(const Path& path) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
  if (ec) return failure(ec.value(), "cannot remove", path);
  return Status::success();
}

Status move(const Path& from, const Path& to) {
  // Checked first so a missing source reports ENOENT against `from`.
  if (!files::exists(from)) return failure(ENOENT, "cannot move", from);
  if (::rename(from.c_str(), to.c_str()) == 0) return Status::success();
  int err = errno;

  if (err == ENOTEMPTY || err == EEXIST || err == EISDIR || err == ENOTDIR) {
    // Something rename cannot replace is in the way (a full folder, or a file where a folder
    // goes). Set it aside, move, and only then drop it, so a failed move loses nothing.
    Path aside = freshSibling(to, "replaced");
    if (::rename(to.c_str(), aside.c_str()) != 0) return failure(errno, "cannot replace", to);
    if (::rename(from.c_str(), to.c_str()) != 0) {
      err = errno;
      ::rename(aside.c_str(), to.c_str());
      return failure(err, "cannot move " + from.string() + " to", to);
    }
    std::error_code ec;
    // The moved item is already in place, so a failed cleanup of the old one is ignored.
    std::filesystem::remove_all(aside, ec);
    return Status::success();
  }

  if (err == EXDEV) {
    // Another file system: copy next to the target first, so the final step is a rename.
    Path staged = freshSibling(to, "incoming");
    std::error_code ec;
    std::filesystem::copy(from, staged,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks, ec);
    if (ec) {
      int copyErr = ec.value();
      std::filesystem::remove_all(staged, ec);
      return failure(copyErr, "cannot copy " + from.string() + " to", to);
    }
    // The staged copy sits on the target's file system, so this rename cannot hit EXDEV again,
    // though it may take the replace branch.
    Status placed = files::move(staged, to);
    if (!placed) {
      std::filesystem::remove_all(staged, ec);
      return placed;
    }
    // The source goes only after the copy is in place; a failure here is reported although the
    // target already holds the data.
    return files::remove(from);
  }
  return failure(err, "cannot move " + from.string() + " to", to);
}

Result<std::string> read(const Path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return failure(errno, "cannot read", path);
  struct stat st {};
  // Only regular files are read: a folder gives EISDIR, a device or pipe EINVAL.
  int err = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : !S_ISREG(st.st_mode) ? EINVAL : 0;
  if (err != 0) {
    ::close(fd);
    return failure(err, "cannot read", path);
  }
  std::string bytes;
  // The size is only a hint; reading until read returns 0 also takes in bytes added meanwhile.
  bytes.reserve(static_cast<size_t>(st.st_size));
  char buf[64 * 1024];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      ::close(fd);
      return failure(err, "cannot read", path);
    }
    bytes.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return bytes;
}

namespace {

// The temporary file gets `forcedMode` when given, else the mode of the file it replaces (0644
// for a new one). `durable`: flushed to disk, content and rename, before it returns.
Status writeReplacing(const Path& path, std::string_view bytes, std::optional<mode_t> forcedMode, bool durable = true) {
  Path target = clean(path);
  if (!target.has_filename()) return failure(EISDIR, "cannot write", path);
  Path dir = target.has_parent_path() ? target.parent_path() : Path(".");
  // Same folder as the target so the final rename stays on one file system; mkstemp replaces the
  // XXXXXX.
  std::string tmp = (dir / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
  int fd = ::mkstemp(tmp.data());
  if (fd < 0) return failure(errno, "cannot write", path);

  auto fail = [&](int err) {
    ::close(fd);
    ::unlink(tmp.c_str());
    return failure(err, "cannot write", path);
  };
  struct stat st {};
  // mkstemp creates the file 0600, so the mode is always set. Example: a new file under mask 077
  // gets 0666 & ~077 = 0600; an existing file keeps all its permission bits.
  mode_t mode = forcedMode                                                ? *forcedMode
                : ::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? st.st_mode & 07777
                                                                          : 0666 & ~creationMask();
  if (::fchmod(fd, mode) != 0) return fail(errno);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    done += static_cast<size_t>(n);
  }
  // Flushed before the rename, so the name never points at content not yet on disk.
  if (durable && ::fsync(fd) != 0) return fail(errno);
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    return failure(err, "cannot write", path);
  }
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    return failure(err, "cannot write", path);
  }
  if (!durable) return Status::success();
  // Make the rename itself durable; the new content is already in place either way.
  int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return Status::success();
}

}  // namespace

namespace {
std::atomic<unsigned> gCreationMask{022};
}  // namespace

void setCreationMask(unsigned mask) {
  // Kept here because umask cannot be read without also being set.
  gCreationMask = mask & 0777;
  ::umask(static_cast<mode_t>(mask & 0777));
}

unsigned creationMask() { return gCreationMask.load(); }

Status writeAtomically(const Path& path, std::string_view bytes, std::optional<unsigned> mode) {
  return writeReplacing(path, bytes, mode ? std::optional<mode_t>(static_cast<mode_t>(*mode)) : std::nullopt);
}

// Always 0600, whatever mode a replaced file had.
Status writePrivately(const Path& path, std::string_view bytes) { return writeReplacing(path, bytes, 0600); }

Status writeAtomicallyUnflushed(const Path& path, std::string_view bytes) {
  return writeReplacing(path, bytes, std::nullopt, /*durable=*/false);
}

Status setExcludedFromBackup(const Path& path, bool excluded) {
  const std::string what = excluded ? "cannot exclude from backup" : "cannot include in backup";
  struct stat st {};
  // A missing path fails here, before any attribute or side file is written.
  if (::stat(path.c_str(), &st) != 0) return failure(errno, what, path);

  bool noXattr = gNoExtendedAttributes.load();
  if (excluded) {
    if (!noXattr) {
      if (::setxattr(path.c_str(), kBackupAttribute, "1", 1, 0) == 0) return Status::success();
      // Only an unsupported-xattr error falls back to the side file; any other error is reported.
      if (!xattrUnsupported(errno)) return failure(errno, what, path);
    }
    Status side = writeAtomically(sideFile(path), "1");
    return side ? Status::success() : Status(failure(side.error().code, what, path));
  }

  // ENODATA means there was no attribute to remove; both marks are cleared, so one set either way
  // is undone.
  if (!noXattr && ::removexattr(path.c_str(), kBackupAttribute) != 0 && errno != ENODATA && !xattrUnsupported(errno)) {
    return failure(errno, what, path);
  }
  Status side = files::remove(sideFile(path));
  return side ? Status::success() : Status(failure(side.error().code, what, path));
}

Result<bool> isExcludedFromBackup(const Path& path) {
  const std::string what = "cannot read backup mark of";
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return failure(errno, what, path);
  if (!gNoExtendedAttributes.load()) {
    // With a null buffer getxattr returns the value's size, so any non-negative result means the
    // mark is present.
    if (::getxattr(path.c_str(), kBackupAttribute, nullptr, 0) >= 0) return true;
    if (errno != ENODATA && !xattrUnsupported(errno)) return failure(errno, what, path);
  }
  // A side-file mark is honoured even where xattrs work.
  return files::exists(sideFile(path));
}

namespace testing {
// Switches every backup-mark call to side files, as on a file system without xattrs.
void simulateNoExtendedAttributes(bool on) { gNoExtendedAttributes.store(on); }
}  // namespace testing

}  // namespace fnd::files
