#pragma once
// Internal to platform/net: drives every transfer of the process with one curl multi handle.
#include <memory>
#include <mutex>
#include <vector>

namespace net {

class DataTask;

// The transfers of every HTTP client. While any transfer is waiting or running, one job on the
// global dispatch queue drives them all (so run-loop idling in tests waits for them); it ends
// when the last one ends. Timeouts run on real time.
class TransferEngine {
 public:
  static TransferEngine& shared();

  // Queues a resumed task's transfer. Any thread.
  void start(std::shared_ptr<DataTask> task);
  // Makes the driver look at its transfers now (after a cancel). Any thread.
  void wake();

 private:
  struct Transfer;
  struct Driver;
  TransferEngine();
  void drive();

  std::mutex mutex_;
  std::vector<std::shared_ptr<DataTask>> incoming_;
  bool driving_ = false;
  std::unique_ptr<Driver>
      driver_;  // touched by the driving job only (its multi handle, set under mutex_, by start() and wake())
};

}  // namespace net
