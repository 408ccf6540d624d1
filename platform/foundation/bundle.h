#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/value.h"

namespace fnd {

// A read-only folder of resources. The main bundle is the environment's bundle folder; a
// sub-bundle is a folder "<name>.bundle" inside another bundle. A bundle's info dictionary is
// the JSON object in its "Info.json" (e.g. "CFBundleVersion", "CFBundleShortVersionString").
class Bundle {
 public:
  explicit Bundle(std::filesystem::path path) : path_(std::move(path)) {}

  // The environment's main bundle.
  static Bundle main();

  const std::filesystem::path& path() const { return path_; }

  // The sub-bundle "<name>.bundle", or none when there is no such folder.
  std::optional<Bundle> subBundle(const std::string& name) const;

  // The file "<name>.<ext>" (or "<name>" when ext is empty), optionally inside `subdirectory`;
  // none when it does not exist.
  std::optional<std::filesystem::path> pathForResource(const std::string& name, const std::string& ext,
                                                       const std::string& subdirectory = {}) const;

  // The files "*.<ext>" directly in this bundle (or in `subdirectory` of it), sorted by file
  // name byte-wise, so a bundle's listing has one fixed order. Folders are left out; an empty
  // `ext` lists every file. Empty when the folder is missing or unreadable. Any thread.
  std::vector<std::filesystem::path> pathsForResourcesOfType(const std::string& ext,
                                                             const std::string& subdirectory = {}) const;

  // The info dictionary, read from disk on each call (a missing or malformed file gives an
  // empty object).
  Value infoDictionary() const;
  // A text entry of the info dictionary, or "" when absent.
  std::string infoText(const std::string& key) const;

 private:
  std::filesystem::path path_;
};

}  // namespace fnd
