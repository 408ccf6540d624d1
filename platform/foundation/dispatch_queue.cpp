#include "platform/foundation/dispatch_queue.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/foundation/run_loop.h"

namespace fnd {

namespace {

// The worker threads behind the global queue and every serial queue.
class WorkerPool {
 public:
  explicit WorkerPool(unsigned count) {
    for (unsigned i = 0; i < count; ++i) threads_.emplace_back([this] { work(); });
  }

  unsigned size() const { return unsigned(threads_.size()); }

  void submit(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    ready_.notify_one();
  }

 private:
  void work() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return !jobs_.empty(); });
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job();
    }
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
};

WorkerPool& workers() {
  // Never destroyed: its threads wait on it until the process exits.
  // As many as the cores (at least two, so one blocked job never stalls the rest; at most
  // eight, beyond which splitting a blur or a decode gains nothing).
  static WorkerPool* pool = new WorkerPool(std::clamp(std::thread::hardware_concurrency(), 2u, 8u));
  return *pool;
}

}  // namespace

struct DispatchQueue::Impl {
  enum class Kind { Main, Global, Serial } kind;
  std::string label;
  // Serial queues only: waiting items, and whether a worker is draining them.
  std::mutex mutex;
  std::deque<Work> items;
  bool draining = false;

  Impl(Kind k, std::string l) : kind(k), label(std::move(l)) {}
};

DispatchQueue DispatchQueue::main() {
  static auto impl = std::make_shared<Impl>(Impl::Kind::Main, "com.kavelin.main");
  return DispatchQueue(impl);
}

DispatchQueue DispatchQueue::global() {
  static auto impl = std::make_shared<Impl>(Impl::Kind::Global, "com.kavelin.global");
  return DispatchQueue(impl);
}

DispatchQueue DispatchQueue::concurrent(std::string label) {
  return DispatchQueue(std::make_shared<Impl>(Impl::Kind::Global, std::move(label)));
}

DispatchQueue DispatchQueue::serial(std::string label) {
  return DispatchQueue(std::make_shared<Impl>(Impl::Kind::Serial, std::move(label)));
}

bool DispatchQueue::isMain() const { return impl_->kind == Impl::Kind::Main; }

const std::string& DispatchQueue::label() const { return impl_->label; }

void DispatchQueue::submitToWorkers(Work job) {
  // Counted from now until the job and its captures are gone, so runUntilIdle sees it in flight.
  RunLoop::main().backgroundWorkBegan();
  workers().submit([job = std::move(job)]() mutable {
    job();
    job = nullptr;
    RunLoop::main().backgroundWorkEnded();
  });
}

void DispatchQueue::drainSerial(std::shared_ptr<Impl> impl) {
  Work item;
  {
    std::lock_guard lock(impl->mutex);
    item = std::move(impl->items.front());
    impl->items.pop_front();
  }
  item();
  item = nullptr;
  std::lock_guard lock(impl->mutex);
  if (impl->items.empty()) {
    impl->draining = false;
  } else {
    // One item per job, then back in line, so a busy serial queue cannot hog a worker. The next
    // job is counted before this one ends: the queue never looks idle between items.
    submitToWorkers([impl] { drainSerial(impl); });
  }
}

unsigned DispatchQueue::globalWorkerCount() { return workers().size(); }

void DispatchQueue::concurrentPerform(size_t iterations, const std::function<void(size_t)>& work) {
  if (iterations == 0) return;
  // Shared with the helpers, which may start only after the caller has returned: they then
  // find no index left and never touch `work`. A helper that took an index is running, so the
  // caller's wait for it is short and cannot depend on the pool.
  struct Shared {
    const std::function<void(size_t)>* work;
    size_t count;
    std::atomic<size_t> next{0};
    std::mutex mutex;
    std::condition_variable finished;
    size_t done = 0;
    std::exception_ptr failure;

    void run() {
      for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) {
        std::exception_ptr thrown;
        try {
          (*work)(i);
        } catch (...) {
          thrown = std::current_exception();
        }
        std::lock_guard lock(mutex);
        if (thrown && !failure) failure = thrown;
        if (++done == count) finished.notify_all();
      }
    }
  };
  auto shared = std::make_shared<Shared>();
  shared->work = &work;
  shared->count = iterations;
  const size_t helpers = std::min<size_t>(iterations - 1, workers().size());
  for (size_t h = 0; h < helpers; ++h) submitToWorkers([shared] { shared->run(); });
  shared->run();
  std::unique_lock lock(shared->mutex);
  shared->finished.wait(lock, [&] { return shared->done == shared->count; });
  if (shared->failure) std::rethrow_exception(shared->failure);
}

void DispatchQueue::async(Work work) const {
  switch (impl_->kind) {
    case Impl::Kind::Main: RunLoop::main().post(std::move(work)); return;
    case Impl::Kind::Global: submitToWorkers(std::move(work)); return;
    case Impl::Kind::Serial: {
      std::lock_guard lock(impl_->mutex);
      impl_->items.push_back(std::move(work));
      if (impl_->draining) return;
      impl_->draining = true;
      submitToWorkers([impl = impl_] { drainSerial(impl); });
      return;
    }
  }
}

void DispatchQueue::after(double seconds, Work work) const {
  if (isMain()) {
    RunLoop::main().postDelayed(seconds, std::move(work));
    return;
  }
  RunLoop::main().postDelayed(seconds,
                              [queue = *this, work = std::move(work)]() mutable { queue.async(std::move(work)); });
}

}  // namespace fnd
