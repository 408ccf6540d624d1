#include "tools/devserver/devserver.h"

#include <httplib.h>

#include <fstream>
#include <mutex>
#include <sstream>

#include "network/KVNetworkConfigManager.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/url.h"
#include "tests/support/test_env.h"

namespace {

using fnd::Value;
namespace fs = std::filesystem;

constexpr const char* kFormType = "application/x-www-form-urlencoded";

std::string fileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

// A server on a free loopback port over the shipped sample data (or a folder of the test's
// own), with the app's signing keys, and a client for it.
class DevServerTest : public kvtest::TestEnvironment {
 protected:
  void SetUp() override {
    TestEnvironment::SetUp();
    log_ = std::make_shared<Log>();
  }
  void TearDown() override {
    client_.reset();
    server_.reset();
    TestEnvironment::TearDown();
  }

  static fs::path shippedData() { return kvtest::sourceDir() / "tools/devserver/data"; }

  void start(const fs::path& data = shippedData()) {
    auto keys = kv::signingKeys(fnd::Settings::shared());
    server_ = std::make_unique<devserver::DevServer>(devserver::Options{
        data, keys.appId, keys.secret, 0, [log = log_](const std::string& line) {
          std::lock_guard lock(log->mutex);
          log->lines.push_back(line);
        }});
    auto status = server_->start();
    ASSERT_TRUE(status.ok()) << status.error().message;
    client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port());
    client_->set_read_timeout(10);
  }

  // Parameters signed by the app's own signing, written as the app's client writes them.
  static std::string signedQuery(const Value& parameters) {
    return *fnd::queryString(kv::KVNetworkConfigManager::sharedManager()->encryptParameters(parameters));
  }

  httplib::Result get(const std::string& target) { return client_->Get(target.c_str()); }
  httplib::Result post(const std::string& path, const std::string& body) {
    return client_->Post(path.c_str(), body, kFormType);
  }

  // The log, complete once the server has stopped (lines are written after each answer).
  std::vector<std::string> stoppedLog() {
    server_->stop();
    std::lock_guard lock(log_->mutex);
    return log_->lines;
  }

  struct Log {
    std::mutex mutex;
    std::vector<std::string> lines;
  };
  std::shared_ptr<Log> log_;
  std::unique_ptr<devserver::DevServer> server_;
  std::unique_ptr<httplib::Client> client_;
};

Value envelopeOf(const httplib::Result& res) {
  EXPECT_EQ(res->get_header_value("Content-Type"), "application/json; charset=utf-8");
  return Value::parse(res->body, nullptr, false);
}

TEST_F(DevServerTest, SignedGetIsAnsweredFromTheSampleFileAndLoggedWithoutSecrets) {
  start();
  Value params = {{"page", 1}, {"token", "tok-7f3a9"}};
  const std::string sign = kv::KVNetworkConfigManager::sharedManager()->encryptParameters(params)["sign"];
  auto res = get("/api/timeline?" + signedQuery(params));
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  Value envelope = envelopeOf(res);
  EXPECT_EQ(envelope["status"], true);
  ASSERT_EQ(envelope["data"]["pictures"].size(), 2u);
  const Value& picture = envelope["data"]["pictures"][0];
  EXPECT_EQ(picture["picid"], "10421");
  EXPECT_EQ(picture["title"], "搪瓷杯");
  // Links in the sample answers point back at this server.
  EXPECT_EQ(picture["src"], server_->origin() + "/images/picture-cup.jpg");

  auto log = stoppedLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("GET /api/timeline"), std::string::npos) << log[0];
  EXPECT_NE(log[0].find("token"), std::string::npos) << log[0];
  EXPECT_NE(log[0].find(" 200 "), std::string::npos) << log[0];
  EXPECT_NE(log[0].find(" ms"), std::string::npos) << log[0];
  EXPECT_EQ(log[0].find("tok-7f3a9"), std::string::npos) << log[0];
  EXPECT_EQ(log[0].find(sign), std::string::npos) << log[0];
}

TEST_F(DevServerTest, PagesAreChosenByThePageParameter) {
  start();
  struct Case {
    Value page;
    bool hasMore;
    std::vector<std::string> picids;
  };
  const Case cases[] = {
      {1, true, {"10421", "10418"}},
      {"2", false, {"10397"}},
      {3, false, {}},        // past the last page: the "otherwise" answer
      {Value(), false, {}},  // no page at all
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page.dump());
    Value params = c.page.is_null() ? Value::object() : Value{{"page", c.page}};
    auto res = get("/api/timeline?" + signedQuery(params));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    Value data = envelopeOf(res)["data"];
    EXPECT_EQ(data["has_more"], c.hasMore);
    std::vector<std::string> picids;
    for (const auto& p : data["pictures"]) picids.push_back(p["picid"]);
    EXPECT_EQ(picids, c.picids);
  }
}

TEST_F(DevServerTest, SignedPostReadsTheFormBody) {
  start();
  auto res = post("/api/rs_action", signedQuery({{"type", "1"}, {"to_user", "20002"}, {"token", "t"}}));
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(envelopeOf(res)["status"], true);

  // The variant comes from the body too.
  res = post("/api/timeline", signedQuery({{"page", 2}, {"q", "咖啡 & 茶=+"}}));
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(envelopeOf(res)["data"]["has_more"], false);
}

