// libFuzzer entry: arbitrary bytes as a downloaded zip archive, extracted into a folder that
// already holds a file. Extraction must either succeed with everything inside the folder, or
// fail with a zip error and leave the folder exactly as it was, with no staging folder left
// behind.
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/foundation/files.h"
#include "platform/foundation/zip_extract.h"
#include "tests/fuzz/fuzz_world.h"

namespace fs = std::filesystem;

namespace {

constexpr char kKeptText[] = "kept";

// Whether `path`, with every link on the way resolved, lies inside `root` (itself resolved).
bool inside(const fs::path& root, const fs::path& path) {
  std::error_code ec;
  const fs::path resolved = fs::weakly_canonical(path, ec);
  if (ec) return false;
  auto r = root.begin();
  auto p = resolved.begin();
  for (; r != root.end(); ++r, ++p)
    if (p == resolved.end() || *r != *p) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path work = kvfuzz::freshFolder("zip");
  const fs::path archive = work / "pack.zip";
  {
    std::ofstream out(archive, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const fs::path destination = work / "pack";
  fs::create_directories(destination);
  { std::ofstream(destination / "kept.txt") << kKeptText; }

  // Small limits, so a bomb is refused quickly.
  const fnd::Status status = fnd::extractZip(archive, destination, {.maxTotalBytes = 1 << 20, .maxEntries = 64});
  std::error_code ec;
  if (!status.ok()) {
    if (status.error().domain != "fnd.zip") kvfuzz::fail("a failure outside the zip domain: " + status.error().message);
    auto kept = fnd::files::read(destination / "kept.txt");
    kvfuzz::check(kept.ok() && *kept == kKeptText, "a failed extraction changed a file already there");
    std::size_t entries = 0;
    for (auto it = fs::recursive_directory_iterator(destination, ec); it != fs::recursive_directory_iterator(); ++it)
      ++entries;
    kvfuzz::check(entries == 1, "a failed extraction left entries behind");
  } else {
    const fs::path root = fs::canonical(destination);
    for (auto it = fs::recursive_directory_iterator(destination, ec); it != fs::recursive_directory_iterator(); ++it)
      if (!inside(root, it->path())) kvfuzz::fail("an entry reaches outside the folder: " + it->path().string());
  }
  // Nothing but the archive and the folder beside it: the staging folder is gone.
  std::size_t siblings = 0;
  for (const auto& entry : fs::directory_iterator(work, ec)) {
    (void)entry;
    ++siblings;
  }
  kvfuzz::check(siblings == 2, "extraction left something beside its folder");
  return 0;
}
