#pragma once
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace fnd {

// The one place that says where this app instance lives: its sandbox home folder, its
// read-only bundle folder and its settings file. App-wide singletons register a reset hook
// here, so a test (or a second app instance in one process) can rebuild a fresh world with
// `setUp`. Thread-safe.
class Environment {
 public:
  struct Options {
    std::filesystem::path home;          // sandbox home; created if missing
    std::filesystem::path bundle;        // resources folder (read-only)
    std::filesystem::path settingsFile;  // empty: <bundle>/settings.json
    // The settings themselves (the text of a JSON object), when they are given rather than read:
    // the file is not read then, and only names them in messages.
    std::optional<std::string> settingsText = std::nullopt;
  };

  // Replaces the current world: runs every reset hook (dropping singletons), then installs
  // the new paths and creates the sandbox folders.
  static void setUp(const Options& options);

  static std::filesystem::path home();
  static std::filesystem::path bundlePath();
  static std::filesystem::path settingsFile();
  static std::optional<std::string> settingsText();

  // Registers `hook` to run on the next `setUp` (and every one after). Singletons use it to
  // forget their instance.
  static void addResetHook(std::function<void()> hook);

  // Whether this process may reach only its own machine (loopback addresses): a test
  // environment says so, so that a request for any other host fails at once, before a name is
  // looked up, rather than leaving the machine. The network layers ask it (net/reach.h). For the
  // whole process; setUp leaves it as it is. It starts on when the process was started with
  // kLoopbackOnlyVariable set to "1" in its environment (read once, as the process starts; the
  // end-to-end tests start the program so), off otherwise.
  static void setLoopbackOnly(bool only);
  static bool loopbackOnly();
  static constexpr char kLoopbackOnlyVariable[] = "KV_LOOPBACK_ONLY";

 private:
  static std::mutex& mutex();
};

}  // namespace fnd
