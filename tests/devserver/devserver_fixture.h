#pragma once
// A development server on a free loopback port with the app's signing keys, and a client that
// signs its requests as the app does, optionally with a sample user's sign-in parameters.
#include <httplib.h>

#include <fstream>
#include <mutex>
#include <sstream>

#include "network/KVNetworkConfigManager.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/url.h"
#include "tests/support/dev_server.h"
#include "tests/support/test_env.h"
#include "tools/devserver/devserver.h"

namespace kvtest {

// People and a picture of the sample community that many tests use: 林小满 (10086), who owns
// picture 10401 and follows thirteen users and thirteen topics, and Mika (20001).
inline constexpr char kLinXiaoman[] = "10086";
inline constexpr char kMika[] = "20001";
inline constexpr char kLinXiaomansPicture[] = "10401";

// The `key` field of each of `rows` as text (numbers written out): the ids a list holds.
inline std::vector<std::string> idsOf(const fnd::Value& rows, const char* key = "id") {
  std::vector<std::string> out;
  for (const auto& row : rows) out.push_back(row[key].is_string() ? row[key].get<std::string>() : row[key].dump());
  return out;
}

class DevServerTest : public TestEnvironment {
 protected:
  using Value = fnd::Value;

  void SetUp() override {
    TestEnvironment::SetUp();
    log_ = std::make_shared<ServerLog>();
  }
  void TearDown() override {
    client_.reset();
    server_.reset();
    TestEnvironment::TearDown();
  }

  static std::filesystem::path shippedData() { return sourceDir() / "tools/devserver/data"; }

  devserver::Options options(const std::filesystem::path& data = shippedData()) {
    // The server's keys as the server reads them, from the settings file the app signs with.
    auto keys = devserver::signingKeys(fnd::Settings::shared());
    EXPECT_TRUE(keys.ok()) << keys.error().message;
    return {.dataDir = data,
            .appId = keys.ok() ? keys->appId : "",
            .secret = keys.ok() ? keys->secret : "",
            .port = 0,
            .log = keptIn(log_),
            .imagesDir = data == shippedData() ? devServerImages() : std::filesystem::path(),
            .packsDir = data == shippedData() ? devServerPacks() : std::filesystem::path()};
  }
  void start(const std::filesystem::path& data = shippedData()) { start(options(data)); }
  void start(devserver::Options o) {
    server_ = std::make_unique<devserver::DevServer>(std::move(o));
    auto status = server_->start();
    ASSERT_TRUE(status.ok()) << status.error().message;
    client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port());
    client_->set_read_timeout(10);
  }

  // Parameters signed by the app's own signing, written as the app's client writes them.
  static std::string signedQuery(const Value& parameters) {
    return *fnd::queryString(kv::KVNetworkConfigManager::sharedManager()->encryptParameters(parameters));
  }
  // The sign-in parameters of a sample user, whose session token the sample gives.
  static Value signedInAs(const std::string& userId, Value parameters = Value::object()) {
    parameters["didudozed"] = userId;
    parameters["token"] = "sample-token-" + userId;
    return parameters;
  }

  httplib::Result get(const std::string& target) { return client_->Get(target.c_str()); }
  httplib::Result post(const std::string& path, const std::string& body) {
    return client_->Post(path.c_str(), body, "application/x-www-form-urlencoded");
  }
  // The envelope of a signed GET or POST of an API endpoint; null when there was no answer.
  Value api(const std::string& endpoint, const Value& parameters, bool asPost = false) {
    auto res = asPost ? post("/api/" + endpoint, signedQuery(parameters))
                      : get("/api/" + endpoint + "?" + signedQuery(parameters));
    if (!res) return nullptr;
    return Value::parse(res->body, nullptr, false);
  }

  // The log, complete once the server has stopped (lines are written after each answer).
  std::vector<std::string> stoppedLog() {
    server_->stop();
    std::lock_guard lock(log_->mutex);
    return log_->lines;
  }
  // Its request lines in the order the requests arrived, once the server has stopped.
  std::vector<std::string> stoppedRequests() {
    server_->stop();
    return log_->requestsInArrivalOrder();
  }

  static std::string fileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    return buf.str();
  }

  std::shared_ptr<ServerLog> log_;
  std::unique_ptr<devserver::DevServer> server_;
  std::unique_ptr<httplib::Client> client_;
};

}  // namespace kvtest
