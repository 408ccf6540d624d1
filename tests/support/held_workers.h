#pragma once
// Every worker of the global queue held busy while an object lives, so work split with
// concurrentPerform runs on the calling thread alone. Made on the main thread; its destruction
// lets the workers go and waits until they are free again.
#include <condition_variable>
#include <mutex>

#include "platform/foundation/dispatch_queue.h"
#include "platform/foundation/run_loop.h"

namespace kvtest {

class HeldWorkers {
 public:
  HeldWorkers() {
    workers_ = fnd::DispatchQueue::globalWorkerCount();
    for (unsigned i = 0; i < workers_; ++i)
      fnd::DispatchQueue::global().async([this] {
        std::unique_lock lock(mutex_);
        ++blocked_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return released_; });
      });
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return blocked_ == workers_; });
  }
  ~HeldWorkers() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    changed_.notify_all();
    fnd::RunLoop::main().runUntilIdle();
  }
  HeldWorkers(const HeldWorkers&) = delete;
  HeldWorkers& operator=(const HeldWorkers&) = delete;

  unsigned count() const { return workers_; }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  unsigned workers_ = 0, blocked_ = 0;
  bool released_ = false;
};

}  // namespace kvtest
