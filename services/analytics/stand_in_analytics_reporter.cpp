/*
 * Implements AnalyticsReporter by recording each call in record_ and writing page views and events
 * to a file as one JSON line each; the file is in the caches folder unless Options names another.
 * Online parameters and the latest version come from the app's Settings rather than a network
 * fetch. Lines are appended on a serial dispatch queue, so they land in the order posted. A failed
 * write on that queue, or a parameters value that is not an object, is stored in the shared
 * writer_ under its mutex, where lastError reads it.
 */
#include "services/analytics/stand_in_analytics_reporter.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/foundation/bundle.h"
#include "platform/foundation/date.h"
#include "platform/foundation/files.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/settings.h"

namespace svc {
namespace {

constexpr const char kDomain[] = "svc.analytics";

// "1.10.2" -> {1, 10, 2}; none when a part is not a number.
std::optional<std::vector<long>> versionParts(const std::string& text) {
  if (text.empty()) return std::nullopt;
  std::vector<long> parts;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, '.')) {
    // Rejecting parts over nine digits keeps std::stol within range, so it never throws; ".1" and
    // "1..2" give none through the empty-part check.
    if (part.empty() || part.size() > 9 || part.find_first_not_of("0123456789") != std::string::npos)
      return std::nullopt;
    parts.push_back(std::stol(part));
  }
  return parts;
}

// Whether `candidate` is a later version than `current` ("1.2" and "1.2.0" are the same).
bool isNewer(const std::vector<long>& candidate, const std::vector<long>& current) {
  for (size_t i = 0; i < std::max(candidate.size(), current.size()); ++i) {
    // Missing parts count as 0, so {1, 2} and {1, 2, 0} compare equal, while {1, 10} is newer than
    // {1, 9} because 10 > 9 numerically.
    const long a = i < candidate.size() ? candidate[i] : 0, b = i < current.size() ? current[i] : 0;
    if (a != b) return a > b;
  }
  return false;
}

}  // namespace

StandInAnalyticsReporter::StandInAnalyticsReporter() : StandInAnalyticsReporter(Options{}) {}

StandInAnalyticsReporter::StandInAnalyticsReporter(Options options)
    : eventsFile_(options.eventsFile.empty() ? fnd::Sandbox::caches() / "Analytics" / "events.jsonl"
                                             : std::move(options.eventsFile)),
      queue_(fnd::DispatchQueue::serial("analytics.events")) {}

void StandInAnalyticsReporter::startWithAppKey(const std::string& appKey, int reportPolicy,
                                               std::optional<std::string> channelId) {
  // The app key itself is left out of the record.
  record_.record("start", "policy=" + std::to_string(reportPolicy) + " channel=" + channelId.value_or("none"));
  appKey_ = appKey;
  reportPolicy_ = reportPolicy;
  channelId_ = std::move(channelId);
}

void StandInAnalyticsReporter::updateOnlineConfig() {
  record_.record("updateOnlineConfig");
  auto parameters = fnd::Settings::shared().value("analytics.onlineParameters");
  if (!parameters) {
    // With no setting, the parameters become empty, so onlineParameter answers none for every
    // name.
    onlineParameters_ = fnd::Value::object();
    return;
  }
  if (!parameters->is_object()) {
    std::lock_guard lock(writer_->mutex);
    writer_->error = fnd::Error{kDomain, EINVAL, "analytics.onlineParameters is not an object; kept the last ones"};
    return;
  }
  onlineParameters_ = std::move(*parameters);
}

std::optional<std::string> StandInAnalyticsReporter::onlineParameter(std::string_view name) const {
  auto it = onlineParameters_.find(name);
  if (it == onlineParameters_.end() || it->is_null()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  // Values other than strings come back as their JSON text: the number 3 gives "3", true gives
  // "true".
  return it->dump();
}

void StandInAnalyticsReporter::checkUpdate() {
  record_.record("checkUpdate");
  // Cleared first, so a check that finds nothing newer, or cannot read either version, leaves no
  // update from an earlier check.
  availableUpdate_.reset();
  const std::string latest = fnd::Settings::shared().text("analytics.latestVersion", "");
  const auto latestParts = versionParts(latest);
  const auto currentParts = versionParts(fnd::Bundle::main().infoText("CFBundleShortVersionString"));
  if (latestParts && currentParts && isNewer(*latestParts, *currentParts)) availableUpdate_ = latest;
}

void StandInAnalyticsReporter::beginLogPageView(const std::string& name) {
  record_.record("beginLogPageView", name);
  const double now = fnd::Date::now().timeIntervalSince1970();
  // A second begin for the same name replaces the start time, so the duration is measured from the
  // later one.
  openPages_[name] = now;
  append({{"time", now}, {"kind", "pageBegin"}, {"name", name}});
}

void StandInAnalyticsReporter::endLogPageView(const std::string& name) {
  record_.record("endLogPageView", name);
  const double now = fnd::Date::now().timeIntervalSince1970();
  fnd::Value line = {{"time", now}, {"kind", "pageEnd"}, {"name", name}};
  if (auto open = openPages_.find(name); open != openPages_.end()) {
    // Begun at 100.0 and ended at 103.5 gives a duration of 3.5; an end with no matching begin is
    // written without a duration.
    line["duration"] = now - open->second;
    openPages_.erase(open);
  }
  append(std::move(line));
}

void StandInAnalyticsReporter::event(const std::string& name) {
  record_.record("event", name);
  append({{"time", fnd::Date::now().timeIntervalSince1970()}, {"kind", "event"}, {"name", name}});
}

void StandInAnalyticsReporter::append(fnd::Value line) {
  // Names come from the app but may hold any bytes: replace what is not UTF-8 rather than fail.
  std::string text = line.dump(-1, ' ', false, fnd::Value::error_handler_t::replace) + "\n";
  // The task gets its own copy of the path and a share of writer_, so it can still run and report
  // its result when the reporter is gone.
  queue_.async([file = eventsFile_, text = std::move(text), writer = writer_] {
    fnd::Status status = fnd::files::createDirectories(file.parent_path());
    if (status) {
      std::ofstream out(file, std::ios::binary | std::ios::app);
      out << text;
      out.flush();
      if (!out) status = fnd::Error{kDomain, errno, "cannot append to " + file.string() + ": " + std::strerror(errno)};
    }
    std::lock_guard lock(writer->mutex);
    if (!status) writer->error = status.error();
  });
}

std::optional<fnd::Error> StandInAnalyticsReporter::lastError() const {
  std::lock_guard lock(writer_->mutex);
  return writer_->error;
}

}  // namespace svc
