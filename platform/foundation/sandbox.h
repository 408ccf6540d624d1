#pragma once
#include <filesystem>

namespace fnd {

// The app's sandbox folders under the environment's home. The folders exist once the
// environment has been set up.
struct Sandbox {
  static std::filesystem::path home();
  static std::filesystem::path documents();
  static std::filesystem::path library();
  static std::filesystem::path caches();
  static std::filesystem::path tmp();
};

}  // namespace fnd
