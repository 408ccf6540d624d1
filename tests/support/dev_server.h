#pragma once
// Starting the development server in a test: on a free loopback port, signed with the keys of
// the current settings, over the shipped sample community or a test's own folder.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "network/KVNetworkConfigManager.h"
#include "platform/foundation/date.h"
#include "platform/foundation/settings.h"
#include "tests/support/test_env.h"
#include "tools/devserver/devserver.h"

namespace kvtest {

// The images the build drew for the sample community, and the sample watermark packs it made
// (every test binary is given the folders).
inline std::filesystem::path devServerImages() { return KV_DEVSERVER_IMAGES_DIR; }
inline std::filesystem::path devServerPacks() { return KV_DEVSERVER_PACKS_DIR; }

// The lines a server logged, for a test that checks what reached it.
struct ServerLog {
  std::mutex mutex;
  std::vector<std::string> lines;

  // The request lines in the order the requests arrived. A line is written once its answer has
  // gone, and a later request on another connection can be answered first: only the number
  // each line starts with tells the order.
  std::vector<std::string> requestsInArrivalOrder() {
    std::lock_guard lock(mutex);
    std::vector<std::pair<std::uint64_t, std::string>> numbered;
    for (const auto& line : lines)
      if (auto number = devserver::arrivalNumberOf(line)) numbered.emplace_back(*number, line);
    std::sort(numbered.begin(), numbered.end());
    std::vector<std::string> out;
    for (auto& [number, line] : numbered) out.push_back(std::move(line));
    return out;
  }
};

// A server's log callback that keeps every line in `log`.
inline std::function<void(const std::string&)> keptIn(std::shared_ptr<ServerLog> log) {
  return [log = std::move(log)](const std::string& line) {
    std::lock_guard lock(log->mutex);
    log->lines.push_back(line);
  };
}

// A server over `data` signed with the keys of the current settings, on a free port, its request
// lines going nowhere, serving the sample's images and packs.
inline devserver::Options devServerOptions(const std::filesystem::path& data) {
  auto keys = kv::signingKeys(fnd::Settings::shared());
  return {.dataDir = data,
          .appId = keys.appId,
          .secret = keys.secret,
          .port = 0,
          .log = [](const std::string&) {},
          .imagesDir = devServerImages(),
          .packsDir = devServerPacks()};
}

// The server, started; its request lines go nowhere. `adjust` may change its options first (a
// clock or zone of its own, faults). Fails the test (and returns the server not running) when it
// cannot start.
inline std::unique_ptr<devserver::DevServer> startDevServer(
    const std::filesystem::path& data = sourceDir() / "tools/devserver/data",
    const std::filesystem::path& packs = devServerPacks(),
    const std::function<void(devserver::Options&)>& adjust = {}) {
  devserver::Options options = devServerOptions(data);
  options.packsDir = packs;
  if (adjust) adjust(options);
  auto server = std::make_unique<devserver::DevServer>(std::move(options));
  auto started = server->start();
  EXPECT_TRUE(started.ok()) << started.error().message;
  return server;
}

// The sample community's server with its own clock and zone, as a product server's differ from
// the phone's: `secondsBehind` behind the app's clock (negative: ahead), its answers' times
// written `utcOffset` seconds east of UTC.
inline std::unique_ptr<devserver::DevServer> startDevServerApart(double secondsBehind, long utcOffset) {
  return startDevServer(
      sourceDir() / "tools/devserver/data", devServerPacks(), [secondsBehind, utcOffset](devserver::Options& o) {
        o.clock = [secondsBehind] { return fnd::Date::now().timeIntervalSince1970() - secondsBehind; };
        o.utcOffset = utcOffset;
      });
}

}  // namespace kvtest
