#include "services/crash_reporter/crash_reporter.h"

#include "platform/foundation/singleton.h"
#include "services/crash_reporter/stand_in_crash_reporter.h"

namespace svc {
namespace {

// The reporter of the current environment; dropped with it.
struct InstalledReporter {
  std::shared_ptr<CrashReporter> reporter;
};

}  // namespace

std::shared_ptr<CrashReporter> CrashReporter::shared() {
  auto slot = fnd::Singleton<InstalledReporter>::get();
  if (!slot->reporter) slot->reporter = std::make_shared<StandInCrashReporter>();
  return slot->reporter;
}

void CrashReporter::setShared(std::shared_ptr<CrashReporter> reporter) {
  fnd::Singleton<InstalledReporter>::get()->reporter = std::move(reporter);
}

}  // namespace svc
