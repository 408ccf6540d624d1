#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>
#include <vector>

namespace kvtest {

// A fresh world for one test: a new temporary sandbox home, the assembled app bundle (see
// bundleDir) as the main bundle, every singleton dropped, and the main run loop on a virtual
// clock at 0.
// Requests reach this machine only (fnd::Environment::setLoopbackOnly): one for another host
// fails at once with an error naming it.
// Dates read `kTestEpoch` plus the virtual time.
// Derive fixtures from it (or hold one) so no state leaks between tests.
// The wall-clock time at virtual time 0: 2026-12-12 00:00:00 UTC.
inline constexpr double kTestEpoch = 1797033600.0;

class TestEnvironment : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  const std::filesystem::path& home() const { return home_; }
  // A scratch folder inside the sandbox's tmp, created on demand.
  std::filesystem::path scratch(const std::string& name);
  // Sets the world up again (same home, singletons dropped) with a settings file holding the
  // JSON text `settings`.
  void setUpWithSettings(const std::string& settings);

 private:
  std::filesystem::path home_;
};

// The source tree (for fixtures under tests/fixtures).
std::filesystem::path sourceDir();

// The app bundle assembled in the build tree: resources/ plus the generated icons and font
// pack. KV_BUNDLE_DIR in the environment, else the build tree this binary was built in.
std::filesystem::path bundleDir();

// The regular files under `folder` (at any depth) whose raw bytes contain `bytes`, for tests that
// something is gone from the disk and not merely hidden.
std::vector<std::filesystem::path> filesHolding(const std::filesystem::path& folder, std::string_view bytes);

// The permission bits of the file or folder at `path` (0777 at most); 0 when it cannot be read.
unsigned fileMode(const std::filesystem::path& path);

}  // namespace kvtest
