#pragma once
// The files of the object store the development server stands in for, by bucket and key: in
// memory, or in a folder (one sub-folder per bucket) when the server keeps its state.
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/foundation/result.h"

namespace devserver {

// Thread-safe. Buckets and keys are checked by the caller (isBucket, isPlainFileName).
class BucketFiles {
 public:
  // Files in memory (empty `folder`) or under `folder`.
  explicit BucketFiles(std::filesystem::path folder = {}) : folder_(std::move(folder)) {}

  // Keeps `bytes` as `key` of `bucket`, replacing a file of that key; a reader sees the old
  // file or the new one, never a part.
  fnd::Status put(const std::string& bucket, const std::string& key, std::string bytes);
  // The file, or none.
  std::optional<std::string> get(const std::string& bucket, const std::string& key) const;

 private:
  std::filesystem::path folder_;
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, std::string> memory_;
};

}  // namespace devserver
