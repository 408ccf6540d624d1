#include "services/analytics/stand_in_analytics_reporter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/foundation/environment.h"
#include "platform/foundation/files.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/sandbox.h"
#include "tests/support/test_env.h"

namespace {

using svc::StandInAnalyticsReporter;

// Only a value the test searches for in the events file, to show it is never written there.
constexpr char kKey[] = "5a1f0c3e9b7d24680ace1357";

class AnalyticsReporterTest : public kvtest::TestEnvironment {
 protected:
  // Starts the environment again with `settings` as its settings file.
  void useSettings(const fnd::Value& settings) {
    const auto file = scratch("settings") / "settings.json";
    std::ofstream(file) << settings.dump();
    // The home and bundle resources stay the same; only the settings file is replaced.
    fnd::Environment::setUp({home(), kvtest::sourceDir() / "resources", file});
  }

  fnd::RunLoop& loop = fnd::RunLoop::main();
};

TEST_F(AnalyticsReporterTest, PageViewsAndEventsGoToTheFileAsJsonLinesInCallOrder) {
  auto reporter = std::make_shared<StandInAnalyticsReporter>();
  // Report policy 6 and no channel. calls() records this as "start policy=6 channel=none", but
  // starting writes no line to the file.
  reporter->startWithAppKey(kKey, 6, std::nullopt);
  const std::string page = "首页话题/关注/动态页面";
  reporter->beginLogPageView(page);
  // Advances the clock by 2.5 s: the later lines are stamped kTestEpoch + 2.5, and the page's
  // duration is 2.5.
  loop.runFor(2.5);
  reporter->event("featureButton");
  reporter->endLogPageView(page);
  // Ending a page that was never begun still writes a pageEnd line, but without a "duration" key.
  reporter->endLogPageView("购物网页View");  // never begun: no duration
  // Lets the pending writes reach the file before it is read.
  loop.runUntilIdle();

  EXPECT_EQ(reporter->eventsFile(), fnd::Sandbox::caches() / "Analytics" / "events.jsonl");
  auto text = fnd::files::read(reporter->eventsFile());
  ASSERT_TRUE(text) << text.error().message;
  EXPECT_EQ(text->find(kKey), std::string::npos);
  std::vector<fnd::Value> lines;
  std::istringstream in(*text);
  for (std::string line; std::getline(in, line);) lines.push_back(fnd::Value::parse(line));
  // Four lines: pageBegin, the event and two pageEnds.
  ASSERT_EQ(lines.size(), 4u);

  const double t0 = kvtest::kTestEpoch, t1 = kvtest::kTestEpoch + 2.5;
  EXPECT_EQ(lines[0], (fnd::Value{{"time", t0}, {"kind", "pageBegin"}, {"name", page}}));
  EXPECT_EQ(lines[1], (fnd::Value{{"time", t1}, {"kind", "event"}, {"name", "featureButton"}}));
  EXPECT_EQ(lines[2], (fnd::Value{{"time", t1}, {"kind", "pageEnd"}, {"name", page}, {"duration", 2.5}}));
  EXPECT_EQ(lines[3], (fnd::Value{{"time", t1}, {"kind", "pageEnd"}, {"name", "购物网页View"}}));
  EXPECT_FALSE(reporter->lastError());

  EXPECT_EQ(reporter->appKey(), kKey);
  EXPECT_EQ(reporter->reportPolicy(), 6);
  EXPECT_EQ(reporter->channelId(), std::nullopt);
  EXPECT_EQ(reporter->calls(),
            (std::vector<std::string>{"start policy=6 channel=none", "beginLogPageView " + page, "event featureButton",
                                      "endLogPageView " + page, "endLogPageView 购物网页View"}));
}

TEST_F(AnalyticsReporterTest, OnlineParametersAndTheUpdateCheckComeFromTheSettings) {
  useSettings({{"analytics", {{"onlineParameters", {{"banner", "on"}, {"limit", 20}}}, {"latestVersion", "1.0.1"}}}});
  auto reporter = std::make_shared<StandInAnalyticsReporter>();
  EXPECT_EQ(reporter->onlineParameter("banner"), std::nullopt) << "nothing before the first fetch";
  reporter->updateOnlineConfig();
  EXPECT_EQ(reporter->onlineParameter("banner"), "on");
  // A number in the settings comes back as its text, "20".
  EXPECT_EQ(reporter->onlineParameter("limit"), "20");
  EXPECT_EQ(reporter->onlineParameter("missing"), std::nullopt);

  // Parameters that are not an object keep the last good ones, with an error.
  useSettings({{"analytics", {{"onlineParameters", "banner=off"}}}});
  reporter->updateOnlineConfig();
  EXPECT_EQ(reporter->onlineParameter("banner"), "on");
  ASSERT_TRUE(reporter->lastError());

  // The bundle is version 1.0.0.
  const std::vector<std::pair<std::string, bool>> versions = {{"1.0.1", true},  {"1.1", true},  {"2", true},
                                                              {"1.0.0", false}, {"1.0", false}, {"0.9.12", false},
                                                              {"1.0.x", false}, {"", false}};
  for (const auto& [latest, newer] : versions) {
    useSettings({{"analytics", {{"latestVersion", latest}}}});
    // A fresh reporter for each version, so an update found in an earlier round cannot carry over.
    auto checker = std::make_shared<StandInAnalyticsReporter>();
    checker->checkUpdate();
    EXPECT_EQ(checker->availableUpdate(), newer ? std::optional<std::string>(latest) : std::nullopt) << latest;
  }
}

}  // namespace
