#pragma once
// What the benchmarks of lists read from the answer cache share: a fresh world in a temporary
// home (taken away at exit), and a session manager whose cache holds one sample answer of the
// development server, stored as a real answer would be.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "network/KVHTTPSessionManager.h"
#include "network/KVResponse.h"
#include "network/StoredAnswer.h"
#include "platform/foundation/date.h"
#include "platform/foundation/environment.h"
#include "platform/foundation/run_loop.h"
#include "platform/graphics/image.h"
#include "tools/devserver/endpoints.h"

namespace kvbench {

// The sample community as the development server loads it now.
inline devserver::Store sampleStore() {
  auto store = devserver::Store::loadSample(std::filesystem::path(KV_SOURCE_DIR) / "tools/devserver/data/store",
                                            fnd::Date::now().timeIntervalSince1970());
  if (!store.ok()) std::abort();
  return std::move(*store);
}

// Sets up a world in a temporary home named after `name` and returns a session manager on
// "http://127.0.0.1:9/api" that answers `url` (under it) from its cache with `envelope`, mapped
// into `modelClass`. Call once.
inline std::shared_ptr<kv::KVHTTPSessionManager> managerAnswering(const std::string& name, const std::string& url,
                                                                  const fnd::Value& envelope,
                                                                  const kv::ModelClass& modelClass) {
  static const std::filesystem::path home = std::filesystem::temp_directory_path() /
                                            ("kavelin-bench-" + name + "-" + std::to_string(::getpid()));
  fnd::Environment::setUp({home, std::filesystem::path(KV_BUNDLE_DIR), {}});
  // The named-image cache is made now, so it is still there when the handler below resets it.
  gfx::Image::named("line");
  std::atexit([] {
    // Background work (picture loads of cells) ends before the world it runs in goes.
    fnd::RunLoop::main().runUntilIdle();
    fnd::Environment::setUp({});
    std::filesystem::remove_all(home);
  });
  auto manager = std::make_shared<kv::KVHTTPSessionManager>(*fnd::URL::parse("http://127.0.0.1:9/api"));
  manager->setTimeinFromCache(1e9);
  net::HTTPResponse response;
  response.statusCode = 200;
  response.url = *fnd::URL::parse("http://127.0.0.1:9/api/" + url);
  auto answer = kv::KVResponse::responseWithHTTPResponse(response, &envelope, &modelClass);
  const std::string key = kv::KVHTTPSessionManager::answerKey(response.url);
  kv::storeAnswer(key, answer->data);
  return manager;
}

}  // namespace kvbench
