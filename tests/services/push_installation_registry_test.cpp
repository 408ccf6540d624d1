/*
 * Tests the registry that keeps one push installation record as a JSON file under the sandbox's
 * library folder. It covers saving in the background or eventually with timed retries, keeping the
 * client key out of both the file and the registry's recorded calls, reading the record back when
 * a new registry starts, and moving an unreadable file aside. Save outcomes come through the main
 * run loop, so each test drives the loop with runUntilIdle or runFor before checking them.
 */
#include "services/push_registry/stand_in_push_installation_registry.h"

#include <gtest/gtest.h>

#include "platform/foundation/files.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/sandbox.h"
#include "tests/support/test_env.h"

namespace {

using svc::StandInPushInstallationRegistry;
namespace fs = std::filesystem;

constexpr char kAppId[] = "k2v8q0m4x7c1b5n9z3l6j0h2g4f8d1s5a7p9o3i6u2y4t8r1";
// Only whether these appear is checked: the application id must be in the saved record, the client
// key in neither the file nor any recorded call.
constexpr char kClientKey[] = "w5e9r3t7y1u4i8o2p6a0s4d8f2g6h0j4k8l2z6x0c4v8b2n6";

// Reads and parses the record; a missing file gives a default Value rather than an error, so field
// checks then fail instead of the test stopping here.
fnd::Value recordIn(const fs::path& file) {
  auto text = fnd::files::read(file);
  return text ? fnd::Value::parse(*text, nullptr, false) : fnd::Value();
}

class PushRegistryTest : public kvtest::TestEnvironment {
 protected:
  fnd::RunLoop& loop = fnd::RunLoop::main();
};

TEST_F(PushRegistryTest, TheRecordIsSavedOwnerOnlyWithoutTheClientKeyAndLoadedOnTheNextStart) {
  auto registry = std::make_shared<StandInPushInstallationRegistry>();
  const fs::path file = registry->recordFile();
  EXPECT_EQ(file, fnd::Sandbox::library() / "Application Support" / "PushInstallation.json");
  auto installation = registry->currentInstallation();
  EXPECT_EQ(installation->deviceToken(), std::nullopt);
  EXPECT_EQ(installation->badge(), 0);
  EXPECT_TRUE(installation->channels().empty());

  // Before the registry knows the app, a save fails and writes nothing.
  std::vector<fnd::Status> outcomes;
  // Each callback must run on the main thread, and counting outcomes shows each save answers
  // exactly once.
  auto collect = [&](const fnd::Status& saved) {
    EXPECT_TRUE(fnd::RunLoop::isMainThread());
    outcomes.push_back(saved);
  };
  installation->saveInBackground(collect);
  loop.runUntilIdle();
  ASSERT_EQ(outcomes.size(), 1u);
  // No application id is set yet, so the first save reports failure and the file must not exist.
  EXPECT_FALSE(outcomes[0]);
  EXPECT_FALSE(fnd::files::exists(file));

  registry->setApplicationId(kAppId, kClientKey);
  // Four bytes become eight lowercase hex digits, two per byte, with the zero byte kept as "00".
  installation->setDeviceTokenFromData(fnd::Data{std::vector<std::uint8_t>{0x0a, 0xff, 0x00, 0x7b}});
  EXPECT_EQ(installation->deviceToken(), "0aff007b");
  installation->setBadge(3);
  installation->addUniqueObject("enable");
  installation->addUniqueObject("news");
  // A channel already present is not added twice, and removing an absent one changes nothing;
  // first-add order is kept.
  installation->addUniqueObject("enable");
  installation->removeObject("absent");
  EXPECT_EQ(installation->channels(), (std::vector<std::string>{"enable", "news"}));
  installation->removeObject("news");
  installation->saveInBackground(collect);
  EXPECT_EQ(outcomes.size(), 1u) << "answered later, not inside the call";
  loop.runUntilIdle();
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_TRUE(outcomes[1]);

  // Owner read and write only, no access for group or others.
  EXPECT_EQ(kvtest::fileMode(file), 0600u);
  auto text = fnd::files::read(file);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->find(kClientKey), std::string::npos);
  const fnd::Value record = recordIn(file);
  EXPECT_EQ(record["applicationId"], kAppId);
  EXPECT_EQ(record["deviceToken"], "0aff007b");
  EXPECT_EQ(record["badge"], 3);
  EXPECT_EQ(record["channels"], fnd::Value::array({"enable"}));
  for (const auto& call : registry->calls()) EXPECT_EQ(call.find(kClientKey), std::string::npos) << call;

