#include "platform/foundation/environment.h"

#include <atomic>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/foundation/files.h"

namespace fnd {
namespace {

struct State {
  Environment::Options options;
  std::vector<std::function<void()>> hooks;
};

State& state() {
  static State s;
  return s;
}

// Starts as the process's environment says, for whoever asks first (a static initialiser too).
std::atomic<bool>& loopbackOnlyFlag() {
  static std::atomic<bool> flag{[] {
    const char* value = std::getenv(Environment::kLoopbackOnlyVariable);
    return value != nullptr && std::string_view(value) == "1";
  }()};
  return flag;
}
// Read as the process starts, before any thread may change the environment beside the read
// (the web engine sets variables for WebKit).
[[maybe_unused]] const bool loopbackOnlyAtStart = loopbackOnlyFlag().load();

}  // namespace

std::mutex& Environment::mutex() {
  static std::mutex m;
  return m;
}

void Environment::setUp(const Options& options) {
  std::vector<std::function<void()>> hooks;
  {
    std::lock_guard lock(mutex());
    hooks = state().hooks;
  }
  // Hooks run unlocked: a singleton's destructor may read the environment.
  for (auto& hook : hooks) hook();

  std::lock_guard lock(mutex());
  state().options = options;
  if (state().options.settingsFile.empty() && !options.bundle.empty())
    state().options.settingsFile = options.bundle / "settings.json";
  if (!options.home.empty()) {
    // Everything the app keeps is its user's own: the sandbox's folders are owner-only, and so is
    // every file and folder made from here on, by this process and by the helpers it starts (the
    // web engine's). What is meant for others sets its mode itself.
    files::setCreationMask(077);
    for (const auto& folder : {options.home, options.home / "Documents", options.home / "Library",
                               options.home / "Library" / "Caches", options.home / "tmp"}) {
      // A home the disk will not write (full, read-only) is used as it is: what the app writes
      // into it then fails where it is written.
      std::error_code ignored;
      std::filesystem::create_directories(folder, ignored);
      std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ignored);
    }
  }
}

std::filesystem::path Environment::home() {
  std::lock_guard lock(mutex());
  return state().options.home;
}

std::filesystem::path Environment::bundlePath() {
  std::lock_guard lock(mutex());
  return state().options.bundle;
}

std::filesystem::path Environment::settingsFile() {
  std::lock_guard lock(mutex());
  return state().options.settingsFile;
}

std::optional<std::string> Environment::settingsText() {
  std::lock_guard lock(mutex());
  return state().options.settingsText;
}

void Environment::addResetHook(std::function<void()> hook) {
  std::lock_guard lock(mutex());
  state().hooks.push_back(std::move(hook));
}

void Environment::setLoopbackOnly(bool only) { loopbackOnlyFlag() = only; }

bool Environment::loopbackOnly() { return loopbackOnlyFlag(); }

}  // namespace fnd
