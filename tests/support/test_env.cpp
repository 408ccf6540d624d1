#include "tests/support/test_env.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sys/stat.h>

#include "platform/foundation/date.h"
#include "platform/foundation/environment.h"
#include "platform/foundation/run_loop.h"

namespace kvtest {

std::filesystem::path sourceDir() {
  if (const char* dir = std::getenv("KV_SOURCE_DIR")) return dir;
  return std::filesystem::current_path();
}

std::filesystem::path bundleDir() {
  if (const char* dir = std::getenv("KV_BUNDLE_DIR")) return dir;
  return KV_BUNDLE_DIR;
}

unsigned fileMode(const std::filesystem::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

void TestEnvironment::SetUp() {
  // First, so background work left by the last test ends before its world is replaced.
  fnd::RunLoop::main().resetToVirtualClock();
  // Wall-clock time follows the virtual clock from a fixed moment, so dates are reproducible.
  fnd::Date::setNowSource([] { return kTestEpoch + fnd::RunLoop::main().now(); });
  std::random_device rd;
  home_ = std::filesystem::temp_directory_path() /
          ("kavelin-test-" + std::to_string(rd()) + "-" + std::to_string(rd()));
  fnd::Environment::setUp({home_, bundleDir(), {}});
}

void TestEnvironment::TearDown() {
  fnd::Date::setNowSource({});
  fnd::Environment::setUp({});
  std::error_code ec;
  std::filesystem::remove_all(home_, ec);
}

void TestEnvironment::setUpWithSettings(const std::string& settings) {
  const auto file = scratch("config") / "settings.json";
  std::ofstream(file, std::ios::trunc) << settings;
  fnd::Environment::setUp({home_, bundleDir(), file});
}

std::filesystem::path TestEnvironment::scratch(const std::string& name) {
  auto dir = home_ / "tmp" / name;
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace kvtest
