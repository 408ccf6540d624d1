#include "platform/foundation/bundle.h"

#include <fstream>
#include <sstream>

#include "platform/foundation/environment.h"

namespace fnd {

Bundle Bundle::main() { return Bundle(Environment::bundlePath()); }

std::optional<Bundle> Bundle::subBundle(const std::string& name) const {
  auto dir = path_ / (name + ".bundle");
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) return std::nullopt;
  return Bundle(dir);
}

std::optional<std::filesystem::path> Bundle::pathForResource(const std::string& name,
                                                             const std::string& ext,
                                                             const std::string& subdirectory) const {
  if (name.empty()) return std::nullopt;
  auto file = path_;
  if (!subdirectory.empty()) file /= subdirectory;
  file /= ext.empty() ? name : name + "." + ext;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  return file;
}

Value Bundle::infoDictionary() const {
  std::ifstream in(path_ / "Info.json", std::ios::binary);
  if (!in) return Value::object();
  std::stringstream buf;
  buf << in.rdbuf();
  Value v = Value::parse(buf.str(), nullptr, false);
  return v.is_object() ? v : Value::object();
}

std::string Bundle::infoText(const std::string& key) const {
  Value info = infoDictionary();
  auto it = info.find(key);
  return it != info.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace fnd
