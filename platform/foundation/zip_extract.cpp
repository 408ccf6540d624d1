#include "platform/foundation/zip_extract.h"

#include <fcntl.h>
#include <minizip/unzip.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include "platform/foundation/settings.h"

namespace fnd {
namespace {

namespace fs = std::filesystem;
using Segments = std::vector<std::string>;

constexpr unsigned kHostUnix = 3;
constexpr unsigned kHostDarwin = 19;
constexpr size_t kMaxLinkTarget = 4096;

Error zipError(ZipErrorCode code, const std::string& message) { return Error{"fnd.zip", code, message}; }

Error ioError(int err, const std::string& what, const fs::path& path) {
  return zipError(kZipWriteFailed, what + " " + path.string() + ": " + std::generic_category().message(err));
}

// Why a path written in an archive (entry name or link target) is not a plain relative
// path, or "" when it is. Drive letters and backslashes are refused even though Linux would
// take them literally: such archives were made for another system and mean something else.
std::string foreignPathProblem(const std::string& p) {
  if (p.empty()) return "is empty";
  if (p.find('\0') != std::string::npos) return "contains a NUL byte";
  if (p.find('\\') != std::string::npos) return "contains a backslash";
  if (p[0] == '/') return "is absolute";
  if (p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') {
    return "starts with a drive letter";
  }
  return "";
}

// Splits an entry name into the folder-relative segments it names ("a//./b" -> a, b).
std::string splitEntryName(const std::string& name, Segments& out) {
  if (auto problem = foreignPathProblem(name); !problem.empty()) return problem;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    std::string seg = name.substr(start, end - start);
    if (seg == "..") return "has a \"..\" segment";
    if (!seg.empty() && seg != ".") out.push_back(std::move(seg));
    start = end + 1;
  }
  return "";
}

// A link target is accepted only as some leading ".." steps followed by plain names. The
// link's own folder is a real folder (nothing is extracted through links), so the leading
// steps climb exactly as far as they read, and the names after them can only descend.
// A ".." after a name ("q/..") is refused: if "q" were itself a link, the system would
// climb from wherever "q" points.
std::string linkTargetProblem(const std::string& target, size_t linkDepth) {
  if (auto problem = foreignPathProblem(target); !problem.empty()) return "target " + problem;
  size_t ups = 0;
  bool descended = false;
  size_t start = 0;
  while (start <= target.size()) {
    size_t end = target.find('/', start);
    if (end == std::string::npos) end = target.size();
    std::string seg = target.substr(start, end - start);
    if (seg == "..") {
      if (descended) return "target climbs back after descending";
      ++ups;
    } else if (!seg.empty() && seg != ".") {
      descended = true;
    }
    start = end + 1;
  }
  if (ups > linkDepth) return "target leaves the folder";
  return "";
}

// Creates root/segments... as real folders, refusing to pass through a link or a file.
Status makeFolders(const fs::path& root, const Segments& segs, size_t count, fs::path& out) {
  out = root;
  for (size_t i = 0; i < count; ++i) {
    out /= segs[i];
    struct stat st {};
    if (::lstat(out.c_str(), &st) == 0) {
      if (S_ISLNK(st.st_mode)) {
        return zipError(kZipUnsafeEntry, "entry passes through the link " + segs[i]);
      }
      if (!S_ISDIR(st.st_mode)) {
        return zipError(kZipConflict, "entry needs a folder where the archive has a file");
      }
    } else if (::mkdir(out.c_str(), 0755) != 0) {
      return ioError(errno, "cannot create folder", out);
    }
  }
  return Status::success();
}

// Clears the way for a file or link at `path`: an earlier file or link of the same name is
// replaced, a folder is a conflict.
Status clearLeaf(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return Status::success();
  if (S_ISDIR(st.st_mode)) {
    return zipError(kZipConflict, "entry is a file where the archive has a folder: " + path.filename().string());
  }
  if (::unlink(path.c_str()) != 0) return ioError(errno, "cannot replace", path);
  return Status::success();
}

// Reads the current entry's bytes into `sink` (which returns a failure to stop on a write
// error). The bytes must be exactly as many as the header says and carry its checksum: minizip
// tests the checksum only when the data runs to the declared size, so a header that declares
// more than there is would otherwise pass damaged data as whole.
template <class Sink>
Status readEntry(unzFile zip, const std::string& name, const unz_file_info64& info, Sink&& sink) {
  if (unzOpenCurrentFile(zip) != UNZ_OK) {
    return zipError(kZipCorrupt, "cannot open entry " + name + " (damaged or encrypted)");
  }
  auto fail = [&](const std::string& why) {
    unzCloseCurrentFile(zip);
    return zipError(kZipCorrupt, "entry " + name + " " + why);
  };
  std::uint64_t total = 0;
  uLong crc = crc32(0, nullptr, 0);
  char buf[64 * 1024];
  for (;;) {
    int n = unzReadCurrentFile(zip, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) return fail("is damaged");
    total += static_cast<std::uint64_t>(n);
    if (total > info.uncompressed_size) return fail("holds more data than its header says");
    crc = crc32_z(crc, reinterpret_cast<const Bytef*>(buf), static_cast<z_size_t>(n));
    Status written = sink(buf, static_cast<size_t>(n));
    if (!written) {
      unzCloseCurrentFile(zip);
      return written;
    }
  }
  if (total != info.uncompressed_size) {
    return fail("holds " + std::to_string(total) + " bytes where its header says " +
                std::to_string(info.uncompressed_size));
  }
  if (crc != info.crc) return fail("fails its checksum");
  if (unzCloseCurrentFile(zip) != UNZ_OK) {
    return zipError(kZipCorrupt, "entry " + name + " fails its checksum");
  }
  return Status::success();
}

Status writeFile(unzFile zip, const std::string& name, const unz_file_info64& info, const fs::path& path) {
  if (Status s = clearLeaf(path); !s) return s;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return ioError(errno, "cannot create", path);
  Status read = readEntry(zip, name, info, [&](const char* data, size_t size) -> Status {
    while (size > 0) {
      ssize_t n = ::write(fd, data, size);
      if (n < 0) {
        if (errno == EINTR) continue;
        return ioError(errno, "cannot write", path);
      }
      data += n;
      size -= static_cast<size_t>(n);
    }
    return Status::success();
  });
  if (::close(fd) != 0 && read) return ioError(errno, "cannot write", path);
  return read;
}

Status writeLink(unzFile zip, const std::string& name, const unz_file_info64& info, const Segments& segs,
                 const fs::path& path) {
  std::string target;
  Status read = readEntry(zip, name, info, [&](const char* data, size_t size) -> Status {
    if (target.size() + size > kMaxLinkTarget) {
      return zipError(kZipUnsafeEntry, "link " + name + " has an oversized target");
    }
    target.append(data, size);
    return Status::success();
  });
  if (!read) return read;
  if (auto problem = linkTargetProblem(target, segs.size() - 1); !problem.empty()) {
    return zipError(kZipUnsafeEntry, "link " + name + ": " + problem);
  }
  if (Status s = clearLeaf(path); !s) return s;
  if (::symlink(target.c_str(), path.c_str()) != 0) return ioError(errno, "cannot create link", path);
  return Status::success();
}

// Extracts the current entry under `root`.
Status extractEntry(unzFile zip, const fs::path& root) {
  unz_file_info64 info{};
  if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
    return zipError(kZipCorrupt, "damaged entry header");
  }
  std::string name(info.size_filename, '\0');
  if (unzGetCurrentFileInfo64(zip, &info, name.data(), static_cast<uLong>(name.size() + 1), nullptr, 0, nullptr, 0) !=
      UNZ_OK) {
    return zipError(kZipCorrupt, "damaged entry header");
  }
  name.resize(info.size_filename);  // stored bytes as they are; no code page conversion

