#pragma once
// The push-installation registry as it runs here: there is no hosted registry, so the record is
// kept in an owner-only (0600) JSON file in the sandbox, "<Library>/Application Support/
// PushInstallation.json", read when the registry is made and replaced atomically by each save:
//   {"version": 1, "applicationId": "...", "deviceToken": "<hex>" | null, "badge": 0,
//    "channels": ["enable"], "updatedAt": <seconds since 1970>}
// Saves write on the global queue and answer on the main thread; a save never overwrites the
// record of a later one. The client key is never written or logged.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/run_loop.h"
#include "services/call_log/service_call_log.h"
#include "services/push_registry/push_installation_registry.h"

namespace svc {

class StandInPushInstallationRegistry;

class StandInPushInstallation : public PushInstallation, public std::enable_shared_from_this<StandInPushInstallation> {
 public:
  // --- PushInstallation. Each call is recorded ("setBadge 0", "addUniqueObject enable",
  // "saveInBackground", ...; the token as "setDeviceTokenFromData <n> bytes"). ---
  std::optional<std::string> deviceToken() const override { return deviceToken_; }
  void setDeviceTokenFromData(const fnd::Data& token) override;
  long badge() const override { return badge_; }
  void setBadge(long badge) override;
  std::vector<std::string> channels() const override { return channels_; }
  void setChannels(std::vector<std::string> channels) override;
  void addUniqueObject(const std::string& channel) override;
  void removeObject(const std::string& channel) override;
  void saveInBackground(PushSaveCompletion completion) override;
  void saveEventually() override;

  // Whether a save asked for with saveEventually has not succeeded yet.
  bool hasPendingEventualSave() const { return eventuallyPending_; }
  // What went wrong in the last save that failed since the last good one; none after a good one.
  const std::optional<fnd::Error>& saveError() const { return saveError_; }

  // Made by the registry only.
  struct Store;
  StandInPushInstallation(std::shared_ptr<Store> store, std::shared_ptr<StandInCallRecord> record);

 private:
  friend class StandInPushInstallationRegistry;

  // Reads the record file; an unreadable one is moved aside to "<file>.corrupt" and the error
  // returned.
  std::optional<fnd::Error> load();
  // Writes the record as it is now on the global queue; `done` runs on the main thread while
  // this installation lives.
  void write(std::function<void(const fnd::Status&)> done);
  void attemptEventualSave();
  // The registry got its application id: an eventual save waiting for it goes now.
  void applicationIdChanged();

  std::shared_ptr<Store> store_;
  std::shared_ptr<StandInCallRecord> record_;
  std::optional<std::string> deviceToken_;
  long badge_ = 0;
  std::vector<std::string> channels_;
  std::optional<fnd::Error> saveError_;
  bool eventuallyPending_ = false;
  bool eventuallyInFlight_ = false;
  unsigned eventuallyGeneration_ = 0;
  fnd::TaskHandle retry_;
};

class StandInPushInstallationRegistry : public PushInstallationRegistry {
 public:
  struct Options {
    // The record file; empty: <Library>/Application Support/PushInstallation.json.
    std::filesystem::path recordFile;
    // Seconds between the tries of an eventual save that failed.
    double retryInterval = 30;
  };

  // Reads the record file at once (see `loadError`). Main thread.
  StandInPushInstallationRegistry();
  explicit StandInPushInstallationRegistry(Options options);

  // Recorded as "setApplicationId <applicationId>".
  void setApplicationId(const std::string& applicationId, const std::string& clientKey) override;
  std::shared_ptr<PushInstallation> currentInstallation() override { return installation_; }
  const std::shared_ptr<StandInPushInstallation>& installation() const { return installation_; }

  // What setApplicationId was given ("" before).
  std::string applicationId() const;
  const std::string& clientKey() const { return clientKey_; }
  const std::filesystem::path& recordFile() const;
  // Why the record file could not be read (none when it read well or did not exist).
  const std::optional<fnd::Error>& loadError() const { return loadError_; }
  // The calls made to the registry and its installation, oldest first.
  std::vector<std::string> calls() const { return record_->calls(); }

 private:
  std::shared_ptr<StandInPushInstallation::Store> store_;
  std::shared_ptr<StandInCallRecord> record_ = std::make_shared<StandInCallRecord>("push");
  std::shared_ptr<StandInPushInstallation> installation_;
  std::string clientKey_;
  std::optional<fnd::Error> loadError_;
};

}  // namespace svc
