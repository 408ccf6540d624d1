#pragma once
// Starting the development server in a test: on a free loopback port, signed with the keys of
// the current settings, over the bundled sample data or a test's own folder.
#include <filesystem>
#include <memory>

#include "network/KVNetworkConfigManager.h"
#include "platform/foundation/settings.h"
#include "tests/support/test_env.h"
#include "tools/devserver/devserver.h"

namespace kvtest {

// The server, started; its request lines go nowhere. Fails the test (and returns the server not
// running) when it cannot start.
inline std::unique_ptr<devserver::DevServer> startDevServer(
    const std::filesystem::path& data = sourceDir() / "tools/devserver/data") {
  auto keys = kv::signingKeys(fnd::Settings::shared());
  auto server = std::make_unique<devserver::DevServer>(
      devserver::Options{data, keys.appId, keys.secret, 0, [](const std::string&) {}});
  auto started = server->start();
  EXPECT_TRUE(started.ok()) << started.error().message;
  return server;
}

}  // namespace kvtest