  // The next start reads it back.
  auto next = std::make_shared<StandInPushInstallationRegistry>();
  // A fresh registry over the same sandbox loads the file, so "news", removed before the save,
  // stays gone.
  EXPECT_FALSE(next->loadError());
  EXPECT_EQ(next->currentInstallation()->deviceToken(), "0aff007b");
  EXPECT_EQ(next->currentInstallation()->badge(), 3);
  EXPECT_EQ(next->currentInstallation()->channels(), (std::vector<std::string>{"enable"}));
}

TEST_F(PushRegistryTest, SaveEventuallyRetriesUntilTheLatestRecordIsWritten) {
  // A file where the record's folder should be makes every write fail until it goes.
  const fs::path blocker = home() / "blocked";
  ASSERT_TRUE(fnd::files::writeAtomically(blocker, "in the way"));
  StandInPushInstallationRegistry::Options options;
  options.recordFile = blocker / "PushInstallation.json";
  options.retryInterval = 30;
  auto registry = std::make_shared<StandInPushInstallationRegistry>(options);
  auto installation = registry->installation();

  installation->setChannels({"disable"});
  // With no application id the eventual save stays pending through a full minute of the clock.
  installation->saveEventually();
  loop.runFor(60);
  EXPECT_TRUE(installation->hasPendingEventualSave()) << "waits for the application id";
  registry->setApplicationId(kAppId, kClientKey);
  loop.runUntilIdle();
  // The first attempt after the id fails because a plain file sits where the record's folder
  // should be.
  EXPECT_TRUE(installation->hasPendingEventualSave());
  ASSERT_TRUE(installation->saveError());

  ASSERT_TRUE(fnd::files::remove(blocker));
  installation->setBadge(5);  // a change made meanwhile goes with the retry
  // The failed attempt was at t=60, so at t=89 no retry has run; the next 2 s pass t=90 and the
  // retry writes.
  loop.runFor(29);
  EXPECT_TRUE(installation->hasPendingEventualSave());
  EXPECT_FALSE(fnd::files::exists(options.recordFile));
  loop.runFor(2);
  EXPECT_FALSE(installation->hasPendingEventualSave());
  EXPECT_FALSE(installation->saveError());
  const fnd::Value record = recordIn(options.recordFile);
  EXPECT_EQ(record["badge"], 5);
  EXPECT_EQ(record["channels"], fnd::Value::array({"disable"}));
}

TEST_F(PushRegistryTest, SavesInFlightTogetherLeaveTheLastRecordOnDisk) {
  auto registry = std::make_shared<StandInPushInstallationRegistry>();
  registry->setApplicationId(kAppId, kClientKey);
  auto installation = registry->currentInstallation();
  int good = 0;
  // All forty saves are queued before the loop runs; every one succeeds and the file ends with the
  // last badge, 40.
  for (int badge = 1; badge <= 40; ++badge) {
    installation->setBadge(badge);
    installation->saveInBackground([&](const fnd::Status& saved) { good += saved.ok(); });
  }
  loop.runUntilIdle();
  EXPECT_EQ(good, 40);
  EXPECT_EQ(recordIn(registry->recordFile())["badge"], 40);
}

TEST_F(PushRegistryTest, AnUnreadableRecordIsMovedAsideAndANewOneStarts) {
  const fs::path file = fnd::Sandbox::library() / "Application Support" / "PushInstallation.json";
  // Not JSON, a string badge, a numeric token, a non-string channel, an unknown version 9, and a
  // top-level array.
  const std::vector<std::string> damaged = {
      "not json",
      R"({"version": 1, "deviceToken": "0aff", "badge": "3", "channels": []})",
      R"({"version": 1, "deviceToken": 7, "badge": 3, "channels": []})",
      R"({"version": 1, "deviceToken": null, "badge": 3, "channels": ["enable", 2]})",
      R"({"version": 9, "deviceToken": null, "badge": 3, "channels": []})",
      R"(["version", 1])"};
  for (const auto& text : damaged) {
    // The folder is created again each round, since the loop writes the file fresh for every case.
    ASSERT_TRUE(fnd::files::createDirectories(file.parent_path()));
    ASSERT_TRUE(fnd::files::writeAtomically(file, text));
    auto registry = std::make_shared<StandInPushInstallationRegistry>();
    EXPECT_TRUE(registry->loadError()) << text;
    EXPECT_EQ(registry->currentInstallation()->badge(), 0) << text;
    EXPECT_FALSE(fnd::files::exists(file)) << text;
    // The bad bytes are kept unchanged in a ".corrupt" file beside the record, which itself is
    // gone.
    EXPECT_EQ(fnd::files::read(fs::path(file.string() + ".corrupt")).value(), text);
  }
}

}  // namespace
