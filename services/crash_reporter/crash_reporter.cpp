/*
 * Stores the shared CrashReporter in its ServiceSlot, with StandInCrashReporter as the type
 * shared() falls back on when none is installed.
 */
#include "services/crash_reporter/crash_reporter.h"

#include "services/crash_reporter/stand_in_crash_reporter.h"
#include "services/service_slot.h"

namespace svc {

std::shared_ptr<CrashReporter> CrashReporter::shared() {
  return ServiceSlot<CrashReporter>::get<StandInCrashReporter>();
}

void CrashReporter::setShared(std::shared_ptr<CrashReporter> service) {
  ServiceSlot<CrashReporter>::set(std::move(service));
}

}  // namespace svc
