// The launch configures every outside service in a fixed order; the shared call log is how a
// test sees that order across services.
#include "services/call_log/service_call_log.h"

#include <gtest/gtest.h>

#include "platform/foundation/environment.h"
#include "platform/foundation/run_loop.h"
#include "services/analytics/stand_in_analytics_reporter.h"
#include "services/crash_reporter/stand_in_crash_reporter.h"
#include "services/feedback/stand_in_feedback_service.h"
#include "services/push_registry/stand_in_push_installation_registry.h"
#include "services/social/stand_in_social_service.h"
#include "services/wechat/stand_in_wechat_client.h"
#include "tests/support/test_env.h"

namespace {

// Every key and secret handed to the services below; the loop near the end checks that none of
// these strings shows up in any recorded call, whether in the shared log or in a service's own
// list.
const std::vector<std::string> kSecrets = {
    "3f9a1c0d5e7b2468ace13579bdf02468ace13579",          // crash reporter key
    "5a1f0c3e9b7d24680ace1357",                          // analytics, sharing and feedback key
    "8c2e4a6f0b1d3957ace24680bdf13579",                  // QQ key
    "0fabf4db4fc9e28984e52b5d08b5f9df",                  // WeChat secret
    "w5e9r3t7y1u4i8o2p6a0s4d8f2g6h0j4k8l2z6x0c4v8b2n6",  // push client key
};

// Adds nothing to kvtest::TestEnvironment; the test relies on its home() and on
// fnd::Environment::setUp to give it a new set of shared services.
class ServiceCallLogTest : public kvtest::TestEnvironment {};

TEST_F(ServiceCallLogTest, TheSharedStandInsRecordTheLaunchInOrderWithoutSecrets) {
  // The calls below run in the order the expected log spells out, so moving any of them changes
  // the log and fails the first check.
  svc::CrashReporter::shared()->startWithApiKey(kSecrets[0], 1.0);
  auto analytics = svc::AnalyticsReporter::shared();
  analytics->startWithAppKey(kSecrets[1], 6, std::nullopt);
  analytics->updateOnlineConfig();
  analytics->checkUpdate();
  auto social = svc::SocialService::shared();
  social->setAppKey(kSecrets[1]);
  social->setWeiboRedirectURL("https://www.kavelin.com");
  // setWechat is expected to leave two entries: social.setWechat and then wechat.registerApp, from
  // the WeChat client it registers the app with.
  social->setWechat("wxfac591436c78cc64", kSecrets[3], "https://www.kavelin.com");
  social->setQQ("110234567", kSecrets[2], "https://www.kavelin.com");
  social->setQQSupportWebView(true);
  svc::FeedbackService::shared()->setAppKey(kSecrets[1]);
  svc::PushInstallationRegistry::shared()->setApplicationId("k2v8q0m4x7c1b5n9z3l6j0h2g4f8d1s5a7p9o3i6u2y4t8r1",
                                                            kSecrets[4]);
  // The expected log puts crash.installHandlers after push.setApplicationId rather than right
  // after crash.start, so the handlers are installed later than startWithApiKey; this one-second
  // run is what lets that happen before applicationDidBecomeActive.
  fnd::RunLoop::main().runFor(1.0);
  social->applicationDidBecomeActive();

  // Entries are service-prefixed names with no arguments, so this one list fixes the order across
  // all services at once.
  EXPECT_EQ(svc::ServiceCallLog::shared()->entries(),
            (std::vector<std::string>{"crash.start", "analytics.start", "analytics.updateOnlineConfig",
                                      "analytics.checkUpdate", "social.setAppKey", "social.setWeiboRedirectURL",
                                      "social.setWechat", "wechat.registerApp", "social.setQQ",
                                      "social.setQQSupportWebView", "feedback.setAppKey", "push.setApplicationId",
                                      "crash.installHandlers", "social.applicationDidBecomeActive"}));

  // Each stand-in keeps what it was given, and its own list of calls.
  auto socialStandIn = std::dynamic_pointer_cast<svc::StandInSocialService>(social);
  // ASSERT rather than EXPECT, because every line below dereferences socialStandIn.
  ASSERT_NE(socialStandIn, nullptr);
  const auto& config = socialStandIn->configuration();
  EXPECT_EQ(config.appKey, kSecrets[1]);
  EXPECT_EQ(config.weiboRedirectURL, "https://www.kavelin.com");
  EXPECT_EQ(config.wechatAppId, "wxfac591436c78cc64");
  auto wechat = std::dynamic_pointer_cast<svc::StandInWechatClient>(svc::WechatClient::shared());
  ASSERT_NE(wechat, nullptr);
  EXPECT_EQ(wechat->appId(), "wxfac591436c78cc64") << "the service registers the app with WeChat";
  EXPECT_EQ(config.wechatAppSecret, kSecrets[3]);
  EXPECT_EQ(config.qqAppId, "110234567");
  EXPECT_EQ(config.qqAppKey, kSecrets[2]);
  EXPECT_EQ(config.qqURL, "https://www.kavelin.com");
  EXPECT_TRUE(config.qqSupportWebView);
  EXPECT_EQ(socialStandIn->calls(),
            (std::vector<std::string>{"setAppKey", "setWeiboRedirectURL https://www.kavelin.com",
                                      "setWechat appId=wxfac591436c78cc64 url=https://www.kavelin.com",
                                      "setQQ appId=110234567 url=https://www.kavelin.com", "setQQSupportWebView true",
                                      "applicationDidBecomeActive"}));

  std::vector<std::string> everything = svc::ServiceCallLog::shared()->entries();
  auto add = [&](const std::vector<std::string>& calls) {
    everything.insert(everything.end(), calls.begin(), calls.end());
  };
  add(socialStandIn->calls());
  add(std::dynamic_pointer_cast<svc::StandInCrashReporter>(svc::CrashReporter::shared())->calls());
  add(std::dynamic_pointer_cast<svc::StandInAnalyticsReporter>(svc::AnalyticsReporter::shared())->calls());
  add(std::dynamic_pointer_cast<svc::StandInFeedbackService>(svc::FeedbackService::shared())->calls());
  add(std::dynamic_pointer_cast<svc::StandInPushInstallationRegistry>(svc::PushInstallationRegistry::shared())
          ->calls());
  // Each secret is searched for as a substring, so a secret embedded in a longer argument string
  // also fails, and the offending call is printed.
  for (const auto& call : everything)
    for (const auto& secret : kSecrets) EXPECT_EQ(call.find(secret), std::string::npos) << call;

  // A fresh environment starts with an empty log and fresh stand-ins.
  fnd::Environment::setUp({home(), kvtest::sourceDir() / "resources", {}});
  // Calling Environment::setUp again is what empties the shared log and makes
  // SocialService::shared() a new object with no calls.
  EXPECT_TRUE(svc::ServiceCallLog::shared()->entries().empty());
  EXPECT_TRUE(std::dynamic_pointer_cast<svc::StandInSocialService>(svc::SocialService::shared())->calls().empty());
}

}  // namespace
