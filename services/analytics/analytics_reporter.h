#pragma once
// The usage-analytics service: started at launch with the app's key, a report policy and a
// channel; it keeps page views (begun and ended by name) and named events, hands out online
// parameters, and checks whether a newer version of the app is out.
//
// The app reaches it only through this interface; `AnalyticsReporter::shared()` is the one in
// use (the sandbox stand-in, `StandInAnalyticsReporter`, unless the program or a test installs
// another). Main thread.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace svc {

class AnalyticsReporter {
 public:
  virtual ~AnalyticsReporter() = default;

  // The reporter in use in the current environment: the one installed with `setShared`, else a
  // `StandInAnalyticsReporter` made on first use. A fresh environment starts without one.
  static std::shared_ptr<AnalyticsReporter> shared();
  // Installs `reporter` (null: back to the stand-in on next use).
  static void setShared(std::shared_ptr<AnalyticsReporter> reporter);

  // Starts reporting for the app `appKey` with `reportPolicy` (how and when reports are sent)
  // and `channelId` (none: no channel). The key is never logged or stored with the reports.
  virtual void startWithAppKey(const std::string& appKey, int reportPolicy, std::optional<std::string> channelId) = 0;
  // Fetches the online parameters; `onlineParameter` answers from what was fetched last.
  virtual void updateOnlineConfig() = 0;
  // The online parameter `name` as text, or none when the last fetch had no such parameter (or
  // there was none yet).
  virtual std::optional<std::string> onlineParameter(std::string_view name) const = 0;
  // Checks whether a newer version of the app is out.
  virtual void checkUpdate() = 0;
  // A page view of the page `name` begins / ends.
  virtual void beginLogPageView(const std::string& name) = 0;
  virtual void endLogPageView(const std::string& name) = 0;
  // The event `name` happened.
  virtual void event(const std::string& name) = 0;
};

}  // namespace svc
