#pragma once
// Starting the development server in a test: on a free loopback port, signed with the keys of
// the current settings, over the shipped sample community or a test's own folder.
#include <filesystem>
#include <memory>

#include "network/KVNetworkConfigManager.h"
#include "platform/foundation/settings.h"
#include "tests/support/test_env.h"
#include "tools/devserver/devserver.h"

namespace kvtest {

// The images the build drew for the sample community (every test binary is given the folder).
inline std::filesystem::path devServerImages() { return KV_DEVSERVER_IMAGES_DIR; }

// The server, started; its request lines go nowhere. Fails the test (and returns the server not
// running) when it cannot start.
inline std::unique_ptr<devserver::DevServer> startDevServer(
    const std::filesystem::path& data = sourceDir() / "tools/devserver/data") {
  auto keys = kv::signingKeys(fnd::Settings::shared());
  auto server = std::make_unique<devserver::DevServer>(devserver::Options{
      .dataDir = data, .appId = keys.appId, .secret = keys.secret, .port = 0,
      .log = [](const std::string&) {}, .imagesDir = devServerImages()});
  auto started = server->start();
  EXPECT_TRUE(started.ok()) << started.error().message;
  return server;
}

}  // namespace kvtest
