// The settings a run against a server reads: every address the server stands in for points at
// it, unless the person's own settings file names that address; which servers count as
// development servers; settings the rule cannot write into.
#include "app/ServerSettings.h"

#include <gtest/gtest.h>

#include "platform/foundation/files.h"
#include "tests/support/test_env.h"

namespace {

using fnd::Value;
using kv::ServerAddresses;

// The development server: its origin, a true flag, and addresses for upload and buckets; kProduct
// has a false flag and leaves both addresses empty, and for it the outside-service paths come out
// as "(none)".
const ServerAddresses kDevelopment{"http://127.0.0.1:8123", true, "http://127.0.0.1:8123/storage/upload",
                                   "http://{bucket}.localhost:8123"};
const ServerAddresses kProduct{"https://test.kavelin.com", false, {}, {}};

// The text at the dotted `path` of `settings`, "(none)" when it is not there.
std::string at(const Value& settings, const std::string& path) {
  // The walk follows one key per dot; for "settings.helpURL" it takes "settings" and then
  // "helpURL", and the last substr with npos reads to the end of the path.
  const Value* node = &settings;
  size_t start = 0;
  while (true) {
    const size_t dot = path.find('.', start);
    const std::string key = path.substr(start, dot - start);
    // A missing key, or a step into something that is not an object, gives "(none)"; a key that is
    // there and holds null goes on to dump instead.
    if (!node->is_object() || !node->contains(key)) return "(none)";
    node = &node->at(key);
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  // Strings come back without quotes; other values are dumped, so the number 3 reads as "3" and
  // null as "null".
  return node->is_string() ? node->get<std::string>() : node->dump();
}

class ServerSettingsTest : public kvtest::TestEnvironment {
 protected:
  // The settings the app ships with.
  static Value shipped() {
    auto text = fnd::files::read(kvtest::bundleDir() / "settings.json");
    EXPECT_TRUE(text.ok());
    // If the file cannot be read the test has already failed; an empty object lets the remaining
    // checks still run and report.
    return text.ok() ? Value::parse(*text) : Value::object();
  }
};

TEST_F(ServerSettingsTest, EveryAddressTheServerStandsInForPointsAtItUnlessTheSettingsNameIt) {
  Value own = shipped();
  // The user's own addresses use port 9, so they can be told apart from the server's 8123 in the
  // expected values.
  own["settings"]["helpURL"] = "http://127.0.0.1:9/my-help";
  own["wechat"] = {{"apiBase", "http://127.0.0.1:9/wx"}};
  own["storage"] = {{"uploadURL", "http://127.0.0.1:9/up"}};
  // A path set to null counts as not named, which is why the expected termsURL is the server's
  // /tos.
  own["settings"]["termsURL"] = nullptr;  // named as nothing: the server's

  struct Case {
    const char* what;
    Value named;
    ServerAddresses server;
    std::map<std::string, std::string> expected;
  };
  const Case cases[] = {
      {"the shipped settings, the development server",
       shipped(),
       kDevelopment,
       {{"server.scheme", "http"},
        {"server.host", "127.0.0.1:8123"},
        {"settings.helpURL", "http://127.0.0.1:8123/questions"},
        {"settings.termsURL", "http://127.0.0.1:8123/tos"},
        {"wechat.apiBase", "http://127.0.0.1:8123"},
        {"storage.uploadURL", "http://127.0.0.1:8123/storage/upload"},
        {"storage.bucketURL", "http://{bucket}.localhost:8123"},
        {"signing.appid", "kavelinapp20150"}}},
      {"a settings file naming some addresses",
       own,
       kDevelopment,
       {{"server.host", "127.0.0.1:8123"},
        {"settings.helpURL", "http://127.0.0.1:9/my-help"},
        {"settings.termsURL", "http://127.0.0.1:8123/tos"},
        {"wechat.apiBase", "http://127.0.0.1:9/wx"},
        {"storage.uploadURL", "http://127.0.0.1:9/up"},
        {"storage.bucketURL", "http://{bucket}.localhost:8123"}}},
      {"another product server: its API and site, the outside services' own addresses",
       shipped(),
       kProduct,
       {{"server.scheme", "https"},
        {"server.host", "test.kavelin.com"},
        {"settings.helpURL", "https://test.kavelin.com/questions"},
        {"settings.termsURL", "https://test.kavelin.com/tos"},
        {"wechat.apiBase", "(none)"},
        {"storage.uploadURL", "(none)"},
        {"storage.bucketURL", "(none)"}}},
      {"an empty settings file, a server on IPv6 loopback",
       Value::object(),
       {"http://[::1]:8123", true, {}, {}},
       {{"server.host", "[::1]:8123"},
        {"settings.helpURL", "http://[::1]:8123/questions"},
        {"wechat.apiBase", "http://[::1]:8123"},
        {"storage.uploadURL", "(none)"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the paths listed in each case are checked; any other paths in the result are left
    // unchecked.
    auto settings = kv::settingsForServer(c.named, c.server);
    ASSERT_TRUE(settings.ok()) << settings.error().message;
    for (const auto& [path, value] : c.expected) EXPECT_EQ(at(*settings, path), value) << path;
  }
}

TEST_F(ServerSettingsTest, OnlyAServerOnThisMachinesLoopbackIsTakenForADevelopmentServer) {
  // Any 127.x.x.x address and IPv6 ::1 count as loopback; private LAN addresses do not, and
  // neither does a host name that only starts with "localhost".
  const std::pair<const char*, bool> cases[] = {
      {"http://127.0.0.1:8080", true}, {"http://localhost:8080", true},         {"http://[::1]:8080/", true},
      {"http://127.4.0.9", true},      {"https://www.kavelin.com", false},      {"http://10.0.0.2:8080", false},
      {"http://192.168.1.20", false},  {"http://localhost.example.com", false},
  };
  for (const auto& [address, development] : cases) {
    auto url = fnd::URL::parse(address);
    ASSERT_TRUE(url.ok()) << address;
    EXPECT_EQ(kv::isDevelopmentServer(*url), development) << address;
  }
  // The origin keeps scheme, host and port and drops the path and query; an IPv6 host keeps its
  // brackets.
  EXPECT_EQ(kv::serverOrigin(*fnd::URL::parse("http://127.0.0.1:8080/some/path?q=1")), "http://127.0.0.1:8080");
  EXPECT_EQ(kv::serverOrigin(*fnd::URL::parse("http://[::1]:8080/")), "http://[::1]:8080");
}

TEST_F(ServerSettingsTest, SettingsTheRuleCannotWriteIntoAreRefusedWithTheReason) {
  Value settingsNoObject = shipped();
  settingsNoObject["settings"] = "help";
  Value wechatNoObject = shipped();
  wechatNoObject["wechat"] = 3;
  // Each reason only has to appear somewhere in the error message, so the message may add more
  // context around it.
  const std::pair<Value, std::string> cases[] = {
      {Value::array(), "not a JSON object"},
      {settingsNoObject, "\"settings\" is not an object"},
      {wechatNoObject, "\"wechat\" is not an object"},
  };
  for (const auto& [named, reason] : cases) {
    auto settings = kv::settingsForServer(named, kDevelopment);
    ASSERT_FALSE(settings.ok()) << named.dump();
    EXPECT_NE(settings.error().message.find(reason), std::string::npos) << settings.error().message;
  }
  // A non-development server writes nothing under "wechat": its odd value is left alone.
  EXPECT_TRUE(kv::settingsForServer(wechatNoObject, kProduct).ok());
}

}  // namespace
