/*
 * Builds the process-wide fuzz environment once, and offers helpers for checks that stop the
 * process. world creates a randomly named sandbox under the temp directory and writes a settings
 * file into it. It then sets up the environment with that file and the bundle folder, and puts the
 * main run loop on a virtual clock with dates counted from a fixed epoch. The pointer home records
 * whether this has already happened.
 */
#include "tests/fuzz/fuzz_world.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>

#include "platform/foundation/date.h"
#include "platform/foundation/environment.h"
#include "platform/foundation/run_loop.h"

namespace kvfuzz {
namespace {

// The wall-clock time at virtual time 0, as in the tests: 2026-12-12 00:00:00 UTC.
constexpr double kEpoch = 1797033600.0;

std::filesystem::path bundleDir() {
  // A KV_BUNDLE_DIR environment variable overrides the compiled-in default.
  if (const char* dir = std::getenv("KV_BUNDLE_DIR")) return dir;
  return KV_BUNDLE_DIR;
}

// A heap path that is never freed, so it still exists when removeHome runs at exit; it stays null
// until world has run.
std::filesystem::path* home = nullptr;

void removeHome() {
  std::error_code ec;
  // The error_code overload keeps a failed removal at exit from throwing.
  if (home) std::filesystem::remove_all(*home, ec);
}

}  // namespace

const std::filesystem::path& world() {
  if (home) return *home;
  fnd::RunLoop::main().resetToVirtualClock();
  // At virtual time 10 seconds, the current date reads kEpoch + 10.
  fnd::Date::setNowSource([] { return kEpoch + fnd::RunLoop::main().now(); });
  std::random_device rd;
  home = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                   ("kavelin-fuzz-" + std::to_string(rd()) + "-" + std::to_string(rd())));
  std::filesystem::create_directories(*home / "tmp");
  const auto settings = *home / "tmp" / "settings.json";
  std::ofstream(settings) << R"({"server": {"scheme": "http", "host": "127.0.0.1:1"},
                                 "device": {"notificationPermission": "granted"}})";
  fnd::Environment::setUp({*home, bundleDir(), settings});
  std::atexit(removeHome);
  return *home;
}

std::filesystem::path freshFolder(std::string_view name) {
  const auto folder = world() / "tmp" / name;
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  std::filesystem::create_directories(folder);
  return folder;
}

void check(bool holds, std::string_view what) {
  if (!holds) fail(what);
}

void fail(std::string_view what) {
  std::fprintf(stderr, "broken promise: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

std::string describe(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace kvfuzz
