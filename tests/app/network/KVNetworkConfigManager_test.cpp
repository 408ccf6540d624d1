/*
 * Tests request signing and site settings of the shared network config manager against a scratch
 * bundle. SetUp writes an Info.json with a bundle version and a settings.json with a host and
 * signing entries, then points the environment at that bundle so the manager reads them. Signing
 * tests call encryptParameters, which returns the input plus appid, version and sign, and compare
 * the sign with fixed digests. The later tests cover the base URL with its test switch and the
 * activity indicator flag. The last test gives the environment no bundle, so the manager falls
 * back to built-in values.
 */
#include "network/KVNetworkConfigManager.h"

#include <fstream>

#include "platform/foundation/environment.h"
#include "platform/net/activity_indicator.h"
#include "tests/support/test_env.h"

namespace {

using fnd::Value;
using kv::KVNetworkConfigManager;

// The known vectors below were computed with this exact secret, so changing it changes every
// expected sign.
constexpr const char* kSecret = "4dc410f6f843fdabbecd4014b7173e823bc27a50";

// A bundle of its own, so the vectors below do not move with the shipped settings.
class SigningTest : public kvtest::TestEnvironment {
 protected:
  void SetUp() override {
    TestEnvironment::SetUp();
    auto bundle = scratch("bundle");
    // Every signing below expects "100" as its version until VersionIsReadAtEachSigning rewrites
    // this file.
    std::ofstream(bundle / "Info.json") << R"({"CFBundleVersion": "100"})";
    std::ofstream(bundle / "settings.json") << R"({"server": {"host": "www.example.com"},
              "signing": {"appid": "kavelinapp20150", "secret": ")"
                                            << kSecret << R"("}})";
    // Both files are written before the environment is pointed at the bundle, so the manager finds
    // the host, appid and secret in them.
    fnd::Environment::setUp({home(), bundle, {}});
  }
  std::shared_ptr<KVNetworkConfigManager> config() { return KVNetworkConfigManager::sharedManager(); }
};

// Expected digests computed independently (SHA-1 of secret&sorted-entries&secret).
TEST_F(SigningTest, KnownVectors) {
  struct Case {
    const char* name;
    Value input;
    const char* sign;
  };
  // Some pairs share a digest: "empty" and "absent" match, so a null input signs as no entries,
  // and number 1 signs like text "1". "page=2" sorts before "page_size=20" because '=' comes
  // before '_' in byte order. "B=z" sorts before "flag=..." because upper case sorts first.
  const Case cases[] = {
      {"empty", Value::object(), "bbdffbd3cb15f267a483ee14d1a6cf7457879a7c"},
      {"absent", Value(), "bbdffbd3cb15f267a483ee14d1a6cf7457879a7c"},
      {"number one", {{"page", 1}}, "1c3b8b390d81b87a519b99040a66bc67cf46a7ee"},
      {"text one", {{"page", "1"}}, "1c3b8b390d81b87a519b99040a66bc67cf46a7ee"},
      {"prefix name sorts by the equals sign",
       {{"page_size", 20}, {"page", 2}},
       "5c73bcd27753b60f992cbb898c28eb41e9f2c918"},
      {"raw ampersand and equals", {{"q", "a&b=c"}}, "d9306e4a5de60d0d6566ad4dbd13ad45c93da25f"},
      {"utf-8 bytes", {{"q", "咖啡 café"}}, "86c993d09f86d8a438dc2493ee97fb9e71ac077d"},
      {"input appid, version and sign are signed as given",
       {{"appid", "mine"}, {"version", "7"}, {"sign", "x"}},
       "563a35d13f4b38a2637c78a5b64a425a29fd874e"},
      {"boolean, fraction and case-sensitive order",
       {{"flag", true}, {"ratio", 0.5}, {"B", "z"}},
       "4a10469fe1205788a0c6c3c2ac377606e2f58225"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case also checks that appid comes from settings and version from Info.json, even when
    // the input carries its own.
    Value out = config()->encryptParameters(c.input);
    EXPECT_EQ(out["sign"], c.sign);
    EXPECT_EQ(out["appid"], "kavelinapp20150");
    EXPECT_EQ(out["version"], "100");
  }
}

TEST_F(SigningTest, OutputKeepsInputAndAddsOnlyTheThreeEntries) {
  Value input = {{"page", 1}, {"q", "x"}};
  const Value before = input;
  Value out = config()->encryptParameters(input);
  // The input is left as it was, so encryptParameters writes its entries into a separate value.
  EXPECT_EQ(input, before);
  // Two input entries plus appid, version and sign make 5, and an empty input gives just the 3.
  EXPECT_EQ(out.size(), 5u);
  EXPECT_EQ(out["page"], 1);
  EXPECT_EQ(out["q"], "x");

  EXPECT_EQ(config()->encryptParameters(Value::object()).size(), 3u);
}

TEST_F(SigningTest, VersionIsReadAtEachSigning) {
  Value first = config()->encryptParameters();
  // Info.json is rewritten in place between two signings, so the second one sees "101" without any
  // restart, and its sign changes with it.
  std::ofstream(fnd::Environment::bundlePath() / "Info.json") << R"({"CFBundleVersion": "101"})";
  Value second = config()->encryptParameters();
  EXPECT_EQ(second["version"], "101");
  EXPECT_NE(first["sign"], second["sign"]);
}

TEST_F(SigningTest, SiteRoots) {
  EXPECT_FALSE(config()->testAPI());
  EXPECT_EQ(config()->baseURLString(), "https://www.example.com");
  // The test switch only adds "test." before the configured host.
  config()->setTestAPI(true);
  EXPECT_EQ(config()->baseURLString(), "https://test.www.example.com");
}

TEST_F(SigningTest, IndicatorFlagSwitchesTheClientIndicator) {
  auto indicator = net::NetworkActivityIndicator::shared();
  // A request is started while the flag is off, so the indicator stays hidden. Turning the flag on
  // shows the open request, and turning it off hides it again while the request is still open.
  indicator->requestStarted();
  EXPECT_FALSE(indicator->visible());
  config()->setNetworkActivityIndicatorEnable(true);
  EXPECT_TRUE(config()->networkActivityIndicatorEnable());
  EXPECT_TRUE(indicator->visible());
  config()->setNetworkActivityIndicatorEnable(false);
  EXPECT_FALSE(indicator->visible());
}

TEST(SettingsDefaults, MissingSettingsFallBackToBuiltInValues) {
  // With an empty environment there is no settings file, so the built-in host and a 15-character
  // application id are used.
  fnd::Environment::setUp({});
  auto config = KVNetworkConfigManager::sharedManager();
  EXPECT_EQ(config->baseURLString(), "https://www.kavelin.com");
  EXPECT_EQ(config->applicationId().size(), 15u);
}

}  // namespace
