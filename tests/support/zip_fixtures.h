#pragma once
// Real zip archives for tests, written with minizip as a Unix zip tool would, including the
// hostile kinds an unzipper must refuse (links, lying headers, names leaving the folder).
#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kvtest {

struct ZipEntry {
  enum Kind { kFile, kFolder, kLink };
  std::string name;
  std::string data;  // file bytes, or a link's target
  Kind kind = kFile;
  bool utf8 = true;  // general-purpose flag bit 11
  int method = Z_DEFLATED;
  // A header that lies: the size and checksum written for the entry instead of its data's.
  std::optional<std::uint64_t> declaredSize = std::nullopt;
  std::optional<uLong> declaredCrc = std::nullopt;
};

inline uLong crcOf(const std::string& data) {
  return crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
}

// `data` as a raw deflate stream, the form a zip entry holds.
inline std::string rawDeflate(const std::string& data) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Writes a real zip archive as a Unix zip tool would (modes in the external attributes). An
// entry with a declared size or checksum is written raw, with that header over its true data.
inline void writeZip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries) {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zip, nullptr);
  for (const auto& e : entries) {
    zip_fileinfo info{};
    unsigned mode = e.kind == ZipEntry::kLink     ? S_IFLNK | 0777
                    : e.kind == ZipEntry::kFolder ? S_IFDIR | 0755
                                                  : S_IFREG | 0644;
    info.external_fa = static_cast<uLong>(mode) << 16 | (e.kind == ZipEntry::kFolder ? 0x10 : 0);
    const bool raw = e.declaredSize || e.declaredCrc;
    ASSERT_EQ(zipOpenNewFileInZip4(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, e.method,
                                   Z_DEFAULT_COMPRESSION, raw, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr,
                                   0, 3 << 8 | 20, e.utf8 ? 1 << 11 : 0),
              ZIP_OK)
        << e.name;
    const std::string stored = raw && e.method == Z_DEFLATED ? rawDeflate(e.data) : e.data;
    ASSERT_EQ(zipWriteInFileInZip(zip, stored.data(), static_cast<unsigned>(stored.size())), ZIP_OK);
    if (raw) {
      ASSERT_EQ(
          zipCloseFileInZipRaw64(zip, e.declaredSize.value_or(e.data.size()), e.declaredCrc.value_or(crcOf(e.data))),
          ZIP_OK);
    } else {
      ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
  }
  ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

}  // namespace kvtest
