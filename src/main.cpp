// The kavelin program. Until the window and the headless runner exist it sets up the sandbox
// and reports which server the app is configured for.
#include <cstdio>
#include <filesystem>
#include <string>

#include "network/KVNetworkConfigManager.h"
#include "platform/foundation/environment.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/settings.h"

namespace {

std::filesystem::path defaultBundle() {
  // The bundle assembled in the build tree the binary was built from (resources/ plus the
  // generated icons and font pack).
  return std::filesystem::path(KV_BUNDLE_DIR);
}

}  // namespace

int main(int argc, char** argv) {
  fnd::RunLoop::main();  // this thread is the main thread
  std::filesystem::path home = std::filesystem::path(getenv("HOME") ? getenv("HOME") : ".") /
                               ".local/share/kavelin";
  std::filesystem::path settings;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--home" && i + 1 < argc) home = argv[++i];
    else if (arg == "--settings" && i + 1 < argc) settings = argv[++i];
    else {
      std::fprintf(stderr, "usage: kavelin [--home DIR] [--settings FILE]\n");
      return 2;
    }
  }
  fnd::Environment::setUp({home, defaultBundle(), settings});
  if (!fnd::Settings::shared().error().empty()) {
    std::fprintf(stderr, "kavelin: %s\n", fnd::Settings::shared().error().c_str());
    return 1;
  }
  auto config = kv::KVNetworkConfigManager::sharedManager();
  std::printf("Kavelin: sandbox %s, server %s\n", home.c_str(), config->baseURLString().c_str());
  std::printf("The app's screens are not built yet; run scripts/test for the test suite.\n");
  return 0;
}