  unsigned host = static_cast<unsigned>(info.version >> 8);
  unsigned mode = host == kHostUnix || host == kHostDarwin ? info.external_fa >> 16 : 0;
  bool isLink = (mode & S_IFMT) == S_IFLNK;
  bool isDir = !isLink && ((!name.empty() && name.back() == '/') || (mode & S_IFMT) == S_IFDIR);

  Segments segs;
  if (auto problem = splitEntryName(name, segs); !problem.empty()) {
    return zipError(kZipUnsafeEntry, "entry name \"" + name + "\" " + problem);
  }
  if (segs.empty()) {
    if (isDir) return Status::success();  // "./": the folder itself
    return zipError(kZipUnsafeEntry, "entry name \"" + name + "\" names no file");
  }

  fs::path path;
  if (Status s = makeFolders(root, segs, isDir ? segs.size() : segs.size() - 1, path); !s) {
    return s;
  }
  if (isDir) return Status::success();
  path /= segs.back();
  return isLink ? writeLink(zip, name, info, segs, path) : writeFile(zip, name, info, path);
}

// Refuses an archive over `limits` by its entry list alone, before anything is written. The
// sizes are those the headers declare; readEntry holds every entry to its declared size.
Status checkLimits(unzFile zip, const fs::path& archive, const ZipLimits& limits) {
  std::uint64_t entries = 0, bytes = 0;
  int rc = unzGoToFirstFile(zip);
  while (rc == UNZ_OK) {
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
      return zipError(kZipCorrupt, "damaged entry header");
    }
    if (++entries > limits.maxEntries) {
      return zipError(kZipTooLarge,
                      archive.string() + " has more than " + std::to_string(limits.maxEntries) + " entries");
    }
    if (info.uncompressed_size > limits.maxTotalBytes - bytes) {
      return zipError(kZipTooLarge,
                      archive.string() + " unpacks to more than " + std::to_string(limits.maxTotalBytes) + " bytes");
    }
    bytes += info.uncompressed_size;
    rc = unzGoToNextFile(zip);
  }
  if (rc != UNZ_END_OF_LIST_OF_FILE) {
    return zipError(kZipCorrupt, archive.string() + " has a damaged entry list");
  }
  return Status::success();
}

