#pragma once
// The analytics reporter as it runs here: there is no analytics server, so page views and
// events are appended, one JSON object a line, to "<Caches>/Analytics/events.jsonl":
//   {"time": <seconds since 1970>, "kind": "event", "name": "featureButton"}
//   {"time": ..., "kind": "pageBegin", "name": "..."}
//   {"time": ..., "kind": "pageEnd", "name": "...", "duration": <seconds since its begin>}
// ("duration" only when the page's begin was seen). The lines are written in call order on a
// serial background queue; the app key is never written.
//
// Online parameters are the settings' "analytics.onlineParameters" object; the update check
// compares the bundle's "CFBundleShortVersionString" with the settings'
// "analytics.latestVersion".
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/dispatch_queue.h"
#include "platform/foundation/result.h"
#include "platform/foundation/value.h"
#include "services/analytics/analytics_reporter.h"
#include "services/call_log/service_call_log.h"

namespace svc {

class StandInAnalyticsReporter : public AnalyticsReporter {
 public:
  struct Options {
    // The file the lines go to; empty: <Caches>/Analytics/events.jsonl.
    std::filesystem::path eventsFile;
  };

  StandInAnalyticsReporter();
  explicit StandInAnalyticsReporter(Options options);

  // --- AnalyticsReporter. Each call is recorded ("start policy=6 channel=none",
  // "beginLogPageView <name>", "event <name>", ...; never the key). ---
  void startWithAppKey(const std::string& appKey, int reportPolicy, std::optional<std::string> channelId) override;
  // Reads the settings' "analytics.onlineParameters"; when it is there but not an object, the
  // parameters fetched before stay and `lastError` says why.
  void updateOnlineConfig() override;
  // A text parameter as it is; a number or a flag as its JSON text.
  std::optional<std::string> onlineParameter(std::string_view name) const override;
  void checkUpdate() override;
  void beginLogPageView(const std::string& name) override;
  void endLogPageView(const std::string& name) override;
  void event(const std::string& name) override;

  // What the start was given (none before it).
  const std::optional<std::string>& appKey() const { return appKey_; }
  std::optional<int> reportPolicy() const { return reportPolicy_; }
  const std::optional<std::string>& channelId() const { return channelId_; }
  // The newer version the last update check found, or none.
  const std::optional<std::string>& availableUpdate() const { return availableUpdate_; }
  const std::filesystem::path& eventsFile() const { return eventsFile_; }
  // What went wrong last: writing a line (any thread sets it) or reading the online
  // parameters. None when all went well.
  std::optional<fnd::Error> lastError() const;
  // The calls made, oldest first.
  std::vector<std::string> calls() const { return record_.calls(); }

 private:
  // Shared with the writes in flight, which may outlive the reporter.
  struct Writer {
    std::mutex mutex;
    std::optional<fnd::Error> error;
  };

  void append(fnd::Value line);

  std::filesystem::path eventsFile_;
  fnd::DispatchQueue queue_;
  std::shared_ptr<Writer> writer_ = std::make_shared<Writer>();
  std::optional<std::string> appKey_;
  std::optional<int> reportPolicy_;
  std::optional<std::string> channelId_;
  fnd::Value onlineParameters_ = fnd::Value::object();
  std::optional<std::string> availableUpdate_;
  std::map<std::string, double, std::less<>> openPages_;  // name -> begin time
  StandInCallRecord record_{"analytics"};
};

}  // namespace svc
