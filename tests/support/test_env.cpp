#include "tests/support/test_env.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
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

std::vector<std::filesystem::path> filesHolding(const std::filesystem::path& folder, std::string_view bytes) {
  std::vector<std::filesystem::path> found;
  std::error_code ec;
  for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::ifstream file(it->path(), std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (content.find(bytes) != std::string::npos) found.push_back(it->path());
  }
  EXPECT_FALSE(ec) << "cannot read " << folder << ": " << ec.message();
  return found;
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
  // Tests talk to servers on this machine only: a request for any other host fails at once.
  fnd::Environment::setLoopbackOnly(true);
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