Status extractAll(const fs::path& archive, const fs::path& root, const ZipLimits& limits) {
  unzFile zip = unzOpen64(archive.c_str());
  if (!zip) {
    int fd = ::open(archive.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      return zipError(kZipUnreadable,
                      "cannot open archive " + archive.string() + ": " + std::generic_category().message(errno));
    }
    ::close(fd);
    return zipError(kZipCorrupt, archive.string() + " is not a zip archive or is truncated");
  }
  Status result = checkLimits(zip, archive, limits);
  if (!result) {
    unzClose(zip);
    return result;
  }
  int rc = unzGoToFirstFile(zip);
  while (rc == UNZ_OK) {
    result = extractEntry(zip, root);
    if (!result) break;
    rc = unzGoToNextFile(zip);
  }
  if (result && rc != UNZ_END_OF_LIST_OF_FILE) {
    result = zipError(kZipCorrupt, archive.string() + " has a damaged entry list");
  }
  unzClose(zip);
  return result;
}

// Checks that every item of `from` can take its place in `into`: folders meet folders,
// files and links meet files, links or nothing.
Status checkMerge(const fs::path& from, const fs::path& into) {
  std::error_code ec;
  for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
    fs::path target = into / it->path().filename();
    fs::file_status there = fs::symlink_status(target, ec);
    if (!fs::exists(there)) continue;
    bool dirHere = it->is_directory(ec) && !it->is_symlink(ec);
    if (dirHere != fs::is_directory(there)) {
      return zipError(kZipConflict, target.string() + (dirHere ? " is not a folder in the destination"
                                                               : " is a folder in the destination"));
    }
    if (dirHere) {
      if (Status s = checkMerge(it->path(), target); !s) return s;
    }
  }
  if (ec) return ioError(ec.value(), "cannot read", from);
  return Status::success();
}

// Moves every item of `from` into `into`, replacing files and descending into folders that
// both have. checkMerge has run first.
Status applyMerge(const fs::path& from, const fs::path& into) {
  std::error_code ec;
  std::vector<fs::path> items;
  for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
    items.push_back(it->path());
  }
  if (ec) return ioError(ec.value(), "cannot read", from);
  for (const auto& item : items) {
    fs::path target = into / item.filename();
    if (fs::is_directory(fs::symlink_status(item, ec)) && fs::is_directory(fs::symlink_status(target, ec))) {
      if (Status s = applyMerge(item, target); !s) return s;
    } else if (::rename(item.c_str(), target.c_str()) != 0) {
      return ioError(errno, "cannot move into place", target);
    }
  }
  return Status::success();
}

}  // namespace

ZipLimits ZipLimits::fromSettings() {
  ZipLimits limits;
  const Settings& settings = Settings::shared();
  auto read = [&](const char* path, std::uint64_t& out) {
    auto v = settings.value(path);
    if (v && v->is_number_unsigned() && v->get<std::uint64_t>() > 0) out = v->get<std::uint64_t>();
  };
  read("zip.maxTotalBytes", limits.maxTotalBytes);
  read("zip.maxEntries", limits.maxEntries);
  return limits;
}

Status extractZip(const fs::path& archive, const fs::path& destination, const ZipLimits& limits) {
  std::error_code ec;
  fs::path dest = destination;
  fs::file_status destStatus = fs::status(dest, ec);
  if (fs::exists(destStatus)) {
    if (!fs::is_directory(destStatus)) {
      return zipError(kZipConflict, "destination " + dest.string() + " is not a folder");
    }
    dest = fs::canonical(dest, ec);  // a linked destination: work next to the real folder
    if (ec) return ioError(ec.value(), "cannot resolve", destination);
  } else {
    dest = fs::absolute(dest, ec).lexically_normal();
    if (!dest.has_filename()) dest = dest.parent_path();
    fs::create_directories(dest.parent_path(), ec);
    if (ec) return ioError(ec.value(), "cannot create folder", dest.parent_path());
  }

  std::string pattern = (dest.parent_path() / ("." + dest.filename().string() + ".unzip-XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) return ioError(errno, "cannot create folder next to", dest);
  fs::path staging = pattern;

  Status result = extractAll(archive, staging, limits);
  if (result) {
    if (!fs::exists(fs::symlink_status(dest, ec))) {
      if (::rename(staging.c_str(), dest.c_str()) != 0) result = ioError(errno, "cannot move into place", dest);
    } else {
      result = checkMerge(staging, dest);
      if (result) result = applyMerge(staging, dest);
    }
  }
  fs::remove_all(staging, ec);
  return result;
}

}  // namespace fnd
