#pragma once
// Dispatch queues: the main queue, a concurrent global pool and named serial queues.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace fnd {

// A place to send work. Copies refer to the same queue. Background queues never run work on the
// main thread; work that touches views returns with `DispatchQueue::main().async(...)`.
class DispatchQueue {
 public:
  using Work = std::function<void()>;

  // The main thread's queue: `async` is `RunLoop::main().post`.
  static DispatchQueue main();
  // The concurrent queue: a few worker threads run its work in any order, side by side.
  static DispatchQueue global();
  // A concurrent queue of its own name: its work goes to the global queue's workers, in any
  // order, side by side.
  static DispatchQueue concurrent(std::string label);
  // A new serial queue: its work runs one item at a time, in submission order, on a worker
  // thread. The queue lives while a copy of it or work submitted to it remains.
  static DispatchQueue serial(std::string label);

  // Submits `work` to run on this queue. Never blocks. Any thread.
  void async(Work work) const;
  // Submits `work` to this queue `seconds` from now, measured on the main run loop's clock
  // (virtual in tests); a negative or NaN delay means now. Not cancellable. Any thread.
  void after(double seconds, Work work) const;

  // Runs `work(i)` for every i in [0, iterations) and returns when all have run: on the
  // calling thread and, side by side, on the global queue's idle workers. The calling thread
  // takes indices too, so a pool busy with other work only makes this slower, never stuck,
  // and it may be called from global-queue work. `work` must be safe to run on several threads
  // at once. When `work` throws, the remaining indices still run and the first exception is
  // rethrown here. Any thread.
  static void concurrentPerform(size_t iterations, const std::function<void(size_t)>& work);
  // How many worker threads serve the global queue (at least 2).
  static unsigned globalWorkerCount();

  bool isMain() const;
  const std::string& label() const;

 private:
  struct Impl;
  explicit DispatchQueue(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
  static void submitToWorkers(Work job);
  static void drainSerial(std::shared_ptr<Impl> impl);

  std::shared_ptr<Impl> impl_;
};

}  // namespace fnd
