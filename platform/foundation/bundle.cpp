/*
 * Resolves resources inside a bundle folder by building paths under path_ and checking the file
 * system. The std::error_code overloads make a missing or unreadable entry give none or an empty
 * list instead of throwing. subBundle and pathForResource only check that the folder or file
 * exists, while pathsForResourcesOfType lists a single folder level. infoDictionary rereads
 * Info.json on every call, and infoText reads through it.
 */
#include "platform/foundation/bundle.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/foundation/environment.h"

namespace fnd {

Bundle Bundle::main() { return Bundle(Environment::bundlePath()); }

std::optional<Bundle> Bundle::subBundle(const std::string& name) const {
  // The suffix is appended to the name, so the name "Fonts" looks for path_/Fonts.bundle.
  auto dir = path_ / (name + ".bundle");
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) return std::nullopt;
  return Bundle(dir);
}

std::optional<std::filesystem::path> Bundle::pathForResource(const std::string& name, const std::string& ext,
                                                             const std::string& subdirectory) const {
  // An empty name is refused up front, so it can never resolve to the bundle folder or
  // subdirectory itself.
  if (name.empty()) return std::nullopt;
  auto file = path_;
  if (!subdirectory.empty()) file /= subdirectory;
  // For example, name "icon" with ext "png" becomes "icon.png", and with an empty ext it stays
  // "icon".
  file /= ext.empty() ? name : name + "." + ext;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  return file;
}

std::vector<std::filesystem::path> Bundle::pathsForResourcesOfType(const std::string& ext,
                                                                   const std::string& subdirectory) const {
  const auto folder = subdirectory.empty() ? path_ : path_ / subdirectory;
  const std::string suffix = ext.empty() ? std::string() : "." + ext;
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  // Iteration stops quietly at the first error, keeping whatever was listed so far.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The name must be longer than the suffix, so a file named exactly ".png" is skipped. With an
    // empty ext the suffix is empty, and every file name passes.
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
    std::error_code typeError;
    // Each entry is checked with its own error code, so an entry whose type cannot be read is
    // skipped without ending the listing.
    if (it->is_regular_file(typeError)) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end(),
            [](const auto& a, const auto& b) { return a.filename().string() < b.filename().string(); });
  return files;
}

Value Bundle::infoDictionary() const {
  std::ifstream in(path_ / "Info.json", std::ios::binary);
  if (!in) return Value::object();
  std::stringstream buf;
  buf << in.rdbuf();
  Value v = Value::parse(buf.str(), nullptr, false);
  // Only an object is kept. Malformed text or a top-level array gives an empty object.
  return v.is_object() ? v : Value::object();
}

std::string Bundle::infoText(const std::string& key) const {
  Value info = infoDictionary();
  auto it = info.find(key);
  // A key whose value is not a string reads as "", the same as a missing key.
  return it != info.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace fnd
