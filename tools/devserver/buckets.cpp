/*
 * Stores bucket files in a map keyed by (bucket, key) when no folder was given, or else as files
 * at folder/bucket/key; one mutex serializes every put and get.
 */
#include "tools/devserver/buckets.h"

#include "platform/foundation/files.h"

namespace devserver {

fnd::Status BucketFiles::put(const std::string& bucket, const std::string& key, std::string bytes) {
  std::lock_guard lock(mutex_);
  if (folder_.empty()) {
    memory_[{bucket, key}] = std::move(bytes);
    return fnd::Status::success();
  }
  // The bucket's sub-folder is made before the write so the file has somewhere to go; if it cannot
  // be made, that failure is returned unchanged.
  if (auto made = fnd::files::createDirectories(folder_ / bucket); !made) return made;
  return fnd::files::writeAtomically(folder_ / bucket / key, bytes);
}

std::optional<std::string> BucketFiles::get(const std::string& bucket, const std::string& key) const {
  std::lock_guard lock(mutex_);
  if (folder_.empty()) {
    auto it = memory_.find({bucket, key});
    if (it == memory_.end()) return std::nullopt;
    return it->second;
  }
  auto bytes = fnd::files::read(folder_ / bucket / key);
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

}  // namespace devserver
