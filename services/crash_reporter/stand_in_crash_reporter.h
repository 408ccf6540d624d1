#pragma once
// The crash reporter as it runs here: there is no crash-report server, so reports stay in the
// sandbox. After the start delay it catches SIGSEGV, SIGABRT, SIGBUS, SIGFPE and SIGILL: the
// handler writes "<Caches>/CrashReports/<unix time>.crash" (signal number and name, time, pid)
// with async-signal-safe calls only, then lets the signal kill the process as it would have.
// The next start writes each such report to stderr ("crash report from previous run: ...") and
// moves it into the "reported" subfolder, so each is handed on once.
//
// The handlers are process-wide: the last reporter to install them owns them, and puts back
// the handlers it found when it is destroyed.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/result.h"
#include "services/call_log/service_call_log.h"
#include "services/crash_reporter/crash_reporter.h"

namespace svc {

class StandInCrashReporter : public CrashReporter, public std::enable_shared_from_this<StandInCrashReporter> {
 public:
  struct Options {
    // Where reports are written; empty: <Caches>/CrashReports.
    std::filesystem::path reportsFolder;
  };

  // Made with std::make_shared (the delayed install holds it weakly). Main thread.
  StandInCrashReporter();
  explicit StandInCrashReporter(Options options);
  ~StandInCrashReporter() override;

  // Records "start delay=<seconds>" (never the key), hands on the reports of an earlier run,
  // and installs the handlers `delaySeconds` later ("installHandlers" when it does).
  void startWithApiKey(const std::string& key, double delaySeconds) override;

  // A report found by the start.
  struct PreviousReport {
    std::string name;               // "<unix time>.crash"
    std::string text;               // its content
    std::filesystem::path movedTo;  // inside "reported"; empty when it could not be moved
  };
  const std::vector<PreviousReport>& previousReports() const { return previousReports_; }

  // Whether this reporter's handlers are the ones installed in the process now.
  bool handlersInstalled() const;
  // The key given to the start ("" before).
  const std::string& apiKey() const { return apiKey_; }
  const std::filesystem::path& reportsFolder() const { return reportsFolder_; }
  // What went wrong last (reading or moving an old report, installing the handlers); none when
  // all went well.
  const std::optional<fnd::Error>& lastError() const { return lastError_; }
  // The calls made, oldest first.
  std::vector<std::string> calls() const { return record_.calls(); }

  // "SIGSEGV", "SIGABRT", ... for the signals caught; "signal" for others. Async-signal-safe.
  static const char* signalName(int signal);

 private:
  void handOnPreviousReports();
  void installHandlers();

  std::filesystem::path reportsFolder_;
  std::string apiKey_;
  bool started_ = false;
  std::vector<PreviousReport> previousReports_;
  std::optional<fnd::Error> lastError_;
  StandInCallRecord record_{"crash"};
};

}  // namespace svc
