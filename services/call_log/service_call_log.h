#pragma once
// One record, shared by every outside-service stand-in, of the calls the app made to them, in
// the order made: "crash.start", "analytics.start", "social.setAppKey", ... Tests read it to
// check the order of the launch across services. Entries name the service and the method only:
// never a key, a secret or other argument.
//
// `ServiceCallLog::shared()` is the log of the current environment; a fresh environment starts
// with an empty one.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace svc {

class ServiceCallLog {
 public:
  // The log of the current environment, made on first use. Any thread.
  static std::shared_ptr<ServiceCallLog> shared();

  // Appends "<service>.<method>". Any thread.
  void append(std::string entry);
  // Every entry so far, oldest first. Any thread.
  std::vector<std::string> entries() const;
  // Forgets every entry. Any thread.
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> entries_;
};

// What one stand-in was asked: its own list of calls, "<method>" or "<method> <details>" (the
// details never hold a key or secret), each also appended to the shared log as
// "<service>.<method>". Any thread.
class StandInCallRecord {
 public:
  explicit StandInCallRecord(std::string service) : service_(std::move(service)) {}

  void record(const std::string& method, const std::string& details = {});
  std::vector<std::string> calls() const;

 private:
  std::string service_;
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
};

}  // namespace svc
