#pragma once
#include <memory>

namespace net {

// The status-bar network activity indicator. When enabled, it is visible while the HTTP client
// has requests running. Main thread only.
class NetworkActivityIndicator {
 public:
  static std::shared_ptr<NetworkActivityIndicator> shared();

  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool enabled() const { return enabled_; }

  // The HTTP client reports each request's start and end.
  void requestStarted() { ++running_; }
  void requestFinished() {
    if (running_ > 0) --running_;
  }

  int runningRequests() const { return running_; }
  bool visible() const { return enabled_ && running_ > 0; }

 private:
  bool enabled_ = false;
  int running_ = 0;
};

}  // namespace net