TEST_F(DevServerTest, BadOrMissingSignaturesAreRefused) {
  start();
  const std::string good = signedQuery({{"page", 1}});
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string q = good;
    q.replace(q.find(from), from.size(), to);
    return q;
  };
  const std::string sign = kv::KVNetworkConfigManager::sharedManager()->encryptParameters({{"page", 1}})["sign"];
  std::string flipped = sign;
  flipped[0] = flipped[0] == 'a' ? 'b' : 'a';
  auto keys = kv::signingKeys(fnd::Settings::shared());
  struct Case {
    const char* name;
    std::string query;
  };
  const Case cases[] = {
      {"no parameters", ""},
      {"no sign", replaced("&sign=" + sign, "")},
      {"wrong sign", replaced(sign, flipped)},
      {"upper-case sign", replaced(sign, [&] {
         std::string s = sign;
         for (auto& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
         return s;
       }())},
      {"parameter changed after signing", replaced("page=1", "page=2")},
      {"parameter added after signing", good + "&token=x"},
      {"a second sign", good + "&sign=" + flipped},
      {"other application", replaced("appid=" + keys.appId, "appid=otherapp20150")},
      {"no appid", replaced("appid=" + keys.appId + "&", "")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool asPost : {false, true}) {
      auto res = asPost ? post("/api/timeline", c.query) : get("/api/timeline?" + c.query);
      ASSERT_TRUE(res);
      EXPECT_EQ(res->status, 403);
      Value envelope = envelopeOf(res);
      EXPECT_EQ(envelope["status"], false);
      EXPECT_TRUE(envelope["message"].is_string() && !envelope["message"].get<std::string>().empty());
      EXPECT_FALSE(envelope.contains("data"));
    }
  }
}

TEST_F(DevServerTest, UnknownEndpointsAndBrokenSampleFiles) {
  auto data = scratch("data");
  fs::create_directories(data / "api" / "collect");
  std::ofstream(data / "api" / "collect" / "picture.json") << R"({"status": true, "data": {"has_more": false}})";
  std::ofstream(data / "api" / "broken.json") << R"({"status": tru)";
  std::ofstream(data / "api" / "strict.json") << R"({"by": "page", "variants": {"1": {"status": true}}})";
  std::ofstream(data / "secret.json") << R"({"status": true, "data": "leaked"})";
  start(data);
  const std::string q = "?" + signedQuery({});
  struct Case {
    std::string path;
    int status;
  };
  const Case cases[] = {
      {"/api/collect/picture", 200},
      {"/api/no_such_endpoint", 404},
      {"/api/collect", 404},
      {"/api/collect/picture/", 404},
      {"/api/../secret", 404},
      {"/api/%2e%2e/secret", 404},
      {"/api/broken", 500},
      {"/api/strict", 404},  // no page and no "otherwise"
      {"/nothing/here", 404},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto res = get(c.path + q);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
    EXPECT_EQ(res->body.find("leaked"), std::string::npos);
    if (c.path.starts_with("/api/")) {
      Value envelope = envelopeOf(res);
      EXPECT_EQ(envelope["status"], c.status == 200);
      if (c.status != 200) {
        EXPECT_TRUE(envelope["message"].is_string());
      }
    }
  }
}

TEST_F(DevServerTest, ImagesAreServedWithTheirContentType) {
  start();
  struct Case {
    const char* name;
    const char* type;
  };
  for (const Case& c : {Case{"picture-cup.jpg", "image/jpeg"}, Case{"avatar-lin.png", "image/png"}}) {
    SCOPED_TRACE(c.name);
    auto res = get(std::string("/images/") + c.name);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), c.type);
    EXPECT_EQ(res->body, fileBytes(shippedData() / "images" / c.name));
  }
  auto missing = get("/images/no-such.jpg");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
}

TEST_F(DevServerTest, ImagePathsCannotLeaveTheImagesFolder) {
  auto data = scratch("data");
  fs::create_directories(data / "images" / "sub");
  std::ofstream(data / "images" / "sub" / "a.png") << "png";
  std::ofstream(data / "secret.txt") << "top secret";
  fs::create_symlink(data / "secret.txt", data / "images" / "link.png");
  start(data);

  for (const char* target : {"/images/../secret.txt", "/images/%2e%2e/secret.txt",
                             "/images/..%2fsecret.txt", "/images/sub/..%2F..%2Fsecret.txt",
                             "/images/%252e%252e/secret.txt", "/images/sub/../../secret.txt",
                             "/images/..%5csecret.txt", "/images//secret.txt", "/images/./sub/a.png"}) {
    SCOPED_TRACE(target);
    auto res = get(target);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 403);
    EXPECT_EQ(res->body.find("top secret"), std::string::npos);
  }
  // A link inside the folder to a file outside it is not followed out.
  auto link = get("/images/link.png");
  ASSERT_TRUE(link);
  EXPECT_EQ(link->status, 404);
  EXPECT_EQ(link->body.find("top secret"), std::string::npos);

  auto inside = get("/images/sub/a.png");
  ASSERT_TRUE(inside);
  EXPECT_EQ(inside->status, 200);
  EXPECT_EQ(inside->body, "png");
}

TEST_F(DevServerTest, StopClosesThePortAndABusyPortIsAnError) {
  start();
  auto keys = kv::signingKeys(fnd::Settings::shared());
  devserver::DevServer second({shippedData(), keys.appId, keys.secret, server_->port(), {}});
  auto status = second.start();
  ASSERT_FALSE(status.ok());
  EXPECT_NE(status.error().message.find(std::to_string(server_->port())), std::string::npos);

  const int port = server_->port();
  server_->stop();
  EXPECT_EQ(server_->port(), 0);
  server_->stop();  // a second stop does nothing
  httplib::Client after("127.0.0.1", port);
  EXPECT_FALSE(after.Get("/images/picture-cup.jpg"));

  devserver::DevServer noData({scratch("data") / "missing", keys.appId, keys.secret, 0, {}});
  EXPECT_FALSE(noData.start().ok());
}

}  // namespace
