#pragma once
// The hosted push-installation registry: the app names itself with an application id and client
// key, and keeps this device's installation record there (device token, badge, channel list),
// saved in the background when asked, or eventually (retried until it can be saved).
//
// The app reaches it only through this interface; `PushInstallationRegistry::shared()` is the
// one in use (the sandbox stand-in, `StandInPushInstallationRegistry`, unless the program or a
// test installs another). Main thread; completions run later on the main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/result.h"
#include "platform/foundation/value.h"

namespace svc {

using PushSaveCompletion = std::function<void(const fnd::Status& saved)>;

// This device's installation record.
class PushInstallation {
 public:
  virtual ~PushInstallation() = default;

  // The device token as lower-case hex text; none before one was given.
  virtual std::optional<std::string> deviceToken() const = 0;
  // Sets the token from the bytes the system handed over (empty: no token).
  virtual void setDeviceTokenFromData(const fnd::Data& token) = 0;
  // The badge number; 0 for a new record.
  virtual long badge() const = 0;
  virtual void setBadge(long badge) = 0;
  // The channel names, in the order added; empty for a new record.
  virtual std::vector<std::string> channels() const = 0;
  // Replaces the channel list.
  virtual void setChannels(std::vector<std::string> channels) = 0;
  // Adds `channel` at the end unless it is in the list already.
  virtual void addUniqueObject(const std::string& channel) = 0;
  // Takes `channel` out of the list (nothing when it is not there).
  virtual void removeObject(const std::string& channel) = 0;

  // Saves the record as it is now, off the main thread; `completion` (may be empty) gets the
  // outcome on the main thread. Fails before the registry has an application id.
  virtual void saveInBackground(PushSaveCompletion completion) = 0;
  // Saves the record when it can: at once if possible, else again later until a save succeeds
  // (the latest record then).
  virtual void saveEventually() = 0;
};

class PushInstallationRegistry {
 public:
  virtual ~PushInstallationRegistry() = default;

  // The registry in use in the current environment: the one installed with `setShared`, else a
  // `StandInPushInstallationRegistry` made on first use. A fresh environment starts without one.
  static std::shared_ptr<PushInstallationRegistry> shared();
  // Installs `registry` (null: back to the stand-in on next use).
  static void setShared(std::shared_ptr<PushInstallationRegistry> registry);

  // The app's application id and client key with the registry. The client key is never logged
  // or stored with the record.
  virtual void setApplicationId(const std::string& applicationId, const std::string& clientKey) = 0;
  // This device's installation record (always the same object).
  virtual std::shared_ptr<PushInstallation> currentInstallation() = 0;
};

}  // namespace svc
