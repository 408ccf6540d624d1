// Whether WeChat and QQ are on the phone: from the device's settings, or as installed or
// removed in this environment.
#include <gtest/gtest.h>

#include "platform/foundation/value.h"
#include "services/call_log/service_call_log.h"
#include "services/installed_apps/installed_apps.h"
#include "services/qq/qq_client.h"
#include "services/wechat/wechat_client.h"
#include "tests/support/test_env.h"

namespace {

class AppClientsTest : public kvtest::TestEnvironment {
 protected:
  // A fresh world whose settings hold `apps` as "device.installedApps" (null: no such key).
  void describeApps(const fnd::Value& apps) {
    setUpWithSettings(apps.is_null() ? "{}" : fnd::Value{{"device", {{"installedApps", apps}}}}.dump());
  }
  static std::pair<bool, bool> installed() {
    return {svc::WechatClient::shared()->isWXAppInstalled(), svc::QQClient::shared()->isQQInstalled()};
  }
};

TEST_F(AppClientsTest, TheSettingsSayWhichAppsAreInstalledUntilAPersonChangesIt) {
  struct Case {
    const char* name;
    fnd::Value apps;
    std::pair<bool, bool> installed;  // WeChat, QQ
  };
  const Case cases[] = {
      {"no key: both", nullptr, {true, true}},
      {"neither", {{"wechat", false}, {"qq", false}}, {false, false}},
      {"WeChat only", {{"wechat", true}, {"qq", false}}, {true, false}},
      {"QQ left out", {{"wechat", false}}, {false, true}},
      {"not a boolean counts as installed", {{"wechat", "no"}, {"qq", 0}}, {true, true}},
      {"not an object", fnd::Value::array({"wechat"}), {true, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    describeApps(c.apps);
    EXPECT_EQ(installed(), c.installed);
  }

  // Removed on the phone, WeChat stays away until the change is dropped; a fresh environment
  // starts from the settings again.
  describeApps({{"qq", false}});
  svc::setAppInstalledOnDevice("wechat", false);
  svc::setAppInstalledOnDevice("qq", true);
  EXPECT_EQ(installed(), std::make_pair(false, true));
  svc::setAppInstalledOnDevice("wechat", std::nullopt);
  EXPECT_EQ(installed(), std::make_pair(true, true));
  describeApps({{"qq", false}});
  EXPECT_EQ(installed(), std::make_pair(true, false));

  EXPECT_EQ(svc::ServiceCallLog::shared()->entries(),
            (std::vector<std::string>{"wechat.isWXAppInstalled", "qq.isQQInstalled"}));
}

}  // namespace
