#include "services/analytics/analytics_reporter.h"

#include "platform/foundation/singleton.h"
#include "services/analytics/stand_in_analytics_reporter.h"

namespace svc {
namespace {

// The reporter of the current environment; dropped with it.
struct InstalledReporter {
  std::shared_ptr<AnalyticsReporter> reporter;
};

}  // namespace

std::shared_ptr<AnalyticsReporter> AnalyticsReporter::shared() {
  auto slot = fnd::Singleton<InstalledReporter>::get();
  if (!slot->reporter) slot->reporter = std::make_shared<StandInAnalyticsReporter>();
  return slot->reporter;
}

void AnalyticsReporter::setShared(std::shared_ptr<AnalyticsReporter> reporter) {
  fnd::Singleton<InstalledReporter>::get()->reporter = std::move(reporter);
}

}  // namespace svc
