/*
 * Keeps the process's AnalyticsReporter in a ServiceSlot, which makes a StandInAnalyticsReporter
 * on first use when none was set.
 */
#include "services/analytics/analytics_reporter.h"

#include "services/analytics/stand_in_analytics_reporter.h"
#include "services/service_slot.h"

namespace svc {

std::shared_ptr<AnalyticsReporter> AnalyticsReporter::shared() {
  return ServiceSlot<AnalyticsReporter>::get<StandInAnalyticsReporter>();
}

void AnalyticsReporter::setShared(std::shared_ptr<AnalyticsReporter> service) {
  ServiceSlot<AnalyticsReporter>::set(std::move(service));
}

}  // namespace svc
