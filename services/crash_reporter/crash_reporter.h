#pragma once
// The crash-report service: started once at launch with the app's key and a delay, after which
// a crash of the process leaves a report that the next launch picks up.
//
// The app reaches it only through this interface; `CrashReporter::shared()` is the one in use
// (the sandbox stand-in, `StandInCrashReporter`, unless the program or a test installs another).
// Main thread.
#include <memory>
#include <string>

namespace svc {

class CrashReporter {
 public:
  virtual ~CrashReporter() = default;

  // The reporter in use in the current environment: the one installed with `setShared`, else a
  // `StandInCrashReporter` made on first use. A fresh environment starts without one.
  static std::shared_ptr<CrashReporter> shared();
  // Installs `reporter` (null: back to the stand-in on next use).
  static void setShared(std::shared_ptr<CrashReporter> reporter);

  // Starts the reporter with the app's `key`: reports of an earlier run are handed on at once,
  // and crashes are caught from `delaySeconds` (on the main run loop's clock) on. A second
  // start does nothing more. The key is never logged.
  virtual void startWithApiKey(const std::string& key, double delaySeconds) = 0;
};

}  // namespace svc
