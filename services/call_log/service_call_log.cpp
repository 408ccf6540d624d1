/*
 * Keeps two mutex-guarded lists: the environment-wide log of service calls and each
 * StandInCallRecord's own list, which `record` writes to one after the other.
 */
#include "services/call_log/service_call_log.h"

#include "platform/foundation/singleton.h"

namespace svc {

std::shared_ptr<ServiceCallLog> ServiceCallLog::shared() { return fnd::Singleton<ServiceCallLog>::get(); }

void ServiceCallLog::append(std::string entry) {
  std::lock_guard lock(mutex_);
  entries_.push_back(std::move(entry));
}

std::vector<std::string> ServiceCallLog::entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

void ServiceCallLog::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

// The record's own list gets the method with its details, while the shared log gets only
// "<service>.<method>". The inner block releases `mutex_` before the shared log's lock is taken,
// so the two locks are never held together.
void StandInCallRecord::record(const std::string& method, const std::string& details) {
  {
    std::lock_guard lock(mutex_);
    calls_.push_back(details.empty() ? method : method + " " + details);
  }
  ServiceCallLog::shared()->append(service_ + "." + method);
}

std::vector<std::string> StandInCallRecord::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

}  // namespace svc
